import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DeleteFolderDialog } from "./DeleteFolderDialog";
import { DeleteNoteDialog } from "./DeleteNoteDialog";
import { folderAt, noteAt } from "../testing/fakeNotebook";

test("the note delete dialog names the note and its path, and goes inert while deleting", async () => {
  const user = userEvent.setup();
  const note = noteAt("projects/plan", 1, "Plan");
  const handlers = { onCancel: vi.fn(), onConfirm: vi.fn() };
  const view = render(<DeleteNoteDialog note={note} isDeleting={false} errorMessage={null} {...handlers} />);
  expect(screen.getByRole("heading").textContent).toBe('Delete "Plan"?');
  expect(screen.getByText("Delete note", { selector: ".empty-kicker" })).toBeTruthy();
  expect(view.container.querySelector(".delete-target-path")!.textContent).toBe("projects/plan.md");
  expect(view.container.querySelector(".delete-footprint")).toBeNull();
  expect(
    screen.getByText("This removes the markdown file and any pasted images stored next to it. You can't undo this."),
  ).toBeTruthy();
  await user.click(screen.getByRole("button", { name: "Delete note" }));
  expect(handlers.onConfirm).toHaveBeenCalledTimes(1);

  view.rerender(<DeleteNoteDialog note={note} isDeleting errorMessage={null} {...handlers} />);
  const confirm = screen.getByRole("button", { name: "Deleting..." }) as HTMLButtonElement;
  expect(confirm.disabled).toBe(true);
  expect(confirm.className).toBe("primary-button danger-button");
  expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(true);
  await user.click(view.container.querySelector(".sheet-backdrop")!);
  expect(handlers.onCancel).not.toHaveBeenCalled();

  view.rerender(<DeleteNoteDialog note={note} isDeleting={false} errorMessage={null} {...handlers} />);
  await user.click(view.container.querySelector(".sheet-backdrop")!);
  expect(handlers.onCancel).toHaveBeenCalledTimes(1);
});

test("the folder delete dialog shows what the folder holds", () => {
  const folder = folderAt("projects");
  render(
    <DeleteFolderDialog
      folder={folder}
      libraryNotes={[noteAt("projects/a"), noteAt("projects/b"), noteAt("projects/client/c")]}
      libraryFolders={[folder, folderAt("projects/client")]}
      isDeleting={false}
      errorMessage="Couldn't delete the folder: Device busy"
      onCancel={vi.fn()}
      onConfirm={vi.fn()}
    />,
  );
  expect(screen.getByRole("alertdialog").querySelector(".composer-modal-delete, .delete-modal-icon svg")).toBeTruthy();
  expect(screen.getByRole("heading").textContent).toBe('Delete "projects"?');
  expect(screen.getByText("Contains 3 notes and 1 folder.").className).toBe("delete-footprint");
  expect(
    screen.getByText(
      "This removes the folder and everything nested inside it, including notes, subfolders, and pasted images.",
    ),
  ).toBeTruthy();
  expect(screen.getByRole("button", { name: "Delete folder" })).toBeTruthy();
  expect(screen.getByRole("alert").textContent).toBe("Couldn't delete the folder: Device busy");
});

import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DeleteFolderDialog } from "./DeleteFolderDialog";
import { DeleteNoteDialog } from "./DeleteNoteDialog";
import { LibraryComposer } from "./LibraryComposer";
import { folderAt, noteAt } from "./libraryFixtures";

function renderComposer(kind: "note" | "folder", value = "") {
  const handlers = { onChange: vi.fn(), onSubmit: vi.fn(), onClose: vi.fn() };
  const view = render(<LibraryComposer kind={kind} value={value} errorMessage={null} {...handlers} />);
  return { ...handlers, ...view };
}

test.each([
  ["note", "New note", "Create a markdown file in notes/.", "Title", "Project brief", "The note will be created as a .md file."],
  [
    "folder",
    "New folder",
    "Create a folder inside notes/.",
    "Folder name",
    "projects/client",
    "Use a path like projects/client to nest folders.",
  ],
] as const)("the %s composer's texts", (kind, kicker, heading, label, placeholder, hint) => {
  renderComposer(kind);
  expect(screen.getByText(kicker).className).toBe("empty-kicker");
  expect(screen.getByRole("dialog", { name: heading })).toBeTruthy();
  const field = screen.getByLabelText(label) as HTMLInputElement;
  expect(field.id).toBe("new-item-name");
  expect(field.placeholder).toBe(placeholder);
  expect(document.activeElement).toBe(field);
  expect(screen.getByText(hint).className).toBe("field-hint");
});

test("Enter and Create submit; Cancel and the backdrop close; clicks inside do not", async () => {
  const user = userEvent.setup();
  const view = renderComposer("note", "Plan");
  await user.type(screen.getByLabelText("Title"), "{Enter}");
  await user.click(screen.getByRole("button", { name: "Create" }));
  expect(view.onSubmit).toHaveBeenCalledTimes(2);

  await user.click(screen.getByText("Create a markdown file in notes/."));
  await user.click(screen.getByLabelText("Title"));
  expect(view.onClose).not.toHaveBeenCalled();
  await user.click(screen.getByRole("button", { name: "Cancel" }));
  await user.click(view.container.querySelector(".sheet-backdrop")!);
  expect(view.onClose).toHaveBeenCalledTimes(2);
});

test("a press that starts in the sheet and ends on the backdrop does not close it", () => {
  const view = renderComposer("note");
  const backdrop = view.container.querySelector(".sheet-backdrop")!;
  fireEvent.mouseDown(screen.getByLabelText("Title"));
  fireEvent.click(backdrop);
  expect(view.onClose).not.toHaveBeenCalled();
});

test("a failed create shows its reason in the sheet", () => {
  render(<LibraryComposer kind="folder" value="x" errorMessage="Couldn't create the folder: Permission denied" onChange={vi.fn()} onSubmit={vi.fn()} onClose={vi.fn()} />);
  expect(screen.getByRole("alert").textContent).toBe("Couldn't create the folder: Permission denied");
});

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

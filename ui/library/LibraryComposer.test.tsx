import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { LibraryComposer } from "./LibraryComposer";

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

import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FolderSummary, NoteSummary } from "../bridge/types";
import { LibraryView } from "./LibraryView";
import { folderAt, noteAt } from "../testing/fakeNotebook";

function renderLibrary(
  libraryNotes: NoteSummary[],
  libraryFolders: FolderSummary[],
  selectedNoteId: string | null = null,
) {
  const callbacks = {
    onSelectNote: vi.fn(),
    onCreateNote: vi.fn(),
    onCreateFolder: vi.fn(),
    onCreateNoteInFolder: vi.fn(),
    onDeleteNote: vi.fn(),
    onDeleteFolder: vi.fn(),
  };
  const props = { libraryNotes, libraryFolders, selectedNoteId, ...callbacks };
  const view = render(<LibraryView {...props} />);
  const rerender = (next: Partial<typeof props>) => view.rerender(<LibraryView {...props} {...next} />);
  return { ...callbacks, container: view.container, rerender };
}

const headerCount = (container: HTMLElement) => container.querySelector(".lib-header-count")!.textContent;
const searchBox = () => screen.getByPlaceholderText("Search notes") as HTMLInputElement;

// Folder names and note titles of the tree, depth-first, in display order.
function drawnTree(container: HTMLElement): string[] {
  return [...container.querySelectorAll(".lib-folder-name, .lib-note-title")].map((el) => el.textContent!);
}

function folderRow(name: string): HTMLElement {
  return screen.getByText(name, { selector: ".lib-folder-name" }).closest(".lib-folder") as HTMLElement;
}

function toggleOf(name: string): HTMLButtonElement {
  return folderRow(name).querySelector(":scope > .lib-folder-row > .lib-folder-toggle") as HTMLButtonElement;
}

const notes = [
  noteAt("projects/plan", Date.now() - 5 * 60_000, "Plan"),
  noteAt("projects/client/brief", Date.now(), "Brief"),
  noteAt("a/b/ideas", Date.now(), "Ideas"),
  noteAt("a/b/groceries", Date.now(), "Groceries"),
  noteAt("welcome", Date.now(), "Welcome"),
];
const folders = [folderAt("projects"), folderAt("projects/client"), folderAt("a"), folderAt("a/b")];

test("an empty library invites to create and offers no search", () => {
  const { container } = renderLibrary([], []);
  expect(headerCount(container)).toBe("0 files");
  expect(screen.getByText("No notes yet")).toHaveProperty("className", "lib-empty-title");
  expect(screen.getByText("Create a note or folder to get started.")).toBeTruthy();
  expect(container.querySelector(".lib-search-row")).toBeNull();
  expect(container.querySelector(".lib-tree")).toBeNull();
});

test("the tree shows folders before notes at each level, sorted, with counts and times", () => {
  const { container } = renderLibrary(notes, folders);
  expect(headerCount(container)).toBe("5 files • 4 folders");
  expect(drawnTree(container)).toEqual(["a", "b", "Groceries", "Ideas", "projects", "client", "Brief", "Plan", "Welcome"]);
  expect(folderRow("projects").querySelector(".lib-folder-count")!.textContent).toBe("2");
  expect(folderRow("b").style.getPropertyValue("--depth")).toBe("1");
  const plan = screen.getByText("Plan").closest(".lib-note-row") as HTMLElement;
  expect(plan.style.getPropertyValue("--depth")).toBe("1");
  expect(within(plan).getByText("5m ago")).toBeTruthy();
  const welcome = screen.getByText("Welcome").closest(".lib-note-row") as HTMLElement;
  expect(welcome.style.getPropertyValue("--depth")).toBe("0");
  expect(within(welcome).getByText("just now")).toBeTruthy();
});

test("searching narrows the tree, counts results and offers a clear button", async () => {
  const user = userEvent.setup();
  const { container } = renderLibrary(notes, folders);
  expect(container.querySelector(".lib-search-clear")).toBeNull();

  await user.type(searchBox(), "  Ide ");
  expect(drawnTree(container)).toEqual(["a", "b", "Ideas"]);
  expect(headerCount(container)).toBe("3 results found");
  // Folder counts count only what is shown.
  expect(folderRow("b").querySelector(".lib-folder-count")!.textContent).toBe("1");

  await user.click(screen.getByRole("button", { name: "Clear search" }));
  expect(searchBox().value).toBe("");
  expect(document.activeElement).toBe(searchBox());
  expect(drawnTree(container)).toHaveLength(9);
  expect(container.querySelector(".lib-search-clear")).toBeNull();
});

test("a matching folder shows its whole subtree and the folders above it", () => {
  const { container } = renderLibrary(notes, folders);
  fireEvent.change(searchBox(), { target: { value: "client" } });
  expect(drawnTree(container)).toEqual(["projects", "client", "Brief"]);
  expect(headerCount(container)).toBe("3 results found");
});

test("spaces alone filter nothing and show no clear button", () => {
  const { container } = renderLibrary(notes, folders);
  fireEvent.change(searchBox(), { target: { value: "   " } });
  expect(headerCount(container)).toBe("5 files • 4 folders");
  expect(container.querySelector(".lib-search-clear")).toBeNull();
});

test("no match keeps the search row and its clear button", () => {
  const { container } = renderLibrary(notes, folders);
  fireEvent.change(searchBox(), { target: { value: "zebra" } });
  expect(screen.getByText("No matches")).toBeTruthy();
  expect(screen.getByText("Try another title or folder.")).toBeTruthy();
  expect(container.querySelector(".lib-tree")).toBeNull();
  expect(screen.getByRole("button", { name: "Clear search" })).toBeTruthy();
  expect(headerCount(container)).toBe("0 results found");
});

test("header buttons and row actions report the right records", async () => {
  const user = userEvent.setup();
  const onlyInPaths = noteAt("travel/japan/kyoto", 7, "Kyoto");
  const view = renderLibrary([...notes, onlyInPaths], folders);

  await user.click(screen.getByRole("button", { name: "Note" }));
  expect(view.onCreateNote).toHaveBeenCalledTimes(1);
  await user.click(screen.getByRole("button", { name: "Folder" }));
  expect(view.onCreateFolder).toHaveBeenCalledTimes(1);

  await user.click(screen.getByText("Kyoto"));
  expect(view.onSelectNote).toHaveBeenCalledWith("travel/japan/kyoto");
  const deleteKyoto = screen.getByRole("button", { name: "Delete Kyoto" });
  expect(deleteKyoto.title).toBe("Delete Kyoto");
  await user.click(deleteKyoto);
  expect(view.onDeleteNote).toHaveBeenCalledWith(onlyInPaths);

  // "japan" has no record of its own: its buttons pass its path and a made-up record.
  const add = screen.getByRole("button", { name: "Add note in japan" });
  expect(add.title).toBe("Add note in japan");
  await user.click(add);
  expect(view.onCreateNoteInFolder).toHaveBeenCalledWith("travel/japan");
  await user.click(screen.getByRole("button", { name: "Delete folder japan" }));
  expect(view.onDeleteFolder).toHaveBeenCalledWith({
    id: "travel/japan",
    name: "japan",
    relativePath: "travel/japan",
    directory: "travel",
    updatedAtMs: 7,
  });
  expect(view.onSelectNote).toHaveBeenCalledTimes(1);
});

test("the selected note's row is marked active", () => {
  const { container, rerender } = renderLibrary(notes, folders, "a/b/ideas");
  const active = () => [...container.querySelectorAll(".lib-note-row.is-active .lib-note-title")].map((e) => e.textContent);
  expect(active()).toEqual(["Ideas"]);
  expect(container.querySelector(".lib-note-item.is-active")).toBeTruthy();
  rerender({ selectedNoteId: "welcome" });
  expect(active()).toEqual(["Welcome"]);
});

test("a collapsed folder keeps its row actions and stays collapsed across searches and new lists", async () => {
  const user = userEvent.setup();
  const { container, rerender } = renderLibrary(notes, folders);
  const toggle = toggleOf("projects");
  await user.click(toggle);
  expect(toggle.className).toBe("lib-folder-toggle");
  expect(folderRow("projects").querySelector(".lib-folder-row")!.className).toBe("lib-folder-row");
  expect(folderRow("projects").querySelector(".lib-folder-children")).toBeNull();
  expect(screen.queryByText("Plan")).toBeNull();
  expect(screen.getByRole("button", { name: "Add note in projects" })).toBeTruthy();
  expect(screen.getByRole("button", { name: "Delete folder projects" })).toBeTruthy();

  // Still visible under the search: still collapsed.
  fireEvent.change(searchBox(), { target: { value: "p" } });
  expect(toggleOf("projects").getAttribute("aria-expanded")).toBe("false");
  fireEvent.change(searchBox(), { target: { value: "" } });

  // New lists after a create keep it collapsed too.
  rerender({ libraryNotes: [...notes, noteAt("zz", 1, "Zed")] });
  expect(toggleOf("projects").getAttribute("aria-expanded")).toBe("false");
  expect(drawnTree(container)).toContain("Zed");
});

test("a folder filtered out and back again starts open", () => {
  renderLibrary(notes, folders);
  fireEvent.click(toggleOf("projects"));
  fireEvent.change(searchBox(), { target: { value: "ideas" } });
  expect(screen.queryByText("projects")).toBeNull();
  fireEvent.change(searchBox(), { target: { value: "" } });
  expect(toggleOf("projects").getAttribute("aria-expanded")).toBe("true");
  expect(screen.getByText("Plan")).toBeTruthy();
});

test("the search input is wired as the stylesheet and the keyboard expect", () => {
  const { container } = renderLibrary(notes, folders);
  const input = searchBox();
  expect(input.id).toBe("library-search");
  expect(input.getAttribute("autocomplete")).toBe("off");
  expect(input.closest("label.lib-search")).toBeTruthy();
  expect(container.querySelector(".lib-search-icon")?.getAttribute("aria-hidden")).toBe("true");
  expect(container.querySelector("section.library-view")).toBeTruthy();
});

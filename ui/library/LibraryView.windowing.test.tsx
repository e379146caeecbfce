import { act, fireEvent, render, screen } from "@testing-library/react";
import { LibraryView } from "./LibraryView";
import { noteAt } from "../testing/fakeNotebook";

// jsdom lays nothing out; give the scroll area a height so the view draws
// only the rows near what is visible, as it does in a real engine.
const VIEW_HEIGHT = 400;
let restoreClientHeight: () => void;

beforeEach(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.classList.contains("library-view") ? VIEW_HEIGHT : 0;
    },
  });
  // The engine's own getter lives on Element; removing ours brings it back.
  restoreClientHeight = () => {
    delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
  };
});
afterEach(() => restoreClientHeight());

const manyNotes = Array.from({ length: 2000 }, (_, i) =>
  noteAt(`note-${String(i).padStart(4, "0")}`, 1, `Note ${String(i).padStart(4, "0")}`),
);

function renderMany() {
  const noop = () => {};
  return render(
    <LibraryView
      libraryNotes={manyNotes}
      libraryFolders={[]}
      selectedNoteId={null}
      onSelectNote={noop}
      onCreateNote={noop}
      onCreateFolder={noop}
      onCreateNoteInFolder={noop}
      onDeleteNote={noop}
      onDeleteFolder={noop}
    />,
  );
}

const drawnTitles = (container: HTMLElement) =>
  [...container.querySelectorAll(".lib-note-title")].map((e) => e.textContent);

test("a long library draws the rows in view and stands in for the rest with its height", () => {
  const { container } = renderMany();
  const titles = drawnTitles(container);
  expect(titles[0]).toBe("Note 0000");
  expect(titles.length).toBeGreaterThan(VIEW_HEIGHT / 34);
  expect(titles.length).toBeLessThan(100);
  const spacers = [...container.querySelectorAll<HTMLElement>(".lib-tree-spacer")];
  expect(spacers).toHaveLength(1);
  expect(parseFloat(spacers[0].style.height)).toBe((2000 - titles.length) * 34);
});

test("scrolling brings the rows of the new position", () => {
  const { container } = renderMany();
  const section = container.querySelector<HTMLElement>(".library-view")!;
  act(() => {
    // jsdom keeps no scroll position and moves nothing: play the engine's
    // part, with the tree 100 px below the top of the scroll area.
    const scrollTop = 100 + 1000 * 34;
    Object.defineProperty(section, "scrollTop", { configurable: true, value: scrollTop });
    const tree = container.querySelector<HTMLElement>(".lib-tree")!;
    tree.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 100 - scrollTop, width: 400, height: 0 });
    fireEvent.scroll(section);
  });
  const titles = drawnTitles(container);
  expect(titles).toContain("Note 1000");
  expect(titles).not.toContain("Note 0000");
  expect(container.querySelectorAll(".lib-tree-spacer")).toHaveLength(2);
});

test("a search finds a note far down the list", () => {
  const { container } = renderMany();
  fireEvent.change(screen.getByPlaceholderText("Search notes"), { target: { value: "note 1999" } });
  expect(drawnTitles(container)).toEqual(["Note 1999"]);
  expect(container.querySelector(".lib-tree-spacer")).toBeNull();
});

// Plays the engine's part of a scroll to `scrollTop`, the tree 100 px below
// the top of the scroll area.
function scrollTo(container: HTMLElement, scrollTop: number) {
  const section = container.querySelector<HTMLElement>(".library-view")!;
  act(() => {
    Object.defineProperty(section, "scrollTop", { configurable: true, value: scrollTop });
    const tree = container.querySelector<HTMLElement>(".lib-tree")!;
    tree.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 100 - scrollTop, width: 400, height: 0 });
    fireEvent.scroll(section);
  });
}

test("rows scrolled into view take over the elements of rows that left, each showing its own note whole", () => {
  const { container } = renderMany();
  const before = new Set(container.querySelectorAll(".lib-note-row"));
  scrollTo(container, 100 + 1500 * 34);
  const rows = [...container.querySelectorAll<HTMLElement>(".lib-note-row")];
  expect(rows.filter((row) => before.has(row)).length).toBeGreaterThan(rows.length / 2);
  for (const row of rows) {
    const id = row.dataset.noteId!;
    const title = `Note ${id.slice("note-".length)}`;
    expect([row.querySelector(".lib-note-title")!.textContent, row.querySelector(".lib-note-delete")!.getAttribute("aria-label")]).toEqual([
      title,
      `Delete ${title}`,
    ]);
  }
  expect(rows.map((row) => row.dataset.noteId)).toContain("note-1500");
});

test("the focused row keeps its element while in view, and the focus never moves to another note", () => {
  const { container } = renderMany();
  const focusedButton = container.querySelector<HTMLElement>('[data-note-id="note-0005"] .lib-note-item')!;
  focusedButton.focus();
  scrollTo(container, 100 + 3 * 34);
  expect(document.activeElement).toBe(focusedButton);
  expect(focusedButton.closest<HTMLElement>(".lib-note-row")!.dataset.noteId).toBe("note-0005");
  scrollTo(container, 100 + 1500 * 34);
  const holder = document.activeElement?.closest<HTMLElement>(".lib-note-row");
  expect(holder?.dataset.noteId ?? null).toBe(null);
});

import { buildLibraryIndex, selectLibrary } from "./libraryIndex";
import { NO_SLOTS, assignRowSlots, slotOf, type RowSlots } from "./rowSlots";
import { buildTreeLayout, layoutRowsInView, planLayoutWindow } from "./treeLayout";
import type { TreeItem } from "./treeWindow";
import { folderAt, noteAt } from "../testing/fakeNotebook";

// Plans written by hand: "a[x,y]" is folder a holding notes x and y.
function folder(id: string, ...children: TreeItem[]): TreeItem {
  return {
    kind: "folder",
    row: { kind: "folder", key: `folder:${id}`, folder: folderAt(id), depth: 0, isOpen: true, childCount: children.length, subtreeEnd: 0 },
    children,
  };
}
const closed = (id: string): TreeItem => {
  const item = folder(id);
  return item.kind === "folder" ? { ...item, row: { ...item.row, isOpen: false } } : item;
};
const note = (id: string): TreeItem => ({ kind: "note", row: { kind: "note", key: `note:${id}`, note: noteAt(id), depth: 0 } });
const spacer = (height: number): TreeItem => ({ kind: "spacer", key: `spacer:${height}`, height });

const slotsOf = (slots: RowSlots, ...ids: string[]) => ids.map((id) => slotOf(slots, id));

test("rows that stay keep their element; rows that come in take those of rows that left, under the same parent", () => {
  const first = assignRowSlots([folder("a", note("a/1"), note("a/2"), note("a/3")), note("t")], NO_SLOTS);
  const [a, a1, a2, a3, t] = slotsOf(first, "folder:a", "note:a/1", "note:a/2", "note:a/3", "note:t");
  expect(new Set([a, a1, a2, a3, t]).size).toBe(5);

  // Scrolled down by a row: a/1 leaves, a/4 comes in and takes its element.
  const second = assignRowSlots([folder("a", spacer(34), note("a/2"), note("a/3"), note("a/4")), note("t")], first);
  expect(slotsOf(second, "folder:a", "note:a/2", "note:a/3", "note:a/4", "note:t")).toEqual([a, a2, a3, a1, t]);

  // A note at the top never takes an element that lived inside a folder.
  const third = assignRowSlots([folder("a", note("a/2"), note("a/3")), note("t"), note("u")], second);
  expect(slotsOf(third, "note:a/2", "note:a/3", "note:t")).toEqual([a2, a3, t]);
  expect([a, a1, a2, a3, t]).not.toContain(slotOf(third, "note:u"));
});

test("after a long jump the new folders take the old folders' elements, and their notes the old notes'", () => {
  const before = assignRowSlots([folder("a", folder("a/p", note("a/p/1")), folder("a/q", note("a/q/1"), note("a/q/2"), note("a/q/3")))], NO_SLOTS);
  const after = assignRowSlots([folder("b", folder("b/r", note("b/r/1"), note("b/r/2"), note("b/r/3")), folder("b/s", note("b/s/1")))], before);
  // b/r needs three note elements: it takes a/q's, which held three.
  expect(slotsOf(after, "folder:b", "folder:b/r", "folder:b/s")).toEqual(slotsOf(before, "folder:a", "folder:a/q", "folder:a/p"));
  expect(new Set(slotsOf(after, "note:b/r/1", "note:b/r/2", "note:b/r/3"))).toEqual(
    new Set(slotsOf(before, "note:a/q/1", "note:a/q/2", "note:a/q/3")),
  );
  expect(slotOf(after, "note:b/s/1")).toBe(slotOf(before, "note:a/p/1"));
});

test("a row kept to its own element neither hands it over nor takes another's", () => {
  const before = assignRowSlots([note("x"), note("y"), note("u")], NO_SLOTS);
  const ownOnly = (rowKey: string) => rowKey === "note:x" || rowKey === "note:w";
  // x and u leave; w and z come in. Only u's element is free, and only z may take it.
  const after = assignRowSlots([note("w"), note("y"), note("z")], before, ownOnly);
  expect(slotOf(after, "note:y")).toBe(slotOf(before, "note:y"));
  expect(slotOf(after, "note:z")).toBe(slotOf(before, "note:u"));
  expect(slotsOf(before, "note:x", "note:y", "note:u")).not.toContain(slotOf(after, "note:w"));
});

test("open and closed folders take each other's elements only while they stay in view", () => {
  const before = assignRowSlots([folder("a", note("a/1")), closed("b")], NO_SLOTS);
  // a is closed and b opened in place: each keeps its element.
  const toggled = assignRowSlots([closed("a"), folder("b", note("b/1"))], before);
  expect(slotsOf(toggled, "folder:a", "folder:b")).toEqual(slotsOf(before, "folder:a", "folder:b"));
  // Folders coming into view take an element of their own state.
  const scrolled = assignRowSlots([closed("c"), folder("d", note("d/1"))], before);
  expect(slotsOf(scrolled, "folder:c", "folder:d")).toEqual(slotsOf(before, "folder:b", "folder:a"));
});

// Scrolls a real layout in steps of every size, checking at each step that
// keys are unique among siblings and that a row drawn before and after keeps
// its element.
test("scrolling through a library in steps small and large keeps keys unique and rows in their elements", () => {
  const notes = [];
  for (let i = 0; i < 400; i++) notes.push(noteAt(i % 7 === 0 ? `top-${i}` : `area-${i % 5}/topic-${i % 3}/n-${i}`));
  const index = buildLibraryIndex(notes, [folderAt("area-1")]);
  const metrics = { folderRow: 33.5, noteRow: 34, childrenExtra: 6 };
  const layout = buildTreeLayout(index, selectLibrary(index, ""), new Set(["area-2/topic-1"]), metrics);
  let slots = NO_SLOTS;
  let previousItems: TreeItem[] = [];
  for (let top = 0, step = 1; top < layout.height; top += step, step = (step * 7) % 997) {
    const items = planLayoutWindow(layout, layoutRowsInView(layout, top, top + 500));
    const next = assignRowSlots(items, slots);
    const checkSiblings = (list: TreeItem[]) => {
      const keys = list.flatMap((item) => (item.kind === "spacer" ? [] : [slotOf(next, item.row.key)]));
      expect(new Set(keys).size).toBe(keys.length);
      list.forEach((item) => item.kind === "folder" && checkSiblings(item.children));
    };
    checkSiblings(items);
    const rowKeys = (list: TreeItem[]): string[] =>
      list.flatMap((item) => (item.kind === "spacer" ? [] : [item.row.key, ...(item.kind === "folder" ? rowKeys(item.children) : [])]));
    const stayed = rowKeys(items).filter((key) => rowKeys(previousItems).includes(key));
    expect(stayed.map((key) => slotOf(next, key))).toEqual(stayed.map((key) => slotOf(slots, key)));
    slots = next;
    previousItems = items;
  }
});

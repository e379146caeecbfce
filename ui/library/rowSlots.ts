import type { TreeItem } from "./treeWindow";

// Which drawn element each row is drawn into. A row that stays in the window
// keeps its element; a row that comes into view takes over the element of a
// row that left it, of the same kind under the same parent element, so the
// page changes a few texts and attributes instead of making a row's dozen
// elements and icons anew. This is what keeps a fast scroll, or a keystroke
// that replaces every row in view, within one frame.
//
// Slots are the React keys of the drawn rows. Keys only match among children
// of one parent, hence the pools by parent slot: when an area folder's
// element is handed to another area folder, the elements of its subfolders
// and notes are there for the new folder's children.
export interface RowSlots {
  // Row key → its slot, the parent's slot ("" at the top) and its kind.
  byRow: ReadonlyMap<string, SlotPlace>;
  nextSlot: number;
}

interface SlotPlace {
  slot: string;
  parentSlot: string;
  // Open and closed folders are told apart: an element handed from one to
  // the other would turn its chevron in an animation, and only an open
  // folder's element holds a children block.
  kind: "open" | "closed" | "note";
}

const kindOf = (item: Exclude<TreeItem, { kind: "spacer" }>): SlotPlace["kind"] =>
  item.kind === "note" ? "note" : item.row.isOpen ? "open" : "closed";

export const NO_SLOTS: RowSlots = { byRow: new Map(), nextSlot: 0 };

// `keepOwnElement`: a row whose element is its own alone, such as the one
// holding the keyboard focus (the focus must never land on another note) or
// the open note's (its highlight would fade in or out on another row): it
// never takes another row's element, and its own goes when it leaves.
export function assignRowSlots(
  items: readonly TreeItem[],
  previous: RowSlots,
  keepOwnElement: (rowKey: string) => boolean = () => false,
): RowSlots {
  const drawn = new Set<string>();
  const collect = (list: readonly TreeItem[]) => {
    for (const item of list) {
      if (item.kind === "spacer") continue;
      drawn.add(item.row.key);
      if (item.kind === "folder") collect(item.children);
    }
  };
  collect(items);

  // Elements of rows that left, by parent slot and kind, oldest row first.
  const free = new Map<string, string[]>();
  for (const [rowKey, place] of previous.byRow) {
    if (drawn.has(rowKey) || keepOwnElement(rowKey)) continue;
    const pool = `${place.parentSlot}/${place.kind}`;
    const list = free.get(pool);
    if (list) list.push(place.slot);
    else free.set(pool, [place.slot]);
  }

  // Rows that left under each freed slot: a folder coming into view takes
  // the freed folder element whose former rows best cover its own, so that
  // its notes find elements to take over.
  const freedUnder = new Map<string, number>();
  for (const [rowKey, place] of previous.byRow) {
    if (drawn.has(rowKey) || keepOwnElement(rowKey)) continue;
    freedUnder.set(place.parentSlot, (freedUnder.get(place.parentSlot) ?? 0) + 1);
  }
  const takeFolderSlot = (pool: string[], need: number): string | undefined => {
    let best = -1;
    for (let i = 0; i < pool.length; i++) {
      const room = freedUnder.get(pool[i]) ?? 0;
      if (best === -1) {
        best = i;
        continue;
      }
      const bestRoom = freedUnder.get(pool[best]) ?? 0;
      // The smallest that covers the need, else the largest.
      const better = bestRoom < need ? room > bestRoom : room >= need && room < bestRoom;
      if (better) best = i;
    }
    return best === -1 ? undefined : pool.splice(best, 1)[0];
  };

  const byRow = new Map<string, SlotPlace>();
  let nextSlot = previous.nextSlot;
  const place = (list: readonly TreeItem[], parentSlot: string) => {
    for (const item of list) {
      if (item.kind === "spacer") continue;
      const { key } = item.row;
      const before = previous.byRow.get(key);
      const kind = kindOf(item);
      let slot: string | undefined;
      // A row that stays keeps its element even when its folder was opened or
      // closed: the toggle keeps the focus and its chevron turns.
      if (before && before.parentSlot === parentSlot) {
        slot = before.slot;
      } else if (!keepOwnElement(key)) {
        const pool = free.get(`${parentSlot}/${kind}`) ?? [];
        slot =
          item.kind === "folder"
            ? takeFolderSlot(pool, item.children.filter((child) => child.kind !== "spacer").length)
            : pool.shift();
      }
      slot ??= `s${nextSlot++}`;
      byRow.set(key, { slot, parentSlot, kind });
      if (item.kind === "folder") place(item.children, slot);
    }
  };
  place(items, "");
  return { byRow, nextSlot };
}

export function slotOf(slots: RowSlots, rowKey: string): string {
  return slots.byRow.get(rowKey)?.slot ?? rowKey;
}

// What the last few queries over one library kept, and the tree's layout
// drawn for them. Erasing goes back through queries just typed, which are then drawn
// without being searched again; typing on narrows what the last keystroke
// kept. A new listing (a new index) starts afresh.
import { type KeptByQuery, type LibraryIndex, type LibrarySelection, selectLibrary } from "./libraryIndex";
import { buildTreeLayout, type TreeLayout } from "./treeLayout";
import type { RowMetrics } from "./treeWindow";

// Each held query costs a few bytes per note: sixteen cover a word typed and
// erased again.
const HELD_QUERIES = 16;

export class LibrarySearchCache {
  private index: LibraryIndex | null = null;
  private readonly selections = new Map<string, LibrarySelection>();
  private readonly layouts = new WeakMap<LibrarySelection, TreeLayout & { collapsed: ReadonlySet<string> }>();
  private last: KeptByQuery | null = null;

  select(index: LibraryIndex, query: string): LibrarySelection {
    if (index !== this.index) {
      this.index = index;
      this.selections.clear();
      this.last = null;
    }
    let selection = this.selections.get(query);
    if (selection) {
      // The newest use goes to the end, so the oldest is let go first.
      this.selections.delete(query);
    } else {
      selection = selectLibrary(index, query, this.last);
    }
    this.selections.set(query, selection);
    if (this.selections.size > HELD_QUERIES) this.selections.delete(this.selections.keys().next().value!);
    this.last = { index, query, selection };
    return selection;
  }

  layoutOf(index: LibraryIndex, selection: LibrarySelection, collapsed: ReadonlySet<string>, metrics: RowMetrics): TreeLayout {
    const held = this.layouts.get(selection);
    if (held && held.index === index && held.collapsed === collapsed && held.metrics === metrics) return held;
    const layout = { ...buildTreeLayout(index, selection, collapsed, metrics), collapsed };
    this.layouts.set(selection, layout);
    return layout;
  }
}

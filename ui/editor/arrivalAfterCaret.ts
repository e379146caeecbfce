// Another program's text that arrived right after the caret, as a merged
// text was taken in.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey, Selection } from "@tiptap/pm/state";

// Text another program added just after the caret, while the caret stays
// there (the editor keeps the caret before text that lands at it: see
// markdown/takeInMarkdown.ts).
export interface Arrival {
  start: number;
  end: number;
}

export const arrivalKey = new PluginKey<Arrival | null>("arrivalAfterCaret");

// Whether the caret at `head` sits right before `start`: at it, or at the
// end of its block with `start` just after that block (or after the list
// item or quote the block ends).
export function caretBefore(doc: ProseMirrorNode, head: number, start: number): boolean {
  if (head === start) return true;
  const $head = doc.resolve(head);
  if (!$head.parent.isTextblock || $head.parentOffset !== $head.parent.content.size) return false;
  for (let depth = $head.depth; depth > 0; depth--) {
    const after = $head.after(depth);
    if (after === start) return true;
    if (after !== $head.end(depth - 1)) return false;
  }
  return false;
}

// Keys typed at the caret carry on the user's line, before another
// program's text that arrived just after it; Return starts the user's next
// line after that text, which came first. (Split at the caret, the new line
// would come before it, or run into it.)
export const ArrivalAfterCaret = Extension.create({
  name: "arrivalAfterCaret",
  priority: 1000,
  addProseMirrorPlugins() {
    return [
      new Plugin<Arrival | null>({
        key: arrivalKey,
        state: {
          init: () => null,
          apply(tr, arrival, _old, state) {
            const set = tr.getMeta(arrivalKey) as Arrival | null | undefined;
            if (set !== undefined) return set;
            if (!arrival || (!tr.docChanged && !tr.selectionSet)) return arrival;
            const start = tr.mapping.map(arrival.start, 1);
            const end = tr.mapping.map(arrival.end, -1);
            // Known only while the caret stays right before it (keys typed
            // there move both along).
            const { empty, head } = state.selection;
            return start < end && empty && caretBefore(state.doc, head, start) ? { start, end } : null;
          },
        },
      }),
    ];
  },
  addKeyboardShortcuts() {
    return {
      Enter: ({ editor }) => {
        const { state } = editor;
        const arrival = arrivalKey.getState(state);
        if (!arrival) return false;
        const { empty, head } = state.selection;
        const tr = state.tr.setMeta(arrivalKey, null);
        if (empty && caretBefore(state.doc, head, arrival.start)) tr.setSelection(Selection.near(state.doc.resolve(arrival.end), -1));
        editor.view.dispatch(tr);
        // The usual Return, where the caret now is.
        return false;
      },
    };
  },
});

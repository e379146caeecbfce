// Whether two blocks say the same thing: the same structure, text, marks
// and meaning. How they are laid out in Markdown (a list's tightness, the
// number it starts at, a link's display attributes) does not count.
import type { Mark, Node as ProseMirrorNode } from "@tiptap/pm/model";

const LAYOUT_ATTRS = new Set(["tight", "start", "target", "rel", "class", "width", "height"]);

function sameAttrs(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  for (const key of Object.keys(a)) {
    if (LAYOUT_ATTRS.has(key)) continue;
    if ((a[key] ?? null) !== (b[key] ?? null)) return false;
  }
  return true;
}

function sameMarks(a: readonly Mark[], b: readonly Mark[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((mark, i) => mark.type === b[i].type && sameAttrs(mark.attrs, b[i].attrs));
}

export function sameContent(a: ProseMirrorNode, b: ProseMirrorNode): boolean {
  if (a.type !== b.type || !sameAttrs(a.attrs, b.attrs) || !sameMarks(a.marks, b.marks)) return false;
  if (a.isText) return a.text === b.text;
  if (a.childCount !== b.childCount) return false;
  for (let i = 0; i < a.childCount; i++) if (!sameContent(a.child(i), b.child(i))) return false;
  return true;
}

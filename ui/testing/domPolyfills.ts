// Layout calls ProseMirror makes when it focuses and scrolls, which jsdom
// does not implement. No layout exists here, so empty answers are right.
const emptyRect = () => ({ x: 0, y: 0, top: 0, left: 0, bottom: 0, right: 0, width: 0, height: 0, toJSON() {} });

export function installLayoutStubs(): void {
  if (!Range.prototype.getClientRects) {
    Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
  }
  if (!Range.prototype.getBoundingClientRect) {
    Range.prototype.getBoundingClientRect = emptyRect as () => DOMRect;
  }
  if (!document.elementFromPoint) {
    document.elementFromPoint = () => null;
  }
}

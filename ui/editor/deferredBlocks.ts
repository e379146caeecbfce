// A long note opens at its end, where the caret goes, and only its last few
// screens are drawn and laid out before it is first painted: drawing and
// laying out every block above them is most of what opening a long note
// costs, and none of it can be seen yet. The blocks above are in the
// document from the start (edited, saved, copied like any other); on the
// page each is an empty element kept out of layout (`display: none`), by a
// node decoration and a node view, so the editor itself draws them so. They
// are drawn in a few turns after the opening frame, bottom up, and all at
// once as soon as the user may move above the shown ones (a scroll, a
// click, a key that moves the caret).
import { Extension } from "@tiptap/core";
import type { NodeType, Node as ProseMirrorNode } from "@tiptap/pm/model";
import { type EditorState, Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView, type NodeView, type NodeViewConstructor } from "@tiptap/pm/view";
import "./deferredBlocks.css";

export const DEFERRED_BLOCK_CLASS = "is-deferred-block";

interface DeferredState {
  decorations: DecorationSet;
  // Blocks before this position are deferred (0: none).
  hiddenEnd: number;
}

type DeferredMeta = { hideBefore: number } | { showFrom: number };

const deferredKey = new PluginKey<DeferredState>("deferredBlocks");
const DEFERRED_SPEC = { deferred: true };
const NONE: DeferredState = { decorations: DecorationSet.empty, hiddenEnd: 0 };

// The first block stays laid out: with none of the blocks before the shown
// ones laid out, the web view's own search for the editor's first position
// (which it makes on each frame after the caret moves) went through every
// one of them.
function hideBlocksBefore(doc: ProseMirrorNode, end: number): DeferredState {
  const decorations: Decoration[] = [];
  doc.forEach((node, offset, index) => {
    if (index === 0 || offset + node.nodeSize > end) return;
    decorations.push(Decoration.node(offset, offset + node.nodeSize, { class: DEFERRED_BLOCK_CLASS }, DEFERRED_SPEC));
  });
  return decorations.length ? { decorations: DecorationSet.create(doc, decorations), hiddenEnd: end } : NONE;
}

function showBlocksFrom(state: DeferredState, from: number): DeferredState {
  if (from <= 0) return NONE;
  const shown = state.decorations.find(from, state.hiddenEnd).filter((decoration) => decoration.from >= from);
  return { decorations: state.decorations.remove(shown), hiddenEnd: from };
}

// A deferred block is drawn as an empty element, and its text only once it
// is shown (the editor then draws the block afresh, as it always draws it):
// making the elements of blocks nobody sees yet was most of what is left of
// opening a long note. Every other block is drawn as the editor draws it.
function deferredBlockViews(types: Record<string, NodeType>): Record<string, NodeViewConstructor> {
  const view: NodeViewConstructor = (_node, _view, _getPos, decorations) => {
    if (!decorations.some((decoration) => (decoration as Decoration).spec === DEFERRED_SPEC)) {
      // The editor's own drawing.
      return null as unknown as NodeView;
    }
    return { dom: document.createElement("div"), update: () => false, ignoreMutation: () => true };
  };
  const views: Record<string, NodeViewConstructor> = {};
  for (const [name, type] of Object.entries(types)) if (type.isBlock && name !== "doc") views[name] = view;
  return views;
}

export const DeferredBlocks = Extension.create({
  name: "deferredBlocks",
  addProseMirrorPlugins() {
    return [
      new Plugin<DeferredState>({
        key: deferredKey,
        state: {
          init: () => NONE,
          apply(tr, value) {
            const meta = tr.getMeta(deferredKey) as DeferredMeta | undefined;
            if (meta && "hideBefore" in meta) return hideBlocksBefore(tr.doc, meta.hideBefore);
            let next = value;
            if (next.hiddenEnd > 0 && tr.docChanged) {
              const decorations = next.decorations.map(tr.mapping, tr.doc);
              next = { decorations, hiddenEnd: tr.mapping.map(next.hiddenEnd, -1) };
            }
            if (meta && "showFrom" in meta) next = showBlocksFrom(next, meta.showFrom);
            return next;
          },
        },
        props: {
          decorations: (state) => deferredKey.getState(state)?.decorations,
          nodeViews: deferredBlockViews(this.editor.schema.nodes),
        },
      }),
    ];
  },
});

// What a screen of text measures, erring short, so that at least the screens
// wanted are laid out: a line is counted at 20 px and taken to hold a fifth
// of the window's width in characters.
const LINE_PX = 20;
const BLOCK_GAP_PX = 4;

function estimatedHeight(block: ProseMirrorNode, charsPerLine: number): number {
  let height = BLOCK_GAP_PX;
  const textblockHeight = (node: ProseMirrorNode) => {
    const text = node.textContent;
    const lines = node.type.spec.code ? text.split("\n").length : Math.max(1, Math.ceil(text.length / charsPerLine));
    height += lines * LINE_PX + BLOCK_GAP_PX;
  };
  if (block.isTextblock) textblockHeight(block);
  else
    block.descendants((node) => {
      if (!node.isTextblock) return true;
      textblockHeight(node);
      return false;
    });
  return height;
}

// The state with the blocks above its last `screens` screens deferred, for a
// view `viewport` px tall and `width` px wide; the state as it was when the
// whole note fits in them.
export function deferBlocksAboveEnd(
  state: EditorState,
  { viewport, width, screens = 2 }: { viewport: number; width: number; screens?: number },
): EditorState {
  const wanted = Math.max(viewport, 400) * screens;
  const charsPerLine = Math.max(40, Math.floor(width / 5));
  const { doc } = state;
  let height = 0;
  let start = doc.content.size;
  for (let index = doc.childCount - 1; index >= 0 && height < wanted; index--) {
    const block = doc.child(index);
    start -= block.nodeSize;
    height += estimatedHeight(block, charsPerLine);
  }
  if (height < wanted || start <= 0) return state;
  return state.apply(state.tr.setMeta(deferredKey, { hideBefore: start }).setMeta("addToHistory", false));
}

export function hasDeferredBlocks(state: EditorState): boolean {
  return (deferredKey.getState(state)?.hiddenEnd ?? 0) > 0;
}

// Shows the deferred blocks from `from` on, keeping what is on screen where
// it is: the shown blocks push the text below them down, and the scroll
// follows by as much.
function showFrom(view: EditorView, scroller: HTMLElement, from: number): void {
  const { hiddenEnd } = deferredKey.getState(view.state) ?? NONE;
  const anchor = view.nodeDOM(hiddenEnd);
  const anchorTop = anchor instanceof HTMLElement ? anchor.getBoundingClientRect().top : null;
  view.dispatch(view.state.tr.setMeta(deferredKey, { showFrom: from }).setMeta("addToHistory", false));
  if (anchorTop !== null && anchor instanceof HTMLElement && anchor.isConnected) {
    const moved = anchor.getBoundingClientRect().top - anchorTop;
    // The editor's shell scrolls in the panel; a page that lets the editor
    // grow scrolls as a whole.
    const scrolling = scroller.scrollHeight > scroller.clientHeight ? scroller : document.scrollingElement;
    if (moved !== 0 && scrolling) scrolling.scrollTop += moved;
  }
}

// Shows every deferred block now.
export function showAllDeferredBlocks(view: EditorView, scroller: HTMLElement): void {
  if (!view.isDestroyed && hasDeferredBlocks(view.state)) showFrom(view, scroller, 0);
}

// Keys that type or delete at the caret leave the deferred blocks alone;
// any other key (one that moves the caret or the view, or a shortcut) may
// need them on screen.
function keyKeepsPlace(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  return event.key.length === 1 || ["Backspace", "Enter", "Shift", "Dead", "Process", "Unidentified"].includes(event.key);
}

// Shows the deferred blocks of `view` after the opening frame is painted, in
// a few turns from the bottom up, between the page's other work; all at once
// as soon as the user may scroll or move above the shown ones. Each turn
// costs the blocks it shows and a share of the whole note's (the editor
// walks its blocks, the web view lays out what follows), so the turns are
// few: at most `TURNS`, of at least `MIN_BLOCKS_PER_TURN` blocks. Returns
// the function that stops it.
export function showDeferredBlocksAfterOpening(view: EditorView, scroller: HTMLElement): () => void {
  if (!hasDeferredBlocks(view.state)) return () => undefined;
  let blocksPerTurn = 0;
  let timer: number | undefined;
  let frame: number | undefined;
  const savedAnchoring = scroller.style.overflowAnchor;
  // The scroll is kept here; the engine's own anchoring would move it twice.
  scroller.style.overflowAnchor = "none";

  const stop = () => {
    window.clearTimeout(timer);
    if (frame !== undefined) window.cancelAnimationFrame?.(frame);
    for (const type of USER_MOVES) scroller.removeEventListener(type, onUserMove, true);
    scroller.style.overflowAnchor = savedAnchoring;
  };
  const onUserMove = (event: Event) => {
    if (event instanceof KeyboardEvent && keyKeepsPlace(event)) return;
    stop();
    showAllDeferredBlocks(view, scroller);
  };
  const turn = () => {
    const { hiddenEnd } = view.isDestroyed ? NONE : (deferredKey.getState(view.state) ?? NONE);
    if (hiddenEnd <= 0) return stop();
    const { doc } = view.state;
    const index = doc.resolve(hiddenEnd).index(0);
    blocksPerTurn ||= Math.max(MIN_BLOCKS_PER_TURN, Math.ceil(index / TURNS));
    let from = hiddenEnd;
    for (let i = index - 1; i >= 0 && i >= index - blocksPerTurn; i--) from -= doc.child(i).nodeSize;
    showFrom(view, scroller, from);
    if (!hasDeferredBlocks(view.state)) return stop();
    timer = window.setTimeout(turn, BETWEEN_TURNS_MS);
  };
  for (const type of USER_MOVES) scroller.addEventListener(type, onUserMove, true);
  // After the opening frame is painted, and the page's own work after an
  // opening (its effects, the frame's messages); a hidden window paints no
  // frame, so a timer starts it there.
  if (typeof window.requestAnimationFrame === "function") {
    frame = window.requestAnimationFrame(() => {
      frame = undefined;
      window.clearTimeout(timer);
      timer = window.setTimeout(turn, AFTER_OPENING_MS);
    });
  }
  timer = window.setTimeout(turn, AFTER_OPENING_MS + 250);
  return stop;
}

const TURNS = 8;
const MIN_BLOCKS_PER_TURN = 200;
const AFTER_OPENING_MS = 50;
const BETWEEN_TURNS_MS = 4;
const USER_MOVES = ["wheel", "mousedown", "touchstart", "keydown"] as const;

// Writes the editor's document as Markdown fast enough to run on every
// keystroke of a long note.
//
// ProseMirror keeps every unchanged node object from one document to the
// next, so each top-level block's Markdown is cached by node and only the
// blocks an edit touched are written again. Each block is written by the
// Markdown extension's own writer, in a writer state seeded with exactly what
// the whole-document writer would hold at that point (the block closed before
// it and the last characters written), so the joined text equals a
// whole-document write character for character.
import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";

interface WriterState {
  out: string;
  closed: ProseMirrorNode | null;
  render(node: ProseMirrorNode, parent: ProseMirrorNode, index: number): void;
}

type WriterStateClass = new (
  nodes: unknown,
  marks: unknown,
  options: Record<string, unknown>,
) => WriterState;

interface MarkdownSerializer {
  nodes: Record<string, unknown>;
  marks: Record<string, unknown>;
  serialize(content: unknown): string;
}

interface MarkdownStorage {
  markdown: { serializer: MarkdownSerializer; getMarkdown(): string };
}

// The writer state class is not exported by the Markdown extension; it is
// caught by asking the extension's serializer to write one probe block.
function writerStateClass(serializer: MarkdownSerializer): WriterStateClass | null {
  let found: WriterStateClass | null = null;
  const probe = Object.create(serializer, {
    nodes: { value: { probe: (state: WriterState) => (found = state.constructor as WriterStateClass) } },
    marks: { value: {} },
  }) as MarkdownSerializer;
  try {
    probe.serialize({
      forEach: (visit: (node: unknown, offset: number, index: number) => void) =>
        visit({ type: { name: "probe" } }, 0, 0),
    });
  } catch {
    return null;
  }
  return found;
}

interface CachedBlock {
  context: string;
  text: string;
  // The block left "closed" after it: itself, or what was closed before it.
  closesItself: boolean;
}

// What of the whole-document writer's state a top-level block can see: the
// kind of block closed before it, the last two characters written, and how
// many blocks of its own type directly precede it (ordered lists alternate
// their delimiter by that count).
function contextKey(closed: ProseMirrorNode | null, tail: string, run: number): string {
  return `${closed ? closed.type.name : ""}\u0000${tail}\u0000${run}`;
}

export interface MarkdownWriter {
  (doc: ProseMirrorNode): string;
  // False when the writer fell back to whole-document writes.
  readonly isIncremental: boolean;
}

export function createMarkdownWriter(editor: Editor): MarkdownWriter {
  const storage = (editor.storage as unknown as MarkdownStorage).markdown;
  const serializer = storage.serializer;
  const State = writerStateClass(serializer);
  // The fallback writes the document it is given, not the editor's current
  // one: an edit's text may be written after later edits (at the save pause).
  if (!State) return Object.assign((doc: ProseMirrorNode) => serializer.serialize(doc), { isIncremental: false });
  // The extensions never change for an editor instance, so their writing
  // rules are gathered once instead of on every write.
  const nodes = serializer.nodes;
  const marks = serializer.marks;
  const cache = new WeakMap<ProseMirrorNode, CachedBlock>();

  const write = (doc: ProseMirrorNode) => {
    // Pieces are joined once at the end: reading the tail of a growing
    // concatenated string would flatten it on every block.
    const pieces: string[] = [];
    let tail = "";
    let closed: ProseMirrorNode | null = null;
    let previous: ProseMirrorNode | null = null;
    let run = 0;
    const append = (text: string) => {
      pieces.push(text);
      tail = text.length >= 2 ? text.slice(-2) : (tail + text).slice(-2);
    };
    doc.forEach((block, _offset, index) => {
      run = previous && previous.type === block.type ? run + 1 : 0;
      previous = block;
      const context = contextKey(closed, tail, run);
      let cached = cache.get(block);
      if (!cached || cached.context !== context) {
        const state = new State(nodes, marks, { hardBreakNodeName: "hardBreak" });
        state.out = tail;
        state.closed = closed;
        state.render(block, doc, index);
        const text = state.out.slice(tail.length);
        const closesItself = state.closed === block;
        if (!closesItself && state.closed !== closed) {
          // A block that leaves some other node closed is outside what the
          // cache can describe; write it uncached.
          append(text);
          closed = state.closed;
          return;
        }
        cached = { context, text, closesItself };
        cache.set(block, cached);
      }
      append(cached.text);
      if (cached.closesItself) closed = block;
    });
    return pieces.join("");
  };
  return Object.assign(write, { isIncremental: true });
}

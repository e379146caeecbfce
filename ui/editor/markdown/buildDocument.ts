// Builds the editor's document straight from markdown-it's tokens, and
// remembers for each block where in the source it came from.
import type { Mark, Node as ProseMirrorNode, Schema } from "@tiptap/pm/model";
import type { Token } from "./markdownParser";
import type { SourceText } from "./sourceText";

// Where a block's text lives in the source (normalized offsets).
export interface BlockSource {
  // Where the block's own text starts on its first line, after the quote
  // markers and indentation of the blocks around it.
  start: number;
  // The end of its last line with text, before the line ending.
  end: number;
  // Paragraphs and headings: the inline text markdown-it read, and where
  // each of its lines starts in the source. `skip` characters at its start
  // are not in the document (a task item's "[ ] ").
  inline?: { content: string; lineStarts: number[]; skip: number };
  // Code blocks and source blocks: where each line of the node's text
  // starts in the source. A fenced block's fence, for a longer fence to be
  // written when the text comes to hold one as long.
  lines?: { lineStarts: number[]; fence: string | null };
  // Containers: the text every continuation line of a child starts with.
  childPrefix?: string;
  // Lists and their items: whether the items are tight (no blank lines).
  tight?: boolean;
  // List items: the text before the item's marker on its line (as it
  // continues on the next lines), and the marker with the space after it.
  indent?: string;
  bullet?: string;
  // Task items: the offset of the state character between the brackets.
  checkAt?: number;
}

export interface BuildOptions {
  resolveImageSrc: (path: string) => string;
}

const TASK = /^\[([ xX])\](?=[ \t]|$)/;

// The continuation of a line prefix: list markers become spaces, quote
// markers stay.
export function continuationOf(prefix: string): string {
  return prefix.replace(/[^>\s]/g, " ").replace(/\t/g, "    ");
}

export class DocumentBuilder {
  // A plain map: it lives exactly as long as the document it describes, and
  // a weak one costs every collection a walk over its entries.
  readonly sources = new Map<ProseMirrorNode, BlockSource>();
  private tokens: Token[] = [];

  constructor(
    private readonly schema: Schema,
    private readonly text: SourceText | null,
    private readonly options: BuildOptions,
  ) {}

  build(tokens: Token[]): ProseMirrorNode {
    this.tokens = tokens;
    const blocks = this.blocks(0, tokens.length);
    if (blocks.length === 0) blocks.push(this.schema.nodes.paragraph.create());
    return this.schema.topNodeType.create(null, blocks);
  }

  // The index of the token closing the one at `open`.
  private closing(open: number): number {
    const tokens = this.tokens;
    const level = tokens[open].level;
    let i = open + 1;
    while (i < tokens.length && !(tokens[i].level === level && tokens[i].nesting === -1)) i++;
    return i;
  }

  private blocks(from: number, to: number): ProseMirrorNode[] {
    const out: ProseMirrorNode[] = [];
    let i = from;
    while (i < to) {
      const token = this.tokens[i];
      const end = token.nesting === 1 ? this.closing(i) : i;
      const built = this.block(i, end);
      for (const node of built) out.push(node);
      i = end + 1;
    }
    return out;
  }

  private remember(node: ProseMirrorNode, source: BlockSource | null): ProseMirrorNode {
    if (source) this.sources.set(node, source);
    return node;
  }

  private block(open: number, close: number): ProseMirrorNode[] {
    const { schema } = this;
    const token = this.tokens[open];
    switch (token.type) {
      case "paragraph_open": {
        const inline = this.tokens[open + 1];
        const node = schema.nodes.paragraph.create(null, this.inline(inline.children ?? [], 0));
        return [this.remember(node, this.textblockSource(token, inline, 0))];
      }
      case "heading_open": {
        const inline = this.tokens[open + 1];
        const level = Number(token.tag.slice(1));
        const node = schema.nodes.heading.create({ level }, this.inline(inline.children ?? [], 0));
        return [this.remember(node, this.textblockSource(token, inline, 0))];
      }
      case "blockquote_open": {
        const children = this.blocks(open + 1, close);
        if (children.length === 0) children.push(schema.nodes.paragraph.create());
        const node = schema.nodes.blockquote.create(null, children);
        const source = this.containerSource(token, open, close);
        if (source) source.childPrefix = this.childPrefix(source, children, "> ");
        return [this.remember(node, source)];
      }
      case "bullet_list_open":
      case "ordered_list_open":
        return this.list(open, close);
      case "fence":
      case "code_block": {
        const text = token.content.endsWith("\n") ? token.content.slice(0, -1) : token.content;
        const language = token.type === "fence" ? token.info.trim().split(/\s+/)[0] || null : null;
        const node = schema.nodes.codeBlock.create({ language }, text ? schema.text(text) : null);
        const first = token.map ? token.map[0] + (token.type === "fence" ? 1 : 0) : 0;
        return [this.remember(node, this.linesSource(token, text, first, token.type === "fence" ? token.markup : null))];
      }
      case "hr":
        return [this.remember(schema.nodes.horizontalRule.create(), this.leafSource(token))];
      case "html_block":
        return [this.sourceBlock(token, "html")];
      case "table_open":
        return [this.sourceBlock(token, "table")];
      case "front_matter":
        return [this.sourceBlock(token, "frontMatter")];
      case "reference_source":
        return [this.sourceBlock(token, "reference")];
      default:
        return token.map ? [this.sourceBlock(token, "other")] : [];
    }
  }

  // A list, split into task lists and plain lists where its items change
  // kind: the editor holds checklists and plain items in lists of their own.
  private list(open: number, close: number): ProseMirrorNode[] {
    const { schema } = this;
    const token = this.tokens[open];
    const ordered = token.type === "ordered_list_open";
    const items: { node: ProseMirrorNode; task: boolean }[] = [];
    let tight = true;
    for (let i = open + 1; i < close; ) {
      const itemClose = this.closing(i);
      if (this.tokens[i + 1]?.type === "paragraph_open" && !this.tokens[i + 1].hidden) tight = false;
      for (let j = i + 1; j < itemClose; j++) {
        if (this.tokens[j].type === "paragraph_open" && this.tokens[j].level === this.tokens[i].level + 1 && !this.tokens[j].hidden) tight = false;
      }
      items.push(this.listItem(i, itemClose, ordered));
      i = itemClose + 1;
    }
    for (const item of items) {
      const source = this.sources.get(item.node);
      if (source) source.tight = tight;
    }
    const start = ordered ? Number(token.attrGet("start") ?? 1) : 1;
    const runs: ProseMirrorNode[] = [];
    let index = 0;
    while (index < items.length) {
      const task = items[index].task;
      const run: ProseMirrorNode[] = [];
      while (index < items.length && items[index].task === task) run.push(items[index++].node);
      const type = task ? schema.nodes.taskList : ordered ? schema.nodes.orderedList : schema.nodes.bulletList;
      const attrs: Record<string, unknown> = { tight };
      if (ordered && !task) attrs.start = start + index - run.length;
      const firstSource = this.sources.get(run[0]);
      const lastSource = this.sources.get(run[run.length - 1]);
      const node = type.create(attrs, run);
      runs.push(
        this.remember(
          node,
          firstSource && lastSource ? { start: firstSource.start, end: lastSource.end, tight, childPrefix: firstSource.indent } : null,
        ),
      );
    }
    return runs;
  }

  private listItem(open: number, close: number, ordered: boolean): { node: ProseMirrorNode; task: boolean } {
    const { schema } = this;
    const token = this.tokens[open];
    const first = this.tokens[open + 1];
    let task: RegExpExecArray | null = null;
    if (!ordered && first?.type === "paragraph_open") {
      task = TASK.exec(this.tokens[open + 2].content);
    }
    let children: ProseMirrorNode[];
    let checkAt: number | undefined;
    if (task) {
      const inline = this.tokens[open + 2];
      const skip = Math.min(task[0].length + 1, inline.content.length);
      const paragraph = schema.nodes.paragraph.create(null, this.inline(inline.children ?? [], skip));
      const source = this.textblockSource(first, inline, skip);
      this.remember(paragraph, source);
      if (source?.inline) checkAt = source.inline.lineStarts[0] + 1;
      children = [paragraph, ...this.blocks(this.closing(open + 1) + 1, close)];
    } else {
      children = this.blocks(open + 1, close);
    }
    if (children.length === 0 || children[0].type !== schema.nodes.paragraph) {
      children.unshift(schema.nodes.paragraph.create());
    }
    const type = task ? schema.nodes.taskItem : schema.nodes.listItem;
    const node = task ? type.create({ checked: task[1] !== " " }, children) : type.create(null, children);
    const source = this.containerSource(token, open, close);
    if (source) {
      const line = this.text!.lineOf(source.start);
      const lineStart = this.text!.lineStart(line);
      source.indent = continuationOf(this.text!.normalized.slice(lineStart, source.start));
      const firstChild = this.firstSourcedChild(children);
      const markerEnd = firstChild && this.text!.lineOf(firstChild.start) === line ? firstChild.start : source.start + this.markerLength(source.start);
      source.bullet = this.text!.normalized.slice(source.start, markerEnd);
      source.childPrefix = this.childPrefix(source, children, " ".repeat(source.bullet.length));
      if (checkAt !== undefined) source.checkAt = checkAt;
    }
    return { node: this.remember(node, source), task: Boolean(task) };
  }

  // What the lines of a container's children start with: read from its
  // first child's line, or made from the container's own marker.
  private childPrefix(source: BlockSource, children: ProseMirrorNode[], marker: string): string {
    const text = this.text!;
    const child = this.firstSourcedChild(children);
    if (child) return continuationOf(text.normalized.slice(text.lineStart(text.lineOf(child.start)), child.start));
    return continuationOf(text.normalized.slice(text.lineStart(text.lineOf(source.start)), source.start)) + marker;
  }

  private markerLength(at: number): number {
    const rest = this.text!.normalized.slice(at, this.text!.lineEnd(this.text!.lineOf(at)));
    return /^([-*+]|\d{1,9}[.)])[ \t]*/.exec(rest)?.[0].length ?? 0;
  }

  private firstSourcedChild(children: ProseMirrorNode[]): BlockSource | undefined {
    for (const child of children) {
      const source = this.sources.get(child);
      if (source) return source;
    }
    return undefined;
  }

  private sourceBlock(token: Token, kind: string): ProseMirrorNode {
    const { schema } = this;
    if (!this.text || !token.map) {
      const text = token.content.replace(/\n$/, "");
      return schema.nodes.markdownSource.create({ kind }, text ? schema.text(text) : null);
    }
    const source = this.text;
    const [firstLine, endLine] = token.map;
    const start = token.meta?.begin ?? source.lineStart(firstLine);
    let last = endLine - 1;
    while (last > firstLine && source.lineText(last).trim() === "") last--;
    const prefixLength = start - source.lineStart(firstLine);
    const lineStarts: number[] = [start];
    const pieces: string[] = [source.normalized.slice(start, source.lineEnd(firstLine))];
    for (let line = firstLine + 1; line <= last; line++) {
      const text = source.lineText(line);
      const strip = /^[ \t>]*/.exec(text)![0].length;
      const cut = Math.min(prefixLength, strip);
      lineStarts.push(source.lineStart(line) + cut);
      pieces.push(text.slice(cut));
    }
    const text = pieces.join("\n");
    const node = schema.nodes.markdownSource.create({ kind }, text ? schema.text(text) : null);
    return this.remember(node, { start, end: source.lineEnd(last), lines: { lineStarts, fence: null } });
  }

  private leafSource(token: Token): BlockSource | null {
    if (!this.text || !token.map) return null;
    const start = token.meta?.begin ?? this.text.lineStart(token.map[0]);
    return { start, end: this.text.lineEnd(token.map[1] - 1) };
  }

  private containerSource(token: Token, open: number, close: number): BlockSource | null {
    if (!this.text || !token.map) return null;
    const source = this.text;
    const start = token.meta?.begin ?? source.lineStart(token.map[0]);
    // A container's map may take in the blank lines after it; its text ends
    // where its last child's does.
    let end = source.lineEnd(Math.max(token.map[0], token.map[1] - 1));
    for (let i = close - 1; i > open; i--) {
      const inner = this.tokens[i];
      if (inner.map && inner.level === token.level + 1) {
        end = source.lineEnd(Math.max(inner.map[0], inner.map[1] - 1));
        break;
      }
    }
    let lastLine = source.lineOf(end);
    while (lastLine > source.lineOf(start) && /^[\s>]*$/.test(source.lineText(lastLine))) lastLine--;
    end = Math.min(end, source.lineEnd(lastLine));
    return { start, end };
  }

  // Finds each line of a paragraph's or heading's inline text in the
  // source: every line markdown-it read is the end of its source line
  // (the last one without its trailing blanks).
  private textblockSource(open: Token, inline: Token, skip: number): BlockSource | null {
    if (!this.text || !open.map) return null;
    const source = this.text;
    const content = inline.content;
    const lines = content.split("\n");
    const [firstLine] = open.map;
    const lineStarts: number[] = [];
    if (open.type === "heading_open" && open.markup.startsWith("#")) {
      const begin = open.meta?.begin ?? source.lineStart(firstLine);
      const lineEnd = source.lineEnd(firstLine);
      const after = begin + open.markup.length;
      const at = content === "" ? Math.min(lineEnd, after + 1) : source.normalized.indexOf(content, after);
      if (at < 0 || at > lineEnd) return null;
      return { start: begin, end: lineEnd, inline: { content, lineStarts: [at], skip } };
    }
    for (let k = 0; k < lines.length; k++) {
      const line = firstLine + k;
      const lineEnd = source.lineEnd(line);
      let text = source.normalized.slice(source.lineStart(line), lineEnd);
      if (k === lines.length - 1) text = text.replace(/[ \t]+$/, "");
      if (!text.endsWith(lines[k])) return null;
      lineStarts.push(source.lineStart(line) + text.length - lines[k].length);
    }
    const endLine = firstLine + lines.length - 1 + (open.type === "heading_open" ? 1 : 0);
    return { start: lineStarts[0], end: source.lineEnd(endLine), inline: { content, lineStarts, skip } };
  }

  private linesSource(token: Token, text: string, firstLine: number, fence: string | null): BlockSource | null {
    if (!this.text || !token.map) return null;
    const source = this.text;
    const start = token.meta?.begin ?? source.lineStart(token.map[0]);
    const end = source.lineEnd(token.map[1] - 1);
    const lines = text.split("\n");
    const lineStarts: number[] = [];
    for (let k = 0; k < lines.length; k++) {
      const line = firstLine + k;
      const lineEnd = source.lineEnd(line);
      const full = source.normalized.slice(source.lineStart(line), lineEnd);
      if (!full.endsWith(lines[k]) || line >= token.map[1]) return { start, end };
      lineStarts.push(lineEnd - lines[k].length);
    }
    // A fenced block with no text has no line to put new text on; it is
    // written afresh once it has some.
    if (text === "" && fence !== null) return { start, end };
    return { start, end, lines: { lineStarts, fence } };
  }

  // Inline tokens to inline nodes. `skip` characters of text at the start
  // are left out.
  inline(tokens: Token[], skip: number): ProseMirrorNode[] {
    const { schema } = this;
    const out: ProseMirrorNode[] = [];
    let marks: readonly Mark[] = [];
    const stack: Mark[][] = [];
    const push = (mark: Mark) => {
      stack.push(marks as Mark[]);
      marks = mark.addToSet(marks);
    };
    const pop = () => {
      marks = stack.pop() ?? [];
    };
    const text = (value: string, extra?: Mark) => {
      if (skip > 0) {
        const cut = Math.min(skip, value.length);
        value = value.slice(cut);
        skip -= cut;
      }
      if (!value) return;
      out.push(schema.text(value, extra ? extra.addToSet(marks) : marks));
    };
    for (const token of tokens) {
      switch (token.type) {
        case "text":
        case "text_special":
          text(token.content);
          break;
        case "softbreak":
          if (skip > 0) skip--;
          else out.push(schema.nodes.softBreak.create(null, null, marks));
          break;
        case "hardbreak":
          out.push(schema.nodes.hardBreak.create(null, null, marks));
          break;
        case "code_inline":
          text(token.content, schema.marks.code.create());
          break;
        case "html_inline":
          text(token.content, schema.marks.inlineHtml.create());
          break;
        case "em_open":
          push(schema.marks.italic.create());
          break;
        case "strong_open":
          push(schema.marks.bold.create());
          break;
        case "s_open":
          push(schema.marks.strike.create());
          break;
        case "link_open":
          push(schema.marks.link.create({ href: token.attrGet("href") ?? "", title: token.attrGet("title") }));
          break;
        case "em_close":
        case "strong_close":
        case "s_close":
        case "link_close":
          pop();
          break;
        case "image": {
          const path = token.attrGet("src") ?? "";
          const alt = (token.children ?? []).map((child) => (child.type === "softbreak" ? "\n" : child.content)).join("");
          out.push(
            schema.nodes.image.create(
              { src: this.options.resolveImageSrc(path), markdownSrc: path, alt, title: token.attrGet("title") },
              null,
              marks,
            ),
          );
          break;
        }
        default:
          if (token.content) text(token.content);
      }
    }
    return out;
  }
}

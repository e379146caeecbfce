// A note read into the editor's document, and written back as the text it
// was read from with only the user's edits applied.
//
// ProseMirror keeps every node an edit did not touch as the very same
// object, so the blocks the user left alone are found by identity and keep
// their source, byte for byte. A block the user changed is compared with
// the block it came from: a change within its text becomes a change of the
// same characters in the source; only what cannot be placed that way (a new
// block, a changed heading level) is written afresh, in kelpa's own forms.
import { Mark, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { type BlockSource, continuationOf, DocumentBuilder } from "./buildDocument";
import { fenceFor, freshBlock, type References, referenceKey } from "./freshMarkdown";
import { type Token, markdownParser } from "./markdownParser";
import { type Delimited, type InlineSyntax, inlineSyntax, inlineUnits, type LinkLabel, type Unit } from "./inlineUnits";
import { sameContent } from "./sameContent";
import { applySplices, type Splice, SourceText } from "./sourceText";
import { imageMarkdown } from "../imageNode";

export interface MarkdownDocument {
  // The document built from the text.
  readonly doc: ProseMirrorNode;
  // The text of an edited version of `doc`.
  write(edited: ProseMirrorNode): string;
  // Where a block of `doc` was read from in the text (offsets into it, its
  // first line's text to the end of its last), or null for a block made
  // without a source: for checking how far an edit's writing reaches.
  sourceOf(block: ProseMirrorNode): { from: number; to: number } | null;
}

// How the children of one container are laid out in the source.
interface Layout {
  // What each line of a child starts with.
  prefix: string;
  // Whether children are separated by a blank line.
  blank: boolean;
  // Lists: new items are written with their siblings' marker.
  list?: { ordered: boolean };
  bullets?: string;
  // Quotes and list items: where text goes when they have no child left.
  at?: number;
  // List items: a paragraph of theirs that begins "[ ] " reads as a task.
  item?: boolean;
}

const TOP: Layout = { prefix: "", blank: true };
const TASK_START = /^\[[ xX]\](?=[ \t]|$)/;
// Runs longer than this are not searched for moved blocks.
const MATCH_LIMIT = 400;
// How many run edges on each side of a change a stretch written afresh may
// reach out to before the whole block is written afresh.
const STRETCH_STEPS = 4;

// A piece of a block's inline text replaced by new text.
interface Piece {
  from: number;
  to: number;
  text: string;
}

export function readMarkdown(
  schema: Schema,
  text: string,
  resolveImageSrc: (path: string) => string = (path) => path,
): MarkdownDocument {
  const source = new SourceText(text);
  const env: Record<string, unknown> = {};
  const tokens = markdownParser().parse(source.normalized, env) as unknown as Token[];
  const builder = new DocumentBuilder(schema, source, { resolveImageSrc });
  const doc = builder.build(tokens);
  return new SourceWriter(schema, source, doc, builder.sources, env, resolveImageSrc);
}

class SourceWriter implements MarkdownDocument {
  private splices: Splice[] = [];
  private topIndex: Map<ProseMirrorNode, number> | null = null;
  private lastEdited: ProseMirrorNode | null = null;
  private lastText = "";

  constructor(
    private readonly schema: Schema,
    private readonly source: SourceText,
    readonly doc: ProseMirrorNode,
    private readonly sources: Map<ProseMirrorNode, BlockSource>,
    private readonly env: Record<string, unknown>,
    private readonly resolveImageSrc: (path: string) => string,
  ) {}

  write(edited: ProseMirrorNode): string {
    if (edited === this.doc) return this.source.original;
    if (edited === this.lastEdited) return this.lastText;
    this.splices = [];
    this.container(this.doc, edited, TOP);
    const text = applySplices(this.source, this.splices);
    this.lastEdited = edited;
    this.lastText = text;
    return text;
  }

  sourceOf(block: ProseMirrorNode): { from: number; to: number } | null {
    const source = this.sources.get(block);
    return source ? { from: this.source.toOriginal(source.start), to: this.source.toOriginal(source.end) } : null;
  }

  private splice(from: number, to: number, text: string): void {
    if (from === to && text === "") return;
    this.splices.push({ from, to, text });
  }

  // ---- containers ------------------------------------------------------

  private container(old: ProseMirrorNode, edited: ProseMirrorNode, layout: Layout): void {
    const olds = children(old);
    const news = children(edited);
    const index = old === this.doc ? (this.topIndex ??= indexOf(olds)) : indexOf(olds);
    let i = 0;
    let jStart = 0;
    for (let j = 0; j < news.length; j++) {
      const k = index.get(news[j]);
      if (k === undefined || k < i) continue;
      this.gap(olds.slice(i, k), news.slice(jStart, j), layout, this.sourcedBefore(olds, i), olds[k]);
      i = k + 1;
      jStart = j + 1;
    }
    this.gap(olds.slice(i), news.slice(jStart), layout, this.sourcedBefore(olds, i), null);
  }

  private sourcedBefore(olds: ProseMirrorNode[], i: number): ProseMirrorNode | null {
    for (let k = i - 1; k >= 0; k--) if (this.sources.has(olds[k])) return olds[k];
    return null;
  }

  // A run of old children replaced by a run of new ones, between `before`
  // and `after` (old children kept as they were, or null).
  private gap(
    oldRun: ProseMirrorNode[],
    newRun: ProseMirrorNode[],
    layout: Layout,
    before: ProseMirrorNode | null,
    after: ProseMirrorNode | null,
  ): void {
    oldRun = oldRun.filter((node) => this.sources.has(node));
    newRun = newRun.filter((node) => !isBlankParagraph(node) || this.sources.has(node));
    if (oldRun.length === 0 && newRun.length === 0) return;
    if (after && !this.sources.has(after)) after = null;

    // A block whose content came back unchanged (an undo, a block moved
    // back) keeps its source.
    if (oldRun.length > 0 && newRun.length > 0 && oldRun.length * newRun.length <= MATCH_LIMIT) {
      for (let a = 0; a < oldRun.length; a++) {
        for (let b = 0; b < newRun.length; b++) {
          if (!oldRun[a].eq(newRun[b])) continue;
          this.gap(oldRun.slice(0, a), newRun.slice(0, b), layout, before, oldRun[a]);
          this.gap(oldRun.slice(a + 1), newRun.slice(b + 1), layout, oldRun[a], after);
          return;
        }
      }
    }

    while (oldRun.length > 0 && newRun.length > 0 && oldRun[0].type === newRun[0].type) {
      this.change(oldRun[0], newRun[0], layout);
      before = oldRun.shift()!;
      newRun.shift();
    }
    while (oldRun.length > 0 && newRun.length > 0 && oldRun[oldRun.length - 1].type === newRun[newRun.length - 1].type) {
      this.change(oldRun[oldRun.length - 1], newRun[newRun.length - 1], layout);
      after = oldRun.pop()!;
      newRun.pop();
    }
    if (oldRun.length === 0 && newRun.length === 0) return;
    this.replace(oldRun, newRun, layout, before, after);
  }

  // Old blocks (all with a source) replaced by new ones written afresh.
  private replace(
    oldRun: ProseMirrorNode[],
    newRun: ProseMirrorNode[],
    layout: Layout,
    before: ProseMirrorNode | null,
    after: ProseMirrorNode | null,
  ): void {
    const beforeSource = before ? this.sources.get(before)! : null;
    const afterSource = after ? this.sources.get(after)! : null;
    const texts = this.freshRun(newRun, layout, beforeSource);
    const separator = layout.blank ? "\n\n" : "\n";
    const body = prefixLines(texts.join(separator), layout.prefix);
    const lineBreak = "\n" + (layout.blank ? layout.prefix.trimEnd() + "\n" : "") + layout.prefix;

    if (oldRun.length > 0) {
      const first = this.sources.get(oldRun[0])!;
      const last = this.sources.get(oldRun[oldRun.length - 1])!;
      if (texts.length > 0) this.splice(first.start, last.end, body);
      else if (afterSource) this.splice(first.start, afterSource.start, "");
      else if (beforeSource) this.splice(beforeSource.end, last.end, "");
      else this.splice(first.start, last.end, "");
      return;
    }
    if (texts.length === 0) return;
    if (beforeSource) this.splice(beforeSource.end, beforeSource.end, lineBreak + body);
    else if (afterSource) this.splice(afterSource.start, afterSource.start, body + lineBreak);
    else this.intoEmpty(body, layout);
  }

  // New blocks in a container that had none with a source.
  private intoEmpty(body: string, layout: Layout): void {
    const text = this.source.normalized;
    if (layout === TOP) {
      this.splice(0, text.length, body + (text.endsWith("\n") ? "\n" : ""));
      return;
    }
    // An empty list item or quote: after its marker.
    const at = layout.at ?? -1;
    if (at < 0) return;
    const space = text[at - 1] === " " || text[at - 1] === "\t" ? "" : " ";
    this.splice(at, at, space + body);
  }

  private freshRun(nodes: ProseMirrorNode[], layout: Layout, before: BlockSource | null): string[] {
    const texts: string[] = [];
    let number = before?.bullet ? orderedNumber(before.bullet) : null;
    for (const node of nodes) {
      if (isBlankParagraph(node) && !this.sources.has(node)) continue;
      if (layout.list && isListItem(node)) {
        const bullet = this.bulletFor(layout, before, number);
        if (number !== null) number++;
        texts.push(this.freshItem(node, bullet, !layout.blank));
      } else {
        texts.push(this.fresh(node));
      }
    }
    return texts;
  }

  private bulletFor(layout: Layout, before: BlockSource | null, number: number | null): string {
    const model = before?.bullet ?? layout.bullets ?? (layout.list?.ordered ? "1. " : "- ");
    if (number === null) return model.replace(/^(\d+)/, "1");
    return model.replace(/^\d+/, String(number + 1));
  }

  // ---- one block changed ------------------------------------------------

  private change(old: ProseMirrorNode, edited: ProseMirrorNode, layout: Layout): void {
    if (old === edited) return;
    const source = this.sources.get(old);
    if (!source) return;
    if (old.eq(edited)) return;
    const name = edited.type.name;
    if (name === "paragraph" || name === "heading") {
      if (name === "heading" && old.attrs.level !== edited.attrs.level) return this.rewrite(source, edited, layout);
      if (!this.textblock(old, edited, source, layout)) this.rewrite(source, edited, layout);
      return;
    }
    if (name === "codeBlock" || name === "markdownSource") {
      if (!old.hasMarkup(edited.type, edited.attrs) || !this.lines(old, edited, source)) this.rewrite(source, edited, layout);
      return;
    }
    if (name === "blockquote") {
      this.container(old, edited, { prefix: source.childPrefix ?? "> ", blank: true, at: source.start + 1 });
      return;
    }
    if (name === "bulletList" || name === "orderedList" || name === "taskList") {
      const first = this.sources.get(old.firstChild!);
      this.container(old, edited, {
        prefix: first?.indent ?? layout.prefix,
        blank: !(source.tight ?? true),
        list: { ordered: name === "orderedList" },
        bullets: first?.bullet,
      });
      return;
    }
    if (name === "listItem" || name === "taskItem") {
      if (name === "taskItem" && old.attrs.checked !== edited.attrs.checked && source.checkAt !== undefined) {
        this.splice(source.checkAt, source.checkAt + 1, edited.attrs.checked ? "x" : " ");
      }
      this.container(old, edited, {
        prefix: source.childPrefix ?? layout.prefix + "  ",
        blank: !(source.tight ?? true),
        at: source.start + (source.bullet?.length ?? 1),
        item: true,
      });
      return;
    }
    this.rewrite(source, edited, layout);
  }

  // The block written afresh in place of its old source.
  private rewrite(source: BlockSource, edited: ProseMirrorNode, layout: Layout): void {
    const text =
      layout.list && isListItem(edited) ? this.freshItem(edited, source.bullet ?? "- ", !layout.blank) : this.fresh(edited);
    this.splice(source.start, source.end, prefixLines(text, layout.prefix));
  }

  // A paragraph or heading: the change placed within its source text. When
  // the text around it can no longer read back as written (an "_" run now
  // after a letter, a reference link whose text changed), the fewest
  // characters of syntax around the change are written anew with it: the
  // run's markers, the link's label, or else the smallest stretch of runs
  // around the change, in kelpa's own forms.
  private textblock(old: ProseMirrorNode, edited: ProseMirrorNode, source: BlockSource, layout: Layout): boolean {
    const inline = source.inline;
    if (!inline) return false;
    const read = this.readInline(old, inline);
    if (!read) return false;
    const { units, syntax } = read;
    const a = atoms(old);
    const b = atoms(edited);
    let p = 0;
    while (p < a.length && p < b.length && sameAtom(a[p], b[p])) p++;
    let s = 0;
    while (s < a.length - p && s < b.length - p && sameAtom(a[a.length - 1 - s], b[b.length - 1 - s])) s++;

    // Pieces of the inline text replaced, in order and apart: written when
    // the whole reads back as the edited block.
    const attempt = (pieces: Piece[]): boolean => {
      const ordered = [...pieces].sort((x, y) => x.from - y.from || x.to - y.to);
      let content = "";
      let at = 0;
      for (const piece of ordered) {
        if (piece.from < at) return false;
        content += inline.content.slice(at, piece.from) + piece.text;
        at = piece.to;
      }
      content += inline.content.slice(at);
      if (layout.item && inline.skip === 0 && TASK_START.test(content)) return false;
      const places = ordered.map((piece) => ({
        start: sourceOffset(inline.content, inline.lineStarts, piece.from),
        end: sourceOffset(inline.content, inline.lineStarts, piece.to),
        text: piece.text,
      }));
      if (places.some((place) => !place.start || !place.end)) return false;
      if (!this.readsBackAs(content, edited, source, inline.skip)) return false;
      for (const place of places) this.splice(place.start!.at, place.end!.at, place.text.replace(/\n/g, "\n" + layout.prefix));
      return true;
    };

    const placed = placement(a, b, units, inline, p, s);
    if (placed) {
      const { from, to } = placed;
      const newMiddle = b.slice(p, b.length - s);
      // A reference link whose text changed keeps its reference: a collapsed
      // or shortcut one is given its old text as its label.
      const relabels = syntax.links
        .filter((link) => link.from <= from && to <= link.to)
        .map((link) => relabel(inline.content, link))
        .filter((piece): piece is Piece => piece !== null);
      // Runs beside or around the change whose delimiters may no longer
      // read as written, nearest first.
      const near = syntax.delimited
        .filter((run) => run.open.from <= to + 1 && run.close.to >= from - 1)
        .filter((run) => !overlaps(run.open, from, to) && !overlaps(run.close, from, to))
        .sort((x, y) => x.close.to - x.open.from - (y.close.to - y.open.from));
      const remark = (run: Delimited): Piece[] => [
        { from: run.open.from, to: run.open.to, text: run.marker },
        { from: run.close.from, to: run.close.to, text: run.marker },
      ];
      for (const escape of [false, true]) {
        const edit = { from, to, text: newMiddle.map((atom) => atomText(atom, escape)).join("") };
        if (attempt([edit])) return true;
        if (relabels.length > 0 && attempt([edit, ...relabels])) return true;
        for (const run of near) if (attempt([edit, ...remark(run), ...relabels])) return true;
        if (near.length > 1 && attempt([edit, ...near.flatMap(remark), ...relabels])) return true;
      }
    }
    // Two links to one place may have two labels: the one nearest the change
    // is the one the stretch holds.
    const changeAt = units.length > 0 ? units[Math.min(p, units.length - 1)].from : 0;
    const references: References = new Map();
    const shortForms = new Map<string, "full" | "collapsed" | "shortcut">();
    for (const link of [...syntax.links].sort((x, y) => Math.abs(x.from - changeAt) - Math.abs(y.from - changeAt))) {
      const key = link.reference && referenceKey(link.reference.href, link.reference.title);
      if (key && !references.has(key)) references.set(key, link.reference!.label);
      if (link.reference && !shortForms.has(link.reference.label)) shortForms.set(link.reference.label, link.reference.form);
    }
    return this.freshStretch(a, b, units, inline, p, s, attempt, references, shortForms);
  }

  // The smallest stretch of whole runs around a change written afresh, its
  // edges where no formatting spans across.
  private freshStretch(
    a: Atom[],
    b: Atom[],
    units: Unit[],
    inline: NonNullable<BlockSource["inline"]>,
    p: number,
    s: number,
    attempt: (pieces: Piece[]) => boolean,
    references: References,
    shortForms: Map<string, "full" | "collapsed" | "shortcut">,
  ): boolean {
    const n = a.length;
    const end = n - s;
    const plain = (k: number) => k >= 0 && k < n && a[k].marks.length === 0;
    const runEdge = (k: number) => k === 0 || k === n || !Mark.sameSet(a[k - 1].marks, a[k].marks) || units[k - 1].to !== units[k].from;
    // Where a stretch starting (or ending) between atoms k-1 and k begins
    // (or ends) in the inline text; null where formatting spans across.
    // (Nothing follows the last atom's syntax, nothing precedes the first's.)
    const startAt = (k: number): number | null =>
      k === 0 ? inline.skip : plain(k) ? units[k].from : plain(k - 1) ? units[k - 1].to : k === n ? inline.content.length : null;
    const endAt = (k: number): number | null =>
      k === n ? inline.content.length : plain(k - 1) ? units[k - 1].to : plain(k) ? units[k].from : k === 0 ? inline.skip : null;
    const starts: number[] = [];
    for (let k = p; k >= 0 && starts.length < STRETCH_STEPS; k--) if ((k === p || runEdge(k)) && startAt(k) !== null) starts.push(k);
    const ends: number[] = [];
    for (let k = end; k <= n && ends.length < STRETCH_STEPS; k++) if ((k === end || runEdge(k)) && endAt(k) !== null) ends.push(k);
    const stretches: { from: number; to: number; first: number; last: number }[] = [];
    for (const first of starts) for (const last of ends) stretches.push({ from: startAt(first)!, to: endAt(last)!, first, last });
    stretches.sort((x, y) => x.to - x.from - (y.to - y.from));
    for (const { from, to, first, last } of stretches) {
      const run = b.slice(first, last + b.length - n);
      for (const escape of [false, true]) {
        const text = this.freshInline(run, escape, references);
        // A link whose text is still its label goes back to the shorter form
        // it was written in.
        const shorter = text.replace(/\[([^[\]]*)\]\[\1\]/g, (whole, label: string) => {
          const form = shortForms.get(label);
          return form === "collapsed" ? `[${label}][]` : form === "shortcut" ? `[${label}]` : whole;
        });
        if (shorter !== text && attempt([{ from, to, text: shorter }])) return true;
        if (attempt([{ from, to, text }])) return true;
      }
    }
    return false;
  }

  // Inline atoms in kelpa's own forms.
  private freshInline(run: Atom[], escape: boolean, references: References): string {
    let tail = "";
    const last = run[run.length - 1];
    // A break is written only before more text; at the stretch's end the
    // text after it is outside the stretch.
    if (last?.node?.type.name === "softBreak" || last?.node?.type.name === "hardBreak") {
      tail = last.node.type.name === "softBreak" ? "\n" : "\\\n";
      run = run.slice(0, -1);
    }
    const nodes: ProseMirrorNode[] = [];
    let k = 0;
    while (k < run.length) {
      const atom = run[k];
      if (atom.char === null) {
        nodes.push(atom.node!);
        k++;
        continue;
      }
      let text = "";
      while (k < run.length && run[k].char !== null && Mark.sameSet(run[k].marks, atom.marks)) text += run[k++].char;
      nodes.push(this.schema.text(text, atom.marks));
    }
    if (nodes.length === 0) return tail;
    return freshBlock(this.schema.nodes.paragraph.create(null, nodes), escape, references) + tail;
  }

  private readInline(
    old: ProseMirrorNode,
    inline: NonNullable<BlockSource["inline"]>,
  ): { units: Unit[]; syntax: InlineSyntax } | null {
    const tokens = markdownParser().parseInline(inline.content, this.env) as unknown as Token[];
    const children = tokens[0]?.children ?? [];
    const units = inlineUnits(children, inline.content, inline.skip);
    if (!units || units.length !== old.content.size) return null;
    return { units, syntax: inlineSyntax(children, inline.content) };
  }

  // Whether a paragraph's or heading's new inline text reads back as the
  // edited block, in the same kind of block.
  private readsBackAs(content: string, edited: ProseMirrorNode, source: BlockSource, skip: number): boolean {
    let text = content;
    if (edited.type.name === "heading") {
      const level = edited.attrs.level as number;
      const setext = !this.source.normalized.startsWith("#", source.start);
      text = setext ? content + "\n" + (level === 1 ? "=" : "-") : "#".repeat(level) + " " + content;
    }
    const { tokens, builder } = this.reread(text);
    if (tokens.length !== 3 || tokens[1].type !== "inline") return false;
    if (tokens[0].type !== (edited.type.name === "heading" ? "heading_open" : "paragraph_open")) return false;
    const nodes = builder.inline(tokens[1].children ?? [], skip);
    const rebuilt = edited.type.create(edited.attrs, nodes);
    return sameContent(rebuilt, edited);
  }

  // Text this writer would write, read back as the note's own text is
  // (with its reference definitions).
  private reread(text: string): { tokens: Token[]; builder: DocumentBuilder } {
    const tokens = markdownParser().parse(text, this.env) as unknown as Token[];
    return { tokens, builder: new DocumentBuilder(this.schema, null, { resolveImageSrc: this.resolveImageSrc }) };
  }

  // A code block or source block: the change placed within its lines.
  private lines(old: ProseMirrorNode, edited: ProseMirrorNode, source: BlockSource): boolean {
    const lines = source.lines;
    if (!lines) return false;
    const before = old.textContent;
    const after = edited.textContent;
    if (lines.fence !== null && fenceFor(after, lines.fence).length > lines.fence.length) return false;
    let p = 0;
    while (p < before.length && p < after.length && before[p] === after[p]) p++;
    let s = 0;
    while (s < before.length - p && s < after.length - p && before[before.length - 1 - s] === after[after.length - 1 - s]) s++;
    const from = p;
    const to = before.length - s;
    const inserted = after.slice(p, after.length - s);
    const start = sourceOffset(before, lines.lineStarts, from);
    const end = sourceOffset(before, lines.lineStarts, to);
    if (!start || !end) return false;
    const prefixOf = (line: number) => {
      const lineStart = this.source.lineStart(this.source.lineOf(lines.lineStarts[line]));
      return continuationOf(this.source.normalized.slice(lineStart, lines.lineStarts[line]));
    };
    let prefix = prefixOf(start.line);
    // A blank line of code may be blank in the file too, without all the
    // indentation (or quote markers) of the blocks around it: text typed on
    // it takes what its neighbours' lines start with.
    let lead = "";
    const line = this.source.lineOf(start.at);
    const blank = this.source.normalized.slice(this.source.lineStart(line), start.at);
    if (inserted !== "" && start.at === lines.lineStarts[start.line] && start.at === this.source.lineEnd(line)) {
      for (const other of [start.line - 1, start.line + 1]) {
        if (other < 0 || other >= lines.lineStarts.length) continue;
        const wanted = prefixOf(other);
        if (wanted.length <= blank.length || !wanted.startsWith(blank)) continue;
        lead = wanted.slice(blank.length);
        prefix = wanted;
        break;
      }
    }
    this.splice(start.at, end.at, lead + inserted.replace(/\n/g, "\n" + prefix));
    return true;
  }

  // ---- blocks written afresh -------------------------------------------

  // A block in kelpa's own forms, its text escaped only where it would not
  // read back the same.
  private fresh(node: ProseMirrorNode): string {
    const plain = freshBlock(node, false);
    const { tokens, builder } = this.reread(plain);
    const doc = builder.build(tokens);
    if (doc.childCount === 1 && sameContent(doc.firstChild!, node)) return plain;
    return freshBlock(node, true);
  }

  private freshItem(item: ProseMirrorNode, bullet: string, tight: boolean): string {
    const texts = children(item)
      .filter((child, index) => index === 0 || !isBlankParagraph(child))
      .map((child) => this.fresh(child));
    let text = texts.join(tight ? "\n" : "\n\n");
    if (item.type.name === "taskItem") text = (item.attrs.checked ? "[x] " : "[ ] ") + text;
    else if (TASK_START.test(text)) text = "\\" + text;
    const marker = bullet.replace(/\[[ xX]\]\s*$/, "");
    return marker + prefixLines(text, " ".repeat(marker.length));
  }
}

interface Atom {
  char: string | null;
  node: ProseMirrorNode | null;
  marks: readonly Mark[];
}

function atoms(block: ProseMirrorNode): Atom[] {
  const out: Atom[] = [];
  block.forEach((child) => {
    if (child.isText) {
      for (const char of child.text!) {
        // Astral characters take two positions, as they do in the document.
        for (let i = 0; i < char.length; i++) out.push({ char: char[i], node: null, marks: child.marks });
      }
    } else {
      out.push({ char: null, node: child, marks: child.marks });
    }
  });
  return out;
}

function sameAtom(a: Atom, b: Atom): boolean {
  if (a.char !== null || b.char !== null) return a.char === b.char && Mark.sameSet(a.marks, b.marks);
  return a.node!.eq(b.node!);
}


// Where in the inline text the changed atoms go, when they are all formatted
// alike: the old atoms they replace, or beside the neighbour formatted as
// they are; null when there is no such place.
function placement(
  a: Atom[],
  b: Atom[],
  units: Unit[],
  inline: NonNullable<BlockSource["inline"]>,
  p: number,
  s: number,
): { from: number; to: number } | null {
  const oldMiddle = a.slice(p, a.length - s);
  const newMiddle = b.slice(p, b.length - s);
  const marks = uniformMarks(newMiddle);
  if (marks === undefined) return null;
  if (oldMiddle.length === 0) {
    const left = p > 0 ? a[p - 1] : null;
    const right = p < a.length ? a[p] : null;
    let from: number;
    // At a line's start the text goes before the line's first character,
    // after the indentation the line break leaves out.
    const afterBreak = left?.node?.type.name === "softBreak" || left?.node?.type.name === "hardBreak";
    if (left && !afterBreak && Mark.sameSet(marks, left.marks)) from = units[p - 1].to;
    else if (right && Mark.sameSet(marks, right.marks)) from = units[p].from;
    else if (left && Mark.sameSet(marks, left.marks)) from = units[p - 1].to;
    else if (marks.length > 0) return null;
    else if (!right) from = inline.content.length;
    else if (!left) from = inline.skip;
    else if (left.marks.length === 0) from = units[p - 1].to;
    else if (right.marks.length === 0) from = units[p].from;
    else return null;
    return { from, to: from };
  }
  const oldMarks = uniformMarks(oldMiddle);
  if (oldMarks === undefined || (newMiddle.length > 0 && !Mark.sameSet(oldMarks, marks))) return null;
  for (let k = p; k < p + oldMiddle.length - 1; k++) if (units[k].to !== units[k + 1].from) return null;
  return { from: units[p].from, to: units[p + oldMiddle.length - 1].to };
}

// A collapsed ("[text][]") or shortcut ("[text]") reference link made a full
// one, labelled with the text it was read with; null for other links.
function relabel(content: string, link: LinkLabel): Piece | null {
  const after = link.to + 1;
  const label = `[${content.slice(link.from, link.to)}]`;
  if (content.startsWith("[]", after)) return { from: after, to: after + 2, text: label };
  if (content[after] === "[" || content[after] === "(") return null;
  return { from: after, to: after, text: label };
}

function overlaps(unit: Unit, from: number, to: number): boolean {
  return unit.from < to && from < unit.to;
}

// The marks every atom of a run has, or undefined when they differ.
function uniformMarks(run: Atom[]): readonly Mark[] | undefined {
  if (run.length === 0) return [];
  const marks = run[0].marks;
  return run.every((atom) => Mark.sameSet(atom.marks, marks)) ? marks : undefined;
}

const ESCAPABLE = /[\\`*_{}[\]()#+\-.!|<>&~$=:"'^@%]/g;

function atomText(atom: Atom, escape: boolean): string {
  if (atom.char !== null) {
    const code = atom.marks.some((mark) => mark.type.spec.code || mark.type.name === "code" || mark.type.name === "inlineHtml");
    return escape && !code ? atom.char.replace(ESCAPABLE, "\\$&") : atom.char;
  }
  const node = atom.node!;
  switch (node.type.name) {
    case "softBreak":
      return "\n";
    case "hardBreak":
      return "\\\n";
    case "image":
      return imageMarkdown(node.attrs);
    default:
      return node.textContent;
  }
}

// Where an offset into a block's text lies in the source, given where each
// of the text's lines starts there; null past its last mapped line.
function sourceOffset(text: string, lineStarts: number[], offset: number): { at: number; line: number } | null {
  let lineStart = 0;
  for (let line = 0; line < lineStarts.length; line++) {
    const lineEnd = text.indexOf("\n", lineStart);
    if (lineEnd < 0 || offset <= lineEnd) return { at: lineStarts[line] + (offset - lineStart), line };
    lineStart = lineEnd + 1;
  }
  return null;
}

function children(node: ProseMirrorNode): ProseMirrorNode[] {
  const out: ProseMirrorNode[] = [];
  node.forEach((child) => out.push(child));
  return out;
}

function indexOf(nodes: ProseMirrorNode[]): Map<ProseMirrorNode, number> {
  const index = new Map<ProseMirrorNode, number>();
  nodes.forEach((node, i) => index.set(node, i));
  return index;
}

function isBlankParagraph(node: ProseMirrorNode): boolean {
  return node.type.name === "paragraph" && node.content.size === 0;
}

function isListItem(node: ProseMirrorNode): boolean {
  return node.type.name === "listItem" || node.type.name === "taskItem";
}


function orderedNumber(bullet: string): number | null {
  const match = /^(\d+)[.)]/.exec(bullet);
  return match ? Number(match[1]) : null;
}

// Every line after the first starts with the container's prefix; a blank
// line carries only its quote markers.
function prefixLines(text: string, prefix: string): string {
  if (!prefix) return text;
  const blank = prefix.trimEnd();
  return text
    .split("\n")
    .map((line, i) => (i === 0 ? line : line === "" ? blank : prefix + line))
    .join("\n");
}

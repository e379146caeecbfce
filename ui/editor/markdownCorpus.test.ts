// Markdown the team did not write, through the page's own Markdown layer:
// every file must come back byte for byte when nothing was edited, and with
// exactly one character more when one was typed, wherever it was typed. A
// failure names the file, the check, and the first lines that differ.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { EditorState } from "@tiptap/pm/state";
import { editorSchema } from "./markdown/editorSchema";
import { type MarkdownDocument, readMarkdown } from "./markdown/markdownDocument";
import { sameContent } from "./markdown/sameContent";
import { collectCorpus, type CorpusFile } from "../testing/markdownCorpus";
import { commonPrefixLength, commonSuffixLength, differenceExcerpt, isSingleInsertion } from "../testing/textDifference";

const TYPED = "x";
// The run stops taking new files after this long and fails, saying how far
// it got, rather than being cut off by the test timeout with no report.
const TIME_BUDGET_MS = 240_000;
// MARKDOWN_CORPUS_ONLY=regex narrows the run to the files whose names match
// (e.g. "^fixture:" or "zstd"), for working on one kind of failure.
const ONLY = process.env.MARKDOWN_CORPUS_ONLY ? new RegExp(process.env.MARKDOWN_CORPUS_ONLY) : null;

const schema = editorSchema();

interface Failure {
  file: string;
  check: string;
  detail: string;
}

// Where each one-character edit goes: a document position, or null when the
// document has no such place.
const EDITS: { check: string; place: (doc: ProseMirrorNode) => number | null }[] = [
  {
    check: "typing at the end of the last textblock",
    place(doc) {
      let end: number | null = null;
      doc.descendants((node, pos) => {
        if (node.isTextblock) end = pos + 1 + node.content.size;
        return !node.isTextblock;
      });
      return end;
    },
  },
  {
    check: "typing in the middle of the first paragraph",
    place(doc) {
      let middle: number | null = null;
      doc.descendants((node, pos) => {
        if (middle !== null) return false;
        if (node.type.name === "paragraph") middle = pos + 1 + Math.floor(node.content.size / 2);
        return middle === null;
      });
      return middle;
    },
  },
];

const withoutSpace = (text: string) => text.replace(/\s+/g, "");

// ---- edits in the middle of a note ---------------------------------------
//
// For each kind of block a file holds, one block of that kind (chosen by the
// file's name, so a run is repeatable and the corpus as a whole covers every
// block's place) takes one typed character at the start, inside and at the
// end of one of its lines. The file may change only within that block, and
// there only by the character and the syntax markers that must change for the
// block to read back as edited; it must read back as the edited document; and
// the character deleted again must give the file back byte for byte.

// A file's reads and writes cost about its length each; past this many
// characters a file takes fewer edits, so the run stays bounded.
const MIDDLE_EDIT_BUDGET = 300_000;
const POSITIONS = ["start", "inside", "end"] as const;
// What a block may be written with beyond the typed character: emphasis,
// code and link markers, escapes, and a link label's brackets.
const MARKER = /[*_~`[\]()<>\\!]/g;

interface MiddleEdit {
  kind: string;
  position: (typeof POSITIONS)[number];
  block: ProseMirrorNode;
  at: number;
}

function kindOf(node: ProseMirrorNode, ancestors: ProseMirrorNode[]): string | null {
  const name = node.type.name;
  if (name === "heading") return "heading";
  if (name === "codeBlock") return "code block";
  if (name === "markdownSource") return `${node.attrs.kind as string} source`;
  if (name !== "paragraph") return null;
  const lists = ancestors.filter((a) => a.type.name.endsWith("List")).length;
  const parent = ancestors[ancestors.length - 1];
  if (parent?.type.name === "taskItem") return lists > 1 ? "nested task" : "task";
  if (parent?.type.name === "listItem") return lists > 1 ? "nested list item" : "list item";
  if (ancestors.some((a) => a.type.name === "blockquote")) return "quote";
  return "paragraph";
}

// Where each line of a textblock starts and ends, as offsets into its content.
function linesOf(block: ProseMirrorNode): { from: number; to: number }[] {
  const lines: { from: number; to: number }[] = [];
  let from = 0;
  block.forEach((child, offset) => {
    if (child.isText && block.type.spec.code) {
      let at = 0;
      for (;;) {
        const newline = child.text!.indexOf("\n", at);
        if (newline < 0) break;
        lines.push({ from, to: offset + newline });
        from = offset + newline + 1;
        at = newline + 1;
      }
    } else if (child.type.name === "softBreak" || child.type.name === "hardBreak") {
      lines.push({ from, to: offset });
      from = offset + child.nodeSize;
    }
  });
  lines.push({ from, to: block.content.size });
  return lines;
}

function hashOf(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619) >>> 0;
  return hash;
}

function middleEdits(name: string, document: MarkdownDocument, length: number): MiddleEdit[] {
  const byKind = new Map<string, { node: ProseMirrorNode; pos: number }[]>();
  const ancestors: ProseMirrorNode[] = [];
  const visit = (node: ProseMirrorNode, pos: number) => {
    if (node.isTextblock) {
      const kind = kindOf(node, ancestors);
      if (kind && node.content.size > 0 && document.sourceOf(node)) {
        if (!byKind.has(kind)) byKind.set(kind, []);
        byKind.get(kind)!.push({ node, pos });
      }
      return;
    }
    ancestors.push(node);
    node.forEach((child, offset) => visit(child, pos + 1 + offset));
    ancestors.pop();
  };
  document.doc.forEach((child, offset) => visit(child, offset));
  const edits: MiddleEdit[] = [];
  for (const [kind, blocks] of byKind) {
    const { node, pos } = blocks[hashOf(name + kind) % blocks.length];
    const lines = linesOf(node);
    const line = lines[hashOf(kind + name) % lines.length];
    const offsets = { start: line.from, inside: line.from + Math.floor((line.to - line.from) / 2), end: line.to };
    for (const position of POSITIONS) edits.push({ kind, position, block: node, at: pos + 1 + offsets[position] });
  }
  // A large file takes a share of its edits, a different share for each file.
  const count = Math.max(1, Math.min(edits.length, Math.floor(MIDDLE_EDIT_BUDGET / Math.max(1, length))));
  if (count >= edits.length) return edits;
  const first = hashOf(name) % edits.length;
  return Array.from({ length: count }, (_, i) => edits[(first + Math.floor((i * edits.length) / count)) % edits.length]);
}

// The written text differs from the read one only inside `range`, and there
// only by `typed` and syntax markers.
function reachOf(text: string, written: string, range: { from: number; to: number }, typed: string): string | null {
  const after = text.length - range.to;
  if (written.slice(0, range.from) !== text.slice(0, range.from)) return "changed text before the edited block";
  if (written.length < range.from + after || written.slice(written.length - after) !== text.slice(range.to)) {
    return "changed text after the edited block";
  }
  const old = text.slice(range.from, range.to);
  // A reference link whose text changed is given its old text as label; an
  // autolink whose text changed is written with its address after it.
  const labels = (block: string) => block.replace(/\]\[[^\]]*\]/g, "]");
  const destinations = (block: string) =>
    block.replace(/\]\(([^()\s]*)\)/g, (whole, address: string) =>
      old.includes(`<${address}>`) || old.includes(`<${address.replace(/^mailto:/, "")}>`) ? "]" : whole,
    );
  const before = labels(old).replace(MARKER, "");
  const now = destinations(labels(written.slice(range.from, written.length - after))).replace(MARKER, "");
  // The character may come with the indentation of the lines around it (on
  // a line left blank in the file).
  const start = commonPrefixLength(before, now);
  const end = commonSuffixLength(before, now, before.length - start);
  const inserted = now.slice(start, now.length - end);
  const only = start + end === before.length && inserted.trim() === typed.replace(MARKER, "");
  return only ? null : "changed more than the character and markers in the block";
}

// Counts of edits written as the character alone, and with markers changed.
const reach = { single: 0, markers: 0, edits: 0 };

function checkMiddleEdits(name: string, text: string, document: MarkdownDocument, fail: (check: string, detail: string) => void): void {
  for (const { kind, position, block, at } of middleEdits(name, document, text.length)) {
    const check = `typing at the ${position} of a line of a ${kind}`;
    reach.edits++;
    try {
      const edited = EditorState.create({ doc: document.doc }).tr.insertText(TYPED, at).doc;
      const written = document.write(edited);
      if (isSingleInsertion(text, written, TYPED)) reach.single++;
      else {
        const problem = reachOf(text, written, document.sourceOf(block)!, TYPED);
        if (problem) {
          fail(`${check}: ${problem}`, differenceExcerpt(text, written));
          continue;
        }
        reach.markers++;
      }
      // A source block's text is Markdown kept as written: a character typed
      // into it may make it other Markdown (a reference definition a
      // paragraph, a table a paragraph), which is the user's to do.
      if (block.type.name === "markdownSource") continue;
      // So is inline HTML ("</a>" typed into is no longer a tag).
      if (edited.resolve(at + TYPED.length).marks().some((mark) => mark.type.name === "inlineHtml")) continue;
      const reread = readMarkdown(schema, written);
      if (!sameContent(reread.doc, edited)) {
        const read = differenceExcerpt(edited.textContent, reread.doc.textContent) || "same text, other structure or marks";
        fail(`${check}, read again`, `${read}\nwritten:\n${differenceExcerpt(text, written)}`);
      }
    } catch (error) {
      fail(check, `threw: ${message(error)}`);
    }
    try {
      const undone = EditorState.create({ doc: document.doc }).tr.insertText(TYPED, at).delete(at, at + TYPED.length).doc;
      const written = document.write(undone);
      if (written !== text) fail(`${check}, then deleting it`, differenceExcerpt(text, written));
    } catch (error) {
      fail(`${check}, then deleting it`, `threw: ${message(error)}`);
    }
  }
}
const message = (error: unknown) => (error instanceof Error ? error.message : String(error)).split("\n")[0];

function checkFile({ name, text }: CorpusFile): Failure[] {
  const failures: Failure[] = [];
  const fail = (check: string, detail: string) => failures.push({ file: name, check, detail });
  let document;
  try {
    document = readMarkdown(schema, text);
  } catch (error) {
    fail("reading", `threw: ${message(error)}`);
    return failures;
  }
  try {
    const unedited = document.write(document.doc);
    if (unedited !== text) fail("writing back with no edit", differenceExcerpt(text, unedited));
  } catch (error) {
    fail("writing back with no edit", `threw: ${message(error)}`);
  }
  for (const { check, place } of EDITS) {
    const at = place(document.doc);
    if (at === null) continue;
    try {
      const edited = EditorState.create({ doc: document.doc }).tr.insertText(TYPED, at).doc;
      const written = document.write(edited);
      // Text typed beside a run it is not part of (after a link, say) may
      // need markers of its own.
      const block = edited.resolve(at).parent;
      const range = document.sourceOf(document.doc.resolve(at).parent);
      if (!isSingleInsertion(text, written, TYPED) && !(range && block.isTextblock && !reachOf(text, written, range, TYPED))) {
        fail(check, differenceExcerpt(text, written));
        continue;
      }
      // The written text must read back as the document the user saw: the
      // diff above cannot see content the reader itself drops on the way in.
      // Whitespace is left out of the comparison: what the typed character
      // turns a block into (a reference definition into a paragraph, say)
      // may hold its line breaks differently, and the diff above already
      // holds every space.
      const reread = readMarkdown(schema, written);
      if (withoutSpace(reread.doc.textContent) !== withoutSpace(edited.textContent)) {
        fail(`${check}, read again`, differenceExcerpt(edited.textContent, reread.doc.textContent));
      }
      const savedAgain = reread.write(reread.doc);
      if (savedAgain !== written) fail(`${check}, saved a second time`, differenceExcerpt(written, savedAgain));
    } catch (error) {
      fail(check, `threw: ${message(error)}`);
    }
    // Typed and deleted again: the block is a new node equal to the one read,
    // which must not be written afresh.
    try {
      const undone = EditorState.create({ doc: document.doc }).tr.insertText(TYPED, at).delete(at, at + TYPED.length).doc;
      const written = document.write(undone);
      if (written !== text) fail(`${check}, then deleting it`, differenceExcerpt(text, written));
    } catch (error) {
      fail(`${check}, then deleting it`, `threw: ${message(error)}`);
    }
  }
  checkMiddleEdits(name, text, document, fail);
  return failures;
}

const indent = (text: string) => text.replace(/^/gm, "    ");

test("every Markdown file on this machine keeps its bytes, and an edit changes only the character typed", () => {
  const started = performance.now();
  const corpus = collectCorpus();
  const found = corpus.files.length;
  if (ONLY) corpus.files = corpus.files.filter((file) => ONLY.test(file.name));
  const failures: Failure[] = [];
  let checked = 0;
  let slowest = { name: "", ms: 0 };
  let outOfTime = false;
  for (const file of corpus.files) {
    if (performance.now() - started > TIME_BUDGET_MS) {
      outOfTime = true;
      break;
    }
    const fileStart = performance.now();
    failures.push(...checkFile(file));
    const ms = performance.now() - fileStart;
    if (ms > slowest.ms) slowest = { name: file.name, ms };
    checked++;
  }
  const failedFiles = new Set(failures.map((failure) => failure.file));
  const seconds = ((performance.now() - started) / 1000).toFixed(1);
  // Per source, so a machine whose image leaves /usr/share/doc out shows.
  const bySource = new Map<string, number>();
  for (const file of corpus.files) {
    const source = file.name.slice(0, file.name.indexOf(":"));
    bySource.set(source, (bySource.get(source) ?? 0) + 1);
  }
  const sources = [...bySource].map(([source, count]) => `${count} ${source}`).join(", ");
  const lines = [
    `Markdown corpus: ${checked - failedFiles.size} of ${corpus.files.length} files pass (${sources}; ` +
      `${corpus.duplicates} duplicates and ${corpus.skipped.length} skipped files left out) in ${seconds} s; ` +
      `slowest ${slowest.name} (${slowest.ms.toFixed(0)} ms)`,
    `  ${reach.edits} edits in the middle: ${reach.single} written as the character alone, ${reach.markers} with markers changed`,
    ...(ONLY ? [`  only the ${corpus.files.length} of ${found} files whose names match ${ONLY}`] : []),
    ...corpus.skipped.map((skip) => `  skipped ${skip.name}: ${skip.reason}`),
    ...(outOfTime ? [`  stopped after ${TIME_BUDGET_MS / 1000} s: ${corpus.files.length - checked} files not checked`] : []),
    ...failures.map((failure) => `  FAIL ${failure.file}: ${failure.check}\n${indent(failure.detail)}`),
  ];
  console.log(lines.join("\n"));
  expect(corpus.files.length).toBeGreaterThan(0);
  expect(outOfTime, "the corpus run ran out of time").toBe(false);
  expect(failures.length, `${failedFiles.size} files fail; see the report above`).toBe(0);
}, 300_000);

// Markdown the team did not write, through the page's own Markdown layer:
// every file must come back byte for byte when nothing was edited, and with
// exactly one character more when one was typed, wherever it was typed. A
// failure names the file, the check, and the first lines that differ.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { EditorState } from "@tiptap/pm/state";
import { editorSchema } from "./markdown/editorSchema";
import { readMarkdown } from "./markdown/markdownDocument";
import { collectCorpus, type CorpusFile } from "../testing/markdownCorpus";
import { differenceExcerpt, isSingleInsertion } from "../testing/textDifference";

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
      if (!isSingleInsertion(text, written, TYPED)) {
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

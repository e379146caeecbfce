// Markdown nobody on the team wrote, gathered from this machine: what the
// installed Debian packages ship under /usr/share/doc (gzipped or not), the
// READMEs and changelogs of the page's npm packages, and the small fixture
// folder beside this file with the styles other note apps leave behind.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, realpathSync, statSync } from "node:fs";
import { basename, dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gunzipSync } from "node:zlib";

export const DEBIAN_DOCS = "/usr/share/doc";
export const NODE_MODULES = resolve(dirname(fileURLToPath(import.meta.url)), "../node_modules");
export const FIXTURES = resolve(dirname(fileURLToPath(import.meta.url)), "markdown-corpus");

// Files larger than this are left out: a note that size is not what the
// corpus is about, and one would hold the run up for long.
export const MAX_FILE_BYTES = 2 * 1024 * 1024;

const DOC_NAME = /\.(md|markdown)(\.gz)?$/i;
const PACKAGE_NOTE_NAME = /^(readme.*\.md|changelog.*\.md|history\.md)$/i;

export interface CorpusFile {
  // Where it came from, e.g. "doc:zstd/README.md.gz", "npm:markdown-it/README.md".
  name: string;
  text: string;
}

export interface Corpus {
  files: CorpusFile[];
  // Files left out, each with why.
  skipped: { name: string; reason: string }[];
  // Files whose bytes were already in the corpus under another name.
  duplicates: number;
}

export interface CorpusSource {
  label: string;
  root: string;
  accepts: (fileName: string) => boolean;
}

export const CORPUS_SOURCES: CorpusSource[] = [
  { label: "doc", root: DEBIAN_DOCS, accepts: (name) => DOC_NAME.test(name) },
  { label: "npm", root: NODE_MODULES, accepts: (name) => PACKAGE_NOTE_NAME.test(name) },
  { label: "fixture", root: FIXTURES, accepts: (name) => DOC_NAME.test(name) },
];

// Every file under `root` whose name `accepts` takes, following symbolic
// links (Debian links one package's doc folder to another's; node_modules is
// itself a link) but visiting each real folder once.
function filesUnder(root: string, accepts: (name: string) => boolean): string[] {
  const found: string[] = [];
  const seenFolders = new Set<string>();
  const visit = (folder: string) => {
    let real: string;
    try {
      real = realpathSync(folder);
    } catch {
      return;
    }
    if (seenFolders.has(real)) return;
    seenFolders.add(real);
    let entries;
    try {
      entries = readdirSync(folder, { withFileTypes: true });
    } catch {
      return;
    }
    for (const entry of entries) {
      const path = join(folder, entry.name);
      let isFolder = entry.isDirectory();
      let isFile = entry.isFile();
      if (entry.isSymbolicLink()) {
        try {
          const target = statSync(path);
          isFolder = target.isDirectory();
          isFile = target.isFile();
        } catch {
          continue; // a dangling link
        }
      }
      if (isFolder) visit(path);
      else if (isFile && accepts(entry.name)) found.push(path);
    }
  };
  visit(root);
  return found.sort();
}

const utf8 = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });

// The file's text, or why it is left out. A byte-order mark is kept: it is
// part of the file the page would write back.
function readText(path: string): { text: string } | { reason: string } {
  let bytes: Buffer;
  try {
    if (statSync(path).size > MAX_FILE_BYTES && !path.endsWith(".gz")) return { reason: "larger than 2 MB" };
    bytes = readFileSync(path);
    if (/\.gz$/i.test(path)) bytes = gunzipSync(bytes, { maxOutputLength: MAX_FILE_BYTES });
  } catch (error) {
    const code = (error as NodeJS.ErrnoException).code;
    if (code === "ERR_BUFFER_TOO_LARGE") return { reason: "larger than 2 MB" };
    return { reason: `unreadable: ${(error as Error).message}` };
  }
  try {
    return { text: utf8.decode(bytes) };
  } catch {
    return { reason: "not UTF-8" };
  }
}

export function collectCorpus(sources: CorpusSource[] = CORPUS_SOURCES): Corpus {
  const corpus: Corpus = { files: [], skipped: [], duplicates: 0 };
  const seen = new Set<string>();
  for (const source of sources) {
    for (const path of filesUnder(source.root, source.accepts)) {
      const name = `${source.label}:${relative(source.root, path) || basename(path)}`;
      const read = readText(path);
      if ("reason" in read) {
        corpus.skipped.push({ name, reason: read.reason });
        continue;
      }
      const digest = createHash("sha256").update(read.text).digest("hex");
      if (seen.has(digest)) {
        corpus.duplicates++;
        continue;
      }
      seen.add(digest);
      corpus.files.push({ name, text: read.text });
    }
  }
  return corpus;
}

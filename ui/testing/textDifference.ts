// How a written text differs from the text it was read from: whether the
// only change is one inserted piece, and a short diff-like excerpt of the
// first lines that differ, for reports a person reads.

export function commonPrefixLength(a: string, b: string): number {
  const limit = Math.min(a.length, b.length);
  let i = 0;
  while (i < limit && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

// The common suffix, never longer than `limit` (so that it cannot overlap a
// common prefix already counted).
export function commonSuffixLength(a: string, b: string, limit = Math.min(a.length, b.length)): number {
  let i = 0;
  while (i < limit && a.charCodeAt(a.length - 1 - i) === b.charCodeAt(b.length - 1 - i)) i++;
  return i;
}

// Whether `written` is `original` with `inserted` added at one place and
// nothing else changed.
export function isSingleInsertion(original: string, written: string, inserted: string): boolean {
  if (written.length !== original.length + inserted.length) return false;
  const prefix = commonPrefixLength(original, written);
  const suffix = commonSuffixLength(original, written, original.length - prefix);
  return prefix + suffix === original.length && written.startsWith(inserted, prefix);
}

export interface ExcerptOptions {
  // Unchanged lines shown before the first difference.
  context?: number;
  // Lines shown on each side of the difference.
  lines?: number;
  // Characters of one line shown at most.
  width?: number;
}

// Lines with their line feed, so that a lost final newline is a difference.
function linesOf(text: string): string[] {
  return text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
}

// Carriage returns and tabs are what a rewrite most often changes unseen.
function visible(line: string): string {
  return line.replace(/\n$/, "").replace(/\r/g, "␍").replace(/\t/g, "␉");
}

// At most `width` characters of `line`, around column `at`.
function clip(line: string, at: number, width: number): string {
  if (line.length <= width) return line;
  const start = Math.max(0, Math.min(at - Math.floor(width / 3), line.length - width));
  const end = start + width;
  return `${start > 0 ? "…" : ""}${line.slice(start, end)}${end < line.length ? "…" : ""}`;
}

// The first lines where `after` differs from `before`, in the form of a
// unified diff's first hunk: "@@ -line +line @@", a few unchanged lines, the
// lines taken out with "-", the lines put in with "+". Empty when the texts
// are equal.
export function differenceExcerpt(before: string, after: string, options: ExcerptOptions = {}): string {
  if (before === after) return "";
  const { context = 2, lines = 4, width = 160 } = options;
  const old = linesOf(before);
  const now = linesOf(after);
  let first = 0;
  while (first < old.length && first < now.length && old[first] === now[first]) first++;
  let oldEnd = old.length;
  let nowEnd = now.length;
  while (oldEnd > first && nowEnd > first && old[oldEnd - 1] === now[nowEnd - 1]) {
    oldEnd--;
    nowEnd--;
  }
  const column = commonPrefixLength(visible(old[first] ?? ""), visible(now[first] ?? ""));
  const show = (sign: string, line: string) => {
    const shown = `${sign} ${clip(visible(line), column, width)}`;
    return line.endsWith("\n") ? shown : `${shown}\n\\ No newline at end of file`;
  };
  const side = (sign: string, all: string[], end: number) => {
    const taken = all.slice(first, Math.min(end, first + lines)).map((line) => show(sign, line));
    if (end - first > lines) taken.push(`${sign} … ${end - first - lines} more lines`);
    return taken;
  };
  return [
    `@@ -${first + 1} +${first + 1} @@`,
    ...old.slice(Math.max(0, first - context), first).map((line) => show(" ", line)),
    ...side("-", old, oldEnd),
    ...side("+", now, nowEnd),
  ].join("\n");
}

// A note's text as it was read, and the same text with every line ending
// made "\n" (the form markdown-it reads). Offsets into the second are turned
// back into offsets into the first, so whatever is written back keeps the
// file's own line endings byte for byte.
export class SourceText {
  readonly original: string;
  readonly normalized: string;
  // Start offsets of each line, in both texts.
  private readonly normalizedStarts: number[];
  private readonly originalStarts: number[];
  // The line ending new lines are written with: the file's most common one.
  readonly eol: string;

  constructor(original: string) {
    this.original = original;
    this.normalized = original.replace(/\r\n?/g, "\n");
    this.normalizedStarts = [0];
    this.originalStarts = [0];
    let crlf = 0;
    let lf = 0;
    let cr = 0;
    for (let i = 0; i < original.length; i++) {
      const c = original.charCodeAt(i);
      if (c === 13) {
        if (original.charCodeAt(i + 1) === 10) {
          crlf++;
          i++;
        } else cr++;
        this.originalStarts.push(i + 1);
      } else if (c === 10) {
        lf++;
        this.originalStarts.push(i + 1);
      }
    }
    if (this.normalized === original) {
      this.normalizedStarts = this.originalStarts;
    } else {
      for (let i = 0; i < this.normalized.length; i++) {
        if (this.normalized.charCodeAt(i) === 10) this.normalizedStarts.push(i + 1);
      }
    }
    this.eol = crlf > lf && crlf >= cr ? "\r\n" : cr > lf ? "\r" : "\n";
  }

  get lineCount(): number {
    return this.normalizedStarts.length;
  }

  lineStart(line: number): number {
    return this.normalizedStarts[Math.min(line, this.normalizedStarts.length - 1)];
  }

  // The end of a line's text, before its line ending.
  lineEnd(line: number): number {
    if (line + 1 < this.normalizedStarts.length) return this.normalizedStarts[line + 1] - 1;
    return this.normalized.length;
  }

  lineText(line: number): string {
    return this.normalized.slice(this.lineStart(line), this.lineEnd(line));
  }

  lineOf(offset: number): number {
    const starts = this.normalizedStarts;
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (starts[mid] <= offset) low = mid;
      else high = mid - 1;
    }
    return low;
  }

  // The offset in the original text of a normalized offset. An offset on a
  // line ending stands before the whole ending ("\r\n" included).
  toOriginal(offset: number): number {
    if (this.normalizedStarts === this.originalStarts) return offset;
    const line = this.lineOf(offset);
    return this.originalStarts[line] + (offset - this.normalizedStarts[line]);
  }

  // Text to put into the file: its line breaks in the file's own form.
  withEndings(text: string): string {
    return this.eol === "\n" ? text : text.replace(/\n/g, this.eol);
  }
}

export interface Splice {
  // Normalized offsets of the text replaced.
  from: number;
  to: number;
  // The new text, with "\n" line breaks.
  text: string;
}

// The original text with each splice applied, in the file's line endings.
export function applySplices(source: SourceText, splices: Splice[]): string {
  if (splices.length === 0) return source.original;
  const ordered = [...splices].sort((a, b) => a.from - b.from || a.to - b.to);
  const pieces: string[] = [];
  let at = 0;
  for (const splice of ordered) {
    const from = Math.max(source.toOriginal(splice.from), at);
    const to = Math.max(source.toOriginal(splice.to), from);
    pieces.push(source.original.slice(at, from), source.withEndings(splice.text));
    at = to;
  }
  pieces.push(source.original.slice(at));
  return pieces.join("");
}

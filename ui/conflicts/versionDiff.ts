// The two versions of a note side by side as the user reads them: lines
// both hold, lines only the note holds, lines only the other holds. Long
// runs of shared lines are cut to a few around each difference.
import { diffComm } from "node-diff3";
import { linesInContext } from "./linesInContext";

export interface DiffRow {
  kind: "both" | "note" | "other" | "gap";
  text: string;
}

const CONTEXT = 2;

export function versionDiff(note: string, other: string): DiffRow[] {
  const rows: DiffRow[] = [];
  const { keys, lineOf } = linesInContext(note.split(/\r?\n/), other.split(/\r?\n/));
  const parts = diffComm(keys[0], keys[1]);
  parts.forEach((part, index) => {
    if (!part.common) {
      // Keys differ when only a neighbour did: lines the same at either end
      // of the change show as shared.
      const mine = (part.buffer1 ?? []).map(lineOf);
      const theirs = (part.buffer2 ?? []).map(lineOf);
      let head = 0;
      while (head < mine.length && head < theirs.length && mine[head] === theirs[head]) head++;
      let tail = 0;
      while (
        tail < mine.length - head &&
        tail < theirs.length - head &&
        mine[mine.length - 1 - tail] === theirs[theirs.length - 1 - tail]
      ) {
        tail++;
      }
      for (const text of mine.slice(0, head)) rows.push({ kind: "both", text });
      for (const text of mine.slice(head, mine.length - tail)) rows.push({ kind: "note", text });
      for (const text of theirs.slice(head, theirs.length - tail)) rows.push({ kind: "other", text });
      for (const text of mine.slice(mine.length - tail)) rows.push({ kind: "both", text });
      return;
    }
    const lines = part.common.map(lineOf);
    const head = index === 0 ? 0 : CONTEXT;
    const tail = index === parts.length - 1 ? 0 : CONTEXT;
    if (lines.length <= head + tail + 1) {
      for (const text of lines) rows.push({ kind: "both", text });
      return;
    }
    for (const text of lines.slice(0, head)) rows.push({ kind: "both", text });
    rows.push({ kind: "gap", text: `${lines.length - head - tail} lines the same` });
    for (const text of lines.slice(lines.length - tail)) rows.push({ kind: "both", text });
  });
  return rows;
}

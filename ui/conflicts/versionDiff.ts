// The two versions of a note side by side as the user reads them: lines
// both hold, lines only the note holds, lines only the other holds. Long
// runs of shared lines are cut to a few around each difference.
import { diffComm } from "node-diff3";

export interface DiffRow {
  kind: "both" | "note" | "other" | "gap";
  text: string;
}

const CONTEXT = 2;

export function versionDiff(note: string, other: string): DiffRow[] {
  const rows: DiffRow[] = [];
  const parts = diffComm(note.split(/\r?\n/), other.split(/\r?\n/));
  parts.forEach((part, index) => {
    if (!part.common) {
      for (const text of part.buffer1 ?? []) rows.push({ kind: "note", text });
      for (const text of part.buffer2 ?? []) rows.push({ kind: "other", text });
      return;
    }
    const lines = part.common;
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

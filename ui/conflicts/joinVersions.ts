// Two versions of one note with no text known to both sides as the start
// (a sync tool's conflict copy beside the note): where they differ, each
// place is joined only when one side has text there and the other has
// none, lines first, then words within lines both sides changed. A place
// where the two hold different text cannot be joined without choosing.
import { diffComm } from "node-diff3";
import { linesInContext } from "./linesInContext";

export type JoinOutcome = { kind: "joined"; text: string } | { kind: "differs" };

export function joinVersions(note: string, other: string): JoinOutcome {
  if (note === other) return { kind: "joined", text: note };
  const eol = /\r\n/.test(note) ? "\r\n" : "\n";
  const { keys, lineOf } = linesInContext(note.split(/\r?\n/), other.split(/\r?\n/));
  const joined = joinRuns(keys[0], keys[1], (mine, theirs) => joinLines(mine.map(lineOf), theirs.map(lineOf)));
  const lines = joined?.map(lineOf) ?? null;
  return lines === null ? { kind: "differs" } : { kind: "joined", text: lines.join(eol) };
}

function joinRuns(
  mine: string[],
  theirs: string[],
  bothChanged: (mine: string[], theirs: string[]) => string[] | null,
): string[] | null {
  const out: string[] = [];
  for (const part of diffComm(mine, theirs)) {
    if (part.common) {
      out.push(...part.common);
      continue;
    }
    const [a, b] = [part.buffer1 ?? [], part.buffer2 ?? []];
    if (a.length === 0 || b.length === 0) {
      out.push(...a, ...b);
      continue;
    }
    const joined = bothChanged(a, b);
    if (joined === null) return null;
    out.push(...joined);
  }
  return out;
}

// Lines both versions hold differently, joined word by word (given back as
// lines, which lineOf leaves as they are).
function joinLines(mine: string[], theirs: string[]): string[] | null {
  const words = (lines: string[]) => lines.join("\n").match(/[\p{L}\p{N}_]+|[^\S\n]+|\n|[^\p{L}\p{N}_\s]/gu) ?? [];
  const joined = joinRuns(words(mine), words(theirs), () => null);
  return joined === null ? null : joined.join("").split("\n");
}

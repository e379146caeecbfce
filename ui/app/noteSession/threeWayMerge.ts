// Joins two edits of one note made from the same text: kelpa's (the
// editor) and another program's (the disk), both from the text kelpa last
// read or wrote. node-diff3 finds where each side changed the base.
//
// Markdown keeps a whole paragraph on one line, so two edits to one
// paragraph would always collide line by line: lines both sides changed are
// merged again word by word. Both sides only adding text at the same place
// (two devices appending to one day) is no collision: both are kept, the
// disk's first, since it was written first. Anything else that both sides
// changed cannot be joined without choosing, and is a conflict.
import { diff3MergeRegions } from "node-diff3";

export type MergeOutcome = { kind: "merged"; text: string } | { kind: "conflict" };

export function mergeTexts(base: string, ours: string, theirs: string): MergeOutcome {
  if (ours === theirs) return { kind: "merged", text: ours };
  if (ours === base) return { kind: "merged", text: theirs };
  if (theirs === base) return { kind: "merged", text: ours };
  const [mine, was, other] = [linesOf(ours), linesOf(base), linesOf(theirs)];
  const apart = editsApart(was, mine, other);
  if (apart) return { kind: "merged", text: apart.join(lineEndingOf(base, ours, theirs)) };
  // Lines all three share at either end are left out of the diff: edits
  // are usually a few lines in a long note.
  const lines = mergeBetweenSharedEnds(mine, was, other, (a, o, b) =>
    mergeRuns(a, o, b, (added, addedThere) => [...addedThere, ...added], mergeChangedLines, inContext),
  );
  if (lines === null) return { kind: "conflict" };
  return { kind: "merged", text: lines.join(lineEndingOf(base, ours, theirs)) };
}

// `merge` of what lies between the items all three share at the start and
// at the end, with those items around it. Besides saving work, this keeps
// an edit at one spot from being matched against a repeat of its
// neighbours further on (a space, a blank line).
function mergeBetweenSharedEnds(
  ours: string[],
  base: string[],
  theirs: string[],
  merge: (ours: string[], base: string[], theirs: string[]) => string[] | null,
): string[] | null {
  const shortest = Math.min(ours.length, base.length, theirs.length);
  let head = 0;
  while (head < shortest && ours[head] === base[head] && theirs[head] === base[head]) head++;
  let tail = 0;
  const at = (items: string[]) => items[items.length - 1 - tail];
  while (tail < shortest - head && at(ours) === at(base) && at(theirs) === at(base)) tail++;
  const middle = (items: string[]) => items.slice(head, items.length - tail);
  const merged = merge(middle(ours), middle(base), middle(theirs));
  if (merged === null) return null;
  return [...base.slice(0, head), ...merged, ...base.slice(base.length - tail)];
}

// The stretch of the base a side changed: from its first changed line to
// its last, and where that stretch ends in the side.
interface ChangedStretch {
  start: number;
  baseEnd: number;
  sideEnd: number;
}

function changedStretch(base: string[], side: string[]): ChangedStretch {
  const shortest = Math.min(base.length, side.length);
  let start = 0;
  while (start < shortest && base[start] === side[start]) start++;
  let tail = 0;
  while (tail < shortest - start && base[base.length - 1 - tail] === side[side.length - 1 - tail]) tail++;
  return { start, baseEnd: base.length - tail, sideEnd: side.length - tail };
}

// The usual case, found without a diff: each side changed one stretch of
// the note, with unchanged lines between the two. Each stretch is then
// taken as that side wrote it. Null when the stretches meet.
function editsApart(base: string[], ours: string[], theirs: string[]): string[] | null {
  const mine = changedStretch(base, ours);
  const other = changedStretch(base, theirs);
  const join = (first: ChangedStretch, firstLines: string[], second: ChangedStretch, secondLines: string[]) => [
    ...base.slice(0, first.start),
    ...firstLines.slice(first.start, first.sideEnd),
    ...base.slice(first.baseEnd, second.start),
    ...secondLines.slice(second.start, second.sideEnd),
    ...base.slice(second.baseEnd),
  ];
  if (mine.baseEnd < other.start) return join(mine, ours, other, theirs);
  if (other.baseEnd < mine.start) return join(other, theirs, mine, ours);
  return null;
}

// The lines without their endings; a text that ends with a line break ends
// with an empty line, so whether it had one survives the merge.
function linesOf(text: string): string[] {
  return text.split(/\r?\n/);
}

// The line ending a file is written with: the one a side changed it to,
// else the one it had.
function lineEndingOf(base: string, ours: string, theirs: string): string {
  const ending = (text: string) => (/\r\n/.test(text) ? "\r\n" : /\n/.test(text) ? "\n" : null);
  const was = ending(base);
  const mine = ending(ours);
  const other = ending(theirs);
  if (mine && mine !== was) return mine;
  return other ?? mine ?? was ?? "\n";
}

// The merged run, or null when the sides collide. `bothAdded` orders what
// both sides only added at one place; `collided` joins what both sides
// changed in one place (given as ours, base, theirs), or gives null.
// `keys` gives what node-diff3 compares for each item.
function mergeRuns(
  ours: string[],
  base: string[],
  theirs: string[],
  bothAdded: (ours: string[], theirs: string[]) => string[],
  collided: (ours: string[], base: string[], theirs: string[]) => string[] | null,
  keys: (items: string[]) => string[],
): string[] | null {
  const out: string[] = [];
  const runs = { a: ours, o: base, b: theirs };
  for (const region of diff3MergeRegions(keys(ours), keys(base), keys(theirs))) {
    if (region.stable) {
      out.push(...runs[region.buffer].slice(region.bufferStart, region.bufferStart + region.bufferLength));
      continue;
    }
    const a = ours.slice(region.aStart, region.aStart + region.aLength);
    const o = base.slice(region.oStart, region.oStart + region.oLength);
    const b = theirs.slice(region.bStart, region.bStart + region.bLength);
    if (a.length === b.length && a.every((item, i) => item === b[i])) {
      // Both sides made the same change.
      out.push(...a);
      continue;
    }
    if (o.length === 0) {
      out.push(...bothAdded(a, b));
      continue;
    }
    const joined = collided(a, o, b);
    if (joined === null) return null;
    out.push(...joined);
  }
  return out;
}


// Lines with their neighbours, as node-diff3 compares them. A note
// repeats some lines many times (blank lines, code fences), and the
// library's longest-common-run search slows down with the square of such
// repeats; a line with its neighbours is nearly always unique. An edit then
// marks its neighbours changed too, so edits within a line of each other
// meet in one place and are merged word by word. (Words are compared as
// they are: words added side by side must stay apart.)
function inContext(items: string[]): string[] {
  const edge = "\u0001";
  return items.map((item, i) => `${items[i - 1] ?? edge}\u0000${item}\u0000${items[i + 1] ?? edge}`);
}

// Lines both sides changed, merged word by word. A side that removed the
// lines outright while the other edited them is a conflict: joining would
// either bring back what was deleted or drop the edit.
function mergeChangedLines(ours: string[], base: string[], theirs: string[]): string[] | null {
  if (ours.length === 0 || theirs.length === 0) return null;
  const merged = mergeBetweenSharedEnds(wordsOf(ours.join("\n")), wordsOf(base.join("\n")), wordsOf(theirs.join("\n")), (a, o, b) =>
    mergeRuns(a, o, b, wordsAddedAtOnePlace, addedAfterSameWords, (words) => words),
  );
  return merged === null ? null : merged.join("").split("\n");
}

// Words both sides added at one place: the disk's first, since it was
// written first, except that words which carry on the line go before new
// lines (a word added at a line's end, new lines added after it).
function wordsAddedAtOnePlace(ours: string[], theirs: string[]): string[] {
  const startsLine = (words: string[]) => words[0] === "\n";
  return startsLine(theirs) && !startsLine(ours) ? [...ours, ...theirs] : [...theirs, ...ours];
}

// Words that both sides changed at one place are not merged further, but
// for two cases, each only additions on both sides:
// - both added after the same words, and at most one of them carries on
//   the last word. (The user finishing the word at the caret while another
//   device adds a line after it meets the word diff as a changed word
//   beside an addition.) The addition that carries on the word stays with
//   it.
// - one side added before the same words and the other after them. (The
//   user finishing the word of a line just begun while another device
//   adds a line before it: the save that merged the other line in was sent
//   with the word's first letters.) Both additions stand where they were
//   made.
function addedAfterSameWords(ours: string[], base: string[], theirs: string[]): string[] | null {
  const [mine, was, other] = [ours.join(""), base.join(""), theirs.join("")];
  const addedBefore = (text: string) => text.length > was.length && text.endsWith(was);
  if (mine.startsWith(was) && !other.startsWith(was) && addedBefore(other)) {
    return [other.slice(0, other.length - was.length), mine];
  }
  if (other.startsWith(was) && !mine.startsWith(was) && addedBefore(mine)) {
    return [mine.slice(0, mine.length - was.length), other];
  }
  if (!mine.startsWith(was) || !other.startsWith(was)) return null;
  const [added, addedThere] = [mine.slice(was.length), other.slice(was.length)];
  const carriesOn = (text: string) => /^[\p{L}\p{N}_]/u.test(text);
  if (carriesOn(added) && carriesOn(addedThere)) return null;
  if (carriesOn(added)) return [was, added, addedThere];
  if (carriesOn(addedThere)) return [was, addedThere, added];
  return [was, ...wordsAddedAtOnePlace(wordsOf(added), wordsOf(addedThere))];
}

// Words, runs of white space (line breaks included) and single marks: a
// word changed on one side and its neighbour on the other are apart.
function wordsOf(text: string): string[] {
  return text.match(/[\p{L}\p{N}_]+|[^\S\n]+|\n|[^\p{L}\p{N}_\s]/gu) ?? [];
}

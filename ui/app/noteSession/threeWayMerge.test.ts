import { mergeTexts } from "./threeWayMerge";

const CONFLICT = "conflict";

// base, kelpa's text (ours), the disk's text (theirs), and the note that
// results, or "conflict".
const MERGES: Array<[string, string, string, string, string]> = [
  ["different paragraphs", "One.\n\nTwo.\n\nThree.\n", "One, edited.\n\nTwo.\n\nThree.\n", "One.\n\nTwo.\n\nThree, edited.\n", "One, edited.\n\nTwo.\n\nThree, edited.\n"],
  ["one paragraph, different words", "The quick brown fox jumps over the lazy dog.\n", "The quick red fox jumps over the lazy dog.\n", "The quick brown fox jumps over the sleepy dog.\n", "The quick red fox jumps over the sleepy dog.\n"],
  ["neighbouring lines", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nC\n", "a\nB\nC\n"],
  ["the same word, changed apart", "The cat sat.\n", "The dog sat.\n", "The bird sat.\n", CONFLICT],
  ["the same word, changed alike", "The cat sat.\n", "The dog sat.\n", "The dog sat.\n", "The dog sat.\n"],
  ["one side deletes a paragraph the other edits", "Keep.\n\nGone soon.\n\nEnd.\n", "Keep.\n\nEnd.\n", "Keep.\n\nGone soon, edited.\n\nEnd.\n", CONFLICT],
  ["one side deletes a paragraph the other appends to", "Keep.\n\nGone soon.\n\nEnd.\n", "Keep.\n\nEnd.\n", "Keep.\n\nGone soon. More.\n\nEnd.\n", CONFLICT],
  ["one side deletes, the other edits elsewhere", "A.\n\nB.\n\nC.\n\nD.\n", "A.\n\nC.\n\nD.\n", "A.\n\nB.\n\nC.\n\nD, edited.\n", "A.\n\nC.\n\nD, edited.\n"],
  ["text added at the end on both sides: the disk's first", "# Day\n\n- woke\n", "# Day\n\n- woke\n- typed here\n", "# Day\n\n- woke\n- synced in\n", "# Day\n\n- woke\n- synced in\n- typed here\n"],
  ["a word added to a line, a line added after it", "- woke\n", "- woke early\n", "- woke\n- ran\n", "- woke early\n- ran\n"],
  ["a line added after a line, a word added to it", "- woke\n", "- woke\n- ran\n", "- woke early\n", "- woke early\n- ran\n"],
  ["paragraphs added at the end on both sides", "# Day\n", "# Day\n\nMine.\n", "# Day\n\nTheirs.\n", "# Day\n\nTheirs.\n\nMine.\n"],
  ["words added at the same place in a line: the disk's first", "Buy milk.\n", "Buy milk and eggs.\n", "Buy milk and bread.\n", "Buy milk and bread and eggs.\n"],
  ["a word finished at the caret, a line added after it", "Notes typed at t\n", "Notes typed at th\n", "Notes typed at t\nAppended\n", "Notes typed at th\nAppended\n"],
  ["a line added after a word, the word finished", "Notes at t\n", "Notes at t\nMine\n", "Notes at th\n", "Notes at th\nMine\n"],
  ["a word begun after a space, a line added after it", "Notes typed at \n", "Notes typed at t\n", "Notes typed at \nAppended by a script\n", "Notes typed at t\nAppended by a script\n"],
  ["a word finished, words added after it", "Buy mil\n", "Buy milk\n", "Buy mil and bread\n", "Buy milk and bread\n"],
  ["a line begun at the end, a line added before it", "Day\n\nt27\n\ntyp", "Day\n\nt27\n\ntype", "Day\n\nt27\n\nsynced\n\ntyp", "Day\n\nt27\n\nsynced\n\ntype"],
  ["a line added before a line, that line finished", "Day\n\ntyp\n", "Day\n\nmine\n\ntyp\n", "Day\n\ntyped\n", "Day\n\nmine\n\ntyped\n"],
  ["a word added before a word the other side finished", "The ca sat.\n", "The black ca sat.\n", "The cat sat.\n", "The black cat sat.\n"],
  ["one word carried on differently on both sides", "The cat sat.\n", "The cats sat.\n", "The catalog sat.\n", CONFLICT],
  ["CRLF file", "One.\r\n\r\nTwo.\r\n", "One!\r\n\r\nTwo.\r\n", "One.\r\n\r\nTwo!\r\n", "One!\r\n\r\nTwo!\r\n"],
  ["CRLF file, both append", "a\r\n", "a\r\nb\r\n", "a\r\nc\r\n", "a\r\nc\r\nb\r\n"],
  ["no trailing newline", "first\nlast", "first, edited\nlast", "first\nlast, edited", "first, edited\nlast, edited"],
  ["no trailing newline, both append", "first", "first\nmine", "first\ntheirs", "first\ntheirs\nmine"],
  ["one side adds the final newline", "a\nb", "a!\nb", "a\nb\n", "a!\nb\n"],
  ["front matter edited on one side", "---\ntitle: Plan\ntags: [a]\n---\n\nBody.\n", "---\ntitle: Plan\ntags: [a]\n---\n\nBody, typed.\n", "---\ntitle: Plan\ntags: [a, b]\n---\n\nBody.\n", "---\ntitle: Plan\ntags: [a, b]\n---\n\nBody, typed.\n"],
  ["only one side changed", "a\n", "a\n", "b\n", "b\n"],
  ["all removed on one side, edited on the other", "a\nb\n", "", "a\nc\n", CONFLICT],
  ["a side's line ending change is kept", "a\nb\n", "a\r\nb\r\n", "a\nc\n", "a\r\nc\r\n"],
];

describe("mergeTexts", () => {
  it.each(MERGES)("%s", (_name, base, ours, theirs, expected) => {
    const outcome = mergeTexts(base, ours, theirs);
    expect(outcome.kind === "merged" ? outcome.text : CONFLICT).toBe(expected);
  });
});

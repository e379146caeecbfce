import { differenceExcerpt, isSingleInsertion } from "./textDifference";

test.each([
  ["at the start", "abc", "xabc", true],
  ["in the middle", "abc", "abxc", true],
  ["at the end", "abc", "abcx", true],
  ["into an empty text", "", "x", true],
  ["beside the same letter, so the place is ambiguous", "axxb", "axxxb", true],
  ["before a final newline", "line\n", "linex\n", true],
  ["unchanged", "abc", "abc", false],
  ["another letter", "abc", "abyc", false],
  ["two letters", "abc", "abxxc", false],
  ["inserted and one removed", "abc", "xab", false],
  ["a lost final newline and an insertion", "ab\n", "abxx", false],
  ["moved elsewhere", "a\nb", "b\nax", false],
  ["the final newline turned into the letter", "ab\n", "abx", false],
  ["line endings changed", "a\r\nb", "a\nbxx", false],
])("inserting x %s: %j -> %j is one insertion: %s", (_name, original, written, expected) => {
  expect(isSingleInsertion(original, written, "x")).toBe(expected);
});

test.each([
  ["equal texts", "a\nb\n", "a\nb\n", ""],
  [
    "one changed line, with the lines before it as context",
    "one\ntwo\nthree\nfour\n",
    "one\ntwo\nthree!\nfour\n",
    "@@ -3 +3 @@\n  one\n  two\n- three\n+ three!",
  ],
  [
    "a lost final newline",
    "a\nb\n",
    "a\nb",
    "@@ -2 +2 @@\n  a\n- b\n+ b\n\\ No newline at end of file",
  ],
  ["line endings made visible", "a\r\nb\r\n", "a\nb\n", "@@ -1 +1 @@\n- a␍\n- b␍\n+ a\n+ b"],
  ["tabs made visible", "\tcode\n", "    code\n", "@@ -1 +1 @@\n- ␉code\n+     code"],
  ["an added line", "a\nc\n", "a\nb\nc\n", "@@ -2 +2 @@\n  a\n+ b"],
  [
    "many changed lines cut short",
    "1\n2\n3\n4\n5\n6\n7\n",
    "1\nA\nB\nC\nD\nE\n7\n",
    "@@ -2 +2 @@\n  1\n- 2\n- 3\n- 4\n- 5\n- … 1 more lines\n+ A\n+ B\n+ C\n+ D\n+ … 1 more lines",
  ],
])("the excerpt of %s", (_name, before, after, expected) => {
  expect(differenceExcerpt(before, after)).toBe(expected);
});

test("a long line is shown around the place it differs", () => {
  const before = `${"a".repeat(500)}TAIL${"b".repeat(500)}\n`;
  const after = `${"a".repeat(500)}TAIL!${"b".repeat(500)}\n`;
  const excerpt = differenceExcerpt(before, after, { width: 40 });
  const [, removed, added] = excerpt.split("\n");
  expect(removed).toBe(`- …${"a".repeat(9)}TAIL${"b".repeat(27)}…`);
  expect(added).toBe(`+ …${"a".repeat(9)}TAIL!${"b".repeat(26)}…`);
});

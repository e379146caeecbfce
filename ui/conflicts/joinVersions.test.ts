import { joinVersions } from "./joinVersions";

// The note, the other version, and what joining them gives ("differs" when
// they cannot be joined without choosing).
const JOINS: Array<[string, string, string, string]> = [
  ["the same text", "a\n", "a\n", "a\n"],
  ["a line only the other has", "a\nc\n", "a\nb\nc\n", "a\nb\nc\n"],
  ["lines each has that the other lacks", "a\nmine\nc\n", "a\nc\ntheirs\n", "a\nmine\nc\ntheirs\n"],
  ["a word only the other has", "The cat sat.\n", "The cat sat down.\n", "The cat sat down.\n"],
  ["the same word, different", "The cat sat.\n", "The dog sat.\n", "differs"],
  ["CRLF kept", "a\r\nc\r\n", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"],
];

test.each(JOINS)("%s", (_name, note, other, expected) => {
  const outcome = joinVersions(note, other);
  expect(outcome.kind === "joined" ? outcome.text : "differs").toBe(expected);
});

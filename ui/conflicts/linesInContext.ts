// Lines with their neighbours, as node-diff3 compares them: a note repeats
// some lines many times (blank lines, code fences), and the library's
// longest-common-run search slows down with the square of such repeats; a
// line with its neighbours is nearly always unique. `lineOf` gives a key's
// line back.
export function linesInContext(...texts: string[][]): { keys: string[][]; lineOf(key: string): string } {
  const lines = new Map<string, string>();
  const edge = "\u0001";
  const keys = texts.map((items) =>
    items.map((item, i) => {
      const key = `${items[i - 1] ?? edge}\u0000${item}\u0000${items[i + 1] ?? edge}`;
      lines.set(key, item);
      return key;
    }),
  );
  return { keys, lineOf: (key) => lines.get(key) ?? key };
}

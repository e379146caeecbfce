import { expandGroupedListing } from "./groupedListing";

test("the grouped listing rebuilds the full records in order, whole records as they came", () => {
  // The native writer's answer for three notes, one sent whole.
  const answer = JSON.parse(
    '{"folders":[["p/q","/nb/notes/p/q"],["","/nb/notes"]],"notes":[' +
      '[0,"a b.md","A B",30],' +
      '{"id":"odd","title":"Odd","filePath":"/elsewhere/x.md","relativePath":"x.md","directory":"","updatedAtMs":25},' +
      '[1,"top.md","Top",20]]}',
  );
  expect(expandGroupedListing(answer)).toEqual([
    { id: "p/q/a b", title: "A B", filePath: "/nb/notes/p/q/a b.md", relativePath: "p/q/a b.md", directory: "p/q", updatedAtMs: 30 },
    { id: "odd", title: "Odd", filePath: "/elsewhere/x.md", relativePath: "x.md", directory: "", updatedAtMs: 25 },
    { id: "top", title: "Top", filePath: "/nb/notes/top.md", relativePath: "top.md", directory: "", updatedAtMs: 20 },
  ]);
});

import { versionDiff } from "./versionDiff";

test("a line only the other version has shows as added, its neighbours as shared", () => {
  expect(versionDiff("a\n\nb\n", "a\n\nb\n\nc\n")).toEqual([
    { kind: "both", text: "a" },
    { kind: "both", text: "" },
    { kind: "both", text: "b" },
    { kind: "both", text: "" },
    { kind: "other", text: "c" },
    { kind: "other", text: "" },
  ]);
});

test("a changed line shows both ways, and long shared runs are cut to their edges", () => {
  const shared = Array.from({ length: 20 }, (_, i) => `line ${i}`).join("\n");
  const rows = versionDiff(`${shared}\nThe cat sat.\n`, `${shared}\nThe dog sat.\n`);
  expect(rows.filter((row) => row.kind === "note")).toEqual([{ kind: "note", text: "The cat sat." }]);
  expect(rows.filter((row) => row.kind === "other")).toEqual([{ kind: "other", text: "The dog sat." }]);
  expect(rows[0]).toEqual({ kind: "gap", text: "17 lines the same" });
});

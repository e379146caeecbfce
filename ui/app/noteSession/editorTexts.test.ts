import { EditorTexts, textOfReport } from "./editorTexts";

describe("EditorTexts", () => {
  test("notes opened and left without an edit are let go, the newest kept", () => {
    const texts = new EditorTexts();
    for (let revision = 1; revision <= 200; revision++) texts.handedOn(revision, `note ${revision}`, `/n/${revision}.md`);
    expect(texts.handedCount).toBeLessThanOrEqual(8);
    // An edit made on a text handed a moment ago still finds it.
    const base = texts.reported(199, "typed");
    expect(textOfReport(base.text)).toBe("note 199");
    expect(base.filePath).toBe("/n/199.md");
    // And the texts up to the one taken in are let go.
    expect(texts.handedCount).toBe(1);
  });

  test("an edit on the text held before any handed one answers that text", () => {
    const texts = new EditorTexts();
    texts.handedOn(1, "a", "/n/a.md");
    expect(texts.reported(1, "ab")).toEqual({ text: "a", filePath: "/n/a.md" });
    texts.handedOn(2, "b", "/n/b.md");
    // Typed before the editor took in revision 2.
    expect(texts.reported(1, "abc")).toMatchObject({ text: "ab", filePath: "/n/a.md" });
  });
});

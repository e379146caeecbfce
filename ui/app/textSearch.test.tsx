// The full-text part of the library search, through the whole page: the
// pause before asking, only the newest answer counting, and opening a hit at
// its first match.
import { fireEvent, screen } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { FakeNotebook, NOTEBOOK, noteAt, type FakeKelpa } from "../testing/fakeNotebook";
import type { LibrarySearchHit } from "../bridge/types";
import { advance, startApp, useWholePageFakes } from "./appUnderTest";
import { TEXT_SEARCH_PAUSE_MS } from "./useTextSearch";

vi.setConfig({ testTimeout: 20_000 });

let fake: FakeKelpa;

useWholePageFakes((installed) => {
  fake = installed;
  new FakeNotebook({
    notes: { "projects/plan": "# Plan\n\nPay the Invoice soon.", welcome: "hello" },
    folders: ["projects"],
  }).install(fake);
});

function hitFor(query: string): LibrarySearchHit[] {
  if (query.toLowerCase() !== "invoice") return [];
  const text = "Pay the Invoice soon.";
  return [{ note: noteAt("projects/plan"), matchCount: 1, snippets: [{ text, line: 3, matches: [{ start: 8, end: 15 }] }] }];
}

const searchField = () => screen.getByRole("searchbox", { name: "Search notes" });
const inNotes = () => document.querySelector('[aria-label="In notes"]');
const searches = () => fake.callsOf("search_notes").map((c) => c.args.query);

async function type(text: string) {
  fireEvent.change(searchField(), { target: { value: text } });
  await advance();
}

async function openLibrary() {
  fireEvent.click(screen.getByRole("button", { name: "Notes" }));
  await advance();
}

test("a word only in a note's text shows that note under In notes after a pause, with the word marked", async () => {
  fake.on("search_notes", ({ query }) => hitFor(String(query)));
  await startApp({ notebookPath: NOTEBOOK });
  await openLibrary();
  await type("invoice");
  // Title matches show at once; the text is asked only after the pause.
  expect(screen.getByText("No matches")).toBeTruthy();
  expect(searches()).toEqual([]);
  await advance(TEXT_SEARCH_PAUSE_MS);
  expect(searches()).toEqual(["invoice"]);
  expect(fake.callsOf("search_notes")[0].args.folderPath).toBe(NOTEBOOK);
  expect(inNotes()?.textContent).toContain("Plan");
  expect(inNotes()?.textContent).toContain("projects");
  expect([...inNotes()!.querySelectorAll("mark")].map((m) => m.textContent)).toEqual(["Invoice"]);
  expect(screen.queryByText("No matches")).toBeNull();
});

test("typing on asks only once the typing pauses, and an older answer arriving late is dropped", async () => {
  fake.on("search_notes", ({ query }) => hitFor(String(query)));
  fake.hold("search_notes");
  await startApp({ notebookPath: NOTEBOOK });
  await openLibrary();
  await type("inv");
  await advance(TEXT_SEARCH_PAUSE_MS / 2);
  await type("invoice");
  await advance(TEXT_SEARCH_PAUSE_MS);
  await type("invoice zebra");
  await advance(TEXT_SEARCH_PAUSE_MS);
  expect(searches()).toEqual(["invoice", "invoice zebra"]);
  // The newest answers first (nothing found), then the older one (a hit),
  // which must not replace it.
  fake.held.reverse();
  fake.release("search_notes");
  fake.release("search_notes");
  await advance();
  expect(inNotes()).toBeNull();
  expect(screen.getByText("No matches")).toBeTruthy();
});

test("clearing the field drops the section, and a click opens the note with the match selected", async () => {
  fake.on("search_notes", ({ query }) => hitFor(String(query)));
  await startApp({ notebookPath: NOTEBOOK });
  await openLibrary();
  await type("invoice");
  await advance(TEXT_SEARCH_PAUSE_MS);
  await type("");
  expect(inNotes()).toBeNull();
  await type("invoice");
  await advance(TEXT_SEARCH_PAUSE_MS);
  fireEvent.click(inNotes()!.querySelector("button")!);
  await advance();
  await advance();
  const surface = document.querySelector(".tiptap-content") as HTMLElement & { editor?: Editor };
  const { from, to } = surface.editor!.state.selection;
  expect(surface.editor!.state.doc.textBetween(from, to)).toBe("Invoice");
});

describe("the days too", () => {
  const YESTERDAY = "2026-04-17";

  function dayHit(): LibrarySearchHit[] {
    const note = { ...noteAt(`daily/${YESTERDAY}`), id: YESTERDAY, directory: "daily" };
    note.filePath = `${NOTEBOOK}/daily/${YESTERDAY}.md`;
    const text = "Remember the quokka photos";
    return [{ note, kind: "daily", matchCount: 1, snippets: [{ text, line: 1, matches: [{ start: 13, end: 19 }] }] }];
  }

  const title = () => document.querySelector(".header-title")?.textContent;
  const ctrlF = async () => {
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "f", code: "KeyF", ctrlKey: true });
    await advance();
  };

  test("Ctrl+F from a day opens the search field, and Escape steps back to that day", async () => {
    await startApp({ notebookPath: NOTEBOOK });
    expect(title()).toBe("Saturday, April 18");
    await ctrlF();
    expect(title()).toBe("Notes");
    expect(document.activeElement).toBe(searchField());
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    await advance();
    expect(title()).toBe("Saturday, April 18");
  });

  test("a day's hit names the day in full and opens it with the match selected", async () => {
    fake.on("search_notes", ({ query }) => (String(query) === "quokka" ? dayHit() : []));
    fake.on("open_daily_note", ({ dateKey }) => ({
      ...dayHit()[0].note,
      kind: "daily",
      content: String(dateKey) === YESTERDAY ? "Remember the quokka photos" : "",
      version: "1",
    }));
    await startApp({ notebookPath: NOTEBOOK });
    await ctrlF();
    await type("quokka");
    await advance(TEXT_SEARCH_PAUSE_MS);
    const hit = inNotes()!.querySelector(".lib-text-hit")!;
    expect(hit.querySelector(".lib-text-hit-title")?.textContent).toBe("Friday, April 17, 2026");
    expect(hit.querySelector(".lib-text-hit-folder")).toBeNull();
    expect(hit.querySelector("mark")?.textContent).toBe("quokka");
    fireEvent.click(hit);
    await advance();
    await advance();
    expect(title()).toBe("Friday, April 17");
    const surface = document.querySelector(".tiptap-content") as HTMLElement & { editor?: Editor };
    const { from, to } = surface.editor!.state.selection;
    expect(surface.editor!.state.doc.textBetween(from, to)).toBe("quokka");
  });
});

// A note opened and closed again and again (through the library, as a user
// does) leaves nothing of itself behind: its editor is destroyed with it,
// one spare editor waits for the next note, and the page's listeners on the
// document and the window stay as many as they were.
import { fireEvent, screen } from "@testing-library/react";
import { advance, startApp, useWholePageFakes } from "./appUnderTest";
import { liveEditorCount } from "../editor/editorSupply";
import { FakeNotebook, NOTEBOOK } from "../testing/fakeNotebook";

vi.setConfig({ testTimeout: 60_000 });

const journal = Array.from({ length: 40 }, (_, i) => `## Section ${i}\n\nA paragraph with a [link](https://example.com/${i}).\n\n- [ ] task ${i}`).join("\n\n");

useWholePageFakes((fake) => {
  new FakeNotebook({ notes: { "projects/journal": journal, welcome: "hello" }, folders: ["projects"] }).install(fake);
});

// Listeners on the document and the window, by target and type, counted
// from the moment this is called.
function countListeners(): () => Record<string, number> {
  const counts = new Map<string, number>();
  for (const [name, target] of [["document", document], ["window", window]] as const) {
    const add = target.addEventListener;
    const remove = target.removeEventListener;
    const key = (type: string) => `${name}:${type}`;
    vi.spyOn(target, "addEventListener").mockImplementation(function (this: EventTarget, type, ...rest) {
      counts.set(key(type), (counts.get(key(type)) ?? 0) + 1);
      return add.call(this, type, ...(rest as [EventListener]));
    });
    vi.spyOn(target, "removeEventListener").mockImplementation(function (this: EventTarget, type, ...rest) {
      counts.set(key(type), (counts.get(key(type)) ?? 0) - 1);
      return remove.call(this, type, ...(rest as [EventListener]));
    });
  }
  return () => Object.fromEntries([...counts].filter(([, count]) => count !== 0));
}

async function openJournalFromLibrary() {
  if (!document.querySelector(".library-view")) {
    fireEvent.click(screen.queryByRole("button", { name: "Back to notes" }) ?? screen.getByRole("button", { name: "Notes" }));
    await advance(50);
  }
  fireEvent.change(document.getElementById("library-search")!, { target: { value: "journal" } });
  await advance(50);
  fireEvent.click(screen.getByText("Journal", { selector: ".lib-note-title" }));
  // The opening, its deferred blocks and the next spare editor.
  await advance(1000);
  expect(document.querySelector(".tiptap-content")?.textContent).toContain("Section 39");
}

async function backToLibrary() {
  fireEvent.click(screen.getByRole("button", { name: "Back to notes" }));
  await advance(500);
}

test("opening and closing a note many times destroys each editor, keeps one spare and adds no listener", async () => {
  await startApp({ notebookPath: NOTEBOOK });
  await openJournalFromLibrary();
  await backToLibrary();
  const listeners = countListeners();
  for (let round = 0; round < 8; round++) {
    await openJournalFromLibrary();
    // The note's editor and the spare made for the next note.
    expect(liveEditorCount()).toBe(2);
    await backToLibrary();
    expect(liveEditorCount()).toBe(1);
  }
  expect(listeners()).toEqual({});
});

// Notes that other programs change while the page has them: shown again when
// nothing is unsaved, never written over when something is.
import { act } from "@testing-library/react";
import { NATIVE_EVENTS } from "./nativeEvents";
import { conflictMessage } from "./noteSession/conflictMessage";
import { advance, startApp, useWholePageFakes, editorOnScreen } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";

vi.setConfig({ testTimeout: 20_000 });

const TODAY = "2026-04-18";
let fake: FakeKelpa;
let notebook: FakeNotebook;

useWholePageFakes((installed) => {
  fake = installed;
  notebook = new FakeNotebook().install(fake);
  notebook.writeDaily(TODAY, "first");
});

const editor = editorOnScreen;
const errorLine = () => document.querySelector(".inline-message.error")?.textContent ?? null;

async function typeInEditor(text: string) {
  await act(async () => {
    const instance = editor();
    instance.view.dispatch(instance.state.tr.insertText(text, instance.state.doc.content.size - 1));
  });
}

const start = () => startApp({ notebookPath: NOTEBOOK });

// Return as a key press: the editor's key handling runs as it does for the
// user, each handler seeing what the one before it did.
function pressReturn() {
  editor().view.dom.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
}

// The position just after the first run of text that reads `text`.
function endOfText(text: string): number {
  let end = -1;
  editor().state.doc.descendants((node, pos) => {
    if (end < 0 && node.isText && node.text === text) end = pos + text.length;
  });
  return end;
}

test.each([
  ["the panel is shown", NATIVE_EVENTS.panelOpened],
  ["the file watch reports a change", NATIVE_EVENTS.noteChanged],
])("when %s, a note with nothing unsaved shows the file's new text, with a history of its own", async (_name, event) => {
  await start();
  await typeInEditor(" edit");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("first edit");
  notebook.writeDaily(TODAY, "from the phone");
  act(() => fake.emit(event));
  await advance(50);
  expect(editor().getText()).toBe("from the phone");
  // Undo must not bring back kelpa's own earlier text over the phone's.
  await act(async () => void editor().commands.undo());
  expect(editor().getText()).toBe("from the phone");
  await typeInEditor("!");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("from the phone!");
  expect(errorLine()).toBeNull();
});

test("a reported change that left the version as kelpa knows it (its own save) reads nothing again", async () => {
  await start();
  const reads = fake.callsOf("open_daily_note").length;
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  expect(fake.callsOf("open_daily_note")).toHaveLength(reads);
});

test("unsaved edits are never replaced; their save keeps both texts and says where the copy is", async () => {
  await start();
  fake.hold("save_note");
  await typeInEditor(" mine");
  await advance(400);
  notebook.writeDaily(TODAY, "theirs");
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  expect(editor().getText()).toBe("first mine");
  fake.unhold("save_note");
  fake.release("save_note");
  await advance(50);
  expect(notebook.daily.get(TODAY)).toBe("theirs");
  const copy = [...notebook.notes.keys()].find((id) => id.includes("conflict"))!;
  expect(notebook.contentOf(copy)).toBe("first mine");
  expect(errorLine()).toBe(conflictMessage(NOTEBOOK, notebook.filePathOf(copy)));
  expect(errorLine()).toContain(`notes/${copy}.md`);
  expect(editor().getText()).toBe("theirs");
});

const conflictCopies = () => [...notebook.notes.keys()].filter((id) => id.includes("conflict"));

test("a save that finds another program's edit elsewhere in the note writes both into the note, with no copy", async () => {
  notebook.writeDaily(TODAY, "One.\n\nTwo.\n");
  await start();
  fake.hold("save_note");
  await typeInEditor(" mine");
  await advance(400);
  notebook.writeDaily(TODAY, "One, phone.\n\nTwo.\n");
  fake.unhold("save_note");
  fake.release("save_note");
  await advance(50);
  expect(notebook.daily.get(TODAY)).toBe("One, phone.\n\nTwo. mine\n");
  expect(conflictCopies()).toEqual([]);
  expect(editor().getText()).toBe("One, phone.\n\nTwo. mine");
  expect(errorLine()).toBeNull();
  // Later saves are based on the merged note, so they replace it.
  await typeInEditor("!");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("One, phone.\n\nTwo. mine!\n");
  expect(conflictCopies()).toEqual([]);
});

test("typing while a merged save is on its way is joined with the merge", async () => {
  notebook.writeDaily(TODAY, "One.\n\nTwo.\n");
  await start();
  fake.hold("save_note");
  await typeInEditor(" mine");
  await advance(400);
  notebook.writeDaily(TODAY, "One, phone.\n\nTwo.\n");
  await typeInEditor(" more");
  fake.unhold("save_note");
  fake.release("save_note");
  await advance(50);
  expect(editor().getText()).toBe("One, phone.\n\nTwo. mine more");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("One, phone.\n\nTwo. mine more\n");
  expect(conflictCopies()).toEqual([]);
});

test.each([
  ["the panel is shown", NATIVE_EVENTS.panelOpened],
  ["the file watch reports a change", NATIVE_EVENTS.noteChanged],
])("when %s, unsaved edits are merged with the file's new text and the caret stays where it was", async (_name, event) => {
  notebook.writeDaily(TODAY, "One.\n\nTwo.\n");
  await start();
  await act(async () => void editor().commands.setTextSelection(editor().state.doc.content.size - 1));
  await act(async () => void editor().commands.insertContent(" mine"));
  await advance(100);
  notebook.writeDaily(TODAY, "One, from the phone.\n\nTwo.\n");
  act(() => fake.emit(event));
  await advance(50);
  expect(editor().getText()).toBe("One, from the phone.\n\nTwo. mine");
  await act(async () => void editor().commands.insertContent("!"));
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("One, from the phone.\n\nTwo. mine!\n");
  expect(conflictCopies()).toEqual([]);
  expect(errorLine()).toBeNull();
  // Undo takes back the user's own typing, never the phone's edit.
  await act(async () => void editor().commands.undo());
  expect(editor().getText()).toContain("One, from the phone.");
});

test.each([
  ["a line of its own, joining the paragraph", " mine", "!", "Morning\nFrom the laptop\n", "Morning mine!\nFrom the laptop\n"],
  ["a paragraph", " mine", "!", "Morning\n\nFrom the laptop\n", "Morning mine!\n\nFrom the laptop\n"],
  // Markdown drops a space before a line break; the user's is kept.
  ["line, just after a space the user typed,", " at ", "noon", "Morning\nFrom the laptop\n", "Morning at noon\nFrom the laptop\n"],
])("another device's %s landing right after the caret leaves the next keys on the user's line", async (_name, typed, next, theirs, expected) => {
  notebook.writeDaily(TODAY, "Morning\n");
  await start();
  await act(async () => void editor().commands.setTextSelection(editor().state.doc.content.size - 1));
  await act(async () => void editor().commands.insertContent(typed));
  await advance(100);
  notebook.writeDaily(TODAY, theirs);
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  await act(async () => void editor().commands.insertContent(next));
  await advance(400);
  // (The space Markdown dropped may stay at the line's end in the file.)
  expect(notebook.daily.get(TODAY)?.replace(/ +\n/g, "\n")).toBe(expected);
  expect(conflictCopies()).toEqual([]);
});

test.each<[string, string, string, string?]>([
  ["a line of its own, joining the paragraph", "Morning\nFrom the laptop\n", "Morning mine!\nFrom the laptop\n\nnext\n"],
  ["a paragraph", "Morning\n\nFrom the laptop\n", "Morning mine!\n\nFrom the laptop\n\nnext\n"],
  ["list item", "- Morning\n- From the laptop\n", "- Morning mine!\n- From the laptop\n- next\n", "- Morning\n"],
])("after another device's %s landed right after the caret, Return starts the next line after it", async (_name, theirs, expected, ours = "Morning\n") => {
  notebook.writeDaily(TODAY, ours);
  await start();
  await act(async () => void editor().commands.setTextSelection(endOfText("Morning")));
  await act(async () => void editor().commands.insertContent(" mine"));
  await advance(100);
  notebook.writeDaily(TODAY, theirs);
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  await act(async () => void editor().commands.insertContent("!"));
  await act(async () => pressReturn());
  await act(async () => void editor().commands.insertContent("next"));
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe(expected);
  expect(conflictCopies()).toEqual([]);
});

test("two devices appending to the day keep both lines, the other device's first", async () => {
  notebook.writeDaily(TODAY, "- woke\n");
  await start();
  fake.hold("save_note");
  await act(async () => void editor().commands.setTextSelection(endOfText("woke")));
  await act(async () => void editor().commands.insertContent(" early"));
  await advance(400);
  notebook.writeDaily(TODAY, "- woke\n- ran\n");
  fake.unhold("save_note");
  fake.release("save_note");
  await advance(50);
  expect(notebook.daily.get(TODAY)).toBe("- woke early\n- ran\n");
  expect(conflictCopies()).toEqual([]);
});

test("typing while a merged save is on its way that collides with the other program's edit goes to a copy", async () => {
  notebook.writeDaily(TODAY, "One.\n\nTwo.\n");
  await start();
  fake.hold("save_note");
  await typeInEditor(" mine");
  await advance(400);
  notebook.writeDaily(TODAY, "One, phone.\n\nTwo.\n");
  await act(async () => void editor().view.dispatch(editor().state.tr.insertText("!", 4, 5)));
  fake.unhold("save_note");
  fake.release("save_note");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("One, phone.\n\nTwo. mine\n");
  expect(editor().getText()).toBe("One, phone.\n\nTwo. mine");
  const [copy] = conflictCopies();
  expect(notebook.contentOf(copy)).toBe("One!\n\nTwo. mine\n");
  expect(errorLine()).toBe(conflictMessage(NOTEBOOK, notebook.filePathOf(copy)));
});

test("a save sent while a merging save was on its way keeps the other program's edit", async () => {
  notebook.writeDaily(TODAY, "One.\n\nTwo.\n");
  await start();
  fake.hold("save_note");
  await typeInEditor(" mine");
  await advance(400);
  notebook.writeDaily(TODAY, "One, phone.\n\nTwo.\n");
  await typeInEditor(" more");
  await advance(400);
  // Two saves are on their way: the second holds " more" but not the phone's edit.
  fake.unhold("save_note");
  fake.releaseAll();
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("One, phone.\n\nTwo. mine more\n");
  const written = fake.callsOf("save_note").map((call) => call.args.content);
  expect(written.every((content) => content === "One.\n\nTwo. mine\n" || String(content).startsWith("One, phone."))).toBe(true);
  expect(conflictCopies()).toEqual([]);
});

// React draws a text the session hands the editor a moment after the
// session made it; keys that land in that moment are made on the old text.
test.each([
  // A line of its own in the file joins the paragraph on screen.
  ["at the end, where the other program's line follows", "Morning notes\n", " typed", " at the end", "Morning notes\nAppended by a script\n", "Morning notes typed at the end\nAppended by a script\n", "Morning notes typed at the end Appended by a script"],
  ["finishing a word, where the other program's line follows", "Morning notes\n", " typed at t", "h", "Morning notes\nAppended by a script\n", "Morning notes typed at th\nAppended by a script\n", "Morning notes typed at th Appended by a script"],
  ["in another paragraph", "One.\n\nTwo.\n", " mine", " at the end", "One, phone.\n\nTwo.\n", "One, phone.\n\nTwo. mine at the end\n", "One, phone.\n\nTwo. mine at the end"],
])("keys typed %s while a merged text is on its way to the screen keep both", async (_name, start0, typed, more, theirs, expected, shown) => {
  notebook.writeDaily(TODAY, start0);
  await start();
  await typeInEditor(typed);
  await advance(100);
  notebook.writeDaily(TODAY, theirs);
  let shownBeforeKeys = "";
  await act(async () => {
    fake.emit(NATIVE_EVENTS.noteChanged);
    // The other program's text is read and merged, not yet drawn ...
    await vi.advanceTimersByTimeAsync(20);
    shownBeforeKeys = editor().getText();
    // ... when more keys arrive.
    const instance = editor();
    instance.view.dispatch(instance.state.tr.insertText(more, instance.state.doc.content.size - 1));
  });
  expect(shownBeforeKeys).not.toContain(theirs.includes("phone") ? "phone" : "Appended");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe(expected);
  expect(editor().getText()).toBe(shown);
  expect(conflictCopies()).toEqual([]);
  expect(errorLine()).toBeNull();
});

test("keys typed where the other program's edit lands, before it is drawn, go to a copy and the note keeps both edits it could join", async () => {
  notebook.writeDaily(TODAY, "One.\n\nTwo.\n");
  await start();
  await typeInEditor(" mine");
  await advance(100);
  notebook.writeDaily(TODAY, "One, phone.\n\nTwo.\n");
  await act(async () => {
    fake.emit(NATIVE_EVENTS.noteChanged);
    await vi.advanceTimersByTimeAsync(20);
    editor().view.dispatch(editor().state.tr.insertText("!", 4, 5));
  });
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("One, phone.\n\nTwo. mine\n");
  expect(editor().getText()).toBe("One, phone.\n\nTwo. mine");
  const [copy] = conflictCopies();
  expect(notebook.contentOf(copy)).toBe("One!\n\nTwo. mine\n");
  expect(errorLine()).toBe(conflictMessage(NOTEBOOK, notebook.filePathOf(copy)));
});

// Another program appends a line just as the user starts a new one: the
// append lands at each moment of the page's work, with the first keys of
// the new line typed in that moment. Every key ends in the note, with the
// other program's line, and no copy is made: neither side collides.
describe("a line appended while the user starts a new line", () => {
  const appendLine = () => notebook.writeDaily(TODAY, `${notebook.daily.get(TODAY)}Appended\n`);
  const reportChange = () => fake.emit(NATIVE_EVENTS.noteChanged);
  // Keys as the editor takes them: Return splits the paragraph at the caret.
  const press = (keys: string) => {
    for (const key of keys) {
      const instance = editor();
      if (key === "\n") pressReturn();
      else instance.view.dispatch(instance.state.tr.insertText(key));
    }
  };
  // A save whose file is written at once and whose answer waits for the
  // returned call.
  const saveAnsweringLater = () => {
    const save = fake.handlers.get("save_note")!;
    const answers: (() => void)[] = [];
    fake.on("save_note", (args) => {
      const result = save(args);
      return new Promise((answer) => answers.push(() => answer(result)));
    });
    return () => {
      fake.on("save_note", save);
      answers.splice(0).forEach((answer) => answer());
    };
  };
  const typeAndSaveMore = async () => {
    await act(async () => press(" more"));
  };

  // Each moment appends, reports the change and types `keys` inside it.
  const moments: Record<string, { before?: () => Promise<void>; run: (keys: string) => Promise<void> }> = {
    "drawn before the keys": {
      run: async (keys) => {
        appendLine();
        act(reportChange);
        await advance(0);
        await act(async () => press(keys));
      },
    },
    "being checked (its version asked)": {
      run: async (keys) => {
        appendLine();
        fake.hold("watch_note");
        act(reportChange);
        await act(async () => press(keys));
        fake.unhold("watch_note");
        fake.release("watch_note");
      },
    },
    "being read": {
      run: async (keys) => {
        appendLine();
        fake.hold("open_daily_note");
        act(reportChange);
        await advance(0);
        await act(async () => press(keys));
        fake.unhold("open_daily_note");
        fake.release("open_daily_note");
      },
    },
    "being read when the keys' save is due": {
      run: async (keys) => {
        appendLine();
        fake.hold("open_daily_note");
        act(reportChange);
        await advance(0);
        await act(async () => press(keys));
        // The save goes out while the note is read, and finds it changed.
        await advance(400);
        fake.unhold("open_daily_note");
        fake.releaseAll();
      },
    },
    "merged, not yet drawn": {
      run: async (keys) => {
        appendLine();
        await act(async () => {
          reportChange();
          await vi.advanceTimersByTimeAsync(0);
          press(keys);
        });
      },
    },
    "landing while a save is on its way": {
      before: typeAndSaveMore,
      run: async (keys) => {
        fake.hold("save_note");
        await advance(400);
        appendLine();
        act(reportChange);
        await act(async () => press(keys));
        fake.unhold("save_note");
        fake.release("save_note");
      },
    },
    "landing just after a save wrote, before it answered": {
      before: typeAndSaveMore,
      run: async (keys) => {
        const answer = saveAnsweringLater();
        await advance(400);
        appendLine();
        act(reportChange);
        await act(async () => press(keys));
        answer();
      },
    },
    "found by a save, which reads the note again to merge": {
      before: typeAndSaveMore,
      run: async (keys) => {
        appendLine();
        fake.hold("open_daily_note");
        await advance(400);
        await act(async () => press(keys));
        fake.unhold("open_daily_note");
        fake.release("open_daily_note");
      },
    },
  };

  // The other program's line came first, and is first in the note.
  const expected = (moment: string) =>
    `${moments[moment].before ? "Morning notes more" : "Morning notes"}\nAppended\n\ntyped\n`;

  test.each(Object.keys(moments).flatMap((moment) => [
    [moment, "\n", "typed"],
    [moment, "\ntyp", "ed"],
  ]))("%s, with %j typed in that moment", async (moment, keys, rest) => {
    notebook.writeDaily(TODAY, "Morning notes\n");
    await start();
    await act(async () => void editor().commands.focus("end"));
    await moments[moment].before?.();
    await moments[moment].run(keys);
    await advance(0);
    await act(async () => press(rest));
    await advance(400);
    await advance(400);
    expect(notebook.daily.get(TODAY)).toBe(expected(moment));
    expect(editor().getText()).toBe(expected(moment).trimEnd().replace(/(?<!\n)\n(?!\n)/g, " "));
    expect(conflictCopies()).toEqual([]);
    expect(errorLine()).toBeNull();
  });
});

test("a line appended just after kelpa's save wrote, before the save answered, is shown once it answers", async () => {
  notebook.writeDaily(TODAY, "Morning notes\n");
  await start();
  await typeInEditor(" more");
  const save = fake.handlers.get("save_note")!;
  let answer = () => undefined as void;
  fake.on("save_note", (args) => {
    const result = save(args);
    return new Promise((resolve) => (answer = () => resolve(result)));
  });
  await advance(400);
  notebook.writeDaily(TODAY, `${notebook.daily.get(TODAY)}Appended\n`);
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  fake.on("save_note", save);
  await act(async () => answer());
  await advance(50);
  expect(editor().getText()).toBe("Morning notes more Appended");
  expect(notebook.daily.get(TODAY)).toBe("Morning notes more\nAppended\n");
});

import { Autosave, AUTOSAVE_DELAY_MS } from "./autosave";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../../testing/fakeNotebook";
import type { NoteDocument } from "../../bridge/types";

const NOTE: NoteDocument = {
  id: "a",
  title: "a",
  filePath: "/nb/notes/a.md",
  relativePath: "a.md",
  directory: "",
  kind: "library",
  content: "saved",
  updatedAtMs: 1,
};

let fake: FakeKelpa;
let state: { note: NoteDocument | null; text: string; loading: boolean };
let autosave: Autosave;
const outcomes: string[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  fake = installFakeKelpa();
  fake.on("save_note", () => ({ persisted: true, updatedAtMs: 2 }));
  state = { note: NOTE, text: "saved", loading: false };
  outcomes.length = 0;
  autosave = new Autosave(
    { activeNote: () => state.note, editorContent: () => state.text, isLoading: () => state.loading },
    {
      onSaved: (_path, text) => outcomes.push(`saved ${text}`),
      onFailed: (message) => outcomes.push(`failed ${message}`),
    },
  );
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeKelpa();
});

const edit = (text: string) => {
  state.text = text;
  autosave.evaluate();
};
const saved = () => fake.callsOf("save_note").map((call) => call.args.content);

test.each([
  ["while loading", { loading: true, text: "changed" }],
  ["without a note", { note: null, text: "changed" }],
  ["when the text is the saved one", { text: "saved" }],
])("nothing is scheduled %s", async (_name, change) => {
  state = { ...state, ...change };
  autosave.evaluate();
  await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2);
  expect(saved()).toEqual([]);
});

test("editing back to the saved text drops the pending save of the in-between text", async () => {
  edit("savedX");
  await vi.advanceTimersByTimeAsync(100);
  edit("saved");
  await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2);
  expect(saved()).toEqual([]);
});

test("flush sends the scheduled save at once, and settled waits for its answer", async () => {
  edit("one");
  fake.hold("save_note");
  autosave.flush();
  expect(saved()).toEqual(["one"]);
  let isSettled = false;
  void autosave.settled().then(() => (isSettled = true));
  await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2);
  expect(isSettled).toBe(false);
  expect(saved()).toEqual(["one"]);
  fake.release("save_note");
  await vi.advanceTimersByTimeAsync(0);
  expect(isSettled).toBe(true);
});

test("only the failure of a file's newest save leaves its text unsaved", async () => {
  fake.hold("save_note");
  edit("first");
  autosave.flush();
  edit("second");
  autosave.flush();
  // The newer save succeeds, then the older one fails: nothing is unsaved.
  fake.handlers.set("save_note", () => ({ persisted: true, updatedAtMs: 3 }));
  const [older, newer] = fake.held.splice(0, 2);
  fake.held.push(newer, older);
  fake.release();
  fake.on("save_note", () => {
    throw "disk full";
  });
  fake.release();
  await vi.advanceTimersByTimeAsync(0);
  expect(outcomes).toEqual(["saved second", "failed disk full"]);
  expect(autosave.unsavedText(NOTE.filePath)).toBeUndefined();

  edit("third");
  fake.unhold("save_note");
  autosave.flush();
  await vi.advanceTimersByTimeAsync(0);
  expect(autosave.unsavedText(NOTE.filePath)).toBe("third");
});

describe("base versions", () => {
  const VERSIONED: NoteDocument = { ...NOTE, version: "v1" };
  const bases = () => fake.callsOf("save_note").map((call) => call.args.baseVersion);

  beforeEach(() => {
    state.note = VERSIONED;
    autosave.noteRead(VERSIONED);
  });

  test("each save states the version the one before it wrote, so quick saves never conflict with each other", async () => {
    let written = 1;
    fake.on("save_note", () => ({ persisted: true, updatedAtMs: 2, version: `v${++written}`, conflictPath: "" }));
    fake.hold("save_note");
    edit("one");
    autosave.flush();
    edit("two");
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    // The second waits for the first's answer before it is sent.
    expect(saved()).toEqual(["one"]);
    fake.unhold("save_note");
    fake.release("save_note");
    await vi.advanceTimersByTimeAsync(0);
    expect(saved()).toEqual(["one", "two"]);
    expect(bases()).toEqual(["v1", "v2"]);
  });

  test("a conflict is reported, keeps the old base until the note is read again, and leaves nothing unsaved", async () => {
    const conflicts: string[] = [];
    autosave = new Autosave(
      { activeNote: () => state.note, editorContent: () => state.text, isLoading: () => state.loading },
      {
        onSaved: (_path, text) => outcomes.push(`saved ${text}`),
        onFailed: (message) => outcomes.push(`failed ${message}`),
        onConflict: (_path, text, result) => conflicts.push(`${text} -> ${result.conflictPath}`),
      },
    );
    autosave.noteRead(VERSIONED);
    fake.on("save_note", () => ({ persisted: false, updatedAtMs: 2, version: "v9", conflictPath: "/nb/notes/a-conflict.md" }));
    edit("mine");
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(conflicts).toEqual(["mine -> /nb/notes/a-conflict.md"]);
    expect(outcomes).toEqual([]);
    expect(autosave.unsavedText(NOTE.filePath)).toBeUndefined();
    edit("mine again");
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(bases()).toEqual(["v1", "v1"]);
    autosave.noteRead({ ...VERSIONED, version: "v9" });
    edit("after reading");
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(bases().at(-1)).toBe("v9");
  });

  test("forget and moved carry what is kept about a file along with it", async () => {
    fake.on("save_note", () => {
      throw "disk full";
    });
    edit("unsaved");
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(autosave.unsavedText(NOTE.filePath)).toBe("unsaved");
    const renamed = { ...VERSIONED, filePath: "/nb/notes/b.md", version: "w1" };
    autosave.moved(NOTE.filePath, renamed);
    expect(autosave.unsavedText(NOTE.filePath)).toBeUndefined();
    expect(autosave.unsavedText(renamed.filePath)).toBe("unsaved");
    autosave.forget(renamed.filePath);
    expect(autosave.unsavedText(renamed.filePath)).toBeUndefined();
  });
});

describe("edits reported unwritten (the editor's texts written on first read)", () => {
  let writes: string[];
  let snapshot: () => string;
  const lazyEdit = (text: string) => {
    snapshot = () => {
      writes.push(text);
      return text;
    };
    autosave.evaluate();
  };

  beforeEach(() => {
    writes = [];
    snapshot = () => "saved";
    autosave = new Autosave(
      {
        activeNote: () => state.note,
        editorContent: () => snapshot(),
        isLoading: () => state.loading,
        editorSnapshot: () => snapshot,
      },
      {
        onSaved: (_path, text) => outcomes.push(`saved ${text}`),
        onFailed: (message) => outcomes.push(`failed ${message}`),
      },
    );
  });

  test("only the newest edit is written, once, when its pause ends", async () => {
    lazyEdit("a");
    lazyEdit("ab");
    lazyEdit("abc");
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(writes).toEqual(["abc"]);
    expect(saved()).toEqual(["abc"]);
  });

  test("flush writes and sends the newest edit at once", () => {
    lazyEdit("a");
    lazyEdit("ab");
    autosave.flush();
    expect(saved()).toEqual(["ab"]);
  });

  test.each([
    ["edited back to the saved text", ["savedX", "saved"], []],
    ["edited away and back after a save went out", ["x", "FLUSH", "saved"], ["x", "saved"]],
    ["edited to a new text", ["savedX"], ["savedX"]],
  ])("%s", async (_name, steps, expected) => {
    for (const step of steps) {
      if (step === "FLUSH") autosave.flush();
      else lazyEdit(step);
    }
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2);
    expect(saved()).toEqual(expected);
  });

  test("an edit whose save failed is sent again even when it equals the file", async () => {
    fake.on("save_note", () => {
      throw "disk full";
    });
    lazyEdit("saved");
    state.note = { ...NOTE, content: "other" };
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(autosave.unsavedText(NOTE.filePath)).toBe("saved");
    fake.on("save_note", () => ({ persisted: true, updatedAtMs: 5 }));
    state.note = { ...NOTE, content: "saved" };
    lazyEdit("saved");
    autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(saved()).toEqual(["saved", "saved"]);
    expect(autosave.unsavedText(NOTE.filePath)).toBeUndefined();
  });
});

import { act, renderHook } from "@testing-library/react";
import { installFakeKelpa, removeFakeKelpa } from "../../testing/fakeNotebook";
import { FakeNotebook, NOTEBOOK } from "../../testing/fakeNotebook";
import type { NoteDocument } from "../../bridge/types";
import type { NoteSession } from "../noteSession/noteSession";
import type { ViewLocation } from "../useNavigation";
import { useLibraryDeletes, type LibraryDeletesSetup } from "./useLibraryDeletes";

afterEach(removeFakeKelpa);

// The flow with the session and the navigation replaced by recorders, to see
// exactly how it moves the page. `userMoves` stands for the user's moves
// made while a delete is on its way.
function setUp(openId: string) {
  const fake = installFakeKelpa();
  const library = new FakeNotebook({ notes: { "projects/plan": "plan", welcome: "hi" }, folders: ["projects"] }).install(fake);
  const open: NoteDocument = library.document(openId);
  const location: ViewLocation = { screen: "library-editor", dailyDateKey: "2026-04-18", selectedLibraryNoteId: openId };
  let userMoves = 0;
  const session = {
    note: open as NoteDocument | null,
    isOpen: (filePath: string) => session.note?.filePath === filePath,
    holdSaves: vi.fn(),
    resumeSaves: vi.fn(),
    forget: vi.fn(),
    forgetWhere: vi.fn(),
    close: vi.fn(() => {
      session.note = null;
    }),
    showError: vi.fn(),
  };
  const setup: LibraryDeletesSetup = {
    notebookPath: NOTEBOOK,
    session: session as unknown as NoteSession,
    nav: {
      latest: { current: { location, history: [], focusToken: 0 } },
      navigate: vi.fn(),
      watchMoves: () => {
        const at = userMoves;
        return () => userMoves !== at;
      },
      selectLibraryNote: vi.fn(),
    },
    lists: { refresh: vi.fn(async () => ({ notes: [], folders: [] })) },
    screen: "library-editor",
    shownNote: open,
  };
  const { result } = renderHook(() => useLibraryDeletes(setup));
  return { fake, setup, session, result, moveOn: () => userMoves++ };
}

type Deletes = ReturnType<typeof useLibraryDeletes>;

const CASES = [
  ["the open note", "welcome", (deletes: Deletes) => deletes.requestActiveNoteDelete(), "confirmNoteDelete", "delete_note"],
  [
    "the folder holding the open note",
    "projects/plan",
    (deletes: Deletes) =>
      deletes.requestFolderDelete({ id: "projects", name: "projects", relativePath: "projects", directory: "", updatedAtMs: 1 }),
    "confirmFolderDelete",
    "delete_library_folder",
  ],
] as const;

test.each(CASES)("deleting %s leaves for the library without a history entry", async (_case, openId, request, confirm) => {
  const { setup, session, result } = setUp(openId);
  act(() => request(result.current));
  await act(async () => {
    await result.current[confirm]();
  });
  expect(setup.nav.navigate).toHaveBeenCalledWith("library", { pushHistory: false });
  expect(session.holdSaves).toHaveBeenCalled();
  expect(session.close).toHaveBeenCalled();
  expect(setup.nav.selectLibraryNote).toHaveBeenCalledWith(null);
  expect(result.current.isNoteDeleteOpen || result.current.isFolderDeleteOpen).toBe(false);
  expect(session.showError).toHaveBeenLastCalledWith(null);
});

test.each(CASES)(
  "deleting %s, answered after the user moved on, closes the note but leaves the screen to the user",
  async (_case, openId, request, confirm, command) => {
    const { fake, setup, session, result, moveOn } = setUp(openId);
    fake.hold(command);
    act(() => request(result.current));
    let running!: Promise<void>;
    act(() => {
      running = result.current[confirm]();
    });
    moveOn();
    fake.release(command);
    await act(async () => {
      await running;
    });
    expect(session.close).toHaveBeenCalled();
    expect(setup.nav.navigate).not.toHaveBeenCalled();
  },
);

test("a second confirmation while a delete runs sends nothing more", async () => {
  const { fake, result } = setUp("welcome");
  fake.hold("delete_note");
  act(() => result.current.requestActiveNoteDelete());
  let first!: Promise<void>;
  act(() => {
    first = result.current.confirmNoteDelete();
  });
  expect(result.current.isDeleting).toBe(true);
  await act(async () => {
    await result.current.confirmNoteDelete();
    result.current.cancelNoteDelete();
  });
  expect(result.current.isNoteDeleteOpen).toBe(true);
  fake.release("delete_note");
  await act(async () => {
    await first;
  });
  expect(fake.callsOf("delete_note")).toHaveLength(1);
  expect(result.current.isDeleting).toBe(false);
});

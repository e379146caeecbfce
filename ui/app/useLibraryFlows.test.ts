import { act, renderHook } from "@testing-library/react";
import type { Autosave } from "./autosave";
import { installFakeKelpa, removeFakeKelpa } from "../testing/fakeNotebook";
import { FakeNotebook, NOTEBOOK } from "../testing/fakeNotebook";
import type { NoteDocument } from "../bridge/types";
import type { ViewLocation } from "./useNavigation";
import { useLibraryFlows, type LibraryFlowDeps } from "./useLibraryFlows";

afterEach(removeFakeKelpa);

// The flows with the App's operations replaced by recorders, to see exactly
// how they move the page.
function setUp(openId: string) {
  const fake = installFakeKelpa();
  const library = new FakeNotebook({ notes: { "projects/plan": "plan", welcome: "hi" }, folders: ["projects"] }).install(fake);
  const open: NoteDocument = library.document(openId);
  const location: ViewLocation = { screen: "library-editor", dailyDateKey: "2026-04-18", selectedLibraryNoteId: openId };
  const deps: LibraryFlowDeps = {
    notebookPath: NOTEBOOK,
    screen: "library-editor",
    activeNote: open,
    live: { current: { activeNote: open, editorContent: open.content } },
    latestLocation: () => location,
    navigate: vi.fn(),
    selectLibraryNote: vi.fn(),
    libraryRefresh: vi.fn(async () => ({ notes: [], folders: [] })),
    autosave: {
      flush: vi.fn(),
      cancel: vi.fn(),
      evaluate: vi.fn(),
      forget: vi.fn(),
      forgetWhere: vi.fn(),
      noteRead: vi.fn(),
      moved: vi.fn(),
    } as unknown as Autosave,
    setActiveNote: vi.fn(),
    replaceEditorContent: vi.fn(),
    setErrorMessage: vi.fn(),
  };
  const { result } = renderHook(() => useLibraryFlows(deps));
  return { fake, deps, result };
}

test.each([
  ["the open note", "welcome", (flows: ReturnType<typeof useLibraryFlows>) => flows.requestActiveNoteDelete(), "confirmNoteDelete"],
  [
    "the folder holding the open note",
    "projects/plan",
    (flows: ReturnType<typeof useLibraryFlows>) =>
      flows.requestFolderDelete({ id: "projects", name: "projects", relativePath: "projects", directory: "", updatedAtMs: 1 }),
    "confirmFolderDelete",
  ],
] as const)("deleting %s leaves for the library without a history entry", async (_case, openId, request, confirm) => {
  const { deps, result } = setUp(openId);
  act(() => request(result.current));
  await act(async () => {
    await result.current[confirm]();
  });
  expect(deps.navigate).toHaveBeenCalledWith("library", { pushHistory: false });
  expect(deps.setActiveNote).toHaveBeenCalledWith(null);
  expect(deps.replaceEditorContent).toHaveBeenCalledWith("");
  expect(deps.selectLibraryNote).toHaveBeenCalledWith(null);
  expect(result.current.isNoteDeleteOpen || result.current.isFolderDeleteOpen).toBe(false);
  expect(deps.setErrorMessage).toHaveBeenLastCalledWith(null);
});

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

import { act as reactAct, renderHook } from "@testing-library/react";
import { navigated, useNavigation, wentBack, type NavigationState, type ViewLocation } from "./useNavigation";

const start: NavigationState = {
  location: { screen: "daily", dailyDateKey: "2026-04-18", selectedLibraryNoteId: null },
  history: [],
  focusToken: 0,
};

test("a move to another location pushes the current one", () => {
  const next = navigated(start, "library");
  expect(next.location.screen).toBe("library");
  expect(next.history).toEqual([start.location]);
  expect(next.focusToken).toBe(0);
});

test.each([
  ["pushHistory false", { pushHistory: false }, 1],
  ["resetHistory", { resetHistory: true }, 0],
] as const)("%s adds no entry", (_name, options, expectedLength) => {
  const withHistory = navigated(start, "settings");
  const next = navigated(withHistory, "library", options);
  expect(next.history).toHaveLength(expectedLength);
});

test("the same location adds no entry but focus still counts", () => {
  const next = navigated(start, "daily", { focusEditor: true });
  expect(next.history).toEqual([]);
  expect(next.location).toBe(start.location);
  expect(next.focusToken).toBe(1);
});

test.each([
  ["daily", 1],
  ["library-editor", 1],
  ["library", 0],
  ["settings", 0],
] as const)("focusing on %s raises the token by %d", (screen, raise) => {
  expect(navigated(start, screen, { focusEditor: true }).focusToken).toBe(raise);
});

test("an explicit null selection counts, a missing one keeps the current", () => {
  const selected = navigated(start, "library-editor", { selectedLibraryNoteId: "a" });
  expect(navigated(selected, "library").location.selectedLibraryNoteId).toBe("a");
  expect(navigated(selected, "library", { selectedLibraryNoteId: null }).location.selectedLibraryNoteId).toBeNull();
});

test("going back pops the last location and focuses editor screens", () => {
  const inNote = navigated(navigated(start, "library"), "library-editor", { selectedLibraryNoteId: "a" });
  const settings = navigated(inNote, "settings");
  const back1 = wentBack(settings)!;
  expect(back1.location).toEqual(inNote.location);
  expect(back1.focusToken).toBe(settings.focusToken + 1);
  const back2 = wentBack(back1)!;
  expect(back2.location.screen).toBe("library");
  expect(back2.focusToken).toBe(back1.focusToken);
  const back3 = wentBack(back2)!;
  expect(back3.location).toEqual(start.location);
  expect(wentBack(back3)).toBeNull();
});

describe("watchMoves", () => {
  const location: ViewLocation = { screen: "library", dailyDateKey: "2026-04-18", selectedLibraryNoteId: "plan" };
  type Nav = ReturnType<typeof useNavigation>;

  test.each([
    ["a navigate", (nav: Nav) => nav.navigate("daily"), true],
    ["a navigate to where the page already is", (nav: Nav) => nav.navigate("library"), true],
    ["going back", (nav: Nav) => (nav.navigate("settings"), nav.goBack()), true],
    ["going back with no history", (nav: Nav) => nav.goBack(), false],
    ["the selection following the notebook", (nav: Nav) => nav.selectLibraryNote("other"), false],
  ])("after %s, the page has moved: %s", (_name, step, moved) => {
    const { result } = renderHook(() => useNavigation(location));
    const movedSince = result.current.watchMoves();
    reactAct(() => void step(result.current));
    expect(movedSince()).toBe(moved);
  });
});

// The whole page as the App's flow tests run it: fake timers at a fixed
// morning, settings in localStorage, and time moved on inside act(). The
// screens the page fetches later are fetched before it starts, so each step
// shows its screen at once (lazyScreen.test.tsx covers the fetching).
import { act, render } from "@testing-library/react";
import { App } from "./App";
import { preloadAllScreens } from "./lazyScreen";
import { SETTINGS_STORAGE_KEY } from "./settingsStorage";
import type { Editor } from "@tiptap/core";
import { installLayoutStubs } from "../testing/domPolyfills";
import { NOTEBOOK, installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../testing/fakeNotebook";

// Saturday 18 April 2026, 09:30 local time.
export function useFixedMorningClock(): void {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(new Date(2026, 3, 18, 9, 30));
}

export async function advance(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

export async function startApp(settings: Record<string, unknown> = { notebookPath: NOTEBOOK }): Promise<void> {
  localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(settings));
  await preloadAllScreens();
  render(<App />);
  await advance();
}

// What every whole-page test file sets up: layout stubs, then before each
// test the fixed morning and a fresh fake runtime, handed to `install` to
// fill its notebook; real timers again after it.
export function useWholePageFakes(install: (fake: FakeKelpa) => void): void {
  beforeAll(installLayoutStubs);
  beforeEach(() => {
    useFixedMorningClock();
    install(installFakeKelpa());
  });
  afterEach(() => {
    vi.useRealTimers();
    removeFakeKelpa();
  });
}

export function editorOnScreen(): Editor {
  const surface = document.querySelector(".tiptap-content") as (HTMLElement & { editor?: Editor }) | null;
  if (!surface?.editor) throw new Error("no editor on screen");
  return surface.editor;
}

import { act, renderHook } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { useSystemTheme } from "./useSystemTheme";
import { effectiveTheme } from "../appearance";

// The class the App gives its outermost element for a chosen theme.
function themeClassOf(theme: string): string {
  return `theme-${effectiveTheme(theme, useSystemTheme())}`;
}

type Listener = (event: { matches: boolean }) => void;

function fakeAppearance(isDark: boolean) {
  const listeners = new Set<Listener>();
  const query = {
    matches: isDark,
    addEventListener: (_type: string, listener: Listener) => listeners.add(listener),
    removeEventListener: (_type: string, listener: Listener) => listeners.delete(listener),
  };
  window.matchMedia = (() => query) as unknown as typeof window.matchMedia;
  return {
    listeners,
    switchTo(dark: boolean) {
      query.matches = dark;
      listeners.forEach((listener) => listener({ matches: dark }));
    },
  };
}

const originalMatchMedia = window.matchMedia;
afterEach(() => {
  window.matchMedia = originalMatchMedia;
});

it("follows the desktop between light and dark at once", () => {
  const desktop = fakeAppearance(false);
  const { result, unmount } = renderHook(() => useSystemTheme());
  expect(result.current).toBe("light");
  act(() => desktop.switchTo(true));
  expect(result.current).toBe("dark");
  act(() => desktop.switchTo(false));
  expect(result.current).toBe("light");
  unmount();
  expect(desktop.listeners.size).toBe(0);
});

it("reads light where media queries are missing", () => {
  // jsdom has no matchMedia of its own.
  window.matchMedia = undefined as unknown as typeof window.matchMedia;
  const { result } = renderHook(() => useSystemTheme());
  expect(result.current).toBe("light");
});

it.each([
  ["system", false, "theme-light"],
  ["system", true, "theme-dark"],
  ["light", true, "theme-light"],
  ["dark", false, "theme-dark"],
  ["sepia", true, "theme-light"],
])("theme %s with a dark desktop %s draws %s", (theme, isDark, expected) => {
  fakeAppearance(isDark);
  const { result } = renderHook(() => themeClassOf(theme));
  expect(result.current).toBe(expected);
});

it("switches a system theme with the desktop", () => {
  const desktop = fakeAppearance(false);
  const { result } = renderHook(() => themeClassOf("system"));
  act(() => desktop.switchTo(true));
  expect(result.current).toBe("theme-dark");
});

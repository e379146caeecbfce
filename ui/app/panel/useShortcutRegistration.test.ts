import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../../testing/fakeNotebook";
import { NATIVE_EVENTS } from "../nativeEvents";
import { useShortcutRegistration } from "./useShortcutRegistration";

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
});
afterEach(removeFakeKelpa);

function registerWith(answers: Record<string, () => unknown>) {
  fake.on("sync_global_shortcut", (args) => answers[String(args.shortcut)]());
}

it("registers at start and after each change, showing the answer", async () => {
  registerWith({
    "CmdOrControl+Shift+M": () => "Ctrl+Shift+M toggles kelpa.",
    "Alt+K": () => {
      throw "Unable to register accelerator (unknown scancode for this key: K).";
    },
  });
  const { result, rerender } = renderHook(({ shortcut }) => useShortcutRegistration(shortcut), {
    initialProps: { shortcut: "CmdOrControl+Shift+M" },
  });
  expect(result.current).toBeNull();
  await act(async () => {});
  expect(result.current).toBe("Ctrl+Shift+M toggles kelpa.");

  rerender({ shortcut: "Alt+K" });
  await act(async () => {});
  expect(result.current).toBe("Unable to register accelerator (unknown scancode for this key: K).");
  expect(fake.callsOf("sync_global_shortcut").map((c) => c.args)).toEqual([
    { shortcut: "CmdOrControl+Shift+M" },
    { shortcut: "Alt+K" },
  ]);
});

it.each([
  ["an older success", () => "old ok"],
  [
    "an older failure",
    () => {
      throw "That is already in use";
    },
  ],
])("keeps the newest outcome when %s answers last", async (_name, olderAnswer) => {
  registerWith({ "Control+A": olderAnswer, "Control+B": () => "Control+B registered." });
  fake.hold("sync_global_shortcut");
  const { result, rerender } = renderHook(({ shortcut }) => useShortcutRegistration(shortcut), {
    initialProps: { shortcut: "Control+A" },
  });
  rerender({ shortcut: "Control+B" });
  // The newer request answers first, the older one after it.
  await act(async () => {
    const newer = fake.held.findIndex((h) => h.call.args.shortcut === "Control+B");
    fake.held.push(...fake.held.splice(0, newer));
    fake.releaseAll();
  });
  expect(result.current).toBe("Control+B registered.");
});

it("maps a taken shortcut to the friendly message", async () => {
  registerWith({
    "Control+Q": () => {
      throw new Error("Shortcut already registered by another app");
    },
  });
  const { result } = renderHook(() => useShortcutRegistration("Control+Q"));
  await act(async () => {});
  expect(result.current).toBe("That shortcut is already taken by your desktop or another app. Try a different combo.");
});

it("asks again when the native side says the desktop's answer has arrived", async () => {
  const answers = ["Waiting for the desktop to confirm Control+K…", "Active: Ctrl+Alt+K"];
  fake.on("sync_global_shortcut", () => answers.shift());
  const { result } = renderHook(() => useShortcutRegistration("Control+K"));
  await act(async () => {});
  expect(result.current).toBe("Waiting for the desktop to confirm Control+K…");

  await act(async () => {
    fake.emit(NATIVE_EVENTS.shortcutStatus);
  });
  expect(result.current).toBe("Active: Ctrl+Alt+K");
  expect(fake.callsOf("sync_global_shortcut").map((c) => c.args)).toEqual([
    { shortcut: "Control+K" },
    { shortcut: "Control+K" },
  ]);
});

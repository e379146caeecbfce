import { afterEach, describe, expect, it } from "vitest";
import {
  acceleratorFromKeyEvent,
  acceleratorKeyName,
  currentKeyboardPlatform,
  formatShortcutSymbols,
  type AcceleratorKeyEvent,
} from "./accelerator";

function press(key: string, code: string, mods: Partial<AcceleratorKeyEvent> = {}): AcceleratorKeyEvent {
  return { key, code, metaKey: false, ctrlKey: false, altKey: false, shiftKey: false, ...mods };
}

describe("currentKeyboardPlatform", () => {
  afterEach(() => {
    Object.defineProperty(window.navigator, "platform", { value: "Linux x86_64", configurable: true });
  });

  it.each([
    ["Linux x86_64", "linux"],
    ["Linux aarch64", "linux"],
    ["X11", "linux"],
    ["FreeBSD amd64", "linux"],
    ["MacIntel", "mac"],
    ["", "mac"],
  ])("navigator.platform %j reads as %s", (platform, expected) => {
    Object.defineProperty(window.navigator, "platform", { value: platform, configurable: true });
    expect(currentKeyboardPlatform()).toBe(expected);
  });

  it("the page's tests run on a Linux keyboard unless a case names the Mac", () => {
    expect(currentKeyboardPlatform()).toBe("linux");
    expect(acceleratorFromKeyEvent(press("k", "KeyK", { metaKey: true }))).toBe("Super+K");
    expect(formatShortcutSymbols("CmdOrControl+K")).toBe("Ctrl+K");
  });
});

describe("acceleratorFromKeyEvent on a Mac keyboard", () => {
  it.each([
    ["K alone", press("k", "KeyK"), null],
    ["Shift alone", press("Shift", "ShiftLeft", { shiftKey: true }), null],
    ["Meta alone", press("Meta", "MetaLeft", { metaKey: true }), null],
    ["Control alone", press("Control", "ControlLeft", { ctrlKey: true }), null],
    ["Alt alone with Shift held", press("Alt", "AltLeft", { altKey: true, shiftKey: true }), null],
    ["Command+Shift+K", press("K", "KeyK", { metaKey: true, shiftKey: true }), "CommandOrControl+Shift+K"],
    ["Command+Control+K drops Control", press("k", "KeyK", { metaKey: true, ctrlKey: true }), "CommandOrControl+K"],
    ["Control+Option+Shift+F5", press("F5", "F5", { ctrlKey: true, altKey: true, shiftKey: true }), "Control+Alt+Shift+F5"],
    ["Command+ArrowUp", press("ArrowUp", "ArrowUp", { metaKey: true }), "CommandOrControl+Up"],
    ["Command+Semicolon", press(";", "Semicolon", { metaKey: true }), "CommandOrControl+;"],
    ["Command+Numpad1", press("1", "Numpad1", { metaKey: true }), "CommandOrControl+Numpad1"],
    ["Option+K types a symbol but records K", press("˚", "KeyK", { altKey: true }), "Alt+K"],
    ["Control+Digit7", press("7", "Digit7", { ctrlKey: true }), "Control+7"],
    ["Alt+Space", press(" ", "Space", { altKey: true }), "Alt+Space"],
    ["Shift+F12", press("F12", "F12", { shiftKey: true }), "Shift+F12"],
    ["unknown code falls back to a letter key", press("q", "", { ctrlKey: true }), "Control+Q"],
    ["a key with no accelerator word", press("Dead", "IntlBackslash", { ctrlKey: true }), null],
    ["Control+CapsLock has no key word", press("CapsLock", "CapsLock", { ctrlKey: true }), null],
  ])("%s", (_name, event, expected) => {
    expect(acceleratorFromKeyEvent(event, "mac")).toBe(expected);
  });
});

describe("acceleratorFromKeyEvent on a Linux keyboard", () => {
  it.each([
    ["Control+Shift+M is the default's combination", press("M", "KeyM", { ctrlKey: true, shiftKey: true }), "CommandOrControl+Shift+M"],
    ["Super+K stays Super", press("k", "KeyK", { metaKey: true }), "Super+K"],
    ["Control+Super+K keeps both", press("k", "KeyK", { metaKey: true, ctrlKey: true }), "CommandOrControl+Super+K"],
    ["Alt+F5", press("F5", "F5", { altKey: true }), "Alt+F5"],
    ["Super alone waits", press("Meta", "MetaLeft", { metaKey: true }), null],
  ])("%s", (_name, event, expected) => {
    expect(acceleratorFromKeyEvent(event, "linux")).toBe(expected);
  });
});

describe("acceleratorKeyName", () => {
  it.each([
    ["KeyA", "a", "A"],
    ["Digit0", ")", "0"],
    ["NumpadAdd", "+", "NumpadAdd"],
    ["Numpad", "5", "5"], // too short to count as a numpad key name
    ["F1", "F1", "F1"],
    ["F123", "F123", null],
    ["BracketLeft", "ü", "["],
    ["Quote", "ä", "'"],
    ["ArrowLeft", "ArrowLeft", "Left"],
    ["PageDown", "PageDown", "PageDown"],
    ["Escape", "Escape", null],
    ["", "é", null],
  ])("code %s, key %s", (code, key, expected) => {
    expect(acceleratorKeyName(code, key)).toBe(expected);
  });

  it("does not treat inherited object keys as key names", () => {
    expect(acceleratorKeyName("toString", "x")).toBe("X");
    expect(acceleratorKeyName("constructor", "")).toBeNull();
  });
});

describe("formatShortcutSymbols on a Mac keyboard", () => {
  it.each([
    ["CmdOrControl+Shift+M", "⌘ ⇧ M"],
    ["CommandOrControl+Shift+K", "⌘ ⇧ K"],
    ["Alt+Space", "⌥ Space"],
    ["Control+Alt+Shift+F5", "⌃ ⌥ ⇧ F5"],
    ["CommandOrControl++", "⌘  "],
    ["Shift+Backquote", "⇧ Backquote"],
  ])("%s shows as %s", (accelerator, symbols) => {
    expect(formatShortcutSymbols(accelerator, "mac")).toBe(symbols);
  });
});

describe("formatShortcutSymbols on a Linux keyboard", () => {
  it.each([
    ["CmdOrControl+Shift+M", "Ctrl+Shift+M"],
    ["CommandOrControl+Super+K", "Ctrl+Super+K"],
    ["Control+Alt+F5", "Ctrl+Alt+F5"],
    ["Command+Space", "Super+Space"],
    ["CommandOrControl++", "Ctrl++"],
  ])("%s shows as %s", (accelerator, symbols) => {
    expect(formatShortcutSymbols(accelerator, "linux")).toBe(symbols);
  });
});

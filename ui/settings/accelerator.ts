// Turns a key press into the accelerator text the native shortcut registration
// reads ("CommandOrControl+Shift+K"), and an accelerator into key-cap symbols.

export interface AcceleratorKeyEvent {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIER_KEYS = new Set(["Meta", "Control", "Alt", "Shift"]);

// Which keyboard the recorder speaks to. On a Mac the Command key is the
// everyday shortcut key; on Linux it is Control, and the Meta key is the Super
// (logo) key. The native side reads "CommandOrControl" as Control on Linux,
// so there Control records as "CommandOrControl" and Meta as "Super";
// recording Super+K as "CommandOrControl+K" would register Ctrl+K instead.
export type KeyboardPlatform = "mac" | "linux";

export function currentKeyboardPlatform(): KeyboardPlatform {
  const platform = typeof navigator === "undefined" ? "" : navigator.platform;
  return /Linux|X11|BSD/i.test(platform) ? "linux" : "mac";
}

// Keys whose accelerator word differs from, or is not derivable from, their code.
const NAMED_CODES: Record<string, string> = {
  Backquote: "Backquote",
  Minus: "Minus",
  Equal: "Equal",
  BracketLeft: "[",
  BracketRight: "]",
  Backslash: "Backslash",
  Semicolon: ";",
  Quote: "'",
  Comma: ",",
  Period: ".",
  Slash: "/",
  Space: "Space",
  Enter: "Enter",
  Tab: "Tab",
  Backspace: "Backspace",
  Delete: "Delete",
  Insert: "Insert",
  Home: "Home",
  End: "End",
  PageUp: "PageUp",
  PageDown: "PageDown",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
};

// Letters and digits come from the physical key code first, so Option+K is
// "K" whatever character the layout types for it.
export function acceleratorKeyName(code: string, key: string): string | null {
  if (code.startsWith("Key")) return code.slice(3).toUpperCase();
  if (code.startsWith("Digit")) return code.slice(5);
  if ((code.startsWith("Numpad") && code.length > 6) || /^F\d{1,2}$/.test(code)) return code;
  if (Object.hasOwn(NAMED_CODES, code)) return NAMED_CODES[code];
  if (/^[A-Za-z0-9]$/.test(key)) return key.toUpperCase();
  return null;
}

// Null until the press names a key together with at least one modifier: a bare
// key would swallow that key system-wide, and a modifier alone names no key.
export function acceleratorFromKeyEvent(
  event: AcceleratorKeyEvent,
  platform: KeyboardPlatform = currentKeyboardPlatform(),
): string | null {
  if (MODIFIER_KEYS.has(event.key) || MODIFIER_KEYS.has(event.code)) return null;

  const parts: string[] = [];
  if (platform === "linux") {
    if (event.ctrlKey) parts.push("CommandOrControl");
    if (event.metaKey) parts.push("Super");
  } else {
    if (event.metaKey) parts.push("CommandOrControl");
    if (event.ctrlKey && !event.metaKey) parts.push("Control");
  }
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey) parts.push("Shift");

  const keyName = acceleratorKeyName(event.code, event.key);
  if (keyName === null) return null;
  parts.push(keyName);

  return parts.length < 2 ? null : parts.join("+");
}

export function formatShortcutSymbols(
  accelerator: string,
  platform: KeyboardPlatform = currentKeyboardPlatform(),
): string {
  if (platform === "linux") {
    // Linux keyboards have no ⌘ ⌥ keycaps: name the keys as printed on them,
    // the way the shortcut's status line and the desktop's settings write them.
    return accelerator
      .replaceAll("CommandOrControl", "Ctrl")
      .replaceAll("CmdOrControl", "Ctrl")
      .replaceAll("Control", "Ctrl")
      .replaceAll("Command", "Super");
  }
  return accelerator
    .replaceAll("CommandOrControl", "⌘")
    .replaceAll("CmdOrControl", "⌘")
    .replaceAll("Control", "⌃")
    .replaceAll("Shift", "⇧")
    .replaceAll("Alt", "⌥")
    .replaceAll("+", " ");
}

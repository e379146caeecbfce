import { describeShortcutError, messageOf, pluralize } from "./messages";

test.each([
  [new Error("Couldn't read the note: No such file"), "Couldn't read the note: No such file"],
  ["kelpa couldn't save", "kelpa couldn't save"],
  ["", ""],
  [42, "42"],
])("messageOf(%j)", (failure, expected) => {
  expect(messageOf(failure)).toBe(expected);
});

test.each([
  [1, "note", undefined, "1 note"],
  [0, "note", undefined, "0 notes"],
  [2, "folder", undefined, "2 folders"],
  [3, "entry", "entries", "3 entries"],
  [1, "entry", "entries", "1 entry"],
])("pluralize(%d, %s, %s)", (count, singular, plural, expected) => {
  expect(pluralize(count, singular, plural)).toBe(expected);
});

const PARSE = (acc: string) =>
  `kelpa couldn't parse "${acc}". Try letters, numbers, arrows, space, or function keys.`;
const TAKEN = "That shortcut is already taken by your desktop or another app. Try a different combo.";

test.each([
  ["Failed To Register the hotkey", "Alt+K", TAKEN],
  ["HotKey already registered", "Alt+K", TAKEN],
  ["key in use", "Alt+K", TAKEN],
  [new Error("Invalid accelerator: Ctrl+Q"), "Ctrl+Q", PARSE("Ctrl+Q")],
  ["Unrecognized key: Foo", "Shift+Foo", PARSE("Shift+Foo")],
  ["invalid shortcut taken", "X", PARSE("X")],
  ["Unable to register hotkey: X", "Alt+X", TAKEN],
  ["Unable to register hotkey: KeyM", "Control+Shift+M", TAKEN],
  [new Error("unable to register hotkey: F5"), "Alt+F5", TAKEN],
  ["Unable to register accelerator (unknown scancode for this key: ü)", "Alt+ü", "Unable to register accelerator (unknown scancode for this key: ü)"],
  ["", "Alt+X", "Could not register that shortcut."],
  [new Error(""), "Alt+X", "Could not register that shortcut."],
])("describeShortcutError(%j, %s)", (failure, accelerator, expected) => {
  expect(describeShortcutError(failure, accelerator)).toBe(expected);
});

import { noteKeyAction } from "./noteKeys";

const press = (key: string, code: string, mods: Partial<KeyboardEvent> = {}) =>
  ({ key, code, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, repeat: false, ...mods }) as KeyboardEvent;

test.each([
  ["Ctrl+O", press("o", "KeyO", { ctrlKey: true }), "open-in-default-app"],
  ["Ctrl+Shift+O", press("O", "KeyO", { ctrlKey: true, shiftKey: true }), "reveal-in-file-manager"],
  ["Ctrl+O where the layout puts O elsewhere", press("o", "KeyS", { ctrlKey: true }), "open-in-default-app"],
  ["Ctrl+R where another layout has O", press("r", "KeyO", { ctrlKey: true }), null],
  ["Ctrl+O on a layout without Latin letters", press("щ", "KeyO", { ctrlKey: true }), "open-in-default-app"],
  ["Ctrl+Shift+O on a layout without Latin letters", press("Щ", "KeyO", { ctrlKey: true, shiftKey: true }), "reveal-in-file-manager"],
  ["Ctrl+O held down", press("o", "KeyO", { ctrlKey: true, repeat: true }), null],
  ["plain O types", press("o", "KeyO"), null],
  ["Ctrl+Alt+O is not ours", press("o", "KeyO", { ctrlKey: true, altKey: true }), null],
  ["Super+O is the desktop's", press("o", "KeyO", { metaKey: true }), null],
  ["Ctrl+P", press("p", "KeyP", { ctrlKey: true }), null],
  ["Alt+Left", press("ArrowLeft", "ArrowLeft", { altKey: true }), "previous-day"],
  ["Alt+Right", press("ArrowRight", "ArrowRight", { altKey: true }), "next-day"],
  ["Alt+Right held down steps on", press("ArrowRight", "ArrowRight", { altKey: true, repeat: true }), "next-day"],
  ["plain Left belongs to the editor", press("ArrowLeft", "ArrowLeft"), null],
  ["Ctrl+Left moves by word", press("ArrowLeft", "ArrowLeft", { ctrlKey: true }), null],
  ["Alt+Shift+Left", press("ArrowLeft", "ArrowLeft", { altKey: true, shiftKey: true }), null],
  ["Ctrl+Alt+Left switches workspaces", press("ArrowLeft", "ArrowLeft", { altKey: true, ctrlKey: true }), null],
  ["Alt+Up", press("ArrowUp", "ArrowUp", { altKey: true }), null],
  ["Ctrl+F", press("f", "KeyF", { ctrlKey: true }), "search"],
  ["Ctrl+F on a layout without Latin letters", press("а", "KeyF", { ctrlKey: true }), "search"],
  ["Ctrl+F held down", press("f", "KeyF", { ctrlKey: true, repeat: true }), null],
  ["Ctrl+Shift+F is not ours", press("F", "KeyF", { ctrlKey: true, shiftKey: true }), null],
  ["plain F types", press("f", "KeyF"), null],
] as const)("%s", (_name, event, expected) => {
  expect(noteKeyAction(event)).toBe(expected);
});

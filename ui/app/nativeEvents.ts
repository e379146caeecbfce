// Every event the native side sends the page. The page subscribes to them
// through useNativeEvent and spells their names nowhere else.
import { NOTE_CHANGED_EVENT } from "../bridge/commands";

export const NATIVE_EVENTS = {
  // The panel was revealed (a tray click, the shortcut, `kelpa --toggle`).
  panelOpened: "kelpa://panel-opened",
  // The desktop answered a shortcut request later than the request itself
  // (a portal may first ask the user): asking again gets the outcome.
  shortcutStatus: "kelpa://shortcut-status",
  // Another program changed the watched note.
  noteChanged: NOTE_CHANGED_EVENT,
} as const;

export type NativeEvent = (typeof NATIVE_EVENTS)[keyof typeof NATIVE_EVENTS];

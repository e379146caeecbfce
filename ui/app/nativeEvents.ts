// Every event the native side sends the page. The page subscribes to them
// through useNativeEvent; the names are the contract's (bridge/contract.ts),
// which is checked against the native half's.
import { APPEND_REQUESTED_EVENT, NOTE_CHANGED_EVENT, PANEL_OPENED_EVENT, SHORTCUT_STATUS_EVENT } from "../bridge/contract";

export const NATIVE_EVENTS = {
  // The panel was revealed (a tray click, the shortcut, `kelpa --toggle`).
  panelOpened: PANEL_OPENED_EVENT,
  // The desktop answered a shortcut request later than the request itself
  // (a portal may first ask the user): asking again gets the outcome.
  shortcutStatus: SHORTCUT_STATUS_EVENT,
  // Another program changed the watched note.
  noteChanged: NOTE_CHANGED_EVENT,
  // `kelpa --append` asks for a text to be added to a day's note.
  appendRequested: APPEND_REQUESTED_EVENT,
} as const;

export type NativeEvent = (typeof NATIVE_EVENTS)[keyof typeof NATIVE_EVENTS];

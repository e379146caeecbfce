// How the user reaches kelpa again on this desktop, in words: the icon a tray
// shows, else the app icon (launching kelpa shows or hides its panel), and
// the shortcut when the desktop has one.

// "pending" while the desktop has not said whether a tray draws the icon.
export type TrayIconState = "shown" | "none" | "pending";

export function asTrayIconState(answer: unknown): TrayIconState | null {
  return answer === "shown" || answer === "none" || answer === "pending" ? answer : null;
}

const isActiveShortcut = (status: string | null) => status !== null && status.startsWith("Active: ");

// What the first showing tells a user whose desktop shows no tray icon and
// binds no shortcut for kelpa; nothing where either is there, or while the
// desktop has not answered.
export function reachHint(tray: TrayIconState | null, shortcutStatus: string | null): string | null {
  if (tray !== "none" || isActiveShortcut(shortcutStatus) || shortcutStatus === null) return null;
  const door =
    "kelpa has no icon in this desktop's bar. To open it again, launch kelpa from your apps; launching it again hides it.";
  return shortcutStatus.startsWith("Waiting for") ? door : `${door} ${shortcutStatus}`;
}

// The line under "Start kelpa at login".
export function startupHint(tray: TrayIconState | null): string {
  return tray === "none"
    ? "It starts hidden; open it from your apps or with its shortcut."
    : "It waits in the tray until you need it.";
}

import { reachHint, startupHint } from "./desktopReach";

const NO_PORTAL =
  'This desktop lets no app set a global shortcut. To show or hide kelpa from the keyboard, bind the command "kelpa --toggle" in Settings → Keyboard → Custom Shortcuts.';
const DOOR =
  "kelpa has no icon in this desktop's bar. To open it again, launch kelpa from your apps; launching it again hides it.";

describe("reachHint", () => {
  it.each([
    ["no tray, no portal: the app icon and the key binding", "none", NO_PORTAL, `${DOOR} ${NO_PORTAL}`],
    ["no tray, the desktop still deciding on the keys", "none", "Waiting for the desktop to confirm Ctrl+Shift+M…", DOOR],
    ["no tray but a working shortcut", "none", "Active: Ctrl+Shift+M", null],
    ["a tray icon", "shown", NO_PORTAL, null],
    ["the tray not known yet", "pending", NO_PORTAL, null],
    ["an older kelpa that cannot say", null, NO_PORTAL, null],
    ["the shortcut not answered yet", "none", null, null],
  ] as const)("%s", (_what, tray, status, hint) => {
    expect(reachHint(tray, status)).toBe(hint);
  });
});

describe("startupHint", () => {
  it("promises the tray only where there is one", () => {
    expect(startupHint("shown")).toBe("It waits in the tray until you need it.");
    expect(startupHint("pending")).toBe("It waits in the tray until you need it.");
    expect(startupHint("none")).toBe("It starts hidden; open it from your apps or with its shortcut.");
  });
});

// What the settings' status line says about the shortcut on a session that
// says Wayland, where the desktop's GlobalShortcuts portal binds it: what
// the desktop really bound, or, when it cancels, refuses or has no such
// portal, what to do instead (bind `kelpa --toggle`).
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { ROOT, SYSTEM_PYTHON } from "../lib/desktop.mjs";
import { newJourney, onScreen, waitFor } from "../lib/journey.mjs";

const PORTAL = join(ROOT, "e2e/lib/fake_shortcuts_portal.py");

const KDE_ADVICE = 'bind the command "kelpa --toggle" in System Settings → Shortcuts → Add Command…';
const CASES = [
  { name: "bound, with another trigger than asked", portal: ["--grant", "Ctrl+Alt+K"], status: "Active: Ctrl+Alt+K" },
  {
    name: "cancelled",
    portal: ["--bind-response", "1"],
    status: `The desktop's shortcut dialog was closed without binding Ctrl+Shift+M. Choose the shortcut again to be asked once more, or ${KDE_ADVICE}.`,
  },
  {
    name: "refused",
    portal: ["--bind-response", "2"],
    status: `The desktop refused the shortcut Ctrl+Shift+M. Try another combination, or ${KDE_ADVICE}.`,
  },
  {
    name: "a portal without the interface",
    portal: ["--missing-interface"],
    status: `This desktop lets no app set a global shortcut. To show or hide kelpa from the keyboard, ${KDE_ADVICE}.`,
  },
  {
    name: "a portal backend that fails",
    portal: ["--service-failure"],
    status: `The desktop's shortcut service failed. To show or hide kelpa from the keyboard, ${KDE_ADVICE}.`,
  },
  {
    name: "no portal at all",
    portal: null,
    status: `This desktop lets no app set a global shortcut. To show or hide kelpa from the keyboard, ${KDE_ADVICE}.`,
  },
];

describe("the shortcut's status line on a Wayland session", () => {
  let journey;
  let portal = null;
  before(async () => {
    journey = await newJourney();
    const env = { ...journey.env, XDG_SESSION_TYPE: "wayland", XDG_CURRENT_DESKTOP: "KDE" };
    Object.defineProperty(journey, "env", { value: env });
  });
  after(async () => {
    await portal?.stop();
    await journey?.close();
  });

  // The stand-in portal runs as the app's user on the app's session bus.
  async function usePortal(args) {
    await portal?.stop();
    portal = null;
    if (!args) return;
    const { uid, gid } = journey.user ?? {};
    const prefix = journey.user ? ["setpriv", `--reuid=${uid}`, `--regid=${gid}`, "--clear-groups", "--"] : [];
    const [command, ...rest] = [...prefix, SYSTEM_PYTHON, PORTAL, ...args];
    portal = journey.desktop.startService(command, rest, journey.env);
    await portal.waitForEvent((e) => e.event === "ready", { what: "the fake portal" });
  }

  for (const c of CASES) {
    test(
      c.name,
      onScreen(
        () => journey,
        async () => {
          await journey.stop();
          rmSync(join(journey.home, ".local/state/kelpa/portal-shortcut"), { force: true });
          await usePortal(c.portal);
          await journey.start();
          await journey.openNotebook();
          await journey.clickLabel("Open settings");
          await waitFor(() => journey.js("return document.querySelector('.settings-view') !== null;"), {
            what: "the settings panel",
          });
          await journey.waitForText(".field-status", c.status);
          if (c.portal && !c.portal.includes("--missing-interface") && !c.portal.includes("--service-failure")) {
            const bind = portal.events.find((e) => e.event === "BindShortcuts");
            assert.equal(bind.shortcuts[0][1].preferred_trigger, "CTRL+SHIFT+m");
          }
        },
      ),
    );
  }
});

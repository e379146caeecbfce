// The first showing on a desktop where nothing shows kelpa's icon and no
// shortcut is bound says how to reach kelpa again, once.
import { act, fireEvent, screen } from "@testing-library/react";
import { PANEL_OPENED_EVENT } from "../bridge/contract";
import type { FakeKelpa } from "../testing/fakeNotebook";
import { advance, startApp, useWholePageFakes } from "./appUnderTest";
import { SETTINGS_STORAGE_KEY } from "./settingsStorage";
import { NOTEBOOK } from "../testing/fakeNotebook";

const NO_PORTAL =
  'This desktop lets no app set a global shortcut. To show or hide kelpa from the keyboard, bind the command "kelpa --toggle" in Settings → Keyboard → Custom Shortcuts.';

let fake: FakeKelpa;
let trayAnswers: string[];
useWholePageFakes((installed) => {
  fake = installed;
  trayAnswers = [];
  fake.on("get_tray_icon_state", () => trayAnswers.shift() ?? "none");
  fake.on("sync_global_shortcut", () => {
    throw new Error(NO_PORTAL);
  });
});

const hint = () => document.querySelector(".reach-hint")?.textContent ?? null;
async function openPanel() {
  act(() => fake.emit(PANEL_OPENED_EVENT));
  await advance(0);
}

it("tells the way back once, after the desktop has decided there is no tray", async () => {
  trayAnswers = ["pending", "pending"];
  await startApp({ notebookPath: NOTEBOOK });
  await openPanel();
  expect(hint()).toBeNull();
  await advance(1200);
  expect(hint()).toContain("launch kelpa from your apps");
  expect(hint()).toContain('"kelpa --toggle"');
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).reachHintShown).toBe(true);

  fireEvent.click(screen.getByRole("button", { name: "Got it" }));
  expect(hint()).toBeNull();
  await openPanel();
  await advance(1200);
  expect(hint()).toBeNull();
});

it("says nothing where a tray shows the icon", async () => {
  trayAnswers = ["shown"];
  await startApp({ notebookPath: NOTEBOOK });
  await openPanel();
  await advance(1200);
  expect(hint()).toBeNull();
});

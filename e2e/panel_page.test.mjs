// The panel as the page sees it, driven through WebDriver: the page hears
// "kelpa://panel-opened" once per showing, and the panel commands behave as
// the page expects (auto-hide off keeps the panel up while another window has
// the focus).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { KELPA, startDesktop, waitFor } from "./lib/desktop.mjs";
import { Session, startDriver } from "./lib/webdriver.mjs";

describe("the panel and its page", () => {
  let desktop;
  let driver;
  let page;
  const invoke = (command, args = {}) =>
    page.evaluate("return window.__kelpa.invoke(args[0], args[1]);", [command, args]);
  const openedCount = () => page.evaluate("return window.__openedCount;");

  before(async () => {
    desktop = await startDesktop({ trayAt: "center" });
    driver = await startDriver(desktop.env);
    page = await Session.create(driver, KELPA, ["--automation", "--background"]);
    await page.setTimeouts({ script: 20000 });
    await desktop.trayIcon();
    await page.evaluate(`window.__openedCount = 0;
      window.__kelpa.listen("kelpa://panel-opened", (payload) => {
        if (payload === null) window.__openedCount += 1;
      });`);
  });
  after(async () => {
    await page?.delete();
    await driver?.stop();
    await desktop?.stop();
  });

  test("each showing from the tray sends the event once, with the payload null", async () => {
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
    await waitFor(async () => (await openedCount()) === 1, { what: "the first event" });
    await desktop.clickTray();
    await desktop.waitForPanelHidden();
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
    await waitFor(async () => (await openedCount()) === 2, { what: "the second event" });
    assert.equal(await openedCount(), 2);
  });

  test("hide_main_window hides, and answers null again on a hidden panel", async () => {
    assert.equal(await invoke("hide_main_window"), null);
    await desktop.waitForPanelHidden();
    assert.equal(await invoke("hide_main_window"), null);
  });

  test("toggle_main_window shows the panel and sends the event", async () => {
    const before = await openedCount();
    assert.equal(await invoke("toggle_main_window"), null);
    await desktop.waitForPanelShownAndFocused();
    await waitFor(async () => (await openedCount()) === before + 1, { what: "the event" });
  });

  test("with auto-hide off the panel stays up while another window has the focus", async () => {
    assert.equal(await invoke("set_panel_auto_hide", { enabled: false }), null);
    const other = await desktop.openOtherWindow("other-app");
    assert.equal(await desktop.focusedWindow(), other.window);
    assert.equal(await desktop.isPanelShown(), true);

    // On again: the next focus loss hides it.
    assert.equal(await invoke("set_panel_auto_hide", { enabled: true }), null);
    await desktop.clickTray(); // shown already: this hides it
    await desktop.waitForPanelHidden();
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
    await desktop.x("xdotool", "windowactivate", "--sync", other.window);
    await desktop.waitForPanelHidden();
  });

  test("set_panel_auto_hide refuses a string for enabled", async () => {
    await assert.rejects(invoke("set_panel_auto_hide", { enabled: "false" }), /enabled/);
  });
});

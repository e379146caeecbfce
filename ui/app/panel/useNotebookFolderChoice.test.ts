import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../../testing/fakeNotebook";
import { chooseNotebookFolder, FOLDER_DIALOG_TITLE, useNotebookFolderChoice } from "./useNotebookFolderChoice";

let fake: FakeKelpa;
let steps: string[];
beforeEach(() => {
  fake = installFakeKelpa();
  steps = [];
  fake.on("set_panel_auto_hide", (args) => {
    steps.push(`auto-hide ${args.enabled}`);
  });
  const openDialog = fake.openFolderDialog.bind(fake);
  fake.openFolderDialog = (options) => {
    steps.push("dialog");
    return openDialog(options);
  };
});
afterEach(removeFakeKelpa);

describe("chooseNotebookFolder", () => {
  it("keeps the panel up around the dialog and hands over the chosen path", async () => {
    fake.folderDialogAnswer = "/home/me/Notebook";
    const onChosen = vi.fn(() => steps.push("chosen"));
    await chooseNotebookFolder("/home/me/Old", onChosen);
    expect(steps).toEqual(["auto-hide false", "dialog", "chosen", "auto-hide true"]);
    expect(onChosen).toHaveBeenCalledWith("/home/me/Notebook");
    expect(fake.folderDialogCalls).toEqual([{ title: FOLDER_DIALOG_TITLE, defaultPath: "/home/me/Old" }]);
  });

  it("opens without a starting folder when no notebook is set", async () => {
    await chooseNotebookFolder(null, vi.fn());
    expect(fake.folderDialogCalls).toEqual([{ title: FOLDER_DIALOG_TITLE }]);
  });

  it.each([
    ["the user cancels", () => {}],
    [
      "the dialog fails",
      () => {
        fake.openFolderDialog = () => {
          steps.push("dialog");
          return Promise.reject(new Error("no portal"));
        };
      },
    ],
    [
      "switching auto-hide off fails",
      () =>
        fake.on("set_panel_auto_hide", (args) => {
          steps.push(`auto-hide ${args.enabled}`);
          if (!args.enabled) throw "no window";
        }),
    ],
  ])("switches auto-hide back on when %s", async (_name, arrange) => {
    arrange();
    const onChosen = vi.fn();
    await expect(chooseNotebookFolder(null, onChosen)).resolves.toBeUndefined();
    expect(onChosen).not.toHaveBeenCalled();
    expect(steps.at(-1)).toBe("auto-hide true");
    expect(steps.filter((s) => s === "auto-hide true")).toHaveLength(1);
  });

  it("ends quietly when switching auto-hide back on fails", async () => {
    fake.on("set_panel_auto_hide", (args) => {
      if (args.enabled) throw "no window";
    });
    fake.folderDialogAnswer = "/home/me/N";
    const onChosen = vi.fn();
    await expect(chooseNotebookFolder(null, onChosen)).resolves.toBeUndefined();
    expect(onChosen).toHaveBeenCalledWith("/home/me/N");
  });
});

it("ignores a second request while the dialog is up", async () => {
  fake.hold("set_panel_auto_hide");
  const { result } = renderHook(() => useNotebookFolderChoice(null, vi.fn()));
  let first!: Promise<void>;
  let second!: Promise<void>;
  act(() => {
    first = result.current();
    second = result.current();
  });
  await act(async () => {
    fake.unhold("set_panel_auto_hide").releaseAll();
    await Promise.all([first, second]);
  });
  expect(steps).toEqual(["auto-hide false", "dialog", "auto-hide true"]);
});

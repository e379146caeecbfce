import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../../testing/fakeNotebook";
import { handleEscapeKey, type EscapeTargets } from "./escapeKey";

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
});
afterEach(removeFakeKelpa);

function targets(state: Partial<EscapeTargets> = {}, historyLength = 0): EscapeTargets {
  return {
    isRenaming: false,
    isDeleting: false,
    isComposerOpen: false,
    closeComposer: vi.fn(),
    isNoteDeleteOpen: false,
    cancelNoteDelete: vi.fn(),
    isFolderDeleteOpen: false,
    cancelFolderDelete: vi.fn(),
    goBack: vi.fn(() => historyLength > 0),
    ...state,
  };
}

function escape(init: KeyboardEventInit = {}) {
  return new KeyboardEvent("keydown", { key: "Escape", cancelable: true, ...init });
}

function acted(t: EscapeTargets): string[] {
  const names: string[] = [];
  if (vi.mocked(t.closeComposer).mock.calls.length) names.push("composer");
  if (vi.mocked(t.cancelNoteDelete).mock.calls.length) names.push("note dialog");
  if (vi.mocked(t.cancelFolderDelete).mock.calls.length) names.push("folder dialog");
  if (vi.mocked(t.goBack).mock.calls.length) names.push("back");
  if (fake.callsOf("hide_main_window").length) names.push("hide");
  return names;
}

describe("Escape closes the topmost layer only", () => {
  it.each([
    ["composer over everything", { isComposerOpen: true, isNoteDeleteOpen: true, isFolderDeleteOpen: true }, 2, ["composer"]],
    ["note dialog before folder dialog", { isNoteDeleteOpen: true, isFolderDeleteOpen: true }, 2, ["note dialog"]],
    ["folder dialog before history", { isFolderDeleteOpen: true }, 2, ["folder dialog"]],
    ["back through the history", {}, 1, ["back"]],
    ["hide with an empty history", {}, 0, ["back", "hide"]],
  ])("%s", (_name, state, historyLength, expected) => {
    const t = targets(state, historyLength);
    const event = escape();
    handleEscapeKey(event, t);
    expect(acted(t)).toEqual(expected);
    expect(event.defaultPrevented).toBe(true);
  });
});

describe("Escape is left alone", () => {
  it.each([
    ["with Shift", escape({ shiftKey: true }), {}],
    ["with Command", escape({ metaKey: true }), {}],
    ["with Control", escape({ ctrlKey: true }), {}],
    ["with Option", escape({ altKey: true }), {}],
    ["while renaming", escape(), { isRenaming: true, isComposerOpen: true }],
    ["while a delete runs", escape(), { isDeleting: true, isNoteDeleteOpen: true }],
    ["for other keys", new KeyboardEvent("keydown", { key: "Enter", cancelable: true }), { isComposerOpen: true }],
  ])("%s", (_name, event, state) => {
    const t = targets(state);
    handleEscapeKey(event, t);
    expect(acted(t)).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });

  it("when an element already claimed the press", () => {
    const t = targets({ isComposerOpen: true });
    const event = escape();
    event.preventDefault();
    handleEscapeKey(event, t);
    expect(acted(t)).toEqual([]);
  });
});

it("still acts on an Escape the editor cancelled, as it cancels every Escape", () => {
  const surface = document.createElement("div");
  surface.className = "tiptap-content ProseMirror";
  surface.innerHTML = "<p>text</p>";
  document.body.append(surface);
  try {
    const t = targets({}, 1);
    const event = escape({ bubbles: true });
    surface.querySelector("p")!.addEventListener("keydown", (e) => e.preventDefault());
    surface.querySelector("p")!.dispatchEvent(event);
    handleEscapeKey(event, t);
    expect(acted(t)).toEqual(["back"]);
  } finally {
    surface.remove();
  }
});

it("stays quiet when hiding the panel fails", async () => {
  fake.on("hide_main_window", () => {
    throw "no window";
  });
  const rejections = vi.fn();
  process.on("unhandledRejection", rejections);
  handleEscapeKey(escape(), targets());
  await new Promise((resolve) => setTimeout(resolve, 0));
  process.off("unhandledRejection", rejections);
  expect(fake.callsOf("hide_main_window")).toHaveLength(1);
  expect(rejections).not.toHaveBeenCalled();
});

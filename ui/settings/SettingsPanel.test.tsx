import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, type Settings } from "../shared/settings";
import { installFakeKelpa, noteAt, removeFakeKelpa, type FakeKelpa } from "../testing/fakeNotebook";
import { SettingsPanel, type SettingsPanelProps } from "./SettingsPanel";
import { BUILT_IN_FONTS } from "./fontOptions";

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
});
afterEach(removeFakeKelpa);

function renderPanel(overrides: Partial<SettingsPanelProps> = {}, settings: Partial<Settings> = {}) {
  const props: SettingsPanelProps = {
    settings: { ...DEFAULT_SETTINGS, notebookPath: "/home/me/Notes", ...settings },
    shortcutStatus: null,
    onChange: vi.fn(),
    onChooseFolder: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  const view = render(<SettingsPanel {...props} />);
  return { ...view, props };
}

function fontOptionNames(): string[] {
  const select = screen.getByLabelText("Editor font") as HTMLSelectElement;
  return [...select.options].map((option) => option.value);
}

describe("layout and texts", () => {
  it("shows the notebook path, or the prompt to choose one", () => {
    const { rerender, props } = renderPanel();
    expect(screen.getByRole("region", { name: "Notebook" }).querySelector(".folder-pill")?.textContent).toBe(
      "/home/me/Notes",
    );
    rerender(<SettingsPanel {...props} settings={{ ...props.settings, notebookPath: null }} />);
    expect(document.querySelector(".folder-pill")?.textContent).toBe("Choose a notebook folder to start using kelpa.");
    expect(document.querySelector(".settings-section .settings-hint")?.textContent).toBe(
      "kelpa keeps your files plain on disk — daily/ for dated notes, notes/ for everything else.",
    );
  });

  it("starts with Typography and About closed on every mount", () => {
    const first = renderPanel();
    const disclosures = () => [...document.querySelectorAll("details.settings-subsection")] as HTMLDetailsElement[];
    expect(disclosures().map((d) => d.querySelector("summary .settings-label")?.textContent)).toEqual([
      "Typography",
      "About",
    ]);
    disclosures().forEach((d) => (d.open = true));
    first.unmount();
    renderPanel();
    expect(disclosures().map((d) => d.open)).toEqual([false, false]);
  });

  it("reports the folder, close and theme buttons", () => {
    const { props } = renderPanel({}, { theme: "light" });
    fireEvent.click(screen.getByRole("button", { name: "Choose folder" }));
    fireEvent.click(screen.getByRole("button", { name: "Back to note" }));
    const themes = within(screen.getByRole("region", { name: "Theme" })).getAllByRole("button");
    expect(themes.map((b) => [b.textContent, b.classList.contains("is-active")])).toEqual([
      ["System", false],
      ["Light", true],
      ["Dark", false],
    ]);
    fireEvent.click(themes[2]);
    expect(props.onChooseFolder).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onChange).toHaveBeenCalledWith({ theme: "dark" });
  });

  it("shows the size and line-height pills and reports slider moves as numbers", () => {
    const { props } = renderPanel({}, { fontSize: 17, lineHeight: 1.6 });
    const pills = [...document.querySelectorAll(".settings-value-pill")].map((p) => p.textContent);
    expect(pills).toEqual(["17px", "1.60"]);
    fireEvent.change(screen.getByLabelText("Font size"), { target: { value: "20" } });
    fireEvent.change(screen.getByLabelText("Line height"), { target: { value: "1.85" } });
    expect(props.onChange).toHaveBeenNthCalledWith(1, { fontSize: 20 });
    expect(props.onChange).toHaveBeenNthCalledWith(2, { lineHeight: 1.85 });
  });

  it("shows the shortcut status only when there is one", () => {
    const { rerender, props } = renderPanel({ shortcutStatus: "" });
    expect(document.querySelector(".field-status")).toBeNull();
    rerender(<SettingsPanel {...props} shortcutStatus="Registered Ctrl+Shift+M" />);
    expect(document.querySelector(".field-status")?.textContent).toBe("Registered Ctrl+Shift+M");
  });
});

describe("new days", () => {
  const templateSelect = () => screen.getByLabelText("New days start from") as HTMLSelectElement;
  const options = () => [...templateSelect().options].map((option) => [option.value, option.textContent]);

  it("offers an empty note or any library note, and reports a choice with the notice cleared", async () => {
    fake.on("list_library_notes_grouped", () => ({
      folders: [],
      notes: [noteAt("templates/day", 1), noteAt("plan", 1)],
    }));
    const { props } = renderPanel();
    await waitFor(() => expect(options()).toHaveLength(3));
    expect(options()).toEqual([
      ["", "An empty note"],
      ["templates/day", "templates/day"],
      ["plan", "plan"],
    ]);
    expect(templateSelect().value).toBe("");
    fireEvent.change(templateSelect(), { target: { value: "templates/day" } });
    fireEvent.change(templateSelect(), { target: { value: "" } });
    expect(props.onChange).toHaveBeenNthCalledWith(1, { dayTemplateNoteId: "templates/day", dayTemplateNotice: null });
    expect(props.onChange).toHaveBeenNthCalledWith(2, { dayTemplateNoteId: null, dayTemplateNotice: null });
  });

  it("keeps a chosen note the listing lacks, and shows why a template was let go", async () => {
    fake.on("list_library_notes_grouped", () => ({ folders: [], notes: [noteAt("plan", 1)] }));
    renderPanel({}, { dayTemplateNoteId: "old/day", dayTemplateNotice: "The template note is gone." });
    await waitFor(() => expect(options().map(([value]) => value)).toEqual(["", "old/day", "plan"]));
    expect(templateSelect().value).toBe("old/day");
    expect(within(screen.getByRole("region", { name: "New days" })).getByRole("status").textContent).toBe(
      "The template note is gone. New days start empty until you choose another note.",
    );
  });

  it("brings unfinished tasks by default and reports the switch", () => {
    const { props } = renderPanel();
    const carry = screen.getByRole("switch", { name: /Bring unfinished tasks to today/ }) as HTMLInputElement;
    expect(carry.checked).toBe(true);
    fireEvent.click(carry);
    expect(props.onChange).toHaveBeenCalledWith({ carryTasksToToday: false });
  });
});

describe("font options", () => {
  it("offers what the system has: built-in names it lacks are dropped, its own families follow", async () => {
    fake.on("list_system_fonts", () => ["Arial", "Noto Serif", "DejaVu Sans", "Arial"]);
    renderPanel({}, { fontFamily: "Noto Serif" });
    await waitFor(() => expect(fontOptionNames()).toEqual(["Noto Serif", "DejaVu Sans", "Arial"]));
    expect(fake.callsOf("list_system_fonts")).toHaveLength(1);
  });

  it.each([
    ["an empty answer", () => []],
    [
      "a failure",
      () => {
        throw "Couldn't list the fonts";
      },
    ],
  ])("keeps the built-in names on %s", async (_case, handler) => {
    fake.on("list_system_fonts", handler);
    renderPanel();
    await act(async () => {});
    expect(fontOptionNames()).toEqual(BUILT_IN_FONTS);
    expect(document.querySelector(".field-status, .inline-message")).toBeNull();
  });

  it("shows a stored family the system lacks as chosen and marked, and reports a new choice", async () => {
    fake.on("list_system_fonts", () => ["DejaVu Serif", "Cantarell"]);
    const { props } = renderPanel({}, { fontFamily: "Some Retired Font" });
    const select = screen.getByLabelText("Editor font") as HTMLSelectElement;
    await waitFor(() => expect(select.options[0].textContent).toBe("Some Retired Font (not installed)"));
    expect(select.value).toBe("Some Retired Font");
    expect(props.onChange).not.toHaveBeenCalled();
    fireEvent.change(select, { target: { value: "Cantarell" } });
    expect(props.onChange).toHaveBeenCalledWith({ fontFamily: "Cantarell" });
  });

  it("ignores an answer that arrives after the panel is gone", async () => {
    fake.hold("list_system_fonts").on("list_system_fonts", () => ["Arial"]);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const { unmount } = renderPanel();
    unmount();
    await act(async () => fake.release("list_system_fonts"));
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe("start at login", () => {
  const loginSwitch = () => screen.getByRole("switch", { name: /Start kelpa at login/ }) as HTMLInputElement;

  it.each([
    [true, true],
    [false, false],
  ])("shows the entry on disk (%s) once it has answered", async (onDisk, shown) => {
    fake.hold("get_launch_at_login").on("get_launch_at_login", () => onDisk);
    renderPanel();
    expect(loginSwitch().disabled).toBe(true);
    await act(async () => fake.release("get_launch_at_login"));
    expect(loginSwitch().checked).toBe(shown);
    expect(loginSwitch().disabled).toBe(false);
  });

  it("writes and removes the entry and shows what the disk answers", async () => {
    let onDisk = false;
    fake.on("get_launch_at_login", () => onDisk);
    fake.on("set_launch_at_login", ({ enabled }) => (onDisk = enabled === true));
    renderPanel();
    await act(async () => {});
    await act(async () => fireEvent.click(loginSwitch()));
    expect(fake.callsOf("set_launch_at_login").map((c) => c.args)).toEqual([{ enabled: true }]);
    expect(loginSwitch().checked).toBe(true);
    await act(async () => fireEvent.click(loginSwitch()));
    expect(fake.callsOf("set_launch_at_login").map((c) => c.args)).toEqual([{ enabled: true }, { enabled: false }]);
    expect(loginSwitch().checked).toBe(false);
  });

  it("shows a failure and then the truth on disk", async () => {
    fake.on("get_launch_at_login", () => false);
    fake.on("set_launch_at_login", () => {
      throw "Couldn't write the login entry: Permission denied (os error 13)";
    });
    renderPanel();
    await act(async () => {});
    await act(async () => fireEvent.click(loginSwitch()));
    expect(loginSwitch().checked).toBe(false);
    expect(screen.getByRole("region", { name: "Startup" }).querySelector(".field-status")?.textContent).toBe(
      "Couldn't write the login entry: Permission denied (os error 13)",
    );
    expect(fake.callsOf("get_launch_at_login")).toHaveLength(2);
  });
});

describe("about", () => {
  it("speaks of the top bar and the file manager and lists the keys the panel binds", () => {
    renderPanel();
    const shortcuts = [...document.querySelectorAll(".settings-shortcut")].map((entry) =>
      [...entry.children].map((part) => part.textContent),
    );
    expect(shortcuts).toEqual([
      ["Ctrl+O", "Open file"],
      ["Ctrl+Shift+O", "In file manager"],
      ["Alt+←", "Prev day"],
      ["Alt+→", "Next day"],
    ]);
    const about = document.querySelector(".settings-subsection:last-of-type")!.textContent!;
    expect(about).toContain("notebook in your top bar");
    expect(about).toContain("browse in your file manager");
    expect(document.querySelector(".settings-view")!.textContent).not.toMatch(/Mac|Finder|⌘|⇧|menu bar/);
  });
});

describe("shortcut recorder", () => {
  function recordButton() {
    return document.querySelector(".shortcut-record-button") as HTMLButtonElement;
  }

  function keyDown(target: EventTarget, init: KeyboardEventInit) {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    act(() => {
      target.dispatchEvent(event);
    });
    return event;
  }

  it("shows the keys as the keyboard prints them, never the stored text", () => {
    renderPanel({}, { shortcut: "CmdOrControl+Shift+M" });
    expect(document.querySelector(".shortcut-keys")?.textContent).toBe("Ctrl+Shift+M");
    expect(document.body.textContent).not.toContain("CmdOrControl");
    expect(recordButton().textContent).toBe("Record");
  });

  it("waits through bare keys and lone modifiers, then records the first combination", () => {
    const { props } = renderPanel();
    fireEvent.click(recordButton());
    expect(recordButton().classList.contains("is-recording")).toBe(true);
    expect(recordButton().textContent).toBe("Press keys…");
    expect(recordButton().querySelector(".shortcut-record-dot")).not.toBeNull();

    const bare = keyDown(document.body, { key: "k", code: "KeyK" });
    keyDown(document.body, { key: "Shift", code: "ShiftLeft", shiftKey: true });
    keyDown(document.body, { key: "Control", code: "ControlLeft", ctrlKey: true, shiftKey: true });
    expect(bare.defaultPrevented).toBe(true);
    expect(props.onChange).not.toHaveBeenCalled();
    expect(recordButton().classList.contains("is-recording")).toBe(true);

    keyDown(document.body, { key: "K", code: "KeyK", ctrlKey: true, shiftKey: true });
    expect(props.onChange).toHaveBeenCalledTimes(1);
    expect(props.onChange).toHaveBeenCalledWith({ shortcut: "CommandOrControl+Shift+K" });
    expect(recordButton().textContent).toBe("Record");

    // Recording is over: later presses reach the page again.
    const after = keyDown(document.body, { key: "J", code: "KeyJ", ctrlKey: true });
    expect(after.defaultPrevented).toBe(false);
    expect(props.onChange).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Escape", {}],
    ["Super+Escape", { metaKey: true }],
    ["Control+Shift+Escape", { ctrlKey: true, shiftKey: true }],
  ])("%s ends recording and changes nothing", (_name, mods) => {
    const { props } = renderPanel();
    fireEvent.click(recordButton());
    keyDown(document.body, { key: "Escape", code: "Escape", ...mods });
    expect(props.onChange).not.toHaveBeenCalled();
    expect(recordButton().classList.contains("is-recording")).toBe(false);
  });

  it("takes every press before the page's own key handlers", () => {
    const pageHandler = vi.fn();
    window.addEventListener("keydown", pageHandler);
    const editor = document.createElement("div");
    const editorHandler = vi.fn();
    editor.addEventListener("keydown", editorHandler);
    document.body.append(editor);
    try {
      renderPanel();
      fireEvent.click(recordButton());
      keyDown(editor, { key: "a", code: "KeyA" });
      keyDown(editor, { key: "Escape", code: "Escape" });
      expect(editorHandler).not.toHaveBeenCalled();
      expect(pageHandler).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", pageHandler);
      editor.remove();
    }
  });

  it("records a burst of presses only once", () => {
    const { props } = renderPanel();
    fireEvent.click(recordButton());
    const first = new KeyboardEvent("keydown", { key: "K", code: "KeyK", ctrlKey: true, bubbles: true, cancelable: true });
    const second = new KeyboardEvent("keydown", { key: "L", code: "KeyL", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => {
      document.body.dispatchEvent(first);
      document.body.dispatchEvent(second);
    });
    expect(props.onChange).toHaveBeenCalledTimes(1);
    expect(props.onChange).toHaveBeenCalledWith({ shortcut: "CommandOrControl+K" });
  });

  it("stops listening when the panel goes away mid-recording", () => {
    const { props, unmount } = renderPanel();
    fireEvent.click(recordButton());
    unmount();
    const event = keyDown(document.body, { key: "K", code: "KeyK", ctrlKey: true });
    expect(event.defaultPrevented).toBe(false);
    expect(props.onChange).not.toHaveBeenCalled();
  });
});

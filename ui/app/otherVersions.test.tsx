// Another version of today's note, left by a sync tool: said on the daily
// screen, compared, and settled by each of the four choices.
import { act, fireEvent, screen } from "@testing-library/react";
import { advance, editorOnScreen, startApp, useWholePageFakes } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";
import type { NoteDocument } from "../bridge/types";

vi.setConfig({ testTimeout: 20_000 });

const TODAY = "2026-04-18";
let fake: FakeKelpa;
let notebook: FakeNotebook;
let copyWaiting: boolean;
const copyPath = `${NOTEBOOK}/daily/${TODAY}.sync-conflict-20260418-101500-7ZP3HXE.md`;

useWholePageFakes((installed) => {
  fake = installed;
  notebook = new FakeNotebook().install(fake);
  notebook.writeDaily(TODAY, "Shared line\n\nMine\n");
  copyWaiting = true;
  // The native side names the copy with the day while it is beside it.
  const open = fake.handlers.get("open_daily_note")!;
  fake.on("open_daily_note", (args, bytes) => {
    const note = open(args, bytes) as NoteDocument;
    return copyWaiting && note.id === TODAY ? { ...note, otherVersions: [copyPath] } : note;
  });
  fake.on("list_note_conflicts", () =>
    copyWaiting
      ? [{ notePath: notebook.dailyPath(TODAY), conflictPath: copyPath, tool: "syncthing", kind: "daily", noteId: TODAY }]
      : [],
  );
  fake.on("open_note_conflict", () => "Shared line\n\nMine\n\nFrom the laptop\n");
  fake.on("resolve_note_conflict", ({ choice, content }) => {
    if (choice === "takeOther") notebook.writeDaily(TODAY, "Shared line\n\nMine\n\nFrom the laptop\n");
    if (choice === "useText") notebook.writeDaily(TODAY, String(content));
    if (choice === "keepAsNote") notebook.writeNote(`${TODAY} (other version)`, "Shared line\n\nMine\n\nFrom the laptop\n");
    copyWaiting = false;
    return { notePath: notebook.dailyPath(TODAY), version: notebook.versionOf(notebook.dailyPath(TODAY)), keptAs: "" };
  });
});

const notice = () => document.querySelector(".inline-message.versions")?.textContent ?? null;

test.each([
  ["Merge it in", "useText", "Shared line\n\nMine\n\nFrom the laptop\n"],
  ["Keep this note's text", "keepNote", "Shared line\n\nMine\n"],
  ["Take the other text", "takeOther", "Shared line\n\nMine\n\nFrom the laptop\n"],
  ["Keep it as its own note", "keepAsNote", "Shared line\n\nMine\n"],
])("the daily screen says another version waits; %s settles it", async (button, choice, dayAfter) => {
  await startApp();
  expect(notice()).toContain("This day has another version waiting");
  fireEvent.click(screen.getByRole("button", { name: "Compare" }));
  await advance(50);
  expect(screen.getByText("From the laptop")).toBeTruthy();
  const added = [...document.querySelectorAll(".diff-other .diff-text")].map((row) => row.textContent?.trim());
  expect(added.filter(Boolean)).toEqual(["From the laptop"]);
  fireEvent.click(screen.getByRole("button", { name: button }));
  await advance(50);
  const [resolved] = fake.callsOf("resolve_note_conflict");
  expect(resolved.args).toMatchObject({ folderPath: NOTEBOOK, conflictPath: copyPath, choice });
  if (choice === "useText") expect(resolved.args.content).toBe("Shared line\n\nMine\n\nFrom the laptop\n");
  expect(notebook.daily.get(TODAY)).toBe(dayAfter);
  expect(notice()).toBeNull();
  expect(document.querySelector(".other-version")).toBeNull();
  await act(async () => undefined);
  expect(editorOnScreen().getText()).toBe(dayAfter.trim().replace(/\n\n/g, "\n\n"));
});

test("two versions that change the same words cannot be merged in, only chosen between", async () => {
  fake.on("open_note_conflict", () => "Shared line\n\nTheirs\n");
  await startApp();
  fireEvent.click(screen.getByRole("button", { name: "Compare" }));
  await advance(50);
  expect((screen.getByRole("button", { name: "Merge it in" }) as HTMLButtonElement).disabled).toBe(true);
  fireEvent.click(screen.getByRole("button", { name: "Not now" }));
  expect(document.querySelector(".other-version")).toBeNull();
  expect(notice()).toContain("another version");
  expect(fake.callsOf("resolve_note_conflict")).toEqual([]);
});

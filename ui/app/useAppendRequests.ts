// `kelpa --append` hands the page a Markdown block for a day's note, and
// waits for the page's answer. With that day on screen the block joins the
// editor, so nothing typed is lost, and is written with the rest of the
// note; otherwise it goes straight to the file, over the version on disk.
import { useCallback, useRef, useState } from "react";
import { answerAppend, appendDailyNote, openDailyNote } from "../bridge/commands";
import { messageOf } from "../bridge/messages";
import { NATIVE_EVENTS } from "./nativeEvents";
import type { NoteSession } from "./noteSession/noteSession";
import { useNativeEvent } from "./useNativeEvent";
import type { ViewLocation } from "./useNavigation";
import type { DayStartChoice } from "../bridge/types";
import { todayKey } from "../shared/dates";

export const NO_NOTEBOOK_MESSAGE =
  "No notebook folder is chosen yet: open kelpa and choose the folder for your notes first.";

export const SAVE_FAILED_MESSAGE =
  "The text is in the day's note on screen, but kelpa couldn't save the note yet (the panel says why).";

// How long the editor has to take in a block handed to it; one it has not
// taken by then (it went away meanwhile) is written to the file instead.
export const EDITOR_APPEND_WAIT_MS = 1000;

export interface AppendRequest {
  requestId: string;
  dateKey: string;
  text: string;
}

export function appendRequestOf(payload: unknown): AppendRequest | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { requestId, dateKey, text } = payload as Record<string, unknown>;
  if (typeof requestId !== "string" || typeof dateKey !== "string" || typeof text !== "string") return null;
  return { requestId, dateKey, text };
}

export interface AppendSetup {
  notebookPath: string | null;
  location: ViewLocation;
  session: NoteSession;
  // What today starts with (a template, yesterday's open tasks): a text
  // appended before today was ever opened lands after that start.
  dayStart?: DayStartChoice;
}

export interface EditorAppends {
  // The block the editor on screen is to take in, if any.
  request: { id: string; text: string } | null;
  claim: (id: string) => boolean;
  appended: (id: string) => void;
}

export function useAppendRequests(setup: AppendSetup): EditorAppends {
  const setupRef = useRef(setup);
  setupRef.current = setup;
  const [request, setRequest] = useState<{ id: string; text: string } | null>(null);
  // Blocks handed to the editor: claimed once, then resolved once in.
  const handedOver = useRef(new Map<string, { claimed: boolean; done: () => void }>());

  const claim = useCallback((id: string) => {
    const waiting = handedOver.current.get(id);
    if (!waiting || waiting.claimed) return false;
    waiting.claimed = true;
    return true;
  }, []);
  const appended = useCallback((id: string) => {
    const waiting = handedOver.current.get(id);
    handedOver.current.delete(id);
    setRequest((current) => (current?.id === id ? null : current));
    waiting?.done();
  }, []);

  // True once the editor took the block in; false when it did not in time.
  const handToEditor = (id: string, text: string): Promise<boolean> =>
    new Promise((resolve) => {
      const timer = window.setTimeout(() => {
        const waiting = handedOver.current.get(id);
        if (waiting?.claimed) return;
        handedOver.current.delete(id);
        setRequest((current) => (current?.id === id ? null : current));
        resolve(false);
      }, EDITOR_APPEND_WAIT_MS);
      handedOver.current.set(id, {
        claimed: false,
        done: () => {
          window.clearTimeout(timer);
          resolve(true);
        },
      });
      setRequest({ id, text });
    });

  const add = async (request: AppendRequest): Promise<string | null> => {
    const { notebookPath, location, session } = setupRef.current;
    if (!notebookPath) return NO_NOTEBOOK_MESSAGE;
    const note = session.note;
    const dayOnScreen =
      location.screen === "daily" &&
      location.dailyDateKey === request.dateKey &&
      note?.kind === "daily" &&
      note.id === request.dateKey &&
      !session.isLoading;
    if (dayOnScreen && (await handToEditor(request.requestId, request.text))) {
      await session.writeOut();
      return session.saveFailed(note.filePath) ? SAVE_FAILED_MESSAGE : null;
    }
    // Saves already on their way go first, so the file the block is added
    // to holds them.
    await session.savesSettled();
    const { dayStart } = setupRef.current;
    if (dayStart && request.dateKey === todayKey()) await openDailyNote(notebookPath, request.dateKey, dayStart);
    await appendDailyNote(notebookPath, request.dateKey, request.text);
    // The day may be on screen without edits, or loading: it shows the text.
    session.checkDisk();
    return null;
  };

  useNativeEvent(NATIVE_EVENTS.appendRequested, (payload) => {
    const request = appendRequestOf(payload);
    if (!request) return;
    void add(request)
      .catch((failure: unknown) => messageOf(failure))
      .then((message) => answerAppend(request.requestId, message))
      .catch(() => undefined);
  });

  return { request, claim, appended };
}

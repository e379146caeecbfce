import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../../testing/fakeNotebook";
import { PANEL_OPENED_EVENT, usePanelOpened } from "./usePanelOpened";

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
});
afterEach(removeFakeKelpa);

it("calls the newest handler on each showing and unsubscribes when the page goes", async () => {
  const first = vi.fn();
  const second = vi.fn();
  const { rerender, unmount } = renderHook(({ handler }) => usePanelOpened(handler), {
    initialProps: { handler: first },
  });
  await act(async () => {});
  rerender({ handler: second });
  act(() => fake.emit(PANEL_OPENED_EVENT));
  act(() => fake.emit(PANEL_OPENED_EVENT));
  expect(first).not.toHaveBeenCalled();
  expect(second).toHaveBeenCalledTimes(2);

  unmount();
  fake.emit(PANEL_OPENED_EVENT);
  expect(second).toHaveBeenCalledTimes(2);
  expect(fake.listeners.get(PANEL_OPENED_EVENT)?.size ?? 0).toBe(0);
});

it("works on when the subscription fails", async () => {
  fake.listen = () => {
    throw new Error("no events");
  };
  const { unmount } = renderHook(() => usePanelOpened(vi.fn()));
  await act(async () => {});
  expect(() => unmount()).not.toThrow();
});

import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../testing/fakeNotebook";
import { NATIVE_EVENTS } from "./nativeEvents";
import { useNativeEvent } from "./useNativeEvent";

const EVENT = NATIVE_EVENTS.panelOpened;

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
});
afterEach(removeFakeKelpa);

it("calls the newest handler on each event and unsubscribes when the page goes", async () => {
  const first = vi.fn();
  const second = vi.fn();
  const { rerender, unmount } = renderHook(({ handler }) => useNativeEvent(EVENT, handler), {
    initialProps: { handler: first },
  });
  await act(async () => {});
  rerender({ handler: second });
  act(() => fake.emit(EVENT));
  act(() => fake.emit(EVENT));
  expect(first).not.toHaveBeenCalled();
  expect(second).toHaveBeenCalledTimes(2);

  unmount();
  fake.emit(EVENT);
  expect(second).toHaveBeenCalledTimes(2);
  expect(fake.listeners.get(EVENT)?.size ?? 0).toBe(0);
});

it("hears only its own event", async () => {
  const handler = vi.fn();
  renderHook(() => useNativeEvent(NATIVE_EVENTS.noteChanged, handler));
  await act(async () => {});
  act(() => fake.emit(NATIVE_EVENTS.panelOpened));
  act(() => fake.emit(NATIVE_EVENTS.shortcutStatus));
  expect(handler).not.toHaveBeenCalled();
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  expect(handler).toHaveBeenCalledTimes(1);
});

it("takes back a subscription that is answered after the page went", async () => {
  const stop = vi.fn();
  fake.listen = () => stop;
  // The subscription answers on a later turn; the page is gone by then.
  const { unmount } = renderHook(() => useNativeEvent(EVENT, vi.fn()));
  unmount();
  await act(async () => {});
  expect(stop).toHaveBeenCalledTimes(1);
});

it("works on when the subscription fails", async () => {
  fake.listen = () => {
    throw new Error("no events");
  };
  const { unmount } = renderHook(() => useNativeEvent(EVENT, vi.fn()));
  await act(async () => {});
  expect(() => unmount()).not.toThrow();
});

import { afterEach, expect } from "vitest";
import { cleanup } from "@testing-library/react";
import { takeContractBreaks } from "./fakeNotebook";

// jsdom reports an empty platform, which the keyboard rules would read as a
// Mac. The page ships on Linux, so its tests run the Linux rules unless a
// test asks for the Mac's.
export const TEST_PLATFORM = "Linux x86_64";
export const TEST_USER_AGENT = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";

if (typeof navigator !== "undefined" && typeof window !== "undefined") {
  Object.defineProperty(window.navigator, "platform", { value: TEST_PLATFORM, configurable: true });
  Object.defineProperty(window.navigator, "userAgent", { value: TEST_USER_AGENT, configurable: true });
}

afterEach(() => {
  cleanup();
  // Tests of build output run in plain Node, without a window.
  if (typeof localStorage !== "undefined") localStorage.clear();
  // A call the native half would not understand fails the test that made it,
  // even when the page shrugged off the answer.
  expect(takeContractBreaks()).toEqual([]);
});

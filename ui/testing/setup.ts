import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

afterEach(() => {
  cleanup();
  // Tests of build output run in plain Node, without a window.
  if (typeof localStorage !== "undefined") localStorage.clear();
});

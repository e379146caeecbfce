import { render, screen } from "@testing-library/react";
import { App } from "./App";

test("renders the panel", () => {
  render(<App />);
  expect(screen.getByRole("main")).toBeTruthy();
});

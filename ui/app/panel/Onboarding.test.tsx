import { fireEvent, render, screen } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { EXAMPLE_NOTEBOOK_TREE, Onboarding } from "./Onboarding";

it("lays out the example notebook with two spaces per level", () => {
  expect(EXAMPLE_NOTEBOOK_TREE.split("\n")).toEqual([
    "your-notebook/",
    "  daily/",
    "    2026-04-18.md",
    "    2026-04-19.md",
    "  notes/",
    "    ideas.md",
    "    projects/",
    "      kelpa-roadmap.md",
  ]);
});

it("explains the notebook and starts the folder choice", () => {
  const onChooseFolder = vi.fn();
  const { container } = render(<Onboarding onChooseFolder={onChooseFolder} />);
  expect(container.querySelector(".empty-kicker")?.textContent).toBe("Welcome to kelpa");
  expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(
    "Choose one folder on your computer and kelpa turns it into a plain markdown notebook.",
  );
  expect(container.querySelector(".onboarding-state > p:not(.empty-kicker)")?.textContent).toBe(
    "Nothing is locked into a database. The first time you open a date, kelpa creates that day's file in daily/. Everything else lives in notes/, including folders you create yourself.",
  );
  const cards = [...container.querySelectorAll(".onboarding-step-card")].map((card) =>
    [...card.children].map((part) => part.textContent),
  );
  expect(cards).toEqual([
    ["1", "Pick a folder", "Choose any empty or existing directory."],
    ["2", "Daily notes", "One file per day, auto-created with the calendar arrows."],
    ["3", "Notes library", "Create folders inside notes/ and kelpa browses them."],
  ]);
  expect(container.querySelector(".onboarding-tree")?.textContent).toBe(EXAMPLE_NOTEBOOK_TREE);
  fireEvent.click(screen.getByRole("button", { name: "Choose notebook folder" }));
  expect(onChooseFolder).toHaveBeenCalledTimes(1);
});

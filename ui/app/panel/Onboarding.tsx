import type { ReactNode } from "react";

// The first-run screen: what kelpa does with a folder, and the button to pick one.

export const EXAMPLE_NOTEBOOK_TREE = [
  "your-notebook/",
  "  daily/",
  "    2026-04-18.md",
  "    2026-04-19.md",
  "  notes/",
  "    ideas.md",
  "    projects/",
  "      kelpa-roadmap.md",
].join("\n");

export function Onboarding({ onChooseFolder }: { onChooseFolder: () => void }) {
  return (
    <section className="empty-state onboarding-state" aria-label="Welcome">
      <p className="empty-kicker">Welcome to kelpa</p>
      <h1>Choose one folder on your computer and kelpa turns it into a plain markdown notebook.</h1>
      <p>
        Nothing is locked into a database. The first time you open a date, kelpa creates that day's file in{" "}
        <code>daily/</code>. Everything else lives in <code>notes/</code>, including folders you create yourself.
      </p>
      <div className="onboarding-grid">
        <OnboardingStep number={1} title="Pick a folder">
          Choose any empty or existing directory.
        </OnboardingStep>
        <OnboardingStep number={2} title="Daily notes">
          One file per day, auto-created with the calendar arrows.
        </OnboardingStep>
        <OnboardingStep number={3} title="Notes library">
          Create folders inside <code>notes/</code> and kelpa browses them.
        </OnboardingStep>
        <div className="onboarding-card onboarding-tree-card">
          <span className="field-label">Folder structure</span>
          <pre className="onboarding-tree">{EXAMPLE_NOTEBOOK_TREE}</pre>
        </div>
      </div>
      <div className="onboarding-actions">
        <button type="button" className="primary-button" onClick={onChooseFolder}>
          Choose notebook folder
        </button>
      </div>
    </section>
  );
}

function OnboardingStep({ number, title, children }: { number: number; title: string; children: ReactNode }) {
  return (
    <div className="onboarding-card onboarding-step-card">
      <span className="onboarding-step" aria-hidden="true">
        {number}
      </span>
      <h2 className="onboarding-card-title">{title}</h2>
      <p className="onboarding-card-copy">{children}</p>
    </div>
  );
}

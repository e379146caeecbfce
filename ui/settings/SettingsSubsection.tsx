import type { ReactNode } from "react";

// A disclosure that starts closed each time the panel mounts; the browser
// keeps its open state, so it needs none of ours.
export function SettingsSubsection({ label, children }: { label: string; children: ReactNode }) {
  return (
    <details className="settings-subsection">
      <summary className="settings-subsection-trigger">
        <span className="settings-label">{label}</span>
        <span className="settings-subsection-chevron" aria-hidden="true">
          ›
        </span>
      </summary>
      <div className="settings-subsection-content">{children}</div>
    </details>
  );
}

import type { ReactNode } from "react";

export function SettingsSection({
  ariaLabel,
  label,
  action,
  children,
}: {
  ariaLabel: string;
  label: string;
  action?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="settings-section" aria-label={ariaLabel}>
      <div className="settings-section-header">
        <span className="settings-label">{label}</span>
        {action}
      </div>
      <div className="settings-section-body">{children}</div>
    </section>
  );
}

const MINUTE_MS = 60_000;

// Built once: constructing a date formatter costs far more than using one.
const shortDate = new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" });

// "just now", "5m ago", "3h ago", "2d ago", then a short date such as "Apr 18".
// A time in the future (a clock moved back) also reads "just now".
export function formatRelativeTime(timeMs: number, nowMs: number = Date.now()): string {
  const minutes = Math.floor((nowMs - timeMs) / MINUTE_MS);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  if (days < 30) return `${days}d ago`;
  return shortDate.format(new Date(timeMs));
}

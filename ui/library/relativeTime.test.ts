import { formatRelativeTime } from "./relativeTime";

const NOW = Date.UTC(2026, 3, 18, 12, 0, 0);
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

test.each([
  ["a time in the future", -5 * MINUTE, "just now"],
  ["the same instant", 0, "just now"],
  ["59 seconds", 59 * SECOND, "just now"],
  ["60 seconds", 60 * SECOND, "1m ago"],
  ["59 minutes 59 seconds", 59 * MINUTE + 59 * SECOND, "59m ago"],
  ["60 minutes", 60 * MINUTE, "1h ago"],
  ["23 hours 59 minutes", 23 * HOUR + 59 * MINUTE, "23h ago"],
  ["24 hours", 24 * HOUR, "1d ago"],
  ["29 days", 29 * DAY, "29d ago"],
  ["29 days 23 hours", 29 * DAY + 23 * HOUR, "29d ago"],
])("%s ago reads %s", (_case, age, expected) => {
  expect(formatRelativeTime(NOW - age, NOW)).toBe(expected);
});

test("from 30 days on, the short date without a year", () => {
  const time = NOW - 30 * DAY;
  const expected = new Date(time).toLocaleDateString(undefined, { month: "short", day: "numeric" });
  expect(formatRelativeTime(time, NOW)).toBe(expected);
  expect(formatRelativeTime(time, NOW)).not.toMatch(/2026/);
});

test("years-old notes still show no year", () => {
  const time = Date.UTC(2019, 0, 7, 12);
  expect(formatRelativeTime(time, NOW)).not.toMatch(/2019/);
});

test("uses the current clock when no time is given", () => {
  expect(formatRelativeTime(Date.now() - 5 * MINUTE)).toBe("5m ago");
});

// Fixed to a zone with daylight saving, so the changes of 2026 fall inside
// the cases below. Node picks up a new TZ at the next date computation.
process.env.TZ = "America/New_York";

import { formatDayHeading, shiftDateKey, todayKey } from "./dates";

test("the zone is in force", () => {
  expect(new Date(2026, 2, 8, 12).getTimezoneOffset()).toBe(240);
  expect(new Date(2026, 2, 7, 12).getTimezoneOffset()).toBe(300);
});

test.each([
  ["2026-03-07", 1, "2026-03-08"],
  ["2026-03-08", 1, "2026-03-09"], // spring forward: a 23-hour day
  ["2026-03-09", -1, "2026-03-08"],
  ["2026-03-08", -1, "2026-03-07"],
  ["2026-11-01", 1, "2026-11-02"], // fall back: a 25-hour day
  ["2026-11-02", -1, "2026-11-01"],
  ["2026-11-01", -1, "2026-10-31"],
  ["2026-12-31", 1, "2027-01-01"],
  ["2028-02-28", 1, "2028-02-29"],
  ["2026-03-01", -1, "2026-02-28"],
  ["2026-04-18", 0, "2026-04-18"],
  ["2026-04-18", -400, "2025-03-14"],
])("shiftDateKey(%s, %d) is %s", (key, days, expected) => {
  expect(shiftDateKey(key, days)).toBe(expected);
});

test("stepping day by day through both changes visits every day once", () => {
  const seen: string[] = [];
  let key = "2026-01-01";
  while (key < "2027-01-01") {
    seen.push(key);
    key = shiftDateKey(key, 1);
  }
  expect(seen).toHaveLength(365);
  expect(new Set(seen).size).toBe(365);
  for (let i = seen.length - 1; i > 0; i--) expect(shiftDateKey(seen[i], -1)).toBe(seen[i - 1]);
});

test.each([
  ["2026-04-18", "Saturday, April 18"],
  ["2026-03-08", "Sunday, March 8"],
  ["2026-11-01", "Sunday, November 1"],
  ["2027-01-01", "Friday, January 1"],
])("formatDayHeading(%s) is %s", (key, expected) => {
  expect(formatDayHeading(key)).toBe(expected);
});

test.each([
  [new Date(2026, 2, 8, 0, 30), "2026-03-08"],
  [new Date(2026, 2, 8, 23, 59), "2026-03-08"],
  [new Date(2026, 10, 1, 23, 30), "2026-11-01"],
  [new Date(2026, 0, 5, 3, 0), "2026-01-05"],
])("todayKey at %s is %s", (now, expected) => {
  expect(todayKey(now)).toBe(expected);
});

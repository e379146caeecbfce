// Date keys name calendar days in local time ("yyyy-MM-dd"). All arithmetic is
// done on local calendar dates, never by adding milliseconds, so a
// daylight-saving change neither skips nor repeats a day.
import { addDays, format, isValid, parse } from "date-fns";

export const DATE_KEY_PATTERN = "yyyy-MM-dd";
const DAY_HEADING_PATTERN = "EEEE, MMMM d";

export function dateKeyOf(date: Date): string {
  return format(date, DATE_KEY_PATTERN);
}

export function todayKey(now: Date = new Date()): string {
  return dateKeyOf(now);
}

// Midnight local time of the key's calendar date.
export function parseDateKey(key: string): Date {
  return parse(key, DATE_KEY_PATTERN, new Date(2000, 0, 1));
}

export function shiftDateKey(key: string, days: number): string {
  const date = parseDateKey(key);
  if (!isValid(date)) return key;
  return dateKeyOf(addDays(date, days));
}

export function formatDayHeading(key: string): string {
  const date = parseDateKey(key);
  if (!isValid(date)) return key;
  return format(date, DAY_HEADING_PATTERN);
}

// "Tuesday, December 15, 2026": a day named in full, where it stands among
// other notes (a search's results).
export function formatFullDate(key: string): string {
  const date = parseDateKey(key);
  if (!isValid(date)) return key;
  return format(date, "EEEE, MMMM d, yyyy");
}

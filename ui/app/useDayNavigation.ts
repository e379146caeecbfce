// Walking the days on the daily screen: the header's arrows and Alt+Left /
// Alt+Right. Days up to tomorrow are reachable; on today the next-day button
// offers to plan tomorrow.
import { useCallback } from "react";
import { shiftDateKey, todayKey } from "../shared/dates";
import type { DayButtonsState } from "./AppHeader";
import type { Navigation } from "./useNavigation";

export interface DayNavigation {
  dayButtons: DayButtonsState;
  // Each answers whether it moved (the keys are taken only then).
  goPreviousDay: () => boolean;
  goNextDay: () => boolean;
  // Today, with the editor focused and nothing left to go back to.
  showToday: () => void;
}

export function useDayNavigation(nav: Pick<Navigation, "location" | "navigate">, hasNotebook: boolean): DayNavigation {
  const { screen, dailyDateKey } = nav.location;
  const today = todayKey();
  const onDailyScreen = hasNotebook && screen === "daily";
  const dayButtons = {
    canGoPrevious: onDailyScreen,
    canGoNext: onDailyScreen && dailyDateKey <= today,
    isPlanTomorrow: onDailyScreen && dailyDateKey === today,
  };
  const goPreviousDay = () => {
    if (!dayButtons.canGoPrevious) return false;
    nav.navigate("daily", { dailyDateKey: shiftDateKey(dailyDateKey, -1), pushHistory: false });
    return true;
  };
  const goNextDay = () => {
    if (!dayButtons.canGoNext) return false;
    nav.navigate("daily", { dailyDateKey: shiftDateKey(dailyDateKey, 1), pushHistory: false });
    return true;
  };
  const showToday = useCallback(() => {
    nav.navigate("daily", { dailyDateKey: todayKey(), focusEditor: true, pushHistory: false, resetHistory: true });
  }, [nav.navigate]);
  return { dayButtons, goPreviousDay, goNextDay, showToday };
}

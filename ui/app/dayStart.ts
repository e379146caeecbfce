// What today's note starts with, from the settings, as the native side takes
// it when it opens a day as today.
import type { DayStartChoice } from "../bridge/types";
import type { Settings } from "../shared/settings";

export function dayStartOf(settings: Pick<Settings, "dayTemplateNoteId" | "carryTasksToToday">): DayStartChoice {
  return { templatePath: settings.dayTemplateNoteId, carryTasks: settings.carryTasksToToday };
}

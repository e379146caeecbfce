#pragma once
// What a new day's note starts with: the user's template with its
// placeholders filled, and the tasks still open in the last day written.
// Plain text rules, no disk.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelpa::notes {

// The template's placeholders filled for the day `date_key` (a valid key):
//   {{date}}      2026-12-16
//   {{weekday}}   Wednesday
//   {{day}}       Wednesday, December 16, 2026
//   {{yesterday}} 2026-12-15
//   {{tomorrow}}  2026-12-17
// Spaces inside the braces are allowed ("{{ date }}"). Any other
// placeholder, {{tasks}} among them, is left as written.
std::string fill_day_placeholders(std::string_view template_text, std::string_view date_key);

// The open tasks of a day's note, each with its nested lines, in order and
// shifted left to the task's own indent, without line ends ("\r\n" or "\n")
// at the end. An open task is a bullet or numbered item starting "[ ] ".
// Checked tasks, and tasks in fenced or indented code or in quotes, stay.
std::vector<std::string> open_tasks_of(std::string_view note_text);

// The line a template marks the place for carried tasks with, alone on it.
inline constexpr std::string_view kTasksPlaceholder = "{{tasks}}";

// A new day's text: the filled template (or nothing) with the carried tasks
// on its {{tasks}} line, or after its text when it has none. A carried task
// that the template already holds as a task of its own is not added twice.
// The result takes the template's line ends ("\r\n" when it uses them).
std::string compose_day_start(const std::optional<std::string>& filled_template,
                              const std::vector<std::string>& tasks);

}  // namespace kelpa::notes

/*
 * Builds the text of a new day's note in three independent steps: filling the day placeholders of
 * a template, collecting the open tasks of an earlier note, and joining the two. Dates go through
 * a day count, so the neighbouring days and the weekday are plain arithmetic. Tasks are found by a
 * line scanner that keeps track of fences, indented code and lists. They come out joined with
 * "\n", and the joining step turns that into the template's line end. The helpers hand out views
 * into their input, which must outlive them.
 */
#include "notes/day_start.hpp"

#include <array>
#include <cstdio>
#include <set>

namespace kelpa::notes {

namespace {

struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the
// well-known era-based conversion, exact for every year a key can hold).
long days_from_civil(CivilDate date) {
  // Years are counted from March, which puts the leap day last, so January and February belong to
  // the year before. 1970-01-01 becomes year 1969, month 10, day-of-year 306, and the sum below
  // comes to 719468 - 719468 = 0.
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so a negative year is shifted first to round down; yoe then
  // stays within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned mp = static_cast<unsigned>(date.month + (date.month > 2 ? -3 : 9));
  const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(date.day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

CivilDate civil_from_days(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // The corrections take out leap days so that dividing by 365 gives the year. The last one
  // matters on the final day of an era: 146096 - 100 + 4 is 146000, which would give year 400; one
  // less gives 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe) + static_cast<int>(era * 400) + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// The key is already checked: four digits, two, two.
CivilDate parse_key(std::string_view key) {
  auto number = [&](std::size_t from, std::size_t to) {
    int value = 0;
    for (std::size_t i = from; i < to && i < key.size(); ++i) value = value * 10 + (key[i] - '0');
    return value;
  };
  // The parts are split at the dashes, not at fixed offsets, so "2024-5-1" reads as 2024, 5, 1 and
  // key_of pads it back to "2024-05-01". Both dashes must be there.
  const std::size_t first = key.find('-');
  const std::size_t second = key.find('-', first + 1);
  return {number(0, first), number(first + 1, second), number(second + 1, key.size())};
}

std::string key_of(CivilDate date) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
  return text.data();
}

// Starts with Thursday because day 0, 1970-01-01, was a Thursday.
constexpr std::array<const char*, 7> kWeekdays = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                  "Monday",   "Tuesday", "Wednesday"};
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// "\r" counts as white space here, so a line cut at "\n" from a CRLF text compares equal to its
// plain form.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> placeholder_value(std::string_view name, std::string_view date_key) {
  const CivilDate date = parse_key(date_key);
  const long days = days_from_civil(date);
  // The remainder of a negative count is negative, so 7 is added before the second remainder: day
  // -1 gives 6, Wednesday, for 1969-12-31.
  const char* weekday = kWeekdays[static_cast<std::size_t>(((days % 7) + 7) % 7)];
  if (name == "date") return key_of(date);
  if (name == "weekday") return std::string(weekday);
  if (name == "day") {
    // The year is written without padding here, "1" for year 0001, while key_of writes four
    // digits.
    return std::string(weekday) + ", " + kMonths[static_cast<std::size_t>(date.month - 1)] + " " +
           std::to_string(date.day) + ", " + std::to_string(date.year);
  }
  if (name == "yesterday") return key_of(civil_from_days(days - 1));
  if (name == "tomorrow") return key_of(civil_from_days(days + 1));
  // No value tells the caller to keep the braces as written. Names match by exact case, so "Date"
  // ends up here.
  return std::nullopt;
}

// A note's lines without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The "<=" lets a text ending in "\n" yield one last empty line, and an empty text yield one
  // empty line. compose_day_start counts on this when it looks for the last written line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

bool is_blank(std::string_view line) { return trim(line).empty(); }

// Columns of leading white space, a tab reaching the next multiple of four.
int indent_of(std::string_view line) {
  int columns = 0;
  for (char c : line) {
    if (c == ' ') ++columns;
    else if (c == '\t') columns += 4 - columns % 4;
    else break;
  }
  return columns;
}

std::string_view after_indent(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

// The line with up to `columns` columns of its indent taken away.
std::string_view dedented(std::string_view line, int columns) {
  int taken = 0;
  std::size_t i = 0;
  while (i < line.size() && taken < columns && (line[i] == ' ' || line[i] == '\t')) {
    // Tabs are measured as in indent_of, so a nested line keeps its depth relative to its task:
    // four spaces less two columns leave two.
    taken += line[i] == '\t' ? 4 - taken % 4 : 1;
    ++i;
  }
  return line.substr(i);
}

// The length of a list marker ("- ", "* ", "+ ", "12. ", "3) ") at the start
// of `text`, or 0 when it holds none.
std::size_t list_marker_length(std::string_view text) {
  if (text.size() >= 2 && (text[0] == '-' || text[0] == '*' || text[0] == '+') && text[1] == ' ') return 2;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // A number needs two more characters after it, which also keeps the reads below inside the text.
  // "12. x" gives 4; a tenth digit stands where the "." or ")" must be, so the result is 0.
  if (digits == 0 || digits + 1 >= text.size()) return 0;
  if ((text[digits] == '.' || text[digits] == ')') && text[digits + 1] == ' ') return digits + 2;
  return 0;
}

enum class TaskBox { none, open, checked };

TaskBox task_box(std::string_view item_text) {
  const auto first = item_text.find_first_not_of(' ');
  if (first == std::string_view::npos) return TaskBox::none;
  std::string_view box = item_text.substr(first);
  if (box.size() < 3 || box[0] != '[' || box[2] != ']') return TaskBox::none;
  // The box must end the text or be followed by white space: "[ ]" alone is a task, "[ ]no" is
  // not.
  if (box.size() > 3 && box[3] != ' ' && box[3] != '\t') return TaskBox::none;
  if (box[1] == ' ') return TaskBox::open;
  if (box[1] == 'x' || box[1] == 'X') return TaskBox::checked;
  return TaskBox::none;
}

// A code fence's character and length when the line opens one.
struct Fence {
  char mark = 0;
  std::size_t length = 0;
};

std::optional<Fence> fence_of(std::string_view text) {
  if (text.empty() || (text[0] != '`' && text[0] != '~')) return std::nullopt;
  std::size_t length = 0;
  while (length < text.size() && text[length] == text[0]) ++length;
  if (length < 3) return std::nullopt;
  return Fence{text[0], length};
}

// The closing line needs the same character, at least the opening length, and nothing after it.
// Four tildes are therefore not closed by three backticks, nor three backticks by "```js".
bool closes_fence(std::string_view text, const Fence& open) {
  const auto fence = fence_of(text);
  return fence && fence->mark == open.mark && fence->length >= open.length &&
         trim(text.substr(fence->length)).empty();
}

// A line that carries on the paragraph above it, however little indented
// (a wrapped line), rather than starting a block of its own.
bool is_lazy_continuation(std::string_view text) {
  if (text.empty()) return false;
  if (list_marker_length(text) != 0 || fence_of(text)) return false;
  const char first = text.front();
  if (first == '#' || first == '>' || first == '<' || first == '|') return false;
  // Rules ("---", "* * *") and underlines ("===") end the list.
  if (first == '-' || first == '*' || first == '_' || first == '=') {
    // Only a line made of this one character and white space is a rule or underline; "*soon* or
    // later" has other text and carries on the paragraph.
    const auto other = text.find_first_not_of(std::string(1, first) + " \t");
    if (other == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::string fill_day_placeholders(std::string_view template_text, std::string_view date_key) {
  std::string filled;
  filled.reserve(template_text.size());
  std::size_t pos = 0;
  while (pos < template_text.size()) {
    const std::size_t open = template_text.find("{{", pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = template_text.find("}}", open + 2);
    // An opening pair that is never closed ends the search, and the append after the loop copies
    // the rest unchanged.
    if (close == std::string_view::npos) break;
    const std::string_view inside = template_text.substr(open + 2, close - open - 2);
    // The text before the braces is copied whether or not the name is known, so both branches
    // below need to account only for what starts at `open`.
    filled.append(template_text.substr(pos, open - pos));
    // A brace pair spanning lines is no placeholder: its text stays.
    const auto value = inside.find('\n') == std::string_view::npos ? placeholder_value(trim(inside), date_key)
                                                                    : std::nullopt;
    if (value) {
      filled += *value;
      pos = close + 2;
    } else {
      // One brace on: "{{{date}}}" is a brace around a placeholder.
      filled += '{';
      pos = open + 1;
    }
  }
  filled.append(template_text.substr(pos));
  return filled;
}

std::vector<std::string> open_tasks_of(std::string_view note_text) {
  const auto lines = lines_of(note_text);
  std::vector<std::string> tasks;
  std::optional<Fence> fence;
  bool in_list = false;
  bool in_indented_code = false;
  // The start of the note counts as following a blank line, so an indented first line is code.
  bool after_blank = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string_view text = after_indent(line);
    // Fences are checked before everything else, since blank lines, quotes and markers inside one
    // mean nothing. An unclosed fence swallows the rest of the note.
    if (fence) {
      if (closes_fence(text, *fence)) fence.reset();
      continue;
    }
    if (is_blank(line)) {
      after_blank = true;
      continue;
    }
    const int indent = indent_of(line);
    const bool was_after_blank = after_blank;
    after_blank = false;
    // Blank lines were passed over above, so they don't end the code block; only a written line
    // with less than four columns does, and it is then read as usual.
    if (in_indented_code) {
      if (indent >= 4) continue;
      in_indented_code = false;
    }
    // Four columns of indent outside a list, after a blank line, make a code
    // block; inside a list they are the items' nested lines.
    if (indent >= 4 && !in_list && was_after_blank) {
      in_indented_code = true;
      continue;
    }
    if (auto opened = fence_of(text)) {
      fence = opened;
      continue;
    }
    if (text.front() == '>') {
      in_list = false;
      continue;
    }
    const std::size_t marker = list_marker_length(text);
    if (marker == 0) {
      // An indented line without a marker belongs to the item above and keeps the list going; one
      // at the margin ends it.
      if (indent == 0) in_list = false;
      continue;
    }
    // Set before the box is looked at, so that deep lines under plain or checked items count as
    // nested and not as code.
    in_list = true;
    // Only this one line is passed over, so open tasks nested under a checked or plain item are
    // still found by the next rounds.
    if (task_box(text.substr(marker)) != TaskBox::open) continue;

    // The task runs on while lines are blank or indented deeper than it,
    // and over wrapped lines straight after its text.
    std::size_t end = i + 1;
    std::size_t last_written = i;
    while (end < lines.size()) {
      const std::string_view next = lines[end];
      const bool nested = is_blank(next) || indent_of(next) > indent;
      // Wrapping needs a written line directly above: after a blank line, text that isn't indented
      // deeper starts a new paragraph and ends the task.
      const bool wrapped = !nested && last_written == end - 1 && is_lazy_continuation(after_indent(next));
      if (!nested && !wrapped) break;
      // Blank lines move `end` but not this, so blanks between nested lines are kept and trailing
      // ones are left out.
      if (!is_blank(next)) last_written = end;
      ++end;
    }
    std::string task;
    for (std::size_t j = i; j <= last_written; ++j) {
      if (j > i) task += '\n';
      task.append(dedented(lines[j], indent));
    }
    tasks.push_back(std::move(task));
    // Nested tasks were taken along, so scanning resumes after them and none is collected twice.
    // Trailing blank lines are read again and set after_blank.
    i = last_written;
  }
  return tasks;
}

std::string compose_day_start(const std::optional<std::string>& filled_template,
                              const std::vector<std::string>& tasks) {
  const std::string text = filled_template.value_or("");
  const std::string line_end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  // These views point into `text`, which must stay unchanged while the set is in use.
  std::set<std::string_view> template_lines;
  for (std::string_view line : lines_of(text)) template_lines.insert(trim(line));
  std::string carried;
  for (const std::string& task : tasks) {
    const std::string_view first_line = std::string_view(task).substr(0, task.find('\n'));
    // The first line alone decides, without its indent; a match leaves out the whole task with its
    // nested lines.
    if (template_lines.contains(trim(first_line))) continue;
    // Line ends go only between tasks, so `carried` has none at its end and each return below
    // supplies what its place needs.
    if (!carried.empty()) carried += line_end;
    for (char c : task) {
      if (c == '\n') carried += line_end;
      else carried += c;
    }
  }

  // The {{tasks}} line, alone on its line, takes the tasks (or goes).
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    if (trim(std::string_view(text).substr(start, end - start)) == kTasksPlaceholder) {
      if (carried.empty()) {
        // With nothing to carry, the line goes together with its line end, so no blank line is
        // left in its place.
        return text.substr(0, start) + (last ? "" : text.substr(end + 1));
      }
      std::size_t content_end = end;
      // The line's own "\r\n" stays behind the tasks. The placeholder's indent is replaced along
      // with it, and only the first such line is filled.
      if (content_end > start && text[content_end - 1] == '\r') --content_end;
      return text.substr(0, start) + carried + text.substr(content_end);
    }
    if (last) break;
    start = end + 1;
  }

  if (carried.empty()) return text;
  if (text.empty()) return carried + line_end;
  std::string composed = text;
  if (composed.back() != '\n') composed += line_end;
  // `composed` ends in "\n" here, so lines_of gives at least two lines, the last one empty; the
  // one before it is the last written line. "# Day\n" gets a blank line added, "# Day\n\n" does
  // not.
  if (!is_blank(lines_of(composed).rbegin()[1])) composed += line_end;
  return composed + carried + line_end;
}

}  // namespace kelpa::notes

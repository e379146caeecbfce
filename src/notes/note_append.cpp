/*
 * Turns captured text into a Markdown block and joins it to the end of a note, working on strings
 * alone. capture_block leaves bare "\n" between lines, and append_block relies on that when it
 * swaps each "\n" for the note's own line ending. Both split text with the same helper, which
 * hands out views into the caller's string.
 */
#include "notes/note_append.hpp"

#include <vector>

#include "base/unicode.hpp"

namespace kelpa::notes {

namespace {

constexpr std::string_view kOpenTask = "- [ ] ";

// The views point into `text`, which must outlive them. A final line break yields one more, empty
// line: "a\r\nb\n" gives "a", "b" and "". Empty text gives one empty line, so the result always
// has an entry.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool is_blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string_view without_trailing_blanks(std::string_view line) {
  const std::size_t end = line.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

// A list item that is a task, open or done: "- [ ] ", "* [x] ", "1. [ ] "...
bool is_task_item(std::string_view line) {
  const std::size_t indent = line.find_first_not_of(" \t");
  if (indent == std::string_view::npos) return false;
  line.remove_prefix(indent);
  std::size_t marker = 0;
  if (!line.empty() && (line[0] == '-' || line[0] == '*' || line[0] == '+')) {
    marker = 1;
  } else {
    while (marker < line.size() && line[marker] >= '0' && line[marker] <= '9') ++marker;
    // Digits that run to the end of the line, as in "12", are refused here before line[marker] is
    // read.
    if (marker == 0 || marker >= line.size() || (line[marker] != '.' && line[marker] != ')')) return false;
    ++marker;
  }
  line.remove_prefix(marker);
  // The box must end the line or be followed by a space or tab: "- [x]" and "- [x] done" are
  // tasks, "- [x]done" is not.
  return line.size() >= 4 && line[0] == ' ' && line[1] == '[' && (line[2] == ' ' || line[2] == 'x' || line[2] == 'X') &&
         line[3] == ']' && (line.size() == 4 || line[4] == ' ' || line[4] == '\t');
}

}  // namespace

std::string capture_block(std::string_view text, bool task) {
  std::vector<std::string_view> lines = split_lines(text);
  while (!lines.empty() && is_blank_line(lines.front())) lines.erase(lines.begin());
  while (!lines.empty() && is_blank_line(lines.back())) lines.pop_back();
  std::string block;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) block += '\n';
    const std::string_view line = without_trailing_blanks(lines[i]);
    if (!task) {
      block += line;
    } else if (i == 0) {
      block += kOpenTask;
      block += line;
    } else if (!line.empty()) {
      // Indented under the marker, a further line stays part of the item.
      block += "  ";
      block += line;
    }
  }
  return block;
}

std::string append_block(std::string_view note, std::string_view block) {
  // A single "\r\n" anywhere makes the whole addition use it; the note's existing lines are not
  // converted.
  const bool crlf = note.find("\r\n") != std::string_view::npos;
  const std::string_view eol = crlf ? "\r\n" : "\n";
  std::string converted;
  for (char c : block) {
    if (c == '\n') converted += eol;
    else converted += c;
  }
  // Returning here also protects the code below: note.back() needs a character, and last_written
  // needs a line that is not blank.
  if (is_blank(note)) return converted + std::string(eol);

  const bool ends_with_break = note.back() == '\n';
  std::string text(note);
  // The note's last lines: the last written one, and whether a blank line
  // already follows it.
  std::vector<std::string_view> lines = split_lines(note);
  // Drops the empty entry split_lines adds after a final break. Kept, it would count as a blank
  // line, and "Earlier\n" would get no separator.
  if (ends_with_break) lines.pop_back();
  std::size_t trailing_blank = 0;
  while (trailing_blank < lines.size() && is_blank_line(lines[lines.size() - 1 - trailing_blank])) ++trailing_blank;
  const std::string_view last_written = lines[lines.size() - 1 - trailing_blank];

  if (!ends_with_break) text += eol;
  // The block may have several lines, but is_task_item looks only at its start, so its first line
  // decides.
  const bool joins_task_list = trailing_blank == 0 && is_task_item(block) && is_task_item(last_written);
  // For "Earlier" and "Hello", the first break ends the line and this one makes the blank line:
  // "Earlier\n\nHello".
  if (!joins_task_list && trailing_blank == 0) text += eol;
  text += converted;
  if (ends_with_break) text += eol;
  return text;
}

}  // namespace kelpa::notes

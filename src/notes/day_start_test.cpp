// What a new day starts with: which tasks of the last day written are still
// open, how a template's placeholders are filled, and how the two meet.
#include "notes/day_start.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kelpa::notes {
namespace {

using Tasks = std::vector<std::string>;

// One note and the tasks expected from it, in note order. Lines inside a task are joined with "\n"
// even when the note uses "\r\n".
struct TaskCase {
  const char* name;
  std::string note;
  Tasks open;
};

// The whole list is compared in each case, so a missing, extra or reordered task fails as well as
// a wrong text.
TEST(OpenTasks, AreTheOpenItemsWithTheirNestedLines) {
  // Some cases hang on indent. Under "- groceries" the milk task sits at column 2, so its nested
  // line drops from four spaces to two, and the eggs line, at the same column, ends it. "about the
  // lease" has no indent but follows the task directly, so it counts as wrapped. Four spaces make
  // code after "text" and a blank line, yet a nested task below "- [ ] a". In the tilde case the
  // three backticks don't close the fence, so the line after them is still code.
  const std::vector<TaskCase> cases = {
      {"plain open and checked", "- [ ] call Ana\n- [x] pay rent\n- [X] book train\n", {"- [ ] call Ana"}},
      {"other bullets and spacing", "* [ ] star\n+ [ ] plus\n-  [ ] two spaces\n- [ ]\n", {"* [ ] star", "+ [ ] plus", "-  [ ] two spaces", "- [ ]"}},
      {"not tasks", "- [] no box\n- [ ]no space\n[ ] no bullet\n-[ ] no space after dash\n- [-] other\n", {}},
      {"nested lines come along",
       "- [ ] plan trip\n  - [ ] flights\n  - [x] hotel\n  notes on it\n\n  second paragraph\n- [x] done\n",
       {"- [ ] plan trip\n  - [ ] flights\n  - [x] hotel\n  notes on it\n\n  second paragraph"}},
      {"a wrapped line comes along", "- [ ] call Ana\nabout the lease\n  and the keys\n- [x] b\nc\n",
       {"- [ ] call Ana\nabout the lease\n  and the keys"}},
      {"a blank line, heading, rule or quote ends it",
       "- [ ] a\n\npara\n- [ ] b\n# H\n- [ ] c\n---\n- [ ] d\n> q\n- [ ] e\n```\n- [ ] f\n```\n",
       {"- [ ] a", "- [ ] b", "- [ ] c", "- [ ] d", "- [ ] e"}},
      {"trailing blank lines stay behind", "- [ ] a\n\n\nafter\n", {"- [ ] a"}},
      {"a nested task keeps its place when its parent is no task",
       "- groceries\n  - [ ] milk\n    - organic\n  - [x] eggs\n", {"- [ ] milk\n  - organic"}},
      {"an open task under a checked one", "- [x] report\n    1. [ ] appendix\n", {"1. [ ] appendix"}},
      {"under headings", "# Work\n- [ ] email\n\n## Home\n\n- [ ] dishes\n- [x] laundry\n", {"- [ ] email", "- [ ] dishes"}},
      {"numbered tasks", "1. [ ] first\n2. [x] second\n10) [ ] tenth\n", {"1. [ ] first", "10) [ ] tenth"}},
      {"fenced code", "```\n- [ ] in code\n```\n~~~~md\n- [ ] tilde\n```\n- [ ] still code\n~~~~\n- [ ] after\n",
       {"- [ ] after"}},
      {"an unclosed fence runs to the end", "```\n- [ ] never\n", {}},
      {"indented code", "text\n\n    - [ ] code\n    more code\n\n- [ ] real\n", {"- [ ] real"}},
      {"indented code at the start", "    - [ ] code\n", {}},
      {"tab-indented code", "para\n\n\t- [ ] code\n", {}},
      {"quotes", "> - [ ] quoted\n> > - [ ] deeper\n  > - [ ] indented quote\n- [ ] mine\n", {"- [ ] mine"}},
      {"CRLF", "# Day\r\n- [ ] one\r\n  detail\r\n- [x] two\r\n- [ ] three\r\n", {"- [ ] one\n  detail", "- [ ] three"}},
      {"no trailing newline", "- [x] a\n- [ ] last", {"- [ ] last"}},
      {"only checked tasks", "- [x] a\n- [X] b\n", {}},
      {"empty and blank", " \n\t\n", {}},
      {"an indented task of a list after a paragraph", "Today:\n- [ ] a\n    - [ ] deep\n", {"- [ ] a\n    - [ ] deep"}},
  };
  for (const auto& c : cases) {
    // An EXPECT lets the remaining cases run after a failure, and the name tells which one it was.
    EXPECT_EQ(open_tasks_of(c.note), c.open) << c.name;
  }
}

// The expected text holds for the single day that the loop below passes in.
struct TemplateCase {
  const char* name;
  std::string template_text;
  std::string filled;
};

// Whatever isn't a known name must come out byte for byte, which covers other letter case, empty
// braces, unclosed braces and pairs that span lines.
TEST(DayPlaceholders, FillTheDayAndLeaveOthersAsWritten) {
  // In "{{{date}}}" the first try reads the name as "{date" and fails; the search then moves on by
  // one brace and finds "date", leaving one brace on each side. The spanning case shows that a
  // failed pair doesn't stop a later one from being filled.
  const std::vector<TemplateCase> cases = {
      {"date", "# {{date}}\n", "# 2026-12-16\n"},
      {"weekday", "{{weekday}}", "Wednesday"},
      {"day as the header writes it, with the year", "## {{day}}", "## Wednesday, December 16, 2026"},
      {"yesterday and tomorrow", "[[{{yesterday}}]] [[{{tomorrow}}]]", "[[2026-12-15]] [[2026-12-17]]"},
      {"spaces inside the braces", "{{ date }} {{\tweekday }}", "2026-12-16 Wednesday"},
      {"repeated", "{{date}}{{date}}", "2026-12-162026-12-16"},
      {"unknown placeholders stay", "{{mood}} {{Date}} {{}} {{tasks}}", "{{mood}} {{Date}} {{}} {{tasks}}"},
      {"braces around a placeholder", "{{{date}}}", "{2026-12-16}"},
      {"unclosed", "{{date", "{{date"},
      {"spanning lines", "{{da\nte}} {{date}}", "{{da\nte}} 2026-12-16"},
      {"no placeholders, CRLF kept", "# Day\r\n\r\n- [ ] water plants\r\n", "# Day\r\n\r\n- [ ] water plants\r\n"},
      {"UTF-8 around", "Über {{weekday}} ✓", "Über Wednesday ✓"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_day_placeholders(c.template_text, "2026-12-16"), c.filled) << c.name;
  }
}

// Weekday, day before and day after are asked for together, so each case runs the date conversion
// in both directions.
TEST(DayPlaceholders, CountDaysAcrossMonthsYearsAndLeapDays) {
  // The day before March 1 is the 29th in 2000 and the 28th in 1900, by the century rule.
  // 1969-12-31 is day -1, where a plain remainder would give a negative weekday index. Year 1 is
  // printed as "1" in the long form but padded to four digits in keys, and its day before falls in
  // year 0.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"2024-02-29", "Thursday, February 29, 2024 2024-02-28 2024-03-01"},
      {"2023-12-31", "Sunday, December 31, 2023 2023-12-30 2024-01-01"},
      {"2000-03-01", "Wednesday, March 1, 2000 2000-02-29 2000-03-02"},
      {"1900-03-01", "Thursday, March 1, 1900 1900-02-28 1900-03-02"},
      {"1969-12-31", "Wednesday, December 31, 1969 1969-12-30 1970-01-01"},
      {"0001-01-01", "Monday, January 1, 1 0000-12-31 0001-01-02"},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(fill_day_placeholders("{{day}} {{yesterday}} {{tomorrow}}", key), expected) << key;
  }
}

// No template and an empty template are separate inputs, though both give the tasks alone. The
// template is taken as already filled, so {{tasks}} is the only mark left to act on.
struct StartCase {
  const char* name;
  std::optional<std::string> filled_template;
  Tasks tasks;
  std::string start;
};

// The results are compared with their line ends, since the blank line before the tasks and the
// ending after them differ from case to case.
TEST(DayStart, PutsTheTasksWhereTheTemplateSays) {
  // Tasks put on a {{tasks}} line take over that line's ending: at the very end of a template
  // without one, none is added. Tasks put after the text get a line end of their own and one blank
  // line before them, unless the template already ends in a blank line. The watering task is in
  // the template, so only the call is carried. In the CRLF case the "\n" inside the task becomes
  // "\r\n" too.
  const std::vector<StartCase> cases = {
      {"nothing at all", std::nullopt, {}, ""},
      {"tasks alone", std::nullopt, {"- [ ] a", "- [ ] b\n  detail"}, "- [ ] a\n- [ ] b\n  detail\n"},
      {"template alone", "# Day\n", {}, "# Day\n"},
      {"after the template's text", "# Day\n\nNotes", {"- [ ] a"}, "# Day\n\nNotes\n\n- [ ] a\n"},
      {"after a template ending in a blank line", "# Day\n\n", {"- [ ] a"}, "# Day\n\n- [ ] a\n"},
      {"on the tasks line", "# Day\n## Tasks\n{{tasks}}\n## Notes\n", {"- [ ] a", "1. [ ] b"},
       "# Day\n## Tasks\n- [ ] a\n1. [ ] b\n## Notes\n"},
      {"the tasks line, indented, at the end", "## Tasks\n  {{tasks}}", {"- [ ] a"}, "## Tasks\n- [ ] a"},
      {"the tasks line goes when nothing is open", "## Tasks\n{{tasks}}\n## Notes\n", {}, "## Tasks\n## Notes\n"},
      {"the tasks line inside text is no mark", "see {{tasks}}\n", {"- [ ] a"}, "see {{tasks}}\n\n- [ ] a\n"},
      {"a template with tasks of its own takes none twice", "## Daily\n- [ ] water plants\n{{tasks}}\n",
       {"- [ ] water plants", "- [ ] call Ana"}, "## Daily\n- [ ] water plants\n- [ ] call Ana\n"},
      {"CRLF template", "# Day\r\n{{tasks}}\r\nend\r\n", {"- [ ] a\n  b"}, "# Day\r\n- [ ] a\r\n  b\r\nend\r\n"},
      {"CRLF template without a mark", "# Day\r\n", {"- [ ] a"}, "# Day\r\n\r\n- [ ] a\r\n"},
      {"an empty template", "", {"- [ ] a"}, "- [ ] a\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compose_day_start(c.filled_template, c.tasks), c.start) << c.name;
  }
}

}  // namespace
}  // namespace kelpa::notes

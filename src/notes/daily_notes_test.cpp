// Daily notes: the first visit creates the day's empty note, later visits
// read it unchanged, and a bad date or folder creates nothing. Opened as
// today, a new or still-empty day starts from the template and the tasks
// left open in the last day written, and no other file changes.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "notes/note_version.hpp"
#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using testing::read_file;
using testing::write_file;

using DailyNotes = NotebookTest;

TEST_F(DailyNotes, FirstVisitCreatesAnEmptyDailyNote) {
  const auto note = open_daily_note((dir_ / "nb").string(), "2024-05-01");
  ASSERT_TRUE(note.ok()) << note.error();
  const fs::path file = dir_ / "nb/daily/2024-05-01.md";
  EXPECT_EQ(note->id, "2024-05-01");
  // The title is made from the file name with its dashes turned into spaces; the id keeps them.
  EXPECT_EQ(note->title, "2024 05 01");
  EXPECT_EQ(note->file_path, file.string());
  EXPECT_EQ(note->relative_path, "2024-05-01.md");
  EXPECT_EQ(note->directory, "daily");
  EXPECT_EQ(note->kind, "daily");
  EXPECT_EQ(note->content, "");
  EXPECT_EQ(note->updated_at_ms, mtime_ms(file));
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  // The day's file is the single entry, so creating it left no helper file in the folder.
  EXPECT_EQ(names_in(dir_ / "nb/daily"), std::vector<std::string>{"2024-05-01.md"});
}

TEST_F(DailyNotes, OpeningAnExistingDayChangesNothing) {
  const fs::path file = dir_ / "nb/daily/2024-02-29.md";
  write_file(file, "# Leap day\n");
  // An old modification time makes a rewrite visible even if it would put back the same text.
  set_old_mtime(file);
  const auto note = open_daily_note((dir_ / "nb").string(), "2024-02-29");
  ASSERT_TRUE(note.ok()) << note.error();
  EXPECT_EQ(note->content, "# Leap day\n");
  EXPECT_EQ(note->updated_at_ms, 1600000000000u);
  EXPECT_EQ(mtime_ms(file), 1600000000000u);
  EXPECT_EQ(read_file(file), "# Leap day\n");
}

TEST_F(DailyNotes, TrimmedAndLinkedRootsGiveCanonicalPaths) {
  fs::create_directories(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "link");
  // Three spellings of one folder: surrounding blanks are trimmed, the link is followed, and
  // "link/../real/." is reduced to its plain form. Notes opened through different spellings
  // therefore share one file path.
  for (const std::string& root : {"  " + (dir_ / "real").string() + " \n", (dir_ / "link").string(),
                                 (dir_ / "link/../real/.").string()}) {
    const auto note = open_daily_note(root, "2024-05-01");
    ASSERT_TRUE(note.ok()) << note.error();
    EXPECT_EQ(note->file_path, (dir_ / "real/daily/2024-05-01.md").string()) << root;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
}

TEST_F(DailyNotes, InvalidDateKeysCreateNothingBelowTheRoot) {
  const fs::path root = dir_ / "nb";
  // The first four have the right shape but name no real day: 2023 is no leap year, there is no
  // month 13 or 0, and April has 30 days. The others carry an extension, blanks, separators, extra
  // digits or a sign, which must not reach a file name.
  for (const char* key : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-05-01.md", "",
                          " 2024-05-01", "2024-05-01 ", "2024/05/01", "../2024-05-01", "2024-05-01/x",
                          "20245-05-01", "2024-005-01", "+2024-05-01", "x"}) {
    EXPECT_EQ(outcome(open_daily_note(root.string(), key)), "That daily note date is invalid.") << key;
  }
  // The root is prepared before the date is checked, but the daily folder after it. So the root
  // exists here and is still empty.
  ASSERT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(names_in(root).empty());
}

TEST_F(DailyNotes, EmptyRootIsReportedBeforeTheDate) {
  // A no-break space counts as blank too, so the second root is empty once trimmed.
  for (const char* root : {"", " \t\u00A0"}) {
    // The date is wrong as well; the message shows that the root is checked first.
    EXPECT_EQ(outcome(open_daily_note(root, "not a date")), "Choose a notebook folder before opening notes.");
  }
}

TEST_F(DailyNotes, NonUtf8DailyNoteIsRefusedAndKept) {
  const fs::path file = dir_ / "nb/daily/2024-05-01.md";
  // 0xE9 opens a three-byte UTF-8 sequence, but a space follows it, and 0xFF is not valid
  // anywhere.
  const std::string bytes = "caf\xE9 \xFF\n";
  write_file(file, bytes);
  set_old_mtime(file);
  // The file exists, so no create is tried, and the failed read returns before the step that could
  // fill the day. The bytes stay as they were.
  EXPECT_EQ(outcome(open_daily_note((dir_ / "nb").string(), "2024-05-01")),
            "Couldn't read the note: stream did not contain valid UTF-8");
  EXPECT_EQ(read_file(file), bytes);
  EXPECT_EQ(mtime_ms(file), 1600000000000u);
}

TEST_F(DailyNotes, DailyFolderBlockedByAFile) {
  write_file(dir_ / "nb/daily", "not a folder");
  // Error 17 is EEXIST: the name is taken by something that is not a folder.
  EXPECT_EQ(outcome(open_daily_note((dir_ / "nb").string(), "2024-05-01")),
            "Couldn't prepare the folder: File exists (os error 17)");
}

// Opening 2026-12-16 (a Wednesday) as today with tasks carried, over the
// days on disk; every other day's file stays byte for byte and keeps its
// modification time.
struct CarryCase {
  const char* name;
  // Maps a file name below daily, without ".md", to its text. A key with a slash makes a folder:
  // "2026-12-15.md/x" puts x.md inside a folder named like a day.
  std::map<std::string, std::string> days;
  // The full text expected in the file for 2026-12-16, empty when nothing is carried.
  std::string today;
};

TEST_F(DailyNotes, TodayTakesTheOpenTasksOfTheLastDayWritten) {
  // The search goes from the newest earlier day back and stops at the first one with text. With
  // 2026-12-15 holding just blanks and 2026-12-14 empty, the task comes from 2026-12-13. A day
  // holding only checked tasks does stop it, so "stale" is not brought back. "2026-12-15 copy" and
  // "notes" are no date keys, and 2026-12-17 sorts after today. Carried text gets plain line feeds
  // and a final newline.
  const std::vector<CarryCase> cases = {
      {"yesterday's open task, not its checked one",
       {{"2026-12-15", "# Tue\n- [ ] call Ana\n- [x] pay rent\n"}},
       "- [ ] call Ana\n"},
      {"a gap of several days reaches back to Friday",
       {{"2026-12-11", "- [ ] send invoice\n  to Bo\n"}, {"2026-12-04", "- [ ] older\n"}},
       "- [ ] send invoice\n  to Bo\n"},
      {"a missing day between and days only looked at",
       {{"2026-12-13", "- [ ] plan\n"}, {"2026-12-14", ""}, {"2026-12-15", " \n\t\n"}},
       "- [ ] plan\n"},
      {"the last day written holds only checked tasks",
       {{"2026-12-13", "- [ ] stale\n"}, {"2026-12-15", "- [x] done\n"}},
       ""},
      {"a task carried yesterday comes from yesterday only",
       {{"2026-12-14", "- [ ] a\n- [ ] b\n"}, {"2026-12-15", "- [ ] a\n- [x] b\n"}},
       "- [ ] a\n"},
      {"later days and other files are no earlier day",
       {{"2026-12-17", "- [ ] tomorrow's\n"}, {"2026-12-15 copy", "- [ ] copy\n"}, {"notes", "- [ ] x\n"},
        {"2026-12-14", "- [ ] real\n"}},
       "- [ ] real\n"},
      {"no earlier day at all", {}, ""},
      {"a folder with a day's name is no day", {{"2026-12-15.md/x", "- [ ] inside\n"}, {"2026-12-14", "- [ ] real\n"}},
       "- [ ] real\n"},
      {"CRLF and no trailing newline", {{"2026-12-15", "- [ ] a\r\n  b\r\n- [ ] c"}}, "- [ ] a\n  b\n- [ ] c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a root of its own, named after it, so days from one case can't become the
    // last written day of another.
    const fs::path root = dir_ / c.name;
    for (const auto& [key, text] : c.days) {
      write_file(root / "daily" / (key + ".md"), text);
      set_old_mtime(root / "daily" / (key + ".md"));
    }
    // No template but carry_tasks set: that alone makes the call count as opening today.
    const auto note = open_daily_note(root.string(), "2026-12-16", std::nullopt, true);
    ASSERT_TRUE(note.ok()) << note.error();
    EXPECT_EQ(note->content, c.today);
    EXPECT_EQ(read_file(root / "daily/2026-12-16.md"), c.today);
    // A notice explains a template that could not be used; none was asked for here.
    EXPECT_EQ(note->start_notice, "");
    for (const auto& [key, text] : c.days) {
      EXPECT_EQ(read_file(root / "daily" / (key + ".md")), text) << key;
      // The tasks are copied and not moved, so the day they come from must not be written at all.
      EXPECT_EQ(mtime_ms(root / "daily" / (key + ".md")), 1600000000000u) << key;
    }
  }
}

struct TemplateDayCase {
  const char* name;
  // Relative to the library's notes folder, with or without ".md".
  std::optional<std::string> template_path;
  // Text of 2026-12-15; when empty, that file is not created.
  std::string day_before;
  std::string today;
  std::string notice;
};

TEST_F(DailyNotes, TodayStartsFromTheTemplate) {
  const std::string missing = "The template note \u201Cgone\u201D could not be found. It may have been moved or "
                              "deleted, so today started without it.";
  // "{{mood}}" is no known placeholder and stays as typed. In the tasks template the carried task
  // takes the place of the "{{tasks}}" line, below the template's own "water plants". A template
  // that can't be used does not fail the call: the day still opens, still takes its tasks, and the
  // notice says why the template is absent. The path through "../daily" names a day that does
  // exist on disk, yet it is reported as not found and "secret" stays out of the new day.
  const std::vector<TemplateDayCase> cases = {
      {"placeholders filled", "templates/day", "", "# Wednesday, December 16, 2026\n2026-12-16 {{mood}}\n", ""},
      {"by its relative path", "templates/day.md", "", "# Wednesday, December 16, 2026\n2026-12-16 {{mood}}\n", ""},
      {"tasks on its tasks line", "templates/tasks", "- [ ] call Ana\n- [x] rent\n",
       "## Tasks\n- [ ] water plants\n- [ ] call Ana\n## Notes\n", ""},
      {"a missing template: without it, tasks still come", "gone", "- [ ] call Ana\n", "- [ ] call Ana\n",
       missing},
      {"a missing template and nothing open: empty", "gone", "", "", missing},
      {"a path leaving the library is no template", "../daily/2026-12-15", "secret\n", "",
       "The template note \u201C../daily/2026-12-15\u201D could not be found. It may have been moved or deleted, "
       "so today started without it."},
      {"a folder is no template", "templates", "", "",
       "The template note \u201Ctemplates\u201D could not be found. It may have been moved or deleted, so today "
       "started without it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = dir_ / c.name;
    write_file(root / "notes/templates/day.md", "# {{day}}\n{{date}} {{mood}}\n");
    write_file(root / "notes/templates/tasks.md", "## Tasks\n- [ ] water plants\n{{tasks}}\n## Notes\n");
    // With ".md" added, the path "templates" leads to this folder. It exists, so it is the check
    // for a regular file that turns it down.
    fs::create_directories(root / "notes/templates.md");
    if (!c.day_before.empty()) write_file(root / "daily/2026-12-15.md", c.day_before);
    const auto note = open_daily_note(root.string(), "2026-12-16", c.template_path, true);
    ASSERT_TRUE(note.ok()) << note.error();
    EXPECT_EQ(note->content, c.today);
    EXPECT_EQ(read_file(root / "daily/2026-12-16.md"), c.today);
    // Compared in the successful cases too, where the notice has to be empty.
    EXPECT_EQ(note->start_notice, c.notice);
  }
}

TEST_F(DailyNotes, DaysOnlyLookedAtStayEmptyUntilOpenedAsToday) {
  const fs::path root = dir_ / "nb";
  write_file(root / "notes/day.md", "# {{date}}\n");
  write_file(root / "daily/2026-12-15.md", "- [ ] carry me\n");
  // Browsing there, without today's choices, creates the day empty.
  for (const char* key : {"2026-12-16", "2026-12-14"}) {
    // With neither template nor tasks requested, a missing day is created empty even though a
    // template and an open task are at hand.
    const auto looked = open_daily_note(root.string(), key);
    ASSERT_TRUE(looked.ok()) << looked.error();
    EXPECT_EQ(looked->content, "");
    EXPECT_EQ(read_file(root / "daily" / (std::string(key) + ".md")), "");
  }
  // The next day, it is today, and still empty: filled now, and once.
  for (int visit = 0; visit < 2; ++visit) {
    // The first visit finds a blank file and replaces it with the composed text. The second finds
    // text and skips the filling, so the task is not added twice.
    const auto today = open_daily_note(root.string(), "2026-12-16", "day", true);
    ASSERT_TRUE(today.ok()) << today.error();
    // This template has no "{{tasks}}" line, so the tasks follow its text after a blank line.
    EXPECT_EQ(today->content, "# 2026-12-16\n\n- [ ] carry me\n");
    // The first visit must answer the version of the filled file, not that of the empty one it
    // read before, or the next save would be taken for a conflict.
    EXPECT_EQ(today->version, current_note_version(root / "daily/2026-12-16.md"));
  }
  EXPECT_EQ(read_file(root / "daily/2026-12-16.md"), "# 2026-12-16\n\n- [ ] carry me\n");
  // This day was only browsed to; filling today leaves it empty.
  EXPECT_EQ(read_file(root / "daily/2026-12-14.md"), "");
  EXPECT_EQ(read_file(root / "daily/2026-12-15.md"), "- [ ] carry me\n");
}

TEST_F(DailyNotes, TodayWithTextIsNeverFilled) {
  const fs::path root = dir_ / "nb";
  write_file(root / "notes/day.md", "# {{date}}\n");
  write_file(root / "daily/2026-12-15.md", "- [ ] carry me\n");
  write_file(root / "daily/2026-12-16.md", "typed\n");
  // The old time would change if the day were written again, even with the same text.
  set_old_mtime(root / "daily/2026-12-16.md");
  // Template and open task are both available, so the text already in the day is the one thing
  // that prevents the filling.
  const auto today = open_daily_note(root.string(), "2026-12-16", "day", true);
  ASSERT_TRUE(today.ok()) << today.error();
  EXPECT_EQ(today->content, "typed\n");
  EXPECT_EQ(mtime_ms(root / "daily/2026-12-16.md"), 1600000000000u);
}

TEST_F(DailyNotes, NoChoicesKeepTheEmptyDay) {
  // An open task on the day before shows that the empty result comes from the choices and not from
  // a lack of tasks.
  const fs::path root = dir_ / "nb";
  write_file(root / "daily/2026-12-15.md", "- [ ] stays\n");
  const auto today = open_daily_note(root.string(), "2026-12-16", std::nullopt, false);
  ASSERT_TRUE(today.ok()) << today.error();
  EXPECT_EQ(today->content, "");
  // The file itself is checked as well as the answer: it is created, but with no bytes in it.
  EXPECT_EQ(fs::file_size(root / "daily/2026-12-16.md"), 0u);
}

}  // namespace
}  // namespace kelpa::notes

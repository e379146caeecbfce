// Adding to a day's note on disk: the day is made when missing, the text
// lands after what is there, and nothing is added when there is nothing to
// add or the folder cannot be written.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "notes/date_key.hpp"
#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"
#include "notes/note_version.hpp"
#include "testing/programs.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using testing::read_file;
using testing::write_file;

using DailyAppend = NotebookTest;

// Two appends in a row to a day that already has text. The second one has to read what the first
// one wrote, otherwise "Call the bank" would be lost.
TEST_F(DailyAppend, AddsToTheDayAndAnswersTheNoteAsWritten) {
  const fs::path file = root_ / "daily/2026-12-15.md";
  write_file(file, "# Tuesday\n\nEarlier\n");
  const auto first = append_daily_note(root(), "2026-12-15", "Call the bank\n", false);
  ASSERT_TRUE(first.ok()) << first.error();
  const auto second = append_daily_note(root(), "2026-12-15", "pay rent", true);
  ASSERT_TRUE(second.ok()) << second.error();
  // A blank line separates each added block from the text before it, and the task flag puts "- [ ]
  // " in front. "pay rent" was passed without a newline and still ends with one.
  EXPECT_EQ(read_file(file), "# Tuesday\n\nEarlier\n\nCall the bank\n\n- [ ] pay rent\n");
  EXPECT_EQ(second->content, read_file(file));
  EXPECT_EQ(second->file_path, file.string());
  // The answered version has to be that of the file after the append; the older one would make the
  // caller's next checked save look like a conflict.
  EXPECT_EQ(second->version, current_note_version(file));
  EXPECT_EQ(second->kind, "daily");
}

TEST_F(DailyAppend, WithoutADateAddsToToday) {
  const auto note = append_daily_note(root(), std::nullopt, "first thing", false);
  ASSERT_TRUE(note.ok()) << note.error();
  // The day starts out empty, so the block stands alone with no blank line above it.
  EXPECT_EQ(read_file(root_ / "daily" / (today_date_key() + ".md")), "first thing\n");
}

TEST_F(DailyAppend, RefusesWhatCannotBeAdded) {
  struct Case {
    std::string folder;
    std::optional<std::string> day;
    std::string text;
    // Empty when the call has to fail but its wording is not checked.
    std::string message;
  };
  // Blank text is refused before the folder is touched. The thirtieth of February has the right
  // shape but is no real day, and "../" would lead out of the daily folder if the key were used as
  // a file name.
  const Case cases[] = {
      {root(), "2026-12-15", " \n\t", "There is nothing to add: the text is empty."},
      {root(), "2026-02-30", "text", "That daily note date is invalid."},
      {root(), "../2026-12-15", "text", "That daily note date is invalid."},
      {"", "2026-12-15", "text", ""},
  };
  for (const Case& c : cases) {
    const auto note = append_daily_note(c.folder, c.day, c.text, false);
    ASSERT_FALSE(note.ok()) << c.folder << " " << c.day.value_or("");
    if (!c.message.empty()) {
      EXPECT_EQ(note.error(), c.message);
    }
  }
  // Nothing was made for the refused calls.
  EXPECT_FALSE(fs::exists(root_ / "daily/2026-12-15.md"));
}

TEST_F(DailyAppend, AReadOnlyDayIsReportedAndLeftAsItWas) {
  const fs::path file = root_ / "daily/2026-12-15.md";
  write_file(file, "kept\n");
  // The folder loses its write permission, not the file: the new text arrives as a temporary file
  // that is renamed over the note, and both steps need write access to the folder. Read and search
  // stay, so the day can still be opened.
  fs::permissions(root_ / "daily", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Permission bits do not hold back root, so the append runs in an unprivileged child and its
  // outcome comes back as text.
  const std::string answer = testing::run_in_child(
      [&] { return outcome(append_daily_note(root(), "2026-12-15", "more", false)); }, {.unprivileged = true});
  // Write access returns before the checks, so a failing one can't leave behind a folder whose
  // files can't be deleted.
  fs::permissions(root_ / "daily", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                       fs::perms::others_exec);
  EXPECT_NE(answer, "ok");
  EXPECT_NE(answer.find("Permission denied"), std::string::npos) << answer;
  EXPECT_EQ(read_file(file), "kept\n");
}

}  // namespace
}  // namespace kelpa::notes

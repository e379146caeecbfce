// Daily notes: the first visit creates the day's empty note, later visits
// read it unchanged, and a bad date or folder creates nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  EXPECT_EQ(note->title, "2024 05 01");
  EXPECT_EQ(note->file_path, file.string());
  EXPECT_EQ(note->relative_path, "2024-05-01.md");
  EXPECT_EQ(note->directory, "daily");
  EXPECT_EQ(note->kind, "daily");
  EXPECT_EQ(note->content, "");
  EXPECT_EQ(note->updated_at_ms, mtime_ms(file));
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(names_in(dir_ / "nb/daily"), std::vector<std::string>{"2024-05-01.md"});
}

TEST_F(DailyNotes, OpeningAnExistingDayChangesNothing) {
  const fs::path file = dir_ / "nb/daily/2024-02-29.md";
  write_file(file, "# Leap day\n");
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
  for (const char* key : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-05-01.md", "",
                          " 2024-05-01", "2024-05-01 ", "2024/05/01", "../2024-05-01", "2024-05-01/x",
                          "20245-05-01", "2024-005-01", "+2024-05-01", "x"}) {
    EXPECT_EQ(outcome(open_daily_note(root.string(), key)), "That daily note date is invalid.") << key;
  }
  ASSERT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(names_in(root).empty());
}

TEST_F(DailyNotes, EmptyRootIsReportedBeforeTheDate) {
  for (const char* root : {"", " \t\u00A0"}) {
    EXPECT_EQ(outcome(open_daily_note(root, "not a date")), "Choose a notebook folder before opening notes.");
  }
}

TEST_F(DailyNotes, NonUtf8DailyNoteIsRefusedAndKept) {
  const fs::path file = dir_ / "nb/daily/2024-05-01.md";
  const std::string bytes = "caf\xE9 \xFF\n";
  write_file(file, bytes);
  set_old_mtime(file);
  EXPECT_EQ(outcome(open_daily_note((dir_ / "nb").string(), "2024-05-01")),
            "Couldn't read the note: stream did not contain valid UTF-8");
  EXPECT_EQ(read_file(file), bytes);
  EXPECT_EQ(mtime_ms(file), 1600000000000u);
}

TEST_F(DailyNotes, DailyFolderBlockedByAFile) {
  write_file(dir_ / "nb/daily", "not a folder");
  EXPECT_EQ(outcome(open_daily_note((dir_ / "nb").string(), "2024-05-01")),
            "Couldn't prepare the folder: File exists (os error 17)");
}

}  // namespace
}  // namespace kelpa::notes

// Saving a note: the text replaces the file whole, a save based on an older
// version keeps both texts, and failures keep the note and leave no litter.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"
#include "testing/privileges.hpp"
#include "testing/programs.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::StartsWith;
using testing::read_file;
using testing::write_file;

using SaveNote = NotebookTest;

// `call` run as the user nobody (when the tests run as root), answering its
// outcome.
template <class Call>
std::string as_nobody(Call call) {
  // The result is turned into text inside the child, since a string is what comes back from it.
  return testing::run_in_child([&] { return outcome(call()); }, {.unprivileged = true});
}

TEST_F(SaveNote, SaveReplacesTheTextAndLeavesNoTemporaryFile) {
  const fs::path file = dir_ / "notes/plan.md";
  // A write over the old bytes without cutting the file would leave "Helloext that is longer...",
  // which the check of the content would catch.
  write_file(file, "old text that is longer than the new one");
  set_old_mtime(file);
  const auto saved = save_note(file.string(), "Hello");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(saved->persisted);
  EXPECT_EQ(saved->updated_at_ms, mtime_ms(file));
  // This many milliseconds is September 2020, so a zero or a time given in seconds (about 1.7
  // thousand million) fails here.
  EXPECT_GT(saved->updated_at_ms, 1600000000000u);
  EXPECT_EQ(read_file(file), "Hello");
  EXPECT_EQ(names_in(dir_ / "notes"), std::vector<std::string>{"plan.md"});
}

TEST_F(SaveNote, ASaveBasedOnAnOlderVersionKeepsBothTexts) {
  const std::string key = "2026-12-15";
  const auto opened = open_daily_note(dir_.string(), key);
  ASSERT_TRUE(opened.ok()) << opened.error();
  const std::string base = opened->version;
  ASSERT_FALSE(base.empty());
  const fs::path day = dir_ / "daily" / (key + ".md");
  // Plays the other program: the file changes after its version was taken, so the save below
  // states a base that no longer matches.
  write_file(day, "written on the phone\n");
  set_old_mtime(day);

  const auto saved = save_note(day.string(), "typed in kelpa", base);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // A conflict is a successful result, not an error; persisted being false tells that the text did
  // not go into the note.
  EXPECT_FALSE(saved->persisted);
  EXPECT_EQ(read_file(day), "written on the phone\n");
  // The time is that of the note as the other program left it, not that of the copy.
  EXPECT_EQ(saved->updated_at_ms, mtime_ms(day));
  const fs::path copy = saved->conflict_path;
  // Beside its day, where the day's screen finds it as another version.
  EXPECT_EQ(copy.parent_path(), dir_ / "daily");
  // The rest of the name is the time of the save, so only the beginning can be compared; rfind
  // from position 0 tests for a prefix.
  EXPECT_EQ(copy.filename().string().rfind(key + "-conflict-", 0), 0u) << copy;
  EXPECT_EQ(read_file(copy), "typed in kelpa");

  // Based on the version it now reports, the next save goes through.
  const auto again = save_note(day.string(), "both", saved->version);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE(again->persisted);
  EXPECT_EQ(again->conflict_path, "");
  EXPECT_EQ(read_file(day), "both");
}

TEST_F(SaveNote, BlankTextIsWrittenOnlyOverAnExistingNote) {
  // Blank covers no text at all, ASCII white space, and the no-break space beyond ASCII.
  for (const std::string blank : {"", "  \n", "\u00A0\t"}) {
    const fs::path existing = dir_ / "notes/existing.md";
    write_file(existing, "something");
    const auto saved = save_note(existing.string(), blank);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_TRUE(saved->persisted);
    // Clearing a note that exists is a real edit: the blank text is stored exactly as given, not
    // trimmed or skipped.
    EXPECT_EQ(read_file(existing), blank);

    const fs::path missing = dir_ / "new/folder/missing.md";
    const auto skipped = save_note(missing.string(), blank);
    ASSERT_TRUE(skipped.ok()) << skipped.error();
    EXPECT_FALSE(skipped->persisted);
    // The save returns a default result before it reaches the write, so there is no time to
    // report.
    EXPECT_EQ(skipped->updated_at_ms, 0u);
    // Checking the topmost missing folder shows that none of the path was created.
    EXPECT_FALSE(fs::exists(dir_ / "new"));
  }
}

TEST_F(SaveNote, SaveCreatesMissingFolders) {
  const fs::path file = dir_ / "a/b/c/new.md";
  const auto saved = save_note(file.string(), "Hello\nwörld");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(saved->persisted);
  EXPECT_EQ(read_file(file), "Hello\nwörld");
}

TEST_F(SaveNote, SaveRefusesFilesThatAreNotMarkdown) {
  // The ending must match in case, must come last, and needs a name before it: "plan.MD",
  // "plan.md.bak" and ".md" are all refused.
  for (const char* name : {"notes/plan.txt", "notes/plan.MD", "notes/plan", "notes/.md", "notes/plan.md.bak"}) {
    EXPECT_EQ(outcome(save_note((dir_ / name).string(), "Hello")), "kelpa only saves markdown files.") << name;
  }
  // The name is checked before the disk is touched, so even the parent folder is not made.
  EXPECT_FALSE(fs::exists(dir_ / "notes"));
}

TEST_F(SaveNote, FailedRenameRemovesTheTemporaryFile) {
  // A folder stands where the note should go. The temporary file can be written beside it, but
  // renaming a file over a folder fails, so the save breaks off at its last step.
  fs::create_directories(dir_ / "notes/plan.md");
  EXPECT_THAT(outcome(save_note((dir_ / "notes/plan.md").string(), "Hello")),
              StartsWith("Couldn't finalize the note save: "));
  EXPECT_EQ(names_in(dir_ / "notes"), std::vector<std::string>{"plan.md"});
  EXPECT_TRUE(fs::is_directory(dir_ / "notes/plan.md"));
}

// A user who may write the folder but may not give files away still saves:
// the note keeps its mode, and its group where the user may keep it.
TEST_F(SaveNote, AnOwnerThatCantBeKeptDoesNotStopTheSaveAndTheModeStays) {
  // Only root can set up a file that belongs to someone other than the user who saves.
  if (!testing::running_as_root()) GTEST_SKIP() << "needs a file owned by another user";
  const fs::path shared = dir_ / "shared";
  fs::create_directories(shared);
  // Replacing a file by rename needs write permission on the folder, not on the file, so nobody
  // can save over root's file here.
  fs::permissions(shared, fs::perms::all);
  write_file(shared / "plan.md", "previous");
  // An unusual mode, so that a new file's default, such as 0644, can't pass for the kept one.
  ASSERT_EQ(::chmod((shared / "plan.md").c_str(), 0604), 0);  // root's file, readable and writable by no group

  EXPECT_EQ(as_nobody([&] { return save_note((shared / "plan.md").string(), "new"); }), "ok");
  EXPECT_EQ(read_file(shared / "plan.md"), "new");
  struct stat info {};
  ASSERT_EQ(::stat((shared / "plan.md").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  // The replacement is a new file made by nobody, who can't give it to root, so the owner changes
  // while the mode stays.
  EXPECT_EQ(info.st_uid, testing::kNobody);
  EXPECT_EQ(names_in(shared), std::vector<std::string>{"plan.md"});
}

TEST_F(SaveNote, PermissionFailuresKeepTheNoteAndLeaveNoLitter) {
  const fs::path locked = dir_ / "locked";
  write_file(locked / "plan.md", "previous");
  fs::permissions(locked / "plan.md", fs::perms::all);  // the file is writable, the folder is not
  // Others may list and enter the folder but not create names in it, which is what stops nobody
  // when the tests run as root.
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // Without root, the child is the folder's own owner, whom the bits for others don't restrain, so
  // the owner's write bit has to go as well.
  if (!testing::running_as_root()) fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);

  // Fails although the note itself is writable: the text goes to a new file in the folder first,
  // and the note is never written in place.
  EXPECT_EQ(as_nobody([&] { return save_note((locked / "plan.md").string(), "new"); }),
            "Couldn't write the note: Permission denied (os error 13)");
  EXPECT_EQ(read_file(locked / "plan.md"), "previous");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"plan.md"});

  // Here the parent folder is missing, so the save already fails while creating it, with that
  // step's message.
  EXPECT_EQ(as_nobody([&] { return save_note((locked / "sub/plan.md").string(), "new"); }),
            "Couldn't prepare the folder: Permission denied (os error 13)");

  EXPECT_EQ(as_nobody([&] { return open_daily_note((locked / "nb").string(), "2024-05-01"); }),
            "Couldn't create the notebook folder: Permission denied (os error 13)");

  EXPECT_EQ(as_nobody([&] { return save_pasted_image((locked / "plan.md").string(), {1}, std::nullopt); }),
            "Couldn't prepare the folder: Permission denied (os error 13)");
  // Checked again after the calls above, none of which may leave a folder or a file behind.
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"plan.md"});
}

}  // namespace
}  // namespace kelpa::notes

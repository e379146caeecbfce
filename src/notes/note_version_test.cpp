// Saves that never replace a version kelpa has not seen, and what a save
// keeps of the file it replaces: its link, its mode, its owner.
#include "notes/note_version.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "notes/atomic_write.hpp"
#include "notes/note_conflicts.hpp"
#include "notes/notebook.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::notes {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Directory order is unspecified, so the names are sorted before they are compared. Hidden names
// are listed too, which is how a leftover temporary file would show.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void set_mtime(const fs::path& path, time_t seconds, long nanoseconds) {
  // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification time
  // is part of a version.
  struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Nanoseconds are padded to nine digits, so 5 becomes 000000005.
TEST(NoteVersionTest, IsTimeSizeAndFile) {
  struct stat info {};
  info.st_mtim = {1714567890, 5};
  info.st_size = 42;
  info.st_ino = 7;
  EXPECT_EQ(note_version(info), "1714567890.000000005:42:7");
}

// The comparison is of exact text. An empty current version allows any base, while an empty base
// matches only an empty current version.
TEST(NoteVersionTest, OnlyTheSameVersionOrAMissingFileMayBeReplaced) {
  struct Case {
    const char* base;
    const char* current;
    bool allowed;
  } cases[] = {
      {"1.000000001:5:9", "1.000000001:5:9", true},
      {"1.000000001:5:9", "1.000000002:5:9", false},  // rewritten in place, same size
      {"1.000000001:5:9", "1.000000001:6:9", false},  // appended within one clock tick
      {"1.000000001:5:9", "1.000000001:5:10", false}, // replaced whole within one tick
      {"1.000000001:5:9", "", true},                  // deleted elsewhere: written again, nothing replaced
      {"", "", true},                                 // never written, still missing
      {"", "1.000000001:5:9", false},                 // created elsewhere meanwhile
  };
  for (const auto& c : cases) {
    EXPECT_EQ(version_allows_save(c.base, c.current), c.allowed) << c.base << " -> " << c.current;
  }
}

TEST(NoteVersionTest, TracksEveryChangeOfTheFile) {
  TempDir dir;
  const fs::path note = dir / "plan.md";
  EXPECT_EQ(current_note_version(note), "");
  write_file(note, "one");
  // The times are set by hand because two quick writes may get the same timestamp. Both texts are
  // three bytes long, so the step from 100 to 200 nanoseconds is what must change the version.
  set_mtime(note, 1700000000, 100);
  const std::string first = current_note_version(note);
  EXPECT_EQ(current_note_version(note), first);
  write_file(note, "two");  // same size
  set_mtime(note, 1700000000, 200);
  EXPECT_NE(current_note_version(note), first);
}

// Members are initialised in the order declared, so temp_ must stay above root_. The canonical
// path has its links resolved, which lets the tests compare it with the paths that operations
// answer.
class CheckedSaveTest : public ::testing::Test {
 protected:
  TempDir temp_;
  fs::path root_ = fs::canonical(temp_.path());
};

TEST_F(CheckedSaveTest, ASaveOnTheVersionItReadReplacesTheNote) {
  const fs::path note = root_ / "notes/plan.md";
  fs::create_directories(note.parent_path());
  write_file(note, "disk");
  const std::string base = current_note_version(note);
  auto saved = save_note(note.string(), "mine", base);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(saved.value().persisted);
  EXPECT_EQ(saved.value().conflict_path, "");
  EXPECT_EQ(read_file(note), "mine");
  // The answer names the version now on disk, so the next save can state it.
  EXPECT_EQ(saved.value().version, current_note_version(note));
  auto again = save_note(note.string(), "mine again", saved.value().version);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value().persisted);
  EXPECT_EQ(read_file(note), "mine again");
}

// When the base no longer matches, the save still succeeds as a call: persisted is false, the note
// keeps the other text and conflict_path names the file that received ours.
TEST_F(CheckedSaveTest, AnOutsideChangeStaysAndTheTextGoesToACopyBesideIt) {
  const fs::path note = root_ / "notes/projects/plan.md";
  fs::create_directories(note.parent_path());
  write_file(note, "base");
  // An old time makes the base differ from the later write whatever the clock's resolution. The
  // size differs as well, 4 bytes for "base" and 6 for "theirs".
  set_mtime(note, 1700000000, 0);
  const std::string base = current_note_version(note);
  write_file(note, "theirs");
  auto saved = save_note(note.string(), "mine", base);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_FALSE(saved.value().persisted);
  EXPECT_EQ(read_file(note), "theirs");
  // The version answered belongs to the text found on disk, not to the copy.
  EXPECT_EQ(saved.value().version, current_note_version(note));
  const fs::path copy = saved.value().conflict_path;
  EXPECT_EQ(copy.parent_path(), note.parent_path());
  EXPECT_TRUE(copy.filename().string().starts_with("plan-conflict-")) << copy;
  EXPECT_EQ(copy.extension(), ".md");
  EXPECT_EQ(read_file(copy), "mine");
  // No hidden file is left behind.
  EXPECT_EQ(names_in(note.parent_path()).size(), 2u);
}

// A refusal is an ok result with its refused flag set, not an error, so a caller that checks only
// ok() would take the text for saved. The second half plays the page's part: it merges, then saves
// on the version the refusal answered, which matches the disk and goes through.
TEST_F(CheckedSaveTest, ASaveAskedToRefuseWritesNothingOverAnOutsideChange) {
  const fs::path note = root_ / "notes/plan.md";
  fs::create_directories(note.parent_path());
  write_file(note, "base");
  set_mtime(note, 1700000000, 0);
  const std::string base = current_note_version(note);
  write_file(note, "theirs");
  auto refused = save_note(note.string(), "mine", base, WhenChanged::refuse);
  ASSERT_TRUE(refused.ok()) << refused.error();
  EXPECT_TRUE(refused.value().refused);
  EXPECT_FALSE(refused.value().persisted);
  EXPECT_EQ(refused.value().conflict_path, "");
  EXPECT_EQ(read_file(note), "theirs");
  // Comparing the whole listing shows that neither a conflict copy nor a temporary file was made.
  EXPECT_EQ(names_in(note.parent_path()), std::vector<std::string>{"plan.md"});
  // The answer names the version found, which a save of the merged text states.
  EXPECT_EQ(refused.value().version, current_note_version(note));
  auto merged = save_note(note.string(), "theirs and mine", refused.value().version, WhenChanged::refuse);
  ASSERT_TRUE(merged.ok()) << merged.error();
  EXPECT_TRUE(merged.value().persisted);
  EXPECT_FALSE(merged.value().refused);
  EXPECT_EQ(read_file(note), "theirs and mine");
}

// Follows one conflict copy through the other commands: it must stay out of the library listing,
// appear in the conflict list paired with its day, and come back in other_versions when the day is
// opened again.
TEST_F(CheckedSaveTest, ADailyNotesCopyIsListedAsTheDaysOtherVersion) {
  const fs::path day = root_ / "daily/2026-12-15.md";
  // Opening creates the missing day as an empty file, so the version it answers has size 0. The 14
  // bytes written next make that version stale even within one clock tick.
  auto opened = open_daily_note(root_.string(), "2026-12-15");
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value().version, current_note_version(day));
  write_file(day, "from the phone");
  auto saved = save_note(day.string(), "from kelpa", opened.value().version);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_file(day), "from the phone");
  const fs::path copy = saved.value().conflict_path;
  EXPECT_EQ(copy.parent_path(), root_ / "daily");
  EXPECT_EQ(read_file(copy), "from kelpa");
  // Not a note of the library, nor a day of its own: the day's other version.
  auto listed = list_library_notes(root_.string());
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(listed.value().empty());
  auto conflicts = list_note_conflicts(root_.string());
  ASSERT_TRUE(conflicts.ok()) << conflicts.error();
  ASSERT_EQ(conflicts.value().size(), 1u);
  EXPECT_EQ(conflicts.value()[0].note_path, day.string());
  EXPECT_EQ(conflicts.value()[0].conflict_path, copy.string());
  auto reopened = open_daily_note(root_.string(), "2026-12-15");
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened.value().other_versions, std::vector<std::string>{copy.string()});
}

// The made-up base has size 0 and the note has 6 bytes, so neither save can match and both take
// the conflict path. Two saves this close together must still get different copy names, or the
// second text would overwrite the first.
TEST_F(CheckedSaveTest, TwoConflictsInOneSecondKeepBothCopies) {
  const fs::path note = root_ / "notes/plan.md";
  fs::create_directories(note.parent_path());
  write_file(note, "theirs");
  auto first = save_note(note.string(), "mine 1", "0.000000000:0:0");
  auto second = save_note(note.string(), "mine 2", "0.000000000:0:0");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value().conflict_path, second.value().conflict_path);
  EXPECT_EQ(read_file(first.value().conflict_path), "mine 1");
  EXPECT_EQ(read_file(second.value().conflict_path), "mine 2");
  EXPECT_EQ(read_file(note), "theirs");
}

// Leaving the base out turns the version check off. That is not the same as passing an empty base,
// which would refuse to replace an existing file.
TEST_F(CheckedSaveTest, WithoutABaseASaveReplacesAsBefore) {
  const fs::path note = root_ / "plan.md";
  write_file(note, "theirs");
  auto saved = save_note(note.string(), "mine");
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(saved.value().persisted);
  EXPECT_EQ(read_file(note), "mine");
}

TEST_F(CheckedSaveTest, ANulInThePathIsRefusedBeforeAnythingIsWritten) {
  // The explicit length keeps the NUL in the string; without it the literal would end at once. The
  // whole text ends in .md, but a system call would stop at the NUL and see only "a", so an
  // extension check alone would let it through.
  const std::string path = (root_ / "a").string() + std::string("\0.md", 4);
  auto saved = save_note(path, "text");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "kelpa couldn't name that file.");
  EXPECT_TRUE(names_in(root_).empty());
}

TEST(AtomicWriteKeepsTest, ALinkedNoteIsWrittenThroughToItsTarget) {
  TempDir dir;
  fs::create_directories(dir / "synced");
  fs::create_directories(dir / "notes");
  write_file(dir / "synced/plan.md", "old");
  // A relative target is resolved from the link's own folder, notes, and not from the working
  // directory, so the writer has to do the same to find synced/plan.md.
  fs::create_symlink("../synced/plan.md", dir / "notes/plan.md");
  ASSERT_TRUE(atomic_write(dir / "notes/plan.md", "new").ok());
  // Renaming a new file over the link itself would leave a regular file here and the old text in
  // synced.
  EXPECT_TRUE(fs::is_symlink(dir / "notes/plan.md"));
  EXPECT_EQ(read_file(dir / "synced/plan.md"), "new");
  // The hidden file was made in the target's folder, and is gone.
  EXPECT_EQ(names_in(dir / "synced"), (std::vector<std::string>{"plan.md"}));
  EXPECT_EQ(names_in(dir / "notes"), (std::vector<std::string>{"plan.md"}));
}

// Neither the target nor its folder exists, so the write has to create elsewhere as well as the
// file. is_symlink looks at the link without following it.
TEST(AtomicWriteKeepsTest, ADanglingLinkGetsItsTargetWritten) {
  TempDir dir;
  fs::create_symlink(dir / "elsewhere/plan.md", dir / "plan.md");
  ASSERT_TRUE(atomic_write(dir / "plan.md", "new").ok());
  EXPECT_TRUE(fs::is_symlink(dir / "plan.md"));
  EXPECT_EQ(read_file(dir / "elsewhere/plan.md"), "new");
}

// The mode has to be copied from the old file, not left to file creation: under a umask of 022,
// for example, 0664 would come out as 0644. The same note is rewritten in each round.
TEST(AtomicWriteKeepsTest, ThePermissionBitsOfTheReplacedFile) {
  TempDir dir;
  for (const mode_t mode : {0600, 0640, 0644, 0664}) {
    const fs::path note = dir / "private.md";
    write_file(note, "secret");
    ASSERT_EQ(::chmod(note.c_str(), mode), 0);
    ASSERT_TRUE(atomic_write(note, "still secret").ok());
    struct stat info {};
    ASSERT_EQ(::stat(note.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and keeps the permission, set-id
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
  }
}

TEST(AtomicWriteKeepsTest, TheOwnerAndGroupWhereTheProcessMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file to another user";
  TempDir dir;
  const fs::path note = dir / "theirs.md";
  write_file(note, "text");
  // Past the skip above the process runs as user 0, so a replacement that merely kept its
  // creator's owner would fail the checks below.
  ASSERT_EQ(::chown(note.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(atomic_write(note, "new").ok());
  struct stat info {};
  ASSERT_EQ(::stat(note.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

TEST(CreateNewFileTest, NeverReplacesAFileMadeMeanwhile) {
  TempDir dir;
  write_file(dir / "untitled.md", "written by another program");
  // The answer is a plain error number, 0 for success, so it is compared with EEXIST directly. An
  // existing name has to fail even when the new content is empty.
  EXPECT_EQ(create_new_file(dir / "untitled.md", ""), EEXIST);
  EXPECT_EQ(read_file(dir / "untitled.md"), "written by another program");
  EXPECT_EQ(create_new_file(dir / "fresh.md", "x"), 0);
  EXPECT_EQ(read_file(dir / "fresh.md"), "x");
  // Made whole under a hidden name first; nothing of it is left beside.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fresh.md", "untitled.md"}));
}

}  // namespace
}  // namespace kelpa::notes

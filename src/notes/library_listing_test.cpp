// Listing the library and opening one of its notes: which files and folders
// are listed, in which order, and what a folder that can't be read does.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"
#include "testing/programs.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::write_file;

// Each call to a helper lists the notebook anew, so a test can change files between calls. A
// failed listing is recorded as a test failure and answered as an empty vector, so the value of a
// failed result is never taken.
class LibraryListing : public NotebookTest {
 protected:
  std::vector<NoteSummary> notes() const {
    auto listed = list_library_notes(root());
    // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
    // function that gives one back.
    EXPECT_TRUE(listed.ok()) << listed.error();
    return listed.ok() ? std::move(listed).value() : std::vector<NoteSummary>{};
  }
  std::vector<FolderSummary> folders() const {
    auto listed = list_library_folders(root());
    EXPECT_TRUE(listed.ok()) << listed.error();
    return listed.ok() ? std::move(listed).value() : std::vector<FolderSummary>{};
  }
};

TEST_F(LibraryListing, ANotebookWithoutANotesFolderListsNothingAndGetsOne) {
  const auto listed_notes = list_library_notes(root());
  ASSERT_TRUE(listed_notes.ok()) << listed_notes.error();
  EXPECT_THAT(listed_notes.value(), IsEmpty());
  EXPECT_TRUE(fs::is_directory(notes_));
  // fs::remove takes a folder only when it is empty, so this also shows that listing notes left
  // nothing inside. With the folder gone, the folder listing has to make it again by itself.
  fs::remove(notes_);
  const auto listed_folders = list_library_folders(root());
  ASSERT_TRUE(listed_folders.ok()) << listed_folders.error();
  EXPECT_THAT(listed_folders.value(), IsEmpty());
  EXPECT_TRUE(fs::is_directory(notes_));
}

TEST_F(LibraryListing, NotesAreNewestFirstThenByPath) {
  // a.md and c.md share a time, so their paths decide between them. z/y.md lies between two times
  // of the top folder, which shows that notes aren't grouped by folder.
  for (const auto& [name, ms] : std::vector<std::pair<std::string, long long>>{
           {"c.md", 1000}, {"b.md", 2000}, {"a.md", 1000}, {"z/y.md", 1500}}) {
    write_file(notes_ / name, "");
    // The time is set after the write, which would otherwise leave the current time on the file.
    set_mtime_ms(notes_ / name, ms);
  }
  const auto listed = notes();
  EXPECT_THAT(column(listed, &NoteSummary::relative_path), ElementsAre("b.md", "z/y.md", "a.md", "c.md"));
  EXPECT_THAT(column(listed, &NoteSummary::updated_at_ms), ElementsAre(2000u, 1500u, 1000u, 1000u));
}

TEST_F(LibraryListing, NotesOfOneTimeAreInByteOrderOfTheirWholePaths) {
  // The folder's text and the name compare as one path: "/" sorts between
  // "." and "0", and a folder's text may be a prefix of another's.
  for (const char* name : {"a0.md", "a/b.md", "a/b/c.md", "ab/c.md", "a-b.md", "a.md", "B.md", "a/b.mdx.md",
                           "\xC3\xA9.md", "z.md"}) {
    write_file(notes_ / name, "");
    // One time for all leaves the order to the path comparison alone.
    set_mtime_ms(notes_ / name, 1000);
  }
  // "a.md", "a/b.md" and "a0.md" differ at their second byte: "." is 0x2E, "/" 0x2F and "0" 0x30.
  // "a/b.md" is the whole start of "a/b.mdx.md", so the shorter comes first. Bytes count as
  // unsigned: 0xC3 is 195 and follows "z" at 122, where a signed char would put it first.
  EXPECT_THAT(column(notes(), &NoteSummary::relative_path),
              ElementsAre("B.md", "a-b.md", "a.md", "a/b.md", "a/b.mdx.md", "a/b/c.md", "a0.md", "ab/c.md", "z.md",
                          "\xC3\xA9.md"));
}

TEST_F(LibraryListing, EveryMdFileIsANoteAndEveryFolderIsListed) {
  write_file(notes_ / "plan.assets/pasted-1.png", "png");
  write_file(notes_ / "x/.draft.md", "");
  write_file(notes_ / "x/README", "");
  // The extension is matched with its case, so a.MD is no note. The .tmp file below isn't one
  // either, as ".md" stands only in the middle of its name.
  write_file(notes_ / "x/a.MD", "");
  write_file(notes_ / "x/.save.md.123.tmp", "");
  write_file(notes_ / ".hidden/h.md", "");
  // The files keep their real times. h.md is written last, and "." sorts before "x", so the order
  // is the same whether the two times differ or fall in one millisecond.
  EXPECT_THAT(column(notes(), &NoteSummary::id), ElementsAre(".hidden/h", "x/.draft"));
  const auto listed = folders();
  // Folders are listed whatever they hold: plan.assets has no note in it and still appears.
  EXPECT_THAT(column(listed, &FolderSummary::relative_path), ElementsAre(".hidden", "plan.assets", "x"));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].name, "plan.assets");
  EXPECT_EQ(listed[1].directory, "");
}

TEST_F(LibraryListing, FoldersAreInByteOrderOfTheirPaths) {
  for (const char* folder : {"B", "a/b", "a-b", "a0"}) fs::create_directories(notes_ / folder);
  const auto listed = folders();
  // "a" was never named above but comes with "a/b". "a-b" separates it from its own child because
  // "-" is 0x2D and "/" is 0x2F.
  EXPECT_THAT(column(listed, &FolderSummary::relative_path), ElementsAre("B", "a", "a-b", "a/b", "a0"));
  EXPECT_THAT(column(listed, &FolderSummary::directory), ElementsAre("", "", "", "a", ""));
  EXPECT_THAT(column(listed, &FolderSummary::name), ElementsAre("B", "a", "a-b", "b", "a0"));
}

TEST_F(LibraryListing, AFolderThatCantBeOpenedFailsTheWholeList) {
  write_file(notes_ / "ok.md", "");
  write_file(notes_ / "locked/secret.md", "");
  // Root would open the folder despite these permissions, so both listings run in an unprivileged
  // child. ok.md could be read, yet no partial list is given.
  fs::permissions(notes_ / "locked", fs::perms::none);
  EXPECT_EQ(testing::run_in_child([&] { return outcome(list_library_notes(root())); }, {.unprivileged = true}),
            "Couldn't scan notes: Permission denied (os error 13)");
  EXPECT_EQ(testing::run_in_child([&] { return outcome(list_library_folders(root())); }, {.unprivileged = true}),
            "Couldn't scan folders: Permission denied (os error 13)");
}

TEST_F(LibraryListing, LinksAreFollowedButNeverBackIntoAFolderBeingScanned) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "outside.md", "");
  write_file(notes_ / "a/inside.md", "");
  fs::create_directory_symlink(elsewhere, notes_ / "linked");
  // A relative target counts from the folder that holds the link, so ".." in a/ is the notes
  // folder.
  fs::create_directory_symlink("..", notes_ / "a/up");       // back to the notes folder
  fs::create_directory_symlink(".", notes_ / "a/here");      // to itself
  fs::create_directory_symlink(root_, notes_ / "a/root");    // to the notebook, which holds notes again
  fs::create_symlink("gone.md", notes_ / "dangling.md");
  const auto listed = notes();
  std::vector<std::string> ids = column(listed, &NoteSummary::id);
  // These files keep the times they were written at, which may or may not differ, so the ids are
  // sorted before they are compared.
  std::sort(ids.begin(), ids.end());
  EXPECT_THAT(ids, ElementsAre("a/inside", "dangling", "linked/outside"));
  ASSERT_FALSE(listed.empty());
  // A dangling link has no time to read and gets 0, which puts it last when the newest come first.
  EXPECT_EQ(listed.back().id, "dangling");
  EXPECT_EQ(listed.back().updated_at_ms, 0u);
  // A link back into a folder being scanned is listed but not entered: a/up and a/here have
  // nothing below them. The notebook itself isn't being scanned, so a/root is entered, and the
  // walk stops at a/root/notes.
  EXPECT_THAT(column(folders(), &FolderSummary::relative_path),
              ElementsAre("a", "a/here", "a/root", "a/root/notes", "a/up", "linked"));
}

TEST_F(LibraryListing, OpensANoteByIdOrRelativePath) {
  write_file(notes_ / "projects/plan.md", "# Plan\n");
  set_mtime_ms(notes_ / "projects/plan.md", 5000);
  struct stat info {};
  ASSERT_EQ(::stat((notes_ / "projects/plan.md").c_str(), &info), 0);
  // The extension may be left out, and white space and slashes around the text are dropped. All
  // three forms give the same id.
  for (const char* id : {"projects/plan", "projects/plan.md", " /projects/plan/ "}) {
    const auto note = open_library_note(root(), id);
    ASSERT_TRUE(note.ok()) << id << ": " << note.error();
    EXPECT_EQ(note->id, "projects/plan") << id;
    EXPECT_EQ(note->title, "Plan") << id;
    EXPECT_EQ(note->file_path, (notes_ / "projects/plan.md").string()) << id;
    EXPECT_EQ(note->relative_path, "projects/plan.md") << id;
    EXPECT_EQ(note->directory, "projects") << id;
    EXPECT_EQ(note->kind, "library") << id;
    EXPECT_EQ(note->content, "# Plan\n") << id;
    EXPECT_EQ(note->updated_at_ms, 5000u) << id;
    // The version joins the modification time in seconds with nine decimals, the size in bytes and
    // the inode number. 5000 ms gives 5.000000000, and "# Plan\n" has 7 bytes.
    EXPECT_EQ(note->version, "5.000000000:7:" + std::to_string(info.st_ino)) << id;
  }
  const struct {
    const char* id;
    const char* message;
  } refusals[] = {
      {"projects/gone", kNotFound},
      {"  ", "Choose a note before trying to open it."},
      {"../x", "That note path is invalid."},
      {"./x", "That note path is invalid."},
  };
  // The first id is well formed but names no file. The others are refused for their text, "./x"
  // included, although it would stay inside the library.
  for (const auto& c : refusals) EXPECT_EQ(outcome(open_library_note(root(), c.id)), c.message) << c.id;
  // Neither 0xFF nor 0xFE can occur in UTF-8, so the file is found but its text is refused.
  write_file(notes_ / "bad.md", "\xFF\xFE");
  EXPECT_EQ(outcome(open_library_note(root(), "bad")), "Couldn't read the note: stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace kelpa::notes

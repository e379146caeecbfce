// Listing and opening library notes through the real kelpa-invoke binary.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/library_invoke_fixture.hpp"

namespace kelpa::commands {
namespace {

using namespace library_invoke;
using ::testing::ElementsAre;
using testing::RunResult;
using testing::write_file;

// ---- listing --------------------------------------------------------------

TEST_F(InvokeLibrary, ANotebookWithoutANotesFolderListsNothingAndGetsOne) {
  EXPECT_EQ(invoke("list_library_notes").out, "[]\n");
  EXPECT_TRUE(fs::is_directory(notes_));
  // remove throws on a folder that isn't empty, so this also shows that the first listing put
  // nothing into it.
  fs::remove(notes_);
  EXPECT_EQ(invoke("list_library_folders").out, "[]\n");
  EXPECT_TRUE(fs::is_directory(notes_));
}

TEST_F(InvokeLibrary, NotesAreNewestFirstThenByPath) {
  // a.md and c.md share the time 1000, so their paths decide between them. z/y.md comes second by
  // its time of 1500 although its path sorts last.
  for (const auto& [name, ms] : std::vector<std::pair<std::string, long long>>{
           {"c.md", 1000}, {"b.md", 2000}, {"a.md", 1000}, {"z/y.md", 1500}}) {
    write_file(notes_ / name, "");
    set_mtime_ms(notes_ / name, ms);
  }
  const auto listed = notes();
  EXPECT_THAT(column(listed, "relativePath"), ElementsAre("b.md", "z/y.md", "a.md", "c.md"));
  EXPECT_THAT(column(listed, "updatedAtMs"), ElementsAre("2000", "1500", "1000", "1000"));
}

TEST_F(InvokeLibrary, ANoteRecordCarriesEveryFieldInOrder) {
  write_file(notes_ / "projects/my-plan.md", "x");
  set_mtime_ms(notes_ / "projects/my-plan.md", 1714521600123);
  // Comparing the raw text pins the order of the keys too. The title is made from the file name,
  // my-plan to My Plan, and a listing has no content or version, unlike an opened note.
  EXPECT_EQ(invoke("list_library_notes").out,
            "[{\"id\":\"projects/my-plan\",\"title\":\"My Plan\",\"filePath\":" +
                json_quote((notes_ / "projects/my-plan.md").string()) +
                ",\"relativePath\":\"projects/my-plan.md\",\"directory\":\"projects\",\"updatedAtMs\":1714521600123}]\n");
  // Set after the note is written, since adding an entry to a folder changes the folder's own
  // time.
  set_mtime_ms(notes_ / "projects", 1714521600999);
  EXPECT_EQ(invoke("list_library_folders").out,
            "[{\"id\":\"projects\",\"name\":\"projects\",\"relativePath\":\"projects\",\"directory\":\"\","
            "\"updatedAtMs\":1714521600999}]\n");
}

TEST_F(InvokeLibrary, EveryMdFileIsANoteAndEveryFolderIsListed) {
  write_file(notes_ / "plan.assets/pasted-1.png", "png");
  write_file(notes_ / "x/.draft.md", "");
  write_file(notes_ / "x/README", "");
  write_file(notes_ / "x/a.MD", "");
  write_file(notes_ / "x/.save.md.123.tmp", "");
  write_file(notes_ / ".hidden/h.md", "");
  // Dot files and dot folders count, but the ending must be exactly .md in lower case. The order
  // holds even within one millisecond: .hidden/h is written last and also sorts first by path.
  EXPECT_THAT(column(notes(), "id"), ElementsAre(".hidden/h", "x/.draft"));
  const auto listed = folders();
  EXPECT_THAT(column(listed, "relativePath"), ElementsAre(".hidden", "plan.assets", "x"));
  EXPECT_EQ(listed[1].at("name"), "plan.assets");
  EXPECT_EQ(listed[1].at("directory"), "");
}

TEST_F(InvokeLibrary, FoldersAreInByteOrderOfTheirPaths) {
  for (const char* folder : {"B", "a/b", "a-b", "a0"}) fs::create_directories(notes_ / folder);
  const auto listed = folders();
  // The bytes order "-" before "/" before "0", so a-b comes between a and its child a/b. Capitals
  // sort before small letters.
  EXPECT_THAT(column(listed, "relativePath"), ElementsAre("B", "a", "a-b", "a/b", "a0"));
  EXPECT_THAT(column(listed, "directory"), ElementsAre("", "", "", "a", ""));
  EXPECT_THAT(column(listed, "name"), ElementsAre("B", "a", "a-b", "b", "a0"));
}

TEST_F(InvokeLibrary, AFolderThatCantBeOpenedFailsTheWholeList) {
  write_file(notes_ / "ok.md", "");
  write_file(notes_ / "locked/secret.md", "");
  // Takes effect only for an unprivileged user, as root could still open the folder. The readable
  // ok.md must not be returned as a partial list.
  fs::permissions(notes_ / "locked", fs::perms::none);
  const testing::RunResult listed_notes = invoke_unprivileged("list_library_notes");
  EXPECT_EQ(listed_notes.exit_code, 1);
  EXPECT_EQ(listed_notes.out, "");
  EXPECT_EQ(listed_notes.err, "Couldn't scan notes: Permission denied (os error 13)");
  const testing::RunResult listed_folders = invoke_unprivileged("list_library_folders");
  EXPECT_EQ(listed_folders.exit_code, 1);
  EXPECT_EQ(listed_folders.err, "Couldn't scan folders: Permission denied (os error 13)");
}

TEST_F(InvokeLibrary, LinksAreFollowedButNeverBackIntoAFolderBeingScanned) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "outside.md", "");
  write_file(notes_ / "a/inside.md", "");
  fs::create_directory_symlink(elsewhere, notes_ / "linked");
  fs::create_directory_symlink("..", notes_ / "a/up");       // back to the notes folder
  fs::create_directory_symlink(".", notes_ / "a/here");      // to itself
  fs::create_directory_symlink(root_, notes_ / "a/root");    // to the notebook, which holds notes again
  fs::create_symlink("gone.md", notes_ / "dangling.md");
  const auto listed = notes();
  std::vector<std::string> ids = column(listed, "id");
  // The two real notes carry whatever times they were written at, so their order isn't fixed. The
  // dangling link has no target to take a time from; it counts as 0 and always comes last.
  std::sort(ids.begin(), ids.end());
  EXPECT_THAT(ids, ElementsAre("a/inside", "dangling", "linked/outside"));
  EXPECT_EQ(listed.back().at("id"), "dangling");
  EXPECT_EQ(listed.back().at("updatedAtMs"), "0");
  // A link back to a folder being scanned is listed but not entered. The notebook isn't one of
  // those, so a/root is entered, and the notes folder inside it is listed and left closed.
  EXPECT_THAT(column(folders(), "relativePath"),
              ElementsAre("a", "a/here", "a/root", "a/root/notes", "a/up", "linked"));
}

TEST_F(InvokeLibrary, OpensANoteByIdOrRelativePath) {
  write_file(notes_ / "projects/plan.md", "# Plan\n");
  set_mtime_ms(notes_ / "projects/plan.md", 5000);
  // The inode number can't be known beforehand. The version joins the time in seconds with nine
  // decimals, the size and the inode: 5000 ms gives 5.000000000, and "# Plan\n" is 7 bytes.
  struct stat info {};
  ASSERT_EQ(::stat((notes_ / "projects/plan.md").c_str(), &info), 0);
  // The last form shows that outer spaces and slashes are trimmed from an id.
  for (const char* id : {"projects/plan", "projects/plan.md", " /projects/plan/ "}) {
    EXPECT_EQ(invoke("open_library_note", {{"noteId", json_quote(id)}}).out,
              "{\"id\":\"projects/plan\",\"title\":\"Plan\",\"filePath\":" +
                  json_quote((notes_ / "projects/plan.md").string()) +
                  ",\"relativePath\":\"projects/plan.md\",\"directory\":\"projects\",\"kind\":\"library\","
                  "\"content\":\"# Plan\\n\",\"updatedAtMs\":5000,\"version\":" +
                  json_quote("5.000000000:7:" + std::to_string(info.st_ino)) + "}\n")
        << id;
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
  for (const auto& c : refusals) {
    const testing::RunResult run = invoke("open_library_note", {{"noteId", json_quote(c.id)}});
    EXPECT_EQ(run.exit_code, 1) << c.id;
    EXPECT_EQ(run.err, c.message) << c.id;
  }
  // Neither byte can occur in UTF-8. The note is refused rather than opened with replacement
  // characters, which a later save would write over the original bytes.
  write_file(notes_ / "bad.md", "\xFF\xFE");
  EXPECT_EQ(invoke("open_library_note", {{"noteId", "\"bad\""}}).err,
            "Couldn't read the note: stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace kelpa::commands

// Creating, renaming and deleting library notes and folders through the real
// kelpa-invoke binary, roll-backs included.
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/library_invoke_fixture.hpp"

namespace kelpa::commands {
namespace {

using namespace library_invoke;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::read_file;
using testing::RunResult;
using testing::write_file;

// Argument maps hold raw JSON text, so a string must be quoted here first. A bare "null" put into
// the map is sent as JSON null instead.
std::string text_arg(const std::string& text) { return json_quote(text); }

// lchown acts on a link itself rather than on its target. The ASSERT only leaves this helper, so a
// calling test runs on with the failure recorded. Giving a file to another user needs root rights.
void own(const fs::path& path, uid_t uid) { ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path; }

// ---- creating ---------------------------------------------------------------

TEST_F(InvokeLibrary, NewNotesTakeTheFirstFreeNameForTheirTitle) {
  const auto first = answer(invoke("create_library_note", {{"title", text_arg("My Note")}}));
  // Differs from the first title only in case, so both give the name my-note. The returned title
  // is "My Note 2" rather than the typed "my note", so it follows the file name that was chosen.
  const auto second = answer(invoke("create_library_note", {{"title", text_arg("my note")}}));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].at("filePath"), (notes_ / "my-note.md").string());
  EXPECT_EQ(first[0].at("title"), "My Note");
  EXPECT_EQ(second[0].at("id"), "my-note-2");
  EXPECT_EQ(second[0].at("title"), "My Note 2");
  EXPECT_EQ(second[0].at("kind"), "library");
}

TEST_F(InvokeLibrary, AnUntitledNoteIsEmptyAndMayCreateItsFolder) {
  // An empty title falls back to "untitled", and a null folder means the notes folder itself.
  auto created = answer(invoke("create_library_note", {{"title", "\"\""}, {"directory", "null"}}));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].at("id"), "untitled");
  EXPECT_EQ(created[0].at("title"), "Untitled");
  EXPECT_EQ(created[0].at("content"), "");
  EXPECT_EQ(fs::file_size(notes_ / "untitled.md"), 0u);

  // Neither projects nor projects/2024 exists yet. The name stays plain "untitled" although the
  // top folder already has one, because names only clash within one folder.
  created = answer(invoke("create_library_note", {{"title", "\"\""}, {"directory", text_arg("projects/2024")}}));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].at("id"), "projects/2024/untitled");
  EXPECT_EQ(created[0].at("directory"), "projects/2024");

  // Blank folder text means the top folder for a note, while create_library_folder refuses blank
  // text.
  created = answer(invoke("create_library_note", {{"title", text_arg("Top")}, {"directory", text_arg("   ")}}));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].at("id"), "top");
}

TEST_F(InvokeLibrary, ANameHeldByADanglingLinkIsNotTaken) {
  fs::create_directories(notes_);
  // The link's target doesn't exist, so a check that follows links would report plan.md as free.
  // The name counts as taken because the link itself occupies it.
  fs::create_symlink("nowhere.md", notes_ / "plan.md");
  const auto created = answer(invoke("create_library_note", {{"title", text_arg("Plan")}}));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].at("id"), "plan-2");
  // The link must survive as a link, neither replaced by a new file nor written through to
  // nowhere.md.
  EXPECT_TRUE(fs::is_symlink(notes_ / "plan.md"));
}

TEST_F(InvokeLibrary, ABadFolderTextCreatesNothing) {
  const testing::RunResult run = invoke("create_library_note", {{"title", text_arg("x")}, {"directory", text_arg("../x")}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "That folder path is invalid.");
  // Lists the whole notebook rather than the notes folder, since "../x" would land beside notes.
  EXPECT_THAT(tree(root_), ElementsAre("notes"));
}

TEST_F(InvokeLibrary, FoldersAreCreatedAsTypedAndTwiceIsFine) {
  // The second pass meets the folder made by the first and must give the same answer. Outer spaces
  // and slashes go, but the inner space and the capitals stay, unlike in a note's file name.
  for (int i = 0; i < 2; ++i) {
    const testing::RunResult run = invoke("create_library_folder", {{"directory", text_arg(" /Reading List/ ")}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "\"Reading List\"\n");
  }
  // Empty parts and a "." in the middle are dropped, so a//b/./c becomes a/b/c.
  EXPECT_EQ(invoke("create_library_folder", {{"directory", text_arg("a//b/./c")}}).out, "\"a/b/c\"\n");
  EXPECT_TRUE(fs::is_directory(notes_ / "a/b/c"));
  // A "." at the start is refused just like "..", although one further along is dropped. Text that
  // trims to nothing gets its own message.
  const struct {
    const char* text;
    const char* message;
  } refusals[] = {{"../x", "That folder path is invalid."},
                  {"./x", "That folder path is invalid."},
                  {"  ", "Choose a folder name before creating it."}};
  for (const auto& c : refusals) {
    const testing::RunResult run = invoke("create_library_folder", {{"directory", text_arg(c.text)}});
    EXPECT_EQ(run.err, c.message) << c.text;
  }
  EXPECT_THAT(tree(notes_), ElementsAre("Reading List", "a", "a/b", "a/b/c"));
}

TEST_F(InvokeLibrary, AFileWhereAFolderMustGoIsReported) {
  // With a plain file at plan, the folder plan/x can't be made below it.
  write_file(notes_ / "plan", "");
  const testing::RunResult run = invoke("create_library_folder", {{"directory", text_arg("plan/x")}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, ::testing::StartsWith("Couldn't prepare the folder: "));
}

// ---- renaming ---------------------------------------------------------------

class RenameNote : public InvokeLibrary {
 protected:
  // Only the first reference is expected to change on a rename. The second lacks the leading "./"
  // and names an image that isn't on disk.
  const std::string text_ = "See ![](./my-note.assets/pasted-1.png) and ![](my-note.assets/x.png)\n";
  void SetUp() override {
    // The shared stem my-note is what ties the note to its image folder, so a rename has to move
    // both.
    write_file(notes_ / "my-note.md", text_);
    write_file(notes_ / "my-note.assets/pasted-1.png", "png");
  }
  // Always renames my-note. It builds the JSON itself because invoke_raw takes the unprivileged
  // flag, which the roll-back tests need for file permissions to stop the command.
  testing::RunResult rename(const std::string& title, bool unprivileged = false) const {
    const std::string json = args({{"noteId", "\"my-note\""}, {"title", json_quote(title)}});
    return invoke_raw("rename_library_note", json, unprivileged);
  }
  // Checks names and text together: a roll-back could restore both names and still leave rewritten
  // references behind. The exact listing also catches a leftover temporary file.
  void expect_unchanged() const {
    EXPECT_THAT(tree(notes_), ElementsAre("my-note.assets", "my-note.assets/pasted-1.png", "my-note.md"));
    EXPECT_EQ(read_file(notes_ / "my-note.md"), text_);
  }
};

TEST_F(RenameNote, MovesTheFileItsImagesAndTheirReferences) {
  const auto renamed = answer(rename("Plan"));
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].at("id"), "plan");
  EXPECT_EQ(renamed[0].at("title"), "Plan");
  EXPECT_EQ(renamed[0].at("content"), "See ![](./plan.assets/pasted-1.png) and ![](my-note.assets/x.png)\n");
  EXPECT_THAT(tree(notes_), ElementsAre("plan.assets", "plan.assets/pasted-1.png", "plan.md"));
  // The answer must match what was saved, so the new reference is on disk and not just in the
  // reply.
  EXPECT_EQ(read_file(notes_ / "plan.md"), renamed[0].at("content"));
}

TEST_F(RenameNote, ATitleWithTheSameSlugChangesNothing) {
  // A fixed old time makes a needless save visible, because writing the file would move its time
  // away from 7000.
  set_mtime_ms(notes_ / "my-note.md", 7000);
  // Both titles give my-note, the name the note already has. If the note's own file counted as
  // taken, the result would be my-note-2.
  for (const char* title : {"my note", "My Note!"}) {
    const auto renamed = answer(rename(title));
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].at("id"), "my-note");
    EXPECT_EQ(renamed[0].at("updatedAtMs"), "7000");
  }
  expect_unchanged();
}

TEST_F(RenameNote, StaysInItsFolderAndSkipsTakenNames) {
  write_file(notes_ / "projects/old.md", "");
  write_file(notes_ / "projects/plan.md", "");
  // The id may carry the .md ending. The new name is looked for in projects, where plan.md is
  // taken, so the note becomes projects/plan-2 and doesn't move up to the free plan.md at the top.
  const testing::RunResult run = invoke("rename_library_note", {{"noteId", "\"projects/old.md\""}, {"title", "\"Plan\""}});
  const auto renamed = answer(run);
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].at("id"), "projects/plan-2");
  EXPECT_EQ(renamed[0].at("directory"), "projects");
}

TEST_F(RenameNote, ATakenImageFolderNameRefusesOnlyANoteWithImages) {
  // Even an empty plan.assets blocks the rename while the note has images of its own to move
  // there. The listing below shows that the note hasn't moved either.
  fs::create_directories(notes_ / "plan.assets");
  testing::RunResult run = rename("Plan");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "A pasted-image folder with that note name already exists.");
  EXPECT_THAT(tree(notes_), ElementsAre("my-note.assets", "my-note.assets/pasted-1.png", "my-note.md", "plan.assets"));

  // With no image folder left, there is nothing to move, so the existing plan.assets is left alone
  // and no longer stands in the way.
  fs::remove_all(notes_ / "my-note.assets");
  const auto renamed = answer(rename("Plan"));
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].at("id"), "plan");
  EXPECT_THAT(tree(notes_), ElementsAre("plan.assets", "plan.md"));
}

TEST_F(RenameNote, RefusesMissingAndUnreadableNotes) {
  testing::RunResult run = invoke("rename_library_note", {{"noteId", "\"gone\""}, {"title", "\"Plan\""}});
  EXPECT_EQ(run.err, kNotFound);
  run = invoke("rename_library_note", {{"noteId", "\"../my-note\""}, {"title", "\"Plan\""}});
  EXPECT_EQ(run.err, "That note path is invalid.");
  // The byte FF can't occur in UTF-8, so reading the text fails. That has to happen before
  // anything is renamed, as the unchanged listing shows.
  write_file(notes_ / "my-note.md", "\xFF");
  run = rename("Plan");
  EXPECT_EQ(run.err, "Couldn't read the note: stream did not contain valid UTF-8");
  EXPECT_THAT(tree(notes_), ElementsAre("my-note.assets", "my-note.assets/pasted-1.png", "my-note.md"));
}

// The roll-back paths. Each makes one step fail for the unprivileged user: in
// a sticky folder only an entry's owner may rename it.
TEST_F(RenameNote, WhenTheNoteCantBeRenamedNothingChanges) {
  // Everyone may write in the folder, so only the sticky bit holds the rename back. That is why
  // the error is 1, not the 13 of a missing write permission.
  fs::permissions(notes_, fs::perms::all | fs::perms::sticky_bit);
  const testing::RunResult run = rename("Plan", true);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't rename that note: Operation not permitted (os error 1)");
  expect_unchanged();
}

TEST_F(RenameNote, WhenTheImageFolderCantMoveTheNoteMovesBack) {
  fs::permissions(notes_, fs::perms::all | fs::perms::sticky_bit);
  // Owning the note lets its rename succeed, while the image folder still belongs to someone else.
  // The failure therefore comes at the second step, with the note already under its new name.
  own(notes_ / "my-note.md", kNobody);
  const testing::RunResult run = rename("Plan", true);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't rename that note's image folder: Operation not permitted (os error 1)");
  expect_unchanged();
}

// The limit of 4 bytes is far below the length of the note's text. Going over it normally kills
// the process with SIGXFSZ; the shell ignores that signal, and an ignored signal stays ignored
// across exec, so the write returns error 27 and the command can still roll back. The extra "sh"
// fills $0, so that "$@" starts at the binary.
TEST_F(RenameNote, WhenTheRewrittenTextCantBeSavedEverythingMovesBack) {
  // A file-size limit lets the renames through but makes the save fail.
  const testing::RunResult run = testing::run_program(
      {"prlimit", "--fsize=4", "--", "sh", "-c", "trap '' XFSZ; exec \"$@\"", "sh", KELPA_INVOKE_PATH,
       "rename_library_note", args({{"noteId", "\"my-note\""}, {"title", "\"Plan\""}})});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("File too large (os error 27)"));
  // Two renames have to be undone here, the image folder's as well as the note's, and the old text
  // must be whole, not cut to 4 bytes.
  expect_unchanged();
}

// ---- deleting ---------------------------------------------------------------

TEST_F(InvokeLibrary, DeletingAFolderRemovesEverythingBelowItButNothingItLinksTo) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "keep.md", "keep");
  write_file(notes_ / "projects/a.md", "");
  write_file(notes_ / "projects/a.assets/pasted-1.png", "");
  write_file(notes_ / "projects/deep/er/b.md", "");
  // One link to a folder lies deep down and one to a file lies near the top. Both must be removed
  // as links; walking into the first would delete keep.md.
  fs::create_directory_symlink(elsewhere, notes_ / "projects/deep/link");
  fs::create_symlink(elsewhere / "keep.md", notes_ / "projects/keep.md");
  write_file(notes_ / "other.md", "");
  const testing::RunResult run = invoke("delete_library_folder", {{"directory", "\"projects\""}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "null\n");
  EXPECT_THAT(tree(notes_), ElementsAre("other.md"));
  EXPECT_EQ(read_file(elsewhere / "keep.md"), "keep");
}

TEST_F(InvokeLibrary, DeletingALinkedFolderRemovesOnlyTheLink) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "keep.md", "keep");
  fs::create_directories(notes_);
  fs::create_directory_symlink(elsewhere, notes_ / "linked");
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", "\"linked\""}}).exit_code, 0);
  // symlink_status looks at the link itself. A plain exists would follow it and so test the target
  // instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes_ / "linked")));
  EXPECT_EQ(read_file(elsewhere / "keep.md"), "keep");
}

TEST_F(InvokeLibrary, DeletingAFolderChecksItsTextAndAcceptsAMissingFolder) {
  fs::create_directories(notes_);
  // A folder that is already gone counts as deleted, so the call succeeds.
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", "\"gone\""}}).out, "null\n");
  // " / " trims to nothing. Were that read as the top folder, as it is for a new note, the whole
  // library would be deleted.
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", "\" / \""}}).err, "Choose a folder name before creating it.");
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", "\"..\""}}).err, "That folder path is invalid.");
  EXPECT_TRUE(fs::is_directory(notes_));
  write_file(notes_ / "plan.md", "keep");
  // A note's file name is no folder, so the call fails with error 20 and must leave the file
  // alone.
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", "\"plan.md\""}}).err,
            "Couldn't delete that folder: Not a directory (os error 20)");
  EXPECT_EQ(read_file(notes_ / "plan.md"), "keep");
}

TEST_F(InvokeLibrary, AFolderThatCantBeDeletedIsReported) {
  write_file(notes_ / "projects/a.md", "");
  // Removing a.md needs write permission on projects, which was made by the user running the test,
  // so the command's user gets error 13.
  const testing::RunResult run = invoke_unprivileged("delete_library_folder", {{"directory", "\"projects\""}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't delete that folder: Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(notes_ / "projects/a.md"));
}

TEST_F(InvokeLibrary, DeletingANoteTakesItsImagesAlong) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "keep.png", "keep");
  write_file(notes_ / "plan.md", "");
  write_file(notes_ / "plan.assets/pasted-1.png", "");
  // Only this link may go with the image folder, not the picture it points to.
  fs::create_symlink(elsewhere / "keep.png", notes_ / "plan.assets/linked.png");
  write_file(notes_ / "gone.assets/pasted-2.png", "");
  write_file(notes_ / "other.md", "");
  // gone.md doesn't exist, only its image folder does. Deleting it still succeeds and clears the
  // leftover images.
  for (const char* note : {"plan.md", "gone.md"}) {
    const testing::RunResult run = invoke_raw("delete_note", "{\"filePath\":" + json_quote((notes_ / note).string()) + "}");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "null\n");
  }
  EXPECT_THAT(tree(notes_), ElementsAre("other.md"));
  EXPECT_EQ(read_file(elsewhere / "keep.png"), "keep");
}

TEST_F(InvokeLibrary, DeletingANoteRefusesOtherFilesAndReportsFailures) {
  write_file(notes_ / "x.txt", "");
  testing::RunResult run = invoke_raw("delete_note", "{\"filePath\":" + json_quote((notes_ / "x.txt").string()) + "}");
  EXPECT_EQ(run.err, "kelpa only deletes markdown files.");
  EXPECT_TRUE(fs::exists(notes_ / "x.txt"));

  write_file(notes_ / "plan.md", "");
  // The last argument runs the command without privileges. The notes folder isn't writable for
  // that user yet, so the note itself can't be removed.
  run = invoke_raw("delete_note", "{\"filePath\":" + json_quote((notes_ / "plan.md").string()) + "}", true);
  EXPECT_EQ(run.err, "Couldn't delete that note: Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(notes_ / "plan.md"));

  // The note goes, its images can't.
  own(notes_, kNobody);
  // Removing an entry takes write permission on its folder, which is why the notes folder changed
  // hands too.
  own(notes_ / "plan.md", kNobody);
  // Made after the change of owner, so the image folder belongs to the user running the test and
  // its contents can't be removed by the command.
  write_file(notes_ / "plan.assets/pasted-1.png", "");
  run = invoke_raw("delete_note", "{\"filePath\":" + json_quote((notes_ / "plan.md").string()) + "}", true);
  EXPECT_EQ(run.err, "Couldn't remove that note's images: Permission denied (os error 13)");
  // The note is deleted first and isn't brought back when its images fail, unlike a failed rename,
  // which is rolled back.
  EXPECT_FALSE(fs::exists(notes_ / "plan.md"));
  EXPECT_TRUE(fs::exists(notes_ / "plan.assets/pasted-1.png"));
}

}  // namespace
}  // namespace kelpa::commands

// ---- texts that must name exactly one place ---------------------------------

namespace kelpa::commands {
namespace {

using namespace library_invoke;
using ::testing::ElementsAre;
using testing::read_file;
using testing::write_file;

TEST_F(InvokeLibrary, AStraySpaceNeverMakesOrHitsAnotherFolder) {
  write_file(notes_ / "projects/big-plan.md", "keep");
  // Each part is trimmed when a folder is created, so "projects /client" goes into the existing
  // projects folder.
  EXPECT_EQ(invoke("create_library_folder", {{"directory", text_arg("projects /client")}}).out, "\"projects/client\"\n");
  EXPECT_THAT(tree(notes_), ElementsAre("projects", "projects/big-plan.md", "projects/client"));
  // "projects " names no folder: deleting it touches nothing.
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", text_arg("projects ")}}).out, "null\n");
  EXPECT_EQ(read_file(notes_ / "projects/big-plan.md"), "keep");
  // A new note in "work " goes to a trimmed new folder, never into "work" by accident of trimming.
  const auto created = answer(invoke("create_library_note", {{"title", text_arg("x")}, {"directory", text_arg("work ")}}));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].at("id"), "work/x");
}

TEST_F(InvokeLibrary, FoldersAndNotesOtherProgramsNamedWithSpacesAreThemselves) {
  // The pairs differ only in a trailing space. Creating trims that space, but opening, renaming
  // and deleting must take the text exactly, or they would reach the wrong one of the two.
  write_file(notes_ / "projects/big-plan.md", "keep");
  write_file(notes_ / "projects /odd.md", "odd");
  write_file(notes_ / "ideas /x.md", "idea");
  write_file(notes_ / "ideas/y.md", "other");
  EXPECT_THAT(column(folders(), "id"), ElementsAre("ideas", "ideas ", "projects", "projects "));
  const auto opened = answer(invoke("open_library_note", {{"noteId", text_arg("projects /odd")}}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].at("content"), "odd");
  const auto renamed = answer(invoke("rename_library_note", {{"noteId", text_arg("ideas /x")}, {"title", text_arg("z")}}));
  ASSERT_EQ(renamed.size(), 1u);
  // The renamed note stays in "ideas " and doesn't slip into "ideas".
  EXPECT_EQ(renamed[0].at("id"), "ideas /z");
  EXPECT_EQ(read_file(notes_ / "ideas /z.md"), "idea");
  // Trimming the text here would delete projects together with big-plan.md.
  EXPECT_EQ(invoke("delete_library_folder", {{"directory", text_arg("projects ")}}).out, "null\n");
  EXPECT_FALSE(fs::exists(notes_ / "projects "));
  EXPECT_EQ(read_file(notes_ / "projects/big-plan.md"), "keep");
}

TEST_F(InvokeLibrary, ANulInAnyTextIsRefusedBeforeTheDiskIsTouched) {
  fs::create_directories(notes_);
  // The length has to be given, because a string built from the bare literal would end at the NUL
  // and hold just "a".
  const std::string nul = json_quote(std::string("a\0b", 3));
  const struct {
    const char* command;
    std::map<std::string, std::string> args;
    const char* message;
  } cases[] = {
      {"create_library_folder", {{"directory", nul}}, "That folder path is invalid."},
      {"create_library_note", {{"title", text_arg("t")}, {"directory", nul}}, "That folder path is invalid."},
      {"delete_library_folder", {{"directory", nul}}, "That folder path is invalid."},
      {"open_library_note", {{"noteId", nul}}, "That note path is invalid."},
      {"rename_library_note", {{"noteId", nul}, {"title", text_arg("t")}}, "That note path is invalid."},
  };
  for (const auto& c : cases) {
    const testing::RunResult run = invoke(c.command, c.args);
    EXPECT_EQ(run.exit_code, 1) << c.command;
    EXPECT_EQ(run.err, c.message) << c.command;
  }
  // The text as a whole ends in .md, but a system call would stop at the NUL and see a path ending
  // in "a". The length 4 covers the NUL and ".md".
  const std::string file = json_quote((notes_ / "a").string() + std::string("\0.md", 4));
  EXPECT_EQ(invoke_raw("save_note", "{\"filePath\":" + file + ",\"content\":\"x\"}").err, "kelpa couldn't name that file.");
  EXPECT_EQ(invoke_raw("delete_note", "{\"filePath\":" + file + "}").err, "kelpa couldn't read that note path.");
  EXPECT_EQ(invoke_raw("save_pasted_image", "{\"noteFilePath\":" + file + ",\"bytes\":[1],\"mimeType\":null}").err,
            "kelpa couldn't find that note folder.");
  // No file or folder named "a" may appear, which is what a path cut at the NUL would have made.
  EXPECT_THAT(tree(root_), ElementsAre("notes"));
}

TEST_F(InvokeLibrary, ANameThatIsNotUtf8NeverTakesAnotherNotesIdNorHidesTheLibrary) {
  write_file(notes_ / "a.md", "a");
  // Leaving the unreadable part out of the id would turn this path into "a", which is the id of
  // a.md.
  write_file(notes_ / "a/\xFF.md", "not a");
  write_file(notes_ / "\xFE.md", "top");
  write_file(notes_ / "\xFD/inner.md", "inner");
  // Notes and folders with unreadable names are skipped, and the rest is still listed instead of
  // the whole scan failing.
  EXPECT_THAT(column(notes(), "id"), ElementsAre("a"));
  EXPECT_THAT(column(folders(), "id"), ElementsAre("a"));
  // Deleting the listed note removes that note, and only it.
  EXPECT_EQ(invoke_raw("delete_note", "{\"filePath\":" + json_quote((notes_ / "a.md").string()) + "}").exit_code, 0);
  EXPECT_EQ(read_file(notes_ / "a/\xFF.md"), "not a");
}

}  // namespace
}  // namespace kelpa::commands

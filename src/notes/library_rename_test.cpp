// Renaming a library note: the file, its image folder and the references to
// it move together, or, when a step fails, everything moves back.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"
#include "testing/privileges.hpp"
#include "testing/programs.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::read_file;
using testing::write_file;

// Changes the entry itself, not what a link points to, and sets the group to the same number as
// the user. A failed ASSERT here leaves only this helper; the calling test goes on.
void own(const fs::path& path, uid_t uid) { ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path; }

class RenameNote : public NotebookTest {
 protected:
  // The first reference has "./" and names an image that SetUp writes; the second has no "./" and
  // names an image that isn't on disk. A rename is expected to rewrite the first alone.
  const std::string text_ = "See ![](./my-note.assets/pasted-1.png) and ![](my-note.assets/x.png)\n";
  void SetUp() override {
    write_file(notes_ / "my-note.md", text_);
    write_file(notes_ / "my-note.assets/pasted-1.png", "png");
  }
  Result<NoteDocument> rename(const std::string& title) const { return rename_library_note(root(), "my-note", title); }
  // The rename's outcome as the user nobody (when the tests run as root).
  std::string rename_unprivileged(const std::string& title) const {
    return testing::run_in_child([&] { return outcome(rename(title)); }, {.unprivileged = true});
  }
  // The tree must match exactly, so a leftover temporary file or a half-moved folder fails here
  // too. The text is compared as well, since a note moved back with rewritten references would
  // have the right name but the wrong content.
  void expect_unchanged() const {
    EXPECT_THAT(tree(notes_), ElementsAre("my-note.assets", "my-note.assets/pasted-1.png", "my-note.md"));
    EXPECT_EQ(read_file(notes_ / "my-note.md"), text_);
  }
};

TEST_F(RenameNote, MovesTheFileItsImagesAndTheirReferences) {
  const auto renamed = rename("Plan");
  ASSERT_TRUE(renamed.ok()) << renamed.error();
  EXPECT_EQ(renamed->id, "plan");
  EXPECT_EQ(renamed->title, "Plan");
  EXPECT_EQ(renamed->content, "See ![](./plan.assets/pasted-1.png) and ![](my-note.assets/x.png)\n");
  EXPECT_THAT(tree(notes_), ElementsAre("plan.assets", "plan.assets/pasted-1.png", "plan.md"));
  EXPECT_EQ(read_file(notes_ / "plan.md"), renamed->content);
}

TEST_F(RenameNote, ATitleWithTheSameSlugChangesNothing) {
  // An old, fixed time shows that the note isn't saved again: a write would replace the 7000 ms.
  set_mtime_ms(notes_ / "my-note.md", 7000);
  for (const char* title : {"my note", "My Note!"}) {
    const auto renamed = rename(title);
    ASSERT_TRUE(renamed.ok()) << renamed.error();
    EXPECT_EQ(renamed->id, "my-note");
    EXPECT_EQ(renamed->updated_at_ms, 7000u);
  }
  expect_unchanged();
}

TEST_F(RenameNote, StaysInItsFolderAndSkipsTakenNames) {
  // The id is given with its ".md" here and without it in the fixture's rename; both forms reach
  // the note.
  write_file(notes_ / "projects/old.md", "");
  write_file(notes_ / "projects/plan.md", "");
  const auto renamed = rename_library_note(root(), "projects/old.md", "Plan");
  ASSERT_TRUE(renamed.ok()) << renamed.error();
  EXPECT_EQ(renamed->id, "projects/plan-2");
  EXPECT_EQ(renamed->directory, "projects");
}

TEST_F(RenameNote, ATakenImageFolderNameRefusesOnlyANoteWithImages) {
  fs::create_directories(notes_ / "plan.assets");
  EXPECT_EQ(outcome(rename("Plan")), "A pasted-image folder with that note name already exists.");
  EXPECT_THAT(tree(notes_), ElementsAre("my-note.assets", "my-note.assets/pasted-1.png", "my-note.md", "plan.assets"));

  fs::remove_all(notes_ / "my-note.assets");
  const auto renamed = rename("Plan");
  ASSERT_TRUE(renamed.ok()) << renamed.error();
  EXPECT_EQ(renamed->id, "plan");
  EXPECT_THAT(tree(notes_), ElementsAre("plan.assets", "plan.md"));
}

TEST_F(RenameNote, RefusesMissingAndUnreadableNotes) {
  EXPECT_EQ(outcome(rename_library_note(root(), "gone", "Plan")), kNotFound);
  EXPECT_EQ(outcome(rename_library_note(root(), "../my-note", "Plan")), "That note path is invalid.");
  write_file(notes_ / "my-note.md", "\xFF");
  EXPECT_EQ(outcome(rename("Plan")), "Couldn't read the note: stream did not contain valid UTF-8");
  // Only the names are checked, as the text was replaced above and expect_unchanged would compare
  // it with text_.
  EXPECT_THAT(tree(notes_), ElementsAre("my-note.assets", "my-note.assets/pasted-1.png", "my-note.md"));
}

// The roll-back paths. Each makes one step fail for the unprivileged user: in
// a sticky folder only an entry's owner may rename it.
TEST_F(RenameNote, WhenTheNoteCantBeRenamedNothingChanges) {
  // Everyone may write in the folder, but the sticky bit keeps entries of other owners from being
  // renamed. SetUp's files belong to the user running the tests, so nobody fails at the first
  // rename.
  fs::permissions(notes_, fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(rename_unprivileged("Plan"), "Couldn't rename that note: Operation not permitted (os error 1)");
  expect_unchanged();
}

TEST_F(RenameNote, WhenTheImageFolderCantMoveTheNoteMovesBack) {
  fs::permissions(notes_, fs::perms::all | fs::perms::sticky_bit);
  // Nobody now owns the note but not its image folder: the note's rename passes, the folder's
  // fails, and the note can still be moved back.
  own(notes_ / "my-note.md", testing::kNobody);
  EXPECT_EQ(rename_unprivileged("Plan"),
            "Couldn't rename that note's image folder: Operation not permitted (os error 1)");
  expect_unchanged();
}

TEST_F(RenameNote, WhenTheRewrittenTextCantBeSavedEverythingMovesBack) {
  // A file-size limit lets the renames through but makes the save fail.
  const std::string renamed = testing::run_in_child([&] {
    // Four bytes is less than the text, so saving it fails with error 27, while renames write no
    // file data. SIGXFSZ has to be ignored, or its default action would end the child before the
    // error is returned. The limit stays in the child.
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    return outcome(rename("Plan"));
  });
  EXPECT_THAT(renamed, HasSubstr("File too large (os error 27)"));
  // Under that limit the old text couldn't have been written again in full, so the roll-back has
  // to keep the original file rather than recreate it.
  expect_unchanged();
}

}  // namespace
}  // namespace kelpa::notes

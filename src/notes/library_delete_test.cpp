// Deleting library folders and notes: everything below goes, nothing a link
// points to does, and what can't be deleted is reported.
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
using testing::read_file;
using testing::write_file;

// lchown changes a link itself, not what it points to. The uid serves as the group id too. A
// failed ASSERT leaves only this helper, so the calling test goes on.
void own(const fs::path& path, uid_t uid) { ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path; }

using DeleteFromLibrary = NotebookTest;

TEST_F(DeleteFromLibrary, DeletingAFolderRemovesEverythingBelowItButNothingItLinksTo) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "keep.md", "keep");
  write_file(notes_ / "projects/a.md", "");
  write_file(notes_ / "projects/a.assets/pasted-1.png", "");
  write_file(notes_ / "projects/deep/er/b.md", "");
  // Two links, one to a folder and one to a file, lie at different depths. A removal that followed
  // either would take keep.md with it.
  fs::create_directory_symlink(elsewhere, notes_ / "projects/deep/link");
  fs::create_symlink(elsewhere / "keep.md", notes_ / "projects/keep.md");
  write_file(notes_ / "other.md", "");
  EXPECT_EQ(outcome(delete_library_folder(root(), "projects")), "ok");
  // Had the emptied projects folder stayed behind, only its contents would be gone. The one name
  // left shows that the folder went too.
  EXPECT_THAT(tree(notes_), ElementsAre("other.md"));
  EXPECT_EQ(read_file(elsewhere / "keep.md"), "keep");
}

TEST_F(DeleteFromLibrary, DeletingALinkedFolderRemovesOnlyTheLink) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "keep.md", "keep");
  fs::create_directories(notes_);
  // Here the link is the very path handed to remove_tree, not something found on the way down. Its
  // target exists, so the early "ok" for a missing folder doesn't apply.
  fs::create_directory_symlink(elsewhere, notes_ / "linked");
  EXPECT_EQ(outcome(delete_library_folder(root(), "linked")), "ok");
  // symlink_status looks at the link itself. A plain fs::exists would follow it and also give
  // false for a link left dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes_ / "linked")));
  EXPECT_EQ(read_file(elsewhere / "keep.md"), "keep");
}

TEST_F(DeleteFromLibrary, DeletingAFolderChecksItsTextAndAcceptsAMissingFolder) {
  fs::create_directories(notes_);
  EXPECT_EQ(outcome(delete_library_folder(root(), "gone")), "ok");
  // No folder name is left in " / ", and joining an empty one would name the notes folder itself.
  EXPECT_EQ(outcome(delete_library_folder(root(), " / ")), "Choose a folder name before creating it.");
  EXPECT_EQ(outcome(delete_library_folder(root(), "..")), "That folder path is invalid.");
  EXPECT_TRUE(fs::is_directory(notes_));
  write_file(notes_ / "plan.md", "keep");
  // A file passes the existence check, so the refusal comes from remove_tree as ENOTDIR, with the
  // file still in place.
  EXPECT_EQ(outcome(delete_library_folder(root(), "plan.md")),
            "Couldn't delete that folder: Not a directory (os error 20)");
  EXPECT_EQ(read_file(notes_ / "plan.md"), "keep");
}

TEST_F(DeleteFromLibrary, AFolderThatCantBeDeletedIsReported) {
  write_file(notes_ / "projects/a.md", "");
  // The files belong to the user running the test, and the deletion runs in a child without
  // privileges, because root would pass the permission checks.
  EXPECT_EQ(testing::run_in_child([&] { return outcome(delete_library_folder(root(), "projects")); },
                                  {.unprivileged = true}),
            "Couldn't delete that folder: Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(notes_ / "projects/a.md"));
}

TEST_F(DeleteFromLibrary, DeletingANoteTakesItsImagesAlong) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  write_file(elsewhere / "keep.png", "keep");
  write_file(notes_ / "plan.md", "");
  write_file(notes_ / "plan.assets/pasted-1.png", "");
  fs::create_symlink(elsewhere / "keep.png", notes_ / "plan.assets/linked.png");
  // Images without their note: delete_note skips the unlink when the note is missing and still
  // removes the folder. A deletion that failed at the images can therefore be tried again.
  write_file(notes_ / "gone.assets/pasted-2.png", "");
  write_file(notes_ / "other.md", "");
  for (const char* note : {"plan.md", "gone.md"}) EXPECT_EQ(outcome(delete_note((notes_ / note).string())), "ok");
  EXPECT_THAT(tree(notes_), ElementsAre("other.md"));
  EXPECT_EQ(read_file(elsewhere / "keep.png"), "keep");
}

TEST_F(DeleteFromLibrary, DeletingANoteRefusesOtherFilesAndReportsFailures) {
  const auto delete_as_nobody = [](const fs::path& note) {
    return testing::run_in_child([&] { return outcome(delete_note(note.string())); }, {.unprivileged = true});
  };
  write_file(notes_ / "x.txt", "");
  EXPECT_EQ(outcome(delete_note((notes_ / "x.txt").string())), "kelpa only deletes markdown files.");
  EXPECT_TRUE(fs::exists(notes_ / "x.txt"));

  write_file(notes_ / "plan.md", "");
  // Unlinking needs write permission on the folder, not on the file, and notes_ still belongs to
  // the test's user here.
  EXPECT_EQ(delete_as_nobody(notes_ / "plan.md"), "Couldn't delete that note: Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(notes_ / "plan.md"));

  // The note goes, its images can't.
  own(notes_, testing::kNobody);
  own(notes_ / "plan.md", testing::kNobody);
  // own changes just the path it is given, and this folder is made by the test's user. The child
  // may therefore unlink plan.md from notes_ but can't take pasted-1.png out of plan.assets.
  write_file(notes_ / "plan.assets/pasted-1.png", "");
  EXPECT_EQ(delete_as_nobody(notes_ / "plan.md"), "Couldn't remove that note's images: Permission denied (os error 13)");
  // The note is unlinked before its images are touched, and a failure there doesn't bring it back.
  EXPECT_FALSE(fs::exists(notes_ / "plan.md"));
  EXPECT_TRUE(fs::exists(notes_ / "plan.assets/pasted-1.png"));
}

}  // namespace
}  // namespace kelpa::notes

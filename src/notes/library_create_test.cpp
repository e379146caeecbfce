// Creating library notes and folders: names from titles, the first free
// name, folders as typed, and refusals that create nothing.
#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using testing::write_file;

using CreateInLibrary = NotebookTest;

// Both titles lead to the name "my-note", so the second note gets "-2". Its title is "My Note 2"
// although "my note" was typed, because the title is read back from the file name.
TEST_F(CreateInLibrary, NewNotesTakeTheFirstFreeNameForTheirTitle) {
  const auto first = create_library_note(root(), "My Note", std::nullopt);
  const auto second = create_library_note(root(), "my note", std::nullopt);
  // These checks stop the test before a result without a document is read.
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(first->file_path, (notes_ / "my-note.md").string());
  EXPECT_EQ(first->title, "My Note");
  EXPECT_EQ(second->id, "my-note-2");
  EXPECT_EQ(second->title, "My Note 2");
  EXPECT_EQ(second->kind, "library");
}

TEST_F(CreateInLibrary, AnUntitledNoteIsEmptyAndMayCreateItsFolder) {
  auto created = create_library_note(root(), "", std::nullopt);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created->id, "untitled");
  EXPECT_EQ(created->title, "Untitled");
  EXPECT_EQ(created->content, "");
  EXPECT_EQ(fs::file_size(notes_ / "untitled.md"), 0u);

  // The test doesn't make this folder first; creating the note has to do it.
  created = create_library_note(root(), "", "projects/2024");
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created->id, "projects/2024/untitled");
  EXPECT_EQ(created->directory, "projects/2024");

  // A directory of spaces alone counts as none, so the id has no folder part.
  created = create_library_note(root(), "Top", "   ");
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created->id, "top");
}

// fs::exists follows links and would call this name free, since the target is missing. The note
// must go to the next name and the link must stay.
TEST_F(CreateInLibrary, ANameHeldByADanglingLinkIsNotTaken) {
  fs::create_directories(notes_);
  fs::create_symlink("nowhere.md", notes_ / "plan.md");
  const auto created = create_library_note(root(), "Plan", std::nullopt);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created->id, "plan-2");
  EXPECT_TRUE(fs::is_symlink(notes_ / "plan.md"));
}

TEST_F(CreateInLibrary, ABadFolderTextCreatesNothing) {
  // Seen from the notes folder, "../x" would land beside it, so the tree of the whole root is
  // compared.
  EXPECT_EQ(outcome(create_library_note(root(), "x", "../x")), "That folder path is invalid.");
  EXPECT_THAT(tree(root_), ElementsAre("notes"));
}

TEST_F(CreateInLibrary, FoldersAreCreatedAsTypedAndTwiceIsFine) {
  // The second round meets the existing folder and must give the same answer.
  for (int i = 0; i < 2; ++i) {
    const auto created = create_library_folder(root(), " /Reading List/ ");
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(created.value(), "Reading List");
  }
  // Doubled slashes and an inner "." drop out, while a leading "./" is refused below.
  const auto nested = create_library_folder(root(), "a//b/./c");
  ASSERT_TRUE(nested.ok()) << nested.error();
  EXPECT_EQ(nested.value(), "a/b/c");
  EXPECT_TRUE(fs::is_directory(notes_ / "a/b/c"));
  const struct {
    const char* text;
    const char* message;
  } refusals[] = {{"../x", "That folder path is invalid."},
                  {"./x", "That folder path is invalid."},
                  {"  ", "Choose a folder name before creating it."}};
  for (const auto& c : refusals) EXPECT_EQ(outcome(create_library_folder(root(), c.text)), c.message) << c.text;
  // The full list also shows that the refused texts left nothing behind.
  EXPECT_THAT(tree(notes_), ElementsAre("Reading List", "a", "a/b", "a/b/c"));
}

TEST_F(CreateInLibrary, AFileWhereAFolderMustGoIsReported) {
  write_file(notes_ / "plan", "");
  // Only the start of the message is compared, as the test doesn't fix the reason that follows.
  EXPECT_THAT(outcome(create_library_folder(root(), "plan/x")), StartsWith("Couldn't prepare the folder: "));
}

}  // namespace
}  // namespace kelpa::notes

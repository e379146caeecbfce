// Texts from the page that must name exactly one place in the library: a
// stray space, a NUL, or a name that is not UTF-8 never reaches another
// folder or note.
#include <filesystem>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::ElementsAre;
using testing::read_file;
using testing::write_file;

using TextsNamingOnePlace = NotebookTest;

TEST_F(TextsNamingOnePlace, AStraySpaceNeverMakesOrHitsAnotherFolder) {
  // Only "projects" exists, with no trailing space, so "projects /client" has a near neighbour it
  // must reuse rather than duplicate.
  write_file(notes_ / "projects/big-plan.md", "keep");
  const auto created = create_library_folder(root(), "projects /client");
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created.value(), "projects/client");
  // The whole tree is compared, so a second folder "projects " beside "projects" would show up as
  // an extra entry.
  EXPECT_THAT(tree(notes_), ElementsAre("projects", "projects/big-plan.md", "projects/client"));
  // "projects " names no folder: deleting it touches nothing.
  EXPECT_EQ(outcome(delete_library_folder(root(), "projects ")), "ok");
  EXPECT_EQ(read_file(notes_ / "projects/big-plan.md"), "keep");
  // A new note in "work " goes to a trimmed new folder, never into "work" by accident of trimming.
  const auto note = create_library_note(root(), "x", "work ");
  ASSERT_TRUE(note.ok()) << note.error();
  EXPECT_EQ(note->id, "work/x");
}

TEST_F(TextsNamingOnePlace, FoldersAndNotesOtherProgramsNamedWithSpacesAreThemselves) {
  write_file(notes_ / "projects/big-plan.md", "keep");
  // Written straight to disk, because create_library_folder trims "projects " to "projects", as
  // the test above shows, and could not set this up.
  write_file(notes_ / "projects /odd.md", "odd");
  write_file(notes_ / "ideas /x.md", "idea");
  write_file(notes_ / "ideas/y.md", "other");
  const auto folders = list_library_folders(root());
  ASSERT_TRUE(folders.ok()) << folders.error();
  // Each id keeps its trailing space, and "ideas" sorts before "ideas " because it is a prefix of
  // it.
  EXPECT_THAT(column(folders.value(), &FolderSummary::id), ElementsAre("ideas", "ideas ", "projects", "projects "));
  const auto opened = open_library_note(root(), "projects /odd");
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened->content, "odd");
  const auto renamed = rename_library_note(root(), "ideas /x", "z");
  ASSERT_TRUE(renamed.ok()) << renamed.error();
  // The title changes while the folder part keeps its space; a trimmed "ideas/z" would have moved
  // the note in beside y.md.
  EXPECT_EQ(renamed->id, "ideas /z");
  EXPECT_EQ(read_file(notes_ / "ideas /z.md"), "idea");
  EXPECT_EQ(outcome(delete_library_folder(root(), "projects ")), "ok");
  EXPECT_FALSE(fs::exists(notes_ / "projects "));
  EXPECT_EQ(read_file(notes_ / "projects/big-plan.md"), "keep");
}

TEST_F(TextsNamingOnePlace, ANulInAnyTextIsRefusedBeforeTheDiskIsTouched) {
  fs::create_directories(notes_);
  // The length 3 is needed: built from the literal alone, the string would stop at the NUL and
  // hold just "a".
  const std::string nul("a\0b", 3);
  const struct {
    const char* operation;
    std::function<std::string()> call;
    const char* message;
  } cases[] = {
      {"create_library_folder", [&] { return outcome(create_library_folder(root(), nul)); },
       "That folder path is invalid."},
      {"create_library_note", [&] { return outcome(create_library_note(root(), "t", nul)); },
       "That folder path is invalid."},
      {"delete_library_folder", [&] { return outcome(delete_library_folder(root(), nul)); },
       "That folder path is invalid."},
      {"open_library_note", [&] { return outcome(open_library_note(root(), nul)); }, "That note path is invalid."},
      {"rename_library_note", [&] { return outcome(rename_library_note(root(), nul, "t")); },
       "That note path is invalid."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.message) << c.operation;
  // The literal is four characters, a NUL and ".md". Code that treated the path as a C string
  // would see it end at "a", which is a different file.
  const std::string file = (notes_ / "a").string() + std::string("\0.md", 4);
  EXPECT_EQ(outcome(save_note(file, "x")), "kelpa couldn't name that file.");
  EXPECT_EQ(outcome(delete_note(file)), "kelpa couldn't read that note path.");
  EXPECT_EQ(outcome(save_pasted_image(file, {1}, std::nullopt)), "kelpa couldn't find that note folder.");
  // The tree is taken from root_, so a stray "a" inside notes or anything new beside it would fail
  // here.
  EXPECT_THAT(tree(root_), ElementsAre("notes"));
}

TEST_F(TextsNamingOnePlace, ANameThatIsNotUtf8NeverTakesAnotherNotesIdNorHidesTheLibrary) {
  write_file(notes_ / "a.md", "a");
  // The bytes FF, FE and FD cannot occur in UTF-8. They are tried as a note in a valid folder, as
  // a note at the top, and as a folder holding a well-named note.
  write_file(notes_ / "a/\xFF.md", "not a");
  write_file(notes_ / "\xFE.md", "top");
  write_file(notes_ / "\xFD/inner.md", "inner");
  const auto notes = list_library_notes(root());
  ASSERT_TRUE(notes.ok()) << notes.error();
  // "inner" is missing too, since its id would have to contain the folder's invalid byte.
  EXPECT_THAT(column(notes.value(), &NoteSummary::id), ElementsAre("a"));
  const auto folders = list_library_folders(root());
  ASSERT_TRUE(folders.ok()) << folders.error();
  EXPECT_THAT(column(folders.value(), &FolderSummary::id), ElementsAre("a"));
  // Deleting the listed note removes that note, and only it.
  EXPECT_EQ(outcome(delete_note((notes_ / "a.md").string())), "ok");
  // The folder "a" shares its name with the deleted note's id, so its content must survive.
  EXPECT_EQ(read_file(notes_ / "a/\xFF.md"), "not a");
}

}  // namespace
}  // namespace kelpa::notes

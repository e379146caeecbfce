// Sync tools' conflict copies shown with their note and resolved by the
// user's choice, over one table of the tools' names.
#include "notes/note_conflicts.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/note_version.hpp"
#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::read_file;
using testing::write_file;

// What each tool names the copy of a note with this stem.
const std::vector<std::pair<std::string, std::string (*)(const std::string&)>> kTools = {
    {"syncthing", [](const std::string& stem) { return stem + ".sync-conflict-20261216-101500-7ZP3HXE.md"; }},
    {"nextcloud", [](const std::string& stem) { return stem + " (conflicted copy 2026-12-16 101500).md"; }},
    {"dropbox", [](const std::string& stem) { return stem + " (Ana's conflicted copy 2026-12-16).md"; }},
    {"owncloud", [](const std::string& stem) { return stem + "_conflict-20261216-101500.md"; }},
    {"kelpa", [](const std::string& stem) { return stem + "-conflict-20261216-101500.md"; }},
};

class NoteConflicts : public NotebookTest {
 protected:
  // Creates folders and nothing else, so it can run again in the middle of a test, as the first
  // test does after wiping them.
  void SetUp() override {
    fs::create_directories(notes_ / "projects");
    fs::create_directories(root_ / "daily");
  }
  // These initialisers run before SetUp, so notes_ and root_ must already be set when the base
  // class is constructed.
  fs::path plan_ = notes_ / "projects" / "plan.md";
  // The stem is itself made of digits and dashes, like the stamps in the tools' names. In
  // "2026-12-16-conflict-20261216-101500.md" the note's name must still be found whole.
  fs::path day_ = root_ / "daily" / "2026-12-16.md";
};

TEST_F(NoteConflicts, EachToolsCopyIsShownWithItsNoteNotAsANoteOfItsOwn) {
  for (const auto& [tool, name_of] : kTools) {
    SCOPED_TRACE(tool);
    write_file(plan_, "# Plan\n");
    write_file(notes_ / "projects" / name_of("plan"), "# Plan, other\n");
    write_file(day_, "today\n");
    write_file(root_ / "daily" / name_of("2026-12-16"), "today, other\n");

    auto listed = list_library_notes(root());
    ASSERT_TRUE(listed.ok()) << listed.error();
    // Exactly one id is expected: the copy lies in the same folder and must not be listed as a
    // second note.
    ASSERT_EQ(column(listed.value(), &NoteSummary::id), std::vector<std::string>{"projects/plan"});
    // Copies are given as full paths, which is the form open_note_conflict and
    // resolve_note_conflict compare against.
    EXPECT_THAT(listed.value()[0].other_versions, ElementsAre((notes_ / "projects" / name_of("plan")).string()));

    auto opened = open_library_note(root(), "projects/plan");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_THAT(opened.value().other_versions, ElementsAre((notes_ / "projects" / name_of("plan")).string()));
    // Days have their own way of opening, so the copies have to be reported there as well.
    auto daily = open_daily_note(root(), "2026-12-16");
    ASSERT_TRUE(daily.ok()) << daily.error();
    EXPECT_THAT(daily.value().other_versions, ElementsAre((root_ / "daily" / name_of("2026-12-16")).string()));

    auto conflicts = list_note_conflicts(root());
    ASSERT_TRUE(conflicts.ok()) << conflicts.error();
    ASSERT_EQ(conflicts.value().size(), 2u);
    // The order can be relied on: list_note_conflicts collects the daily folder before the
    // library.
    EXPECT_EQ(conflicts.value()[0].kind, "daily");
    EXPECT_EQ(conflicts.value()[0].note_id, "2026-12-16");
    EXPECT_EQ(conflicts.value()[0].tool, tool);
    EXPECT_EQ(conflicts.value()[1].kind, "library");
    EXPECT_EQ(conflicts.value()[1].note_id, "projects/plan");
    EXPECT_EQ(conflicts.value()[1].note_path, plan_.string());
    // Each tool starts from empty folders. Otherwise the previous tool's copies would still lie
    // beside the same notes, and the second round would list four conflicts instead of two.
    fs::remove_all(notes_);
    fs::remove_all(root_ / "daily");
    SetUp();
  }
}

TEST_F(NoteConflicts, ACopyWithoutItsNoteStaysANoteAndNoteNamesAreNotCopies) {
  // The name follows a tool's pattern, but there is no gone.md beside it, so it must remain
  // visible as a note.
  write_file(notes_ / "gone.sync-conflict-20261216-101500-7ZP3HXE.md", "left over");
  // Contains the word "conflict" without fitting a tool's pattern.
  write_file(notes_ / "conflict resolution.md", "a note about conflicts");
  auto listed = list_library_notes(root());
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed.value().size(), 2u);
  for (const auto& note : listed.value()) EXPECT_THAT(note.other_versions, IsEmpty());
  auto conflicts = list_note_conflicts(root());
  ASSERT_TRUE(conflicts.ok());
  EXPECT_THAT(conflicts.value(), IsEmpty());
}

// Each choice, on a library note and on a day, for each tool's naming.
TEST_F(NoteConflicts, EachChoiceLeavesTheChosenTextAndDeletesTheCopyOnlyAfterwards) {
  struct ChoiceCase {
    ConflictChoice choice;
    // What the note holds afterwards; it starts as "mine\n" in every round.
    const char* note_after;
    const char* kept_as_note;  // the text of the new note, or nullptr
  };
  const ChoiceCase cases[] = {
      {ConflictChoice::keep_note, "mine\n", nullptr},
      {ConflictChoice::take_other, "other\n", nullptr},
      {ConflictChoice::use_text, "mine\nother\n", nullptr},
      {ConflictChoice::keep_as_note, "mine\n", "other\n"},
  };
  for (const auto& [tool, name_of] : kTools) {
    // Five tools, four choices and two kinds of note make 40 rounds, so the trace below names all
    // three.
    for (const auto& entry : cases) {
      for (const bool daily : {false, true}) {
        SCOPED_TRACE(tool + " " + std::to_string(static_cast<int>(entry.choice)) + (daily ? " daily" : " library"));
        const fs::path note = daily ? day_ : plan_;
        const fs::path copy = note.parent_path() / name_of(daily ? "2026-12-16" : "plan");
        // Both files are written anew in each round, because the one before deleted its copy and
        // may have replaced the note's text.
        write_file(note, "mine\n");
        write_file(copy, "other\n");
        // Opening first shows that the pair is in the listing and that reading the copy does not
        // use it up.
        auto opened = open_note_conflict(root(), note.string(), copy.string());
        ASSERT_TRUE(opened.ok()) << opened.error();
        EXPECT_EQ(opened.value(), "other\n");
        // Only use_text gets content; the other choices must work without it.
        const std::optional<std::string> content =
            entry.choice == ConflictChoice::use_text ? std::optional<std::string>("mine\nother\n") : std::nullopt;
        auto resolved =
            resolve_note_conflict(root(), note.string(), copy.string(), entry.choice, content, current_note_version(note));
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        EXPECT_EQ(read_file(note), entry.note_after);
        EXPECT_FALSE(fs::exists(copy));
        // The expected version is computed after the call, so a version taken before the note was
        // replaced would not match for take_other.
        EXPECT_EQ(resolved.value().version, current_note_version(note));
        if (entry.kept_as_note) {
          const fs::path kept = resolved.value().kept_as;
          // A day's other version moves to the top of the library, while the plan's stays in
          // "projects" beside its note.
          EXPECT_EQ(kept.parent_path(), daily ? notes_ : note.parent_path());
          // The std::string on the right is what makes "+" join the texts, since the conditional
          // yields a plain character pointer.
          EXPECT_EQ(kept.filename(), (daily ? "2026-12-16" : "plan") + std::string(" (other version).md"));
          EXPECT_EQ(read_file(kept), entry.kept_as_note);
          // Frees the name for the next tool's round, which would otherwise get "plan (other
          // version 2).md".
          fs::remove(kept);
        } else {
          EXPECT_EQ(resolved.value().kept_as, "");
        }
      }
    }
  }
}

TEST_F(NoteConflicts, NothingIsDeletedWhenTheChoiceCannotBeCarriedOut) {
  write_file(plan_, "mine\n");
  const fs::path copy = notes_ / "projects" / "plan.sync-conflict-20261216-101500-7ZP3HXE.md";
  write_file(copy, "other\n");
  // A real file in the same folder, so it is the missing pairing that gets it refused and not a
  // missing file.
  write_file(notes_ / "projects" / "unrelated.md", "keep me\n");
  // A pair the listing never gave out: another note, or a file outside.
  EXPECT_EQ(outcome(resolve_note_conflict(root(), plan_.string(), (notes_ / "projects" / "unrelated.md").string(),
                                          ConflictChoice::keep_note, std::nullopt, std::nullopt)),
            "That other version is no longer beside its note.");
  // keep_note deletes the path given as the copy, so this file would be gone if the pair were not
  // checked first.
  EXPECT_EQ(read_file(notes_ / "projects" / "unrelated.md"), "keep me\n");
  // secret.md is not created here: the path is refused because the listing does not contain it,
  // before a read is tried.
  EXPECT_EQ(outcome(open_note_conflict(root(), plan_.string(), (root_ / ".." / "secret.md").string())),
            "That other version is no longer beside its note.");
  // The note changed since the page read it: left alone, the copy kept.
  const std::string stale = current_note_version(plan_);
  // The stale version was taken just before this write, so it describes text the note no longer
  // holds.
  write_file(plan_, "changed meanwhile\n");
  EXPECT_EQ(outcome(resolve_note_conflict(root(), plan_.string(), copy.string(), ConflictChoice::take_other,
                                          std::nullopt, stale)),
            "The note changed meanwhile: look at it again before choosing.");
  EXPECT_EQ(read_file(plan_), "changed meanwhile\n");
  // The copy is the only place left with the other text, so a refused replacement must not remove
  // it.
  EXPECT_EQ(read_file(copy), "other\n");
  // A merge without its text.
  EXPECT_EQ(outcome(resolve_note_conflict(root(), plan_.string(), copy.string(), ConflictChoice::use_text,
                                          std::nullopt, std::nullopt)),
            "kelpa needs the merged text to save.");
  // The missing text is refused even though no base version was given that could have stopped the
  // write.
  EXPECT_TRUE(fs::exists(copy));
}

}  // namespace
}  // namespace kelpa::notes

// Telling a sync tool's conflict copy from a note, and finding its note.
#include "notes/conflict_names.hpp"

#include <gtest/gtest.h>

namespace kelpa::notes {
namespace {

// An ordinary note has null for both `note` and `tool`; a copy has both set.
struct NameCase {
  const char* file_name;
  const char* note;  // nullptr: an ordinary note
  const char* tool;
};

// The refused names each miss a pattern by a little: "2026121" has seven digits where eight are
// required, "plan-conflict-2026.md" has no time part, and ".txt" is not the extension. The last
// two have nothing before the marker, while a stem needs at least one character. Among the copies,
// "2026-12-16-conflict-20261216-101500.md" shows that a date in the note's own name stays in the
// stem.
const NameCase kNames[] = {
    {"plan.sync-conflict-20261216-101500-7ZP3HXE.md", "plan.md", "syncthing"},
    {"2026-12-16.sync-conflict-20261216-101500-7ZP3HXE.md", "2026-12-16.md", "syncthing"},
    {"my plan.v2.sync-conflict-20261216-101500-ABCDEFG.md", "my plan.v2.md", "syncthing"},
    {"plan (conflicted copy 2026-12-16 101500).md", "plan.md", "nextcloud"},
    {"plan (Ana's conflicted copy 2026-12-16).md", "plan.md", "dropbox"},
    {"plan (Ana's conflicted copy 2026-12-16 (1)).md", "plan.md", "dropbox"},
    {"2026-12-16 (Ana's conflicted copy 2026-12-16).md", "2026-12-16.md", "dropbox"},
    {"plan_conflict-20261216-101500.md", "plan.md", "owncloud"},
    {"plan-conflict-20261216-101500.md", "plan.md", "kelpa"},
    {"plan-conflict-20261216-101500-2.md", "plan.md", "kelpa"},
    {"2026-12-16-conflict-20261216-101500.md", "2026-12-16.md", "kelpa"},
    // Ordinary notes, however close their names come.
    {"plan.md", nullptr, nullptr},
    {"conflict resolution.md", nullptr, nullptr},
    {"plan-conflict.md", nullptr, nullptr},
    {"plan-conflict-2026.md", nullptr, nullptr},
    {"plan.sync-conflict-2026121-101500-7ZP3HXE.md", nullptr, nullptr},
    {"plan.sync-conflict-20261216-101500-7ZP3HXE.txt", nullptr, nullptr},
    {"plan (conflicted copy).md", nullptr, nullptr},
    {".sync-conflict-20261216-101500-7ZP3HXE.md", nullptr, nullptr},
    {"-conflict-20261216-101500.md", nullptr, nullptr},
};

TEST(ConflictNames, EachToolsCopyNamesItsNoteAndOrdinaryNotesAreNoCopies) {
  for (const auto& entry : kNames) {
    const auto found = conflict_name_of(entry.file_name);
    if (entry.note == nullptr) {
      // The streamed part is evaluated just when the check fails, and then `found` does hold a
      // value, so the dereference is valid.
      EXPECT_FALSE(found.has_value()) << entry.file_name << " -> " << found->note_file_name;
      continue;
    }
    // ASSERT leaves the test here, because the next lines dereference `found`.
    ASSERT_TRUE(found.has_value()) << entry.file_name;
    EXPECT_EQ(found->note_file_name, entry.note) << entry.file_name;
    EXPECT_EQ(conflict_tool_name(found->tool), entry.tool) << entry.file_name;
  }
}

}  // namespace
}  // namespace kelpa::notes

#include "commands/grouped_listing.hpp"

#include <gtest/gtest.h>

namespace kelpa::commands {
namespace {

using notes::LibraryFolderEntry;
using notes::LibraryNoteEntry;

LibraryNoteEntry note(std::string name, std::uint32_t folder, notes::Millis ms,
                      std::vector<std::string> other_versions = {}) {
  return LibraryNoteEntry{std::move(name), ms, folder, std::move(other_versions)};
}

std::string written(notes::LibraryNoteEntries entries) {
  JsonWriter out;
  write_json(out, GroupedNoteListing{std::move(entries)});
  return out.take();
}

TEST(GroupedListing, EachFolderOnceAndEachNoteByItsFolderNameTitleAndTime) {
  // Folders are numbered as they first appear in the listing, not as the
  // walk met them; a folder whose notes all travel whole is not named.
  const std::string written_listing = written({
      {LibraryFolderEntry{"", "/nb/notes"}, LibraryFolderEntry{"p", "/nb/notes/p"}, LibraryFolderEntry{"q", "/nb/notes/q"}},
      {note("a.md", 1, 30), note("top.md", 0, 20), note("b \"q\".md", 1, 10)},
  });
  EXPECT_EQ(written_listing,
            R"({"folders":[["p","/nb/notes/p"],["","/nb/notes"]],)"
            R"("notes":[[0,"a.md","A",30],[1,"top.md","Top",20],[0,"b \"q\".md","B \"q\"",10]]})");
}

TEST(GroupedListing, ANoteWithOtherVersionsTravelsWhole) {
  EXPECT_EQ(written({
                {LibraryFolderEntry{"", "/nb/notes"}, LibraryFolderEntry{"p", "/nb/notes/p"}},
                {note("a.md", 1, 2, {"/nb/notes/p/a.sync-conflict-20260101-000000-ABC.md"}), note("top.md", 0, 1)},
            }),
            R"({"folders":[["","/nb/notes"]],"notes":[)"
            R"({"id":"p/a","title":"A","filePath":"/nb/notes/p/a.md","relativePath":"p/a.md","directory":"p","updatedAtMs":2,)"
            R"("otherVersions":["/nb/notes/p/a.sync-conflict-20260101-000000-ABC.md"]},)"
            R"([0,"top.md","Top",1]]})");
}

TEST(GroupedListing, APathThatIsNotUtf8IsSentAsTheRecordsHaveIt) {
  // The records' file paths have U+FFFD for the bytes, and so does the
  // prefix the page builds them from.
  EXPECT_EQ(written({{LibraryFolderEntry{"p", "/nb/\xFF/p"}}, {note("a.md", 0, 2)}}),
            R"({"folders":[["p","/nb/)" "\xEF\xBF\xBD" R"(/p"]],"notes":[[0,"a.md","A",2]]})");
}

TEST(GroupedListing, AnEmptyLibrary) {
  EXPECT_EQ(written({}), R"({"folders":[],"notes":[]})");
}

}  // namespace
}  // namespace kelpa::commands

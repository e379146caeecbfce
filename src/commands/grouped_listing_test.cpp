#include "commands/grouped_listing.hpp"

#include <gtest/gtest.h>

namespace kelpa::commands {
namespace {

notes::NoteSummary note(std::string id, std::string title, std::string file, std::string relative, std::string dir,
                        notes::Millis ms) {
  return notes::NoteSummary{std::move(id), std::move(title), std::move(file), std::move(relative), std::move(dir), ms};
}

std::string written(const GroupedNoteListing& listing) {
  JsonWriter out;
  write_json(out, listing);
  return out.take();
}

TEST(GroupedListing, EachFolderOnceAndEachNoteByItsFolderNameTitleAndTime) {
  const GroupedNoteListing listing{{
      note("p/a", "A", "/nb/notes/p/a.md", "p/a.md", "p", 30),
      note("top", "Top", "/nb/notes/top.md", "top.md", "", 20),
      note("p/b \"q\"", "B \"q\"", "/nb/notes/p/b \"q\".md", "p/b \"q\".md", "p", 10),
  }};
  EXPECT_EQ(written(listing),
            R"({"folders":[["p","/nb/notes/p"],["","/nb/notes"]],)"
            R"("notes":[[0,"a.md","A",30],[1,"top.md","Top",20],[0,"b \"q\".md","B \"q\"",10]]})");
}

TEST(GroupedListing, ARecordTheRuleWouldNotRebuildTravelsWhole) {
  const GroupedNoteListing listing{{
      // The path's folder text was replaced where it was not UTF-8, so the
      // prefix differs from the other note's in the same directory.
      note("p/a", "A", "/nb/notes/p/a.md", "p/a.md", "p", 2),
      note("p/b", "B", "/nb/\xEF\xBF\xBD/p/b.md", "p/b.md", "p", 1),
      note("odd", "Odd", "/nb/notes/x.md", "x.md", "", 0),
  }};
  EXPECT_EQ(written(listing),
            R"({"folders":[["p","/nb/notes/p"]],"notes":[[0,"a.md","A",2],)"
            R"({"id":"p/b","title":"B","filePath":"/nb/)" "\xEF\xBF\xBD" R"(/p/b.md","relativePath":"p/b.md","directory":"p","updatedAtMs":1},)"
            R"({"id":"odd","title":"Odd","filePath":"/nb/notes/x.md","relativePath":"x.md","directory":"","updatedAtMs":0}]})");
}

TEST(GroupedListing, AnEmptyLibrary) {
  EXPECT_EQ(written(GroupedNoteListing{}), R"({"folders":[],"notes":[]})");
}

}  // namespace
}  // namespace kelpa::commands

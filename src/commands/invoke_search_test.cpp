// Full-text search through the real kelpa-invoke binary: the answer's order
// and content, and files and folders that can't be searched as text.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/library_invoke_fixture.hpp"
#include "notes/library_search.hpp"

namespace kelpa::commands {
namespace {

using namespace library_invoke;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test fills a notes folder, runs search_library_notes as its own process and judges only
// what comes back. search returns the raw result, for exact bytes, exit codes and messages; found
// builds on it and keeps just the relative paths in the order given, so that ElementsAre, which is
// strict about order, checks the ranking as well. Files and their modification times have to be in
// place before the call, because the times decide ties between equal matches.
class InvokeSearch : public InvokeLibrary {
 protected:
  testing::RunResult search(const std::string& query, bool unprivileged = false) const {
    const std::string json = args({{"query", json_quote(query)}});
    return invoke_raw("search_library_notes", json, unprivileged);
  }

  // The relative paths of the notes found, best first.
  std::vector<std::string> found(const std::string& query) const {
    const testing::RunResult run = search(query);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> paths;
    simdjson::dom::parser parser;
    // The parser owns the parsed document, so it must outlive root. The padded copy may vanish
    // after this statement, since the DOM keeps its strings in the parser. Output that isn't JSON
    // throws here and fails the test.
    simdjson::dom::element root = parser.parse(simdjson::padded_string(run.out));
    for (auto hit : root.get_array()) {
      paths.push_back(std::string(std::string_view(hit["note"]["relativePath"].get_string())));
    }
    return paths;
  }
};

// Each neighbouring pair in the expected order is decided by a different rule. invoice-ideas.md is
// the oldest and has no match in its text, yet its title wins; paid.md has three matches and beats
// the newer a/once.md with one; the two notes with one match fall back to time, 3000 before 2000.
TEST_F(InvokeSearch, TitlesFirstThenMostMatchesThenNewest) {
  const struct {
    const char* path;
    const char* text;
    long long ms;
  } notes[] = {
      {"paid.md", "Invoice one\ninvoice two\nINVOICE three", 1000},
      {"a/once.md", "The invoice is late.", 3000},
      {"b/also-once.md", "Another invoice.", 2000},
      {"invoice-ideas.md", "nothing here", 500},
      {"c/other.md", "no match at all", 4000},
  };
  for (const auto& note : notes) {
    write_file(notes_ / note.path, note.text);
    // The time is set after the write, which would otherwise renew it.
    set_mtime_ms(notes_ / note.path, note.ms);
  }
  EXPECT_THAT(found("invoice"), ElementsAre("invoice-ideas.md", "paid.md", "a/once.md", "b/also-once.md"));
  // Every word must be there, in the title or the text.
  EXPECT_THAT(found("INVOICE late"), ElementsAre("a/once.md"));
  // One word is found only in the title and the other only in the text, so a query may be met by
  // both together.
  EXPECT_THAT(found("ideas nothing"), ElementsAre("invoice-ideas.md"));
  EXPECT_THAT(found("invoice zebra"), IsEmpty());
}

TEST_F(InvokeSearch, AHitCarriesTheNoteRecordItsCountAndSnippetsWithUtf16Ranges) {
  // The snippet drops the two leading spaces before positions are counted, while the line number
  // counts the heading and the blank line. "Straße" covers 15 to 21, six units although the query
  // has seven letters. The emoji takes two UTF-16 units, 22 and 23, which is why STRASSE starts at
  // 32 and not 31.
  write_file(notes_ / "trips/berlin.md", "# Berlin\n\n  Walk the Große Straße 😀 to the STRASSE end.\n");
  set_mtime_ms(notes_ / "trips/berlin.md", 1714521600123);
  const std::string file = json_quote((notes_ / "trips/berlin.md").string());
  EXPECT_EQ(search("strasse").out,
            "[{\"note\":{\"id\":\"trips/berlin\",\"title\":\"Berlin\",\"filePath\":" + file +
                ",\"relativePath\":\"trips/berlin.md\",\"directory\":\"trips\",\"updatedAtMs\":1714521600123},"
                "\"matchCount\":2,\"snippets\":[{\"text\":\"Walk the Große Straße 😀 to the STRASSE end.\","
                "\"line\":3,\"matches\":[{\"start\":15,\"end\":21},{\"start\":32,\"end\":39}]}]}]\n");
}

TEST_F(InvokeSearch, BlankQueriesFindNothingAndBadArgumentsAreRejected) {
  write_file(notes_ / "a.md", "text");
  for (const char* query : {"", "   ", "\t\n"}) EXPECT_EQ(search(query).out, "[]\n") << query;
  // Leaving the key out is an error, whereas a blank query is a valid one without hits.
  const testing::RunResult missing = invoke("search_library_notes");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err,
            "Invalid arguments for the command \"search_library_notes\": the key \"query\" is missing; it must be "
            "a string.");
}

TEST_F(InvokeSearch, FilesThatAreNotPlainNotesNeverBreakTheAnswer) {
  write_file(notes_ / "good.md", "marker");
  write_file(notes_ / "bad-bytes.md", "caf\xE9 \xFF marker \xC3");  // not UTF-8: found, shown with U+FFFD
  write_file(notes_ / "plain.txt", "marker");                       // not a note
  write_file(notes_ / "upper.MD", "marker");                        // not a note
  write_file(notes_ / "folder.md/inside.md", "marker");             // a folder named like a note
  ASSERT_EQ(::mkfifo((notes_ / "pipe.md").c_str(), 0644), 0);      // would block a plain read
  // The text is exactly as long as the limit, and the marker replaces six characters without
  // changing that length. The appended "zebra" therefore starts at the first byte past the limit.
  std::string huge(kelpa::notes::kMaxSearchedBytes, 'x');
  huge.replace(10, 6, "marker");
  write_file(notes_ / "huge-early.md", huge + "zebra");  // only its beginning is searched
  // With equal times, one match each and no title hit, the four notes tie, and the expected order
  // is that of their paths.
  for (const char* note : {"good.md", "bad-bytes.md", "folder.md/inside.md", "huge-early.md"}) {
    set_mtime_ms(notes_ / note, 1000);
  }
  EXPECT_THAT(found("marker"),
              ElementsAre("bad-bytes.md", "folder.md/inside.md", "good.md", "huge-early.md"));
  EXPECT_THAT(found("zebra"), IsEmpty());
  const testing::RunResult bad = search("marker");
  // Each of the three broken bytes turns into one U+FFFD, written here as its UTF-8 bytes EF BF
  // BD.
  EXPECT_NE(bad.out.find("\"text\":\"caf\xEF\xBF\xBD \xEF\xBF\xBD marker \xEF\xBF\xBD\""), std::string::npos)
      << bad.out;
}

TEST_F(InvokeSearch, UnreadableFoldersAndFilesAreLeftOutOfTheAnswer) {
  write_file(notes_ / "ok.md", "marker");
  write_file(notes_ / "locked/secret.md", "marker");
  write_file(notes_ / "closed-marker.md", "marker");  // unreadable, but its title still matches
  write_file(notes_ / "closed.md", "marker");
  // A folder without permissions can't be listed, so its note stays unknown. The two closed files
  // below still show their names, because those come from the readable parent folder.
  fs::permissions(notes_ / "locked", fs::perms::none);
  fs::permissions(notes_ / "closed-marker.md", fs::perms::none);
  fs::permissions(notes_ / "closed.md", fs::perms::none);
  // Runs without root's rights, as root may read files whatever their mode.
  const testing::RunResult run = search("marker", true);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("\"relativePath\":\"closed-marker.md\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"relativePath\":\"ok.md\""), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\"relativePath\":\"closed.md\""), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kelpa::commands

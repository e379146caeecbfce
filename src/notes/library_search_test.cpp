// Full-text search over the library: the order of the hits, and files and
// folders that can't be searched as text.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/library_search.hpp"
#include "notes/notebook_fixture.hpp"
#include "testing/programs.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::write_file;

// The relative paths of the notes a search found, best first.
std::vector<std::string> found_paths(const std::vector<LibrarySearchHit>& hits) {
  std::vector<std::string> paths;
  for (const auto& hit : hits) paths.push_back(hit.note.relative_path);
  return paths;
}

class SearchLibrary : public NotebookTest {
 protected:
  std::vector<std::string> found(const std::string& query) const {
    const auto hits = search_library_notes(root(), query);
    EXPECT_TRUE(hits.ok()) << hits.error();
    return hits.ok() ? found_paths(hits.value()) : std::vector<std::string>{};
  }
};

TEST_F(SearchLibrary, TitlesFirstThenMostMatchesThenNewest) {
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
    set_mtime_ms(notes_ / note.path, note.ms);
  }
  EXPECT_THAT(found("invoice"), ElementsAre("invoice-ideas.md", "paid.md", "a/once.md", "b/also-once.md"));
  // Every word must be there, in the title or the text.
  EXPECT_THAT(found("INVOICE late"), ElementsAre("a/once.md"));
  EXPECT_THAT(found("ideas nothing"), ElementsAre("invoice-ideas.md"));
  EXPECT_THAT(found("invoice zebra"), IsEmpty());
}

TEST_F(SearchLibrary, BlankQueriesFindNothing) {
  write_file(notes_ / "a.md", "text");
  for (const char* query : {"", "   ", "\t\n"}) EXPECT_THAT(found(query), IsEmpty()) << query;
}

TEST_F(SearchLibrary, FilesThatAreNotPlainNotesNeverBreakTheAnswer) {
  write_file(notes_ / "good.md", "marker");
  write_file(notes_ / "bad-bytes.md", "caf\xE9 \xFF marker \xC3");  // not UTF-8: found, shown with U+FFFD
  write_file(notes_ / "plain.txt", "marker");                       // not a note
  write_file(notes_ / "upper.MD", "marker");                        // not a note
  write_file(notes_ / "folder.md/inside.md", "marker");             // a folder named like a note
  ASSERT_EQ(::mkfifo((notes_ / "pipe.md").c_str(), 0644), 0);      // would block a plain read
  std::string huge(kMaxSearchedBytes, 'x');
  huge.replace(10, 6, "marker");
  write_file(notes_ / "huge-early.md", huge + "zebra");  // only its beginning is searched
  for (const char* note : {"good.md", "bad-bytes.md", "folder.md/inside.md", "huge-early.md"}) {
    set_mtime_ms(notes_ / note, 1000);
  }
  EXPECT_THAT(found("marker"), ElementsAre("bad-bytes.md", "folder.md/inside.md", "good.md", "huge-early.md"));
  EXPECT_THAT(found("zebra"), IsEmpty());
  const auto hits = search_library_notes(root(), "marker");
  ASSERT_TRUE(hits.ok()) << hits.error();
  std::vector<std::string> snippets;
  for (const auto& hit : hits.value()) {
    for (const auto& snippet : hit.snippets) snippets.push_back(snippet.text);
  }
  EXPECT_THAT(snippets, Contains("caf\xEF\xBF\xBD \xEF\xBF\xBD marker \xEF\xBF\xBD"));
}

TEST_F(SearchLibrary, UnreadableFoldersAndFilesAreLeftOutOfTheAnswer) {
  write_file(notes_ / "ok.md", "marker");
  write_file(notes_ / "locked/secret.md", "marker");
  write_file(notes_ / "closed-marker.md", "marker");  // unreadable, but its title still matches
  write_file(notes_ / "closed.md", "marker");
  fs::permissions(notes_ / "locked", fs::perms::none);
  fs::permissions(notes_ / "closed-marker.md", fs::perms::none);
  fs::permissions(notes_ / "closed.md", fs::perms::none);
  // What the unprivileged user's search found: the hits' paths, one a line.
  const std::string answer = testing::run_in_child(
      [&] {
        const auto hits = search_library_notes(root(), "marker");
        return hits.ok() ? lines(found_paths(hits.value())) : hits.error();
      },
      {.unprivileged = true});
  std::vector<std::string> paths;
  for (std::size_t start = 0, end; (end = answer.find('\n', start)) != std::string::npos; start = end + 1) {
    paths.push_back(answer.substr(start, end - start));
  }
  EXPECT_THAT(paths, Contains("closed-marker.md")) << answer;
  EXPECT_THAT(paths, Contains("ok.md")) << answer;
  EXPECT_THAT(answer, Not(::testing::HasSubstr("secret"))) << answer;
  EXPECT_THAT(paths, Not(Contains("closed.md"))) << answer;
}

// ---- the days too ------------------------------------------------------------

class SearchEverything : public NotebookTest {
 protected:
  // "daily 2026-12-15" or "library a/b.md" for each hit, best first.
  std::vector<std::string> found(const std::string& query) const {
    const auto hits = search_notes(root(), query);
    EXPECT_TRUE(hits.ok()) << hits.error();
    std::vector<std::string> described;
    if (!hits.ok()) return described;
    for (const auto& hit : hits.value()) {
      described.push_back(hit.kind + " " + (hit.kind == "daily" ? hit.note.id : hit.note.relative_path));
    }
    return described;
  }
};

TEST_F(SearchEverything, FindsDaysAndNotesInOneList) {
  const struct {
    const char* path;
    const char* text;
    long long ms;
  } files[] = {
      {"daily/2026-12-15.md", "# Standup\nTalked about the invoice.\n", 3000},
      {"daily/2026-12-14.md", "Straße closed; invoice sent, INVOICE paid\n", 1000},
      {"daily/2026-12-13.md", "nothing that day\n", 5000},
      {"notes/billing.md", "The invoice template.", 2000},
      {"notes/invoices.md", "titles rank first", 500},
      // Not days: their names are no dates.
      {"daily/notes.md", "invoice", 6000},
      {"daily/2026-02-30.md", "invoice", 6000},
      {"daily/archive/2026-01-01.md", "invoice", 6000},
  };
  for (const auto& file : files) {
    write_file(root_ / file.path, file.text);
    set_mtime_ms(root_ / file.path, file.ms);
  }
  struct Case {
    const char* query;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      // A word in both kinds: the title first, then the most matches, then the newest.
      {"invoice", {"library invoices.md", "daily 2026-12-14", "daily 2026-12-15", "library billing.md"}},
      // A word only in a day, in its title line.
      {"standup", {"daily 2026-12-15"}},
      // Case folding as in the library: "STRASSE" finds "Straße".
      {"STRASSE", {"daily 2026-12-14"}},
      // Every word, in the same note.
      {"standup invoice", {"daily 2026-12-15"}},
      // A day's date is its name, not its text.
      {"2026", {}},
      {"zebra", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.query), c.hits) << c.query;

  // The library's own search answers as it always did: no days, no kinds.
  const auto library = search_library_notes(root(), "invoice");
  ASSERT_TRUE(library.ok());
  EXPECT_THAT(found_paths(library.value()), ElementsAre("invoices.md", "billing.md"));
  for (const auto& hit : library.value()) EXPECT_EQ(hit.kind, "");
}

TEST_F(SearchEverything, ADayHitReadsAsTheDaysNoteWithASnippet) {
  write_file(root_ / "daily/2026-12-15.md", "# Tuesday\n\nCall the bank\n");
  const auto hits = search_notes(root(), "bank");
  ASSERT_TRUE(hits.ok()) << hits.error();
  ASSERT_EQ(hits->size(), 1u);
  const LibrarySearchHit& hit = hits->front();
  EXPECT_EQ(hit.kind, "daily");
  EXPECT_EQ(hit.note.id, "2026-12-15");
  EXPECT_EQ(hit.note.directory, "daily");
  EXPECT_EQ(hit.note.file_path, (root_ / "daily/2026-12-15.md").string());
  EXPECT_EQ(hit.match_count, 1u);
  ASSERT_EQ(hit.snippets.size(), 1u);
  EXPECT_EQ(hit.snippets[0].text, "Call the bank");
}

TEST_F(SearchEverything, ANotebookWithoutDaysSearchesTheLibrary) {
  write_file(notes_ / "a.md", "marker");
  EXPECT_EQ(found("marker"), std::vector<std::string>{"library a.md"});
}

}  // namespace
}  // namespace kelpa::notes

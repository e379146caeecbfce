/*
 * Checks the naming rules that work on text alone, so the paths used here need not exist. Most
 * cases stand in tables of input and expected result, and each check prints its input so that a
 * failure shows its row.
 */
#include <gtest/gtest.h>

#include "notes/library_edit.hpp"

namespace kelpa::notes {
namespace {

TEST(SlugFromTitle, KeepsLowerCaseAsciiLettersAndDigitsJoinedBySingleDashes) {
  // A literal is split after a hex escape when a letter such as "b" follows, which would otherwise
  // be read as part of the escape.
  const struct {
    const char* title;
    const char* slug;
  } cases[] = {
      {"My Note!", "my-note"},
      {"  \xC3\x9C" "ber  Plan 2024 ", "ber-plan-2024"},
      {"a.b/c", "a-b-c"},
      {"Caf\xC3\xA9", "caf"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "untitled"},
      {"---", "untitled"},
      {"", "untitled"},
      {"\xE2\x80\x83 Plan \xE2\x80\x83", "plan"},  // Unicode white space at both ends
      {"A\xC3\xA9\xC3\xA9" "B", "a-b"},             // two non-ASCII letters make one separator
      {"Release 1.2", "release-1-2"},
      {"__init__", "init"},
      {"x--y", "x-y"},
  };
  for (const auto& c : cases) EXPECT_EQ(slug_from_title(c.title), c.slug) << c.title;
}

TEST(CandidateNoteName, CountsFromTwoWithoutPadding) {
  EXPECT_EQ(candidate_note_name("plan", 1), "plan.md");
  EXPECT_EQ(candidate_note_name("plan", 2), "plan-2.md");
  EXPECT_EQ(candidate_note_name("plan", 10), "plan-10.md");
}

TEST(RewrittenAssetMarkdownPaths, MovesOnlyTheDotSlashFormOfTheOldFolderName) {
  // "../plan.assets/" changes too, because "./plan.assets/" begins at its second dot. In
  // "./plan.assets./plan.assets/" the first name is followed by "." instead of "/", so only the
  // second matches.
  const struct {
    const char* text;
    const char* rewritten;
  } cases[] = {
      {"![](./plan.assets/a.png)", "![](./roadmap.assets/a.png)"},
      {"![](plan.assets/a.png)", "![](plan.assets/a.png)"},
      {"![](./Plan.assets/a.png)", "![](./Plan.assets/a.png)"},
      {"![](../plan.assets/a.png)", "![](../roadmap.assets/a.png)"},
      {"`./plan.assets/x` and ![](./plan.assets/b.png)", "`./roadmap.assets/x` and ![](./roadmap.assets/b.png)"},
      {"./plan.assets./plan.assets/", "./plan.assets./roadmap.assets/"},
      {"./plan.assets", "./plan.assets"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewritten_asset_markdown_paths(c.text, "/n/notes/plan.md", "/n/notes/roadmap.md"), c.rewritten)
        << c.text;
  }
}

TEST(RewrittenAssetMarkdownPaths, LeavesTheTextWhenTheNamesAreEqualOrUnusable) {
  const std::string text = "![](./plan.assets/a.png)";
  // Only the stems count: the folders differ here, but both notes are called plan.
  EXPECT_EQ(rewritten_asset_markdown_paths(text, "/n/notes/plan.md", "/n/other/plan.md"), text);
  // 0xFF isn't UTF-8, and the empty path below has no file name, so neither yields a new folder
  // name.
  EXPECT_EQ(rewritten_asset_markdown_paths(text, "/n/notes/plan.md", "/n/notes/\xFF.md"), text);
  EXPECT_EQ(rewritten_asset_markdown_paths(text, "/n/notes/plan.md", ""), text);
}

}  // namespace
}  // namespace kelpa::notes

/*
 * Compares file_uri with exact results for plain paths, reserved characters, UTF-8 and a byte that
 * is not valid text.
 */
#include "desktop/file_uri.hpp"

#include <gtest/gtest.h>

namespace kelpa::desktop {
namespace {

TEST(FileUri, KeepsPlainPathsAndEncodesEverythingElse) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/home/me/notes/plan.md", "file:///home/me/notes/plan.md"},
      {"/home/me/My Notes/it's.md", "file:///home/me/My%20Notes/it%27s.md"},
      {"/a/-R.md", "file:///a/-R.md"},
      {"/a/b,c[d]\\e.md", "file:///a/b%2Cc%5Bd%5D%5Ce.md"},
      {"/a/100%.md", "file:///a/100%25.md"},
      {"/a/caf\xC3\xA9.md", "file:///a/caf%C3%A9.md"},
      {"/a/\xFF.md", "file:///a/%FF.md"},
      {"/a/x~y_z.md", "file:///a/x~y_z.md"},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and the path printed tells which row it
  // was.
  for (const auto& c : cases) EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
}

}  // namespace
}  // namespace kelpa::desktop

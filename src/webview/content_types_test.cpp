/*
 * Checks the extension lookup through a table of names and the types expected for them.
 */
#include "webview/content_types.hpp"

#include <gtest/gtest.h>

namespace kelpa::webview {
namespace {

TEST(ContentTypeFor, ChoosesByExtensionInAnyCase) {
  // The last three rows hold no usable extension: no dot at all, only a leading dot, and a dot
  // that belongs to a folder.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-BnojD2AX.js", "text/javascript; charset=utf-8"},
      {"/assets/style-Dhwp0IyP.css", "text/css; charset=utf-8"},
      {"/home/ana/n.assets/pasted-1.PNG", "image/png"},
      {"photo.JPeG", "image/jpeg"},
      {"drawing.svg", "image/svg+xml"},
      {"anim.webp", "image/webp"},
      {"notes.md", "application/octet-stream"},
      {"Makefile", "application/octet-stream"},
      {"/dir.d/.hidden", "application/octet-stream"},
      {"/dir.png/file", "application/octet-stream"},
  };
  // Comparing a string_view with a C string compares the text, not the pointers.
  for (const auto& [name, type] : cases) EXPECT_EQ(content_type_for(name), type) << name;
}

}  // namespace
}  // namespace kelpa::webview

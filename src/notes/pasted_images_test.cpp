// Pasted images: stored beside their note as received, named by the time
// and their type, and refused before anything is written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using testing::read_file;

using PastedImages = NotebookTest;

TEST_F(PastedImages, PastedImageIsStoredBesideTheNoteAsReceived) {
  const fs::path note = dir_ / "notes/projects/plan.md";
  // The bytes include a NUL, a line feed and a carriage return, so cutting at the NUL or
  // translating line ends would show in the stored file.
  const auto image = save_pasted_image(note.string(), {137, 80, 78, 71, 0, 255, 10, 13}, "image/png");
  ASSERT_TRUE(image.ok()) << image.error();
  const std::string markdown = image->markdown_path;
  const std::string prefix = "./plan.assets/pasted-";
  ASSERT_EQ(markdown.rfind(prefix, 0), 0u) << markdown;
  // Room for ".png" and at least one digit. This must hold before the stamp is cut out below, or
  // the unsigned length would wrap around.
  ASSERT_GT(markdown.size(), prefix.size() + 4);
  // For example, "./plan.assets/pasted-123.png" leaves "123".
  const std::string stamp = markdown.substr(prefix.size(), markdown.size() - prefix.size() - 4);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
  EXPECT_EQ(markdown.substr(markdown.size() - 4), ".png");

  // Dropping the leading "./" gives a path relative to the note's folder, which is how the
  // Markdown link is meant to resolve.
  const fs::path stored = dir_ / "notes/projects" / markdown.substr(2);
  EXPECT_EQ(image->file_path, stored.string());
  EXPECT_EQ(read_file(stored), std::string("\x89PNG\0\xFF\n\r", 8));
  EXPECT_FALSE(fs::exists(note));  // the note itself is not written
}

// The type is matched exactly, so upper case, unlisted, empty and absent types all end as .png.
TEST_F(PastedImages, ImageExtensionFollowsTheMimeType) {
  const fs::path note = dir_ / "daily/2024-05-01.md";
  struct Case {
    std::optional<std::string> mime;
    const char* extension;
  } cases[] = {
      {"image/jpeg", ".jpg"}, {"image/jpg", ".jpg"},   {"image/gif", ".gif"},
      {"image/webp", ".webp"}, {"image/heic", ".heic"}, {"image/heif", ".heif"},
      {"IMAGE/JPEG", ".png"}, {"image/tiff", ".png"},  {"", ".png"},
      {std::nullopt, ".png"},
  };
  for (const auto& c : cases) {
    const std::string shown = c.mime.value_or("(none)");
    const auto image = save_pasted_image(note.string(), {1, 2}, c.mime);
    ASSERT_TRUE(image.ok()) << shown << ": " << image.error();
    const fs::path path = image->file_path;
    EXPECT_EQ(path.extension().string(), c.extension) << shown;
    // The folder takes the note's name without .md, and all ten images share it.
    EXPECT_EQ(path.parent_path(), dir_ / "daily/2024-05-01.assets");
  }
}

// Both refusals come before the assets folder is prepared, so not even an empty notes folder may
// appear.
TEST_F(PastedImages, PasteRefusalsTouchNothing) {
  EXPECT_EQ(outcome(save_pasted_image((dir_ / "notes/plan.md").string(), {}, std::nullopt)),
            "Paste an image before trying to attach it.");
  EXPECT_EQ(outcome(save_pasted_image((dir_ / "notes/x.txt").string(), {1}, std::nullopt)),
            "kelpa only attaches images to markdown files.");
  EXPECT_TRUE(names_in(dir_).empty());
}

}  // namespace
}  // namespace kelpa::notes

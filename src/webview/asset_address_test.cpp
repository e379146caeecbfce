/*
 * Runs resolve_asset against real files and links in a temporary folder, since its answers depend
 * on what realpath and stat find on disk. One test gathers spellings that must all reach the same
 * image, one gathers refusals with their statuses, and one covers a home of "/".
 */
#include "webview/asset_address.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_dir.hpp"

namespace kelpa::webview {
namespace {

namespace fs = std::filesystem;
using kelpa::testing::TempDir;
using kelpa::testing::write_file;

// Escapes each byte except ASCII-style letters, digits and "-_.~", slashes included, so "/a b"
// becomes "%2Fa%20b". The unsigned char keeps isalnum defined and the table index in range for
// bytes above 127.
std::string encode_component(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The address's own "/" precedes the encoded absolute path, so the decoded text starts with "//",
// which resolve_asset has to reduce.
std::string address_of(const fs::path& file) { return "/" + encode_component(file.string()); }

// Home is a subfolder of the temporary root, which leaves room beside it for a file that exists
// but lies outside home. Two links inside home, one leading out and one staying in, tell a check
// of the link's target from a check of its name.
class ResolveAsset : public ::testing::Test {
 protected:
  ResolveAsset() {
    fs::create_directories(home() / "notes" / "a b.assets");
    write_file(home() / "notes" / "a b.assets" / "pasted-1.png", "png");
    write_file(root_ / "outside.png", "secret");
    fs::create_symlink(root_ / "outside.png", home() / "escape.png");
    fs::create_symlink(home() / "notes" / "a b.assets" / "pasted-1.png", home() / "inside-link.png");
  }
  fs::path home() const { return root_ / "home"; }
  testing::TempDir root_;
};

TEST_F(ResolveAsset, ServesFilesUnderHomeByTheirCanonicalPath) {
  const fs::path image = home() / "notes" / "a b.assets" / "pasted-1.png";
  const std::string addresses[] = {
      address_of(image),
      "/" + image.string(),                                   // written without encoding
      address_of(home() / "notes" / ".." / "notes" / "a b.assets" / "pasted-1.png"),
      address_of(home() / "inside-link.png"),                 // a link that stays inside
  };
  for (const auto& address : addresses) {
    const AssetLookup lookup = resolve_asset(address, home());
    EXPECT_EQ(lookup.status, 200) << address;
    // The expected path is canonical too, because the temporary directory may itself be reached
    // through a link.
    EXPECT_EQ(lookup.file, fs::canonical(image)) << address;
  }
}

TEST_F(ResolveAsset, RefusesEverythingThatEndsOutsideHome) {
  // The 403 rows name things that exist, so it is their location that refuses them. The 404 rows
  // lie inside home but are missing or not regular files, and the 400 rows fail before the disk is
  // consulted.
  const std::pair<std::string, int> cases[] = {
      {address_of(root_ / "outside.png"), 403},
      {address_of(home() / "escape.png"), 403},                      // symbolic link out of home
      {"/" + encode_component(home().string() + "/../outside.png"), 403},
      {"/" + home().string() + "/%2e%2e/outside.png", 403},          // encoded dot segments
      {address_of(home()), 403},                                     // home itself is not under home
      {address_of(home() / "notes"), 404},                           // a folder is no file
      {address_of(home() / "missing.png"), 404},
      {"", 400},
      {"/%2Fhome%00.png", 400},
      {"/%zz", 400},
  };
  for (const auto& [address, status] : cases) {
    EXPECT_EQ(resolve_asset(address, home()).status, status) << address;
  }
}

TEST_F(ResolveAsset, AHomeOfRootServesNothing) {
  // This file is served when the real home is given, so the refusal comes from the home of "/"
  // alone.
  EXPECT_EQ(resolve_asset(address_of(home() / "inside-link.png"), "/").status, 403);
}

}  // namespace
}  // namespace kelpa::webview

/*
 * Builds a file URI byte by byte, so UTF-8 sequences and bytes that are not valid text both get
 * through.
 */
#include "desktop/file_uri.hpp"

namespace kelpa::desktop {

namespace {
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
}  // namespace

std::string file_uri(const std::filesystem::path& absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : absolute_path.native()) {
    if (is_unreserved(c) || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      // A space, 0x20, gives "2" and "0"; the unsigned byte keeps both indexes within 0 to 15.
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace kelpa::desktop

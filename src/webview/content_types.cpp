/*
 * Chooses a content type from the file name alone, without opening the file. The last path
 * component is isolated, its extension lowered and looked up in a fixed table, and a generic
 * binary type answers everything else. The returned views refer to string literals, so they stay
 * valid after the call.
 */
#include "webview/content_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace kelpa::webview {

std::string_view content_type_for(std::string_view file_name) {
  // The count must match the rows: with a larger one, the spare empty entries would match a name
  // ending in a dot and return an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTypes = {{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"bmp", "image/bmp"},
      {"ico", "image/x-icon"},
      {"svg", "image/svg+xml"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
  }};
  // Dropping the folders first keeps the dot in "/dir.png/file" from being taken for an extension.
  const auto slash = file_name.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  // A dot at position 0 marks a hidden file such as ".hidden", not an extension.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  std::string extension(base.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace kelpa::webview

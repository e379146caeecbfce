/*
 * Path handling done on text alone: nothing here reads the disk or follows links. split_path
 * breaks a path into names, the other functions compare, drop or cut those names, and join_parts
 * writes what is left back as a path. Because ".." stays an ordinary name, the parent of "a/.."
 * comes out as "a".
 */
#include "notes/path_parts.hpp"

namespace kelpa::notes {

namespace fs = std::filesystem;

namespace {

struct StemAndExtension {
  std::string stem;
  std::optional<std::string> extension;
};

StemAndExtension split_at_last_dot(const std::string& name) {
  if (name == "..") return {name, std::nullopt};
  const std::size_t dot = name.rfind('.');
  // A dot at index 0 marks a hidden name, not an extension, so ".md" stays whole. A name ending in
  // a dot, such as "a.", yields an empty extension rather than none.
  if (dot == std::string::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

PathParts split_path(std::string_view path) {
  PathParts parts;
  parts.absolute = !path.empty() && path.front() == '/';
  std::size_t start = 0;
  bool first = true;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    // The last piece has no separator after it; ending it at size() puts `start` one past the text
    // and so stops the loop.
    if (end == std::string_view::npos) end = path.size();
    const std::string_view piece = path.substr(start, end - start);
    if (!piece.empty()) {
      const bool leading_dot = piece == "." && first && !parts.absolute && start == 0;
      if (piece != "." || leading_dot) parts.names.emplace_back(piece);
    }
    first = false;
    start = end + 1;
  }
  return parts;
}

fs::path join_parts(const PathParts& parts) {
  std::string text = parts.absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.names.size(); ++i) {
    if (i > 0) text += '/';
    text += parts.names[i];
  }
  return fs::path(text);
}

std::optional<fs::path> parent_folder(const fs::path& path) {
  PathParts parts = split_path(path.native());
  if (parts.names.empty()) return std::nullopt;
  parts.names.pop_back();
  return join_parts(parts);
}

std::optional<std::string> file_name_of(const fs::path& path) {
  const PathParts parts = split_path(path.native());
  if (parts.names.empty()) return std::nullopt;
  const std::string& last = parts.names.back();
  if (last == "." || last == "..") return std::nullopt;
  return last;
}

std::optional<std::string> file_stem_of(const fs::path& path) {
  const auto name = file_name_of(path);
  if (!name) return std::nullopt;
  return split_at_last_dot(*name).stem;
}

std::optional<std::string> extension_of(const fs::path& path) {
  const auto name = file_name_of(path);
  if (!name) return std::nullopt;
  return split_at_last_dot(*name).extension;
}

std::optional<fs::path> strip_path_prefix(const fs::path& base, const fs::path& path) {
  const PathParts base_parts = split_path(base.native());
  PathParts parts = split_path(path.native());
  // The count must be checked before the loop, which indexes `parts` by positions in the base; it
  // also keeps the erase below in range.
  if (base_parts.absolute != parts.absolute || base_parts.names.size() > parts.names.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < base_parts.names.size(); ++i) {
    if (base_parts.names[i] != parts.names[i]) return std::nullopt;
  }
  parts.absolute = false;
  // With base "/nb/notes", "/nb/notes/a/b.md" leaves "a/b.md"; a path equal to the base leaves an
  // empty path, not nullopt.
  parts.names.erase(parts.names.begin(), parts.names.begin() + static_cast<std::ptrdiff_t>(base_parts.names.size()));
  return join_parts(parts);
}

}  // namespace kelpa::notes

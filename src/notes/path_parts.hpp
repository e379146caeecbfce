#pragma once
// Paths taken apart the same way everywhere in the storage: separators
// collapsed, "." components after the first dropped, ".." kept as a name.
// std::filesystem keeps trailing separators and interior "." components as
// parts of the path, which would make "a/b/" and "a/b" name different
// files; these helpers give both the same parent, name, stem and extension.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelpa::notes {

struct PathParts {
  bool absolute = false;
  // Components in order; a leading "." is kept, other "." are dropped.
  std::vector<std::string> names;
};

PathParts split_path(std::string_view path);
std::filesystem::path join_parts(const PathParts& parts);

// The folder that holds the path; none for the root and the empty path.
// A bare file name has the empty path (the current folder) as its folder.
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path);

// The last component when it is a plain name (not ".", ".." or the root).
std::optional<std::string> file_name_of(const std::filesystem::path& path);

// The file name without the text from its last "."; a name that begins
// with "." and has no other "." is its own stem.
std::optional<std::string> file_stem_of(const std::filesystem::path& path);

// The text after the last "." of the file name; none when the name has no
// "." other than a leading one.
std::optional<std::string> extension_of(const std::filesystem::path& path);

// The rest of `path` after `base`, compared component by component; none
// when `path` does not begin with `base`.
std::optional<std::filesystem::path> strip_path_prefix(const std::filesystem::path& base,
                                                       const std::filesystem::path& path);

}  // namespace kelpa::notes

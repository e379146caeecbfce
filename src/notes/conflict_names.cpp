#include "notes/conflict_names.hpp"

#include <array>
#include <regex>

namespace kelpa::notes {

namespace {

struct Pattern {
  ConflictTool tool;
  // Matches the whole file name; the first group is the note's stem, the
  // second its extension (the ".md" the copy keeps).
  std::regex name;
};

const std::array<Pattern, 5>& patterns() {
  // The date and time parts are digits of fixed width, so a note whose own
  // title merely contains "conflict" is not taken for a copy.
  static const std::array<Pattern, 5> table = {{
      {ConflictTool::syncthing, std::regex(R"(^(.+)\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}(\.md)$)", std::regex::icase)},
      {ConflictTool::nextcloud, std::regex(R"(^(.+) \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)(\.md)$)", std::regex::icase)},
      {ConflictTool::dropbox,
       std::regex(R"(^(.+) \([^()/]+'s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\)(\.md)$)", std::regex::icase)},
      {ConflictTool::owncloud, std::regex(R"(^(.+)_conflict-\d{8}-\d{6}(\.md)$)", std::regex::icase)},
      {ConflictTool::kelpa, std::regex(R"(^(.+)-conflict-\d{8}-\d{6}(?:-\d+)?(\.md)$)", std::regex::icase)},
  }};
  return table;
}

}  // namespace

std::optional<ConflictName> conflict_name_of(std::string_view file_name) {
  const std::string name(file_name);
  std::smatch found;
  for (const auto& pattern : patterns()) {
    if (std::regex_match(name, found, pattern.name)) return ConflictName{found[1].str() + found[2].str(), pattern.tool};
  }
  return std::nullopt;
}

std::string_view conflict_tool_name(ConflictTool tool) {
  switch (tool) {
    case ConflictTool::syncthing: return "syncthing";
    case ConflictTool::nextcloud: return "nextcloud";
    case ConflictTool::dropbox: return "dropbox";
    case ConflictTool::owncloud: return "owncloud";
    case ConflictTool::kelpa: return "kelpa";
  }
  return "kelpa";
}

}  // namespace kelpa::notes

#pragma once
// The copies sync tools leave beside a note when two devices changed it at
// once, and the ones kelpa itself writes: each names the note it came from,
// in the tool's own way.

#include <optional>
#include <string>
#include <string_view>

namespace kelpa::notes {

// Which tool's naming a conflict file follows.
enum class ConflictTool { syncthing, nextcloud, dropbox, owncloud, kelpa };

struct ConflictName {
  // The file name of the note the copy belongs to ("plan.md").
  std::string note_file_name;
  ConflictTool tool;
};

// The note a file named `file_name` is a conflict copy of, or none when the
// name is an ordinary note's:
//   Syncthing  plan.sync-conflict-20261216-101500-7ZP3HXE.md
//   Nextcloud  plan (conflicted copy 2026-12-16 101500).md
//   Dropbox    plan (Ana's conflicted copy 2026-12-16).md
//   ownCloud   plan_conflict-20261216-101500.md
//   kelpa      plan-conflict-20261216-101500.md (and -2, -3, ... when taken)
std::optional<ConflictName> conflict_name_of(std::string_view file_name);

// "syncthing", "nextcloud", ...: the name the page and scripts see.
std::string_view conflict_tool_name(ConflictTool tool);

}  // namespace kelpa::notes

#pragma once
// Handing a note to the desktop: its default application, and the file
// manager with the note selected.

#include <string>

#include "base/result.hpp"

namespace kelpa::desktop {

Status reveal_note_in_finder(const std::string& file_path);
Status open_note_in_default_app(const std::string& file_path);

}  // namespace kelpa::desktop

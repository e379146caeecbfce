#pragma once
// The font families installed on this system, for the editor font choice.

#include <string>
#include <vector>

#include "base/result.hpp"

namespace kelpa::desktop {

// Sorted by plain byte-wise comparison of the UTF-8 text (no case folding,
// no locale), with names equal to their predecessor removed.
std::vector<std::string> ordered_font_families(std::vector<std::string> names);

// Asks fontconfig afresh on every call. Fails with
// "Couldn't read the system fonts: <cause>".
Result<std::vector<std::string>> list_system_fonts();

}  // namespace kelpa::desktop

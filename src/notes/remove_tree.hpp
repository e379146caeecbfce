#pragma once

#include <filesystem>

namespace kelpa::notes {

// Removes a folder with everything in it. Symbolic links, at the top or
// anywhere below, are removed as links and never followed, so nothing
// outside the folder is touched. A top path that is neither a folder nor a
// link fails with ENOTDIR. Gives 0 or the errno of the first failure; what
// was removed before it stays removed.
int remove_tree(const std::filesystem::path& folder);

}  // namespace kelpa::notes

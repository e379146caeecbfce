#pragma once

#include <filesystem>
#include <string>

namespace kelpa::desktop {

// "file://" followed by the absolute path with every byte other than the
// unreserved URI characters and "/" percent-encoded. The result holds only
// letters, digits, "-._~/%:" so it can be quoted anywhere without escaping.
std::string file_uri(const std::filesystem::path& absolute_path);

}  // namespace kelpa::desktop

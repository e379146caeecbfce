#pragma once
// The asset scheme lets the page show notebook images: the address carries
// an absolute file path, and only files whose canonical path lies under the
// user's home folder are served, so neither a symbolic link nor ".." steps
// can reach outside it.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelpa::webview {

inline constexpr std::string_view kAssetScheme = "kelpa-asset";

// Outcome of looking up one asset address: an HTTP status and, for 200, the
// canonical file to serve.
struct AssetLookup {
  int status = 404;
  std::filesystem::path file;
};

// `address_path` is the path part of the address, still percent-encoded
// ("/%2Fhome%2Fana%2Fpic.png"). `home` is the user's home folder.
AssetLookup resolve_asset(std::string_view address_path, const std::filesystem::path& home);

}  // namespace kelpa::webview

/*
 * Maps an encoded asset address to a regular file below the home folder, or to an error status.
 * Decoding comes first, then both home and file are made canonical, so the prefix comparison works
 * on paths free of links and dot segments.
 */
#include "webview/asset_address.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "webview/percent_decoding.hpp"

namespace kelpa::webview {
namespace {

std::optional<std::string> canonical(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace

AssetLookup resolve_asset(std::string_view address_path, const std::filesystem::path& home) {
  auto decoded = percent_decode(address_path);
  if (!decoded) return {400, {}};
  // The page writes the whole path as one encoded component after the
  // address's own "/", so a decoded path may start with "//".
  std::string path = std::move(*decoded);
  while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
  if (path.empty() || path[0] != '/') return {400, {}};

  const auto home_canonical = canonical(home.string());
  if (!home_canonical || *home_canonical == "/") return {403, {}};
  const auto file = canonical(path);
  if (!file) return {404, {}};
  // The added slash keeps "/home/anabel/x.png" from matching a home of "/home/ana", and leaves out
  // the home folder itself.
  const std::string prefix = *home_canonical + "/";
  if (file->compare(0, prefix.size(), prefix) != 0) return {403, {}};

  struct stat info {};
  if (stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {404, {}};
  return {200, *file};
}

}  // namespace kelpa::webview

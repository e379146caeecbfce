/*
 * Answers path questions with at most one stat or lstat call each; any failure, even denied
 * access, reads as false.
 */
#include "base/file_status.hpp"

namespace kelpa {

bool exists_following_links(const std::filesystem::path& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool name_is_held(const std::filesystem::path& path) {
  struct stat info;
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool is_existing_folder(const std::filesystem::path& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::uint64_t modified_ms(const struct stat& info) {
  // A negative count would wrap to a huge value in the unsigned cast.
  if (info.st_mtim.tv_sec < 0) return 0;
  // Rounds down: 2 s and 1,999,999 ns give 2001.
  return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000u +
         static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000u;
}

}  // namespace kelpa

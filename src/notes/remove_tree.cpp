/*
 * Deletes a folder tree depth first, working through open folder descriptors below the top instead
 * of rebuilt paths. The top path is checked first: a link is unlinked, and a folder is opened and
 * emptied by a recursion that lists its names, descends into real folders and unlinks the rest.
 * Each folder is emptied before it is removed by name from its parent. The first error stops the
 * work and is passed up as an errno, but an entry below the top that has already vanished counts
 * as removed.
 */
#include "notes/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kelpa::notes {

namespace {

struct Entry {
  std::string name;
  unsigned char type;
};

// The names in the folder, read completely before anything is removed, so
// removal never disturbs the listing.
int read_entries(int folder_fd, std::vector<Entry>& entries) {
  // closedir also closes the descriptor it was given, so the listing gets a duplicate and
  // folder_fd stays open for the removals.
  const int listing_fd = ::dup(folder_fd);
  if (listing_fd < 0) return errno;
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    // Saved first, because close may change errno.
    const int errnum = errno;
    ::close(listing_fd);
    return errnum;
  }
  int result = 0;
  for (;;) {
    // readdir gives null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      result = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    entries.push_back(Entry{entry->d_name, entry->d_type});
  }
  ::closedir(dir);
  return result;
}

bool is_real_folder(int folder_fd, const Entry& entry) {
  // Some file systems don't report a type, and only then is a stat needed. If that fails, the
  // entry is treated as a plain name and unlinked.
  if (entry.type != DT_UNKNOWN) return entry.type == DT_DIR;
  struct stat info;
  return ::fstatat(folder_fd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Removes everything inside the folder open as `folder_fd`; closes it.
int remove_contents(int folder_fd) {
  std::vector<Entry> entries;
  int result = read_entries(folder_fd, entries);
  for (const Entry& entry : entries) {
    if (result != 0) break;
    if (is_real_folder(folder_fd, entry)) {
      // O_NOFOLLOW: if the folder was swapped for a link meanwhile, this
      // fails instead of walking into the link's target.
      const int child = ::openat(folder_fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        if (errno != ENOENT) result = errno;
        continue;
      }
      result = remove_contents(child);
      if (result == 0 && ::unlinkat(folder_fd, entry.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        result = errno;
      }
    } else if (::unlinkat(folder_fd, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
      result = errno;
    }
  }
  ::close(folder_fd);
  return result;
}

}  // namespace

int remove_tree(const std::filesystem::path& folder) {
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0) return errno;
  if (S_ISLNK(info.st_mode)) return ::unlink(folder.c_str()) == 0 ? 0 : errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  if (const int result = remove_contents(fd); result != 0) return result;
  return ::rmdir(folder.c_str()) == 0 ? 0 : errno;
}

}  // namespace kelpa::notes

#include "notes/atomic_write.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/os_error.hpp"
#include "notes/note_version.hpp"
#include "notes/path_parts.hpp"
#include "notes/paths.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

namespace fs = std::filesystem;

int write_and_sync(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // Without this flush a power cut shortly after the rename can leave the
  // note empty: the rename may reach the disk before the new file's data.
  if (::fsync(fd) != 0) return errno;
  return 0;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

unsigned long long clock_nanoseconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return nanoseconds < 0 ? 0ULL : static_cast<unsigned long long>(nanoseconds);
}

fs::path write_target(const fs::path& path) {
  fs::path current = path;
  // The same bound the kernel puts on a chain of links.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) return current;
    target.resize(static_cast<std::size_t>(n));
    fs::path next(target);
    if (next.is_relative()) {
      const auto folder = parent_folder(current);
      if (folder) next = *folder / next;
    }
    current = std::move(next);
  }
  return current;
}

namespace {

// A hidden name beside the file, for its new text until that is whole.
fs::path hidden_temporary(const fs::path& folder, const std::string& name) {
  return folder / ("." + name + "." + std::to_string(clock_nanoseconds()) + ".tmp");
}

// The old way, for a file system that cannot rename without replacing: the
// file is made under its own name and filled there.
int create_in_place(const fs::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = write_and_sync(fd, text);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return error;
  }
  return 0;
}

}  // namespace

int create_new_file(const fs::path& path, std::string_view text) {
  const auto folder = parent_folder(path);
  const auto name = file_name_of(path);
  if (!folder || !name) return EINVAL;
  // Written whole and flushed under a hidden name beside it, then renamed
  // to its own name only if that is still free: a sync tool or a watcher
  // never picks up half a pasted image or half a note.
  const fs::path temporary = hidden_temporary(*folder, *name);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = write_and_sync(fd, text);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
  }
  if (error == 0) {
    sync_folder(*folder);
    return 0;
  }
  ::unlink(temporary.c_str());
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) error = create_in_place(path, text);
  if (error == 0) sync_folder(*folder);
  return error;
}

namespace {

// Gives the new file what the replaced one had: owner and group first
// (changing them may clear set-id bits), then the permission bits. An owner
// the process may not give is left as it is; the group alone may still pass.
void carry_over_attributes(int fd, const struct stat& replaced) {
  struct stat fresh {};
  if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != replaced.st_uid || fresh.st_gid != replaced.st_gid)) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  }
  (void)::fchmod(fd, replaced.st_mode & 07777);
}

}  // namespace

Status atomic_write(const fs::path& path, std::string_view text) {
  auto written = atomic_write_checked(path, text, std::nullopt);
  if (!written) return std::move(written).take_error();
  return ok_status();
}

Result<CheckedWrite> atomic_write_checked(const fs::path& note_path, std::string_view text,
                                          const std::optional<std::string>& expected_version) {
  const fs::path path = write_target(note_path);
  const auto folder = parent_folder(path);
  if (!folder) return fail("kelpa couldn't find that note folder.");
  if (auto prepared = ensure_dir(*folder); !prepared) return std::move(prepared).take_error();

  const auto name = file_name_of(path);
  if (!name || !is_valid_utf8(*name)) return fail("kelpa couldn't name that file.");

  const fs::path temporary = hidden_temporary(*folder, *name);

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error("Couldn't write the note: ", errno);
  struct stat replaced {};
  if (::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) carry_over_attributes(fd, replaced);
  int error = write_and_sync(fd, text);
  struct stat written {};
  if (error == 0 && ::fstat(fd, &written) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    // A half-written hidden file helps nobody; the note itself is untouched.
    ::unlink(temporary.c_str());
    return os_error("Couldn't write the note: ", error);
  }

  if (expected_version) {
    std::string current = current_note_version(path);
    if (!version_allows_save(*expected_version, current)) {
      ::unlink(temporary.c_str());
      return CheckedWrite{false, std::move(current)};
    }
  }

  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return os_error("Couldn't finalize the note save: ", error);
  }
  sync_folder(*folder);
  // A rename keeps the file's inode, size and modification time.
  return CheckedWrite{true, note_version(written)};
}

}  // namespace kelpa::notes

#include "notes/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/os_error.hpp"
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

Status atomic_write(const fs::path& path, std::string_view text) {
  const auto folder = parent_folder(path);
  if (!folder) return fail("kelpa couldn't find that note folder.");
  if (auto prepared = ensure_dir(*folder); !prepared) return prepared;

  const auto name = file_name_of(path);
  if (!name || !is_valid_utf8(*name)) return fail("kelpa couldn't name that file.");

  const fs::path temporary = *folder / ("." + *name + "." + std::to_string(clock_nanoseconds()) + ".tmp");

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error("Couldn't write the note: ", errno);
  int error = write_and_sync(fd, text);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    // A half-written hidden file helps nobody; the note itself is untouched.
    ::unlink(temporary.c_str());
    return os_error("Couldn't write the note: ", error);
  }

  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return os_error("Couldn't finalize the note save: ", error);
  }
  sync_folder(*folder);
  return ok_status();
}

}  // namespace kelpa::notes

#include "notes/note_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"

namespace kelpa::notes {

namespace {

constexpr std::string_view kPrefix = "Couldn't read the note: ";

const char* kind_of_special(mode_t mode) {
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file.";
  if (S_ISSOCK(mode)) return "it is a socket, not a file.";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file.";
  return "it is not a regular file.";
}

// What a non-regular file is, in the user's words. A folder keeps the
// system's own answer, as reading one always gave.
Error not_a_file(mode_t mode) {
  if (S_ISDIR(mode)) return os_error(kPrefix, EISDIR);
  return fail(std::string(kPrefix) + kind_of_special(mode));
}

Error too_large(std::size_t limit) {
  const std::size_t mib = limit / (1024 * 1024);
  return fail(std::string(kPrefix) + "it is larger than " +
              (mib > 0 ? std::to_string(mib) + " MB" : std::to_string(limit) + " bytes") +
              ", more than the editor can hold.");
}

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

Result<std::string> read_note_file(const std::filesystem::path& path, std::size_t limit) {
  // A look at the path first keeps kelpa from even opening a device (some
  // act on being opened); the opened descriptor is checked again below, since
  // the name may be swapped in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return os_error(kPrefix, errno);
  if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);

  // O_NONBLOCK: opening a pipe that replaced the file must not wait for a
  // writer; O_NOCTTY: a terminal never becomes kelpa's.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return os_error(kPrefix, errno);
  FdCloser closer{fd};
  if (::fstat(fd, &info) != 0) return os_error(kPrefix, errno);
  if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);
  if (info.st_size > 0 && static_cast<std::size_t>(info.st_size) > limit) return too_large(limit);

  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  // The size can change while the note is read (another program appends, or
  // the file system reports none), so the limit holds for what is read too.
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(kPrefix, errno);
    }
    if (text.size() + static_cast<std::size_t>(n) > limit) return too_large(limit);
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace kelpa::notes

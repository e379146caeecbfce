/*
 * Keeps the launch-at-login choice as a desktop entry file, and reads it back by parsing that
 * file. The public commands first settle the entry's path from the environment; turning the choice
 * on builds the whole text and swaps it in, turning it off deletes the file, and both then read
 * the disk again for their answer. The refresh goes the other way: it reads first and writes only
 * when the text is outdated. Path choice, quoting and parsing work on their arguments alone, so
 * they can be tested without files, and nothing is cached between calls.
 */
#include "desktop/autostart.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "base/os_error.hpp"

namespace kelpa::desktop {

namespace fs = std::filesystem;

namespace {

// One of these in a program path makes desktop_exec_argument quote it. A % isn't listed, because
// it is doubled with or without quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// The result is a view into the caller's text, so it must not outlive it. A '\r' goes only from
// the end, which is where CRLF lines leave one.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// kelpa and kelpa-invoke are installed side by side, so the program to start
// is the "kelpa" beside whichever of them is running. Without one there, the
// entry names "kelpa" and leaves the search to the session's PATH.
std::string kelpa_program() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path beside = self.parent_path() / "kelpa";
    // X_OK also holds for a folder that can be searched, so the second test rules out a folder
    // named "kelpa".
    if (::access(beside.c_str(), X_OK) == 0 && fs::is_regular_file(beside, error)) return beside.string();
  }
  return "kelpa";
}

// The pointer belongs to the environment or to getpwuid's own storage, so use it before either
// changes. An empty HOME counts as unset and falls through to the user database.
const char* home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_dir : nullptr;
}

Result<fs::path> entry_path() {
  auto path = autostart_entry_path(KELPA_APP_ID, std::getenv("XDG_CONFIG_HOME"), home_folder());
  if (!path) return fail("kelpa couldn't find your home folder.");
  return *path;
}

// The entry's text; nothing when there is no entry.
Result<std::optional<std::string>> read_entry(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means a parent of the entry is a plain file. There can be no entry then, so it reads
    // as off rather than as an error.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
    return os_error("Couldn't read the login entry: ", errno);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the cause is saved first.
      const int cause = errno;
      ::close(fd);
      return os_error("Couldn't read the login entry: ", cause);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(text));
}

Result<bool> enabled_at(const fs::path& path) {
  auto text = read_entry(path);
  if (!text.ok()) return std::move(text).take_error();
  // The left side guards the dereference: a missing entry is off and its text is never looked at.
  return text.value() && autostart_entry_enabled(*text.value());
}

// Written beside the entry and renamed over it, so the session never reads
// half an entry.
Status write_entry(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return os_error("Couldn't create the autostart folder: ", error);
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // A rename is atomic only within one filesystem, hence the same folder. The name ends in .tmp,
  // so it isn't taken for a .desktop entry, and O_EXCL below refuses a name that already exists.
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + "." + std::to_string(stamp) + ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return os_error("Couldn't write the login entry: ", errno);
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked, so each round goes on from `done`.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int cause = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return os_error("Couldn't write the login entry: ", cause);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int cause = errno;
    ::unlink(temporary.c_str());
    return os_error("Couldn't write the login entry: ", cause);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int cause = errno;
    ::unlink(temporary.c_str());
    return os_error("Couldn't write the login entry: ", cause);
  }
  return ok_status();
}

}  // namespace

std::optional<fs::path> autostart_entry_path(std::string_view app_id, const char* xdg_config_home,
                                             const char* home) {
  fs::path config;
  // Testing the first character covers the empty string too, since that is its terminator.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    config = xdg_config_home;
  } else if (home != nullptr && home[0] == '/') {
    config = fs::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  // The suffix is appended as text; replace_extension would cut "dev.kelpa.Kelpa" down to
  // "dev.kelpa" first.
  return config / "autostart" / (std::string(app_id) + ".desktop");
}

std::optional<std::string> desktop_exec_argument(const std::string& program) {
  if (program.empty()) return std::nullopt;
  bool needs_quotes = false;
  // The bytes must be unsigned: as a signed char, a UTF-8 byte such as 0xC3 is negative and would
  // pass for a control character.
  for (const unsigned char c : program) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;
    if (kReserved.find(static_cast<char>(c)) != std::string_view::npos) needs_quotes = true;
  }
  // Inside quotes ", `, $ and \ take a backslash; a literal % is always
  // doubled; then every backslash is doubled again because the whole value
  // is a string with escapes of its own.
  std::string value;
  if (needs_quotes) value += '"';
  for (const char c : program) {
    if (c == '%') {
      value += "%%";
    } else if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      // A $ becomes \\$, which the string rules read as \$ and the quoting rules as $. A backslash
      // becomes four, then two, then one.
      value += (c == '\\') ? "\\\\\\\\" : std::string("\\\\") + c;
    } else {
      value += c;
    }
  }
  if (needs_quotes) value += '"';
  return value;
}

// Nothing is escaped here: `exec_value` must come from desktop_exec_argument, and a newline in
// either argument would start a new line in the entry.
std::string autostart_entry_text(const std::string& exec_value, std::string_view comment) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=kelpa\n";
  text += "Comment=" + std::string(comment) + "\n";
  text += "Exec=" + exec_value + " --background\n";
  text +=
      "Icon=kelpa\n"
      "Terminal=false\n"
      "StartupNotify=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return text;
}

namespace {

// Calls `seen(key, value)` for each entry of the [Desktop Entry] group.
template <typename Seen>
void for_each_main_key(std::string_view text, Seen seen) {
  bool in_main_group = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // A last line without '\n' leaves the rest empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    // Only the first '=' splits the line, so a value may hold more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    seen(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
  }
}

}  // namespace

bool autostart_entry_enabled(std::string_view text) {
  // On is the default, and a key can only turn it off: Hidden=true followed by Hidden=false still
  // reads as off.
  bool enabled = true;
  for_each_main_key(text, [&](std::string_view key, std::string_view value) {
    if (key == "Hidden" && value == "true") enabled = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
  });
  return enabled;
}

bool autostart_entry_is_outdated(std::string_view text) {
  std::optional<std::string_view> exec;
  for_each_main_key(text, [&](std::string_view key, std::string_view value) {
    if (key == "Exec") exec = value;
  });
  // An entry that is off must not count as outdated, because the rewritten text is always an
  // enabled one.
  if (!exec || !autostart_entry_enabled(text)) return false;
  return exec->find("kelpa") != std::string_view::npos && exec->find("--background") == std::string_view::npos;
}

Status refresh_launch_at_login() {
  auto path = entry_path();
  if (!path.ok()) return Error{path.error()};
  auto text = read_entry(path.value());
  if (!text.ok()) return std::move(text).take_error();
  if (!text.value() || !autostart_entry_is_outdated(*text.value())) return ok_status();
  // A path with control characters gives no value, and the entry then names plain "kelpa".
  const auto exec = desktop_exec_argument(kelpa_program());
  return write_entry(path.value(), autostart_entry_text(exec.value_or("kelpa"), KELPA_DESCRIPTION));
}

Result<bool> launch_at_login() {
  auto path = entry_path();
  if (!path.ok()) return std::move(path).take_error();
  return enabled_at(path.value());
}

Result<bool> set_launch_at_login(bool enabled) {
  auto path = entry_path();
  if (!path.ok()) return std::move(path).take_error();
  if (enabled) {
    const auto exec = desktop_exec_argument(kelpa_program());
    const Status written = write_entry(path.value(), autostart_entry_text(exec.value_or("kelpa"), KELPA_DESCRIPTION));
    if (!written.ok()) return Error{written.error()};
  } else {
    std::error_code error;
    // Removing a file that isn't there sets no error, so turning the choice off twice succeeds.
    fs::remove(path.value(), error);
    if (error) return os_error("Couldn't remove the login entry: ", error);
  }
  return enabled_at(path.value());
}

}  // namespace kelpa::desktop

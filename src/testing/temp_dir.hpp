#pragma once
// Test helpers: a fresh folder removed afterwards, and running a command as
// an unprivileged user (tests run as root on CI, where permissions stop
// nothing).

#include <filesystem>
#include <string>
#include <vector>

namespace kelpa::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file(const std::filesystem::path& path);

// The result of running a program.
struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs argv (no shell), feeding `input` on standard input.
RunResult run_program(const std::vector<std::string>& argv, const std::string& input = "");

// True when the tests run as root and can drop to an unprivileged user with
// setpriv; permission tests are skipped otherwise only if we are root without
// setpriv.
bool running_as_root();

// argv prefixed so that it runs as the user "nobody" (uid 65534) when we are
// root; unchanged otherwise.
std::vector<std::string> as_unprivileged(std::vector<std::string> argv);

}  // namespace kelpa::testing

/*
 * Gives a test its own uniquely named folder under the system's temporary directory and deletes
 * the whole tree when the object goes. Construction throws on failure, while destruction swallows
 * errors. The two helpers move whole files in binary mode, so bytes pass unchanged.
 */
#include "testing/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelpa::testing {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs a mutable buffer, and `pattern` then holds the
  // real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "kelpa-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Readable and writable by the unprivileged user the permission tests use.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restore permissions that a test took away, so the folder can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links and so does permissions; without the symlink test a link could
    // change a folder outside this tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kelpa::testing

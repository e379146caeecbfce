#pragma once
// Shared by the tests of the storage operations: a notebook in a temporary
// folder, what is on disk below it, what an operation answered, and the
// records' fields as columns.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/result.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::notes::notebook_fixture {

namespace fs = std::filesystem;

inline constexpr const char* kNotFound = "That note could not be found. It may have been moved or deleted.";

// What an operation answered, to compare with the message it should give:
// its message, or "ok" when it succeeded.
template <class T>
std::string outcome(const Result<T>& result) {
  return result.ok() ? "ok" : result.error();
}

// One field of every record, in the records' order:
// column(listed, &NoteSummary::id).
template <class Record, class Field>
std::vector<Field> column(const std::vector<Record>& records, Field Record::*field) {
  std::vector<Field> values;
  for (const auto& record : records) values.push_back(record.*field);
  return values;
}

// The texts one per line, for an answer that comes back from a child
// process as text.
inline std::string lines(const std::vector<std::string>& texts) {
  std::string joined;
  for (const auto& text : texts) joined += text + "\n";
  return joined;
}

inline std::uint64_t mtime_ms(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return std::uint64_t(info.st_mtim.tv_sec) * 1000 + std::uint64_t(info.st_mtim.tv_nsec) / 1000000;
}

inline void set_mtime_ms(const fs::path& path, long long ms) {
  const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A modification time long past (2020), so that any write shows.
inline void set_old_mtime(const fs::path& path) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The names in one folder, sorted.
inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every path below `folder`, relative to it, sorted.
inline std::vector<std::string> tree(const fs::path& folder) {
  std::vector<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    entries.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class NotebookTest : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  fs::path dir_ = fs::canonical(temp_.path());
  // A notebook that does not exist yet: the operations create what they need.
  fs::path root_ = dir_ / "book";
  fs::path notes_ = root_ / "notes";

  std::string root() const { return root_.string(); }
};

}  // namespace kelpa::notes::notebook_fixture

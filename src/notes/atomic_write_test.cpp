/*
 * Runs atomic_write against real files in a fresh temporary folder and checks both the note's text
 * and the folder's listing afterwards. The listing includes hidden names, so a temporary file left
 * behind by a write shows up as an extra entry. A write that fails midway is provoked by lowering
 * the process's own file size limit for the length of one call.
 */
#include "notes/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "testing/temp_dir.hpp"

namespace kelpa::notes {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Sorted because directory_iterator promises no order, and the tests compare whole lists.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Caps the size of files this process may write, as a full disk would.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // write() fail with EFBIG instead, so it has to be set before the limit drops.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved_;
    // The hard limit stays as it was, so the destructor can raise the soft one again without
    // privileges.
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(AtomicWriteTest, ReplacesTheWholeFileAndLeavesNothingBehind) {
  testing::TempDir dir;
  testing::write_file(dir / "plan.md", std::string(10000, 'x'));
  ASSERT_TRUE(atomic_write(dir / "plan.md", "short").ok());
  EXPECT_EQ(testing::read_file(dir / "plan.md"), "short");
  // Neither deep nor er exists yet, so the write has to make the parent folders as well.
  ASSERT_TRUE(atomic_write(dir / "deep/er/new.md", "").ok());
  EXPECT_EQ(fs::file_size(dir / "deep/er/new.md"), 0u);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"deep", "plan.md"}));
}

TEST(AtomicWriteTest, AFailedWriteKeepsTheNoteAndRemovesThePartialFile) {
  testing::TempDir dir;
  testing::write_file(dir / "plan.md", "previous");
  // Declared outside the block so that the cap is lifted before the checks run and report.
  Status written = ok_status();
  {
    FileSizeCap cap(4096);
    written = atomic_write(dir / "plan.md", std::string(100000, 'y'));
  }
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Couldn't write the note: File too large (os error 27)");
  EXPECT_EQ(testing::read_file(dir / "plan.md"), "previous");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"plan.md"});
}

TEST(AtomicWriteTest, RefusesPathsWithoutAFolderOrAName) {
  EXPECT_EQ(atomic_write("/", "x").error(), "kelpa couldn't find that note folder.");
  EXPECT_EQ(atomic_write("", "x").error(), "kelpa couldn't find that note folder.");
  testing::TempDir dir;
  EXPECT_EQ(atomic_write(dir / "..", "x").error(), "kelpa couldn't name that file.");
  // The byte 0xFF occurs in no UTF-8 text, so this name is refused before a file is made.
  EXPECT_EQ(atomic_write(dir / "bad\xFF.md", "x").error(), "kelpa couldn't name that file.");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(AtomicWriteTest, ClockCountsNanosecondsSinceTheEpoch) {
  const unsigned long long first = clock_nanoseconds();
  // 1.6e18 ns is 1.6 billion seconds; a clock counting in micro- or milliseconds would fall far
  // short of it.
  EXPECT_GT(first, 1'600'000'000'000'000'000ULL);
  EXPECT_GE(clock_nanoseconds(), first);
}

}  // namespace
}  // namespace kelpa::notes

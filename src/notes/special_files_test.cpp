// Pipes, sockets and devices where notes belong: every operation answers at
// once with a message and never reads what is not a file. Each call runs in
// a child process with a time limit, so an operation that would wait for
// ever fails the test instead of hanging it.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notes/notebook.hpp"
#include "notes/notebook_fixture.hpp"
#include "testing/programs.hpp"

namespace kelpa::notes {
namespace {

using namespace notebook_fixture;
using testing::write_file;

void make_fifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

void make_socket(const fs::path& path) {
  fs::create_directories(path.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// `call`'s answer, from a child that may take at most ten seconds.
std::string bounded(const std::function<std::string()>& call) {
  return testing::run_in_child(call, {.seconds = 10});
}

// The ids of a listing, sorted, one a line; or its message.
template <class Record>
std::string sorted_ids(const Result<std::vector<Record>>& listed) {
  if (!listed.ok()) return listed.error();
  std::vector<std::string> ids = column(listed.value(), &Record::id);
  std::sort(ids.begin(), ids.end());
  return lines(ids);
}

using SpecialFiles = NotebookTest;

TEST_F(SpecialFiles, OpeningANoteThatIsNotAFileAnswersAtOnceWithAMessage) {
  make_fifo(root_ / "daily/2024-05-01.md");
  make_fifo(notes_ / "pipe.md");
  fs::create_directories(notes_);
  fs::create_symlink("/dev/zero", notes_ / "zero.md");
  make_socket(notes_ / "sock.md");
  const struct {
    const char* shown;
    std::function<std::string()> call;
    const char* message;
  } cases[] = {
      {"daily note", [&] { return outcome(open_daily_note(root(), "2024-05-01")); },
       "Couldn't read the note: it is a named pipe, not a file."},
      {"pipe", [&] { return outcome(open_library_note(root(), "pipe")); },
       "Couldn't read the note: it is a named pipe, not a file."},
      {"zero", [&] { return outcome(open_library_note(root(), "zero")); },
       "Couldn't read the note: it is a device, not a file."},
      {"sock", [&] { return outcome(open_library_note(root(), "sock")); },
       "Couldn't read the note: it is a socket, not a file."},
  };
  for (const auto& c : cases) EXPECT_EQ(bounded(c.call), c.message) << c.shown;
  // Nothing was put in the pipe's place.
  struct stat info {};
  ASSERT_EQ(::lstat((root_ / "daily/2024-05-01.md").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SpecialFiles, AnOversizedNoteIsRefusedWithItsLimit) {
  write_file(notes_ / "huge.md", "");
  fs::resize_file(notes_ / "huge.md", std::uintmax_t{16} * 1024 * 1024 + 1);
  EXPECT_EQ(bounded([&] { return outcome(open_library_note(root(), "huge")); }),
            "Couldn't read the note: it is larger than 16 MB, more than the editor can hold.");
}

TEST_F(SpecialFiles, ListingsLeaveOutWhatIsNotAFileAndNeverReadIt) {
  write_file(notes_ / "real.md", "x");
  make_fifo(notes_ / "pipe.md");
  make_socket(notes_ / "sub/sock.md");
  fs::create_symlink("/dev/zero", notes_ / "zero.md");
  fs::create_symlink(notes_ / "real.md", notes_ / "alias.md");
  EXPECT_EQ(bounded([&] { return sorted_ids(list_library_notes(root())); }), "alias\nreal\n");
  EXPECT_EQ(bounded([&] { return sorted_ids(list_library_folders(root())); }), "sub\n");
}

TEST_F(SpecialFiles, DeletesRemoveSpecialFilesWithoutReadingThem) {
  make_fifo(notes_ / "old/pipe.md");
  make_socket(notes_ / "old/sock");
  fs::create_symlink("/dev/zero", notes_ / "old/zero.md");
  make_fifo(notes_ / "lone.md");
  EXPECT_EQ(bounded([&] { return outcome(delete_library_folder(root(), "old")); }), "ok");
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes_ / "old")));
  EXPECT_TRUE(fs::exists("/dev/zero"));
  EXPECT_EQ(bounded([&] { return outcome(delete_note((notes_ / "lone.md").string())); }), "ok");
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes_ / "lone.md")));
}

}  // namespace
}  // namespace kelpa::notes

/*
 * Puts pipes, a socket, links to devices, a folder and files of chosen sizes into a temporary
 * folder and checks what read_note_file answers for each. Refusals are compared with the whole
 * message and then asked for again through load_text, so both routes must agree. Size cases pass
 * small limits of their own, while the default limit is tested on a sparse file. Each test owns
 * its TempDir, so no files pass between tests.
 */
#include "notes/note_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "notes/paths.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::notes {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A listening-less Unix socket bound at `path`; the descriptor is left open
// for the test's lifetime (closed at exit).
void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The array has a fixed size and strcpy also writes the closing NUL, so the path must be
  // strictly shorter. A temporary folder with a long name fails here instead of overrunning it.
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

TEST(ReadNoteFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* message;
  } cases[] = {
      {"pipe.md", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "Couldn't read the note: it is a named pipe, not a file."},
      {"zero.md", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "Couldn't read the note: it is a device, not a file."},
      {"null.md", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       "Couldn't read the note: it is a device, not a file."},
      {"folder.md", [](const fs::path& p) { fs::create_directory(p); },
       "Couldn't read the note: Is a directory (os error 21)"},
      {"sock.md", [](const fs::path& p) { make_socket(p); }, "Couldn't read the note: it is a socket, not a file."},
      {"missing.md", [](const fs::path&) {}, "Couldn't read the note: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    const fs::path path = dir / c.name;
    c.make(path);
    // The first stat follows links, so zero.md is judged as the device behind it and never opened;
    // reading it would find no end.
    auto text = read_note_file(path);
    ASSERT_FALSE(text.ok()) << c.name;
    EXPECT_EQ(text.error(), c.message) << c.name;
    // The same answer comes through the note reader every command uses.
    auto loaded = load_text(path);
    ASSERT_FALSE(loaded.ok()) << c.name;
    EXPECT_EQ(loaded.error(), c.message) << c.name;
  }
}

TEST(ReadNoteFileTest, ReadsRegularFilesUpToTheLimit) {
  TempDir dir;
  struct Case {
    std::string content;
    std::size_t limit;
    bool fits;
  } cases[] = {
      {"", 16, true},
      {"# Plan\n", 16, true},
      {std::string(16, 'x'), 16, true},
      {std::string(17, 'x'), 16, false},
      {std::string(200 * 1024, 'y'), 200 * 1024, true},
      {std::string(200 * 1024 + 1, 'y'), 200 * 1024, false},
  };
  // A size equal to the limit fits, one byte more does not. The 204800-byte text also needs at
  // least four reads of the 65536-byte buffer, so joining the pieces is covered.
  for (const auto& c : cases) {
    const fs::path path = dir / "note.md";
    testing::write_file(path, c.content);
    auto text = read_note_file(path, c.limit);
    ASSERT_EQ(text.ok(), c.fits) << c.content.size();
    if (c.fits) {
      EXPECT_EQ(text.value(), c.content);
    } else {
      EXPECT_NE(text.error().find("more than the editor can hold"), std::string::npos) << text.error();
    }
  }
}

TEST(ReadNoteFileTest, NamesTheDefaultLimitInMegabytes) {
  TempDir dir;
  const fs::path path = dir / "huge.md";
  // A sparse file: its size is past the limit without writing the bytes.
  testing::write_file(path, "");
  fs::resize_file(path, kMaxNoteBytes + 1);
  auto text = read_note_file(path);
  ASSERT_FALSE(text.ok());
  // The number comes from the limit, not from the file's size: 16777216 / 1048576 = 16.
  EXPECT_EQ(text.error(),
            "Couldn't read the note: it is larger than 16 MB, "
            "more than the editor can hold.");
  fs::resize_file(path, kMaxNoteBytes);
  EXPECT_TRUE(read_note_file(path).ok());
}

}  // namespace
}  // namespace kelpa::notes

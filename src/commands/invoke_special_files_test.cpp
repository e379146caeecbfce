// Pipes, sockets and devices where notes belong, and NUL characters in path
// texts, through the real kelpa-invoke binary: every command answers at once
// with a message and never reads what is not a file. Each call runs under
// `timeout`, so a command that would wait for ever fails the test instead of
// hanging it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "commands/library_invoke_fixture.hpp"

namespace kelpa::commands {
namespace {

using namespace library_invoke;
using ::testing::ElementsAre;

// Special files are planted by make_fifo and make_socket, a command is run on them, and its exit
// status, exact message and the entries left on disk are compared. call builds its JSON with the
// fixture's args and passes it on to invoke_bounded; commands that take a bare filePath go to
// invoke_bounded directly. After ten seconds timeout sends TERM, and one second later KILL. Its
// own exit status is then neither 0 nor 1, so a hang can't pass for an answer or for a refusal.
RunResult invoke_bounded(const std::string& command, const std::string& json) {
  return testing::run_program({"timeout", "--kill-after=1", "10", KELPA_INVOKE_PATH, command, json});
}

// Missing parent folders are made first, so a test can name a deep path in an empty notebook. A
// path that already exists fails the assertion, because mkfifo replaces nothing.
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
  // sun_path is a fixed array. The strict comparison leaves room for the closing NUL, and a failed
  // assertion returns before the copy below could overrun it.
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  // bind is what creates the entry on disk. It stays there after the descriptor is closed, so no
  // listener is needed for the tests.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

class InvokeSpecialFiles : public InvokeLibrary {
 protected:
  RunResult call(const std::string& command, const std::map<std::string, std::string>& extra) const {
    return invoke_bounded(command, args(extra));
  }
};

TEST_F(InvokeSpecialFiles, OpeningANoteThatIsNotAFileAnswersAtOnceWithAMessage) {
  make_fifo(root_ / "daily/2024-05-01.md");
  make_fifo(notes_ / "pipe.md");
  fs::create_directories(notes_);
  // /dev/zero never reaches an end, so reading through this link would go on until memory or time
  // ran out. The expected message speaks of a device, which means the link's target is what gets
  // judged.
  fs::create_symlink("/dev/zero", notes_ / "zero.md");
  make_socket(notes_ / "sock.md");
  struct Case {
    const char* command;
    std::map<std::string, std::string> extra;
    const char* message;
  } cases[] = {
      {"open_daily_note", {{"dateKey", "\"2024-05-01\""}}, "Couldn't read the note: it is a named pipe, not a file."},
      {"open_library_note", {{"noteId", "\"pipe\""}}, "Couldn't read the note: it is a named pipe, not a file."},
      {"open_library_note", {{"noteId", "\"zero\""}}, "Couldn't read the note: it is a device, not a file."},
      {"open_library_note", {{"noteId", "\"sock\""}}, "Couldn't read the note: it is a socket, not a file."},
  };
  for (const auto& c : cases) {
    const RunResult run = call(c.command, c.extra);
    EXPECT_EQ(run.exit_code, 1) << c.command << " " << c.extra.begin()->second;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  // Nothing was put in the pipe's place.
  struct stat info {};
  // lstat looks at the entry itself and doesn't open it, so the check can't block on the pipe.
  ASSERT_EQ(::lstat((root_ / "daily/2024-05-01.md").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(InvokeSpecialFiles, AnOversizedNoteIsRefusedWithItsLimit) {
  write_file(notes_ / "huge.md", "");
  // Growing the empty file sets its length to 16,777,217 bytes, one more than 16 * 1024 * 1024,
  // without writing any text.
  fs::resize_file(notes_ / "huge.md", std::uintmax_t{16} * 1024 * 1024 + 1);
  const RunResult run = call("open_library_note", {{"noteId", "\"huge\""}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't read the note: it is larger than 16 MB, more than the editor can hold.");
}

TEST_F(InvokeSpecialFiles, ListingsLeaveOutWhatIsNotAFileAndNeverReadIt) {
  write_file(notes_ / "real.md", "x");
  make_fifo(notes_ / "pipe.md");
  make_socket(notes_ / "sub/sock.md");
  fs::create_symlink("/dev/zero", notes_ / "zero.md");
  // Both links end in .md, but only this one leads to a regular file. The expected ids keep
  // "alias" and drop "zero", so the target's type decides and not the link.
  fs::create_symlink(notes_ / "real.md", notes_ / "alias.md");
  const RunResult run = call("list_library_notes", {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto ids = column(records_of(run.out), "id");
  // Sorted because this test is about which notes appear, not about the order of the listing.
  std::sort(ids.begin(), ids.end());
  EXPECT_THAT(ids, ElementsAre("alias", "real"));
  const RunResult listed_folders = call("list_library_folders", {});
  ASSERT_EQ(listed_folders.exit_code, 0) << listed_folders.err;
  // The folder is still listed although the only thing in it is a socket.
  EXPECT_THAT(column(records_of(listed_folders.out), "id"), ElementsAre("sub"));
}

TEST_F(InvokeSpecialFiles, DeletesRemoveSpecialFilesWithoutReadingThem) {
  make_fifo(notes_ / "old/pipe.md");
  make_socket(notes_ / "old/sock");
  fs::create_symlink("/dev/zero", notes_ / "old/zero.md");
  make_fifo(notes_ / "lone.md");
  RunResult run = call("delete_library_folder", {{"directory", "\"old\""}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // symlink_status describes the entry without following it, so even a dangling link left behind
  // would count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes_ / "old")));
  // Deleting the folder has to remove the link and leave its target alone.
  EXPECT_TRUE(fs::exists("/dev/zero"));
  run = invoke_bounded("delete_note", "{\"filePath\":" + json_quote((notes_ / "lone.md").string()) + "}");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes_ / "lone.md")));
}

TEST_F(InvokeSpecialFiles, ANulInAPathTextIsRefusedBeforeTheDisk) {
  // The folder "\u0000" once made note creation spin for good.
  write_file(notes_ / "plan.md", "keep");
  const std::string note = json_quote((notes_ / "plan.md").string());
  // The NUL comes in two ways: written as a JSON escape in the literal, or added as a raw byte
  // that json_quote must escape. A raw one could not travel in a program argument, which ends at
  // its first NUL.
  struct Case {
    const char* command;
    std::string json;
    const char* message;
  } cases[] = {
      {"create_library_note", args({{"title", "\"A\""}, {"directory", "\"\\u0000\""}}), "That folder path is invalid."},
      {"create_library_folder", args({{"directory", "\"a\\u0000b\""}}), "That folder path is invalid."},
      {"delete_library_folder", args({{"directory", "\"\\u0000\""}}), "That folder path is invalid."},
      {"open_library_note", args({{"noteId", "\"plan\\u0000x\""}}), "That note path is invalid."},
      {"rename_library_note", args({{"noteId", "\"\\u0000\""}, {"title", "\"B\""}}), "That note path is invalid."},
      {"save_note",
       "{\"filePath\":" + json_quote((notes_ / "plan.md").string() + std::string(1, '\0') + ".md") +
           ",\"content\":\"lost\"}",
       "kelpa couldn't name that file."},
      {"delete_note", "{\"filePath\":" + json_quote((notes_ / "plan.md").string() + std::string(1, '\0') + ".md") + "}",
       "kelpa couldn't read that note path."},
      {"list_library_notes", "{\"folderPath\":" + json_quote(root_.string() + std::string(1, '\0') + "/x") + "}",
       "Couldn't resolve the notebook folder: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    const RunResult run = invoke_bounded(c.command, c.json);
    EXPECT_EQ(run.exit_code, 1) << c.command << " " << c.json;
    EXPECT_EQ(run.err, c.message) << c.command;
  }
  // To a C file call, "plan.md", NUL, ".md" is just "plan.md", though the whole text ends in .md.
  // A save or delete that got that far would have hit this note.
  EXPECT_EQ(read_file(notes_ / "plan.md"), "keep");
  EXPECT_THAT(tree(notes_), ElementsAre("plan.md"));
}

}  // namespace
}  // namespace kelpa::commands

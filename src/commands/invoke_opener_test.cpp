// The opener commands through the real kelpa-invoke, with fake xdg-open and
// gdbus programs first on PATH that record their arguments.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/json_writer.hpp"
#include "testing/invoke.hpp"
#include "testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;


class InvokeOpener : public ::testing::Test {
 protected:
  // A fake helper: appends each argument on its own line and "--" to
  // <name>.log, then runs `body` (exit status, signals, output).
  void fake(const std::string& name, const std::string& body) {
    const fs::path program = bin_ / name;
    write_file(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log(name).string() +
                            "'\necho -- >> '" + log(name).string() + "'\n" + body + "\n");
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }

  fs::path log(const std::string& name) const { return dir_ / (name + ".log"); }
  std::string calls(const std::string& name) const { return fs::exists(log(name)) ? read_file(log(name)) : ""; }

  // The command on `file_path`, with only the fake helpers on PATH.
  testing::RunResult invoke(const std::string& command, const std::string& file_path, const fs::path& cwd = {}) {
    return testing::invoke(command, "{\"filePath\":" + json_quote(file_path) + "}",
                           {.environment = {"PATH=" + bin_.string()}, .folder = cwd});
  }

  testing::TempDir temp_;
  fs::path dir_ = temp_.path();
  fs::path bin_ = dir_ / "bin";
  fs::path notes_ = dir_ / "notes";

  void SetUp() override {
    fs::create_directories(bin_);
    write_file(notes_ / "plan.md", "# Plan\n");
  }
};

TEST_F(InvokeOpener, OpensAnExistingNoteWithItsAbsolutePath) {
  fake("xdg-open", "exit 0");
  const testing::RunResult r = invoke("open_note_in_default_app", (notes_ / "plan.md").string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
  EXPECT_EQ(calls("xdg-open"), (notes_ / "plan.md").string() + "\n--\n");
}

TEST_F(InvokeOpener, OpeningAMissingNoteRunsNothing) {
  fake("xdg-open", "exit 0");
  const testing::RunResult r = invoke("open_note_in_default_app", (notes_ / "gone.md").string());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "That note does not exist yet.");
  EXPECT_EQ(calls("xdg-open"), "");
}

TEST_F(InvokeOpener, OpenReportsAHelperThatFailsOrIsMissing) {
  const struct {
    const char* body;  // nullptr: no xdg-open on PATH
    const char* message;
  } cases[] = {
      {"exit 3", "kelpa couldn't open that note."},
      {"kill -KILL $$", "kelpa couldn't open that note."},
      {nullptr, "Couldn't open the note: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    fs::remove(bin_ / "xdg-open");
    if (c.body) fake("xdg-open", c.body);
    const testing::RunResult r = invoke("open_note_in_default_app", (notes_ / "plan.md").string());
    EXPECT_EQ(r.exit_code, 1) << (c.body ? c.body : "missing");
    EXPECT_EQ(r.err, c.message);
  }
}

// Without a desktop environment xdg-open runs the application itself and
// lasts as long as it does; kelpa must not wait for the user to close it.
TEST_F(InvokeOpener, AHelperThatStaysWithItsApplicationCountsAsOpened) {
  const fs::path pid_file = dir_ / "helper.pid";
  // The helper lets go of kelpa's output, as an application started in the
  // background would, runs for a long while, and would then report failure.
  const std::string stays = "exec </dev/null >/dev/null 2>&1; /bin/sleep 20 & echo $! >> '" + pid_file.string() +
                            "'; wait; exit 1";
  fake("xdg-open", stays);
  fake("gdbus", "exit 1");
  const testing::RunResult opened = invoke("open_note_in_default_app", (notes_ / "plan.md").string());
  const testing::RunResult revealed = invoke("reveal_note_in_finder", (notes_ / "plan.md").string());
  testing::run_program({"sh", "-c", "kill $(cat '" + pid_file.string() + "') 2>/dev/null; true"});
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_EQ(opened.out, "null\n");
  EXPECT_EQ(revealed.exit_code, 0) << revealed.err;
  EXPECT_EQ(calls("xdg-open"), (notes_ / "plan.md").string() + "\n--\n" + notes_.string() + "\n--\n");
}

TEST_F(InvokeOpener, HelperOutputNeverMixesIntoTheAnswer) {
  fake("xdg-open", "echo 'opened it'; exit 0");
  const testing::RunResult r = invoke("open_note_in_default_app", (notes_ / "plan.md").string());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "null\n");
  EXPECT_NE(r.err.find("opened it"), std::string::npos);
}

TEST_F(InvokeOpener, PathsThatLookLikeOptionsReachTheHelperAsAbsolutePaths) {
  write_file(dir_ / "-R.md", "x");
  fake("xdg-open", "exit 0");
  fake("gdbus", "exit 1");
  testing::RunResult r = invoke("open_note_in_default_app", "-R.md", dir_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(calls("xdg-open"), (dir_ / "-R.md").string() + "\n--\n");

  fs::remove(log("xdg-open"));
  r = invoke("reveal_note_in_finder", "-R.md", dir_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(calls("gdbus").find("['file://" + dir_.string() + "/-R.md']"), std::string::npos);
  EXPECT_EQ(calls("xdg-open"), dir_.string() + "\n--\n");
}

TEST_F(InvokeOpener, RevealAsksTheFileManagerToShowTheFile) {
  write_file(notes_ / "it's a plan.md", "x");
  fake("gdbus", "exit 0");
  fake("xdg-open", "exit 0");
  const testing::RunResult r = invoke("reveal_note_in_finder", (notes_ / "it's a plan.md").string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
  EXPECT_EQ(calls("gdbus"), "call\n--session\n--timeout\n10\n--dest\norg.freedesktop.FileManager1\n--object-path\n"
                            "/org/freedesktop/FileManager1\n--method\norg.freedesktop.FileManager1.ShowItems\n"
                            "['file://" + notes_.string() + "/it%27s%20a%20plan.md']\n''\n--\n");
  EXPECT_EQ(calls("xdg-open"), "");
}

TEST_F(InvokeOpener, RevealFallsBackToOpeningTheFolder) {
  // The file manager refuses, there is no gdbus at all, or the note is gone
  // (then the file manager is not asked).
  const struct {
    const char* gdbus;  // nullptr: no gdbus on PATH
    const char* note;
    bool asks_file_manager;
  } cases[] = {
      {"exit 1", "plan.md", true},
      {nullptr, "plan.md", false},
      {"exit 0", "gone.md", false},
  };
  for (const auto& c : cases) {
    fs::remove(bin_ / "gdbus");
    fs::remove(log("gdbus"));
    fs::remove(log("xdg-open"));
    if (c.gdbus) fake("gdbus", c.gdbus);
    fake("xdg-open", "exit 0");
    const testing::RunResult r = invoke("reveal_note_in_finder", (notes_ / c.note).string());
    EXPECT_EQ(r.exit_code, 0) << c.note << r.err;
    EXPECT_EQ(calls("gdbus").empty(), !c.asks_file_manager) << c.note;
    EXPECT_EQ(calls("xdg-open"), notes_.string() + "\n--\n") << c.note;
  }
}

TEST_F(InvokeOpener, RevealReportsFailures) {
  const struct {
    const char* xdg_open;  // nullptr: no xdg-open on PATH
    const char* file;
    const char* message;
  } cases[] = {
      {"exit 4", "plan.md", "The file manager could not show that note."},
      {"kill -TERM $$", "gone.md", "The file manager could not show that note."},
      {nullptr, "plan.md", "Couldn't open the file manager: No such file or directory (os error 2)"},
      {"exit 0", "", "kelpa couldn't reveal that note."},
      {"exit 0", "/", "kelpa couldn't reveal that note."},
  };
  fake("gdbus", "exit 1");
  for (const auto& c : cases) {
    fs::remove(bin_ / "xdg-open");
    if (c.xdg_open) fake("xdg-open", c.xdg_open);
    const std::string file = c.file[0] == '\0' || c.file[0] == '/' ? c.file : (notes_ / c.file).string();
    const testing::RunResult r = invoke("reveal_note_in_finder", file);
    EXPECT_EQ(r.exit_code, 1) << c.file;
    EXPECT_EQ(r.err, c.message) << c.file;
  }
}

}  // namespace
}  // namespace kelpa::commands

#include "commands/command_runner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/headless_shell.hpp"
#include "commands/json_writer.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands {
namespace {

using namespace std::chrono_literals;

// Stands in for the main loop: posted jobs wait until the test's thread
// runs them.
class OwnerLoop {
 public:
  CommandRunner::PostToOwner post() {
    return [this](std::function<void()> job) {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      posted_.notify_all();
    };
  }

  // Runs posted jobs on this thread until `done` holds, for ten seconds at most.
  void run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, 20ms, [this] { return !jobs_.empty(); });
      }
      run_pending();
    }
  }

  // Runs the jobs posted so far; the number run.
  int run_pending() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
    return static_cast<int>(jobs.size());
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
};

// A headless shell that notes the thread the clipboard is read on: only a
// worker row reads it.
class ThreadNotingShell final : public HeadlessShell {
 public:
  Result<ClipboardImage> clipboard_image() override {
    read_on = std::this_thread::get_id();
    return fail(kNoClipboardImage);
  }
  std::optional<std::thread::id> read_on;
};

TEST(CommandRunnerTest, FileCommandsAnswerLaterOnTheOwnerThreadAndWindowCommandsAtOnce) {
  testing::TempDir dir;
  ThreadNotingShell shell;
  CommandDispatcher dispatcher(shell);
  OwnerLoop owner;
  CommandRunner runner(dispatcher, owner.post());
  const auto owner_thread = std::this_thread::get_id();

  std::optional<Reply> listed;
  bool on_owner = false;
  runner.run("list_library_notes", "{\"folderPath\":" + json_quote((dir / "nb").string()) + "}", [&](Reply reply) {
    on_owner = std::this_thread::get_id() == owner_thread;
    listed = std::move(reply);
  });
  // Nothing arrives behind the owner's back.
  EXPECT_FALSE(listed.has_value());
  owner.run_until([&] { return listed.has_value(); });
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->ok) << listed->body;
  EXPECT_EQ(listed->body, "[]");
  EXPECT_TRUE(on_owner);

  // A worker row that reaches the shell does so off the owner's thread.
  std::optional<Reply> pasted;
  runner.run("save_clipboard_image", "{\"noteFilePath\":" + json_quote((dir / "nb/a.md").string()) + "}",
             [&](Reply reply) { pasted = std::move(reply); });
  owner.run_until([&] { return pasted.has_value(); });
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(pasted->body, kNoClipboardImage);
  ASSERT_TRUE(shell.read_on.has_value());
  EXPECT_NE(*shell.read_on, owner_thread);

  // Window commands, unknown names and bad arguments answer before run() returns.
  const struct {
    const char* name;
    const char* args;
    Reply::Stage stage;
    const char* body;
  } at_once[] = {
      {"hide_main_window", "{}", Reply::Stage::ran, kNoMainPanel},
      {"no_such_command", "{}", Reply::Stage::unknown_command, "kelpa has no command named \"no_such_command\"."},
      {"set_panel_auto_hide", "{", Reply::Stage::invalid_arguments, "Invalid arguments for the command"},
  };
  for (const auto& call : at_once) {
    std::optional<Reply> answer;
    runner.run(call.name, call.args, [&](Reply reply) { answer = std::move(reply); });
    ASSERT_TRUE(answer.has_value()) << call.name;
    EXPECT_FALSE(answer->ok) << call.name;
    EXPECT_EQ(answer->stage, call.stage) << call.name;
    EXPECT_TRUE(answer->body.starts_with(call.body)) << answer->body;
  }
}

TEST(CommandRunnerTest, SavesInOrderAndDrainingFinishesTheOnesStillQueued) {
  testing::TempDir dir;
  HeadlessShell shell;
  CommandDispatcher dispatcher(shell);
  OwnerLoop owner;
  const std::string file = (dir / "nb/notes/plan.md").string();
  std::vector<std::string> answers;
  {
    CommandRunner runner(dispatcher, owner.post());
    for (const char* text : {"one", "two", "three"}) {
      runner.run("save_note", "{\"filePath\":" + json_quote(file) + ",\"content\":" + json_quote(text) + "}",
                 [&answers, text](Reply reply) { answers.push_back(reply.ok ? text : reply.body); });
    }
    runner.drain();  // as quitting does, without turning the owner's loop
    EXPECT_EQ(answers, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(testing::read_file(file), "three");
  }
  // A collecting job still on its way after the runner is gone does nothing.
  owner.run_pending();
  EXPECT_EQ(answers.size(), 3u);
}

TEST(CommandRunnerTest, ByteArgumentsJoinTheJsonOnesUnderTheirKey) {
  testing::TempDir dir;
  HeadlessShell shell;
  CommandDispatcher dispatcher(shell);
  OwnerLoop owner;
  CommandRunner runner(dispatcher, owner.post());
  std::optional<Reply> saved;
  runner.run_with_bytes("save_pasted_image",
                        "{\"noteFilePath\":" + json_quote((dir / "nb/notes/a.md").string()) +
                            ",\"mimeType\":\"image/png\"}",
                        "bytes", {137, 80, 78, 71}, [&](Reply reply) { saved = std::move(reply); });
  owner.run_until([&] { return saved.has_value(); });
  ASSERT_TRUE(saved.has_value());
  ASSERT_TRUE(saved->ok) << saved->body;
  EXPECT_NE(saved->body.find("\"markdownPath\":\"./a.assets/"), std::string::npos) << saved->body;
  std::vector<std::string> stored;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "nb/notes/a.assets")) {
    stored.push_back(testing::read_file(entry.path()));
  }
  EXPECT_EQ(stored, std::vector<std::string>{"\x89PNG"});
}

}  // namespace
}  // namespace kelpa::commands

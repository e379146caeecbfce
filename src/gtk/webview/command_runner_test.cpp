/*
 * Exercises CommandRunner with a real dispatcher, a headless shell and a temporary folder. The
 * first test checks when and on which thread answers arrive; the second checks that saves keep
 * their order and that drain() delivers without the main loop.
 */
#include "gtk/webview/command_runner.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "commands/headless_shell.hpp"
#include "commands/json_writer.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::gtk {
namespace {

// Turns the default main context until `done` or ten seconds have passed.
void spin_until(const std::function<bool()>& done) {
  // The deadline turns a missing answer into a failed assertion instead of a hang.
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
}

TEST(CommandRunnerTest, FileCommandsAnswerLaterOnTheMainLoopAndWindowCommandsAtOnce) {
  testing::TempDir dir;
  commands::HeadlessShell shell;
  commands::CommandDispatcher dispatcher(shell);
  CommandRunner runner(dispatcher);
  const auto main_thread = std::this_thread::get_id();

  std::optional<commands::Reply> listed;
  bool on_main = false;
  // The test never creates "nb", and the expected listing for it is an empty array, not an error.
  runner.run("list_library_notes", "{\"folderPath\":" + commands::json_quote((dir / "nb").string()) + "}",
             [&](commands::Reply reply) {
               on_main = std::this_thread::get_id() == main_thread;
               listed = std::move(reply);
             });
  // Nothing arrives behind the main loop's back.
  EXPECT_FALSE(listed.has_value());
  spin_until([&] { return listed.has_value(); });
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->ok) << listed->body;
  EXPECT_EQ(listed->body, "[]");
  EXPECT_TRUE(on_main);

  std::optional<commands::Reply> hidden;
  // No spinning here: the callback has to run before run() returns. The headless shell has no main
  // panel, so the expected body is kNoMainPanel.
  runner.run("hide_main_window", "{}", [&](commands::Reply reply) { hidden = std::move(reply); });
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->body, commands::kNoMainPanel);
}

TEST(CommandRunnerTest, SavesInOrderAndDrainingFinishesTheOnesStillQueued) {
  testing::TempDir dir;
  commands::HeadlessShell shell;
  commands::CommandDispatcher dispatcher(shell);
  const std::string file = (dir / "nb/notes/plan.md").string();
  std::vector<std::string> answers;
  {
    // The inner scope destroys the runner while the dispatcher and `answers`, which its callbacks
    // use, are still alive.
    CommandRunner runner(dispatcher);
    for (const char* text : {"one", "two", "three"}) {
      // All three saves write the same path, so the final content shows the order: "three" is left
      // only if the last one queued also ran last.
      runner.run("save_note",
                 "{\"filePath\":" + commands::json_quote(file) + ",\"content\":" + commands::json_quote(text) + "}",
                 [&answers, text](commands::Reply reply) { answers.push_back(reply.ok ? text : reply.body); });
    }
    runner.drain();  // as quitting does, without turning the main loop
    EXPECT_EQ(answers, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(testing::read_file(file), "three");
  }
  // No answer is left to arrive on the main loop after the runner is gone.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  // Still three after the main context has run dry: a leftover wake source would have fired in the
  // loop above, and an answer delivered twice would raise the count.
  EXPECT_EQ(answers.size(), 3u);
}

}  // namespace
}  // namespace kelpa::gtk

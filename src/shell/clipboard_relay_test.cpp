/*
 * Tests the clipboard's way into a stored image: the choice of image type, the save command run on
 * a second thread while the test's own thread plays the UI, and the relay's two ways of giving up,
 * by its bound and by closing. App wires a fake platform, the shell services and the relay
 * together. Its relay posts jobs to a UiQueue, and they reach the clipboard only when the test
 * thread runs them.
 */
#include "shell/clipboard_relay.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/command_worker.hpp"
#include "commands/headless_shell.hpp"
#include "commands/json_writer.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/panel.hpp"
#include "testing/fakes/fake_platform.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::shell {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The match is exact: "image/PNG" and a type with a parameter yield nothing. The order of the
// targets doesn't matter, as JPEG wins over a GIF listed before it.
TEST(BestClipboardImageType, TakesPngFirstThenTheTypesNotesKeep) {
  struct Case {
    std::vector<std::string> targets;
    std::optional<std::string> best;
  };
  const Case cases[] = {
      {{"TARGETS", "image/bmp", "image/jpeg", "image/png"}, "image/png"},
      {{"image/gif", "image/jpeg"}, "image/jpeg"},
      {{"TIMESTAMP", "image/webp"}, "image/webp"},
      {{"image/heic"}, "image/heic"},
      {{"image/bmp", "image/tiff", "text/html", "UTF8_STRING"}, std::nullopt},
      {{"image/PNG", "image/png;charset=x"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(best_clipboard_image_type(c.targets), c.best) << ::testing::PrintToString(c.targets);
  }
}

// The UI thread of the test: jobs posted from the worker wait here until the
// test's own thread runs them.
class UiQueue {
 public:
  void post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    posted_.notify_all();
  }
  // Runs the jobs posted until `until` is ready.
  template <class Future>
  void pump_until(Future& until) {
    // Finishing the future doesn't signal posted_, so the wait is cut into slices of 10 ms, after
    // each of which the future is asked again.
    while (until.wait_for(0s) != std::future_status::ready) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_for(lock, 10ms, [&] { return !jobs_.empty(); })) continue;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs unlocked, since post() takes the same mutex and may be called meanwhile by
      // another thread or by the job itself.
      lock.unlock();
      job();
    }
  }
  size_t waiting() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }
  void run_all() {
    std::unique_lock lock(mutex_);
    while (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
};

// The desktop app's wiring of the clipboard, over the fake platform.
struct App {
  // The long default keeps a slow run from ending a read by its bound; the test of the bound
  // passes a short one.
  explicit App(std::chrono::milliseconds bound = 60s)
      : relay([this](ClipboardImageDone done) { platform.read_clipboard_image(std::move(done)); },
              [this](std::function<void()> job) { ui.post(std::move(job)); }, bound) {
    services.set_clipboard_source([this] { return relay.read(); });
  }

  // Runs the command on a worker thread while this thread plays the UI.
  commands::Reply paste_into(const std::filesystem::path& note) {
    // The relay's read blocks its thread until the UI answers, so the command needs a thread of
    // its own. Pumping must come before get(): otherwise this thread would wait for a reply that
    // waits for a job only it can run.
    auto reply = std::async(std::launch::async, [&] {
      return dispatcher.dispatch_json("save_clipboard_image", R"({"noteFilePath":)" +
                                                                  commands::json_quote(note.string()) + "}");
    });
    ui.pump_until(reply);
    return reply.get();
  }

  // Members are built in this order, and panel, services and dispatcher are each given the one
  // before; moving one up would hand over an object not yet constructed.
  testing::FakePlatform platform;
  Panel panel{platform};
  DesktopShell services{panel};
  commands::CommandDispatcher dispatcher{services};
  UiQueue ui;
  ClipboardRelay relay;
};

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(SaveClipboardImage, StoresTheClipboardsBytesBesideTheNoteUnderTheirType) {
  testing::TempDir dir;
  testing::write_file(dir / "trip.md", "Trip\n");
  struct Case {
    std::string mime_type;
    std::string extension;
  };
  for (const Case& c : {Case{"image/png", ".png"}, Case{"image/jpeg", ".jpg"}, Case{"image/webp", ".webp"}}) {
    // A fresh App for each type, but the folder is shared: images from earlier rounds stay in
    // trip.assets, which is why the loop below picks by extension.
    App app;
    app.platform.clipboard_image = ClipboardImage{bytes_of("\x89PNG fake image " + c.mime_type), c.mime_type};
    const commands::Reply reply = app.paste_into(dir / "trip.md");
    ASSERT_TRUE(reply.ok) << reply.body;
    std::vector<std::filesystem::path> stored;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "trip.assets")) {
      if (entry.path().extension() == c.extension) stored.push_back(entry.path());
    }
    ASSERT_EQ(stored.size(), 1u) << c.mime_type;
    EXPECT_EQ(testing::read_file(stored[0]), "\x89PNG fake image " + c.mime_type);
    EXPECT_THAT(reply.body, HasSubstr(R"("markdownPath":"./trip.assets/)" + stored[0].filename().string() + "\""));
    EXPECT_EQ(testing::read_file(dir / "trip.md"), "Trip\n");
  }
}

TEST(SaveClipboardImage, SaysSoWhenThereIsNoImageOrNoClipboard) {
  testing::TempDir dir;
  testing::write_file(dir / "trip.md", "Trip\n");
  App app;
  const commands::Reply empty = app.paste_into(dir / "trip.md");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.body, commands::kNoClipboardImage);
  EXPECT_FALSE(std::filesystem::exists(dir / "trip.assets"));

  // The storage rules still hold for the clipboard's bytes.
  app.platform.clipboard_image = ClipboardImage{bytes_of("img"), "image/png"};
  const commands::Reply not_markdown = app.paste_into(dir / "trip.txt");
  EXPECT_FALSE(not_markdown.ok);
  EXPECT_EQ(not_markdown.body, "kelpa only attaches images to markdown files.");

  testing::FakePlatform platform;
  Panel panel{platform};
  // No clipboard source is set here, so DesktopShell falls back on the base class's answer.
  DesktopShell unplugged{panel};
  const commands::Reply no_source = commands::CommandDispatcher(unplugged).dispatch_json(
      "save_clipboard_image", R"({"noteFilePath":")" + (dir / "trip.md").string() + "\"}");
  EXPECT_EQ(no_source.body, commands::kNoClipboard);

  commands::HeadlessShell headless;
  const commands::Reply invoke = commands::CommandDispatcher(headless).dispatch_json(
      "save_clipboard_image", R"({"noteFilePath":")" + (dir / "trip.md").string() + "\"}");
  EXPECT_FALSE(invoke.ok);
  EXPECT_EQ(invoke.body, "kelpa-invoke has no clipboard; paste the image in the kelpa window.");
}

TEST(ClipboardRelay, GivesUpAfterItsBoundAndTakesNoLateAnswer) {
  App app(50ms);
  app.platform.hold_clipboard = true;
  // Nobody plays the UI thread: the wait ends at its bound, and the job the
  // UI thread gets to afterwards leaves the clipboard alone.
  auto unread = app.relay.read();
  ASSERT_FALSE(unread.ok());
  EXPECT_THAT(unread.error(), HasSubstr("in time"));
  // The job finds its request already removed and returns before reading, so no read is held.
  app.ui.run_all();
  EXPECT_TRUE(app.platform.held_clipboard_reads.empty());

  // The clipboard's owner answers after the bound: the answer goes nowhere.
  auto late = std::async(std::launch::async, [&] { return app.relay.read(); });
  while (app.ui.waiting() == 0) std::this_thread::sleep_for(1ms);
  // This job runs while the read still waits, so the clipboard is asked; hold_clipboard keeps the
  // answer back until after the bound.
  app.ui.run_all();
  ASSERT_FALSE(late.get().ok());
  ASSERT_EQ(app.platform.held_clipboard_reads.size(), 1u);
  // The held callback shares the relay's state, finds no entry for its number and drops the image.
  // Request numbers aren't reused, so it can't be taken for the answer to the next read.
  app.platform.held_clipboard_reads[0](ClipboardImage{bytes_of("img"), "image/png"});
  // And the next read gets its own answer.
  app.platform.hold_clipboard = false;
  app.platform.clipboard_image = ClipboardImage{bytes_of("next"), "image/gif"};
  auto next = std::async(std::launch::async, [&] { return app.relay.read(); });
  app.ui.pump_until(next);
  auto image = next.get();
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image.value().mime_type, "image/gif");
}

// Quitting drains the worker from the UI thread, which then runs no posted
// job: closing the relay first ends the paste's wait at once.
TEST(ClipboardRelay, ClosingLetsTheUiThreadDrainTheWorkerWhileAPasteWaits) {
  testing::TempDir dir;
  testing::write_file(dir / "trip.md", "Trip\n");
  // With a bound of an hour, only close() can end the wait within the test.
  App app(1h);
  app.platform.hold_clipboard = true;
  std::promise<commands::Reply> answered;
  commands::CommandWorker worker([] {});
  worker.post(
      [&] {
        return app.dispatcher.dispatch_json("save_clipboard_image",
                                            R"({"noteFilePath":")" + (dir / "trip.md").string() + "\"}");
      },
      [&](commands::Reply reply) { answered.set_value(std::move(reply)); });
  while (app.ui.waiting() == 0) std::this_thread::sleep_for(1ms);

  // The order matters: drain() first would wait for the paste, which waits for a job that only
  // this thread could run.
  app.relay.close();
  worker.drain();
  auto reply = answered.get_future().get();
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.body, HasSubstr("closing"));
  // The job posted before the close touches no clipboard.
  app.ui.run_all();
  EXPECT_TRUE(app.platform.held_clipboard_reads.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "trip.assets"));
  // Closing lasts: a later read fails before it posts anything. Were it to wait, it would block
  // this thread for the hour.
  EXPECT_FALSE(app.relay.read().ok());
}

}  // namespace
}  // namespace kelpa::shell

#include "commands/command_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelpa::commands {
namespace {

using namespace std::chrono_literals;

// Stands in for the main loop: wake() marks answers as waiting, and the test
// thread collects them with deliver(), as the idle callback does in the app.
struct OwnerThread {
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;

  std::function<void()> wake() {
    return [this] {
      std::lock_guard lock(mutex);
      ++wakes;
      woken.notify_all();
    };
  }
  // Delivers until `count` answers have arrived.
  void deliver_until(CommandWorker& worker, const std::vector<std::string>& answers, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (answers.size() < count) {
      {
        std::unique_lock lock(mutex);
        woken.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + 20ms));
      }
      worker.deliver();
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "answers never arrived";
    }
  }
};

TEST(CommandWorkerTest, RunsJobsOneAtATimeInArrivalOrderOffTheOwnerThread) {
  OwnerThread owner;
  CommandWorker worker(owner.wake());
  const auto owner_id = std::this_thread::get_id();
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::string> ran;      // touched by the worker only
  std::vector<std::string> answers;  // touched by the owner only
  std::vector<bool> answered_on_owner;
  std::atomic<bool> job_on_owner{false};
  for (int i = 0; i < 20; ++i) {
    worker.post(
        [&, i] {
          if (running.fetch_add(1) != 0) overlapped = true;
          if (std::this_thread::get_id() == owner_id) job_on_owner = true;
          // Uneven job lengths would reorder a pool; one thread never does.
          std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
          ran.push_back(std::to_string(i));
          running.fetch_sub(1);
          return Reply::success(std::to_string(i));
        },
        [&](Reply reply) {
          answered_on_owner.push_back(std::this_thread::get_id() == owner_id);
          answers.push_back(reply.body);
        });
  }
  owner.deliver_until(worker, answers, 20);
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(answers, expected);
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(job_on_owner);
  EXPECT_EQ(answered_on_owner, std::vector<bool>(20, true));
}

TEST(CommandWorkerTest, AnswersWaitForTheOwnerToCollectThem) {
  OwnerThread owner;
  CommandWorker worker(owner.wake());
  std::vector<std::string> answers;
  worker.post([] { return Reply::rejection("refused"); }, [&](Reply reply) { answers.push_back(reply.body); });
  {
    std::unique_lock lock(owner.mutex);
    ASSERT_TRUE(owner.woken.wait_for(lock, 10s, [&] { return owner.wakes > 0; }));
  }
  // The job is done, but nothing reached its caller behind its back.
  EXPECT_TRUE(answers.empty());
  worker.deliver();
  EXPECT_EQ(answers, std::vector<std::string>{"refused"});
}

TEST(CommandWorkerTest, DrainFinishesEveryQueuedJobAndDeliversItsAnswer) {
  OwnerThread owner;
  std::vector<std::string> answers;
  std::atomic<int> finished{0};
  {
    CommandWorker worker(owner.wake());
    // A slow first job keeps the rest queued when draining starts.
    for (int i = 0; i < 5; ++i) {
      worker.post(
          [&, i] {
            if (i == 0) std::this_thread::sleep_for(50ms);
            finished.fetch_add(1);
            return Reply::success("saved " + std::to_string(i));
          },
          [&](Reply reply) { answers.push_back(reply.body); });
    }
    worker.drain();
    EXPECT_EQ(finished.load(), 5);
    EXPECT_EQ(answers.size(), 5u);

    // Once drained, a command still runs, at once, on the caller's thread.
    const auto caller = std::this_thread::get_id();
    bool ran_here = false;
    worker.post(
        [&] {
          ran_here = std::this_thread::get_id() == caller;
          return Reply::success("late");
        },
        [&](Reply reply) { answers.push_back(reply.body); });
    EXPECT_TRUE(ran_here);
    worker.drain();  // a second drain is harmless
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"saved 0", "saved 1", "saved 2", "saved 3", "saved 4", "late"}));
}

TEST(CommandWorkerTest, DestroyingTheWorkerDrainsIt) {
  OwnerThread owner;
  std::atomic<int> finished{0};
  int delivered = 0;
  {
    CommandWorker worker(owner.wake());
    for (int i = 0; i < 3; ++i) {
      worker.post(
          [&] {
            std::this_thread::sleep_for(10ms);
            finished.fetch_add(1);
            return Reply::success("null");
          },
          [&](Reply) { ++delivered; });
    }
  }
  EXPECT_EQ(finished.load(), 3);
  EXPECT_EQ(delivered, 3);
}

}  // namespace
}  // namespace kelpa::commands

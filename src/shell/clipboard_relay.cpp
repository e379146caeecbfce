/*
 * Lets a worker thread wait for a clipboard read that has to happen on the UI thread. read() files
 * a numbered request in the shared state, posts a job and sleeps until the job's answer, the bound
 * or close(). It then removes its request, which is how a late job or answer learns that nobody
 * waits.
 */
#include "shell/clipboard_relay.hpp"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace kelpa::shell {

std::optional<std::string> best_clipboard_image_type(const std::vector<std::string>& targets) {
  static constexpr std::string_view kPreferred[] = {"image/png",  "image/jpeg", "image/jpg",  "image/gif",
                                                    "image/webp", "image/heic", "image/heif"};
  for (std::string_view type : kPreferred) {
    if (std::find(targets.begin(), targets.end(), type) != targets.end()) return std::string(type);
  }
  return std::nullopt;
}

// Shared with the jobs on the UI thread, which may run after the waiter gave
// up, or after the relay is gone.
struct ClipboardRelay::State {
  std::mutex mutex;
  std::condition_variable answered;
  bool closed = false;
  std::uint64_t next_request = 0;
  // The requests still waiting, and their answers once they came.
  std::map<std::uint64_t, std::optional<std::optional<ClipboardImage>>> requests;
};

ClipboardRelay::ClipboardRelay(ReadOnUi read, PostToUi post, std::chrono::milliseconds bound)
    : state_(std::make_shared<State>()), read_(std::move(read)), post_(std::move(post)), bound_(bound) {}

ClipboardRelay::~ClipboardRelay() { close(); }

Result<ClipboardImage> ClipboardRelay::read() {
  std::uint64_t request = 0;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return fail("kelpa is closing and could not read the clipboard.");
    request = state_->next_request++;
    state_->requests.emplace(request, std::nullopt);
  }
  // The job holds the state and a copy of the reader, not this, so it can outlive the relay.
  post_([state = state_, read = read_, request] {
    {
      std::lock_guard lock(state->mutex);
      if (state->closed || !state->requests.contains(request)) return;
    }
    // Called without the lock, because the callback takes the same mutex and may run before read
    // returns.
    read([state, request](std::optional<ClipboardImage> image) {
      std::lock_guard lock(state->mutex);
      auto it = state->requests.find(request);
      if (it == state->requests.end()) return;  // the waiter gave up
      // An empty image still fills the outer optional, which means answered without an image; an
      // empty outer one means still waiting.
      it->second = std::move(image);
      state->answered.notify_all();
    });
  });

  std::unique_lock lock(state_->mutex);
  const bool answered = state_->answered.wait_for(lock, bound_, [&] {
    return state_->closed || state_->requests.at(request).has_value();
  });
  // extract removes the entry on every outcome and keeps the answer usable. An answer that arrived
  // wins even if the relay has closed since.
  auto node = state_->requests.extract(request);
  auto& answer = node.mapped();
  if (answer.has_value()) {
    if (!answer->has_value()) return fail(commands::kNoClipboardImage);
    return std::move(**answer);
  }
  if (!answered) return fail("kelpa could not read the clipboard in time. Try pasting again.");
  return fail("kelpa is closing and could not read the clipboard.");
}

void ClipboardRelay::close() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->answered.notify_all();
}

}  // namespace kelpa::shell

/*
 * An in-memory hot-key service that keeps each accelerator with its handler in hot_keys_. Entries
 * in missing_keys_ and taken_ provoke the two refusals, and deliver runs the handler of a
 * registered combination as a key event would. The counters rise only when a call succeeds.
 */
#include "testing/fakes/fake_hot_keys.hpp"

#include <algorithm>

namespace kelpa::testing {

Status FakeHotKeys::register_hot_key(const shell::Accelerator& accelerator, shell::HotKeyHandler handler) {
  // Missing keys match by code, whatever the modifiers, and are checked first, so a key both
  // missing and taken gives the scancode refusal.
  if (missing_keys_.contains(accelerator.code)) return fail(unknown_scancode_message(accelerator));
  if (std::ranges::find(taken_, accelerator) != taken_.end()) return fail(hot_key_taken_message(accelerator));
  // Like a real service, a second registration of the same combination is
  // refused rather than silently replacing the first handler.
  if (is_registered(accelerator)) return fail(hot_key_taken_message(accelerator));
  hot_keys_.emplace_back(accelerator, std::move(handler));
  ++registrations_;
  return ok_status();
}

Status FakeHotKeys::unregister_hot_key(const shell::Accelerator& accelerator) {
  // A planned failure is used up by one call and leaves the registration in place, so a second
  // attempt can succeed.
  if (unregister_failure_) {
    std::string cause = std::move(*unregister_failure_);
    unregister_failure_.reset();
    return fail(std::move(cause));
  }
  const auto it = std::ranges::find(hot_keys_, accelerator, &std::pair<shell::Accelerator, shell::HotKeyHandler>::first);
  if (it == hot_keys_.end()) return fail(describe(accelerator) + " is not registered");
  hot_keys_.erase(it);
  ++unregistrations_;
  return ok_status();
}

bool FakeHotKeys::is_registered(const shell::Accelerator& accelerator) const {
  return std::ranges::find(hot_keys_, accelerator, &std::pair<shell::Accelerator, shell::HotKeyHandler>::first) != hot_keys_.end();
}

std::vector<shell::Accelerator> FakeHotKeys::registered() const {
  std::vector<shell::Accelerator> out;
  for (const auto& [accelerator, handler] : hot_keys_) out.push_back(accelerator);
  return out;
}

bool FakeHotKeys::deliver(const shell::Accelerator& accelerator, shell::HotKeyState state) {
  const auto it = std::ranges::find(hot_keys_, accelerator, &std::pair<shell::Accelerator, shell::HotKeyHandler>::first);
  if (it == hot_keys_.end()) return false;
  // Copy: the handler may change the registrations.
  const shell::HotKeyHandler handler = it->second;
  handler(state);
  return true;
}

}  // namespace kelpa::testing

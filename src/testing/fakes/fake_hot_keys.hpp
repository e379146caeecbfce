#pragma once
// An in-memory hot-key service for tests: it records registrations, can be
// told that another program holds a combination or that a key does not exist,
// and lets a test press and release registered combinations.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/shortcut/hot_keys.hpp"

namespace kelpa::testing {

class FakeHotKeys final : public shell::HotKeyService {
 public:
  Status register_hot_key(const shell::Accelerator& accelerator, shell::HotKeyHandler handler) override;
  Status unregister_hot_key(const shell::Accelerator& accelerator) override;
  bool is_registered(const shell::Accelerator& accelerator) const override;

  // Another program holds this combination: registering it is refused.
  void take_elsewhere(const shell::Accelerator& accelerator) { taken_.push_back(accelerator); }
  // The keyboard has no key with this code.
  void remove_key(std::string code) { missing_keys_.insert(std::move(code)); }
  // The next unregistration fails with this cause and changes nothing.
  void fail_next_unregister(std::string cause) { unregister_failure_ = std::move(cause); }

  // Delivers a key event; false when nothing is registered for it.
  bool press(const shell::Accelerator& accelerator) { return deliver(accelerator, shell::HotKeyState::pressed); }
  bool release(const shell::Accelerator& accelerator) { return deliver(accelerator, shell::HotKeyState::released); }

  std::vector<shell::Accelerator> registered() const;
  int registrations() const { return registrations_; }
  int unregistrations() const { return unregistrations_; }

 private:
  bool deliver(const shell::Accelerator& accelerator, shell::HotKeyState state);

  std::vector<std::pair<shell::Accelerator, shell::HotKeyHandler>> hot_keys_;
  std::vector<shell::Accelerator> taken_;
  std::set<std::string> missing_keys_;
  std::optional<std::string> unregister_failure_;
  int registrations_ = 0;
  int unregistrations_ = 0;
};

}  // namespace kelpa::testing

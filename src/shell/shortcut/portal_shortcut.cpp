/*
 * Keeps the newest request in current_ and answers from it. sync trims and parses the text,
 * converts it to a trigger and calls bind; the callback stores the outcome, and the next sync with
 * the same text reads it without binding again.
 */
#include "shell/shortcut/portal_shortcut.hpp"

#include "base/unicode.hpp"
#include "shell/shortcut/accelerator.hpp"
#include "shell/shortcut/portal_trigger.hpp"

namespace kelpa::shell {

PortalShortcut::PortalShortcut(ShortcutPortal& portal, std::string current_desktop,
                               std::function<void()> outcome_changed)
    : portal_(portal), current_desktop_(std::move(current_desktop)), outcome_changed_(std::move(outcome_changed)) {}

Result<std::string> PortalShortcut::answer(Request& request) {
  // Messages name the keys as the keyboard prints them, not as stored.
  const std::string keys = key_label(request.accelerator);
  if (!request.outcome) return portal_pending_message(keys);
  if (!request.outcome->failure) return portal_bound_message(keys, request.outcome->trigger_description);
  request.failure_answered = true;
  return fail(portal_failure_message(*request.outcome->failure, keys, current_desktop_));
}

Result<std::string> PortalShortcut::sync(const std::string& shortcut) {
  const std::string accelerator_text = trim_white_space(shortcut);
  // Input refused here or by the two conversions below leaves current_ untouched, so an earlier
  // request still counts.
  if (accelerator_text.empty()) return fail("Choose a shortcut first.");

  // Compares the trimmed text, not the parsed keys, so another spelling of the same combination
  // binds again.
  if (current_ && current_->accelerator == accelerator_text && !current_->failure_answered) return answer(*current_);

  const auto accelerator = parse_accelerator(accelerator_text);
  if (!accelerator.ok()) return fail(accelerator.error());
  const auto trigger = portal_trigger(accelerator.value());
  if (!trigger.ok()) return fail(trigger.error());

  const unsigned serial = ++serial_;
  // Stored before bind runs, because the callback may come within bind and looks for this serial
  // in current_.
  current_ = Request{serial, accelerator_text, std::nullopt, false};
  binding_ = true;
  portal_.bind(trigger.value(), [this, serial](PortalOutcome outcome) {
    // An answer to a request a newer one has replaced is dropped.
    if (!current_ || current_->serial != serial || current_->outcome) return;
    current_->outcome = std::move(outcome);
    // An answer given within bind is this call's own answer.
    if (!binding_ && outcome_changed_) outcome_changed_();
  });
  binding_ = false;
  return answer(*current_);
}

}  // namespace kelpa::shell

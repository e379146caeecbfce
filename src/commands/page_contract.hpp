#pragma once
// What the page and the native half must spell alike. The command names and
// their argument keys are the command table's rows; here is the rest: the
// address the page sends its commands to, and the events it can listen to.
// The page keeps its own copy (ui/bridge/contract.ts); `kelpa-invoke
// --contract` prints this side's, and the page's tests compare the two.

#include <array>
#include <string>
#include <string_view>

namespace kelpa::commands {

// The path under the page's own origin that every command is POSTed to,
// followed by the command's name (see webview/command_route.hpp).
inline constexpr std::string_view kCommandRoutePrefix = "/__invoke/";

// The watched note changed on disk.
inline constexpr std::string_view kNoteChangedEvent = "kelpa://note-changed";
// The panel has just been shown.
inline constexpr std::string_view kPanelOpenedEvent = "kelpa://panel-opened";
// The global shortcut's outcome changed after the page's request was answered
// (the desktop's portal answers later); the page asks again.
inline constexpr std::string_view kShortcutStatusEvent = "kelpa://shortcut-status";

// `kelpa --append` handed the page a text for a day's note:
//   {"requestId":"<id>","dateKey":"YYYY-MM-DD","text":"<Markdown block>"}
// The page adds it and answers with the command answer_append.
inline constexpr std::string_view kAppendRequestedEvent = "kelpa://append-requested";

// Every event the native half sends the page.
inline constexpr std::array<std::string_view, 4> kPageEvents = {kNoteChangedEvent, kPanelOpenedEvent,
                                                                kShortcutStatusEvent, kAppendRequestedEvent};

// The contract as one JSON object:
//   {"commandRoute":"/__invoke/","commands":{"<name>":["<key>",...],...},"events":["kelpa://...",...]}
// with the commands in table order and each one's keys in the order it reads them.
std::string page_contract_json();

}  // namespace kelpa::commands

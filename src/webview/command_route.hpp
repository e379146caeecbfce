#pragma once
// The command route: every command from the page travels as a POST to the
// page's own scheme,
//   POST kelpa://localhost/__invoke/<command>            body: the JSON arguments
//   POST kelpa://localhost/__invoke/<command>?args=<JSON>&bytesKey=<key>
// The second form carries one large byte argument as the raw body (bytes
// passed as a script value cost seconds per megabyte); its other arguments
// come as URL-encoded JSON and the body becomes the byte buffer under <key>.
// A scheme request can be answered at any later time without touching the
// engine's JavaScript heap, which is what lets the file-system commands
// answer from the worker.

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::webview {

// One command as the route's address names it.
struct RoutedCommand {
  std::string command;
  std::string args_json;  // "{}" when the address carries none
  std::string bytes_key;  // empty: the body is the JSON arguments

  bool body_is_arguments() const { return bytes_key.empty(); }
};

// True for an address path on the command route (the prefix is the page
// contract's, commands/page_contract.hpp).
bool is_command_route(std::string_view path);

// `path` and `query` as they appear in the address (still encoded).
Result<RoutedCommand> parse_command_route(std::string_view path, std::string_view query);

}  // namespace kelpa::webview

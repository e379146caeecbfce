/*
 * Splits a command address into the command name, the JSON arguments and the key for a raw byte
 * body. The path is checked first, then the query is read pair by pair, and last the presence of
 * bytesKey decides which form the request has. The JSON is passed on as text without being parsed
 * here.
 */
#include "webview/command_route.hpp"

#include <optional>

#include "commands/page_contract.hpp"
#include "webview/percent_decoding.hpp"

namespace kelpa::webview {
namespace {

Error malformed(std::string_view what) {
  return fail("kelpa could not read the request from the page: " + std::string(what) + ".");
}

}  // namespace

bool is_command_route(std::string_view path) { return path.starts_with(commands::kCommandRoutePrefix); }

Result<RoutedCommand> parse_command_route(std::string_view path, std::string_view query) {
  if (!is_command_route(path)) return malformed("the address names no command");
  auto command = percent_decode(path.substr(commands::kCommandRoutePrefix.size()));
  // The slash is looked for after decoding, so "a%2Fb" is refused just like "a/b".
  if (!command || command->empty() || command->find('/') != std::string::npos) {
    return malformed("the address names no command");
  }

  std::optional<std::string> args;
  std::optional<std::string> bytes_key;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Each round cuts one pair off the front: "args=1&bytesKey=k" leaves "bytesKey=k", and then an
    // empty view that ends the loop.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    const std::string_view name = pair.substr(0, eq);
    // A name without "=" gets an empty value. Unknown names are ignored, yet their values must
    // still decode; when a name repeats, the last value wins.
    auto value = query_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!value) return malformed("the address is not correctly encoded");
    if (name == "args") {
      args = std::move(*value);
    } else if (name == "bytesKey") {
      bytes_key = std::move(*value);
    }
  }
  if (!bytes_key) {
    // The body holds the arguments: a second copy in the address could only
    // disagree with it.
    if (args) return malformed("the arguments come twice");
    return RoutedCommand{std::move(*command), std::string(), std::string()};
  }
  // An empty key in RoutedCommand means that the body holds the arguments, so a key that is
  // present but empty cannot be passed on.
  if (bytes_key->empty()) return malformed("the address names no byte argument");
  return RoutedCommand{std::move(*command), args ? std::move(*args) : std::string("{}"), std::move(*bytes_key)};
}

}  // namespace kelpa::webview

/*
 * Binds plain typed functions to the command table. row takes argument specs, their keys and a
 * handler, and builds a CommandRow whose closure serves the calls. On a call, take moves the
 * values out of the decoded map in key order; the first one that does not fit ends the call with a
 * rejection made from its key and the spec's phrase. Otherwise the handler runs, and to_reply
 * turns its Result into JSON or a rejection.
 */
#pragma once
// Typed argument extraction and result encoding for the command table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/command_args.hpp"
#include "commands/command_table.hpp"
#include "commands/records_json.hpp"

namespace kelpa::commands {

// Argument types of the table.
struct String {
  using type = std::string;
  static constexpr std::string_view expected = "a string";
};
// A missing key and null both reach the handler as an empty optional; "" stays a string.
struct OptionalString {
  using type = std::optional<std::string>;
  static constexpr std::string_view expected = "a string or null";
};
// A switch a caller may leave out (or send as null): off then.
struct OptionalFlag {
  using type = bool;
  static constexpr std::string_view expected = "a boolean or null";
};
// Must be present: a missing key or null is rejected, unlike with the optional forms.
struct Boolean {
  using type = bool;
  static constexpr std::string_view expected = "a boolean";
};
// Lets the handler tell a value left out from false, which OptionalFlag merges.
struct OptionalBoolean {
  using type = std::optional<bool>;
  static constexpr std::string_view expected = "a boolean or null";
};
struct Bytes {
  using type = std::vector<std::uint8_t>;
  static constexpr std::string_view expected = "an array of integers from 0 to 255";
};

// A null `found` means the key is absent, as opposed to holding the wrong type.
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view expected,
                               const ArgValue* found);

// An empty result means the argument is unusable. For the optional specs the value is itself an
// optional, so there are two levels: a missing key gives a filled outer one around an empty inner
// one, while a boolean given for OptionalString gives an empty outer one.
template <class Spec>
std::optional<typename Spec::type> take(CommandArgs& args, std::string_view key) {
  auto it = args.find(key);
  if constexpr (std::is_same_v<Spec, OptionalString> || std::is_same_v<Spec, OptionalBoolean>) {
    using Inner = typename Spec::type::value_type;
    if (it == args.end() || std::holds_alternative<std::nullptr_t>(it->second)) return typename Spec::type{};
    if (auto* value = std::get_if<Inner>(&it->second)) return typename Spec::type{std::move(*value)};
    return std::nullopt;
  } else if constexpr (std::is_same_v<Spec, OptionalFlag>) {
    if (it == args.end() || std::holds_alternative<std::nullptr_t>(it->second)) return false;
    if (auto* flag = std::get_if<bool>(&it->second)) return *flag;
    return std::nullopt;
  } else {
    using T = typename Spec::type;
    if (it == args.end()) return std::nullopt;
    // Moved, not copied, so a large image passes through cheaply; the entry left in the map is
    // spent, and a row should name a key once.
    if (auto* value = std::get_if<T>(&it->second)) return std::move(*value);
    return std::nullopt;
  }
}

template <class T>
Reply to_reply(Result<T>&& result) {
  if (!result.ok()) return Reply::rejection(std::move(result).take_error().message);
  JsonWriter out;
  write_json(out, result.value());
  return Reply::success(out.take());
}

// A table row: the command name, its argument keys with their types, and a
// handler that receives the typed values in the same order. A storage
// operation is bound as it is; a handler that needs the shell takes it first.
template <class... Specs, class Handler>
CommandRow row(std::string_view name, std::array<std::string_view, sizeof...(Specs)> keys, Handler handler) {
  // The closure copies the views, not their characters, so the name and keys must outlive the row,
  // as string literals do.
  return CommandRow{name, {keys.begin(), keys.end()},
                    [name, keys, handler](CommandArgs& args, ShellServices& shell) -> Reply {
                      std::tuple<std::optional<typename Specs::type>...> values;
                      std::optional<std::string> rejection;
                      [&]<std::size_t... I>(std::index_sequence<I...>) {
                        (..., [&] {
                          // The fold runs left to right, so with two bad arguments the one listed
                          // first is reported and the later ones are not taken.
                          if (rejection) return;
                          using Spec = std::tuple_element_t<I, std::tuple<Specs...>>;
                          std::get<I>(values) = take<Spec>(args, keys[I]);
                          if (!std::get<I>(values)) {
                            // A failed take has moved nothing, so the entry still holds the value
                            // to describe.
                            auto it = args.find(keys[I]);
                            rejection = argument_rejection(name, keys[I], Spec::expected,
                                                           it == args.end() ? nullptr : &it->second);
                          }
                        }());
                      }(std::index_sequence_for<Specs...>{});
                      if (rejection) return Reply::rejection(std::move(*rejection));
                      // Past the rejection check each optional is filled, so dereferencing them is
                      // valid.
                      return std::apply(
                          [&](auto&... value) {
                            // Chosen at compile time from the handler's signature: one that
                            // accepts ShellServices& ahead of the typed values gets the shell.
                            if constexpr (std::is_invocable_v<Handler, ShellServices&, typename Specs::type...>) {
                              return to_reply(handler(shell, std::move(*value)...));
                            } else {
                              (void)shell;
                              return to_reply(handler(std::move(*value)...));
                            }
                          },
                          values);
                    }};
}

}  // namespace kelpa::commands

/*
 * Writes the contract in one pass through a JsonWriter, taking the commands from the table and the
 * rest from the header's constants. A command without arguments still gets an empty array, so its
 * name stays listed.
 */
#include "commands/page_contract.hpp"

#include "commands/command_table.hpp"
#include "commands/json_writer.hpp"

namespace kelpa::commands {

std::string page_contract_json() {
  JsonWriter out;
  out.begin_object();
  out.key("commandRoute").string(kCommandRoutePrefix);
  out.key("commands").begin_object();
  for (const CommandRow& row : command_rows()) {
    out.key(row.name).begin_array();
    for (std::string_view key : row.argument_keys) out.string(key);
    out.end_array();
  }
  out.end_object();
  out.key("events").begin_array();
  for (std::string_view event : kPageEvents) out.string(event);
  out.end_array();
  out.end_object();
  return out.take();
}

}  // namespace kelpa::commands

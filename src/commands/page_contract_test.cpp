/*
 * Checks the contract by parsing it back and comparing it with the command table, then with a few
 * rows written out by hand. A second test runs the program with --contract and expects the same
 * text from it.
 */
#include "commands/page_contract.hpp"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.hpp"
#include "testing/invoke.hpp"

namespace kelpa::commands {
namespace {

std::vector<std::string> strings_of(simdjson::dom::array array) {
  std::vector<std::string> out;
  for (simdjson::dom::element item : array) out.emplace_back(std::string_view(item.get_string()));
  return out;
}

TEST(PageContract, ListsEveryCommandWithItsKeysInTableOrderAndEveryEvent) {
  const std::string json = page_contract_json();
  // Must outlive contract, which points into the document the parser owns.
  simdjson::dom::parser parser;
  simdjson::dom::object contract;
  ASSERT_EQ(parser.parse(simdjson::padded_string(json)).get(contract), simdjson::SUCCESS) << json;

  EXPECT_EQ(std::string_view(contract["commandRoute"].get_string()), kCommandRoutePrefix);

  // simdjson walks an object's fields in document order, so the names collected here also show the
  // order they were written in.
  std::vector<std::string> names;
  for (auto [name, keys] : simdjson::dom::object(contract["commands"])) {
    names.emplace_back(name);
    const CommandRow* row = CommandDispatcher::find(name);
    // ASSERT rather than EXPECT, because row is dereferenced next.
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(strings_of(keys.get_array()),
              std::vector<std::string>(row->argument_keys.begin(), row->argument_keys.end()))
        << name;
  }
  std::vector<std::string> table;
  for (const CommandRow& row : command_rows()) table.emplace_back(row.name);
  // The loop above only sees names that are present; comparing whole lists also catches a missing,
  // repeated or misplaced command.
  EXPECT_EQ(names, table);

  // A few rows spelled out, as the page sends them.
  const struct {
    const char* name;
    std::vector<std::string> keys;
  } spelled[] = {
      {"open_daily_note", {"folderPath", "dateKey", "templatePath", "carryTasks"}},
      {"save_pasted_image", {"noteFilePath", "bytes", "mimeType"}},
      {"create_library_note", {"folderPath", "title", "directory"}},
      {"toggle_main_window", {}},
  };
  // The checks above follow the table whatever it says. These literal keys fail when a row itself
  // changes, and toggle_main_window must have an empty array, not be absent.
  for (const auto& row : spelled) {
    EXPECT_EQ(strings_of(contract["commands"][row.name].get_array()), row.keys) << row.name;
  }

  const std::vector<std::string> events = strings_of(contract["events"].get_array());
  EXPECT_EQ(events, (std::vector<std::string>{"kelpa://note-changed", "kelpa://panel-opened",
                                              "kelpa://shortcut-status"}));
}

TEST(PageContract, KelpaInvokePrintsIt) {
  const auto run = testing::invoke_with_arguments({"--contract"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The program ends the JSON with one newline, which page_contract_json leaves out.
  EXPECT_EQ(run.out, page_contract_json() + "\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace kelpa::commands

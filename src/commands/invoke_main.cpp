// kelpa-invoke COMMAND [JSON-ARGS | -]
// Runs one command of the command table without the desktop shell. Exit 0
// with the JSON answer on standard output; exit 1 with the rejection text on
// standard error; exit 2 on a usage error. `kelpa-invoke --contract` prints
// what the page must spell alike (commands, their keys, events, the route).

#include <malloc.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "commands/command_table.hpp"
#include "commands/headless_shell.hpp"
#include "commands/page_contract.hpp"

namespace {

void print_usage(std::ostream& out) {
  out << "usage: kelpa-invoke COMMAND [JSON-ARGS | -]\n"
         "       kelpa-invoke --help | --version | --contract\n"
         "  Runs one kelpa command and prints its JSON answer.\n"
         "  JSON-ARGS is one JSON object (default {}); - reads it from standard input.\n"
         "  Exits 0 with the answer, 1 with the command's message, 2 on a usage error.\n"
         "  --contract prints, as JSON, each command with its argument keys, the events\n"
         "  the page can listen to and the address prefix of the command route.\n";
}

void print_commands(std::ostream& out) {
  out << "commands:\n";
  for (const auto& row : kelpa::commands::command_rows()) out << "  " << row.name << '\n';
}

int usage_error() {
  print_usage(std::cerr);
  return 2;
}

std::string read_stdin() {
  std::string text;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // One short-lived process per call: a large answer (a listing of
  // thousands of notes) reuses the heap as it grows instead of taking fresh
  // mappings the kernel must zero page by page.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  if (argc < 2) return usage_error();
  const std::string name = argv[1];
  if (name == "-h" || name == "--help") {
    print_usage(std::cout);
    print_commands(std::cout);
    return 0;
  }
  if (name == "--version") {
    std::cout << "kelpa-invoke " << KELPA_VERSION << '\n';
    return 0;
  }
  if (name == "--contract") {
    std::cout << kelpa::commands::page_contract_json() << '\n';
    return 0;
  }
  // Command names never begin with "-": anything else so spelled is an
  // option kelpa-invoke does not know.
  if (!name.empty() && name.front() == '-') {
    std::cerr << "kelpa-invoke: unknown option \"" << name << "\" (try kelpa-invoke --help)\n";
    return 2;
  }
  if (argc > 3) return usage_error();
  std::string json = "{}";
  if (argc == 3) json = std::string(argv[2]) == "-" ? read_stdin() : std::string(argv[2]);

  kelpa::commands::HeadlessShell shell;
  kelpa::commands::CommandDispatcher dispatcher(shell);
  const kelpa::commands::Reply reply = dispatcher.dispatch_json(name, std::move(json));
  if (!reply.ok) {
    std::cerr << reply.body;  // exactly the message, so scripts can compare it
    if (reply.stage == kelpa::commands::Reply::Stage::unknown_command) {
      std::cerr << "\n\n";
      print_commands(std::cerr);
    }
    return 1;
  }
  std::cout << reply.body << '\n';
  return 0;
}

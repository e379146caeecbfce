// The command layer through the real kelpa-invoke binary: names, argument
// decoding by key and type, and rejections that leave the disk untouched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_args.hpp"
#include "commands/command_table.hpp"
#include "commands/headless_shell.hpp"
#include "commands/json_writer.hpp"
#include "testing/invoke.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::invoke;
using testing::invoke_with_arguments;
using testing::TempDir;

// The 31 names are written out here instead of being read from the table. Equal sizes plus a hit
// for each name mean that a row added, dropped, renamed or listed twice fails this test until the
// list agrees.
TEST(CommandTable, ServesEveryCommandByItsExactName) {
  const char* names[] = {"open_daily_note",      "list_library_notes",       "list_library_folders",
                         "open_library_note",    "create_library_note",      "create_library_folder",
                         "rename_library_note",  "delete_library_folder",    "delete_note",
                         "save_note",            "save_pasted_image",        "reveal_note_in_finder",
                         "open_note_in_default_app", "toggle_main_window",   "hide_main_window",
                         "set_panel_auto_hide",  "sync_global_shortcut",     "list_system_fonts",
                         "get_launch_at_login",  "set_launch_at_login",      "search_library_notes",
                         "watch_note",           "list_library_notes_grouped", "save_clipboard_image",
                         "append_daily_note",    "answer_append",            "search_notes",
                         "list_note_conflicts",  "open_note_conflict",       "resolve_note_conflict",
                         "get_tray_icon_state"};
  EXPECT_EQ(command_rows().size(), std::size(names));
  for (const char* name : names) EXPECT_NE(CommandDispatcher::find(name), nullptr) << name;
}

// The third name differs by a trailing space, not by case: nothing is trimmed before the lookup.
// All of them end with exit code 1.
TEST(CommandTable, NamesDifferingOnlyInCaseAreUnknownCommands) {
  for (const char* name : {"Open_daily_note", "OPEN_DAILY_NOTE", "open_daily_note ", "nope"}) {
    auto run = invoke(name, "{}");
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_THAT(run.err, HasSubstr("has no command named")) << name;
  }
}

// One bad call, with the `key` that its rejection has to name.
struct Rejection {
  const char* command;
  const char* args;
  const char* key;
};

// Each case has one faulty argument, so the key in the message can be checked exactly.
TEST(CommandTable, MissingOrIllTypedArgumentsNameTheKeyAndCommand) {
  // Null does not satisfy a required key, and an optional key may be absent but not of another
  // type, as with "templatePath":5. Bytes must be whole numbers from 0 to 255, which rules out
  // 256, -1 and 1.5, and a string is not read as encoded bytes. Nothing is converted to a boolean
  // either: both "true" and 1 are refused for "enabled".
  const Rejection cases[] = {
      {"open_daily_note", R"({"folderPath":"/x"})", "dateKey"},
      {"open_daily_note", R"({"folderPath":null,"dateKey":"2024-05-01"})", "folderPath"},
      {"open_daily_note", R"({"folderPath":"/x","dateKey":"2024-05-01","templatePath":5})", "templatePath"},
      {"open_daily_note", R"({"folderPath":"/x","dateKey":"2024-05-01","carryTasks":"yes"})", "carryTasks"},
      {"create_library_note", R"({"folderPath":"/x","title":"a","directory":5})", "directory"},
      {"create_library_note", R"({"folderPath":"/x","directory":"a"})", "title"},
      {"save_pasted_image", R"({"noteFilePath":"/x/a.md","bytes":[1,256]})", "bytes"},
      {"save_pasted_image", R"({"noteFilePath":"/x/a.md","bytes":[1,-1]})", "bytes"},
      {"save_pasted_image", R"({"noteFilePath":"/x/a.md","bytes":[1.5]})", "bytes"},
      {"save_pasted_image", R"({"noteFilePath":"/x/a.md","bytes":"AAEC"})", "bytes"},
      {"save_pasted_image", R"({"noteFilePath":"/x/a.md","bytes":[1],"mimeType":true})", "mimeType"},
      {"set_panel_auto_hide", R"({"enabled":"true"})", "enabled"},
      {"set_panel_auto_hide", R"({})", "enabled"},
      {"set_launch_at_login", R"({"enabled":1})", "enabled"},
      {"save_note", R"({"filePath":"/x/a.md","content":["a"]})", "content"},
      {"append_daily_note", R"({"folderPath":"/x"})", "text"},
      {"append_daily_note", R"({"folderPath":"/x","text":"a","task":"yes"})", "task"},
      {"append_daily_note", R"({"folderPath":"/x","dateKey":1,"text":"a"})", "dateKey"},
      {"answer_append", R"({"message":"x"})", "requestId"},
  };
  for (const auto& c : cases) {
    auto run = invoke(c.command, c.args);
    EXPECT_EQ(run.exit_code, 1) << c.command << " " << c.args;
    // The quotes are part of the search, so a key is not found by chance inside a longer word of
    // the message.
    EXPECT_THAT(run.err, HasSubstr(std::string("\"") + c.key + "\"")) << c.args;
    EXPECT_THAT(run.err, HasSubstr(std::string("\"") + c.command + "\"")) << c.args;
    // Rejections go to standard error alone, so a caller that reads standard output as the result
    // gets nothing to misread.
    EXPECT_TRUE(run.out.empty());
  }
}

// These texts fail as a whole, before any key is looked up: other JSON types, an unfinished
// object, text after the closing brace and a key without a value. The message must start with the
// command's name, which run_json() puts in front of the decoder's own error.
TEST(CommandTable, ArgumentsThatAreNotOneJsonObjectAreRejected) {
  for (const char* args : {"", "[]", "\"x\"", "{", "{\"a\":1} trailing", "{\"a\":}"}) {
    auto run = invoke("list_library_notes", args);
    EXPECT_EQ(run.exit_code, 1) << args;
    EXPECT_THAT(run.err, StartsWith("Invalid arguments for the command \"list_library_notes\"")) << args;
  }
}

// The faulty "directory" is the last key the row reads, after a valid folder and title. The folder
// must still not appear, which shows that decoding finishes before the operation starts.
TEST(CommandTable, RejectedArgumentsNeverReachTheDisk) {
  testing::TempDir dir;
  const auto root = dir / "book";
  auto run = invoke("create_library_note",
                    R"({"folderPath":")" + root.string() + R"(","title":"Plan","directory":5})");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(root));
}

// The two window commands fail because there is no panel to act on. Setting auto-hide still
// succeeds, since its row reports success whatever the shell does with the flag.
TEST(CommandTable, PanelCommandsHaveNoPanelWithoutTheApp) {
  for (const char* name : {"toggle_main_window", "hide_main_window"}) {
    // No argument text is passed here, which counts as an empty object and suits commands without
    // keys.
    auto run = invoke_with_arguments({name});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "kelpa could not find the main panel.");
  }
  auto run = invoke("set_panel_auto_hide", R"({"enabled":true})");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "null\n");
}

TEST(CommandArgs, DecodesEachArgumentType) {
  auto args = decode_json_args(R"({"s":"a\"b\u00e9","n":null,"t":true,"b":[0,255,7],"e":[],"x":1.5,"o":{"k":[1]},"l":["a"]})");
  ASSERT_TRUE(args.ok()) << args.error();
  auto& values = args.value();
  EXPECT_EQ(std::get<std::string>(values["s"]), "a\"b\xC3\xA9");
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(values["n"]));
  EXPECT_TRUE(std::get<bool>(values["t"]));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(values["b"]), (std::vector<std::uint8_t>{0, 255, 7}));
  // An empty array holds nothing that contradicts bytes, so it decodes as an empty byte vector.
  EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(values["e"]).empty());
  EXPECT_EQ(std::get<OtherJson>(values["x"]).kind, "a number");
  EXPECT_EQ(std::get<OtherJson>(values["o"]).kind, "an object");
  // An array with an element that is no byte is kept as OtherJson instead of failing the whole
  // decoding; the row that reads the key can then reject it by name.
  EXPECT_TRUE(std::holds_alternative<OtherJson>(values["l"]));
}

// A recording shell, to see what the table hands to the shell operations.
class RecordingShell final : public ShellServices {
 public:
  Status toggle_main_window() override { return ok_status(); }
  Status hide_main_window() override { return ok_status(); }
  void set_panel_auto_hide(bool enabled) override { auto_hide = enabled; }
  // Records the shortcut and then fails with the same text, so one call shows both what went in
  // and what came back out.
  Result<std::string> sync_global_shortcut(const std::string& shortcut) override {
    received = shortcut;
    return fail("refused: " + shortcut);
  }
  Result<std::vector<std::string>> list_system_fonts() override {
    // The second font name contains quotes, so the reply is valid JSON only if they are escaped.
    return std::vector<std::string>{"Arial", "Zapf \"Chancery\""};
  }
  // Starts as true, so that a later false proves the call arrived.
  bool auto_hide = true;
  std::string received;
};

// Covers the three kinds of outcome in turn: an operation's error, an operation without a result,
// and a list.
TEST(CommandDispatcher, PassesStringsUnchangedAndOperationErrorsThrough) {
  RecordingShell shell;
  CommandDispatcher dispatcher(shell);
  auto reply = dispatcher.dispatch_json("sync_global_shortcut", R"({"shortcut":"  Ctrl+M  "})");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(shell.received, "  Ctrl+M  ");
  // Three spaces follow the colon: one from the shell's own text and two from the shortcut, which
  // shows that neither the argument nor the error was trimmed.
  EXPECT_EQ(reply.body, "refused:   Ctrl+M  ");

  reply = dispatcher.dispatch_json("set_panel_auto_hide", R"({"enabled":false})");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.body, "null");
  EXPECT_FALSE(shell.auto_hide);

  reply = dispatcher.dispatch_json("list_system_fonts", "{}");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.body, R"(["Arial","Zapf \"Chancery\""])");
}

// A shell that must never be reached: the worker thread runs the
// file-system rows, and the shell belongs to the main loop (all but
// clipboard_image(), which is made for the worker and not overridden here).
class UntouchableShell final : public ShellServices {
 public:
  Status toggle_main_window() override { return touched("toggle_main_window"); }
  Status hide_main_window() override { return touched("hide_main_window"); }
  // The override returns void, so the Error is dropped; the failure has been recorded by then.
  void set_panel_auto_hide(bool) override { (void)touched("set_panel_auto_hide"); }
  Result<std::string> sync_global_shortcut(const std::string&) override { return touched("sync_global_shortcut"); }
  Result<std::vector<std::string>> list_system_fonts() override { return touched("list_system_fonts"); }

 private:
  // ADD_FAILURE() records the failure and carries on, so one run reports every offending row. The
  // returned Error converts to Status and to either Result, which lets one helper serve all the
  // overrides.
  static Error touched(const char* what) {
    ADD_FAILURE() << "a file-system row reached the shell: " << what;
    return fail("touched");
  }
};

// Checks the thread flag in both directions: the eight names listed must lack it and every other
// row must have it. A new row therefore counts as a worker row until it is added to the list.
TEST(CommandDispatcher, OnlyTheWindowCommandsStayOnTheMainLoop) {
  const std::vector<std::string> main_loop = {"toggle_main_window", "hide_main_window", "set_panel_auto_hide",
                                              "sync_global_shortcut", "list_system_fonts", "watch_note",
                                              "answer_append", "get_tray_icon_state"};
  for (const CommandRow& row : command_rows()) {
    const bool window_command = std::find(main_loop.begin(), main_loop.end(), row.name) != main_loop.end();
    EXPECT_EQ(row.runs_on_worker, !window_command) << row.name;
  }

  // Every file-system row, run on bad and on plausible arguments, leaves
  // the shell alone.
  TempDir dir;
  UntouchableShell shell;
  CommandDispatcher dispatcher(shell);
  // The paths are quoted as JSON strings here because they are pasted into the argument text
  // below. Both lie in the temporary directory, so rows that do write leave their files there.
  const std::string folder = json_quote((dir / "nb").string());
  const std::string note = json_quote((dir / "nb/notes/a.md").string());
  for (const CommandRow& row : command_rows()) {
    if (!row.runs_on_worker) continue;
    // The opener rows would start the desktop's helpers; their rejections
    // are enough here.
    const bool opener = row.name == "reveal_note_in_finder" || row.name == "open_note_in_default_app";
    // Each row runs twice, first with no arguments and then with one object that holds the keys of
    // several commands. Opener rows get {} both times, which lacks "filePath" and so is rejected
    // before a helper starts. The replies are ignored, since only a call to the shell can fail
    // this part.
    for (const std::string& args :
         {std::string("{}"),
          opener ? std::string("{}")
                 : "{\"folderPath\":" + folder + ",\"dateKey\":\"2024-05-01\",\"noteId\":\"a\",\"title\":\"A\","
                   "\"directory\":\"d\",\"filePath\":" + note + ",\"content\":\"x\",\"text\":\"x\",\"noteFilePath\":" + note +
                   ",\"bytes\":[1]}"}) {
      (void)dispatcher.dispatch_json(row.name, args);
    }
  }
}

// Bytes handed over as a vector must satisfy the same row that reads them from a JSON array. The
// path is relative and the operation may refuse it, so the test does not expect success.
TEST(CommandDispatcher, AcceptsPreDecodedBytes) {
  RecordingShell shell;
  CommandDispatcher dispatcher(shell);
  CommandArgs args;
  args["noteFilePath"] = std::string("relative.txt");
  args["bytes"] = std::vector<std::uint8_t>{1, 2, 3};
  auto reply = dispatcher.dispatch("save_pasted_image", std::move(args));
  // The table found every argument; whatever the operation answers, it is not
  // an argument rejection.
  EXPECT_THAT(reply.body, ::testing::Not(HasSubstr("Invalid arguments")));
}

}  // namespace
}  // namespace kelpa::commands

namespace kelpa::commands {
namespace {

// Three ways to give arguments: "-" reads them from standard input, leaving them out means {}, and
// leaving out the command itself is a usage error. The exit codes keep these apart: 1 for a
// rejected command, 2 for wrong use of the tool.
TEST(KelpaInvoke, ReadsArgumentsFromStandardInputAndDefaultsToEmptyObject) {
  auto run = invoke("set_panel_auto_hide", "-", {.input = R"({"enabled":true})"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "null\n");
  run = invoke_with_arguments({"set_panel_auto_hide"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("\"enabled\" is missing"));
  run = invoke_with_arguments({});
  EXPECT_EQ(run.exit_code, 2);
}

// Help and version print to standard output and exit with 0. Unknown options and a third
// positional argument exit with 2 and write only to standard error.
TEST(KelpaInvoke, ManagesItsOwnOptions) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* out;  // a piece of standard output ("" for none at all)
    const char* err;  // a piece of standard error ("" for none at all)
  } cases[] = {
      {{"--help"}, 0, "usage: kelpa-invoke COMMAND", ""},
      {{"-h"}, 0, "  list_system_fonts\n", ""},
      {{"--version"}, 0, "kelpa-invoke " KELPA_VERSION "\n", ""},
      {{"--verbose"}, 2, "", "unknown option \"--verbose\""},
      {{"-x", "{}"}, 2, "", "unknown option \"-x\""},
      {{"save_note", "{}", "extra"}, 2, "", "usage: kelpa-invoke"},
  };
  for (const auto& c : cases) {
    const auto run = invoke_with_arguments(c.args);
    // Names the failing case by its first argument, so each `args` must hold at least one entry.
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // An empty piece needs its own comparison, because every string contains the empty string and
    // HasSubstr would then pass on any output.
    if (*c.out == '\0') EXPECT_EQ(run.out, "");
    else EXPECT_THAT(run.out, HasSubstr(c.out));
    if (*c.err == '\0') EXPECT_EQ(run.err, "");
    else EXPECT_THAT(run.err, HasSubstr(c.err));
  }
}

TEST(KelpaInvoke, AnUnknownCommandListsEveryCommand) {
  const auto run = invoke("open_note", "{}");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, StartsWith("kelpa has no command named \"open_note\".\n"));
  // The loop reads the table itself, so new commands are covered without an edit. The newline in
  // the pattern matters: without it, "list_library_notes" would also be found in the line for
  // "list_library_notes_grouped".
  for (const auto& row : command_rows()) EXPECT_THAT(run.err, HasSubstr("  " + std::string(row.name) + "\n"));
}

TEST(JsonWriter, EscapesTextAndReplacesInvalidUtf8) {
  EXPECT_EQ(json_quote("a\"b\\c\n\t\x01"), R"("a\"b\\c\n\t\u0001")");
  EXPECT_EQ(json_quote("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  EXPECT_EQ(json_quote("bad\xFF"), "\"bad\xEF\xBF\xBD\"");
  // U+2028 is legal inside a JSON string, but older JavaScript treats it as a line end within a
  // string literal; the escaped form works in both.
  EXPECT_EQ(json_quote("\xE2\x80\xA8"), R"("\u2028")");
}

}  // namespace
}  // namespace kelpa::commands

// The storage commands through the real kelpa-invoke: every record's JSON
// keys in their order, what reaches a command from its JSON arguments, and
// the exit codes. What the storage itself does is tested beside it, in
// notes/.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <simdjson.h>

#include "commands/json_writer.hpp"
#include "testing/invoke.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands {
namespace {

namespace fs = std::filesystem;
using testing::invoke;
using testing::RunResult;
using testing::write_file;

// Sets both the access and the modification time, on a symlink itself rather than its target. A
// failed ASSERT here ends only this helper; the calling test is marked failed but runs on.
void set_mtime_ms(const fs::path& path, long long ms) {
  // Splits milliseconds into whole seconds and nanoseconds: 1714521600123 becomes 1714521600 s and
  // 123000000 ns. `ms` must not be negative, or the remainder would be a negative nanosecond
  // count, which utimensat refuses.
  const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// One parsed answer; the document must outlive the element it gives.
struct Answer {
  // The parser owns the memory that `root` points into, so both live in one object, and parsing
  // again with it would invalidate `root`.
  simdjson::dom::parser parser;
  simdjson::dom::element root;

  // A constructor can't use ASSERT, which returns from its function, so a wrong exit code is noted
  // with the error text and parsing still goes on. Output that is not JSON makes simdjson throw,
  // which also fails the test.
  explicit Answer(const RunResult& run) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    root = parser.parse(run.out);
  }
  // Copies the text out, so the result stays valid after a temporary such as `Answer(plain)` is
  // gone. A missing key or a value that is not a string throws.
  std::string text(const char* key) { return std::string(std::string_view(root[key])); }
};

// Gives each test a scratch notebook of its own. The members are initialized in the order they
// stand, and each path is built from the one before, so they must not be reordered. The temporary
// folder is made canonical first, so that a symlink on the way to it can't make expected paths
// differ from resolved ones; "book" is added afterwards because canonical() needs a path that
// exists.
class InvokeAnswers : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  fs::path root_ = fs::canonical(temp_.path()) / "book";
  fs::path notes_ = root_ / "notes";

  // The arguments of a library command: the notebook and `extra` (JSON values).
  std::string args(const std::map<std::string, std::string>& extra = {}) const {
    // The values in `extra` go in as they are, so a string must bring its own JSON quotes:
    // {"noteId", "\"plan\""} gives ,"noteId":"plan" after the folder. The map sorts the keys, so
    // they follow folderPath alphabetically, not as the test wrote them.
    std::string json = "{\"folderPath\":" + json_quote(root_.string());
    for (const auto& [key, value] : extra) json += ",\"" + key + "\":" + value;
    return json + "}";
  }
  static std::string file_args(const fs::path& file) { return "{\"filePath\":" + json_quote(file.string()) + "}"; }
};

// ---- records ----------------------------------------------------------------

TEST_F(InvokeAnswers, ANoteRecordCarriesEveryFieldInOrder) {
  write_file(notes_ / "projects/my-plan.md", "x");
  // The odd 123 ms show that the answer keeps the part below a second.
  set_mtime_ms(notes_ / "projects/my-plan.md", 1714521600123);
  EXPECT_EQ(invoke("list_library_notes", args()).out,
            "[{\"id\":\"projects/my-plan\",\"title\":\"My Plan\",\"filePath\":" +
                json_quote((notes_ / "projects/my-plan.md").string()) +
                ",\"relativePath\":\"projects/my-plan.md\",\"directory\":\"projects\",\"updatedAtMs\":1714521600123}]\n");
  // Has to come after the note is written, since creating a file in a folder changes the folder's
  // own modification time.
  set_mtime_ms(notes_ / "projects", 1714521600999);
  EXPECT_EQ(invoke("list_library_folders", args()).out,
            "[{\"id\":\"projects\",\"name\":\"projects\",\"relativePath\":\"projects\",\"directory\":\"\","
            "\"updatedAtMs\":1714521600999}]\n");
}

TEST_F(InvokeAnswers, AnOpenedNoteCarriesEveryFieldInOrder) {
  write_file(notes_ / "projects/plan.md", "# Plan\n");
  set_mtime_ms(notes_ / "projects/plan.md", 5000);
  struct stat info {};
  // The inode number is part of the expected version and differs from run to run, so it is read
  // from the file. The version reads seconds.nanoseconds:size:inode; 5000 ms gives 5.000000000,
  // and "# Plan\n" is 7 bytes.
  ASSERT_EQ(::stat((notes_ / "projects/plan.md").c_str(), &info), 0);
  EXPECT_EQ(invoke("open_library_note", args({{"noteId", "\"projects/plan\""}})).out,
            "{\"id\":\"projects/plan\",\"title\":\"Plan\",\"filePath\":" +
                json_quote((notes_ / "projects/plan.md").string()) +
                ",\"relativePath\":\"projects/plan.md\",\"directory\":\"projects\",\"kind\":\"library\","
                "\"content\":\"# Plan\\n\",\"updatedAtMs\":5000,\"version\":" +
                json_quote("5.000000000:7:" + std::to_string(info.st_ino)) + "}\n");
}

TEST_F(InvokeAnswers, ASaveAnswerKeepsItsFirstKeysFirst) {
  const std::string key = "2026-12-15";
  Answer opened(invoke("open_daily_note", args({{"dateKey", json_quote(key)}})));
  const fs::path day = root_ / "daily" / (key + ".md");
  // Changes the file behind the opened version, so the save below arrives with a base version that
  // no longer matches the disk.
  write_file(day, "written on the phone\n");
  const RunResult run = invoke("save_note", "{\"filePath\":" + json_quote(day.string()) +
                                                ",\"content\":\"typed in kelpa\",\"baseVersion\":" +
                                                json_quote(opened.text("version")) + "}");
  // Not persisting the text to the note is still an answer, not an error: this expects exit code 0
  // and valid JSON.
  Answer saved(run);
  // The answer's keys: the old two first, then the version found on disk,
  // then where the text went instead.
  EXPECT_TRUE(run.out.starts_with("{\"persisted\":false,\"updatedAtMs\":")) << run.out;
  EXPECT_NE(run.out.find(",\"version\":"), std::string::npos);
  EXPECT_GT(run.out.find(",\"conflictPath\":\"/"), run.out.find(",\"version\":")) << run.out;
}

TEST_F(InvokeAnswers, ASaveAskedToRefuseLeavesAChangedNoteAndMakesNoCopy) {
  const std::string key = "2026-12-15";
  Answer opened(invoke("open_daily_note", args({{"dateKey", json_quote(key)}})));
  const fs::path day = root_ / "daily" / (key + ".md");
  write_file(day, "written on the phone\n");
  // The same stale base version as in the test above, but with refuseIfChanged the text is not put
  // in another file: conflictPath comes back empty and `refused` ends the answer.
  const RunResult run = invoke("save_note", "{\"filePath\":" + json_quote(day.string()) +
                                                ",\"content\":\"typed in kelpa\",\"baseVersion\":" +
                                                json_quote(opened.text("version")) + ",\"refuseIfChanged\":true}");
  EXPECT_NE(run.out.find("\"conflictPath\":\"\",\"refused\":true}"), std::string::npos) << run.out;
  EXPECT_EQ(testing::read_file(day), "written on the phone\n");
  // The string "yes" is not taken as true. The wrong type is reported by the key's name, and only
  // that part of the message is compared.
  const RunResult wrong = invoke("save_note", "{\"filePath\":" + json_quote(day.string()) +
                                                  ",\"content\":\"x\",\"refuseIfChanged\":\"yes\"}");
  EXPECT_NE(wrong.err.find("\"refuseIfChanged\" must be a boolean or null"), std::string::npos) << wrong.err;
}

TEST_F(InvokeAnswers, ScriptsListAConflictCopyWithItsNoteAndResolveIt) {
  const fs::path plan = root_ / "notes" / "plan.md";
  // Syncthing's naming for a conflict copy: the marker, date, time and device stand between the
  // stem and the extension, so taking them out leads back to plan.md.
  const fs::path copy = root_ / "notes" / "plan.sync-conflict-20261216-101500-7ZP3HXE.md";
  write_file(plan, "mine\n");
  write_file(copy, "other\n");
  const RunResult listed = invoke("list_note_conflicts", args({}));
  EXPECT_EQ(listed.out, "[{\"notePath\":" + json_quote(plan.string()) + ",\"conflictPath\":" +
                            json_quote(copy.string()) +
                            ",\"tool\":\"syncthing\",\"kind\":\"library\",\"noteId\":\"plan\"}]\n");
  // The library shows the copy with its note, not as a note.
  const RunResult notes = invoke("list_library_notes", args({}));
  // The copy must show up as a path under its note and, checked next, must have no record with an
  // id of its own.
  EXPECT_NE(notes.out.find("\"otherVersions\":[" + json_quote(copy.string()) + "]"), std::string::npos) << notes.out;
  EXPECT_EQ(notes.out.find("\"id\":\"plan.sync-conflict"), std::string::npos) << notes.out;
  const RunResult resolved =
      invoke("resolve_note_conflict", args({{"notePath", json_quote(plan.string())},
                                            {"conflictPath", json_quote(copy.string())},
                                            {"choice", "\"takeOther\""}}));
  EXPECT_EQ(resolved.err, "");
  // takeOther gives the note the copy's text, and the copy is then gone, so the conflict can't be
  // listed again.
  EXPECT_EQ(testing::read_file(plan), "other\n");
  EXPECT_FALSE(fs::exists(copy));
  // The copy no longer exists at this point, yet the message is about the choice: an unknown
  // choice is refused before the missing copy matters.
  EXPECT_EQ(invoke("resolve_note_conflict", args({{"notePath", json_quote(plan.string())},
                                                   {"conflictPath", json_quote(copy.string())},
                                                   {"choice", "\"dropBoth\""}}))
                .err,
            "kelpa has no choice named \"dropBoth\".");
}

TEST_F(InvokeAnswers, TodayStartsFromItsChoicesAndSaysWhenTheTemplateIsGone) {
  write_file(notes_ / "day.md", "# {{date}}\n{{tasks}}\n");
  // One open and one finished task on the day before: only the open one may be carried over.
  write_file(root_ / "daily/2026-12-14.md", "- [ ] call Ana\n- [x] rent\n");
  // The template is named by its note id, without ".md". In its text {{date}} becomes the date key
  // and {{tasks}} the line "- [ ] call Ana"; "- [x] rent" is left behind.
  Answer today(invoke("open_daily_note", args({{"dateKey", "\"2026-12-15\""}, {"templatePath", "\"day\""},
                                               {"carryTasks", "true"}})));
  EXPECT_EQ(today.text("content"), "# 2026-12-15\n- [ ] call Ana\n");

  // Without the choices, as before: an empty day and no notice in the answer.
  const RunResult plain = invoke("open_daily_note", args({{"dateKey", "\"2026-12-16\""}, {"templatePath", "null"}}));
  // A null templatePath counts as no template. Each open in this test uses another date, so no
  // answer can come from a day that an earlier call started.
  EXPECT_EQ(Answer(plain).text("content"), "");
  EXPECT_EQ(plain.out.find("startNotice"), std::string::npos) << plain.out;

  // A missing template must not keep the day from opening: the call still exits with 0 and an
  // empty day, and startNotice tells the user why.
  const RunResult gone = invoke("open_daily_note", args({{"dateKey", "\"2026-12-17\""}, {"templatePath", "\"old\""}}));
  EXPECT_EQ(Answer(gone).text("content"), "");
  EXPECT_EQ(Answer(gone).text("startNotice"),
            "The template note \u201Cold\u201D could not be found. It may have been moved or deleted, so today "
            "started without it.");
}

TEST_F(InvokeAnswers, WatchingANoteAnswersItsVersionAndRefusesOtherFiles) {
  const std::string key = "2026-12-15";
  Answer opened(invoke("open_daily_note", args({{"dateKey", json_quote(key)}})));
  const fs::path day = root_ / "daily" / (key + ".md");
  const RunResult watched = invoke("watch_note", file_args(day));
  // Watching answers the very version that opening gave, so a caller can compare the two as plain
  // strings.
  EXPECT_EQ(watched.out, json_quote(opened.text("version")) + "\n");
  // A markdown file that does not exist is no error; its version is the empty string. The text
  // file below does not exist either but is refused, so the name is judged first.
  EXPECT_EQ(invoke("watch_note", file_args(root_ / "gone.md")).out, "\"\"\n");
  EXPECT_EQ(invoke("watch_note", file_args(root_ / "x.txt")).err, "kelpa only watches markdown files.");
}

TEST_F(InvokeAnswers, AppendingToADayAnswersTheDayAsWritten) {
  const fs::path day = root_ / "daily/2026-12-15.md";
  write_file(day, "# Tuesday\r\n");
  // Several lines from standard input stay several lines; the note keeps
  // its line endings.
  testing::Invocation from_stdin;
  // The doubled backslashes leave \n escapes in the JSON, which the command's parser turns into
  // real line breaks.
  from_stdin.input = "{\"folderPath\":" + json_quote(root_.string()) +
                     ",\"dateKey\":\"2026-12-15\",\"text\":\"first\\nsecond\\n\",\"task\":true}";
  // The argument "-" makes kelpa-invoke read the JSON from standard input.
  const RunResult run = testing::invoke_with_arguments({"append_daily_note", "-"}, from_stdin);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // A blank line parts the old text from the new. The second line is indented by two spaces so
  // that it stays inside the task's list item, the closing \n adds no empty line, and each new
  // line ends in \r\n like the first.
  EXPECT_EQ(testing::read_file(day), "# Tuesday\r\n\r\n- [ ] first\r\n  second\r\n");
  Answer appended(run);
  EXPECT_EQ(appended.text("content"), testing::read_file(day));
  EXPECT_EQ(appended.text("filePath"), day.string());

  // Text of nothing but spaces counts as empty and is an error, so no bare task or blank line
  // reaches the day.
  const RunResult empty = invoke("append_daily_note", args({{"dateKey", "\"2026-12-15\""}, {"text", "\"  \""}}));
  EXPECT_EQ(empty.exit_code, 1);
  EXPECT_EQ(empty.err, "There is nothing to add: the text is empty.");
  // Without a desktop app, nothing waits for an append's answer.
  EXPECT_EQ(invoke("answer_append", "{\"requestId\":\"1\"}").err, "No append is waiting for that answer.");
}

// ---- pasted images ----------------------------------------------------------

std::string paste_args(const fs::path& note, const std::string& bytes, const std::string& mime) {
  // `bytes` and `mime` are put in as raw JSON: an array such as [7], and a string with its quotes.
  return "{\"noteFilePath\":" + json_quote(note.string()) + ",\"bytes\":" + bytes + ",\"mimeType\":" + mime + "}";
}

TEST_F(InvokeAnswers, LargeImageArrivesByteForByte) {
  std::string image;
  std::string array = "[";
  // One MiB of repeatable bytes, built twice: as the raw image and as the JSON array that stands
  // for it.
  for (std::size_t i = 0; i < (1u << 20); ++i) {
    // The cast keeps the low 8 bits of the shifted product, so the bytes begin 0, 187. The mix
    // includes zeros and values above 127, which a text-minded path would spoil.
    const auto byte = static_cast<unsigned char>((i * 2654435761u) >> 13);
    image += static_cast<char>(byte);
    array += (i ? "," : "") + std::to_string(byte);
  }
  array += "]";
  // The array takes several bytes of text for most image bytes, far beyond what Linux allows in
  // one command-line argument, so it goes through standard input. The note big.md is not written
  // first; its path only says where the image belongs.
  const RunResult run =
      invoke("save_pasted_image", "-", {.input = paste_args(notes_ / "big.md", array, "\"image/webp\"")});
  Answer answer(run);
  EXPECT_EQ(testing::read_file(answer.text("filePath")), image);
  // The markdown path is relative to the note's folder, and the assets folder takes the note's
  // stem: big.md gives big.assets.
  EXPECT_EQ(answer.text("markdownPath"), "./big.assets/" + fs::path(answer.text("filePath")).filename().string());
}

TEST_F(InvokeAnswers, AnImageWithoutAMimeTypeIsAPng) {
  const fs::path note = root_ / "daily/2024-05-01.md";
  const RunResult absent = invoke("save_pasted_image", "{\"noteFilePath\":" + json_quote(note.string()) + ",\"bytes\":[7]}");
  EXPECT_EQ(absent.exit_code, 0) << absent.err;
  // The closing quote in the pattern makes sure that .png ends a value and does not just occur
  // inside one.
  EXPECT_NE(absent.out.find(".png\""), std::string::npos) << absent.out;
}

// ---- search -----------------------------------------------------------------

TEST_F(InvokeAnswers, AHitCarriesTheNoteRecordItsCountAndSnippetsWithUtf16Ranges) {
  // Chosen for its offsets: ß matches "ss", the emoji takes two UTF-16 units, and the two leading
  // spaces are cut from the snippet.
  write_file(notes_ / "trips/berlin.md", "# Berlin\n\n  Walk the Große Straße 😀 to the STRASSE end.\n");
  set_mtime_ms(notes_ / "trips/berlin.md", 1714521600123);
  const std::string file = json_quote((notes_ / "trips/berlin.md").string());
  // Offsets count UTF-16 units in the trimmed line. "Walk the Große " is 15 units, so Straße is 15
  // to 21, end not included. The emoji fills 22 and 23, which puts STRASSE at 32 to 39; counted in
  // code points it would start at 31. The ranges are 6 and 7 long for the same query, so a caller
  // can't take the length from the query.
  EXPECT_EQ(invoke("search_library_notes", args({{"query", "\"strasse\""}})).out,
            "[{\"note\":{\"id\":\"trips/berlin\",\"title\":\"Berlin\",\"filePath\":" + file +
                ",\"relativePath\":\"trips/berlin.md\",\"directory\":\"trips\",\"updatedAtMs\":1714521600123},"
                "\"matchCount\":2,\"snippets\":[{\"text\":\"Walk the Große Straße 😀 to the STRASSE end.\","
                "\"line\":3,\"matches\":[{\"start\":15,\"end\":21},{\"start\":32,\"end\":39}]}]}]\n");
}

TEST_F(InvokeAnswers, SearchingEverythingAnswersDaysAndNotesEachWithItsKind) {
  write_file(notes_ / "plan.md", "bank");
  // Fixed and different times, as the records carry them and the whole answer is compared as one
  // text.
  set_mtime_ms(notes_ / "plan.md", 2000);
  write_file(root_ / "daily/2026-12-15.md", "Call the bank\n");
  set_mtime_ms(root_ / "daily/2026-12-15.md", 1000);
  const std::string day = json_quote((root_ / "daily/2026-12-15.md").string());
  const std::string note = json_quote((notes_ / "plan.md").string());
  // `kind` follows the keys of a library hit, which has none in search_library_notes. A day's
  // relativePath starts below the daily folder, so it lacks the "daily/" that its directory names.
  // "Call the " is 9 units, hence the match from 9 to 13.
  EXPECT_EQ(invoke("search_notes", args({{"query", "\"bank\""}})).out,
            "[{\"note\":{\"id\":\"plan\",\"title\":\"Plan\",\"filePath\":" + note +
                ",\"relativePath\":\"plan.md\",\"directory\":\"\",\"updatedAtMs\":2000},\"matchCount\":1,"
                "\"snippets\":[{\"text\":\"bank\",\"line\":1,\"matches\":[{\"start\":0,\"end\":4}]}],\"kind\":\"library\"},"
                "{\"note\":{\"id\":\"2026-12-15\",\"title\":\"2026-12-15\",\"filePath\":" + day +
                ",\"relativePath\":\"2026-12-15.md\",\"directory\":\"daily\",\"updatedAtMs\":1000},\"matchCount\":1,"
                "\"snippets\":[{\"text\":\"Call the bank\",\"line\":1,\"matches\":[{\"start\":9,\"end\":13}]}],"
                "\"kind\":\"daily\"}]\n");
}

TEST_F(InvokeAnswers, ASearchWithoutAQueryIsRejected) {
  // args() alone sends only the folder, so the message must name the command, the absent key and
  // the type it needs.
  const RunResult missing = invoke("search_library_notes", args());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err,
            "Invalid arguments for the command \"search_library_notes\": the key \"query\" is missing; it must be "
            "a string.");
}

// ---- texts with a NUL -------------------------------------------------------

// A \u0000 escape reaches the command as a NUL, which every command refuses
// before the disk; under a time limit, since the folder "\u0000" once made
// note creation spin for good.
TEST_F(InvokeAnswers, ANulInAPathTextIsRefusedBeforeTheDisk) {
  // The file that would suffer if a path were cut at its NUL: "plan.md", NUL, ".md" ends in .md as
  // a whole string, but a C call would see plan.md and overwrite or delete it.
  write_file(notes_ / "plan.md", "keep");
  struct Case {
    const char* command;
    std::string json;
    const char* message;
  } cases[] = {
      {"create_library_note", args({{"title", "\"A\""}, {"directory", "\"\\u0000\""}}), "That folder path is invalid."},
      {"create_library_folder", args({{"directory", "\"a\\u0000b\""}}), "That folder path is invalid."},
      {"delete_library_folder", args({{"directory", "\"\\u0000\""}}), "That folder path is invalid."},
      {"open_library_note", args({{"noteId", "\"plan\\u0000x\""}}), "That note path is invalid."},
      {"rename_library_note", args({{"noteId", "\"\\u0000\""}, {"title", "\"B\""}}), "That note path is invalid."},
      {"save_note",
       "{\"filePath\":" + json_quote((notes_ / "plan.md").string() + std::string(1, '\0') + ".md") +
           ",\"content\":\"lost\"}",
       "kelpa couldn't name that file."},
      {"delete_note", "{\"filePath\":" + json_quote((notes_ / "plan.md").string() + std::string(1, '\0') + ".md") + "}",
       "kelpa couldn't read that note path."},
      {"list_library_notes", "{\"folderPath\":" + json_quote(root_.string() + std::string(1, '\0') + "/x") + "}",
       "Couldn't resolve the notebook folder: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    // The limit turns a call that never returns into a failed case instead of a hung test run.
    const RunResult run = invoke(c.command, c.json, {.seconds = 10});
    EXPECT_EQ(run.exit_code, 1) << c.command << " " << c.json;
    EXPECT_EQ(run.err, c.message) << c.command;
  }
  // Checked after all the cases, so a save or delete that got through in any of them shows here.
  EXPECT_EQ(testing::read_file(notes_ / "plan.md"), "keep");
  std::vector<std::string> entries;
  // The walk is recursive, so a stray folder, a new note or a copy at any depth would add a name
  // and break the match.
  for (const auto& entry : fs::recursive_directory_iterator(notes_)) entries.push_back(entry.path().filename());
  EXPECT_THAT(entries, ::testing::ElementsAre("plan.md"));
}

}  // namespace
}  // namespace kelpa::commands

// Daily notes, saving and pasted images through the real kelpa-invoke: what
// the page sends, what it gets back, and what is left on disk.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <simdjson.h>

#include "commands/json_writer.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;


// Runs one command per step in a temporary folder, then compares the JSON answer or the rejection
// text with the files left behind. The argument helpers quote paths and texts into one JSON
// object, invoke runs it in a new process, and Answer parses a successful result. Between two
// calls state passes through the disk and through the version a test copies from one answer into
// the next request. An old modification time must be set after the file is written. The
// unprivileged switch lets the permission tests hold when the suite runs as root.
testing::RunResult invoke(const std::string& command, const std::string& args, bool unprivileged = false) {
  std::vector<std::string> argv = {KELPA_INVOKE_PATH, command, args};
  return testing::run_program(unprivileged ? testing::as_unprivileged(argv) : argv);
}

// One parsed answer; the document must outlive the element it gives.
struct Answer {
  simdjson::dom::parser parser;
  simdjson::dom::element root;

  // A failed run is recorded with its message and the test goes on to the parse. A rejection
  // leaves standard output empty, so the parse then throws and no later check works on a missing
  // answer.
  explicit Answer(const testing::RunResult& run) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    root = parser.parse(run.out);
  }
  // A missing key or a value of another type throws in these three readers, so a test can't
  // mistake an absent field for an empty text, 0 or false.
  std::string text(const char* key) { return std::string(std::string_view(root[key])); }
  std::uint64_t number(const char* key) { return std::uint64_t(root[key]); }
  bool flag(const char* key) { return bool(root[key]); }
};

std::string open_daily_args(const std::string& folder, const std::string& key) {
  return "{\"folderPath\":" + json_quote(folder) + ",\"dateKey\":" + json_quote(key) + "}";
}

std::string save_args(const fs::path& file, const std::string& content) {
  return "{\"filePath\":" + json_quote(file.string()) + ",\"content\":" + json_quote(content) + "}";
}

// bytes and mime go in as raw JSON, so the caller writes the array itself and puts quotes around a
// MIME type. That is how null and an empty string can both be sent.
std::string paste_args(const fs::path& note, const std::string& bytes, const std::string& mime = "null") {
  return "{\"noteFilePath\":" + json_quote(note.string()) + ",\"bytes\":" + bytes + ",\"mimeType\":" + mime + "}";
}

// Cuts to whole milliseconds as the answers do: 1600000000 s and 999999999 ns give 1600000000999.
// A file that can't be examined gives 0.
std::uint64_t mtime_ms(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return std::uint64_t(info.st_mtim.tv_sec) * 1000 + std::uint64_t(info.st_mtim.tv_nsec) / 1000000;
}

void set_old_mtime(const fs::path& path) {
  // The first entry leaves the access time as it is; the second sets the modification time, which
  // mtime_ms then reads as 1600000000000. It lies far in the past, so any later write shows.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Directory order is unspecified, hence the sort. Hidden names are included, so a temporary file
// left beside a note would appear here. Subfolders are named but not entered.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class InvokeStorage : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  // The answers carry resolved paths, so the expected ones must start from a resolved folder too,
  // in case the temporary folder is reached through a link. temp_ is declared first because this
  // initialiser reads it.
  fs::path dir_ = fs::canonical(temp_.path());
};

// Daily notes

TEST_F(InvokeStorage, FirstVisitCreatesAnEmptyDailyNote) {
  Answer note(invoke("open_daily_note", open_daily_args((dir_ / "nb").string(), "2024-05-01")));
  const fs::path file = dir_ / "nb/daily/2024-05-01.md";
  EXPECT_EQ(note.text("id"), "2024-05-01");
  // The title is the date key with its hyphens turned into spaces.
  EXPECT_EQ(note.text("title"), "2024 05 01");
  EXPECT_EQ(note.text("filePath"), file.string());
  // This path is relative to the daily folder and not to the notebook root; the folder's name is
  // given by directory.
  EXPECT_EQ(note.text("relativePath"), "2024-05-01.md");
  EXPECT_EQ(note.text("directory"), "daily");
  EXPECT_EQ(note.text("kind"), "daily");
  EXPECT_EQ(note.text("content"), "");
  EXPECT_EQ(note.number("updatedAtMs"), mtime_ms(file));
  // Opening alone puts the file on disk, before anything has been typed or saved.
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(names_in(dir_ / "nb/daily"), std::vector<std::string>{"2024-05-01.md"});
}

TEST_F(InvokeStorage, OpeningAnExistingDayChangesNothing) {
  const fs::path file = dir_ / "nb/daily/2024-02-29.md";
  write_file(file, "# Leap day\n");
  // The old time reveals even a rewrite with the same bytes, which comparing the content alone
  // would miss.
  set_old_mtime(file);
  Answer note(invoke("open_daily_note", open_daily_args((dir_ / "nb").string(), "2024-02-29")));
  EXPECT_EQ(note.text("content"), "# Leap day\n");
  EXPECT_EQ(note.number("updatedAtMs"), 1600000000000u);
  EXPECT_EQ(mtime_ms(file), 1600000000000u);
  EXPECT_EQ(read_file(file), "# Leap day\n");
}

TEST_F(InvokeStorage, TrimmedAndLinkedRootsGiveCanonicalPaths) {
  fs::create_directories(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "link");
  // Three spellings of one folder: with blanks and a newline around it, through a link, and
  // through a link followed by dot segments. The first call creates the note and the other two
  // have to find that same file.
  for (const std::string& root : {"  " + (dir_ / "real").string() + " \n", (dir_ / "link").string(),
                                 (dir_ / "link/../real/.").string()}) {
    Answer note(invoke("open_daily_note", open_daily_args(root, "2024-05-01")));
    EXPECT_EQ(note.text("filePath"), (dir_ / "real/daily/2024-05-01.md").string()) << root;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
}

TEST_F(InvokeStorage, InvalidDateKeysCreateNothingBelowTheRoot) {
  const fs::path root = dir_ / "nb";
  // The list mixes days that don't exist (2023 is no leap year, April has 30 days) with wrong
  // shapes. Blanks around a key are refused, although blanks around the root are trimmed. The keys
  // with slashes would otherwise lead to another folder.
  for (const char* key : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-05-01.md", "",
                          " 2024-05-01", "2024-05-01 ", "2024/05/01", "../2024-05-01", "2024-05-01/x",
                          "20245-05-01", "2024-005-01", "+2024-05-01", "x"}) {
    const testing::RunResult run = invoke("open_daily_note", open_daily_args(root.string(), key));
    EXPECT_EQ(run.exit_code, 1) << key;
    EXPECT_EQ(run.err, "That daily note date is invalid.") << key;
  }
  // The root is created before the date is checked, so it exists after a refusal, but the daily
  // folder does not.
  ASSERT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(names_in(root).empty());
}

TEST_F(InvokeStorage, EmptyRootIsReportedBeforeTheDate) {
  // Both arguments are wrong here, so the message shows which one is checked first. The second
  // root also holds a no-break space, which counts as blank.
  for (const char* root : {"", " \t\u00A0"}) {
    const testing::RunResult run = invoke("open_daily_note", open_daily_args(root, "not a date"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Choose a notebook folder before opening notes.");
  }
}

TEST_F(InvokeStorage, NonUtf8DailyNoteIsRefusedAndKept) {
  const fs::path file = dir_ / "nb/daily/2024-05-01.md";
  // E9 opens a sequence that the space after it breaks off, and FF occurs nowhere in UTF-8.
  // Opening such a note with replacement characters would lose these bytes at the next save.
  const std::string bytes = "caf\xE9 \xFF\n";
  write_file(file, bytes);
  set_old_mtime(file);
  const testing::RunResult run = invoke("open_daily_note", open_daily_args((dir_ / "nb").string(), "2024-05-01"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't read the note: stream did not contain valid UTF-8");
  EXPECT_EQ(read_file(file), bytes);
  EXPECT_EQ(mtime_ms(file), 1600000000000u);
}

TEST_F(InvokeStorage, DailyFolderBlockedByAFile) {
  // A regular file takes the name the daily folder needs, so creating that folder fails with error
  // 17.
  write_file(dir_ / "nb/daily", "not a folder");
  const testing::RunResult run = invoke("open_daily_note", open_daily_args((dir_ / "nb").string(), "2024-05-01"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't prepare the folder: File exists (os error 17)");
}

// Saving

TEST_F(InvokeStorage, SaveReplacesTheTextAndLeavesNoTemporaryFile) {
  const fs::path file = dir_ / "notes/plan.md";
  // The old text is the longer one, so a save that wrote over it in place without cutting the file
  // would leave a visible tail.
  write_file(file, "old text that is longer than the new one");
  set_old_mtime(file);
  Answer saved(invoke("save_note", save_args(file, "Hello")));
  EXPECT_TRUE(saved.flag("persisted"));
  EXPECT_EQ(saved.number("updatedAtMs"), mtime_ms(file));
  EXPECT_GT(saved.number("updatedAtMs"), 1600000000000u);
  EXPECT_EQ(read_file(file), "Hello");
  EXPECT_EQ(names_in(dir_ / "notes"), std::vector<std::string>{"plan.md"});
}

TEST_F(InvokeStorage, ASaveBasedOnAnOlderVersionKeepsBothTexts) {
  const std::string key = "2026-12-15";
  Answer opened(invoke("open_daily_note", open_daily_args(dir_.string(), key)));
  // The version names the state of the file the editor started from. Sent back as baseVersion, it
  // lets the save notice that the disk has changed since.
  const std::string base = opened.text("version");
  ASSERT_FALSE(base.empty());
  const fs::path day = dir_ / "daily" / (key + ".md");
  write_file(day, "written on the phone\n");
  // The other text even gets a time before the opening. A check that only asked whether the file
  // is newer would miss this change.
  set_old_mtime(day);

  const std::string args = "{\"filePath\":" + json_quote(day.string()) +
                           ",\"content\":\"typed in kelpa\",\"baseVersion\":" + json_quote(base) + "}";
  const testing::RunResult run = invoke("save_note", args);
  // A conflict is no failure: Answer expects exit code 0, and persisted being false tells the page
  // that the note itself was not written.
  Answer saved(run);
  EXPECT_FALSE(saved.flag("persisted"));
  EXPECT_EQ(read_file(day), "written on the phone\n");
  // The time belongs to the note on disk, not to the copy made from the typed text.
  EXPECT_EQ(saved.number("updatedAtMs"), mtime_ms(day));
  const fs::path copy = saved.text("conflictPath");
  // The copy goes to the notes folder although the note it came from is a daily one.
  EXPECT_EQ(copy.parent_path(), dir_ / "notes");
  EXPECT_EQ(read_file(copy), "typed in kelpa");
  // The answer's keys: the old two first, then the version found on disk.
  EXPECT_TRUE(run.out.starts_with("{\"persisted\":false,\"updatedAtMs\":")) << run.out;
  EXPECT_NE(run.out.find(",\"version\":"), std::string::npos);

  // Based on the version it now reports, the next save goes through.
  Answer again(invoke("save_note", "{\"filePath\":" + json_quote(day.string()) +
                                       ",\"content\":\"both\",\"baseVersion\":" +
                                       json_quote(saved.text("version")) + "}"));
  EXPECT_TRUE(again.flag("persisted"));
  // The key is present but empty after an ordinary save; if it were absent, text would throw.
  EXPECT_EQ(again.text("conflictPath"), "");
  EXPECT_EQ(read_file(day), "both");
}

TEST_F(InvokeStorage, WatchingANoteAnswersItsVersionAndRefusesOtherFiles) {
  const std::string key = "2026-12-15";
  Answer opened(invoke("open_daily_note", open_daily_args(dir_.string(), key)));
  const fs::path day = dir_ / "daily" / (key + ".md");
  const testing::RunResult watched = invoke("watch_note", "{\"filePath\":" + json_quote(day.string()) + "}");
  // This answer is a bare JSON string and not an object, so the raw output is compared. It equals
  // the version that opening the note gave, so it can serve as a base for a save.
  EXPECT_EQ(watched.out, json_quote(opened.text("version")) + "\n");
  // A markdown note that doesn't exist is no error; its version is the empty string.
  EXPECT_EQ(invoke("watch_note", "{\"filePath\":" + json_quote((dir_ / "gone.md").string()) + "}").out, "\"\"\n");
  EXPECT_EQ(invoke("watch_note", "{\"filePath\":" + json_quote((dir_ / "x.txt").string()) + "}").err,
            "kelpa only watches markdown files.");
}

TEST_F(InvokeStorage, BlankTextIsWrittenOnlyOverAnExistingNote) {
  for (const std::string blank : {"", "  \n", "\u00A0\t"}) {
    const fs::path existing = dir_ / "notes/existing.md";
    write_file(existing, "something");
    Answer saved(invoke("save_note", save_args(existing, blank)));
    EXPECT_TRUE(saved.flag("persisted"));
    // The blanks are stored exactly as sent. They decide only whether a missing file is worth
    // creating, and an existing note may be emptied.
    EXPECT_EQ(read_file(existing), blank);

    const fs::path missing = dir_ / "new/folder/missing.md";
    // Nothing is written for a missing note, so there is no time to report and updatedAtMs is 0.
    // Not even the first parent folder may appear.
    Answer skipped(invoke("save_note", save_args(missing, blank)));
    EXPECT_FALSE(skipped.flag("persisted"));
    EXPECT_EQ(skipped.number("updatedAtMs"), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "new"));
  }
}

TEST_F(InvokeStorage, SaveCreatesMissingFolders) {
  const fs::path file = dir_ / "a/b/c/new.md";
  Answer saved(invoke("save_note", save_args(file, "Hello\nwörld")));
  EXPECT_TRUE(saved.flag("persisted"));
  EXPECT_EQ(read_file(file), "Hello\nwörld");
}

TEST_F(InvokeStorage, SaveRefusesFilesThatAreNotMarkdown) {
  // The suffix is compared with its case, a name that is only ".md" doesn't count, and the last
  // suffix decides for plan.md.bak.
  for (const char* name : {"notes/plan.txt", "notes/plan.MD", "notes/plan", "notes/.md", "notes/plan.md.bak"}) {
    const testing::RunResult run = invoke("save_note", save_args(dir_ / name, "Hello"));
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.err, "kelpa only saves markdown files.") << name;
  }
  // The folder was never made, so the name is checked before anything is prepared on disk.
  EXPECT_FALSE(fs::exists(dir_ / "notes"));
}

TEST_F(InvokeStorage, FailedRenameRemovesTheTemporaryFile) {
  // A folder stands where the note should go. The new text can still be written to a temporary
  // file beside it, and only the final rename fails, which is the step under test.
  fs::create_directories(dir_ / "notes/plan.md");
  const testing::RunResult run = invoke("save_note", save_args(dir_ / "notes/plan.md", "Hello"));
  EXPECT_EQ(run.exit_code, 1);
  // Only the beginning is compared, because the system's own reason follows it.
  EXPECT_EQ(run.err.rfind("Couldn't finalize the note save: ", 0), 0u) << run.err;
  EXPECT_EQ(names_in(dir_ / "notes"), std::vector<std::string>{"plan.md"});
  EXPECT_TRUE(fs::is_directory(dir_ / "notes/plan.md"));
}

// A user who may write the folder but may not give files away still saves:
// the note keeps its mode, and its group where the user may keep it.
TEST_F(InvokeStorage, AnOwnerThatCantBeKeptDoesNotStopTheSaveAndTheModeStays) {
  if (!testing::running_as_root()) GTEST_SKIP() << "needs a file owned by another user";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
  const fs::path shared = dir_ / "shared";
  fs::create_directories(shared);
  // Everyone may write in the folder, which is all that a temporary file and a rename over the old
  // note need. The old file itself is not writable for the other user.
  fs::permissions(shared, fs::perms::all);
  write_file(shared / "plan.md", "previous");
  // 0604 is a mode that a newly created file would hardly get by default, so finding it again at
  // the end shows that it was carried over to the replacement.
  ASSERT_EQ(::chmod((shared / "plan.md").c_str(), 0604), 0);  // root's file, readable and writable by no group

  const testing::RunResult run = invoke("save_note", save_args(shared / "plan.md", "new"), true);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(shared / "plan.md"), "new");
  struct stat info {};
  ASSERT_EQ(::stat((shared / "plan.md").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  // The note now belongs to the unprivileged user, since the file in its place is a new one and
  // only a privileged process may give files away.
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(names_in(shared), std::vector<std::string>{"plan.md"});
}

TEST_F(InvokeStorage, PermissionFailuresKeepTheNoteAndLeaveNoLitter) {
  if (testing::running_as_root() && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
  const fs::path locked = dir_ / "locked";
  write_file(locked / "plan.md", "previous");
  fs::permissions(locked / "plan.md", fs::perms::all);  // the file is writable, the folder is not
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // Under root the command runs as another user, whom the mode above already keeps from writing.
  // Otherwise the tester owns the folder, so the owner's write permission has to go as well.
  if (!testing::running_as_root()) fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);

  testing::RunResult run = invoke("save_note", save_args(locked / "plan.md", "new"), true);
  EXPECT_EQ(run.exit_code, 1);
  // The note's own mode would allow writing, so this refusal comes from the folder, where the
  // temporary file can't be created. An unfinished save therefore never reaches the old text.
  EXPECT_EQ(run.err, "Couldn't write the note: Permission denied (os error 13)");
  EXPECT_EQ(read_file(locked / "plan.md"), "previous");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"plan.md"});

  // The next three calls need a new folder inside the locked one: a parent for the note, the
  // notebook itself, and the assets folder for the image. The first and the last share a message.
  run = invoke("save_note", save_args(locked / "sub/plan.md", "new"), true);
  EXPECT_EQ(run.err, "Couldn't prepare the folder: Permission denied (os error 13)");

  run = invoke("open_daily_note", open_daily_args((locked / "nb").string(), "2024-05-01"), true);
  EXPECT_EQ(run.err, "Couldn't create the notebook folder: Permission denied (os error 13)");

  run = invoke("save_pasted_image", paste_args(locked / "plan.md", "[1]"), true);
  EXPECT_EQ(run.err, "Couldn't prepare the folder: Permission denied (os error 13)");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"plan.md"});
}

// Pasted images

TEST_F(InvokeStorage, PastedImageIsStoredBesideTheNoteAsReceived) {
  const fs::path note = dir_ / "notes/projects/plan.md";
  // The bytes include 0, 255 and both line-ending characters, which text handling along the way
  // would be likely to cut or change.
  Answer image(invoke("save_pasted_image", paste_args(note, "[137,80,78,71,0,255,10,13]", "\"image/png\"")));
  const std::string markdown = image.text("markdownPath");
  const std::string prefix = "./plan.assets/pasted-";
  ASSERT_EQ(markdown.rfind(prefix, 0), 0u) << markdown;
  // Demands at least one character between the prefix and the four of ".png". Without it the
  // subtraction below could wrap around, or an empty stamp could pass the digit check.
  ASSERT_GT(markdown.size(), prefix.size() + 4);
  const std::string stamp = markdown.substr(prefix.size(), markdown.size() - prefix.size() - 4);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
  EXPECT_EQ(markdown.substr(markdown.size() - 4), ".png");

  // Drops the leading "./" to get the path from the note's folder.
  const fs::path stored = dir_ / "notes/projects" / markdown.substr(2);
  EXPECT_EQ(image.text("filePath"), stored.string());
  // The length is given because the text holds a NUL, at which a plain literal would end.
  EXPECT_EQ(read_file(stored), std::string("\x89PNG\0\xFF\n\r", 8));
  EXPECT_FALSE(fs::exists(note));  // the note itself is not written
}

TEST_F(InvokeStorage, LargeImageArrivesByteForByte) {
  std::string image;
  std::string array = "[";
  // Builds 1,048,576 spread-out bytes together with the same values as a JSON array, which begins
  // 0, 187, 119. A lost, doubled or shifted block would break the comparison.
  for (std::size_t i = 0; i < (1u << 20); ++i) {
    const auto byte = static_cast<unsigned char>((i * 2654435761u) >> 13);
    image += static_cast<char>(byte);
    array += (i ? "," : "") + std::to_string(byte);
  }
  array += "]";
  // The array alone is over two million characters, more than Linux takes in one program argument,
  // so the JSON goes through standard input with "-".
  const testing::RunResult run = testing::run_program({KELPA_INVOKE_PATH, "save_pasted_image", "-"},
                                             paste_args(dir_ / "notes/big.md", array, "\"image/webp\""));
  Answer answer(run);
  EXPECT_EQ(read_file(answer.text("filePath")), image);
}

TEST_F(InvokeStorage, ImageExtensionFollowsTheMimeType) {
  const fs::path note = dir_ / "daily/2024-05-01.md";
  // Types are matched with their case, so IMAGE/JPEG is as unknown as image/tiff. Unknown, empty
  // and null types all fall back to .png and are not refused.
  struct Case {
    const char* mime;
    const char* extension;
  } cases[] = {
      {"\"image/jpeg\"", ".jpg"}, {"\"image/jpg\"", ".jpg"},   {"\"image/gif\"", ".gif"},
      {"\"image/webp\"", ".webp"}, {"\"image/heic\"", ".heic"}, {"\"image/heif\"", ".heif"},
      {"\"IMAGE/JPEG\"", ".png"}, {"\"image/tiff\"", ".png"},  {"\"\"", ".png"},
      {"null", ".png"},
  };
  for (const auto& c : cases) {
    Answer image(invoke("save_pasted_image", paste_args(note, "[1,2]", c.mime)));
    const std::string path = image.text("filePath");
    EXPECT_EQ(fs::path(path).extension().string(), c.extension) << c.mime;
    EXPECT_EQ(fs::path(path).parent_path(), dir_ / "daily/2024-05-01.assets");
  }
  // Here the key is left out altogether, which has to work just like null.
  const testing::RunResult absent = invoke("save_pasted_image", "{\"noteFilePath\":" + json_quote(note.string()) + ",\"bytes\":[7]}");
  EXPECT_EQ(absent.exit_code, 0) << absent.err;
  EXPECT_NE(absent.out.find(".png\""), std::string::npos) << absent.out;
}

TEST_F(InvokeStorage, PasteRefusalsTouchNothing) {
  testing::RunResult run = invoke("save_pasted_image", paste_args(dir_ / "notes/plan.md", "[]"));
  EXPECT_EQ(run.err, "Paste an image before trying to attach it.");
  run = invoke("save_pasted_image", paste_args(dir_ / "notes/x.txt", "[1]"));
  EXPECT_EQ(run.err, "kelpa only attaches images to markdown files.");
  // Neither the notes folder nor an assets folder exists, so both refusals came before any
  // preparation on disk.
  EXPECT_TRUE(names_in(dir_).empty());
}

}  // namespace
}  // namespace kelpa::commands

/*
 * Checks the library listing in three ways: sorting of entries built in memory, the rule for note
 * file names, and scans of real trees in temporary folders. The order tests build their input with
 * entries_of and need no disk. The scan tests go through collected, or through serial_outcome and
 * parallel_outcome, which turn a whole scan into one string so that two walks can be compared for
 * equality. Folders are read in no fixed order, so scan results are sorted or looked up before
 * they are checked.
 */
#include "notes/library_scan.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "notes/library_entries.hpp"
#include "notes/paths.hpp"
#include "testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::notes {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Entries for library texts ("a/b.md"), one folder entry per folder text;
// `tag` names each note in its other_versions so the order can be checked.
LibraryNoteEntries entries_of(const std::vector<std::pair<std::string, Millis>>& notes, bool tag = false) {
  LibraryNoteEntries entries;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const std::string& path = notes[i].first;
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
    // Notes refer to their folder by index, so each directory text may have just one entry; a
    // repeated directory finds the one made earlier.
    auto folder = std::find_if(entries.folders.begin(), entries.folders.end(),
                               [&](const LibraryFolderEntry& f) { return f.directory == directory; });
    if (folder == entries.folders.end()) {
      entries.folders.push_back(LibraryFolderEntry{directory, "/nb/notes/" + directory});
      // push_back may move the vector's storage, which makes the old iterator invalid, so it is
      // taken again from the new end.
      folder = entries.folders.end() - 1;
    }
    LibraryNoteEntry note;
    // For "a/b.md" the slash is at 1, giving the directory "a" and the name "b.md". For "a.md"
    // there is no slash: npos + 1 wraps to 0 and the whole path is the name.
    note.name = path.substr(slash + 1);
    note.updated_at_ms = notes[i].second;
    note.folder = static_cast<std::uint32_t>(folder - entries.folders.begin());
    if (tag) note.other_versions = {std::to_string(i)};
    entries.notes.push_back(std::move(note));
  }
  return entries;
}

// Runs the serial scan and returns its notes as full summaries in the order found, unsorted. When
// the scan fails, the notes found before the failure are still returned, so a caller that cares
// has to pass `status`.
std::vector<NoteSummary> collected(const fs::path& notes, const fs::path& folder, Status* status = nullptr) {
  LibraryNoteEntries entries;
  Status scanned = collect_library_note_entries(notes, folder, entries);
  if (status != nullptr) *status = scanned;
  std::vector<NoteSummary> listed;
  for (const auto& note : entries.notes) listed.push_back(summary_of(entries, note));
  return listed;
}

TEST(LibraryOrder, NotesNewestFirstThenByRelativePathBytes) {
  LibraryNoteEntries entries = entries_of(
      {{"c.md", 1000}, {"b.md", 2000}, {"a.md", 1000}, {"a/b.md", 1000}, {"a-b.md", 1000}, {"B.md", 1000}});
  sort_library_note_entries(entries);
  std::vector<std::string> order;
  for (const auto& note : entries.notes) order.push_back(summary_of(entries, note).relative_path);
  // "b.md" leads with its time of 2000. The others tie at 1000 and go by bytes: "B" (0x42) comes
  // before "a" (0x61), and after the common "a" the order is "-" (0x2D), "." (0x2E), "/" (0x2F).
  EXPECT_EQ(order, (std::vector<std::string>{"b.md", "B.md", "a-b.md", "a.md", "a/b.md", "c.md"}));
}

TEST(LibraryOrder, ManyNotesWithTiesSortLikeAStableSortAndKeepEveryField) {
  // Equal times and equal paths (two links to one note can't share a path,
  // but the order must not depend on that) in a shuffled listing, across
  // folders whose texts are prefixes of each other and of names.
  std::vector<std::pair<std::string, Millis>> notes;
  // A fixed start value and unsigned arithmetic, which wraps in a defined way, give the same
  // listing on each run. The 500 notes share at most 5 folders times 40 names, or 200 paths, so
  // some paths must repeat.
  std::uint32_t state = 7;
  // These texts catch a sort that compares the folder first and the name second. By whole path
  // "n1/n2.md" comes before "n2.md", although the folder text of the latter is empty and would
  // sort first.
  const char* folders[] = {"", "n1/", "n1.md/", "n/", "n1/n2/"};
  for (int i = 0; i < 500; ++i) {
    state = state * 1103515245u + 12345u;
    notes.emplace_back(std::string(folders[(state >> 16) % 5]) + "n" + std::to_string((state >> 8) % 40) + ".md",
                       (state >> 4) % 5);
  }
  // The reference result is a list of positions in the original listing, sorted stably by newest
  // time and then by path, so full ties stay in listing order.
  std::vector<std::size_t> expected(notes.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
    if (notes[a].second != notes[b].second) return notes[a].second > notes[b].second;
    return notes[a].first < notes[b].first;
  });
  LibraryNoteEntries entries = entries_of(notes, true);
  sort_library_note_entries(entries);
  ASSERT_EQ(entries.notes.size(), expected.size());
  for (std::size_t i = 0; i < entries.notes.size(); ++i) {
    const NoteSummary note = summary_of(entries, entries.notes[i]);
    // The tag is the note's original position. It tells apart notes with equal time and path,
    // which the two checks below can't do, and so shows that ties kept their order.
    EXPECT_EQ(note.other_versions, std::vector<std::string>{std::to_string(expected[i])}) << i;
    EXPECT_EQ(note.relative_path, notes[expected[i]].first) << i;
    EXPECT_EQ(note.updated_at_ms, notes[expected[i]].second) << i;
  }
}

TEST(LibraryOrder, FoldersByRelativePathBytesWithPrefixesFirstAndStable) {
  std::vector<FolderSummary> folders;
  int n = 0;
  // "a" appears twice, as items 4 and 6, and the counter stored as the time tells them apart after
  // the sort. The text starting with 0xC3 must come last, which holds only when bytes compare as
  // unsigned values.
  for (const char* path : {"a0", "a/b", "\xC3\xA9", "a-b", "a", "B", "a"}) {
    FolderSummary folder;
    folder.relative_path = path;
    folder.updated_at_ms = static_cast<Millis>(n++);
    folders.push_back(folder);
  }
  sort_library_folders(folders);
  std::vector<std::string> order;
  for (const auto& folder : folders) order.push_back(folder.relative_path);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "a", "a-b", "a/b", "a0", "\xC3\xA9"}));
  EXPECT_LT(folders[1].updated_at_ms, folders[2].updated_at_ms);  // equal paths keep their order
}

TEST(NoteFileName, ExtensionMustBeExactlyLowerCaseMd) {
  // "..md" passes this rule because one character, the dot, precedes the extension. The scan drops
  // it by a separate check on the stem.
  for (const char* name : {"plan.md", ".draft.md", "..md", "a.b.md", "x.md"}) {
    EXPECT_TRUE(is_note_file_name(name)) << name;
    EXPECT_TRUE(has_md_extension(name)) << name;
  }
  // ".md" has nothing before the extension. The temporary names fail because ".md" isn't at their
  // end.
  for (const char* name : {".md", "Plan.MD", "a.Md", "README", "plan.md.tmp", "md", "plan.mdx", ".plan.md.1.tmp"}) {
    EXPECT_FALSE(is_note_file_name(name)) << name;
    EXPECT_FALSE(has_md_extension(name)) << name;
  }
}

// The scan builds ids and texts as it walks; they must be exactly what the
// general path rules give for the same files, odd names included.
TEST(LibraryScan, TextsAgreeWithThePathRules) {
  testing::TempDir temp;
  const fs::path notes = temp / "notes";
  const char* files[] = {"plan.md", "a/b/release-1.2.md", "x/.draft.md", "caf\xC3\xA9/\xE6\x97\xA5.md",
                         "a/b/c/d/deep.md", "odd /x.md"};
  for (const char* file : files) write_file(notes / file, "");
  Status scanned = ok_status();
  const std::vector<NoteSummary> listed = collected(notes, notes, &scanned);
  ASSERT_TRUE(scanned.ok());
  // With the count equal and each file found below, the scan can't have listed anything extra.
  ASSERT_EQ(listed.size(), std::size(files));
  for (const char* name : files) {
    const fs::path file = notes / name;
    SCOPED_TRACE(name);
    const auto note = std::find_if(listed.begin(), listed.end(),
                                   [&](const NoteSummary& n) { return n.file_path == path_text(file); });
    // Has to stop the test here, since the lines below dereference the iterator.
    ASSERT_NE(note, listed.end());
    EXPECT_EQ(note->id, library_note_id(notes, file).value());
    EXPECT_EQ(note->relative_path, library_relative_path(notes, file).value());
    EXPECT_EQ(note->title, title_from_path(file));
    EXPECT_EQ(note->directory, normalize_path_string(file.parent_path().lexically_relative(notes)));
    EXPECT_EQ(note->updated_at_ms, updated_at_ms(file));
  }
}

TEST(LibraryScan, ScanningASubfolderGivesTextsRelativeToTheNotesFolder) {
  testing::TempDir temp;
  const fs::path notes = temp / "notes";
  write_file(notes / "projects/2024/plan.md", "");
  Status scanned = ok_status();
  // The scan starts at "projects", but ids and directories still count from the notes folder, so
  // they keep the "projects/" prefix.
  const std::vector<NoteSummary> listed = collected(notes, notes / "projects", &scanned);
  ASSERT_TRUE(scanned.ok());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, "projects/2024/plan");
  EXPECT_EQ(listed[0].directory, "projects/2024");
  std::vector<FolderSummary> folders;
  ASSERT_TRUE(collect_library_folders(notes, notes / "projects", folders).ok());
  // The folder the scan starts from is not listed itself, just what lies below it.
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].id, "projects/2024");
  EXPECT_EQ(folders[0].directory, "projects");
}

// A name that is not UTF-8, or a note named "..md" or "...md", has no
// library text of its own: listed, it would take another entry's id (so
// opening or deleting it would reach that entry) or fail the whole library.
// Such entries, and everything inside such folders, are left out; the rest
// of the library is listed as usual.
TEST(LibraryScan, NamesWithoutATextOfTheirOwnAreLeftOut) {
  const struct {
    const char* file;
  } cases[] = {{"\xFF.md"}, {"..md"}, {"...md"}, {"a/\xFF.md"}, {"a/..md"}, {"\xFF/a.md"}, {"x/\xFF/a.md"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new tree for each case, so that an odd name from one can't affect the next.
    testing::TempDir temp;
    const fs::path notes = temp / "notes";
    write_file(notes / "a.md", "");
    write_file(notes / "x/kept.md", "");
    write_file(notes / c.file, "");
    Status scanned = ok_status();
    const std::vector<NoteSummary> listed = collected(notes, notes, &scanned);
    ASSERT_TRUE(scanned.ok());
    std::vector<std::string> ids;
    for (const auto& note : listed) ids.push_back(note.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "x/kept"}));
    std::vector<FolderSummary> folders;
    ASSERT_TRUE(collect_library_folders(notes, notes, folders).ok());
    // The folder "a" exists only in the cases that put a file in it, so the check allows it
    // without requiring it. A folder named by the byte 0xFF would show up here under another id.
    for (const auto& folder : folders) EXPECT_TRUE(folder.id == "a" || folder.id == "x") << folder.id;
  }
}

// Every note the walk found, as full records in path order, one per line.
std::string listed_texts(const LibraryNoteEntries& entries) {
  std::vector<std::string> lines;
  for (const auto& note : entries.notes) {
    const NoteSummary summary = summary_of(entries, note);
    lines.push_back(summary.relative_path + " | " + summary.id + " | " + summary.title + " | " + summary.file_path +
                    " | " + summary.directory + " | " + std::to_string(summary.updated_at_ms));
  }
  // Threads finish in varying order, so the lines are sorted before they are joined. Each line
  // starts with the relative path, which makes a mismatch easy to find.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A failed scan gives its error text alone. The entries found up to then are dropped, because the
// two walks may have got to different folders before failing.
std::string serial_outcome(const fs::path& notes) {
  LibraryNoteEntries entries;
  const Status scanned = collect_library_note_entries(notes, notes, entries);
  return scanned.ok() ? listed_texts(entries) : scanned.error();
}

std::string parallel_outcome(const fs::path& notes, unsigned threads) {
  LibraryNoteEntries entries;
  const Status scanned = collect_library_note_entries_in_parallel(notes, threads, entries);
  return scanned.ok() ? listed_texts(entries) : scanned.error();
}

// The walk on several threads lists exactly what the serial walk lists,
// whatever the tree holds.
TEST(LibraryScan, TheParallelWalkListsWhatTheSerialWalkLists) {
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas can't capture and get both folders as arguments.
    // `outside` lies next to the notes folder, where a scan reaches it only through a link.
    void (*make)(const fs::path& notes, const fs::path& outside);
  } cases[] = {
      {"an empty notes folder", [](const fs::path&, const fs::path&) {}},
      {"empty folders only",
       [](const fs::path& notes, const fs::path&) {
         fs::create_directories(notes / "a/b/c");
         fs::create_directories(notes / "d");
       }},
      {"nested folders, notes at every depth",
       [](const fs::path& notes, const fs::path&) {
         for (const char* file : {"top.md", "a/a.md", "a/b/b.md", "a/b/c/c.md", "a/b/c/d/e/deep.md", "a-b/n.md",
                                  "caf\xC3\xA9/\xE6\x97\xA5.md", "q\"uote/t\\x.md", "odd /x.md"}) {
           write_file(notes / file, "");
         }
       }},
      {"hidden files and folders, and files that are no notes",
       [](const fs::path& notes, const fs::path&) {
         for (const char* file : {".hidden/h.md", "x/.draft.md", "x/README", "x/a.MD", "x/.save.md.1.tmp", "..md"}) {
           write_file(notes / file, "");
         }
         // The name is that of a note but the type isn't, so the pipe must be left out by its
         // type. Opening it to find out could block until a writer came.
         ASSERT_EQ(::mkfifo((notes / "x/pipe.md").c_str(), 0644), 0);
       }},
      {"names that are not UTF-8",
       [](const fs::path& notes, const fs::path&) {
         for (const char* file : {"\xFF.md", "ok/\xFE.md", "\xFF/in.md", "ok/kept.md"}) write_file(notes / file, "");
       }},
      {"links to folders, back to an ancestor, to notes and to nothing",
       [](const fs::path& notes, const fs::path& outside) {
         write_file(outside / "outside.md", "");
         write_file(notes / "a/b/inside.md", "");
         write_file(notes / "real.md", "");
         fs::create_directory_symlink(outside, notes / "linked");
         // Both this link and the next lead to a folder already on the current path, recognised by
         // device and inode, so neither is entered. "linked" leads elsewhere and its note is
         // listed.
         fs::create_directory_symlink(notes / "a", notes / "a/b/up");
         fs::create_directory_symlink(notes, notes / "a/root");
         fs::create_symlink(notes / "real.md", notes / "alias.md");
         // The link's target is missing, so its metadata can't be read; it is still listed, with
         // the time 0. "zero.md" can be read but is a device, and is left out.
         fs::create_symlink(notes / "gone.md", notes / "dangling.md");
         fs::create_symlink("/dev/zero", notes / "zero.md");
       }},
      {"many folders, more than the threads",
       [](const fs::path& notes, const fs::path&) {
         // Six folders "f0" to "f5" hold ten subfolders each: "f0" gets g0, g6, g12 and so on up
         // to g54. With five notes in each that makes 300, spread over far more folders than the
         // four threads used at most.
         for (int folder = 0; folder < 60; ++folder) {
           const fs::path dir = notes / ("f" + std::to_string(folder % 6)) / ("g" + std::to_string(folder));
           for (int note = 0; note < 5; ++note) write_file(dir / ("n" + std::to_string(note) + ".md"), "");
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const fs::path notes = temp / "notes";
    // Without this the first case would compare the errors of two failed scans, which would match
    // without testing an empty folder.
    fs::create_directories(notes);
    c.make(notes, temp / "outside");
    const std::string serial = serial_outcome(notes);
    // With one thread no helper is started and the caller does all the work; the other counts add
    // helpers that share the waiting folders.
    for (unsigned threads : {1u, 2u, 4u}) EXPECT_EQ(parallel_outcome(notes, threads), serial) << threads << " threads";
  }
}

TEST(LibraryScan, TheParallelWalkFailsAsTheSerialWalkDoesOnAFolderItCantOpen) {
  TempDir temp;
  const fs::path notes = temp / "notes";
  // Two folders will be locked in separate branches. Either one gives the same error, so the
  // expected text doesn't depend on which branch is read first.
  for (const char* file : {"ok.md", "a/locked/secret.md", "a/b/c.md", "z/locked/secret.md"}) write_file(notes / file, "");
  fs::permissions(notes / "a/locked", fs::perms::none);
  fs::permissions(notes / "z/locked", fs::perms::none);
  // Root may open a folder whatever its permissions, so the scans run as an unprivileged user. The
  // serial text is also checked against a fixed message, so the comparison below can't pass on two
  // equal but unrelated outcomes.
  const std::string serial = testing::run_in_child([&] { return serial_outcome(notes); }, {.unprivileged = true});
  EXPECT_EQ(serial, "Couldn't scan notes: Permission denied (os error 13)");
  for (unsigned threads : {1u, 2u, 4u}) {
    EXPECT_EQ(testing::run_in_child([&] { return parallel_outcome(notes, threads); }, {.unprivileged = true}), serial)
        << threads << " threads";
  }
}

}  // namespace
}  // namespace kelpa::notes

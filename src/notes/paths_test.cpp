/*
 * Holds the path, id, title and folder rules to exact results and error texts, mostly through
 * tables of inputs. Tests of pure text rules use made-up paths such as "/nb/notes", while those
 * that need real files or folders work in a TempDir of their own. Where a table allows a null
 * result, it means the text must be refused. The table loops assert success before they read
 * value(), and the streamed input names the row that failed.
 */
#include "notes/paths.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "notes/path_parts.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::notes {
namespace {

using testing::TempDir;

// "meeting_notes" stays one word because only hyphens separate, and "iOS" changes in its first
// letter alone. Capitalising can lengthen the text, as "ßig" becomes "SSig". "a/b/" yields "B"
// because the trailing separator doesn't count.
TEST(TitleFromPathTest, TurnsFileNamesIntoTitles) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"my-note.md", "My Note"},
      {"/n/notes/2024-05-01.md", "2024 05 01"},
      {"untitled-2.md", "Untitled 2"},
      {"meeting_notes.md", "Meeting_notes"},
      {"iOS-tips.md", "IOS Tips"},
      {"ab--cd.md", "Ab Cd"},
      {"---.md", "Untitled"},
      {"   .md", "Untitled"},
      {"straße-ßig.md", "Straße SSig"},
      {"release-1.2.md", "Release 1.2"},
      {".hidden", ".hidden"},
      {"a/b/", "B"},
      {"/", "Untitled"},
      {"", "Untitled"},
      {"..", "Untitled"},
      {"bad\xFF.md", "Untitled"},
  };
  for (const auto& c : cases) EXPECT_EQ(title_from_path(c.path), c.title) << c.path;
}

// title_from_note_name has its own loop for plain ASCII names, so it is compared with
// title_from_path rather than with fixed titles. Names with a tab, a non-ASCII byte or a leading
// dot fall back to the general function; others, such as "ab--cd.md" and " lead-trail- .md", go
// through the quick loop.
TEST(TitleFromPathTest, TheQuickTitleOfAFileNameMatchesTheGeneralRule) {
  for (const char* name : {"my-note.md",  "2024-05-01.md", "untitled-2.md", "meeting_notes.md", "iOS-tips.md",
                           "ab--cd.md",   "---.md",        "   .md",        "straße-ßig.md",    "release-1.2.md",
                           ".hidden.md",  "..md",          "a..b.md",       "x.md.md",          " lead-trail- .md",
                           "a\tb.md",     "ünï-code.md",   "bad\xFF.md",    "9-lives.md",       "a.b.c.md",
                           "-x.md",       "Z.md",          "ǆemal.md",      "a\u00A0b.md",      "CAPS-lock.md"}) {
    EXPECT_EQ(title_from_note_name(name), title_from_path(name)) << name;
  }
}

// "a/../b" gives "a/b": the ".." is left out, not resolved against "a". A name that isn't UTF-8
// disappears in the same way.
TEST(NormalizePathStringTest, KeepsOnlyPlainUtf8Names) {
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"/a/./b/c.md", "a/b/c.md"}, {"", ""},          {"./x//y/", "x/y"},
      {"a/../b", "a/b"},           {"a/\xFF/b", "a/b"}, {"/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_path_string(c.path), c.text) << c.path;
}

TEST(NoteAssetsDirectoryTest, SitsBesideTheNote) {
  struct Case {
    const char* note;
    const char* assets;
  } cases[] = {
      {"notes/projects/plan.md", "notes/projects/plan.assets"},
      {"daily/2024-05-01.md", "daily/2024-05-01.assets"},
      {"notes/release-1.2.md", "notes/release-1.2.assets"},
      {"/root/.md", "/root/.md.assets"},
      {"plan.md", "plan.assets"},
  };
  for (const auto& c : cases) {
    auto assets = note_assets_directory(c.note);
    ASSERT_TRUE(assets.ok()) << c.note << ": " << assets.error();
    EXPECT_EQ(assets.value(), c.assets);
  }
  // The two messages show where it stopped: the root and the empty path have no parent folder,
  // while "/n/.." and the invalid name have a parent but no usable stem.
  EXPECT_EQ(note_assets_directory("/").error(), "kelpa couldn't find that note folder.");
  EXPECT_EQ(note_assets_directory("").error(), "kelpa couldn't find that note folder.");
  EXPECT_EQ(note_assets_directory("/n/..").error(), "kelpa couldn't name that note attachment folder.");
  EXPECT_EQ(note_assets_directory("/n/\xFF.md").error(), "kelpa couldn't name that note attachment folder.");
}

TEST(LibraryIdsTest, MapNotesAndFoldersBelowTheNotesFolder) {
  const fs::path notes = "/nb/notes";
  EXPECT_EQ(library_note_id(notes, "/nb/notes/plan.md").value(), "plan");
  EXPECT_EQ(library_relative_path(notes, "/nb/notes/plan.md").value(), "plan.md");
  EXPECT_EQ(library_note_id(notes, "/nb/notes/a/b/release-1.2.md").value(), "a/b/release-1.2");
  // Only a lower-case ".md" is cut, and only once, so "Plan.MD" stays whole.
  EXPECT_EQ(library_note_id(notes, "/nb/notes/Plan.MD").value(), "Plan.MD");
  EXPECT_EQ(library_note_id(notes, "/nb/notes/x.md.md").value(), "x.md");
  EXPECT_EQ(library_folder_id(notes, "/nb/notes/projects/2024/").value(), "projects/2024");

  // Whole names are compared: "notesx" starts with "notes" as text but is a different component.
  EXPECT_EQ(library_note_id(notes, "/nb/notesx/plan.md").error(), "kelpa couldn't map that note into your notes folder.");
  EXPECT_EQ(library_relative_path(notes, "/other/plan.md").error(),
            "kelpa couldn't map that note into your notes folder.");
  // The notes folder matches its own prefix with nothing left over, so it fails on the empty text,
  // not on the mapping. "/nb" has fewer names than the base and fails earlier.
  EXPECT_EQ(library_note_id(notes, "/nb/notes").error(), "kelpa couldn't read that note path.");
  EXPECT_EQ(library_folder_id(notes, "/nb").error(), "kelpa couldn't map that folder into your notes folder.");
  EXPECT_EQ(library_folder_id(notes, "/nb/notes/").error(), "kelpa couldn't read that folder path.");
}

// Components of nothing but white space drop out, yet spaces beside other characters belong to the
// name: "  /a//b/ " gives "a/b", while " work/ x " comes back unchanged.
TEST(LibraryTextsFromThePageTest, FolderTexts) {
  struct Case {
    const char* text;
    const char* result;  // nullptr: refused as invalid
  } cases[] = {
      {"  /a//b/ ", "a/b"}, {"a/./b", "a/b"}, {".hidden/x", ".hidden/x"}, {"projects", "projects"},
      {"./a", nullptr},     {"a/../b", nullptr}, {"..", nullptr},          {".", nullptr},
      // Texts from records name exactly that folder: white space inside a
      // component is part of the name.
      {"projects ", "projects "}, {"projects /client", "projects /client"}, {" work/ x ", " work/ x "},
      {"/ /a", "a"},
  };
  for (const auto& c : cases) {
    auto result = normalize_library_directory_relative_path(c.text);
    if (c.result) {
      ASSERT_TRUE(result.ok()) << c.text << ": " << result.error();
      EXPECT_EQ(result.value(), c.result);
    } else {
      ASSERT_FALSE(result.ok()) << c.text;
      EXPECT_EQ(result.error(), "That folder path is invalid.");
    }
  }
  // Texts with no name left ask for a name instead of being called invalid. U+00A0 counts as white
  // space too.
  for (const char* empty : {"", "  ", " // ", "\u00A0/\u00A0"}) {
    auto result = normalize_library_directory_relative_path(empty);
    ASSERT_FALSE(result.ok()) << empty;
    EXPECT_EQ(result.error(), "Choose a folder name before creating it.");
  }
}

// "/projects/plan/" still names a note, because the blank component after the last slash is gone
// before ".md" is added.
TEST(LibraryTextsFromThePageTest, NoteTexts) {
  struct Case {
    const char* text;
    const char* result;  // nullptr: refused as invalid
  } cases[] = {
      {"/projects/plan/", "projects/plan.md"},
      {"projects/plan", "projects/plan.md"},
      {"release-1.2", "release-1.2.md"},
      {"plan.md", "plan.md"},
      {"Plan.MD", "Plan.MD.md"},
      {"a/b/release-1.2", "a/b/release-1.2.md"},
      {"../x", nullptr},
      {"./x", nullptr},
      {"a/../x", nullptr},
      {"ideas /x", "ideas /x.md"},
      {" plan", " plan.md"},
  };
  for (const auto& c : cases) {
    auto result = normalize_library_note_relative_path(c.text);
    if (c.result) {
      ASSERT_TRUE(result.ok()) << c.text << ": " << result.error();
      EXPECT_EQ(result.value(), c.result);
    } else {
      ASSERT_FALSE(result.ok()) << c.text;
      EXPECT_EQ(result.error(), "That note path is invalid.");
    }
  }
  EXPECT_EQ(normalize_library_note_relative_path(" / ").error(), "Choose a note before trying to open it.");
}

TEST(LibraryTextsFromThePageTest, ANulNeverReachesTheDisk) {
  // The system would read "a\0b" as "a": the text would name another place.
  for (const std::string& text : {std::string("a\0b", 3), std::string("\0", 1), std::string("x/\0/y", 5)}) {
    EXPECT_EQ(normalize_library_directory_relative_path(text).error(), "That folder path is invalid.");
    EXPECT_EQ(normalize_library_note_relative_path(text).error(), "That note path is invalid.");
  }
  testing::TempDir dir;
  // Read as a C string this is "<dir>/nb", so the last check makes sure that no such folder was
  // made.
  auto root = normalize_notebook_root((dir.path() / "nb").string() + std::string("\0x", 2));
  ASSERT_FALSE(root.ok());
  EXPECT_TRUE(root.error().starts_with("Couldn't resolve the notebook folder: ")) << root.error();
  EXPECT_FALSE(fs::exists(dir / "nb"));
}

TEST(LibraryTextsFromThePageTest, NewFolderNamesAreTrimmedExistingOnesKept) {
  testing::TempDir dir;
  // creatable_library_directory looks at the disk, so two existing folders are set up, one of them
  // with a name ending in a space. The function creates nothing, so the rows don't affect one
  // another.
  fs::create_directories(dir / "projects");
  fs::create_directories(dir / "odd ");
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"projects /client", "projects/client"},  // a stray space never makes a second "projects "
      {" Reading List ", "Reading List"},
      {"odd /inner ", "odd /inner"},  // a folder another program named so is used as itself
      {"projects/ new one /x", "projects/new one/x"},
  };
  // In "projects /client" no folder "projects " exists, so the name is trimmed and "client" is
  // looked up inside "projects". "odd " does exist and is kept, while "inner " below it is
  // trimmed.
  for (const auto& c : cases) {
    auto result = creatable_library_directory(dir.path(), c.text);
    ASSERT_TRUE(result.ok()) << c.text << ": " << result.error();
    EXPECT_EQ(result.value(), c.result) << c.text;
  }
  EXPECT_EQ(creatable_library_directory(dir.path(), "a/ .. ").error(), "That folder path is invalid.");
  EXPECT_EQ(creatable_library_directory(dir.path(), " ").error(), "Choose a folder name before creating it.");
}

// An id has lost its ".md" and the page text gets it back, so for these names the two functions
// undo each other. No file has to exist, as both work on text alone.
TEST(LibraryTextsFromThePageTest, AnIdMapsBackToItsFile) {
  const fs::path notes = "/nb/notes";
  for (const char* relative : {"plan.md", "a/b/release-1.2.md", ".hidden/x.md"}) {
    const auto id = library_note_id(notes, notes / relative);
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(normalize_library_note_relative_path(id.value()).value(), relative);
  }
}

TEST(LibraryTextsFromThePageTest, ANulAnywhereIsRefusedBeforeTheDisk) {
  // The system calls would stop reading at the NUL and name another place;
  // a folder "\0" once made note creation loop for ever.
  using namespace std::string_literals;
  // The `s` suffix passes the full length of the literal, so characters after a NUL stay in the
  // text.
  for (const std::string& text : {"\0"s, "a\0"s, "a/\0/b"s, "\0../x"s, " \0 "s}) {
    EXPECT_EQ(normalize_library_directory_relative_path(text).error(), "That folder path is invalid.");
    EXPECT_EQ(normalize_library_note_relative_path(text).error(), "That note path is invalid.");
  }
  // As a string this ends in ".md", yet a system call would read it as "/n/plan".
  EXPECT_FALSE(has_md_extension("/n/plan\0.md"s));
  EXPECT_FALSE(has_md_extension("/n/\0/plan.md"s));
  testing::TempDir dir;
  EXPECT_EQ(normalize_notebook_root((dir / "nb").string() + "\0/x"s).error(),
            "Couldn't resolve the notebook folder: Invalid argument (os error 22)");
  EXPECT_FALSE(fs::exists(dir / "nb"));
}

TEST(MarkdownExtensionTest, IsExactlyLowerCaseMd) {
  EXPECT_TRUE(has_md_extension("/n/plan.md"));
  EXPECT_TRUE(has_md_extension("a.b.md"));
  // The comparison on the right is true for "plan.md/" alone, so that row must pass and the others
  // must fail. ".md" fails because its only dot is the leading one.
  for (const char* path : {"plan.MD", "plan.txt", "plan", ".md", "plan.md/", "/n/..", "plan.mdx"}) {
    EXPECT_EQ(has_md_extension(path), std::string(path) == "plan.md/") << path;
  }
}

TEST(PathTextTest, ReplacesInvalidBytes) {
  EXPECT_EQ(path_text("/n/ok.md"), "/n/ok.md");
  EXPECT_EQ(path_text("/n/\xFFx.md"), "/n/\uFFFDx.md");
}

TEST(FileHelpersTest, UpdatedAtMsOfMissingFileIsZero) {
  testing::TempDir dir;
  EXPECT_EQ(updated_at_ms(dir / "missing.md"), 0u);
  testing::write_file(dir / "a.md", "x");
  // UTIME_OMIT leaves the access time alone. The 123999999 nanoseconds of the modification time
  // must give 123 milliseconds: the remainder is cut off, not rounded up to 124.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1714567890, 123999999}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "a.md").c_str(), times, 0), 0);
  EXPECT_EQ(updated_at_ms(dir / "a.md"), 1714567890123u);
}

TEST(FileHelpersTest, LoadTextRefusesMissingAndNonUtf8Files) {
  testing::TempDir dir;
  testing::write_file(dir / "ok.md", "héllo");
  // 0xC3 opens a two-byte sequence that "(" can't continue, so the file isn't valid UTF-8.
  testing::write_file(dir / "bad.md", "a\xC3(");
  EXPECT_EQ(load_text(dir / "ok.md").value(), "héllo");
  EXPECT_EQ(load_text(dir / "bad.md").error(), "Couldn't read the note: stream did not contain valid UTF-8");
  EXPECT_EQ(load_text(dir / "missing.md").error(), "Couldn't read the note: No such file or directory (os error 2)");
  EXPECT_EQ(load_text(dir.path()).error(), "Couldn't read the note: Is a directory (os error 21)");
}

TEST(FileHelpersTest, EnsureDirCreatesParentsAndRefusesAFileInTheWay) {
  testing::TempDir dir;
  ASSERT_TRUE(ensure_dir(dir / "a/b/c").ok());
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(ensure_dir(dir / "a/b/c/").ok());
  testing::write_file(dir / "file", "x");
  // mkdir reports EEXIST for a file as well as a folder, so make_directories has to check which it
  // is. Below a file it gets ENOTDIR, which doesn't mean a missing parent, and returns that at
  // once.
  EXPECT_EQ(ensure_dir(dir / "file").error(), "Couldn't prepare the folder: File exists (os error 17)");
  EXPECT_EQ(ensure_dir(dir / "file/sub").error(), "Couldn't prepare the folder: Not a directory (os error 20)");
}

TEST(NotebookRootTest, TrimsCreatesAndCanonicalises) {
  testing::TempDir dir;
  // The temporary directory may itself be reached through a link, so expected values are built
  // from its canonical form.
  const fs::path canonical = fs::canonical(dir.path());
  // The system can't pass through "new/.." until "new" exists. mkdir fails with ENOENT, the
  // parents "new/.." and "new" are tried in turn, "new" is made, and "nb" follows. This is why
  // "new" is left behind as a real folder.
  auto root = normalize_notebook_root("  \t" + (dir / "new/../nb").string() + "\u00A0 ");
  ASSERT_TRUE(root.ok()) << root.error();
  EXPECT_EQ(root.value(), canonical / "nb");
  EXPECT_TRUE(fs::is_directory(canonical / "new"));

  // mkdir on a link to a folder fails with EEXIST, the folder check accepts it, and realpath then
  // gives the target.
  fs::create_directory_symlink(canonical / "nb", dir / "link");
  EXPECT_EQ(normalize_notebook_root((dir / "link").string()).value(), canonical / "nb");

  EXPECT_EQ(normalize_notebook_root(" \n ").error(), "Choose a notebook folder before opening notes.");
  testing::write_file(dir / "file", "x");
  EXPECT_EQ(normalize_notebook_root((dir / "file").string()).error(),
            "Couldn't create the notebook folder: File exists (os error 17)");
}

}  // namespace
}  // namespace kelpa::notes

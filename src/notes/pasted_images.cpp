#include <cerrno>

#include "notes/atomic_write.hpp"
#include "notes/notebook.hpp"
#include "base/os_error.hpp"
#include "notes/path_parts.hpp"
#include "notes/paths.hpp"

namespace kelpa::notes {

namespace {

// File extension for a pasted item's MIME type, matched exactly; PNG for
// anything unknown, since that is what clipboards carry most.
std::string_view image_extension(const std::optional<std::string>& mime_type) {
  struct Entry {
    std::string_view mime;
    std::string_view extension;
  };
  static constexpr Entry kTable[] = {
      {"image/jpeg", "jpg"}, {"image/jpg", "jpg"},   {"image/gif", "gif"},
      {"image/webp", "webp"}, {"image/heic", "heic"}, {"image/heif", "heif"},
  };
  if (mime_type) {
    for (const Entry& entry : kTable) {
      if (*mime_type == entry.mime) return entry.extension;
    }
  }
  return "png";
}

}  // namespace

Result<PastedImage> save_pasted_image(const std::string& note_file_path, const std::vector<std::uint8_t>& bytes,
                                      const std::optional<std::string>& mime_type) {
  if (bytes.empty()) return fail("Paste an image before trying to attach it.");
  if (has_nul(note_file_path)) return fail("kelpa couldn't find that note folder.");
  if (!has_md_extension(note_file_path)) return fail("kelpa only attaches images to markdown files.");
  // A path the system would cut at a NUL names another note's folder.

  auto assets = note_assets_directory(note_file_path);
  if (!assets) return std::move(assets).take_error();
  if (auto prepared = ensure_dir(assets.value()); !prepared) return std::move(prepared).take_error();

  const std::string file_name =
      "pasted-" + std::to_string(clock_nanoseconds()) + "." + std::string(image_extension(mime_type));
  const fs::path image = assets.value() / file_name;
  // As durable as a note (the note that will refer to it is flushed too),
  // and never seen half written.
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const int error = create_new_file(image, contents); error != 0) {
    return os_error("Couldn't save the pasted image: ", error);
  }

  const auto note_folder = parent_folder(note_file_path);
  const auto relative = note_folder ? strip_path_prefix(*note_folder, image) : std::nullopt;
  if (!relative) return fail("kelpa couldn't map that image into your note folder.");
  const std::string markdown = normalize_path_string(*relative);
  if (markdown.empty()) return fail("kelpa couldn't read that image path.");

  return PastedImage{path_text(image), "./" + markdown};
}

}  // namespace kelpa::notes

#include "desktop/system_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "base/utf8.hpp"

namespace kelpa::desktop {
namespace {

constexpr const char* kCannotRead = "Couldn't read the system fonts: ";

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

}  // namespace

std::vector<std::string> ordered_font_families(std::vector<std::string> names) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned char: exactly the byte-wise order of the UTF-8 text.
  std::ranges::sort(names);
  const auto duplicates = std::ranges::unique(names);
  names.erase(duplicates.begin(), duplicates.end());
  return names;
}

Result<std::vector<std::string>> list_system_fonts() {
  // A configuration of our own for each call: it sees fonts installed since
  // the last one, and leaves nothing behind in fontconfig's shared state.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return fail(std::string(kCannotRead) + "fontconfig could not load its configuration");

  std::unique_ptr<FcPattern, PatternDeleter> all_fonts(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> family_only(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!all_fonts || !family_only) return fail(std::string(kCannotRead) + "out of memory");

  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config.get(), all_fonts.get(), family_only.get()));
  if (!fonts) return fail(std::string(kCannotRead) + "fontconfig could not list the installed fonts");

  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(fonts->nfont));
  for (int i = 0; i < fonts->nfont; ++i) {
    // A font may carry its family name in several languages; the first is
    // the one the font calls itself by default.
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) continue;
    std::string name = valid_utf8_or_replaced(reinterpret_cast<const char*>(family));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return ordered_font_families(std::move(names));
}

}  // namespace kelpa::desktop

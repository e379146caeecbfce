#include "notes/text_search.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <unordered_map>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string folded_code_point(char32_t c) {
  UChar source[2];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, static_cast<UChar32>(c));
  UChar folded[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t folded_length = u_strFoldCase(folded, 8, source, source_length, U_FOLD_CASE_DEFAULT, &status);
  std::string text;
  if (U_SUCCESS(status)) {
    char bytes[32];
    int32_t length = 0;
    u_strToUTF8(bytes, sizeof bytes, &length, folded, folded_length, &status);
    if (U_SUCCESS(status)) text.assign(bytes, static_cast<std::size_t>(length));
  }
  if (text.empty()) append_utf8(c, text);
  return text;
}

// Folding asks ICU once per distinct character and thread; notes use few.
// The memory stays bounded however many different characters a file holds.
void append_folded(char32_t c, std::string& out) {
  thread_local std::unordered_map<char32_t, std::string> cache;
  if (auto it = cache.find(c); it != cache.end()) {
    out += it->second;
    return;
  }
  std::string folded = folded_code_point(c);
  out += folded;
  if (cache.size() < 8192) cache.emplace(c, std::move(folded));
}

char lower_ascii_byte(unsigned char c) {
  return static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
}

// Where the run of ASCII bytes that starts at `i` ends.
std::size_t ascii_run_end(std::string_view text, std::size_t i) {
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Folds `text` into `out`; with `origin`, also records for each folded byte
// the offset of the character of `text` it came from.
void fold_into(std::string_view text, std::string& out, std::vector<std::uint32_t>* origin) {
  out.clear();
  out.reserve(text.size());
  if (origin) {
    origin->clear();
    origin->reserve(text.size());
  }
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 && !origin) {
      // Runs of ASCII, most of a note, go in one piece.
      const std::size_t end = ascii_run_end(text, i);
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = lower_ascii_byte(static_cast<unsigned char>(text[k]));
      i = end;
      continue;
    }
    if (byte < 0x80) {
      out += lower_ascii_byte(byte);
      if (origin) origin->push_back(static_cast<std::uint32_t>(i));
      ++i;
      continue;
    }
    const std::size_t before = out.size();
    const DecodedChar decoded = decode_utf8_at(text, i);
    if (decoded.code_point < 0) {
      out += kReplacement;
    } else {
      append_folded(static_cast<char32_t>(decoded.code_point), out);
    }
    if (origin) origin->insert(origin->end(), out.size() - before, static_cast<std::uint32_t>(i));
    i += decoded.length;
  }
}

bool is_line_padding(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// UTF-16 length of the character that starts at `i`; an invalid sequence
// becomes one U+FFFD.
std::uint32_t utf16_units(const DecodedChar& decoded) {
  return decoded.code_point >= 0x10000 ? 2 : 1;
}

SearchSnippet snippet_of_line(std::string_view text, std::size_t line_begin, std::size_t line_end,
                              std::uint32_t line, const WordMatch* first, const WordMatch* last,
                              std::size_t max_chars) {
  while (line_begin < line_end && is_line_padding(text[line_begin])) ++line_begin;
  while (line_end > line_begin && is_line_padding(text[line_end - 1])) --line_end;

  // Only the characters near the first match are walked, so a line of
  // megabytes costs no more than a short one.
  auto forward = [&](std::size_t at, std::size_t chars) {
    for (; chars > 0 && at < line_end; --chars) at += decode_utf8_at(text, at).length;
    return at;
  };
  auto backward = [&](std::size_t at, std::size_t chars) {
    for (; chars > 0 && at > line_begin; --chars) {
      --at;
      for (int k = 0; k < 3 && at > line_begin && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++k) --at;
    }
    return at;
  };
  std::size_t window_begin = line_begin;
  std::size_t window_end = forward(line_begin, max_chars);
  if (window_end < line_end) {
    // Room for an ellipsis at each cut end; the first match stands a
    // quarter of the way in, so the words before it give some context.
    const std::size_t window = max_chars > 2 ? max_chars - 2 : max_chars;
    const std::size_t lead = window / 4;
    window_begin = backward(first->begin, lead);
    window_end = forward(window_begin, window);
    if (window_end == line_end) {
      // Near the end of the line: show the whole window before it.
      window_begin = backward(line_end, window);
    }
  }
  const bool cut_begin = window_begin > line_begin;
  const bool cut_end = window_end < line_end;

  SearchSnippet snippet;
  snippet.line = line;
  std::uint32_t units = 0;
  if (cut_begin) {
    snippet.text += kEllipsis;
    units = 1;
  }
  // UTF-16 offset of each character boundary in the window, by byte offset.
  std::vector<std::pair<std::size_t, std::uint32_t>> offsets;
  for (std::size_t i = window_begin; i < window_end;) {
    offsets.emplace_back(i, units);
    const DecodedChar decoded = decode_utf8_at(text, i);
    if (decoded.code_point < 0) {
      snippet.text += kReplacement;
    } else {
      snippet.text.append(text.substr(i, decoded.length));
    }
    units += utf16_units(decoded);
    i += decoded.length;
  }
  offsets.emplace_back(window_end, units);
  if (cut_end) snippet.text += kEllipsis;

  auto units_at = [&](std::size_t byte) {
    auto it = std::lower_bound(offsets.begin(), offsets.end(), byte,
                               [](const auto& entry, std::size_t b) { return entry.first < b; });
    return it == offsets.end() ? offsets.back().second : it->second;
  };
  for (const WordMatch* m = first; m != last; ++m) {
    const std::size_t begin = std::max(m->begin, window_begin);
    const std::size_t end = std::min(m->end, window_end);
    if (begin >= end) continue;
    const SnippetRange range{units_at(begin), units_at(end)};
    // Matches of different words may overlap; they show as one mark.
    if (!snippet.matches.empty() && range.start <= snippet.matches.back().end) {
      snippet.matches.back().end = std::max(snippet.matches.back().end, range.end);
    } else {
      snippet.matches.push_back(range);
    }
  }
  return snippet;
}

}  // namespace

std::string fold_case(std::string_view text) {
  std::string folded;
  fold_into(text, folded, nullptr);
  return folded;
}

std::vector<std::string> search_words(std::string_view query) {
  std::vector<std::string> words;
  for (const std::string& piece : split_white_space(query)) {
    std::string word = fold_case(piece);
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
  }
  return words;
}

std::vector<WordMatch> find_word_matches(std::string_view text, const std::vector<std::string>& words) {
  std::string folded;
  std::vector<std::uint32_t> origin;
  // ASCII text folds byte for byte, so it needs no map back to the text.
  const bool ascii = lower_ascii(text, folded);
  if (!ascii) fold_into(text, folded, &origin);
  std::vector<WordMatch> matches;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
    if (word.empty()) continue;
    std::size_t previous_end = 0;
    for (std::size_t at = folded.find(word); at != std::string::npos; at = folded.find(word, at + word.size())) {
      const std::size_t end = at + word.size();
      if (ascii) {
        matches.push_back(WordMatch{at, end, w});
        continue;
      }
      const std::size_t last_source = origin[end - 1];
      // A match may end inside the folding of one character ("s" in the
      // "ss" of "ß"); it then covers that whole character.
      const std::size_t source_end = end < folded.size() && origin[end] != last_source
                                         ? origin[end]
                                         : last_source + decode_utf8_at(text, last_source).length;
      // Both "s" of the "ss" of one "ß" are one match of "s".
      if (origin[at] < previous_end) continue;
      previous_end = source_end;
      matches.push_back(WordMatch{origin[at], source_end, w});
    }
  }
  std::sort(matches.begin(), matches.end(), [](const WordMatch& a, const WordMatch& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.word < b.word;
  });
  return matches;
}

std::vector<SearchSnippet> make_snippets(std::string_view text, const std::vector<WordMatch>& matches,
                                         std::size_t max_snippets, std::size_t max_chars) {
  std::vector<SearchSnippet> snippets;
  std::uint32_t line = 1;
  std::size_t line_begin = 0;
  std::size_t counted = 0;  // newlines before this offset are counted in `line`
  std::size_t k = 0;
  while (k < matches.size() && snippets.size() < max_snippets) {
    const std::size_t begin = matches[k].begin;
    while (counted < begin) {
      const void* newline = std::memchr(text.data() + counted, '\n', begin - counted);
      if (newline == nullptr) break;
      counted = static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1;
      line_begin = counted;
      ++line;
    }
    counted = begin;
    const void* newline = std::memchr(text.data() + begin, '\n', text.size() - begin);
    const std::size_t line_end =
        newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
    std::size_t next = k;
    while (next < matches.size() && matches[next].begin < line_end) ++next;
    snippets.push_back(
        snippet_of_line(text, line_begin, line_end, line, &matches[k], matches.data() + next, max_chars));
    k = next;
  }
  return snippets;
}

bool lower_ascii(std::string_view text, std::string& lowered) {
  lowered.resize(text.size());
  const char* in = text.data();
  char* out = lowered.data();
  const std::size_t size = text.size();
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t seen = 0;
  std::size_t i = 0;
  // Eight bytes at a time: a byte's high bit marks it as "A" or beyond, and
  // another as beyond "Z"; only ASCII bytes between get 0x20 added. The
  // sums stay below 0x100 in each byte, so nothing carries into the next.
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    seen |= word;
    const std::uint64_t low7 = word & ~kHigh;
    const std::uint64_t from_a = low7 + kOnes * (0x80 - 'A');
    const std::uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = from_a & ~past_z & ~word & kHigh;
    word |= upper >> 2;
    std::memcpy(out + i, &word, 8);
  }
  unsigned char tail = 0;
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    tail |= c;
    out[i] = lower_ascii_byte(c);
  }
  return (seen & kHigh) == 0 && tail < 0x80;
}

bool folds_apart_from_ascii(std::string_view text) {
  // Every character beyond ASCII whose full case folding holds an ASCII
  // character, in code point order. A test checks this list against ICU.
  static constexpr char32_t kFoldsToAscii[] = {
      0x00DF, 0x0130, 0x0149, 0x017F, 0x01F0, 0x1E96, 0x1E97, 0x1E98, 0x1E99, 0x1E9A,
      0x1E9E, 0x212A, 0xFB00, 0xFB01, 0xFB02, 0xFB03, 0xFB04, 0xFB05, 0xFB06,
  };
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const DecodedChar decoded = decode_utf8_at(text, i);
    if (decoded.code_point >= 0 &&
        std::binary_search(std::begin(kFoldsToAscii), std::end(kFoldsToAscii),
                           static_cast<char32_t>(decoded.code_point))) {
      return false;
    }
    i += decoded.length;
  }
  return true;
}

}  // namespace kelpa::notes

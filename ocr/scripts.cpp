/*
 * Classifies code points by script and cleans recognized text. UTF-8 is decoded from lead bytes
 * alone, ranges pick out Han, kana and Hangul, and East Asian characters are weighed against Latin
 * letters and digits. withoutSpacesByWidePunctuation steps bytes exactly as codePoints does, so
 * that each decoded code point maps back to its bytes by index.
 */
#include "scripts.h"

#include <algorithm>

std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The lead byte's length keeps its payload bits: 0xE6 gives length 3 and mask 0x3F >> 2 =
    // 0x0F.
    char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
    // Stops at the end of the text, so a cut-off sequence yields only the bits read so far.
    for (int k = 1; k < length && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// The middle dot and the prolonged sound mark are kana punctuation, written
// in Chinese text as well.
bool isKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF && c != 0x30FB && c != 0x30FC; }

bool isHan(char32_t c) { return c >= 0x3400 && c <= 0x9FFF; }

bool isHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7AF; }

bool isEastAsianCharacter(char32_t c) {
  // Unlike isKana, this takes the middle dot and prolonged sound mark, and also Hangul Jamo.
  return (c >= 0x3040 && c <= 0x30FF) || isHan(c) || isHangulSyllable(c) ||
         (c >= 0x1100 && c <= 0x11FF);
}

bool hasEastAsianScript(const std::string& text) {
  const std::vector<char32_t> characters = codePoints(text);
  return std::any_of(characters.begin(), characters.end(), isEastAsianCharacter);
}

bool isEastAsian(const std::string& text) {
  size_t eastAsian = 0, other = 0;
  for (char32_t c : codePoints(text)) {
    if (c < 0x80) {
      // Each ASCII letter or digit counts one; spaces, other ASCII and other scripts count
      // nothing.
      other += (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    } else if (isEastAsianCharacter(c)) {
      // Counting two each, "東京 Tokyo" gives 4 against 5, so it is not East Asian.
      eastAsian += 2;
    }
  }
  return eastAsian > other;
}

bool isWidePunctuation(char32_t c) {
  return (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0x3014 && c <= 0x301F) || c == 0xFF01 || c == 0xFF08 || c == 0xFF09 ||
         c == 0xFF0C || c == 0xFF0E || c == 0xFF1A || c == 0xFF1B || c == 0xFF1F ||
         c == 0xFF3B || c == 0xFF3D || c == 0xFF5B || c == 0xFF5D;
}

std::string withoutSpacesByWidePunctuation(const std::string& text) {
  if (text.find(' ') == std::string::npos) return text;
  // Each code point with the bytes it was decoded from, stepped as
  // codePoints steps, so that every byte, valid UTF-8 or not, is kept.
  std::vector<char32_t> characters = codePoints(text);
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const unsigned char c = text[i];
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  std::string out;
  out.reserve(text.size());
  for (size_t k = 0; k < characters.size(); ++k) {
    // Every space of a run finds the same bounds, so the whole run is dropped or kept together.
    if (characters[k] == ' ') {
      // The run of spaces between two characters goes where either is wide punctuation.
      size_t before = k, after = k;
      while (before > 0 && characters[before - 1] == ' ') --before;
      while (after < characters.size() && characters[after] == ' ') ++after;
      const bool wideBefore = before > 0 && isWidePunctuation(characters[before - 1]);
      const bool wideAfter = after < characters.size() && isWidePunctuation(characters[after]);
      if (wideBefore || wideAfter) continue;
    }
    // The last code point runs to the end of the text, which keeps a cut-off sequence's bytes.
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    out.append(text, starts[k], end - starts[k]);
  }
  return out;
}

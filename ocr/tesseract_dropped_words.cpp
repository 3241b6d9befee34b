#include "tesseract_dropped_words.h"

#include <algorithm>

#include "dropped_words.h"
#include "pixel_features.h"
#include "scripts.h"

namespace {

// Where a run of ink the words left out is read: the line's height with a
// margin, and room on either side up to the words next to it (its line's
// or another's on its row), which must not be read again with it.
PixelRect readBox(const PixelRect& run, const PixelRect& line, const std::vector<PixelRect>& words,
                  const std::vector<PixelRect>& others) {
  const int h = line.height();
  const int pad = std::max(2, h / 6);
  PixelRect box{run.left - h / 2, line.top - pad, run.right + h / 2, line.bottom + pad};
  for (const std::vector<PixelRect>* beside : {&words, &others}) {
    for (const PixelRect& word : *beside) {
      if (word.right <= run.left) box.left = std::max(box.left, word.right + 1);
      if (word.left >= run.right) box.right = std::min(box.right, word.left - 1);
    }
  }
  box.left = std::max(0, box.left);
  box.top = std::max(0, box.top);
  return box;
}

std::string withoutOuterSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The recognizer's boxes of East Asian words may stand a glyph off their
// ink: a run that touches a word and reads as characters the word holds is
// one of its glyphs, read again.
bool echoesNeighbour(const std::string& reading, const PixelRect& run, const Line& line) {
  const int touch = std::max(3, line.pixels.height() / 4);
  const std::vector<char32_t> read = codePoints(reading);
  for (const LayoutWord& word : line.words) {
    if (std::max(run.left - word.box.right, word.box.left - run.right) > touch) continue;
    const std::vector<char32_t> held = codePoints(word.text);
    for (char32_t c : read) {
      if (c != U' ' && std::find(held.begin(), held.end(), c) != held.end()) return true;
    }
  }
  return false;
}

// A run closer to a word than a word space is part of it (Hangul and kana
// words hold no space): its box is made to touch the word, so that the two
// are put together.
PixelRect gluedToNeighbour(PixelRect run, const Line& line) {
  const int close = std::max(2, line.pixels.height() / 5);
  for (const LayoutWord& word : line.words) {
    if (word.box.left >= run.right && word.box.left - run.right <= close) run.right = word.box.left;
    if (word.box.right <= run.left && run.left - word.box.right <= close) run.left = word.box.right;
  }
  return run;
}

}  // namespace

void readDroppedWords(tesseract::TessBaseAPI* api, Pix* image, int dpi,
                      std::vector<Line>* lines) {
  PixPtr ink = inkOf(image);
  if (!ink) return;
  api->SetImage(image);
  api->SetSourceResolution(dpi);
  for (Line& line : *lines) {
    std::vector<PixelRect> words, others;
    for (const LayoutWord& word : line.words) words.push_back(word.box);
    for (const Line& other : *lines) {
      if (&other == &line || verticalOverlap(other.pixels, line.pixels) <= 0) continue;
      for (const LayoutWord& word : other.words) others.push_back(word.box);
    }
    std::vector<PixelRect> found;
    std::vector<Reading> readings;
    for (const PixelRect& run : uncoveredInk(ink.get(), line.pixels, words, others)) {
      Reading reading;
      reading.confidence = readSpan(api, readBox(run, line.pixels, words, others), &reading.text);
      reading.text = withoutOuterSpaces(reading.text);
      if (reading.confidence < kUnreadConfidence || reading.text.empty() ||
          isMarksOnly(reading.text) || echoesNeighbour(reading.text, run, line)) {
        continue;
      }
      found.push_back(gluedToNeighbour(run, line));
      readings.push_back(std::move(reading));
    }
    if (!found.empty()) placeSpans(line.words, found, readings, &line);
  }
}


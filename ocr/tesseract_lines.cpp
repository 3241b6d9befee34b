#include "tesseract_lines.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/resultiterator.h>
#include <unicode/uchar.h>

#include "leptonica_image.h"
#include "list_markers.h"
#include "panes.h"
#include "pixel_features.h"
#include "scripts.h"
#include "unread_ink.h"

namespace {

// A line is probably in another script when most of its characters lie in
// weak words: read with less confidence than the first bound, or than the
// second when the word is neither in the dictionary nor a number (measured:
// Latin text read by eng 85-96, CJK text read by eng 0-70).
constexpr float kWeakWordConfidence = 60;
constexpr float kUnknownWordConfidence = 80;
// Lines a glyph wide and rows high that tell a layout read down columns.
constexpr long kFewColumnLines = 4;

}  // namespace

bool isWeak(const Line& line) { return line.weakCharacters * 2 > line.characters; }

std::string takeText(char* text) {
  std::string result = text ? text : "";
  delete[] text;
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return withPairedQuotes(std::move(result));
}

namespace {

// The straight quote that a curly one ("‘" "’" "“" "”", three bytes each)
// stands for in a font that draws straight ones; 0 for anything else.
char straightOf(std::string_view text) {
  if (text.size() != 3 || text[0] != '\xE2' || text[1] != '\x80') return 0;
  switch (text[2]) {
    case '\x98': case '\x99': return '\'';
    case '\x9C': case '\x9D': return '"';
    default: return 0;
  }
}

// A token quoted curly on one side and straight on the other: a font draws
// its quotes one way, and the model read one of them as the other kind.
std::string straightQuoted(const std::string& token) {
  if (token.size() < 5) return token;
  const std::string_view view(token);
  const char opening = straightOf(view.substr(0, 3)), closing = straightOf(view.substr(view.size() - 3));
  const bool straightFirst = token.front() == '\'' || token.front() == '"';
  const bool straightLast = token.back() == '\'' || token.back() == '"';
  if (opening && straightLast) return opening + token.substr(3);
  if (closing && straightFirst) return token.substr(0, token.size() - 3) + closing;
  return token;
}

}  // namespace

std::string withPairedQuotes(std::string text) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    std::string token = straightQuoted(text.substr(start, end - start));
    // A straight single quote is read as a double one more often than the
    // other way round: a token quoted "like this' is quoted 'like this'.
    const size_t last = token.size() - 1;
    if (token.size() >= 3 && (token[0] == '"') != (token[last] == '"') &&
        (token[0] == '\'') != (token[last] == '\'') &&
        (token[0] == '"' || token[0] == '\'') && (token[last] == '"' || token[last] == '\'') &&
        token.find_first_of("\"'", 1) == last) {
      token[0] = token[last] = '\'';
    }
    out += token;
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; });
}


bool laidOutInColumns(const std::vector<PixelRect>& lines) {
  const int typical = typicalHeight(lines);
  const auto columns = std::count_if(lines.begin(), lines.end(), [typical](const PixelRect& line) {
    return 2 * line.height() >= 5 * typical && line.width() < line.height();
  });
  // A few such lines are tall glyphs or a picture's strokes; on pages laid
  // out in columns a tenth to a fifth of the lines were (measured).
  return columns >= kFewColumnLines && columns * 10 >= static_cast<long>(lines.size());
}

std::vector<PixelRect> layoutLines(tesseract::TessBaseAPI* api, Pix* image, int dpi,
                                   std::vector<LayoutLine>* frame) {
  std::vector<PixelRect> boxes;
  if (frame) frame->clear();
  api->SetPageSegMode(tesseract::PSM_AUTO);
  api->SetImage(image);
  api->SetSourceResolution(dpi);
  std::unique_ptr<tesseract::PageIterator> it(api->AnalyseLayout());
  if (!it) return boxes;
  const tesseract::PageIteratorLevel step = frame ? tesseract::RIL_WORD : tesseract::RIL_TEXTLINE;
  do {
    PixelRect box;
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) &&
        it->BoundingBox(tesseract::RIL_TEXTLINE, &box.left, &box.top, &box.right, &box.bottom)) {
      boxes.push_back(box);
      if (frame) frame->emplace_back().box = box;
    }
    LayoutWord word;
    PixelRect& w = word.box;
    // Past a picture's region the iterator can give a "word" as large as the
    // page, which would lie across every pane's edge: a word lies in its
    // line, give or take a line's height.
    if (frame && !frame->empty() &&
        it->BoundingBox(tesseract::RIL_WORD, &w.left, &w.top, &w.right, &w.bottom) &&
        containsBox(grown(frame->back().box, frame->back().box.height()), w)) {
      frame->back().words.push_back(word);
    }
  } while (it->Next(step));
  return boxes;
}

bool recognizePanes(tesseract::TessBaseAPI* api, Pix* image, int dpi,
                    const std::vector<int>& edges, std::vector<Line>* lines) {
  lines->clear();
  const int width = pixGetWidth(image), height = pixGetHeight(image);
  int left = 0, blocks = 0;
  std::vector<int> rights = edges;
  rights.push_back(width);
  for (int right : rights) {
    if (right <= left) continue;
    // A narrow pane (a side bar) is one column; laid out as a page, its short
    // entries spaced out down it were left out.
    api->SetPageSegMode(isNarrowPane(right - left, width) ? tesseract::PSM_SINGLE_COLUMN
                                                           : tesseract::PSM_AUTO);
    api->SetImage(image);
    api->SetSourceResolution(dpi);
    api->SetRectangle(left, 0, right - left, height);
    if (api->Recognize(nullptr) != 0) return false;
    int most = 0;
    for (Line& line : collectLines(api, image)) {
      most = std::max(most, line.block + 1);
      line.block += blocks;
      lines->push_back(std::move(line));
    }
    blocks += most;
    left = right;
  }
  // Later reads set rectangles of their own on the whole image.
  api->SetImage(image);
  api->SetSourceResolution(dpi);
  return true;
}

// Reads the sample lines; returns their mean confidence.
float readSample(tesseract::TessBaseAPI* api, Pix* image, int dpi,
                 const std::vector<PixelRect>& sample, std::string* text) {
  api->SetImage(image);
  api->SetSourceResolution(dpi);
  text->clear();
  float confidence = 0;
  for (const PixelRect& box : sample) {
    std::string read;
    confidence += std::max(0.0f, readLine(api, box, &read, false));
    *text += read;
  }
  return sample.empty() ? 0 : confidence / sample.size();
}

std::optional<float> readSampleStepwise(
    tesseract::TessBaseAPI* api, Pix* image, int dpi, const std::vector<PixelRect>& sample,
    const std::function<bool(float, const std::string&)>& goOn, std::string* text) {
  if (sample.empty()) return std::nullopt;
  const float first = readSample(api, image, dpi, {sample.front()}, text);
  if (!goOn(first, *text)) return std::nullopt;
  const std::vector<PixelRect> rest(sample.begin() + 1, sample.end());
  std::string more;
  const float others = readSample(api, image, dpi, rest, &more);
  *text += more;
  return (first + others * rest.size()) / sample.size();
}

bool recognize(tesseract::TessBaseAPI* api, Pix* image, int dpi) {
  api->SetPageSegMode(tesseract::PSM_AUTO);
  api->SetImage(image);
  api->SetSourceResolution(dpi);
  return api->Recognize(nullptr) == 0;
}

std::vector<Reading> readApart(tesseract::TessBaseAPI* first, tesseract::TessBaseAPI* second,
                               Pix* image, int dpi, size_t count, const ReadOne& read) {
  std::vector<Reading> readings(count);
  auto readEvery = [&](tesseract::TessBaseAPI* api, Pix* pix, size_t from, size_t step) {
    api->SetImage(pix);
    api->SetSourceResolution(dpi);
    for (size_t i = from; i < count; i += step) readings[i] = read(api, pix, i);
  };
  // A Pix's reference count is no guard between threads: the second
  // instance reads a copy of its own.
  PixPtr copy(second && count > 1 ? pixCopy(nullptr, image) : nullptr);
  if (!copy) {
    readEvery(first, image, 0, 1);
    return readings;
  }
  std::future<void> odd = std::async(std::launch::async, [&] {
    omp_set_max_active_levels(0);
    readEvery(second, copy.get(), 1, 2);
  });
  readEvery(first, image, 0, 2);
  odd.get();
  return readings;
}

// The text lines with their words, in Tesseract's reading order; lines
// of one text block share a block number.
std::vector<Line> collectLines(tesseract::TessBaseAPI* api, Pix* image) {
  std::vector<Line> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
  if (!it) return lines;
  const int width = pixGetWidth(image);
  const int height = pixGetHeight(image);
  int block = -1;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) ++block;
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      Line line;
      PixelRect& p = line.pixels;
      if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &p.left, &p.top, &p.right, &p.bottom)) {
        continue;
      }
      line.recognized.text = takeText(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
      line.recognized.confidence = it->Confidence(tesseract::RIL_TEXTLINE);
      line.recognized.box = normalizePixelBox(p.left, p.top, p.right, p.bottom, width, height);
      line.block = block;
      lines.push_back(std::move(line));
    }
    LayoutWord word;
    PixelRect& w = word.box;
    if (!lines.empty() && it->BoundingBox(tesseract::RIL_WORD, &w.left, &w.top, &w.right, &w.bottom)) {
      word.text = takeText(it->GetUTF8Text(tesseract::RIL_WORD));
      if (!isBlank(word.text)) {
        Line& line = lines.back();
        line.characters += word.text.size();
        const float confidence = it->Confidence(tesseract::RIL_WORD);
        const bool known = it->WordIsFromDictionary() || it->WordIsNumeric();
        if (confidence < kWeakWordConfidence ||
            (!known && confidence < kUnknownWordConfidence)) {
          line.weakCharacters += word.text.size();
        }
        // Korean and Chinese text comes as one word per syllable or
        // character, with no blank between those of one written word.
        if (!line.words.empty() && !it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) &&
            it->BlanksBeforeWord() == 0) {
          LayoutWord& previous = line.words.back();
          previous.text += word.text;
          previous.box = unite(previous.box, word.box);
        } else {
          line.words.push_back(std::move(word));
        }
      }
    }
  } while (it->Next(tesseract::RIL_WORD));
  // Specks and rules come back as lines read as blanks; they are not text.
  std::erase_if(lines, [](const Line& line) { return isBlank(line.recognized.text); });
  return lines;
}

namespace {

// The rectangle a line is read in alone: a margin all round, wider at the
// ends for small punctuation the layout leaves out of a line's box.
void setLineRectangle(tesseract::TessBaseAPI* api, const PixelRect& box, bool afterMarker) {
  const int height = box.bottom - box.top;
  const int pad = std::max(2, height / 6);
  const int left = std::max(0, box.left - (afterMarker ? pad : height));
  const int top = std::max(0, box.top - pad);
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  api->SetRectangle(left, top, box.right + height - left, box.bottom + pad - top);
}

}  // namespace

Line* lineNextTo(const PixelRect& run, std::vector<Line>* lines) {
  for (Line& line : *lines) {
    const PixelRect& box = line.pixels;
    const int h = std::min(box.height(), run.height());
    // Read as a line of its own, a run around a line would read it twice.
    const int gap = std::max(run.left - box.right, box.left - run.right);
    if (gap <= 2 * h && verticalOverlap(box, run) * 10 >= h * 7) return &line;
  }
  return nullptr;
}

// Reads one line alone; returns its confidence, or -1 when nothing was read.
// Layout leaves small full-width punctuation at a line's end outside its box,
// hence the wide horizontal margin; on the left it would take in the marker
// of a text that starts after one.
float readLine(tesseract::TessBaseAPI* api, const PixelRect& box, std::string* text,
               bool afterMarker) {
  setLineRectangle(api, box, afterMarker);
  if (api->Recognize(nullptr) != 0) return -1;
  *text = takeText(api->GetUTF8Text());
  return text->empty() ? -1 : static_cast<float>(api->MeanTextConf());
}

// How far right of a lead column, in line heights, a line it cut may start.
constexpr int kLeadReach = 6;

std::vector<LeadColumn> leadColumns(const std::vector<Line>& lines) {
  std::vector<PixelRect> boxes;
  for (const Line& line : lines) boxes.push_back(line.pixels);
  const int typical = typicalHeight(boxes);
  std::vector<LeadColumn> found;
  for (size_t c = 0; c < lines.size(); ++c) {
    const PixelRect& column = boxes[c];
    if (column.height() < 3 * typical || column.width() > 2 * typical) continue;
    LeadColumn lead{c, {}};
    for (size_t i = 0; i < lines.size(); ++i) {
      const PixelRect& box = boxes[i];
      const int space = box.left - column.right;
      if (i == c || space < 0 || box.height() >= 2 * typical ||
          verticalOverlap(box, column) * 10 < box.height() * 7) {
        continue;
      }
      // The column may have taken a word or two more than the line lost, and
      // left what lies between unread: the line starts further right.
      const auto between = [&](const PixelRect& other) {
        return other.left >= column.right && other.right <= box.left &&
               verticalOverlap(other, box) * 2 > box.height();
      };
      if (space <= typical ||
          (space <= kLeadReach * typical && std::none_of(boxes.begin(), boxes.end(), between))) {
        lead.lines.push_back(i);
      }
    }
    if (lead.lines.size() >= 2) found.push_back(std::move(lead));
  }
  return found;
}

std::vector<std::vector<size_t>> rowPieces(const std::vector<Line>& lines) {
  std::vector<PixelRect> boxes;
  for (const Line& line : lines) boxes.push_back(line.pixels);
  const int typical = typicalHeight(boxes);
  std::vector<size_t> order;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (boxes[i].height() < 2 * typical) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return boxes[a].left < boxes[b].left; });
  std::vector<std::vector<size_t>> groups;
  std::vector<bool> taken(lines.size(), false);
  for (size_t k = 0; k < order.size(); ++k) {
    if (taken[order[k]]) continue;
    std::vector<size_t> group = {order[k]};
    PixelRect reach = boxes[order[k]];
    for (size_t n = k + 1; n < order.size(); ++n) {
      const PixelRect& box = boxes[order[n]];
      const int h = std::min(box.height(), reach.height());
      if (taken[order[n]] || verticalOverlap(box, reach) * 10 < h * 7) continue;
      if (box.left - reach.right > typical / 2) break;
      group.push_back(order[n]);
      reach.right = std::max(reach.right, box.right);
    }
    if (group.size() < 2) continue;
    for (size_t i : group) taken[i] = true;
    groups.push_back(std::move(group));
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

namespace {

// One line read alone in `box`, if it comes out as one line read surely.
std::optional<Line> readSurely(tesseract::TessBaseAPI* api, Pix* image, const PixelRect& box,
                               bool afterMarker) {
  setLineRectangle(api, box, afterMarker);
  std::vector<Line> read;
  if (api->Recognize(nullptr) == 0) read = collectLines(api, image);
  const bool sure = read.size() == 1 && read[0].recognized.confidence >= kUnreadConfidence;
  return sure ? std::optional<Line>(std::move(read[0])) : std::nullopt;
}

void rejoinLeadColumns(tesseract::TessBaseAPI* api, Pix* image, std::vector<Line>* lines) {
  std::vector<size_t> taken;
  for (const LeadColumn& lead : leadColumns(*lines)) {
    const PixelRect& column = (*lines)[lead.column].pixels;
    bool reread = false;
    for (size_t i : lead.lines) {
      Line& line = (*lines)[i];
      PixelRect box = line.pixels;
      box.left = column.left;
      // A bullet may stand left of the column: it is no part of the text.
      std::optional<Line> read = readSurely(api, image, box, true);
      if (!read) continue;
      read->block = line.block;
      line = std::move(*read);
      reread = true;
    }
    if (reread) taken.push_back(lead.column);
  }
  std::sort(taken.begin(), taken.end());
  for (size_t k = taken.size(); k-- > 0;) lines->erase(lines->begin() + taken[k]);
}

// The pieces are taken together only where the whole reads surer than its
// pieces did.
void rejoinRowPieces(tesseract::TessBaseAPI* api, Pix* image, std::vector<Line>* lines) {
  std::vector<size_t> taken;
  for (const std::vector<size_t>& group : rowPieces(*lines)) {
    PixelRect box = (*lines)[group.front()].pixels;
    double sum = 0, characters = 0;
    for (size_t i : group) {
      const Line& piece = (*lines)[i];
      box = unite(box, piece.pixels);
      sum += piece.recognized.confidence * std::max<size_t>(1, piece.characters);
      characters += std::max<size_t>(1, piece.characters);
    }
    std::optional<Line> read = readSurely(api, image, box, true);
    if (!read || read->recognized.confidence <= sum / characters) continue;
    const size_t first = *std::min_element(group.begin(), group.end());
    read->block = (*lines)[first].block;
    (*lines)[first] = std::move(*read);
    for (size_t i : group) {
      if (i != first) taken.push_back(i);
    }
  }
  std::sort(taken.begin(), taken.end());
  for (size_t k = taken.size(); k-- > 0;) lines->erase(lines->begin() + taken[k]);
}

}  // namespace

void readUnreadInk(tesseract::TessBaseAPI* api, Pix* image, std::vector<Line>* lines) {
  rejoinLeadColumns(api, image, lines);
  rejoinRowPieces(api, image, lines);
  std::vector<PixelRect> boxes;
  int block = 0;
  for (const Line& line : *lines) {
    boxes.push_back(line.pixels);
    block = std::max(block, line.block + 1);
  }
  const int typical = typicalHeight(boxes);
  for (const PixelRect& run : unreadInk(image, boxes)) {
    Line* head = lineNextTo(run, lines);
    PixelRect box = head ? unite(head->pixels, run) : run;
    std::optional<Line> read = readSurely(api, image, box, false);
    // Cut to the ink of capitals or digits alone ("CJS", "~290 KB"), a line
    // reads worse than with the room a line of text has.
    if (!read && box.height() < typical) {
      box.top -= (typical - box.height()) / 2;
      box.bottom = box.top + typical;
      read = readSurely(api, image, box, false);
    }
    if (!read) continue;
    read->block = head ? head->block : block++;
    if (head) {
      *head = std::move(*read);
    } else {
      lines->push_back(std::move(*read));
    }
  }
}
std::vector<Line> readCell(tesseract::TessBaseAPI* api, Pix* image, Pix* ink,
                           const PixelRect& cell, int lineHeight) {
  std::vector<Line> lines;
  // Inside the rules, which are not text.
  const int inset = std::max(3, lineHeight / 6);
  if (cell.width() <= 2 * inset || cell.height() <= 2 * inset) return lines;
  const PixelRect inside{cell.left + inset, cell.top + inset, cell.right - inset,
                         cell.bottom - inset};
  // Line by line: read as a block, a cell's lines come out in pieces and a
  // lone Han character as two lines, its upper and lower parts. Each line
  // with the space around it up to the lines next to it: the recognizer
  // reads a tightly cut line worse.
  const std::vector<PixelRect> bands = inkLinesIn(ink, inside, lineHeight);
  for (size_t i = 0; i < bands.size(); ++i) {
    // A lone short stroke is the dash of an empty value, which the
    // recognizer drops or, with a Chinese model, reads as a Han character.
    if (bands.size() == 1 && bands[i].height() * 6 <= lineHeight && bands[i].width() <= lineHeight) {
      Line dash;
      dash.pixels = bands[i];
      dash.recognized.text = "-";
      dash.recognized.confidence = 100;
      dash.recognized.box = normalizePixelBox(bands[i].left, bands[i].top, bands[i].right,
                                              bands[i].bottom, pixGetWidth(image), pixGetHeight(image));
      dash.words = {LayoutWord{"-", bands[i]}};
      dash.characters = 1;
      lines.push_back(std::move(dash));
      continue;
    }
    const int top = i ? (bands[i - 1].bottom + bands[i].top) / 2 : inside.top;
    const int bottom =
        i + 1 < bands.size() ? (bands[i].bottom + bands[i + 1].top) / 2 : inside.bottom;
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api->SetRectangle(inside.left, top, inside.width(), bottom - top);
    if (api->Recognize(nullptr) != 0) continue;
    for (Line& line : collectLines(api, image)) lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

constexpr int kFaintInk = 24;

// Where the `nth` whole token `token` of `text` starts; npos where none.
size_t tokenAt(const std::string& token, size_t nth, const std::string& text) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    const size_t end = at + token.size();
    if ((at > 0 && text[at - 1] != ' ') || (end < text.size() && text[end] != ' ')) continue;
    if (nth-- == 0) return at;
  }
  return std::string::npos;
}

// Drops the `nth` whole token `token` of `text` with the blank before it.
void eraseToken(const std::string& token, size_t nth, std::string* text) {
  const size_t at = tokenAt(token, nth, *text);
  if (at == std::string::npos) return;
  const size_t end = at + token.size();
  const size_t from = at > 0 ? at - 1 : at;
  text->erase(from, end - from + (at == 0 && end < text->size()));
}

// Puts `replacement` in place of the `nth` whole token `token` of `text`.
void replaceToken(const std::string& token, size_t nth, const std::string& replacement,
                  std::string* text) {
  const size_t at = tokenAt(token, nth, *text);
  if (at != std::string::npos) text->replace(at, token.size(), replacement);
}

// Puts `text` in place of word `i` of `words`, and of its token in
// `lineText`: the token of its rank among the words of its text.
void replaceWord(std::vector<LayoutWord>* words, size_t i, const std::string& text,
                 std::string* lineText) {
  const std::string& word = (*words)[i].text;
  const size_t nth = std::count_if(words->begin(), words->begin() + static_cast<long>(i),
                                   [&](const LayoutWord& w) { return w.text == word; });
  replaceToken(word, nth, text, lineText);
  (*words)[i].text = text;
}

// A mark the models made up in the blank beside a word, as part of it (an
// opening quote read into the gap between two cells): it goes, and the box
// shrinks to the ink. Real marks have ink of their own: the blank at a
// word's end is a side bearing, up to half an em after full-width
// punctuation, narrower than `wide` (a line's height). `ink` gives the
// page's ink, made when first needed.
void dropInklessEnds(const std::function<Pix*()>& ink, int wide, std::vector<LayoutWord>* words,
                     size_t i, std::string* lineText) {
  LayoutWord& word = (*words)[i];
  const std::vector<char32_t> points = codePoints(word.text);
  if (points.size() < 2 || (u_isalnum(static_cast<UChar32>(points.front())) &&
                            u_isalnum(static_cast<UChar32>(points.back())))) {
    return;
  }
  Pix* page = ink();
  const std::optional<PixelRect> inked = page ? inkBoxIn(page, word.box) : std::nullopt;
  if (!inked) return;
  const bool front = !u_isalnum(static_cast<UChar32>(points.front())) && inked->left - word.box.left > wide;
  const bool back = !u_isalnum(static_cast<UChar32>(points.back())) && word.box.right - inked->right > wide;
  if (!front && !back) return;
  // Cut by bytes, so that the bytes of a text that is not UTF-8 stay.
  auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  std::string text = word.text;
  if (back) {
    size_t from = text.size() - 1;
    while (from > 0 && continuation(text[from])) --from;
    text.erase(from);
  }
  if (front) {
    size_t to = 1;
    while (to < text.size() && continuation(text[to])) ++to;
    text.erase(0, to);
  }
  if (text.empty()) return;
  if (back) word.box.right = inked->right;
  if (front) word.box.left = inked->left;
  replaceWord(words, i, text, lineText);
}

size_t tokenCount(const std::string& token, const std::string& text) {
  size_t count = 0;
  for (size_t at = 0, end; at <= text.size(); at = end + 1) {
    end = std::min(text.find(' ', at), text.size());
    count += text.compare(at, end - at, token) == 0;
  }
  return count;
}

}  // namespace

bool isMarksOnly(const std::string& word) {
  const std::vector<char32_t> points = codePoints(word);
  return std::none_of(points.begin(), points.end(),
                      [](char32_t c) { return u_isalnum(static_cast<UChar32>(c)); });
}

void dropInklessMarks(Pix* image, std::vector<Line>* lines) {
  // Faint separators ("|" in light grey) are marks still.
  const int blank = groundGrey(image) - kFaintInk;
  PixPtr ink;
  auto inkOfPage = [&]() -> Pix* {
    if (!ink && pixGetDepth(image) == 8) ink.reset(pixThresholdToBinary(image, std::max(1, blank)));
    return ink.get();
  };
  for (Line& line : *lines) {
    std::vector<LayoutWord>& words = line.words;
    // A small mark's box may lie a few pixels off its ink.
    const int margin = std::max(2, line.pixels.height() / 4);
    for (size_t i = words.size(); i-- > 0;) {
      const std::string& mark = words[i].text;
      PixelRect around = words[i].box;
      // but not into its neighbours' ink: a mark made up in a gap between
      // cells touches none.
      const int after = i > 0 ? words[i - 1].box.right + 1 : INT_MIN;
      const int before = i + 1 < words.size() ? words[i + 1].box.left - 1 : INT_MAX;
      around.left = std::min(around.left, std::max(around.left - margin, after));
      around.right = std::max(around.right, std::min(around.right + margin, before));
      if (!isMarksOnly(mark)) {
        dropInklessEnds(inkOfPage, line.pixels.height(), &words, i, &line.recognized.text);
        continue;
      }
      if (darkestIn(image, around) < blank) continue;
      // The text loses the same one of its equal tokens, where it still
      // holds as many as the words do.
      const size_t same = std::count_if(words.begin(), words.end(),
                                        [&](const LayoutWord& w) { return w.text == mark; });
      if (tokenCount(mark, line.recognized.text) == same) {
        const size_t nth = std::count_if(words.begin(), words.begin() + i,
                                         [&](const LayoutWord& w) { return w.text == mark; });
        eraseToken(mark, nth, &line.recognized.text);
      }
      words.erase(words.begin() + i);
    }
  }
}

void readCells(tesseract::TessBaseAPI* api, Pix* image, const std::vector<PixelRect>& cells,
               int lineHeight, std::vector<Line>* lines) {
  if (cells.empty()) return;
  PixPtr ink = inkOf(image);
  if (!ink) return;
  int block = 0;
  for (const Line& line : *lines) block = std::max(block, line.block + 1);
  api->SetImage(image);
  for (const PixelRect& cell : cells) {
    for (Line& line : readCell(api, image, ink.get(), cell, lineHeight)) {
      line.block = block;
      lines->push_back(std::move(line));
    }
    ++block;
  }
}

// A list marker that the primary model read before the text ("1.", "a)"),
// or its reading of a drawn bullet ("©"), stays a word of its own: the list
// rules need it, and the bullet is found left of the first word.
bool keepsMarker(const Line& line) {
  if (line.words.size() < 2) return false;
  const std::string& first = line.words.front().text;
  return markerTypeOf(first).has_value() || isMisreadBullet(first);
}

// What the other model reads of a line: all of it, or what follows its marker.
PixelRect textBox(const Line& line) {
  PixelRect box = line.pixels;
  if (keepsMarker(line)) box.left = line.words[1].box.left;
  return box;
}

// The primary model's words were misread: the text (after a kept marker)
// becomes one word.
void takeReading(const Reading& reading, Line* line) {
  line->recognized.confidence = reading.confidence;
  if (keepsMarker(*line)) {
    LayoutWord marker = line->words.front();
    line->words = {marker, LayoutWord{reading.text, textBox(*line)}};
    line->recognized.text = marker.text + " " + reading.text;
    return;
  }
  line->recognized.text = reading.text;
  line->words = {LayoutWord{reading.text, line->pixels}};
}

float readEnlarged(tesseract::TessBaseAPI* api, Pix* image, const PixelRect& box, int typeHeight,
                   std::string* text) {
  // Small link text (13 px) read in place: "1i2js"; enlarged: "1.1.2.js".
  if (typeHeight >= kReadWellHeight) {
    api->SetImage(image);
    return readSpan(api, box, text);
  }
  BOX* clip = boxCreate(box.left, box.top, box.width(), box.height());
  PixPtr part(clip ? pixClipRectangle(image, clip, nullptr) : nullptr);
  boxDestroy(&clip);
  PixPtr larger(part ? pixScaleGrayLI(part.get(), 2.0f, 2.0f) : nullptr);
  if (!larger) return -1;
  api->SetImage(larger.get());
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  if (api->Recognize(nullptr) != 0) return -1;
  *text = takeText(api->GetUTF8Text());
  return text->empty() ? -1 : static_cast<float>(api->MeanTextConf());
}

float readSpan(tesseract::TessBaseAPI* api, const PixelRect& box, std::string* text) {
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  api->SetRectangle(box.left, box.top, box.width(), box.height());
  if (api->Recognize(nullptr) != 0) return -1;
  *text = takeText(api->GetUTF8Text());
  return text->empty() ? -1 : static_cast<float>(api->MeanTextConf());
}

bool inRowOf(const PixelRect& line, const PixelRect& span) {
  return span.midY() >= line.top && span.midY() < line.bottom &&
         span.left >= line.left - line.height() && span.right <= line.right + line.height();
}

void placeSpans(std::vector<LayoutWord> words, const std::vector<PixelRect>& spans,
                const std::vector<Reading>& readings, Line* line) {
  std::vector<std::pair<LayoutWord, bool>> pieces;  // with whether it is a span
  for (LayoutWord& word : words) pieces.emplace_back(std::move(word), false);
  for (size_t i = 0; i < spans.size(); ++i) {
    pieces.emplace_back(LayoutWord{readings[i].text, spans[i]}, true);
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
    return a.first.box.left < b.first.box.left;
  });
  // Text that touches a span's tint is glued to it: "세차(" before "secha".
  const int touch = std::max(2, line->pixels.height() / 8);
  std::string text;
  line->words.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    LayoutWord& piece = pieces[i].first;
    const bool glued = i > 0 && (pieces[i].second || pieces[i - 1].second) &&
                       piece.box.left - pieces[i - 1].first.box.right <= touch;
    text += (i == 0 || glued ? "" : " ") + piece.text;
    if (glued) {
      line->words.back().text += piece.text;
      line->words.back().box = unite(line->words.back().box, piece.box);
    } else {
      line->words.push_back(piece);
    }
    line->pixels = unite(line->pixels, piece.box);
  }
  line->recognized.text = text;
}

namespace {

// The span's words of `line`, if they lie whole inside it and hold no East
// Asian character.
std::optional<LatinSpan> codeSpanOf(Line* line, const PixelRect& span) {
  const int touch = std::max(2, line->pixels.height() / 8);
  LatinSpan latin{line, span, {}, span, true};
  for (size_t i = 0; i < line->words.size(); ++i) {
    const PixelRect& box = line->words[i].box;
    if (!containsPoint(span, box.midX(), box.midY())) continue;
    if (box.left < span.left - touch || box.right > span.right + touch ||
        hasEastAsianScript(line->words[i].text)) {
      return std::nullopt;
    }
    latin.words.push_back(i);
  }
  if (latin.words.empty()) return std::nullopt;
  return latin;
}

// Runs of words set apart from the rest of `line` (a table row's cells, or
// the whole line) that hold no East Asian character and overlap none of
// `found`.
void addLatinRuns(Line* line, std::vector<LatinSpan>* found) {
  const std::vector<LayoutWord>& words = line->words;
  const int gap = line->pixels.height();
  // A list's marker ("1.", a bullet read as "e") stays a word of its own.
  const bool marked = words.size() > 1 && words.front().text.size() <= 3;
  for (size_t i = marked ? 1 : 0, end; i < words.size(); i = end) {
    end = i + 1;
    while (end < words.size() && words[end].box.left - words[end - 1].box.right < gap) ++end;
    LatinSpan run{line, words[i].box, {}, {}};
    bool latin = true;
    for (size_t k = i; k < end; ++k) {
      run.box = unite(run.box, words[k].box);
      run.words.push_back(k);
      latin = latin && !hasEastAsianScript(words[k].text);
    }
    const bool taken = std::any_of(found->begin(), found->end(), [&](const LatinSpan& s) {
      return s.line == line && std::min(s.box.right, run.box.right) > std::max(s.box.left, run.box.left);
    });
    if (!latin || taken) continue;
    // Read tight, the first letters come out wrong ("eqitor-id"); the
    // margin stays clear of the words beside.
    const int pad = std::max(2, gap / 6);
    const int before = i > 0 ? words[i - 1].box.right : run.box.left - 2 * gap;
    const int after = end < words.size() ? words[end].box.left : run.box.right + 2 * gap;
    run.readBox = {std::max(run.box.left - gap, (before + run.box.left) / 2),
                   std::min(run.box.top, line->pixels.top) - pad,
                   std::min(run.box.right + gap, (run.box.right + after) / 2),
                   std::max(run.box.bottom, line->pixels.bottom) + pad};
    found->push_back(std::move(run));
  }
}

}  // namespace

std::vector<LatinSpan> latinSpans(const std::vector<PixelRect>& spans, std::vector<Line>* lines) {
  std::vector<LatinSpan> found;
  for (Line& line : *lines) {
    for (const PixelRect& span : spans) {
      if (!inRowOf(line.pixels, span)) continue;
      if (std::optional<LatinSpan> latin = codeSpanOf(&line, span)) found.push_back(*latin);
    }
    addLatinRuns(&line, &found);
  }
  // Right to left within a line, so that putting one in leaves the indices
  // of those before it as they are.
  std::sort(found.begin(), found.end(), [](const LatinSpan& a, const LatinSpan& b) {
    return std::tie(a.line, b.box.left) < std::tie(b.line, a.box.left);
  });
  return found;
}

std::string textOf(const LatinSpan& span) {
  std::string text;
  for (size_t i : span.words) text += (text.empty() ? "" : " ") + span.line->words[i].text;
  return text;
}

bool sameLettersAndDigits(const std::string& a, const std::string& b) {
  auto key = [](const std::string& text) {
    std::vector<char32_t> kept = codePoints(text);
    std::erase_if(kept, [](char32_t c) { return !u_isalnum(static_cast<UChar32>(c)); });
    return kept;
  };
  return key(a) == key(b);
}

void putSpan(const LatinSpan& span, const Reading& reading) {
  Line& line = *span.line;
  const std::vector<size_t>& taken = span.words;
  if (taken.back() - taken.front() + 1 != taken.size()) return;
  const std::string read = textOf(span);
  // In place, word for word: a line may hold two rows, and the text stays
  // in its order.
  std::string& text = line.recognized.text;
  const size_t at = text.find(read);
  if (read == reading.text || at == std::string::npos) return;
  text.replace(at, read.size(), reading.text);
  auto first = line.words.begin() + static_cast<long>(taken.front());
  *first = {reading.text, span.box};
  line.words.erase(first + 1, first + static_cast<long>(taken.size()));
}

void readAroundSpans(tesseract::TessBaseAPI* api, Pix* image,
                     const std::vector<SpansOfLine>& misread, std::vector<Line>* lines) {
  if (misread.empty()) return;
  PixPtr blanked(pixCopy(nullptr, image));
  if (!blanked) return;
  for (const SpansOfLine& of : misread) {
    for (const PixelRect& span : of.spans) {
      l_uint32 tint = 255;
      pixGetPixel(image, span.left + 1, span.top + 1, &tint);
      BOX* box = boxCreate(span.left, span.top, span.width(), span.height());
      pixSetInRectArbitrary(blanked.get(), box, tint);
      boxDestroy(&box);
    }
  }
  api->SetImage(blanked.get());
  std::vector<PixelRect> reread;
  for (const SpansOfLine& of : misread) {
    setLineRectangle(api, of.line->pixels, false);
    if (api->Recognize(nullptr) != 0) continue;
    std::vector<LayoutWord> words;
    for (Line& read : collectLines(api, blanked.get())) {
      for (LayoutWord& word : read.words) words.push_back(std::move(word));
    }
    placeSpans(std::move(words), of.spans, of.readings, of.line);
    reread.push_back(of.line->pixels);
  }
  std::erase_if(*lines, [&](const Line& other) {
    return std::any_of(reread.begin(), reread.end(), [&](const PixelRect& box) {
      const PixelRect& p = other.pixels;
      return p != box && p.left >= box.left && p.right <= box.right &&
             verticalOverlap(p, box) * 10 >= p.height() * 7;
    });
  });
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

bool mayBeMisreadCode(const Line& line, const PixelRect& span) {
  bool syllables = false, digits = false, jamo = false;
  for (const LayoutWord& word : line.words) {
    if (std::min(word.box.right, span.right) <= std::max(word.box.left, span.left)) continue;
    for (char32_t c : codePoints(word.text)) {
      syllables = syllables || isHangulSyllable(c);
      jamo = jamo || (c >= 0x3130 && c <= 0x318F) || (c >= 0x1100 && c <= 0x11FF);
      digits = digits || (c >= '0' && c <= '9');
    }
  }
  return !syllables || digits || jamo;
}

bool mayBeMisreadHangul(const std::string& word) {
  bool number = true;
  for (unsigned char c : word) {
    if (c >= 0x80 || (c >= 'a' && c <= 'z')) return false;
    number = number && ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ':' || c == '-');
  }
  return !word.empty() && !number;
}

bool mayBeMisreadEnglish(const std::string& word) {
  return word.size() >= 2 &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// Reads `word` of the page `api` holds alone; a margin as the layout gives a
// line, since read tight, glyphs lose strokes.
Reading readWord(tesseract::TessBaseAPI* api, const LayoutWord& word) {
  const int margin = std::max(2, word.box.height() / 4);
  Reading reading;
  reading.confidence = readSpan(api, {word.box.left - margin, word.box.top - margin,
                                      word.box.right + margin, word.box.bottom + margin},
                                &reading.text);
  return reading;
}

}  // namespace

void rereadMisreadWords(tesseract::TessBaseAPI* korean, tesseract::TessBaseAPI* latin, Pix* image,
                        int dpi, std::vector<Line>* lines) {
  for (tesseract::TessBaseAPI* api : {korean, latin}) {
    api->SetImage(image);
    api->SetSourceResolution(dpi);
  }
  auto hangul = [](const Reading& reading) {
    const std::vector<char32_t> read = codePoints(reading.text);
    return reading.confidence >= kSurelyReadAlone &&
           std::any_of(read.begin(), read.end(), isHangulSyllable);
  };
  auto english = [](const Reading& reading) {
    return reading.confidence >= kSurelyReadAlone && isAscii(reading.text) &&
           std::any_of(reading.text.begin(), reading.text.end(),
                       [](unsigned char c) { return std::isalpha(c); });
  };
  for (Line& line : *lines) {
    for (size_t k = 0; k < line.words.size(); ++k) {
      const std::string& text = line.words[k].text;
      if (mayBeMisreadHangul(text)) {
        const Reading reading = readWord(korean, line.words[k]);
        if (hangul(reading)) replaceWord(&line.words, k, reading.text, &line.recognized.text);
      } else if (mayBeMisreadEnglish(text)) {
        // Digits stand for English words and for Hangul ("22014" for "윤달여부").
        Reading reading = readWord(latin, line.words[k]);
        if (!english(reading)) reading = readWord(korean, line.words[k]);
        if (english(reading) || hangul(reading)) {
          replaceWord(&line.words, k, reading.text, &line.recognized.text);
        }
      }
    }
  }
}

#include "tesseract_engine.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <future>
#include <optional>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <tesseract/version.h>
#include <unicode/uchar.h>

#include "cell_marks.h"
#include "languages.h"
#include "layout_analysis.h"
#include "leptonica_image.h"
#include "list_markers.h"
#include "panes.h"
#include "pixel_features.h"
#include "scripts.h"
#include "table_finder.h"
#include "tesseract_dropped_words.h"
#include "tesseract_lines.h"

namespace {

// Screenshots carry no resolution; text on a 1x screen is laid out at about 96 dpi.
constexpr int kScreenDpi = 96;
// Text whose usual line height is below this (type under about 12 px) is
// read far better after a 2x upscale: 1-13 % character errors against none.
constexpr int kSmallLinePixels = 12;
// Lines at least this high (type of about 20 px, a 2x screen's body text)
// still read well at half the size.
constexpr int kLargeLinePixels = 26;
// Weak lines on which the alternative models are compared, and lines of a
// page on which its script is probed.
constexpr size_t kProbeLines = 3;
// The Korean model reads Korean samples above this, others far below;
constexpr float kSurelyKorean = 65;
// and a Korean line above this, any other below.
constexpr float kSurelyKoreanLine = 75;
// How wide, in line heights, a probed line is read.
constexpr int kSampleWidth = 16;
// A Chinese model reading a page's sample at least this well keeps the page.
constexpr float kSurelyRead = 88;
// A code span read alone at this or better needs no other model, and is
// surer than its reading in its line.
constexpr float kSureSpan = 80;
// A Latin reading of an East Asian page's Latin run that has the same
// letters and digits is taken from this confidence on (measured: 72-80 for
// small link text whose dots the East Asian models dropped).
constexpr float kPunctuatedSpan = 60;
// How much higher the other Chinese model's confidence must be to be chosen.
constexpr float kClearlyBetter = 8;
// A page with less square type than this share is a Latin page.
constexpr double kLatinPage = 0.05;
// How far a grid's rules reach into its cells: a rule read with the text
// comes out as a bracket.
constexpr int kRuleWidth = 3;
// A cell read as this many characters or fewer may be a mark (read "に3").
constexpr size_t kLongestMarkReading = 3;
// Latin lines read by the Latin models: 85-96; East Asian ones 0-70 (measured).
constexpr float kReadWell = 65;
// A Latin line of a Chinese or Japanese page this long or longer is worth
// the Latin models' reading; and theirs must be this much surer to count.
constexpr size_t kLatinLineCharacters = 8;
constexpr float kClearlySurer = 5;

// The pixels of `image` that `region` covers.
PixelRect pixelsOf(const NormalizedRect& region, Pix* image) {
  const int width = pixGetWidth(image), height = pixGetHeight(image);
  return {static_cast<int>(region.minX() * width), static_cast<int>((1 - region.maxY()) * height),
          static_cast<int>(region.maxX() * width), static_cast<int>((1 - region.minY()) * height)};
}

std::vector<std::string> listInstalled(const std::string& datapath) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(datapath.c_str());
  if (!dir) return names;
  const std::string suffix = ".traineddata";
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    name.resize(name.size() - suffix.size());
    // Script detection and equation data are not recognition languages.
    if (name != "osd" && name != "equ") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string findDatapath() {
  std::vector<std::string> candidates;
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) {
    candidates.push_back(prefix);
  }
  candidates.push_back("/usr/share/tesseract-ocr/5/tessdata");
  candidates.push_back("/usr/share/tesseract-ocr/4.00/tessdata");
  for (const std::string& dir : candidates) {
    if (!listInstalled(dir).empty()) return dir;
  }
  return candidates.back();
}

class TesseractEngine : public RecognitionEngine {
 public:
  TesseractEngine() : datapath_(findDatapath()), installed_(listInstalled(datapath_)) {}

  // The document analysis relies on Tesseract 5's LSTM layout and word boxes.
  bool supportsDocumentStructure() const override { return TESSERACT_MAJOR_VERSION >= 5; }

  std::vector<std::string> supportedLanguages() const override {
    return supportedTags(installed_);
  }

  bool recognizeLines(const std::string& path, const RecognitionOptions& options,
                      std::vector<RecognizedLine>* lines, std::string* err) override {
    Page page;
    if (!recognizePage(path, options, &page, err)) return false;
    lines->clear();
    for (Line& line : page.lines) {
      line.recognized.text = withoutSpacesByWidePunctuation(line.recognized.text);
      lines->push_back(std::move(line.recognized));
    }
    return true;
  }

  bool recognizeDocument(const std::string& path, const RecognitionOptions& options,
                         std::vector<DocumentContainer>* documents, std::string* err) override {
    Page page;
    if (!recognizePage(path, options, &page, err)) return false;
    PageLayout layout = std::move(page.features);
    for (Line& line : page.lines) {
      LayoutLine& added = layout.lines.emplace_back();
      added.text = line.recognized.text;
      added.words = std::move(line.words);
      added.box = line.pixels;
      added.block = line.block;
    }
    findLineFeatures(page.image.get(), page.ground, &layout);
    *documents = page.readIn ? analyseLayout(layout, *page.readIn) : analyseLayout(layout);
    for (DocumentContainer& document : *documents) {
      for (TableElement& table : document.tables) {
        readEmptyCells(page, &table);
        if (page.latin) {
          readMarkCells(page, &table);
          putDashCells(&table);
        }
      }
      tidySpacing(&document);
    }
    return true;
  }

 private:
  struct Page {
    PixPtr image;  // as recognized: grey, dark on light, perhaps upscaled
    int dpi = kScreenDpi;
    int lineHeight = kSmallLinePixels;  // the usual height of its lines
    std::vector<Line> lines;
    // What the pixels show besides the text, told before it was read: rules,
    // panels, grounds; and the grey of the ground the text lies on.
    PageLayout features;
    int ground = 255;
    std::unique_ptr<tesseract::TessBaseAPI> api;  // the models the page was read with
    // When it was read with an East Asian model: the Latin ones.
    std::unique_ptr<tesseract::TessBaseAPI> latin;
    // The panes it was read in, when it was read pane by pane.
    std::optional<Panes> readIn;
  };

  bool recognizePage(const std::string& path, const RecognitionOptions& options, Page* page,
                     std::string* err) const {
    // OpenMP threads make recognition several times slower on small machines;
    // OMP_THREAD_LIMIT is read when libgomp loads, too early to set here.
    omp_set_max_active_levels(0);
    PixPtr image;
    if (!readImage(path, &image, err)) return false;
    liftDimmedGround(image.get());
    RecognitionPlan plan =
        planRecognition(options.languages, installed_, options.automaticLanguageDetection);
    if (plan.primary.empty()) {
      *err = "no recognition language is installed in " + datapath_;
      return false;
    }
    std::unique_ptr<tesseract::TessBaseAPI> api =
        loadModel(plan.primary, options.languageCorrection, err);
    if (!api) return false;
    int dpi = kScreenDpi;
    // The layout alone is cheap: its lines tell the size of the type and its
    // script before anything is read.
    std::vector<LayoutLine> frame;  // the lines with their words' boxes
    std::vector<PixelRect> boxes = layoutLines(api.get(), image.get(), dpi, &frame);
    // Large type that the layout read down columns is laid out in rows at
    // half the size, where it is as large as a 1x screen sets text.
    if (laidOutInColumns(boxes) && typicalHeight(boxes) >= kLargeLinePixels) {
      if (PixPtr smaller(pixScaleAreaMap2(image.get())); smaller) {
        image = std::move(smaller);
        boxes = layoutLines(api.get(), image.get(), dpi, &frame);
      }
    }
    bool layoutKept = true;  // the models hold this layout of this image still
    if (isSmallText(boxes, image.get())) {
      PixPtr larger(pixScaleGrayLI(image.get(), 2.0f, 2.0f));
      if (larger) {
        image = std::move(larger);
        layoutKept = false;
        dpi *= 2;
        for (PixelRect& box : boxes) box = twice(box);
        for (LayoutLine& line : frame) {
          line.box = twice(line.box);
          for (LayoutWord& word : line.words) word.box = twice(word.box);
        }
      }
    }
    // Longer than any glyph's stroke, so that only lines under text go.
    if (eraseUnderlines(image.get(), 2 * typicalHeight(boxes)) > 0) layoutKept = false;
    if (erasePlainShapes(image.get(), typicalHeight(boxes)) > 0) layoutKept = false;
    if (invertFilledLabels(image.get(), typicalHeight(boxes)) > 0) layoutKept = false;
    const std::vector<bool> square = squareType(image.get(), boxes);
    const int lineHeight = typicalHeight(boxes);
    // While the page's script is probed, its features are found on the other
    // core, on a copy of its own: a Pix is no object to share between threads.
    std::future<Sights> sights;
    if (needsProbe(plan, boxes, square)) {
      layoutKept = false;
      if (PixPtr copy(pixCopy(nullptr, image.get())); copy) {
        sights = std::async(std::launch::async,
                            [copy = std::move(copy), lines = std::move(frame), lineHeight]() mutable {
                              return sightsOf(copy.get(), std::move(lines), lineHeight, true);
                            });
      }
    }
    ChosenModel chosen =
        choosePageModel(plan, options.languageCorrection, api.get(), image.get(), dpi, boxes, square);
    const std::string& pageModel = chosen.languages;
    if (!pageModel.empty() && !chosen.api) {
      chosen.api = loadModel(pageModel, options.languageCorrection, err);
    }
    // The Latin models stay for the page's Latin runs, code and cells.
    std::unique_ptr<tesseract::TessBaseAPI> latin;
    if (chosen.api) {
      latin = std::move(api);
      api = std::move(chosen.api);
    }
    const bool eastAsianPage = latin != nullptr;
    // The Latin runs of an East Asian page are read again on both cores: a
    // second instance of the Latin models loads while the page is read.
    std::future<ModelPtr> latinAside;
    if (eastAsianPage) latinAside = loadAside(plan.primary, options.languageCorrection);
    Sights seen = sights.valid() ? sights.get()
                                 : sightsOf(image.get(), std::move(frame), lineHeight, eastAsianPage);
    // Across a grid's rules the page layout joins and splits the lines of
    // East Asian cells at will: such a page is read without its grids, each
    // cell alone. Latin cells it reads as well in place (measured), and
    // reading line by line would cost a third more time on a table.
    std::vector<PixelRect> cells;
    PixPtr rest;
    if (eastAsianPage) {
      cells = std::move(seen.cells);
      rest = std::move(seen.withoutGrids);
    }
    Pix* text = rest ? rest.get() : image.get();
    std::vector<Line> found;
    const int ground = seen.ground;
    PageLayout features = std::move(seen.features);
    // Between bands across the top or the bottom, the panes are laid out
    // apart but read whole: a pane cut out below a band read its narrow
    // column worse, and a band's line would be cut at the panes' edges.
    // A side bar's gutter that only shows under a bar is left to the
    // analysis: read whole for it, the side bar read worse than in the
    // panes of the edges down the whole page.
    const Panes panes = panesOf(features, false);
    features.lines.clear();
    // A Latin page is recognized on the layout already found: finding it
    // again cost a tenth to a fifth of the recognition.
    bool read = false;
    if (!panes.edges.empty() && panes.top == 0 && panes.bottom == 0) {
      read = recognizePanes(api.get(), text, dpi, panes.edges, &found);
      page->readIn = panes;
    } else if (layoutKept && !eastAsianPage ? api->Recognize(nullptr) == 0
                                            : recognize(api.get(), text, dpi)) {
      found = collectLines(api.get(), text);
      read = true;
    }
    if (!read) {
      *err = "text recognition failed on \"" + path + "\"";
      return false;
    }
    readUnreadInk(api.get(), text, &found);
    readDroppedWords(api.get(), text, dpi, &found);
    const size_t readBeforeCells = found.size();
    readCells(api.get(), image.get(), cells, lineHeight, &found);
    if (latin) rereadNarrowCellGlyphs(latin.get(), dpi, readBeforeCells, &found);
    dropInklessMarks(image.get(), &found);
    const ModelPtr latinSecond = latinAside.valid() ? latinAside.get() : nullptr;
    const LatinModels latins{latin.get(), latinSecond.get()};
    // On a Latin page, lines in another script are read by their own model.
    if (!eastAsianPage) {
      rereadWeakLines(plan.alternatives, options.languageCorrection, image.get(), dpi, &found);
    } else if (pageModel.starts_with("kor")) {
      rereadLatinLines(latins, image.get(), dpi, &found);
      rereadCodeSpans(latin.get(), api.get(), image.get(), dpi, lineHeight, cells, &found);
      std::string ignored;
      if (!chosen.korean) chosen.korean = loadModel("kor", options.languageCorrection, &ignored);
      if (chosen.korean) {
        rereadMisreadWords(chosen.korean.get(), latin.get(), image.get(), dpi, &found);
      }
    } else {
      rereadLatinSpans(latins, image.get(), dpi, lineHeight, cells, &found);
      rereadLatinOnlyLines(latins, image.get(), dpi, cells, &found);
    }
    page->image = std::move(image);
    page->dpi = dpi;
    page->lineHeight = lineHeight;
    page->lines = std::move(found);
    page->features = std::move(features);
    page->ground = ground;
    page->api = std::move(api);
    page->latin = std::move(latin);
    return true;
  }

  // The Latin models an East Asian page was read with besides its own, and
  // a second instance of them where one loaded.
  struct LatinModels {
    tesseract::TessBaseAPI* first;
    tesseract::TessBaseAPI* second;
  };

  static PixelRect twice(const PixelRect& box) {
    return {2 * box.left, 2 * box.top, 2 * box.right, 2 * box.bottom};
  }

  // What the pixels show besides the text, found once before anything is
  // read, on the layout's lines and words: the panes the page is read in
  // follow from them.
  struct Sights {
    PageLayout features;
    int ground = 255;  // the grey of the ground the text lies on
    // With `grids` asked for: the cells of the grids that rules draw, and
    // the image without them (null when it has none).
    std::vector<PixelRect> cells;
    PixPtr withoutGrids;
  };

  static Sights sightsOf(Pix* image, std::vector<LayoutLine> lines, int lineHeight, bool grids) {
    Sights seen;
    PageLayout& page = seen.features;
    page.width = pixGetWidth(image);
    page.height = pixGetHeight(image);
    page.lines = std::move(lines);
    seen.ground = findPageFeatures(image, &page);
    if (grids) seen.withoutGrids = withoutGrids(image, lineHeight, &seen.cells);
    return seen;
  }

  // The East Asian models set spaces beside full-width punctuation; the
  // analysis has used the lines' words, so only the texts handed on lose them.
  static void tidySpacing(DocumentContainer* document) {
    auto tidy = [](std::string* text) { *text = withoutSpacesByWidePunctuation(*text); };
    if (document->title) tidy(&document->title->transcript);
    for (TextElement& paragraph : document->paragraphs) tidy(&paragraph.transcript);
    for (ListElement& list : document->lists) {
      for (ListItem& item : list.items) tidy(&item.itemString);
    }
    for (TableElement& table : document->tables) {
      for (auto& row : table.rows) {
        for (TextElement& cell : row) tidy(&cell.transcript);
      }
    }
  }

  // The image with the grids that its rules draw blanked, and their cells;
  // null when it has none.
  static PixPtr withoutGrids(Pix* image, int lineHeight, std::vector<PixelRect>* cells) {
    std::vector<PixelRect> across, down;
    findRules(image, lineHeight, &across, &down);
    const std::vector<RuleGrid> grids = ruleGrids(across, down, std::max(3, lineHeight / 3));
    if (grids.empty()) return nullptr;
    PixPtr rest(pixCopy(nullptr, image));
    if (!rest) return nullptr;
    // The page's own grey: a blank of another would be a picture to the layout.
    const int ground = groundGrey(image);
    for (const RuleGrid& grid : grids) {
      // A box, or a card ruled between its rows, is no grid of cells.
      if (grid.xs.size() < 3 || grid.ys.size() < 3) continue;
      for (size_t r = 0; r + 1 < grid.ys.size(); ++r) {
        for (size_t c = 0; c + 1 < grid.xs.size(); ++c) {
          cells->push_back({grid.xs[c], grid.ys[r], grid.xs[c + 1], grid.ys[r + 1]});
        }
      }
      BOX* area = boxCreate(grid.xs.front(), grid.ys.front(), grid.xs.back() - grid.xs.front(),
                            grid.ys.back() - grid.ys.front());
      pixSetInRectArbitrary(rest.get(), area, ground);
      boxDestroy(&area);
    }
    return cells->empty() ? nullptr : std::move(rest);
  }

  // The share of the lines' width whose type fills its square.
  static double squareShare(const std::vector<PixelRect>& boxes, const std::vector<bool>& square) {
    long all = 0, filled = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      all += boxes[i].width();
      if (square[i]) filled += boxes[i].width();
    }
    return all > 0 ? static_cast<double>(filled) / all : 0.0;
  }

  // Whether the page's square type is worth a probe of its script.
  static bool needsProbe(const RecognitionPlan& plan, const std::vector<PixelRect>& boxes,
                         const std::vector<bool>& square) {
    return !plan.alternatives.empty() && squareShare(boxes, square) >= kLatinPage;
  }

  // The model an East Asian page is read with whole, since it reads the Latin
  // words between too; empty for a page the primary models read.
  // A model chosen for the page, with the instance that read the sample
  // when it was that model: loading it again would cost a tenth of a second.
  struct ChosenModel {
    std::string languages;  // none: the primary models read the page
    std::unique_ptr<tesseract::TessBaseAPI> api;
    // The Korean model alone, kept for a Korean page's words that the
    // English model beside it took.
    std::unique_ptr<tesseract::TessBaseAPI> korean;
  };

  ChosenModel choosePageModel(const RecognitionPlan& plan, bool correction,
                              tesseract::TessBaseAPI* primary, Pix* image, int dpi,
                              const std::vector<PixelRect>& boxes,
                              const std::vector<bool>& square) const {
    if (!needsProbe(plan, boxes, square)) return {};
    std::vector<PixelRect> squareLines;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (square[i]) squareLines.push_back(boxes[i]);
    }
    // A table row's line holds its Latin cells too: the square runs are
    // what tells the script.
    std::vector<PixelRect> sample = squareRuns(image, squareLines);
    if (sample.empty()) sample = squareLines;
    std::stable_sort(sample.begin(), sample.end(), [](const PixelRect& a, const PixelRect& b) {
      return a.width() > b.width();
    });
    sample.resize(std::min(sample.size(), kProbeLines));
    // A line's first sixteen or so characters tell its script as well as all of
    // them (on every page of the corpus, sixteen chose as thirty-two did), and
    // each model reads the sample: the rest costs seconds.
    for (PixelRect& box : sample) box.right = std::min(box.right, box.left + kSampleWidth * box.height());
    // Digits, capitals and bold type can look square too: what the primary
    // models read well is their own script.
    std::string text;
    // Every line of the sample: the widest square run of a Latin page may be
    // a row of icons, which the Latin models read as poorly as East Asian type.
    const float latin = readSample(primary, image, dpi, sample, &text);
    if (latin >= kReadWell) return {};
    return chooseEastAsianModel(plan, correction, image, dpi, sample);
  }

  // Reads the sample lines with the probe model and lets the language rules
  // choose; without a probe model the first alternative.
  ChosenModel chooseEastAsianModel(const RecognitionPlan& plan, bool correction, Pix* image,
                                   int dpi, const std::vector<PixelRect>& sample) const {
    if (sample.empty()) return {plan.alternatives.front(), nullptr, nullptr};
    std::string ignored;
    // Korean is told by its own model, which loads fast: it reads Korean
    // samples at 71-93 and the others at 50 or less, while the Japanese model
    // reads Korean at 22-57. Where it reads the sample surely, the Japanese
    // model is not needed.
    float korean = -1;
    ModelPtr koreanModel;
    KoreanProbe koreanProbe;
    if (std::find(plan.alternatives.begin(), plan.alternatives.end(), "kor") !=
        plan.alternatives.end()) {
      koreanProbe = probeKoreanAside(correction, image, dpi, sample);
    }
    auto koreanRead = [&] {
      if (!koreanProbe.done.valid()) return;
      std::tie(koreanModel, korean) = koreanProbe.done.get();
    };
    // A first line it reads surely ends its probe; on an unsure one, the
    // probe model reads the sample while the Korean one reads on.
    if (koreanProbe.firstLine.valid() && koreanProbe.firstLine.get() >= kSurelyKoreanLine) koreanRead();
    auto isKorean = [&] {
      return korean >= kSurelyKorean
                 ? std::optional<ChosenModel>(ChosenModel{
                       eastAsianModel(plan.alternatives, installed_, "", 0, korean), nullptr,
                       std::move(koreanModel)})
                 : std::nullopt;
    };
    if (std::optional<ChosenModel> chosen = isKorean()) return std::move(*chosen);
    std::optional<std::string> probe = probeModel(plan.alternatives);
    std::unique_ptr<tesseract::TessBaseAPI> api =
        probe ? loadModel(*probe, correction, &ignored) : nullptr;
    if (!api) {
      koreanRead();
      if (std::optional<ChosenModel> chosen = isKorean()) return std::move(*chosen);
      return {plan.alternatives.front(), nullptr, nullptr};
    }
    std::vector<std::string> chinese;
    for (const std::string& name : plan.alternatives) {
      if (name == "chi_sim" || name == "chi_tra") chinese.push_back(name);
    }
    std::string text;
    // The Chinese model a Chinese page is read with loads on the other core
    // while the probe model reads on (loading was a third of the probe's
    // time); a first line with kana is Japanese, which needs none.
    std::future<ModelPtr> firstChinese;
    auto loadChinese = [&](float, const std::string& firstLine) {
      const std::vector<char32_t> first = codePoints(firstLine);
      if (!chinese.empty() && std::none_of(first.begin(), first.end(), isKana)) {
        firstChinese = loadAside(chinese[0], correction);
      }
      return true;
    };
    const float confidence =
        readSampleStepwise(api.get(), image, dpi, sample, loadChinese, &text).value_or(0);
    koreanRead();
    if (std::optional<ChosenModel> chosen = isKorean()) return std::move(*chosen);
    koreanModel.reset();  // kept on, it would weigh on every other script's page
    const std::string chosen =
        eastAsianModel(plan.alternatives, installed_, text, confidence, korean);
    if (chosen != "chi_sim" && chosen != "chi_tra") {
      return {chosen, chosen == *probe ? std::move(api) : nullptr, nullptr};
    }
    api.reset();
    // Simplified or traditional: the model that reads the sample better.
    if (!firstChinese.valid()) firstChinese = loadAside(chinese[0], correction);
    if (chinese.size() < 2 || chosen != chinese[0]) {
      return {chosen, chosen == chinese[0] ? firstChinese.get() : nullptr, nullptr};
    }
    // The user's first choice keeps the page unless the other reads it clearly
    // better: both read most characters alike, and the confidences of a
    // simplified page were up to 4 apart, a traditional one 10 (measured).
    float scores[2];
    const std::string names[2] = {chinese[0], chinese[1]};
    ModelPtr models[2];
    std::future<ModelPtr> other;
    for (int k = 0; k < 2; ++k) {
      models[k] = k == 0        ? firstChinese.get()
                  : other.valid() ? other.get()
                                  : loadModel(names[k], correction, &ignored);
      // The other model reads on only while it may read the sample better;
      // a first line the first model reads less than surely and the other
      // will be asked: it loads while the first reads on.
      auto mayBeBetter = [&](float first, const std::string&) {
        if (k == 0 && first < kSurelyRead) other = loadAside(names[1], correction);
        return k == 0 || first >= scores[0];
      };
      scores[k] = models[k] ? readSampleStepwise(models[k].get(), image, dpi, sample, mayBeBetter,
                                                 &text)
                                  .value_or(0)
                            : -1;
      // Read that surely, the sample is in the first choice's script: the
      // simplified model read simplified pages at 76-93, a traditional one at 79.
      if (k == 0 && scores[0] >= kSurelyRead) return {chosen, std::move(models[0]), nullptr};
    }
    const int better = scores[1] > scores[0] + kClearlyBetter ? 1 : 0;
    return {names[better], std::move(models[better]), nullptr};
  }

  using ModelPtr = std::unique_ptr<tesseract::TessBaseAPI>;

  // The Korean model's reading of a page's sample, made on a thread of its
  // own: the confidence of its first line as soon as it is read, and the
  // model with the confidence of all it read (-1 where it did not load).
  struct KoreanProbe {
    std::future<float> firstLine;
    std::future<std::pair<ModelPtr, float>> done;
  };

  KoreanProbe probeKoreanAside(bool correction, Pix* image, int dpi,
                               const std::vector<PixelRect>& sample) const {
    auto first = std::make_shared<std::promise<float>>();
    KoreanProbe probe;
    probe.firstLine = first->get_future();
    // A Pix is no object to share between threads.
    probe.done = std::async(std::launch::async, [this, first, correction, dpi, sample,
                                                 copy = PixPtr(pixCopy(nullptr, image))] {
      omp_set_max_active_levels(0);
      std::string ignored, read;
      ModelPtr model;
      float korean = -1;
      bool told = false;
      // A Korean line it reads at 63-96, another script's at 69 or less
      // (measured): it reads on where the first line leaves it unsure, since
      // a Korean page's first line may read as poorly as another script's.
      auto unsure = [&](float line, const std::string&) {
        korean = line;
        first->set_value(line);
        told = true;
        return line < kSurelyKoreanLine;
      };
      std::optional<float> mean;
      try {
        if (copy) model = loadModel("kor", correction, &ignored);
        if (model) mean = readSampleStepwise(model.get(), copy.get(), dpi, sample, unsure, &read);
      } catch (...) {
        // Out of memory: the page waits on the first line still.
        if (!told) first->set_exception(std::current_exception());
        throw;
      }
      if (mean) korean = *mean;
      if (!told) first->set_value(korean);
      return std::pair<ModelPtr, float>(std::move(model), korean);
    });
    return probe;
  }

  // Loads `languages` on a thread of its own; null where it cannot.
  std::future<ModelPtr> loadAside(const std::string& languages, bool correction) const {
    return std::async(std::launch::async, [this, languages, correction]() -> ModelPtr {
      std::string ignored;
      return loadModel(languages, correction, &ignored);
    });
  }

  std::unique_ptr<tesseract::TessBaseAPI> loadModel(const std::string& languages,
                                                    bool correction, std::string* err) const {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Noise removal reassigns strokes of unknown scripts to neighbouring lines
    // as "diacritics", which corrupts the line boxes that CJK text is re-read in.
    std::vector<std::string> names = {"debug_file", "enable_noise_removal"};
    std::vector<std::string> values = {"/dev/null", "0"};
    if (!correction) {
      for (const char* dawg : {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                               "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"}) {
        names.push_back(dawg);
        values.push_back("0");
      }
    }
    if (api->Init(datapath_.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                  &names, &values, false) != 0) {
      *err = "cannot load the recognition data \"" + languages + "\" from " + datapath_;
      return nullptr;
    }
    return api;
  }

  // Whether the text is small enough that a 2x upscale reads it better: judged
  // from the layout's lines, before anything is read.
  static bool isSmallText(const std::vector<PixelRect>& lines, Pix* image) {
    if (lines.empty() || 4LL * pixGetWidth(image) * pixGetHeight(image) > kPixelBudget) {
      return false;
    }
    // The upper quartile: lines of digits or capitals alone (table cells)
    // lack descenders and look smaller than the type is.
    std::vector<int> heights;
    for (const PixelRect& line : lines) heights.push_back(line.height());
    const size_t quartile = heights.size() * 3 / 4;
    std::nth_element(heights.begin(), heights.begin() + quartile, heights.end());
    return heights[quartile] < kSmallLinePixels;
  }

  // Page segmentation can take a ruled table for a picture and read none of
  // it; its empty cells are then read one by one.
  void readEmptyCells(const Page& page, TableElement* table) const {
    Pix* image = page.image.get();
    PixPtr ink = inkOf(image);
    if (!ink) return;
    tesseract::TessBaseAPI* api = page.api.get();
    api->SetImage(image);
    api->SetSourceResolution(page.dpi);
    bool latinSet = false;  // the Latin models given this image
    for (auto& row : table->rows) {
      for (TextElement& cell : row) {
        if (!cell.transcript.empty()) continue;
        const PixelRect box = pixelsOf(cell.region, image);
        std::string text;
        for (const Line& line : readCell(api, image, ink.get(), box, page.lineHeight)) {
          if (isBlank(line.recognized.text)) continue;
          const std::string read = surerReading(page, line, &latinSet);
          text += (text.empty() ? "" : "\n") + read;
        }
        cell.transcript = text;
      }
    }
  }

  // East Asian tables grade with marks (○ △ ×), which the models read as
  // letters, kana or nothing: the cells of a short reading that hold one
  // such shape (see putCellMarks).
  static void readMarkCells(const Page& page, TableElement* table) {
    Pix* image = page.image.get();
    PixPtr ink;  // made for the first short cell
    CellMarks marks(table->rows.size());
    for (size_t r = 0; r < table->rows.size(); ++r) {
      for (const TextElement& cell : table->rows[r]) {
        std::optional<CellMark>& mark = marks[r].emplace_back();
        if (codePoints(cell.transcript).size() > kLongestMarkReading) continue;
        const PixelRect area = pixelsOf(cell.region, image);
        const PixelRect box{area.left + kRuleWidth, area.top + kRuleWidth,
                            area.right - kRuleWidth, area.bottom - kRuleWidth};
        if (!ink) ink = outlineInkOf(image);
        mark = markIn(ink.get(), box, page.lineHeight);
      }
    }
    putCellMarks(marks, page.lineHeight, table);
  }

  // A cell's value on an East Asian page ("'auto'", "[]") is often English,
  // which the East Asian model alone reads as Han characters: a line it reads
  // poorly is read by the Latin models too, the surer kept.
  static std::string surerReading(const Page& page, const Line& line, bool* latinSet) {
    if (!page.latin || line.recognized.confidence >= kSureSpan) return line.recognized.text;
    if (!*latinSet) {
      page.latin->SetImage(page.image.get());
      page.latin->SetSourceResolution(page.dpi);
      *latinSet = true;
    }
    std::string text;
    const float confidence = readLine(page.latin.get(), line.pixels, &text, false);
    return confidence > line.recognized.confidence ? text : line.recognized.text;
  }

  // Read alone, a short English line of a Korean page (a user name) often
  // comes out as Hangul and digits, though read with English too: its weak
  // lines are read by the Latin models as well, the surer reading kept.
  static void rereadLatinLines(const LatinModels& latin, Pix* image, int dpi,
                               std::vector<Line>* lines) {
    std::vector<Line*> weak;
    for (Line& line : *lines) {
      // Hangul the Korean model read poorly is Hangul still: the Latin
      // models read it as letters, sure of them.
      if (isWeak(line) && !squareType(image, {line.pixels}).front()) weak.push_back(&line);
    }
    const std::vector<Reading> readings =
        readApart(latin.first, latin.second, image, dpi, weak.size(),
                  [&](tesseract::TessBaseAPI* api, Pix*, size_t i) {
                    Reading reading;
                    reading.confidence =
                        readLine(api, textBox(*weak[i]), &reading.text, keepsMarker(*weak[i]));
                    return reading;
                  });
    for (size_t i = 0; i < weak.size(); ++i) {
      if (readings[i].confidence > weak[i]->recognized.confidence) takeReading(readings[i], weak[i]);
    }
  }

  // Whether `line`, outside `cells`, is a line of Latin text: past its
  // marker, no East Asian character, and no table row's cells set apart.
  static bool isLatinLine(const Line& line, const std::vector<PixelRect>& cells) {
    const bool marker = keepsMarker(line);
    // A bullet read as a wide mark ("。5.2.3"): the Latin models read it as
    // a letter.
    const std::vector<char32_t> start = codePoints(line.recognized.text.substr(0, 4));
    if (!marker && !start.empty() && start.front() >= 0x80 &&
        !u_isalnum(static_cast<UChar32>(start.front()))) {
      return false;
    }
    size_t characters = 0;
    for (size_t k = marker ? 1 : 0; k < line.words.size(); ++k) {
      const LayoutWord& word = line.words[k];
      // Read as one, a table row's cells would lose their columns.
      const bool apart = k > 0 && word.box.left - line.words[k - 1].box.right > line.pixels.height();
      if (apart || hasEastAsianScript(word.text)) return false;
      characters += word.text.size();
    }
    const PixelRect& box = line.pixels;
    return characters >= kLatinLineCharacters &&
           std::none_of(cells.begin(), cells.end(), [&](const PixelRect& cell) {
             return containsPoint(cell, box.midX(), box.midY());
           });
  }

  // The Chinese and Japanese models read a line of Latin text (a link, a
  // line of code) less well than the Latin models ("mo]i.standalone.]s"):
  // such a line is read by the Latin models too, and a clearly surer reading
  // kept.
  static void rereadLatinOnlyLines(const LatinModels& latin, Pix* image, int dpi,
                                   const std::vector<PixelRect>& cells,
                                   std::vector<Line>* lines) {
    std::vector<Line*> latinLines;
    for (Line& line : *lines) {
      if (isLatinLine(line, cells)) latinLines.push_back(&line);
    }
    const std::vector<Reading> readings =
        readApart(latin.first, latin.second, image, dpi, latinLines.size(),
                  [&](tesseract::TessBaseAPI* api, Pix*, size_t i) {
                    const Line& line = *latinLines[i];
                    Reading reading;
                    reading.confidence = readLine(api, textBox(line), &reading.text, keepsMarker(line));
                    return reading;
                  });
    for (size_t i = 0; i < latinLines.size(); ++i) {
      Line& line = *latinLines[i];
      const Reading& reading = readings[i];
      // The East Asian models drop dots and hyphens from Latin words
      // ("jaconvtoHebon") sure of them still: the same letters, read as
      // surely, come with the Latin models' marks.
      const bool surer = reading.confidence >= line.recognized.confidence + kClearlySurer ||
                         (reading.confidence >= line.recognized.confidence &&
                          sameLettersAndDigits(line.recognized.text, reading.text));
      if (surer && reading.confidence >= kPunctuatedSpan && !hasEastAsianScript(reading.text)) {
        takeReading(reading, &line);
      }
    }
  }

  // A cell that holds one figure or letter, narrower than a square, which
  // the East Asian model read as one Han or Hangul character ("5" as "回"):
  // the Latin models read it, and their reading stands where they are as
  // sure of it. `from`: the first of the cells' lines.
  static void rereadNarrowCellGlyphs(tesseract::TessBaseAPI* latin, int dpi, size_t from,
                                     std::vector<Line>* lines) {
    latin->SetSourceResolution(dpi);
    for (size_t i = from; i < lines->size(); ++i) {
      Line& line = (*lines)[i];
      const PixelRect& box = line.pixels;
      if (codePoints(line.recognized.text).size() != 1 || !isEastAsian(line.recognized.text) ||
          box.width() * 5 > box.height() * 4) {
        continue;
      }
      Reading reading;
      reading.confidence = readLine(latin, box, &reading.text, false);
      const bool one = reading.text.size() == 1 && std::isalnum(static_cast<unsigned char>(reading.text[0]));
      if (one && reading.confidence >= line.recognized.confidence) takeReading(reading, &line);
    }
  }

  // The code spans of `image` that lie in none of `cells` (grid cells were
  // read alone already), left to right.
  static std::vector<PixelRect> spansOutside(const std::vector<PixelRect>& cells, Pix* image,
                                             int lineHeight) {
    std::vector<PixelRect> spans = codeSpans(image, lineHeight);
    std::erase_if(spans, [&](const PixelRect& span) {
      return std::any_of(cells.begin(), cells.end(), [&](const PixelRect& cell) {
        return containsPoint(cell, span.midX(), span.midY());
      });
    });
    std::sort(spans.begin(), spans.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.left < b.left; });
    return spans;
  }

  // `box` cut to the inside of the grid cell that holds its centre, if one
  // does: a rule read with the text comes out as a bracket.
  static PixelRect insideCell(PixelRect box, const std::vector<PixelRect>& cells) {
    for (const PixelRect& cell : cells) {
      if (!containsPoint(cell, box.midX(), box.midY())) continue;
      box.left = std::max(box.left, cell.left + kRuleWidth);
      box.top = std::max(box.top, cell.top + kRuleWidth);
      box.right = std::min(box.right, cell.right - kRuleWidth);
      box.bottom = std::min(box.bottom, cell.bottom - kRuleWidth);
      break;
    }
    return box;
  }

  // The Chinese and Japanese models read the Latin code of a span in their
  // line but drop its hyphens and dots ("editorid", "citiesjson"): spans
  // whose words hold no East Asian character are read by the Latin models.
  static void rereadLatinSpans(const LatinModels& latin, Pix* image, int dpi, int lineHeight,
                               const std::vector<PixelRect>& cells, std::vector<Line>* lines) {
    std::vector<LatinSpan> found = latinSpans(spansOutside(cells, image, lineHeight), lines);
    const std::vector<Reading> readings =
        readApart(latin.first, latin.second, image, dpi, found.size(),
                  [&](tesseract::TessBaseAPI* api, Pix* pix, size_t i) {
                    const LatinSpan& span = found[i];
                    Reading reading;
                    api->SetSourceResolution(dpi);
                    // Enlarged, a code span's tinted edge blurs into its letters.
                    const int typeHeight = span.tinted ? kReadWellHeight : span.line->pixels.height();
                    reading.confidence = readEnlarged(api, pix, insideCell(span.readBox, cells),
                                                      typeHeight, &reading.text);
                    return reading;
                  });
    for (size_t i = 0; i < found.size(); ++i) {
      const LatinSpan& span = found[i];
      const Reading& reading = readings[i];
      // Less sure, it may still give back the dots and hyphens alone.
      const bool sure = reading.confidence >= kSureSpan ||
                        (reading.confidence >= kPunctuatedSpan &&
                         sameLettersAndDigits(textOf(span), reading.text));
      if (sure && isAscii(reading.text)) putSpan(span, reading);
    }
  }

  // Inline code on a Korean page is mostly English. Read in its line by the
  // Korean and English models together, it comes out as digits and jamo
  // ("isLeapMonth" as "15ㄴ680001대"); read alone, it comes out right. A line
  // whose English spans were misread is read again with them painted over,
  // and each span's own reading put in.
  static void rereadCodeSpans(tesseract::TessBaseAPI* latin, tesseract::TessBaseAPI* page,
                              Pix* image, int dpi, int lineHeight,
                              const std::vector<PixelRect>& cells, std::vector<Line>* lines) {
    const std::vector<PixelRect> spans = spansOutside(cells, image, lineHeight);
    if (spans.empty()) return;
    page->SetImage(image);
    page->SetSourceResolution(dpi);
    latin->SetImage(image);
    latin->SetSourceResolution(dpi);
    auto readAlone = [&](const PixelRect& span) {
      Reading reading;
      reading.confidence = readSpan(page, span, &reading.text);
      if (reading.confidence >= kSureSpan) return reading;
      Reading other;
      other.confidence = readSpan(latin, span, &other.text);
      return other.confidence > reading.confidence ? other : reading;
    };
    std::vector<SpansOfLine> misread;
    for (Line& line : *lines) {
      SpansOfLine found{&line, {}, {}};
      for (const PixelRect& span : spans) {
        if (!inRowOf(line.pixels, span) || !mayBeMisreadCode(line, span)) continue;
        Reading reading = readAlone(span);
        // Code that holds Hangul reads no better alone.
        if (reading.confidence < kSureSpan || !isAscii(reading.text) ||
            line.recognized.text.find(reading.text) != std::string::npos) {
          continue;
        }
        found.spans.push_back(span);
        found.readings.push_back(std::move(reading));
      }
      if (!found.spans.empty()) misread.push_back(std::move(found));
    }
    readAroundSpans(page, image, misread, lines);
  }

  // Lines the primary models read poorly are probably in another script:
  // the alternative model that reads a sample of them best reads them all.
  void rereadWeakLines(const std::vector<std::string>& alternatives, bool correction, Pix* image,
                       int dpi, std::vector<Line>* lines) const {
    // On a page of Latin type, code, tables and small print are read poorly
    // too; there only lines set in square type are worth another model.
    std::vector<PixelRect> boxes;
    for (const Line& line : *lines) boxes.push_back(line.pixels);
    const std::vector<bool> square = squareType(image, boxes);
    // Type that fills its box is square type only at full height and a few
    // characters wide: a lower-case word without ascenders ("name") or a
    // closing "})" in code fills its box too.
    const int typical = typicalHeight(boxes);
    std::vector<Line*> weak;
    for (size_t i = 0; i < lines->size(); ++i) {
      const PixelRect& box = boxes[i];
      const bool squareText = square[i] && box.height() * 10 >= typical * 7 &&
                              box.width() >= 2 * box.height();
      if (isWeak((*lines)[i]) && squareText) weak.push_back(&(*lines)[i]);
    }
    if (weak.empty() || alternatives.empty()) return;
    std::vector<Line*> probe = weak;
    std::stable_sort(probe.begin(), probe.end(), [](const Line* a, const Line* b) {
      return a->pixels.right - a->pixels.left > b->pixels.right - b->pixels.left;
    });
    probe.resize(std::min(probe.size(), kProbeLines));
    std::unique_ptr<tesseract::TessBaseAPI> best;
    std::vector<Reading> bestReadings;
    float bestScore = -1;
    for (const std::string& name : alternatives) {
      std::string ignored;
      std::unique_ptr<tesseract::TessBaseAPI> api = loadModel(name, correction, &ignored);
      if (!api) continue;
      api->SetImage(image);
      api->SetSourceResolution(dpi);
      std::vector<Reading> readings(probe.size());
      float score = 0;
      for (size_t i = 0; i < probe.size(); ++i) {
        readings[i].confidence = readLine(api.get(), textBox(*probe[i]), &readings[i].text,
                                          keepsMarker(*probe[i]));
        score += readings[i].confidence;
      }
      // A model that loses is freed at once: at most two are held besides the primary.
      if (score > bestScore) {
        bestScore = score;
        best = std::move(api);
        bestReadings = std::move(readings);
      }
    }
    if (!best) return;
    for (Line* line : weak) {
      Reading reading;
      auto probed = std::find(probe.begin(), probe.end(), line);
      if (probed != probe.end()) {
        reading = bestReadings[probed - probe.begin()];
      } else {
        reading.confidence = readLine(best.get(), textBox(*line), &reading.text, keepsMarker(*line));
      }
      // Another script's model reads Latin too, but is only believed for its own script.
      if (reading.confidence > line->recognized.confidence && hasEastAsianScript(reading.text)) {
        takeReading(reading, line);
      }
    }
  }

  std::string datapath_;
  std::vector<std::string> installed_;
};

}  // namespace

std::unique_ptr<RecognitionEngine> makeTesseractEngine() {
  return std::make_unique<TesseractEngine>();
}

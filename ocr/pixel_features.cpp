#include "pixel_features.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <leptonica/allheaders.h>
#include <unicode/uchar.h>

#include "leptonica_image.h"
#include "scripts.h"

namespace {

// The two most common greys, each with its share of the pixels: the page's
// ground, and on a page of cards or with a side bar, perhaps another.
struct Greys {
  int first = 255;
  int second = -1;  // none when no other grey covers a fifth of the page
};

// How many pixels of `grey` hold each value, sampled on a coarse grid.
std::vector<float> greyCounts(Pix* grey) {
  std::vector<float> counts(256);
  NUMA* histogram = pixGetGrayHistogram(grey, std::max(1, pixGetWidth(grey) / 400));
  if (!histogram) return counts;
  for (int v = 0; v < 256; ++v) numaGetFValue(histogram, v, &counts[v]);
  numaDestroy(&histogram);
  return counts;
}

// The commonest greys of a histogram (`counts`, greyCounts').
Greys commonGreys(const std::vector<float>& counts) {
  Greys found;
  float total = 0;
  for (float n : counts) total += n;
  if (total <= 0) return found;
  auto band = [&](int v) {
    float sum = 0;
    for (int d = -2; d <= 2; ++d) sum += v + d >= 0 && v + d < 256 ? counts[v + d] : 0;
    return sum;
  };
  found.first = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  int second = -1;
  for (int v = 0; v < 256; ++v) {
    if (std::abs(v - found.first) > 4 && (second < 0 || counts[v] > counts[second])) second = v;
  }
  if (second >= 0 && band(second) * 5 >= total) found.second = second;
  return found;
}

Greys commonGreys(Pix* grey) { return commonGreys(greyCounts(grey)); }

// Ink is well darker than the ground: antialiased edges of text count half.
constexpr int kInkContrast = 70;
// Bullets are small: their thin antialiased outlines need a lighter cut to stay closed.
constexpr int kGlyphContrast = 40;
// A filled glyph covering this share of its span is a square (1.0), else a
// disc (0.79; measured 0.84-0.88 on discs 4 to 7 px wide).
constexpr double kSquareFill = 0.93;
// Rules and borders are often a light grey, far lighter than text, and
// darker than any tint.
constexpr int kRuleContrast = 15;
// Han, kana and Hangul lines have a dense band of at least this share of
// their height (measured 85-100 %); mixed-case Latin lines 50-70 %.
constexpr int kSquareBand = 80;
// A table row's fill is at most this many lines tall.
constexpr int kRowLines = 3;
// Panels are tinted only slightly: a code block on white is 248 against 255.
constexpr int kPanelContrast = 3;

int medianLineHeight(const PageLayout& page) {
  std::vector<int> heights;
  for (const LayoutLine& line : page.lines) heights.push_back(line.box.height());
  if (heights.empty()) return 16;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return std::max(8, heights[heights.size() / 2]);
}

// The boxes of the connected components of `binary`.
std::vector<PixelRect> componentBoxes(Pix* binary) {
  std::vector<PixelRect> found;
  BOXA* boxes = binary ? pixConnCompBB(binary, 8) : nullptr;
  if (!boxes) return found;
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) == 0) found.push_back({x, y, x + w, y + h});
  }
  boxaDestroy(&boxes);
  return found;
}

// The boxes of the dark runs at least `length` long one way and at most
// `thickness` the other, found by opening the binary image with a line. A
// rule that runs into a filled header row or a tinted cell merges with it:
// the parts thicker than a rule are taken out, so that the rest of the rule
// stays one. Those thick parts go to `fills` when asked for.
std::vector<PixelRect> rulings(Pix* binary, int length, int thickness, bool horizontal,
                               std::vector<PixelRect>* fills = nullptr) {
  std::vector<PixelRect> found;
  PixPtr opened(horizontal ? pixOpenBrick(nullptr, binary, length, 1)
                           : pixOpenBrick(nullptr, binary, 1, length));
  if (!opened) return found;
  PixPtr thick(horizontal ? pixOpenBrick(nullptr, opened.get(), 1, thickness + 1)
                          : pixOpenBrick(nullptr, opened.get(), thickness + 1, 1));
  if (!thick) return found;
  PixPtr thin(pixSubtract(nullptr, opened.get(), thick.get()));
  // Inside a dark block, the ground between light letters (a side bar's
  // name in large type) is no rule.
  PixPtr solid(pixOpenBrick(nullptr, binary, thickness + 1, thickness + 1));
  const std::vector<PixelRect> blocks = componentBoxes(solid.get());
  for (const PixelRect& r : componentBoxes(thin.get())) {
    const bool along = (horizontal ? r.width() : r.height()) >= length;
    const bool inBlock = std::any_of(blocks.begin(), blocks.end(),
                                     [&](const PixelRect& block) { return containsBox(block, r); });
    if (along && !inBlock && (horizontal ? r.height() : r.width()) <= thickness) found.push_back(r);
  }
  if (fills) *fills = componentBoxes(thick.get());
  return found;
}

// A row of a grid filled dark (a header, a tinted row) hides the column
// rules that cross it, which end at its edges. Where three or more end on
// one side (a column rule besides a box's two sides), the fill is the
// grid's: its edges bound its row as rules, and the column rules of that
// side run on through it. A tinted band in a box, or one no rule meets,
// stays a band; a divider that ends on it from a bar above draws no column.
void fillGridRow(const PixelRect& fill, std::vector<PixelRect>* horizontal,
                 std::vector<PixelRect>* vertical) {
  constexpr int kSlack = 2;
  constexpr size_t kColumnRules = 3;
  std::vector<PixelRect*> above, below;
  for (PixelRect& rule : *vertical) {
    if (rule.midX() < fill.left || rule.midX() >= fill.right) continue;
    if (std::abs(rule.bottom - fill.top) <= kSlack) above.push_back(&rule);
    if (std::abs(rule.top - fill.bottom) <= kSlack) below.push_back(&rule);
  }
  if (above.size() < kColumnRules && below.size() < kColumnRules) return;
  if (above.size() >= kColumnRules) {
    for (PixelRect* rule : above) rule->bottom = fill.bottom;
  }
  if (below.size() >= kColumnRules) {
    for (PixelRect* rule : below) rule->top = fill.top;
  }
  horizontal->push_back({fill.left, fill.top, fill.right, fill.top + 1});
  horizontal->push_back({fill.left, fill.bottom - 1, fill.right, fill.bottom});
}

// `typical` is the usual line height: a rule is longer than the strokes of
// large type, and a table's vertical rule spans at least a row. A grid's
// rows filled dark are no taller than `rowHeight`.
void rulesAt(Pix* grey, int threshold, int typical, int rowHeight,
             std::vector<PixelRect>* horizontal, std::vector<PixelRect>* vertical) {
  PixPtr binary(pixThresholdToBinary(grey, threshold));
  if (!binary) return;
  const int width = pixGetWidth(grey), height = pixGetHeight(grey);
  const int thickness = std::max(4, std::min(width, height) / 150);
  std::vector<PixelRect> fills;
  // Rules run across several words; letters are far shorter.
  *horizontal =
      rulings(binary.get(), std::max({40, width / 20, 3 * typical}), thickness, true, &fills);
  // The bar drawn before a heading or a quotation is a third of a line wide.
  *vertical = rulings(binary.get(), std::max({24, height / 30, 2 * typical}),
                      std::max(thickness, typical / 3), false);
  // A bar from one side of the window to the other (a title or tool bar) is
  // the window's own, whatever rules end on it: its panes' edges.
  for (const PixelRect& fill : fills) {
    const bool bar = fill.left <= thickness && fill.right >= width - thickness;
    if (!bar && fill.height() <= rowHeight) fillGridRow(fill, horizontal, vertical);
  }
}

// The commonest grey of `grey` inside `box`: a panel's tint, which its text
// leaves the most of.
int commonGreyIn(Pix* grey, const PixelRect& box) {
  BOX* clip = boxCreate(box.left, box.top, box.width(), box.height());
  PixPtr part(clip ? pixClipRectangle(grey, clip, nullptr) : nullptr);
  boxDestroy(&clip);
  return part ? commonGreys(part.get()).first : 0;
}

// Regions of another ground than the page's, at least `size` across both
// ways: opening the mask of off-ground pixels with a square that size wipes
// out text strokes and keeps solid areas (a panel's text is off-ground too).
std::vector<Panel> findPanels(Pix* grey, int ground, int size, long long* largest) {
  std::vector<Panel> panels;
  *largest = 0;
  PixPtr offGround(pixGenerateMaskByBand(grey, std::max(0, ground - kPanelContrast + 1),
                                         std::min(255, ground + kPanelContrast - 1), 0, 0));
  if (!offGround) return panels;
  PixPtr opened(pixOpenBrick(nullptr, offGround.get(), size, size));
  if (!opened) return panels;
  BOXA* boxes = pixConnCompBB(opened.get(), 4);
  if (!boxes) return panels;
  const long long page = static_cast<long long>(pixGetWidth(grey)) * pixGetHeight(grey);
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) != 0) continue;
    *largest = std::max(*largest, static_cast<long long>(w) * h);
    // A ground that fills most of the image is the page's own, shaded.
    if (static_cast<long long>(w) * h * 2 > page) continue;
    const PixelRect box{x, y, x + w, y + h};
    panels.push_back({box, commonGreyIn(grey, box) > ground});
  }
  boxaDestroy(&boxes);
  std::sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) {
    return a.box.top != b.box.top ? a.box.top < b.box.top : a.box.left < b.box.left;
  });
  return panels;
}

// The stroke width of the ink in `box`: its area over half its outline (a
// stroke of width w and length l has area wl and an outline of about 2l),
// so long horizontal strokes of Han characters count as thin as they are.
float strokeIn(Pix* ink, const PixelRect& box) {
  const l_uint32* data = pixGetData(ink);
  const int wpl = pixGetWpl(ink);
  const int left = std::max(0, box.left), top = std::max(0, box.top);
  const int right = std::min(box.right, static_cast<int>(pixGetWidth(ink)));
  const int bottom = std::min(box.bottom, static_cast<int>(pixGetHeight(ink)));
  long on = 0, edges = 0;
  for (int y = top; y < bottom; ++y) {
    const l_uint32* row = data + static_cast<long>(y) * wpl;
    const l_uint32* above = y > top ? row - wpl : nullptr;
    bool previous = false;
    for (int x = left; x < right; ++x) {
      const bool bit = GET_DATA_BIT(row, x);
      on += bit;
      edges += bit != previous;
      edges += above ? bit != static_cast<bool>(GET_DATA_BIT(above, x)) : bit;
      previous = bit;
    }
    edges += previous;
  }
  return edges ? 2.0f * on / edges : 0.0f;
}

// The height of the dense band of the ink in `box`, the rows where most
// letters have ink: the x-height of Latin type, the full height of Han, kana
// and Hangul, which fill their square. Rows that are nearly all ink are
// underlines or strike-throughs, not letters.
int xHeightIn(Pix* ink, const PixelRect& box) {
  const int left = std::max(0, box.left), top = std::max(0, box.top);
  const int right = std::min(box.right, static_cast<int>(pixGetWidth(ink)));
  const int bottom = std::min(box.bottom, static_cast<int>(pixGetHeight(ink)));
  std::vector<int> counts;
  for (int y = top; y < bottom; ++y) {
    const l_uint32* row = pixGetData(ink) + static_cast<long>(y) * pixGetWpl(ink);
    int count = 0;
    for (int x = left; x < right; ++x) count += GET_DATA_BIT(row, x);
    counts.push_back(count * 10 > (right - left) * 9 ? 0 : count);
  }
  const int peak = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
  // A one-row dip (the middle of a serif face's stems) does not end the band.
  int best = 0, run = 0, dips = 0;
  for (int count : counts) {
    if (peak > 0 && count * 5 >= peak * 2) {
      run += 1 + dips;
      dips = 0;
    } else if (run > 0 && dips == 0) {
      dips = 1;
    } else {
      run = dips = 0;
    }
    best = std::max(best, run);
  }
  return best;
}

struct Component {
  PixelRect box;
  InkMask mask;
};

InkMask maskOf(Pix* pix) {
  InkMask mask;
  mask.width = pixGetWidth(pix);
  mask.height = pixGetHeight(pix);
  mask.on.resize(static_cast<size_t>(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    const l_uint32* row = pixGetData(pix) + static_cast<long>(y) * pixGetWpl(pix);
    for (int x = 0; x < mask.width; ++x) mask.on[static_cast<size_t>(y) * mask.width + x] = GET_DATA_BIT(row, x);
  }
  return mask;
}

// The connected shapes of `ink` inside `area`, in page pixels, left to right.
std::vector<Component> componentsIn(Pix* ink, const PixelRect& area) {
  std::vector<Component> found;
  BOX* clipBox = boxCreate(area.left, area.top, area.width(), area.height());
  PixPtr clip(pixClipRectangle(ink, clipBox, nullptr));
  boxDestroy(&clipBox);
  if (!clip) return found;
  PIXA* shapes = nullptr;
  BOXA* boxes = pixConnComp(clip.get(), &shapes, 8);
  if (!boxes || !shapes) {
    boxaDestroy(&boxes);
    pixaDestroy(&shapes);
    return found;
  }
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) != 0) continue;
    PixPtr shape(pixaGetPix(shapes, i, L_CLONE));
    if (!shape) continue;
    found.push_back({{area.left + x, area.top + y, area.left + x + w, area.top + y + h},
                     maskOf(shape.get())});
  }
  boxaDestroy(&boxes);
  pixaDestroy(&shapes);
  std::sort(found.begin(), found.end(),
            [](const Component& a, const Component& b) { return a.box.left < b.box.left; });
  return found;
}

// How much of the square its widest row and tallest column span a filled
// glyph covers, counting each pixel by its share of the glyph's darkness: a
// square fills it whole, a disc a quarter less (pi / 4), however small they
// are drawn and wherever they fall on the pixel grid.
double greyFill(Pix* grey, const PixelRect& box, int ground) {
  const PixelRect around{std::max(0, box.left - 1), std::max(0, box.top - 1),
                         std::min(static_cast<int>(pixGetWidth(grey)), box.right + 1),
                         std::min(static_cast<int>(pixGetHeight(grey)), box.bottom + 1)};
  const double depth = ground - darkestIn(grey, around);
  if (depth <= 0) return 0;
  std::vector<double> rows(around.height()), columns(around.width());
  double all = 0;
  for (int y = around.top; y < around.bottom; ++y) {
    for (int x = around.left; x < around.right; ++x) {
      l_uint32 value = static_cast<l_uint32>(ground);
      pixGetPixel(grey, x, y, &value);
      const double share = std::clamp((ground - static_cast<double>(value)) / depth, 0.0, 1.0);
      rows[y - around.top] += share;
      columns[x - around.left] += share;
      all += share;
    }
  }
  const double span = *std::max_element(rows.begin(), rows.end()) *
                      *std::max_element(columns.begin(), columns.end());
  return span > 0 ? all / span : 0;
}

// A bullet is the first shape of the line, mid-height, alone in its column
// of the line and set apart from the text after it.
// `typical` is the page's usual line height: a line without descenders is
// shorter than its type.
std::optional<Glyph> glyphOf(Pix* grey, int ground, Pix* ink, const LayoutLine& line,
                             int typical) {
  const int h = line.box.height();
  if (h < 6) return std::nullopt;
  // A little above and below the line: a task list's box may stand out of
  // the line's box, and a shape cut off there is no box.
  const PixelRect strip{std::max(0, line.box.left - 5 * h / 2), std::max(0, line.box.top - h / 4),
                        std::min(static_cast<int>(pixGetWidth(ink)), line.box.left + 2 * h),
                        std::min(static_cast<int>(pixGetHeight(ink)), line.box.bottom + h / 4)};
  if (strip.width() <= 0 || strip.height() <= 0) return std::nullopt;
  std::vector<Component> shapes = componentsIn(ink, strip);
  // A bar down the side of a chosen row's highlight, cut off by the strip,
  // stands before the bullet and is none.
  std::erase_if(shapes, [&](const Component& c) {
    return c.box.midY() < line.box.top || c.box.midY() >= line.box.bottom ||
           (c.box.top <= strip.top && c.box.bottom >= strip.bottom && c.box.width() * 3 < h);
  });
  const Component* first = nullptr;
  for (const Component& c : shapes) {
    if (c.box.width() * c.box.height() >= 2) {
      first = &c;
      break;
    }
  }
  if (!first) return std::nullopt;
  const PixelRect& g = first->box;
  const int midY = (g.top + g.bottom) / 2;
  if (midY < line.box.top + 3 * h / 10 || midY > line.box.bottom - h / 8) return std::nullopt;
  int gap = h;  // to the text after it
  bool marked = false;  // a tick or a dot inside it
  for (const Component& c : shapes) {
    if (&c == first) continue;
    if (containsBox(g, c.box)) {
      marked = true;
    } else if (c.box.left <= g.right && c.box.right >= g.left) {
      return std::nullopt;  // a dot over a letter
    }
    if (c.box.left > g.right) gap = std::min(gap, c.box.left - g.right);
  }
  if (gap < h / 4) return std::nullopt;  // glued to text
  std::optional<GlyphShape> shape = glyphShapeOf(first->mask, std::max(h, typical));
  if (!shape) return std::nullopt;
  // A ticked box whose tick stands apart from its border, or a chosen
  // option's ring with its dot; any other shape with a part inside it is a
  // letter or a character (回).
  if (marked) {
    if (*shape == GlyphShape::checkbox) shape = GlyphShape::checkedBox;
    if (*shape != GlyphShape::checkedBox && *shape != GlyphShape::circle) return std::nullopt;
  }
  if (*shape == GlyphShape::disc || *shape == GlyphShape::square) {
    // The cut that keeps thin outlines closed fills a small disc's corners,
    // and leaves a square set off the grid with a corner open.
    shape = greyFill(grey, g, ground) >= kSquareFill ? GlyphShape::square : GlyphShape::disc;
  }
  // A bullet is smaller than the letters; an "o", or an "a" whose bowl the
  // cut filled, as large, but a word space from the next word, not the half
  // line a list sets its text off by. A task list's box stands off a third
  // of a line at least, further than a Han character's box (口) does.
  const bool box = *shape == GlyphShape::checkbox || *shape == GlyphShape::checkedBox;
  if (line.xHeight > 0 && std::max(g.width(), g.height()) * 20 > line.xHeight * 19 &&
      (box ? gap * 3 < h : gap * 2 < h)) {
    return std::nullopt;
  }
  return Glyph{*shape, g};
}


// The ground is the grey that the panels lie on. Where a second grey is
// common too (cards on a page, a side bar), the page's is the one whose
// off-ground areas are smallest: cards on the page, not the page around cards.
int groundOf(Pix* grey, int size, std::vector<Panel>* panels) {
  const Greys greys = commonGreys(grey);
  long long largest = 0;
  *panels = findPanels(grey, greys.first, size, &largest);
  if (greys.second < 0) return greys.first;
  long long otherLargest = 0;
  std::vector<Panel> other = findPanels(grey, greys.second, size, &otherLargest);
  if (otherLargest >= largest) return greys.first;
  *panels = std::move(other);
  return greys.second;
}

}  // namespace

namespace {

// An empty middle inside a ring closed on all four sides: ◦ and □, not "c" or "e".
bool isRing(const InkMask& mask) {
  const int cx = mask.width / 2, cy = mask.height / 2;
  auto rowHas = [&](int y, int from, int to) {
    for (int x = from; x < to; ++x) if (mask.at(x, y)) return true;
    return false;
  };
  auto columnHas = [&](int x, int from, int to) {
    for (int y = from; y < to; ++y) if (mask.at(x, y)) return true;
    return false;
  };
  return !mask.at(cx, cy) && rowHas(cy, 0, cx) && rowHas(cy, cx + 1, mask.width) &&
         columnHas(cx, 0, cy) && columnHas(cx, cy + 1, mask.height);
}

// How many of the cells of row `y` (or column `x`) from `from` to `to` hold ink.
int inkInRow(const InkMask& mask, int y, int from, int to) {
  int n = 0;
  for (int x = std::max(0, from); x < std::min(mask.width, to); ++x) n += mask.at(x, y);
  return n;
}

int inkInColumn(const InkMask& mask, int x, int from, int to) {
  int n = 0;
  for (int y = std::max(0, from); y < std::min(mask.height, to); ++y) n += mask.at(x, y);
  return n;
}

// A task list's box: square, with straight sides (ink along each edge for
// most of its length, where a round letter's curve leaves it); empty in its
// middle, or ticked.
std::optional<GlyphShape> boxShapeOf(const InkMask& mask) {
  const int w = mask.width, h = mask.height;
  if (w * 5 < h * 4 || w * 4 > h * 5 || w < 8) return std::nullopt;
  // Rounded corners leave the ends of each side; its middle three fifths
  // are straight.
  int straight = 0, sides = 0;
  for (int y = h / 5; y < h - h / 5; ++y, sides += 2) {
    straight += inkInRow(mask, y, 0, 2) > 0;
    straight += inkInRow(mask, y, w - 2, w) > 0;
  }
  for (int x = w / 5; x < w - w / 5; ++x, sides += 2) {
    straight += inkInColumn(mask, x, 0, 2) > 0;
    straight += inkInColumn(mask, x, h - 2, h) > 0;
  }
  if (straight * 10 < sides * 9) return std::nullopt;
  // The middle half, inside the border.
  int inside = 0;
  for (int y = h / 4; y < h - h / 4; ++y) inside += inkInRow(mask, y, w / 4, w - w / 4);
  return inside == 0 ? GlyphShape::checkbox : GlyphShape::checkedBox;
}

// A triangle pointing right: full height at its left edge, a point at its right.
bool isTriangle(const InkMask& mask, double fill) {
  const int w = mask.width, h = mask.height;
  int leftRun = 0, rightRun = 0;
  for (int y = 0; y < h; ++y) {
    leftRun += mask.at(0, y) || (w > 1 && mask.at(1, y));
    rightRun += mask.at(w - 1, y);
  }
  return fill >= 0.4 && fill <= 0.62 && mask.at(0, 0) && mask.at(0, h - 1) &&
         leftRun * 10 >= h * 8 && rightRun * 10 <= h * 4;
}

// A triangle pointing down: full width along its top, a point at its foot,
// and half as wide halfway down, where a "T" is as narrow as its stem.
bool isTriangleDown(const InkMask& mask, double fill) {
  const int w = mask.width, h = mask.height;
  int topRun = 0, bottomRun = 0, middleRun = 0;
  for (int x = 0; x < w; ++x) {
    topRun += mask.at(x, 0) || (h > 1 && mask.at(x, 1));
    bottomRun += mask.at(x, h - 1);
    middleRun += mask.at(x, h / 2);
  }
  return fill >= 0.4 && fill <= 0.62 && mask.at(0, 0) && mask.at(w - 1, 0) &&
         topRun * 10 >= w * 8 && bottomRun * 10 <= w * 4 && middleRun * 10 >= w * 3 &&
         middleRun * 4 <= w * 3;
}

}  // namespace

std::optional<GlyphShape> glyphShapeOf(const InkMask& mask, int lineHeight) {
  const int w = mask.width, h = mask.height;
  if (w <= 0 || h <= 0 || static_cast<int>(mask.on.size()) != w * h) return std::nullopt;
  const int largest = std::max(w, h);
  if (largest * 20 >= lineHeight * 13 && largest * 10 <= lineHeight * 13) {
    if (std::optional<GlyphShape> box = boxShapeOf(mask)) return box;
  }
  // A tree's expander may stand as high as three quarters of the line; a
  // bullet is smaller.
  if (largest * 4 > lineHeight * 3 || largest * 5 < lineHeight) return std::nullopt;
  const bool bulletSized = largest * 10 <= lineHeight * 6;
  long on = 0;
  for (std::uint8_t bit : mask.on) on += bit != 0;
  const double fill = static_cast<double>(on) / (w * h);
  if (bulletSized && w >= 2 * h && h * 5 <= std::max(15, lineHeight) && fill >= 0.7) {
    return GlyphShape::dash;
  }
  const bool squarish = w * 10 >= h * 7 && w * 10 <= h * 14;
  if (!bulletSized || !squarish) {
    // A triangle's base may be half again as long as its height, its point's
    // antialiased pixels being light.
    if (w * 10 < h * 6 || w * 10 > h * 16) return std::nullopt;
    if (isTriangle(mask, fill)) return GlyphShape::triangle;
    if (isTriangleDown(mask, fill)) return GlyphShape::triangleDown;
    return std::nullopt;
  }
  const int cornersOn =
      mask.at(0, 0) + mask.at(w - 1, 0) + mask.at(0, h - 1) + mask.at(w - 1, h - 1);
  const bool corners = cornersOn == 4;
  if (isRing(mask)) return corners ? GlyphShape::hollowSquare : GlyphShape::circle;
  // A small square set off the pixel grid has a faint rim on one side, whose
  // corner pixel may fall below the cut; a disc leaves all four corners empty.
  const bool square = (corners && fill >= 0.85) || (cornersOn >= 3 && fill >= 0.93);
  if (fill >= 0.62) return square ? GlyphShape::square : GlyphShape::disc;
  if (isTriangle(mask, fill)) return GlyphShape::triangle;
  if (isTriangleDown(mask, fill)) return GlyphShape::triangleDown;
  return std::nullopt;
}

namespace {

// The width of row `y`'s ink, from its first inked cell to its last.
int rowSpan(const InkMask& mask, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < mask.width; ++x) {
    if (!mask.at(x, y)) continue;
    if (first < 0) first = x;
    last = x;
  }
  return first < 0 ? 0 : last - first + 1;
}

// Two strokes crossing in the middle: ink at the centre and near each
// corner, none at the middle of the edges.
bool isCross(const InkMask& mask) {
  const int w = mask.width, h = mask.height, cx = w / 2, cy = h / 2;
  const int qx = std::max(1, w / 4), qy = std::max(1, h / 4);
  auto cornerInked = [&](int x0, int y0) {
    for (int y = y0; y < y0 + qy; ++y) {
      if (inkInRow(mask, y, x0, x0 + qx) > 0) return true;
    }
    return false;
  };
  const bool centre = inkInRow(mask, cy, cx - 1, cx + 2) > 0;
  const bool edgesBlank =
      inkInColumn(mask, cx, 0, qy) == 0 && inkInColumn(mask, cx, h - qy, h) == 0 &&
      inkInRow(mask, cy, 0, qx) == 0 && inkInRow(mask, cy, w - qx, w) == 0;
  return centre && edgesBlank && cornerInked(0, 0) && cornerInked(w - qx, 0) &&
         cornerInked(0, h - qy) && cornerInked(w - qx, h - qy);
}

}  // namespace

std::optional<std::string> markOf(const InkMask& mask) {
  const int w = mask.width, h = mask.height;
  if (w < 5 || h < 5 || static_cast<int>(mask.on.size()) != w * h) return std::nullopt;
  if (w * 10 < h * 7 || w * 10 > h * 14) return std::nullopt;  // marks are about square
  if (isCross(mask)) return "×";
  if (!isRing(mask)) return std::nullopt;
  // A triangle stands on its full base and narrows to a point; a ring is
  // narrow at both ends.
  const int top = rowSpan(mask, 0), bottom = rowSpan(mask, h - 1);
  // and widens evenly: a quarter down it spans less than half its base
  // (a roof across the top is a character's: 空).
  const int quarter = rowSpan(mask, h / 4);
  if (bottom * 10 >= w * 8 && top * 10 <= w * 4 && quarter * 10 <= w * 6) return "△";
  if (bottom * 10 <= w * 7 && top * 10 <= w * 7) return "○";
  return std::nullopt;
}

PixPtr outlineInkOf(Pix* grey) {
  return PixPtr(pixThresholdToBinary(grey, std::max(1, groundGrey(grey) - kGlyphContrast)));
}

std::optional<CellMark> markIn(Pix* ink, const PixelRect& cell, int lineHeight) {
  if (!ink || cell.width() <= 0 || cell.height() <= 0) return std::nullopt;
  const Component* mark = nullptr;
  const std::vector<Component> shapes = componentsIn(ink, cell);
  for (const Component& c : shapes) {
    if (c.box.width() * c.box.height() <= 4) continue;  // specks
    if (mark) return std::nullopt;  // more than one shape: text
    mark = &c;
  }
  if (!mark) return std::nullopt;
  const int size = std::max(mark->box.width(), mark->box.height());
  if (size * 3 < lineHeight || size > lineHeight) return std::nullopt;
  std::optional<std::string> text = markOf(mark->mask);
  if (!text) return std::nullopt;
  return CellMark{*text, mark->box};
}

void findRules(Pix* grey, int lineHeight, std::vector<PixelRect>* horizontal,
               std::vector<PixelRect>* vertical) {
  rulesAt(grey, commonGreys(grey).first - kRuleContrast, 0, kRowLines * lineHeight, horizontal,
          vertical);
}

namespace {

// Paints the column of `run` at `x`, and its antialiased rim a row each way,
// with the grey just below it.
void paintOver(Pix* grey, const PixelRect& run, int x) {
  l_uint32 below = 255;
  pixGetPixel(grey, x, run.bottom + 1, &below);
  for (int y = std::max(0, run.top - 1); y <= run.bottom; ++y) pixSetPixel(grey, x, y, below);
}

// Ink in the rows of `run` at `x` with none right above or below: a piece of
// the line, not a stroke that crosses it.
bool underlineColumn(const l_uint32* bits, int wpl, const PixelRect& run, int x) {
  auto on = [&](int y) { return y >= 0 && GET_DATA_BIT(bits + static_cast<long>(y) * wpl, x); };
  bool inside = false;
  for (int y = run.top; y < run.bottom; ++y) inside = inside || on(y);
  return inside && !on(run.top - 1) && !on(run.bottom);
}

// The median grey of the ring of pixels just outside `box`; `fallback`
// where the box fills the picture.
int ringGrey(Pix* grey, const PixelRect& box, int fallback) {
  const int width = pixGetWidth(grey), height = pixGetHeight(grey);
  std::vector<int> ring;
  auto take = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    l_uint32 value = 0;
    pixGetPixel(grey, x, y, &value);
    ring.push_back(static_cast<int>(value));
  };
  for (int x = box.left - 1; x <= box.right; ++x) {
    take(x, box.top - 1);
    take(x, box.bottom);
  }
  for (int y = box.top; y < box.bottom; ++y) {
    take(box.left - 1, y);
    take(box.right, y);
  }
  if (ring.empty()) return fallback;
  std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
  return ring[ring.size() / 2];
}

}  // namespace

int eraseUnderlines(Pix* grey, int length) {
  PixPtr ink = inkOf(grey);
  if (!ink) return 0;
  const int width = pixGetWidth(grey), height = pixGetHeight(grey);
  // Underlines are a pixel or two, a little more where scaled up.
  const int thickness = std::max(3, std::min(width, height) / 400);
  const l_uint32* bits = pixGetData(ink.get());
  const int wpl = pixGetWpl(ink.get());
  int erased = 0;
  for (const PixelRect& run : rulings(ink.get(), length, thickness, true)) {
    // Letters stand on an underline, a gap of a pixel or two above it; a
    // rule under a heading or between rows has space above it.
    int touched = 0;
    for (int x = run.left; x < run.right; ++x) {
      for (int y = std::max(0, run.top - 3); y < run.top - 1; ++y) {
        if (GET_DATA_BIT(bits + static_cast<long>(y) * wpl, x)) {
          ++touched;
          break;
        }
      }
    }
    if (touched * 5 < run.width() || run.bottom + 1 >= height) continue;
    for (int x = run.left; x < run.right; ++x) paintOver(grey, run, x);
    // Browsers break an underline where descenders cross it: its pieces
    // beyond the break go too, but not the descenders.
    const int reach = length / 2;
    for (int step : {-1, 1}) {
      int last = step < 0 ? run.left : run.right - 1;
      for (int x = last + step; x >= 0 && x < width && std::abs(x - last) <= reach; x += step) {
        if (!underlineColumn(bits, wpl, run, x)) continue;
        paintOver(grey, run, x);
        last = x;
      }
    }
    ++erased;
  }
  return erased;
}

namespace {

// Paints over the plain shapes of `grey` on `ground` whose ink (`dark`,
// binary) holds a solid square `brick` wide and whose size `wanted`
// accepts; returns how many. `rim`: how much of its edge, antialiased, is
// no part of the shape.
int erasePlainShapesOf(Pix* grey, int ground, Pix* dark, int brick, int rim,
                       const std::function<bool(int, int)>& wanted) {
  // Strokes of text are thin: what holds a solid square is a shape, which
  // grows back whole from it.
  PixPtr solid(pixOpenBrick(nullptr, dark, brick, brick));
  PixPtr shapes(solid ? pixSeedfillBinary(nullptr, solid.get(), dark, 8) : nullptr);
  BOXA* boxes = shapes ? pixConnCompBB(shapes.get(), 8) : nullptr;
  if (!boxes) return 0;
  int erased = 0;
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) != 0 || !wanted(w, h)) continue;
    const PixelRect box{x, y, x + w, y + h};
    // Its own ground: an avatar may sit on a side bar's tint.
    const int around = ringGrey(grey, box, ground);
    if (!isPlainShape(grey, grown(box, -rim), around)) continue;
    BOX* area = boxCreate(x, y, w, h);
    pixSetInRectArbitrary(grey, area, around);
    boxDestroy(&area);
    ++erased;
  }
  boxaDestroy(&boxes);
  return erased;
}

}  // namespace

int erasePlainShapes(Pix* grey, int lineHeight) {
  const int ground = groundGrey(grey);
  PixPtr dark(pixThresholdToBinary(grey, std::max(1, ground - kGlyphContrast)));
  if (!dark || lineHeight <= 0) return 0;
  const int large = erasePlainShapesOf(grey, ground, dark.get(), lineHeight, 0, [&](int w, int h) {
    return 2 * h >= 3 * lineHeight && h <= 5 * lineHeight && 10 * w >= 6 * h && 10 * w <= 16 * h;
  });
  // A folder's or a drive's icon before a file's name, about the letters'
  // size and a little wider than tall: larger than a bullet, no square,
  // which a task list's ticked box is, and no dash. Its antialiased rim is
  // much of it.
  const int small = erasePlainShapesOf(grey, ground, dark.get(), std::max(3, lineHeight * 2 / 5), 1,
                                       [&](int w, int h) {
    return 20 * h >= 9 * lineHeight && 2 * w < 3 * lineHeight && 2 * h < 3 * lineHeight &&
           4 * w >= 5 * h && 5 * w <= 8 * h;
  });
  return large + small;
}

namespace {

// Calls `visit(x, y)`, in the page's coordinates, for each pixel of `box`
// that `mask` (binary, `box`-sized) holds.
template <typename Visit>
void forEachMasked(Pix* mask, const PixelRect& box, Visit visit) {
  for (int y = 0; y < box.height(); ++y) {
    for (int x = 0; x < box.width(); ++x) {
      l_uint32 on = 0;
      pixGetPixel(mask, x, y, &on);
      if (on) visit(box.left + x, box.top + y);
    }
  }
}

// The pixels of `grey` in `box` that `mask` (binary, `box`-sized) holds.
std::vector<int> maskedGreys(Pix* grey, Pix* mask, const PixelRect& box) {
  std::vector<int> values;
  forEachMasked(mask, box, [&](int x, int y) {
    l_uint32 value = 0;
    pixGetPixel(grey, x, y, &value);
    values.push_back(static_cast<int>(value));
  });
  return values;
}

// Whether `shape` (binary) runs along most of each edge of its box, as a
// label's fill does round its rounded corners; a bold letter whose counter
// is a hole touches its box here and there.
bool fillsItsEdges(Pix* shape) {
  const int w = pixGetWidth(shape), h = pixGetHeight(shape);
  auto share = [&](int x0, int y0, int dx, int dy, int n) {
    int on = 0;
    for (int k = 0; k < n; ++k) {
      l_uint32 value = 0;
      pixGetPixel(shape, x0 + k * dx, y0 + k * dy, &value);
      on += value != 0;
    }
    return on * 10 >= n * 6;
  };
  return share(0, 0, 1, 0, w) && share(0, h - 1, 1, 0, w) && share(0, 0, 0, 1, h) &&
         share(w - 1, 0, 0, 1, h);
}

// Turns the light text on a fill in `area` (the fill or its text holes,
// `box`-sized) into dark text on `ground`: the fill becomes `ground`, the
// lightest text the darkest ink.
void invertLabel(Pix* grey, Pix* area, const PixelRect& box, int fill, int lightest, int ground) {
  const double scale = static_cast<double>(ground) / std::max(1, lightest - fill);
  forEachMasked(area, box, [&](int x, int y) {
    l_uint32 value = 0;
    pixGetPixel(grey, x, y, &value);
    const double turned = ground - (static_cast<int>(value) - fill) * scale;
    pixSetPixel(grey, x, y, static_cast<l_uint32>(std::clamp(turned, 0.0, static_cast<double>(ground))));
  });
}

// A fill this much darker than the page's ground holds its text lighter by
// as much.
constexpr int kLabelContrast = 50;

struct LabelGreys {
  int fill = 0;      // the fill's usual grey
  int lightest = 0;  // of its text
};

// The greys of a label whose fill is `shape` and whose text lies in `holes`
// (both binary, `box`-sized): most of its box the fill, mostly of one grey
// (a picture's is not), and text well lighter. None for anything else.
std::optional<LabelGreys> labelGreys(Pix* grey, Pix* shape, Pix* holes, const PixelRect& box) {
  constexpr int kSameFill = 16;
  std::vector<int> fill = maskedGreys(grey, shape, box);
  const std::vector<int> text = maskedGreys(grey, holes, box);
  if (fill.size() * 5 < static_cast<size_t>(box.width()) * box.height() * 3 ||
      text.size() * 20 < fill.size()) {
    return std::nullopt;
  }
  std::nth_element(fill.begin(), fill.begin() + fill.size() / 2, fill.end());
  const LabelGreys greys{fill[fill.size() / 2], *std::max_element(text.begin(), text.end())};
  const auto same = std::count_if(fill.begin(), fill.end(),
                                  [&](int v) { return std::abs(v - greys.fill) <= kSameFill; });
  if (same * 5 < static_cast<long>(fill.size()) * 4 || greys.lightest < greys.fill + kLabelContrast) {
    return std::nullopt;
  }
  return greys;
}

}  // namespace

int invertFilledLabels(Pix* grey, int lineHeight) {
  // How much darker than the ground a turned label's fill stays.
  constexpr int kLabelTint = 16;
  // The widest label, in line heights.
  constexpr int kLabelLines = 12;
  const int ground = groundGrey(grey);
  if (lineHeight <= 0 || ground <= kLabelContrast) return 0;
  PixPtr dark(pixThresholdToBinary(grey, ground - kLabelContrast));
  const int brick = std::max(3, lineHeight / 3);
  // Thicker than any stroke of text: fills only, grown back whole.
  PixPtr solid(dark ? pixOpenBrick(nullptr, dark.get(), brick, brick) : nullptr);
  PixPtr fills(solid ? pixSeedfillBinary(nullptr, solid.get(), dark.get(), 8) : nullptr);
  PIXA* shapes = nullptr;
  BOXA* boxes = fills ? pixConnComp(fills.get(), &shapes, 8) : nullptr;
  if (!boxes || !shapes) {
    boxaDestroy(&boxes);
    pixaDestroy(&shapes);
    return 0;
  }
  int turned = 0;
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) != 0) continue;
    // A button, a badge, a selected tab: a line or two high, a word wide at
    // least (a square holding a letter is an avatar's or a step's) and a
    // few words at most (a table's header row is wider). Larger dark areas
    // are a dark theme's.
    if (h * 5 < lineHeight * 3 || 2 * h > 5 * lineHeight || 2 * w < 3 * h ||
        w > kLabelLines * lineHeight) {
      continue;
    }
    PixPtr shape(pixaGetPix(shapes, i, L_CLONE));
    PixPtr holes(shape && fillsItsEdges(shape.get()) ? pixHolesByFilling(shape.get(), 4) : nullptr);
    const PixelRect box{x, y, x + w, y + h};
    const std::optional<LabelGreys> label =
        holes ? labelGreys(grey, shape.get(), holes.get(), box) : std::nullopt;
    if (!label) continue;
    // The fill stays a tint: a fill that tells a table's header row or a
    // selected entry still does.
    invertLabel(grey, holes.get(), box, label->fill, label->lightest, ground - kLabelTint);
    invertLabel(grey, shape.get(), box, label->fill, label->lightest, ground - kLabelTint);
    ++turned;
  }
  boxaDestroy(&boxes);
  pixaDestroy(&shapes);
  return turned;
}

std::vector<PixelRect> codeSpans(Pix* grey, int lineHeight) {
  std::vector<Panel> panels;
  groundOf(grey, std::max(2, lineHeight * 3 / 4), &panels);
  std::vector<PixelRect> spans;
  for (const Panel& panel : panels) {
    const PixelRect& p = panel.box;
    if (p.height() <= 2 * lineHeight && p.width() >= lineHeight) spans.push_back(p);
  }
  return spans;
}

int groundGrey(Pix* grey) { return commonGreys(grey).first; }

bool liftDimmedGround(Pix* grey) {
  // A dim ground is darker than this; the ground a dialog or card is drawn
  // in is lighter than it by this much at least.
  constexpr int kDimGround = 200;
  constexpr int kLift = 60;
  const std::vector<float> counts = greyCounts(grey);
  const Greys greys = commonGreys(counts);
  if (greys.first >= kDimGround) return false;
  // The dialog's ground: the page's second grey, or where the dim screen
  // holds cards of a second dim grey, the commonest of the light greys, over
  // a twentieth of the page.
  int light = greys.second;
  if (light < greys.first + kLift) {
    float total = 0;
    for (float n : counts) total += n;
    light = -1;
    for (int v = greys.first + kLift; v < 256; ++v) {
      if (light < 0 || counts[v] > counts[light]) light = v;
    }
    if (light < 0 || counts[light] * 20 < total) return false;
  }
  // The dim ground's wide areas, and from them what a dialog's shadow darkens
  // further; text inside the dialog stays, set apart by its light ground.
  constexpr int kShadow = 40;
  constexpr int kWide = 15;
  PixPtr dim(pixGenerateMaskByBand(grey, std::max(0, greys.first - 4), greys.first + 4, 1, 0));
  PixPtr wide(dim ? pixOpenBrick(nullptr, dim.get(), kWide, kWide) : nullptr);
  PixPtr shaded(pixGenerateMaskByBand(grey, std::max(0, greys.first - kShadow), greys.first + 4, 1, 0));
  if (!wide || !shaded) return false;
  PixPtr lifted(pixSeedfillBinary(nullptr, wide.get(), shaded.get(), 8));
  return lifted && pixSetMasked(grey, lifted.get(), light) == 0;
}

bool lightenDarkAreas(Pix* grey) {
  // Darker than this, on the average, is a dark ground, on a page of any
  // look (a dark page was turned light before); dark text on a light ground
  // averages far lighter.
  constexpr int kDark = 96;
  // Averaged over blocks this wide, text is no longer told from its ground.
  constexpr int kBlock = 8;
  const int width = pixGetWidth(grey), height = pixGetHeight(grey);
  // An area is taller and wider than a few lines at any scale.
  const int smallest = std::max(100, height / 8) / kBlock;
  PixPtr means(pixScaleAreaMap(grey, 1.0f / kBlock, 1.0f / kBlock));
  PixPtr dark(means ? pixThresholdToBinary(means.get(), kDark) : nullptr);
  PixPtr solid(dark ? pixOpenBrick(nullptr, dark.get(), 3, 3) : nullptr);
  PixPtr blocks(solid ? pixSelectBySize(solid.get(), smallest, smallest, 8, L_SELECT_IF_BOTH,
                                        L_SELECT_IF_GTE, nullptr)
                      : nullptr);
  l_int32 none = 1;
  if (!blocks || pixZero(blocks.get(), &none) != 0 || none) return false;
  // The blocks of its light text, averaged light, are holes in an area:
  // filled. The blocks on its rim, half light, stay out, so none of the
  // light page round it turns dark.
  PixPtr closed(pixCloseSafeBrick(nullptr, blocks.get(), 7, 7));
  PixPtr holes(closed ? pixHolesByFilling(closed.get(), 4) : nullptr);
  if (!holes || pixOr(closed.get(), closed.get(), holes.get()) == nullptr) return false;
  PixPtr full(pixExpandBinaryReplicate(closed.get(), kBlock, kBlock));
  BOX* page = boxCreate(0, 0, width, height);
  PixPtr mask(full && page ? pixClipRectangle(full.get(), page, nullptr) : nullptr);
  boxDestroy(&page);
  PixPtr inverted(pixInvert(nullptr, grey));
  return mask && inverted && pixCombineMasked(grey, inverted.get(), mask.get()) == 0;
}

PixPtr inkOf(Pix* grey) {
  return PixPtr(pixThresholdToBinary(grey, std::max(1, commonGreys(grey).first - kInkContrast)));
}

bool isPlainShape(Pix* grey, const PixelRect& box, int ground) {
  // Greys this close are one; the shape's antialiased rim is neither, nor
  // a presence dot on an avatar's corner.
  constexpr int kSameGrey = 12;
  constexpr double kShapeShare = 0.7;
  constexpr double kPlainShare = 0.85;
  const int width = pixGetWidth(grey), height = pixGetHeight(grey);
  std::vector<long> counts(256, 0);
  long all = 0;
  for (int y = std::max(0, box.top); y < std::min(height, box.bottom); ++y) {
    for (int x = std::max(0, box.left); x < std::min(width, box.right); ++x) {
      l_uint32 value = 0;
      pixGetPixel(grey, x, y, &value);
      ++counts[value];
      ++all;
    }
  }
  if (all == 0) return false;
  int tone = -1;
  for (int v = 0; v < 256; ++v) {
    if (std::abs(v - ground) > kGlyphContrast && (tone < 0 || counts[v] > counts[tone])) tone = v;
  }
  if (tone < 0) return false;
  auto near = [&](int centre) {
    long n = 0;
    for (int v = std::max(0, centre - kSameGrey); v <= std::min(255, centre + kSameGrey); ++v) {
      n += counts[v];
    }
    return n;
  };
  const long shape = near(tone);
  return shape >= kShapeShare * all && shape + near(ground) >= kPlainShare * all;
}

int darkestIn(Pix* grey, const PixelRect& area) {
  BOX* clip = boxCreate(area.left, area.top, area.width(), area.height());
  PixPtr part(clip ? pixClipRectangle(grey, clip, nullptr) : nullptr);
  boxDestroy(&clip);
  l_int32 darkest = 255;
  if (part) pixGetExtremeValue(part.get(), 1, L_SELECT_MIN, nullptr, nullptr, nullptr, &darkest);
  return darkest;
}

std::optional<PixelRect> inkBoxIn(Pix* ink, const PixelRect& area) {
  BOX* clip = boxCreate(area.left, area.top, area.width(), area.height());
  BOX* found = nullptr;
  const bool none = pixClipBoxToForeground(ink, clip, nullptr, &found) != 0 || !found;
  boxDestroy(&clip);
  if (none) return std::nullopt;
  l_int32 x, y, w, h;
  boxGetGeometry(found, &x, &y, &w, &h);
  boxDestroy(&found);
  return PixelRect{x, y, x + w, y + h};
}

std::vector<PixelRect> inkLinesIn(Pix* ink, const PixelRect& area, int lineHeight) {
  std::vector<PixelRect> bands;
  const l_uint32* data = pixGetData(ink);
  const int wpl = pixGetWpl(ink);
  const int left = std::max(0, area.left), right = std::min(pixGetWidth(ink), area.right);
  const int bottom = std::min(pixGetHeight(ink), area.bottom);
  for (int y = std::max(0, area.top); y < bottom; ++y) {
    const l_uint32* row = data + static_cast<long>(y) * wpl;
    int first = -1, last = -1;
    for (int x = left; x < right; ++x) {
      if (!GET_DATA_BIT(row, x)) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    const PixelRect span{first, y, last + 1, y + 1};
    if (!bands.empty() && bands.back().bottom == y) {
      bands.back() = unite(bands.back(), span);
    } else {
      bands.push_back(span);
    }
  }
  std::vector<PixelRect> lines;
  for (const PixelRect& band : bands) {
    if (!lines.empty() && band.bottom - lines.back().top <= lineHeight * 23 / 20) {
      lines.back() = unite(lines.back(), band);
    } else {
      lines.push_back(band);
    }
  }
  return lines;
}

std::vector<bool> squareType(Pix* grey, const std::vector<PixelRect>& lines) {
  std::vector<bool> square(lines.size());
  PixPtr ink = inkOf(grey);
  if (!ink) return square;
  for (size_t i = 0; i < lines.size(); ++i) {
    square[i] = xHeightIn(ink.get(), lines[i]) * 100 >= lines[i].height() * kSquareBand;
  }
  return square;
}

std::vector<PixelRect> squareRuns(Pix* grey, const std::vector<PixelRect>& lines) {
  std::vector<PixelRect> runs;
  PixPtr ink = inkOf(grey);
  if (!ink) return runs;
  const l_uint32* data = pixGetData(ink.get());
  const int wpl = pixGetWpl(ink.get());
  for (const PixelRect& line : lines) {
    const int top = std::max(0, line.top);
    const int bottom = std::min(line.bottom, static_cast<int>(pixGetHeight(ink.get())));
    const int right = std::min(line.right, static_cast<int>(pixGetWidth(ink.get())));
    // Wider than a word space, narrower than a column's gutter.
    const int gutter = std::max(4, line.height());
    auto inked = [&](int x) {
      for (int y = top; y < bottom; ++y) {
        if (GET_DATA_BIT(data + static_cast<long>(y) * wpl, x)) return true;
      }
      return false;
    };
    int start = -1, last = -1;
    auto close = [&] {
      const PixelRect run{start, line.top, last + 1, line.bottom};
      if (run.width() >= 2 * run.height() &&
          xHeightIn(ink.get(), run) * 100 >= run.height() * kSquareBand) {
        runs.push_back(run);
      }
    };
    for (int x = std::max(0, line.left); x < right; ++x) {
      if (!inked(x)) continue;
      if (start >= 0 && x - last > gutter) close();
      if (start < 0 || x - last > gutter) start = x;
      last = x;
    }
    if (start >= 0) close();
  }
  return runs;
}

// Rules inside panels lighter than the page (white cards on a grey page)
// can be lighter than the page's ground: they are found against the panel's.
void rulesInLighterPanels(Pix* grey, int ground, int typical, PageLayout* page) {
  for (const Panel& panel : page->panels) {
    const PixelRect& p = panel.box;
    BOX* clipBox = boxCreate(p.left, p.top, p.width(), p.height());
    PixPtr clip(pixClipRectangle(grey, clipBox, nullptr));
    boxDestroy(&clipBox);
    if (!clip) continue;
    const int own = commonGreys(clip.get()).first;
    if (own - ground < kPanelContrast) continue;
    std::vector<PixelRect> across, down;
    rulesAt(clip.get(), own - kRuleContrast, typical, kRowLines * typical, &across, &down);
    for (PixelRect r : across) {
      page->horizontalRules.push_back({r.left + p.left, r.top + p.top, r.right + p.left, r.bottom + p.top});
    }
    for (PixelRect r : down) {
      page->verticalRules.push_back({r.left + p.left, r.top + p.top, r.right + p.left, r.bottom + p.top});
    }
  }
}

namespace {

// Where, left to right, columns of the page's other ground from top to
// bottom meet columns of its own: a card's edge beside a side bar or a
// gutter, which as a region reaches round the cards to every edge.
std::vector<int> groundEdgesOf(Pix* grey, int ground) {
  // Down nearly all the page, or at most two thirds of it (the text and
  // margins of a card).
  constexpr double kDown = 0.9, kAcross = 0.66;
  constexpr int kNarrowest = 2;
  std::vector<int> edges;
  PixPtr off(pixGenerateMaskByBand(grey, std::max(0, ground - kPanelContrast + 1),
                                   std::min(255, ground + kPanelContrast - 1), 0, 0));
  NUMA* counts = off ? pixCountPixelsByColumn(off.get()) : nullptr;
  if (!counts) return edges;
  const int width = pixGetWidth(grey), height = pixGetHeight(grey);
  std::vector<int> kind(width);  // 1 down the page, -1 across, 0 between
  for (int x = 0; x < width; ++x) {
    l_float32 count = 0;
    numaGetFValue(counts, x, &count);
    kind[x] = count >= kDown * height ? 1 : count <= kAcross * height ? -1 : 0;
  }
  numaDestroy(&counts);
  int last = 0, lastEnd = -1, runStart = 0;
  for (int x = 0; x <= width; ++x) {
    if (x < width && x > 0 && kind[x] == kind[x - 1]) continue;
    // The run [runStart, x) of one kind ends here.
    if (x > runStart && kind[runStart] != 0 && x - runStart >= kNarrowest) {
      if (last != 0 && last != kind[runStart]) edges.push_back((lastEnd + runStart) / 2);
      last = kind[runStart];
      lastEnd = x;
    }
    runStart = x;
  }
  return edges;
}

}  // namespace

void findPixelFeatures(Pix* grey, PageLayout* page) {
  findLineFeatures(grey, findPageFeatures(grey, page), page);
}

int findPageFeatures(Pix* grey, PageLayout* page) {
  const int typical = medianLineHeight(*page);
  const int ground = groundOf(grey, typical, &page->panels);
  page->groundEdges = groundEdgesOf(grey, commonGreys(grey).first);
  rulesAt(grey, std::max(1, ground - kRuleContrast), typical, kRowLines * typical,
          &page->horizontalRules, &page->verticalRules);
  rulesInLighterPanels(grey, ground, typical, page);
  return ground;
}

std::optional<PixelRect> iconOf(Pix* ink, const LayoutLine& line) {
  // Read as a mark or two; "Go" or "OK" before a word are words.
  if (line.words.size() < 2 || codePoints(line.words[0].text).size() > 3) return std::nullopt;
  // The tallest word's ink: words far apart on the row (a chevron at its
  // end) need not stand on one line.
  int h = 0;
  std::optional<PixelRect> text;
  for (size_t w = 1; w < line.words.size(); ++w) {
    // A mark ("*", "-") is no measure of the letters.
    const std::vector<char32_t> read = codePoints(line.words[w].text);
    if (std::none_of(read.begin(), read.end(), [](char32_t c) { return u_isalnum(c); })) continue;
    if (std::optional<PixelRect> box = inkBoxIn(ink, line.words[w].box)) {
      h = std::max(h, box->height());
      if (!text) text = box;
    }
  }
  if (!text) return std::nullopt;
  const PixelRect& first = line.words[0].box;
  // The recognizer may box only a stroke of the picture.
  const PixelRect around{std::max(0, std::min(first.left, line.box.left) - 3 * h),
                         std::max(0, line.box.top - h), line.words[1].box.left - h / 2,
                         std::min(static_cast<int>(pixGetHeight(ink)), line.box.bottom + h)};
  if (around.width() <= 0 || around.height() <= 0) return std::nullopt;
  // Its shapes are centred on the line; the lines above and below are not.
  std::optional<PixelRect> icon;
  for (const Component& c : componentsIn(ink, around)) {
    if (c.box.midY() < line.box.top || c.box.midY() >= line.box.bottom) continue;
    icon = icon ? unite(*icon, c.box) : c.box;
  }
  if (!icon || icon->right <= first.left || icon->top <= around.top ||
      icon->bottom >= around.bottom || icon->left <= around.left) {
    return std::nullopt;
  }
  // Far taller than the letters, which a lettered marker's brackets are not,
  // about square, and a space of half a line or more before the text.
  const int w = icon->width(), tall = icon->height();
  if (tall * 10 < h * 14 || w * 2 < tall || w > 2 * tall) return std::nullopt;
  if (text->left - icon->right < h / 2) return std::nullopt;
  return icon;
}

void findLineFeatures(Pix* grey, int ground, PageLayout* page) {
  const int typical = medianLineHeight(*page);
  PixPtr ink(pixThresholdToBinary(grey, std::max(1, ground - kInkContrast)));
  PixPtr marks(pixThresholdToBinary(grey, std::max(1, ground - kGlyphContrast)));
  if (!ink || !marks) return;
  for (LayoutLine& line : page->lines) {
    line.stroke = strokeIn(ink.get(), line.box);
    line.xHeight = xHeightIn(ink.get(), line.box);  // before the glyph, which is judged by it
    for (LayoutWord& word : line.words) {
      const PixelRect band{word.box.left, line.box.top, word.box.right, line.box.bottom};
      word.xHeight = xHeightIn(ink.get(), band);
      word.stroke = strokeIn(ink.get(), band);
    }
    line.glyph = glyphOf(grey, ground, marks.get(), line, typical);
    if (!line.glyph) line.icon = iconOf(ink.get(), line);
    if (line.icon) {
      // The type is the text's, right of the icon, and the recognizer boxed
      // the text's words as tall as the icon at times.
      const PixelRect text{line.words[1].box.left, line.box.top, line.box.right, line.box.bottom};
      line.stroke = strokeIn(ink.get(), text);
      line.xHeight = xHeightIn(ink.get(), text);
      if (std::optional<PixelRect> band = inkBoxIn(ink.get(), text)) {
        for (size_t w = 1; w < line.words.size(); ++w) {
          PixelRect& box = line.words[w].box;
          box.top = std::clamp(box.top, band->top, band->bottom - 1);
          box.bottom = std::clamp(box.bottom, box.top + 1, band->bottom);
        }
      }
    }
  }
}

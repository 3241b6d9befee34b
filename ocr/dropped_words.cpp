#include "dropped_words.h"

#include <algorithm>
#include <vector>

#include <leptonica/allheaders.h>

#include "leptonica_image.h"

std::vector<PixelRect> uncoveredInk(Pix* ink, const PixelRect& line,
                                    const std::vector<PixelRect>& words,
                                    const std::vector<PixelRect>& others) {
  std::vector<PixelRect> runs;
  const int h = line.height();
  if (words.empty() || h < 6 || line.width() <= 0) return runs;
  // The layout may leave a line's first word out of its box.
  const int left = std::max(0, line.left - h);
  BOX* area = boxCreate(left, line.top, line.right - left, h);
  PixPtr part(area ? pixClipRectangle(ink, area, nullptr) : nullptr);
  boxDestroy(&area);
  if (!part) return runs;
  // A word's box is its ink; what juts out of it a little (an italic
  // overhang, a comma after it) belongs to it.
  const int pad = std::max(2, h / 6);
  for (const std::vector<PixelRect>* covered : {&words, &others}) {
    for (const PixelRect& word : *covered) {
      BOX* box = boxCreate(word.left - left - pad, word.top - line.top - pad, word.width() + 2 * pad,
                           word.height() + 2 * pad);
      if (box) pixClearInRect(part.get(), box);
      boxDestroy(&box);
    }
  }
  // Strokes of one glyph stand apart (the parts of 수, of "i"): closed
  // across, a glyph or a word is one shape.
  int firstLeft = line.right;
  for (const PixelRect& word : words) firstLeft = std::min(firstLeft, word.left);
  const int reach = std::max(3, h / 3) | 1;
  PixPtr joined(pixCloseSafeBrick(nullptr, part.get(), reach, reach));
  if (!joined) return runs;
  BOXA* shapes = pixConnCompBB(joined.get(), 8);
  if (!shapes) return runs;
  // A dropped word is as high as the words read beside it where one word
  // alone, boxed far taller than its type ("type" on a tinted header), made
  // the line's box twice a word's height.
  std::vector<int> heights;
  for (const PixelRect& word : words) heights.push_back(word.height());
  std::sort(heights.begin(), heights.end());
  const int usual = heights[(heights.size() - 1) / 2];
  const bool oneTall = heights.size() >= 3 && 2 * heights[heights.size() - 2] <= 3 * usual &&
                       2 * heights.back() > 3 * usual;
  const int type = oneTall ? usual : h;
  for (l_int32 i = 0; i < boxaGetCount(shapes); ++i) {
    l_int32 x, y, w, bh;
    if (boxaGetBoxGeometry(shapes, i, &x, &y, &w, &bh) != 0) continue;
    if (2 * bh < type || 2 * w < type) continue;
    const PixelRect run{left + x, line.top + y, left + x + w, line.top + y + bh};
    // A glyph no taller than lower-case letters before the first word is a
    // bullet's place, which the list rules read from its shape; digits and
    // capitals stand taller.
    if (w <= h && 10 * bh <= 6 * h && run.right <= firstLeft) continue;
    runs.push_back(run);
  }
  boxaDestroy(&shapes);
  std::sort(runs.begin(), runs.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.left < b.left; });
  return runs;
}

#include "dropped_words.h"

#include <algorithm>

#include <leptonica/allheaders.h>

#include "leptonica_image.h"

std::vector<PixelRect> uncoveredInk(Pix* ink, const PixelRect& line,
                                    const std::vector<PixelRect>& words) {
  std::vector<PixelRect> runs;
  const int h = line.height();
  if (words.empty() || h < 6 || line.width() <= 0) return runs;
  BOX* area = boxCreate(line.left, line.top, line.width(), h);
  PixPtr part(area ? pixClipRectangle(ink, area, nullptr) : nullptr);
  boxDestroy(&area);
  if (!part) return runs;
  // A word's box is its ink; what juts out of it a little (an italic
  // overhang, a comma after it) belongs to it.
  const int pad = std::max(2, h / 6);
  for (const PixelRect& word : words) {
    BOX* box = boxCreate(word.left - line.left - pad, 0, word.width() + 2 * pad, h);
    if (box) pixClearInRect(part.get(), box);
    boxDestroy(&box);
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
  for (l_int32 i = 0; i < boxaGetCount(shapes); ++i) {
    l_int32 x, y, w, bh;
    if (boxaGetBoxGeometry(shapes, i, &x, &y, &w, &bh) != 0) continue;
    if (2 * bh < h || 2 * w < h) continue;
    const PixelRect run{line.left + x, line.top + y, line.left + x + w, line.top + y + bh};
    // A glyph before the first word is a bullet's place, which the list
    // rules read from its shape.
    if (w <= h && run.right <= firstLeft) continue;
    runs.push_back(run);
  }
  boxaDestroy(&shapes);
  std::sort(runs.begin(), runs.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.left < b.left; });
  return runs;
}

// One image file through decoding (with the pixel budget), the lifting of a
// dimmed ground, the painting over of plain shapes, the search for what its
// pixels show (rules, panels, grounds down the page, bullets and task boxes
// of made-up lines) and the layout analysis of those lines, panes and all;
// recognition itself is Tesseract's and too slow to fuzz here.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <leptonica/allheaders.h>

#include "layout_analysis.h"
#include "leptonica_image.h"
#include "pixel_features.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zuna-fuzz-image-" + std::to_string(getpid());
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  PixPtr image;
  std::string err;
  if (readImage(path, &image, &err)) {
    liftDimmedGround(image.get());
    erasePlainShapes(image.get(), 6 + (size > 0 ? data[0] % 40 : 0));
    std::vector<PixelRect> horizontal, vertical;
    findRules(image.get(), 6 + (size > 1 ? data[1] % 40 : 0), &horizontal, &vertical);
    PageLayout page;
    page.width = pixGetWidth(image.get());
    page.height = pixGetHeight(image.get());
    // Lines of one word each, placed by the file's first bytes.
    for (size_t i = 0; i + 4 <= std::min<size_t>(size, 48); i += 4) {
      LayoutLine& line = page.lines.emplace_back();
      const int x = data[i] * page.width / 256, y = data[i + 1] * page.height / 256;
      line.box = {x, y, x + 8 + data[i + 2] % 200, y + 6 + data[i + 3] % 30};
      line.text = std::string(1 + data[i + 2] % 5, 'a' + data[i + 3] % 26);
      line.words.push_back({line.text, line.box});
    }
    findPixelFeatures(image.get(), &page);
    analyseLayout(page);
  }
  return 0;
}

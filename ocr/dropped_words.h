#pragma once

#include <vector>

#include "page_records.h"

struct Pix;

// The runs of ink in the row of `line` (from a line height before it to its
// end) that neither its `words` nor the `others` of lines beside it cover,
// left to right: words the recognizer read the line without (a lone "수"
// after a wide space, the number of a numbered line). `ink` is the page's
// ink (binary); boxes are in its pixels. Specks, slivers beside a word,
// marks lower than half the line and a bullet's glyph before the first word
// are not words.
std::vector<PixelRect> uncoveredInk(Pix* ink, const PixelRect& line,
                                    const std::vector<PixelRect>& words,
                                    const std::vector<PixelRect>& others = {});

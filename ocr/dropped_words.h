#pragma once

#include <vector>

#include "page_records.h"

struct Pix;

// The runs of ink inside `line` that none of its `words` covers, left to
// right: words the recognizer read the line without (a lone "수" after a
// wide space, the first word of a numbered line). `ink` is the page's ink
// (binary); boxes are in its pixels. Specks, slivers beside a word and
// marks lower than half the line are not words.
std::vector<PixelRect> uncoveredInk(Pix* ink, const PixelRect& line,
                                    const std::vector<PixelRect>& words);

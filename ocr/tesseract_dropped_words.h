#pragma once

// Reading back the words a recognized line was read without. Used by the
// Tesseract engine only.

#include <vector>

#include <tesseract/baseapi.h>

#include "tesseract_lines.h"

struct Pix;

// Reads the ink in each line's row that none of the recognized words covers
// (see uncoveredInk) alone, with the page's model, and puts what reads
// surely into the line among its words.
void readDroppedWords(tesseract::TessBaseAPI* api, Pix* image, int dpi,
                      std::vector<Line>* lines);

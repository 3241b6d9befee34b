#pragma once

#include <string>
#include <vector>

#include "page_records.h"

// The text of a cell's `parts` (its lines or pieces of them, each with its
// box): rows top to bottom joined by line feeds, pieces of one row left to
// right by spaces.
//
// Rows of Chinese or Japanese text go on without a break, as they wrap
// between any two characters; Korean rows do where one of the two is a
// syllable alone, since Korean wraps between syllables too, mid-word or at a
// space, and a one-syllable word seldom stands at a row's end or start
// alone. A row that ends a word the column could not hold goes on in the next
// without a break: one ending in a hyphen after a letter (pages break there
// and never hyphenate by themselves), or one word alone that fills the column
// to within a character of `fill` (the right end of the column's widest row)
// where the next row goes on in a small letter. Pages run a word too long for its
// column on mid-word ("Require" "d", "stri" "ng"), and only such a word, so a
// broken word is a row by itself.
std::string linesInOrder(std::vector<LayoutWord> parts, int fill);

#pragma once

// An application window set in panes side by side (a side bar, a list, the
// open item): each pane is laid out alone, or its lines would be read as
// the cells of one table across them.

#include <vector>

#include "page_records.h"

// Where the page parts into panes, left to right: the edges of a tinted
// ground or of a ground down the page, or the vertical rules that run down
// most of the page, that no line and no horizontal rule crosses, with lines
// on both sides. None for a page of one pane.
std::vector<int> paneEdges(const PageLayout& page);

// The part of `page` between `left` and `right`: the lines whose middle lies
// there, and the rules and panels that reach into it.
PageLayout paneOf(const PageLayout& page, int left, int right);

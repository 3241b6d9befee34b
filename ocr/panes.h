#pragma once

// An application window set in panes side by side (a side bar, a list, the
// open item): each pane is laid out alone, or its lines would be read as
// the cells of one table across them.

#include <vector>

#include "page_records.h"

// A window's panes: a band across the top (a title bar, a tool bar), the
// panes side by side below it, and perhaps a band across the bottom (a
// status bar).
struct Panes {
  int top = 0;             // where the top band ends; 0 for none
  int bottom = 0;          // where the bottom band begins; 0 for none
  std::vector<int> edges;  // where the panes part, left to right
};

// Where the page parts into panes: the edges of a tinted ground or of a
// ground down the page, the vertical rules that run down most of the page,
// or blank gutters, that no line and no horizontal rule crosses where the
// edge runs, with lines on both sides. Lines above a drawn edge's start
// that run across it make the top band, lines below its end the bottom
// band. No edges for a page of one pane. With `underBar`, also the
// gutters that only run below a bar across the top of the window.
Panes panesOf(const PageLayout& page, bool underBar = true);

// Whether a pane (or a panel down the page) `width` wide is narrow, at most
// two fifths of the page's: a side bar, one column of short entries.
inline bool isNarrowPane(int width, int pageWidth) { return width * 5 <= pageWidth * 2; }

// The part of `page` in `area`: the lines whose words' middles lie there,
// and the rules and panels that reach into it, cut to it.
PageLayout paneOf(const PageLayout& page, const PixelRect& area);

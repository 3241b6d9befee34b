#pragma once

#include <vector>

#include "engine.h"
#include "layout_page.h"

// Lists whose entries are of two or three lines: a head line (a name, a
// title) over one or two lines in smaller type (a status, a date,
// a size) at its left edge, close under it, the entries further apart and
// evenly spaced, three at least (contacts, chat rooms, files, an agenda).
// Each entry is one unmarked item, its lines joined. Marks the lines they
// take as used.
std::vector<ListElement> findEntryLists(PageState* state);

#pragma once

#include <optional>
#include <vector>

#include "engine.h"
#include "pixel_features.h"

// The marks found in a table's cells, row by row and cell by cell (none where
// a cell holds no mark or reads long).
using CellMarks = std::vector<std::vector<std::optional<CellMark>>>;

// Puts the marks of an East Asian grading table (○ △ ×) in place of what the
// models read for them ("o", "ム", "に3"). A ring or cross as large as a
// capital (of `lineHeight`; not one as high as the line, as Japanese fonts
// draw a ring) is the capital O or X, however read ("0", "x"): Korean tables
// write those. A smaller cross read as a letter is a mark only in a
// column that holds rings or triangles too ("x" is also a coordinate's
// name); a ring takes the column's own reading of one ("〇", as large as a
// Han character).
void putCellMarks(const CellMarks& marks, int lineHeight, TableElement* table);

// The East Asian models read the dash that stands for "none" in a table's
// cells as the Han numeral one, which has its very shape: a cell read as
// "一" alone is that dash where another cell of the table is read so too
// (a column of numerals never repeats one).
void putDashCells(TableElement* table);

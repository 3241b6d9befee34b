#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "leptonica_image.h"
#include "page_records.h"

struct Pix;

// Adds to `page` what the pixels of `grey` (8-bit, dark text on a light
// ground, the image the lines were recognized on) show besides the text:
// ruling lines, tinted panels, and for each line its x-height, stroke width
// and the bullet glyph drawn before its first word.
void findPixelFeatures(Pix* grey, PageLayout* page);

// The part of those that needs the lines' sizes alone, not what they read:
// rules, panels and the edges of grounds down the page. Returns the grey
// of the ground the text lies on, for findLineFeatures.
int findPageFeatures(Pix* grey, PageLayout* page);

// The rest: each line's x-height, stroke width and bullet glyph, on the
// ground `ground`.
void findLineFeatures(Pix* grey, int ground, PageLayout* page);

// The long thin dark lines of `grey`: table rulings and separators, and the
// edges of rows filled dark, at most a few lines (`lineHeight`) tall.
void findRules(Pix* grey, int lineHeight, std::vector<PixelRect>* horizontal,
               std::vector<PixelRect>* vertical);

// Paints over the underlines of `grey` (links, misspellings) with the ground
// just below them: thin dark runs at least `length` long that the text above
// nearly touches. A recognizer reads an underline as "_", "." and "," below
// the letters. Rules set apart from the text stay. Returns how many it erased.
int eraseUnderlines(Pix* grey, int length);

// Paints over the pictures of `grey` that are plain shapes (see
// isPlainShape) one and a half to five text lines (`lineHeight`) tall and
// about as wide: a chat's avatars, flat icons. The layout joins them to the
// text beside them, as one tall line the models read as "国" or "||".
// Returns how many it painted over.
int erasePlainShapes(Pix* grey, int lineHeight);

// Turns the labels of `grey` drawn light on a fill well darker than the
// page's ground (a button, a badge, a selected tab or row, a line or two
// high: `lineHeight` is the text's) into dark text on the ground, which the
// models read far better. Returns how many it turned.
int invertFilledLabels(Pix* grey, int lineHeight);

// Inline code: the tinted spans about a line high (`lineHeight`) that sit in
// running text.
std::vector<PixelRect> codeSpans(Pix* grey, int lineHeight);

// The grey of the page's ground: its most common one.
int groundGrey(Pix* grey);

// A dialog or card on a dimmed screen: where the commonest grey is a mid
// grey and a far lighter one, which the text sits on, covers a fifth of the
// picture, the dim grey becomes the light one. Binarized whole, the dim
// ground was ink round the dialog, and the layout found almost no line in
// it. Returns whether it did.
bool liftDimmedGround(Pix* grey);

// Wide dark areas of a light page (a dark side bar, a dark banner) turned
// light, their light text dark: the layout took such an area for a picture
// and read none of its text. Areas a few lines tall (a table's dark header
// row) stay. Returns whether any was turned.
bool lightenDarkAreas(Pix* grey);

// The text's ink: the pixels of `grey` well darker than the page's ground.
PixPtr inkOf(Pix* grey);

// Whether `box` of `grey` holds a plain shape and no text: most of it one
// grey well apart from the ground `ground` (an avatar, a flat icon), the
// rest ground. Text leaves most of its box ground; a tinted code span holds
// its letters in a third grey.
bool isPlainShape(Pix* grey, const PixelRect& box, int ground);

// The darkest grey of `grey` inside `area` (255 when it lies outside).
int darkestIn(Pix* grey, const PixelRect& area);

// The bounding box of the ink of `ink` (binary) inside `area`, if any.
std::optional<PixelRect> inkBoxIn(Pix* ink, const PixelRect& area);

// The text lines of the ink of `ink` (binary) inside `area`, top to bottom:
// the bands of rows that hold ink, where bands that together are no taller
// than a line (`lineHeight`) are one, as the parts of 是 or of "ë" are.
std::vector<PixelRect> inkLinesIn(Pix* ink, const PixelRect& area, int lineHeight);

// For each box, whether the type in it fills its square as Han, kana and
// Hangul do: its dense band of ink is nearly as tall as the box, where Latin
// letters leave the ascenders and descenders sparse above and below.
std::vector<bool> squareType(Pix* grey, const std::vector<PixelRect>& lines);

// The runs of `lines` that stand apart from the rest of their line by more
// than a line height (a table row's cells) and are set in square type, at
// least two heights wide: where a row holds Latin and East Asian cells, the
// East Asian ones.
std::vector<PixelRect> squareRuns(Pix* grey, const std::vector<PixelRect>& lines);

// The picture before `line`'s text that the recognizer read as its first
// word, a mark or two: ink left of the second word, set apart from it by
// half a line or more, about square and far taller than the text's ink (an
// app's icon of a setting or a folder; a bullet or a lettered marker is no
// taller than the letters). `ink` is binary.
std::optional<PixelRect> iconOf(Pix* ink, const LayoutLine& line);

// One connected shape: `on` holds width * height cells, row by row.
struct InkMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> on;
  bool at(int x, int y) const { return on[static_cast<size_t>(y) * width + x] != 0; }
};

// What bullet the shape is drawn as, if it is one: a filled or hollow disc or
// square, a dash, a triangle pointing right or down (a tree's expander, which
// may be larger than a bullet), or a task list's box about as tall as the
// line, empty or ticked. `lineHeight` is the height of its line.
std::optional<GlyphShape> glyphShapeOf(const InkMask& mask, int lineHeight);

// The mark a table cell holds as its whole content, as East Asian tables
// grade with them: "○" (a ring), "△" (a hollow triangle pointing up) or "×"
// (a cross). Nothing for any other shape.
std::optional<std::string> markOf(const InkMask& mask);

// The ink of thin marks and outlines: a lighter cut than inkOf's, which
// keeps a hollow bullet's or a mark's antialiased outline closed.
PixPtr outlineInkOf(Pix* grey);

// A mark drawn in a table cell, and where.
struct CellMark {
  std::string text;
  PixelRect box;
};

// The mark that the ink of `cell` in `ink` (outlineInkOf's) is, when it is
// one shape from a third of a line (`lineHeight`) to a line high and a mark
// (see markOf).
std::optional<CellMark> markIn(Pix* ink, const PixelRect& cell, int lineHeight);

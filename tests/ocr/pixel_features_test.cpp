#include "pixel_features.h"

#include <cmath>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

namespace {

// Paints a rectangle of `grey` with one value.
void fillRect(Pix* grey, int left, int top, int width, int height, int value) {
  BOX* box = boxCreate(left, top, width, height);
  pixSetInRectArbitrary(grey, box, value);
  boxDestroy(&box);
}

// An empty page of that size, for the pixel features to fill in.
PageLayout layoutOf(int width, int height) {
  PageLayout page;
  page.width = width;
  page.height = height;
  return page;
}

// Adds `count` lines reading `text` to `page`, the first at `first`, each
// `pitch` below the one before.
void addLines(PageLayout* page, const char* text, int count, const PixelRect& first, int pitch) {
  for (int i = 0; i < count; ++i) {
    LayoutLine line;
    line.text = text;
    line.box = {first.left, first.top + pitch * i, first.right, first.bottom + pitch * i};
    page->lines.push_back(line);
  }
}

int greyAt(Pix* grey, int x, int y) {
  l_uint32 value = 0;
  pixGetPixel(grey, x, y, &value);
  return static_cast<int>(value);
}

// Paints in `value` the pixels of the `size` px square at (left, top) whose
// distance from its middle lies from `inner` to `outer`: a ring, or from 0
// a disc.
void drawRing(Pix* grey, int left, int top, int size, double inner, double outer, int value = 30) {
  const double middle = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x - middle, y - middle);
      if (r >= inner && r <= outer) pixSetPixel(grey, left + x, top + y, value);
    }
  }
}

// A row of letter-like strokes 10 px high from `from` on, a word's width.
void drawLetters(Pix* grey, int from, int top) {
  for (int x = from; x < from + 150; x += 8) fillRect(grey, x, top, 5, 10, 30);
}

// The features of `grey` with `count` lines 20 px high from x 20 to 200, the
// first at `top`, each 50 px below the one before.
PageLayout featuresOfLines(Pix* grey, int count, int top) {
  PageLayout page = layoutOf(pixGetWidth(grey), pixGetHeight(grey));
  page.lines.resize(count);
  for (int i = 0; i < count; ++i) page.lines[i].box = {20, top + 50 * i, 200, top + 20 + 50 * i};
  findPixelFeatures(grey, &page);
  return page;
}

// A mask drawn in text: '#' is ink.
InkMask mask(const std::vector<std::string>& rows) {
  InkMask m;
  m.height = static_cast<int>(rows.size());
  m.width = static_cast<int>(rows.front().size());
  for (const std::string& row : rows) {
    for (char c : row) m.on.push_back(c == '#');
  }
  return m;
}

std::optional<GlyphShape> shapeOf(const std::vector<std::string>& rows, int lineHeight = 16) {
  return glyphShapeOf(mask(rows), lineHeight);
}

TEST(GlyphShape, BulletsByTheirDrawnShape) {
  EXPECT_EQ(GlyphShape::disc, shapeOf({".###.", "#####", "#####", "#####", ".###."}));
  EXPECT_EQ(GlyphShape::square, shapeOf({"#####", "#####", "#####", "#####", "#####"}));
  // Set off the pixel grid: a faint top row that misses its left corner.
  EXPECT_EQ(GlyphShape::square, shapeOf({".######", "#######", "#######", "#######", "#######",
                                         "#######", "#######"}));
  // The disc beside it at the same size, as the page shows it.
  EXPECT_EQ(GlyphShape::disc, shapeOf({".####..", "######.", "######.", "#######", "######.",
                                       "######.", ".####.."}));
  // A thin antialiased ring as the page shows it at 1x.
  EXPECT_EQ(GlyphShape::circle,
            shapeOf({"...#...", ".#####.", ".#...#.", "##...##", ".#...#.", ".#####.", "...#..."}));
  EXPECT_EQ(GlyphShape::hollowSquare, shapeOf({"######", "#....#", "#....#", "#....#", "######"}));
  EXPECT_EQ(GlyphShape::dash, shapeOf({"########", "########"}));
  EXPECT_EQ(GlyphShape::triangle,
            shapeOf({"#.....", "###...", "#####.", "######", "#####.", "###...", "#....."}));
}

TEST(GlyphShape, ATreesExpandersPointRightOrDownAndMayBeLarger) {
  // A tree's lines 15 px high: its expanders 10 px, two thirds of the line,
  // where a bullet is at most three fifths of it; the open one's point light.
  const std::vector<std::string> open = {"##########", ".########.", "..######..", "..######..",
                                         "...####...", "....##....", "....#....."};
  EXPECT_EQ(GlyphShape::triangleDown, shapeOf(open, 15));
  const std::vector<std::string> shut = {"#......", "##.....", "####...", "#####..", "#######",
                                         "#######", "#####..", "####...", "##.....", "#......"};
  EXPECT_EQ(GlyphShape::triangle, shapeOf(shut, 15));
  // A bold "T" that large is no triangle.
  EXPECT_FALSE(shapeOf({"##########", "##########", "....##....", "....##....", "....##....",
                        "....##....", "....##...."}, 15));
}

TEST(GlyphShape, LettersAndSpecksAreNoBullets) {
  // "c" is open on the right, "e" is crossed in the middle.
  EXPECT_FALSE(shapeOf({".####", "#....", "#....", "#....", ".####"}));
  EXPECT_FALSE(shapeOf({".###.", "#...#", "#####", "#....", ".####"}));
  // Too large for a bullet of its line: a letter or an icon.
  EXPECT_FALSE(shapeOf({"#####", "#####", "#####", "#####", "#####"}, 6));
  // A full stop is too small.
  EXPECT_FALSE(shapeOf({"##", "##"}, 16));
  // Tall and narrow: a stroke of a letter.
  EXPECT_FALSE(shapeOf({"##", "##", "##", "##", "##"}));
  EXPECT_FALSE(glyphShapeOf(InkMask{}, 16));
}

// A box `size` px square with rounded corners, its border two px wide;
// ticked, a stroke across its middle too; filled, solid.
std::vector<std::string> taskBox(int size, bool ticked, bool filled = false) {
  std::vector<std::string> rows(size, std::string(size, '.'));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool corner = (x < 2 || x >= size - 2) && (y < 2 || y >= size - 2);
      const bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
      const bool tick = ticked && y == size / 2 && x > size / 4 && x < 3 * size / 4;
      if (!corner && (border || tick || filled)) rows[y][x] = '#';
    }
  }
  return rows;
}

TEST(GlyphShape, TaskListBoxesAsTallAsTheLine) {
  EXPECT_EQ(GlyphShape::checkbox, shapeOf(taskBox(28, false), 30));
  EXPECT_EQ(GlyphShape::checkedBox, shapeOf(taskBox(28, true), 30));
  EXPECT_EQ(GlyphShape::checkedBox, shapeOf(taskBox(28, false, true), 30));
  // An "O" as large has no straight sides; cut off at the line's foot, a
  // box has no bottom edge.
  std::vector<std::string> round = taskBox(28, false);
  for (int y = 0; y < 28; ++y) {
    const int inset = std::abs(y - 14) * std::abs(y - 14) / 28;
    for (int x = 0; x < inset; ++x) round[y][x] = round[y][27 - x] = '.';
  }
  EXPECT_FALSE(shapeOf(round, 30));
  std::vector<std::string> cut = taskBox(28, false);
  cut.resize(24);
  EXPECT_FALSE(shapeOf(cut, 30));
}

TEST(CellMarks, RingTriangleAndCrossAreMarksLettersAreNot) {
  const std::vector<std::string> ring{"...##...", ".##..##.", "##....##", "#......#",
                                      "#......#", "##....##", ".##..##.", "...##..."};
  const std::vector<std::string> triangle{"....#....", "...#.#...", "...#.#...", "..#...#..",
                                          "..#...#..", ".#.....#.", ".#.....#.", "#########"};
  const std::vector<std::string> cross{"##.....##", ".##...##.", "..##.##..", "...###...",
                                       "..##.##..", ".##...##.", "##.....##"};
  EXPECT_EQ("○", markOf(mask(ring)));
  EXPECT_EQ("△", markOf(mask(triangle)));
  EXPECT_EQ("×", markOf(mask(cross)));
  // A filled disc, a bar, a plus and a "C" open on one side are none.
  EXPECT_FALSE(markOf(mask({".####.", "######", "######", "######", "######", ".####."})));
  EXPECT_FALSE(markOf(mask({"######", "######", "######", "######", "######", "######"})));
  EXPECT_FALSE(markOf(mask({"...#...", "...#...", "#######", "...#...", "...#...", "...#..."})));
  EXPECT_FALSE(markOf(mask({".#####", "##....", "#.....", "#.....", "##....", ".#####"})));
  // A character with a roof over its top and a base below (空), its strokes
  // run together, narrows to its dot and stands on its base: no triangle.
  EXPECT_FALSE(markOf(mask({"....#....", "#########", "#.......#", "#..#.#..#", "..#...#..",
                            ".#.....#.", "..#####..", "....#....", "#########"})));
}

TEST(CellMarks, OneMarkOfAboutALinesSizeInACell) {
  // Cells 40 px square on a light page: a ring alone, a ring before text,
  // and a ring too small for the line (a dot).
  PixPtr grey(pixCreate(160, 40, 8));
  pixSetAllArbitrary(grey.get(), 255);
  auto ring = [&](int left, int top, double radius) {
    drawRing(grey.get(), left - 12, top - 12, 25, radius - 1.2, radius, 40);
  };
  ring(20, 20, 6);
  ring(60, 20, 6);
  BOX* text = boxCreate(70, 14, 6, 12);
  pixSetInRectArbitrary(grey.get(), text, 40);
  boxDestroy(&text);
  ring(140, 20, 2);
  PixPtr ink = outlineInkOf(grey.get());
  const std::optional<CellMark> found = markIn(ink.get(), {3, 3, 37, 37}, 20);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ("○", found->text);
  EXPECT_EQ(13, found->box.height());
  EXPECT_FALSE(markIn(ink.get(), {43, 3, 77, 37}, 20));
  EXPECT_FALSE(markIn(ink.get(), {123, 3, 157, 37}, 20));
}

TEST(PixelFeatures, FaintRulesOfAWhiteCardOnAGreyPage) {
  // A grey page (242) with a white card whose rows are parted by rules of
  // 232, lighter than the page itself, one darker rule on the page, and a
  // code block's darker tint under it.
  PixPtr grey(pixCreate(800, 600, 8));
  fillRect(grey.get(), 0, 0, 800, 600, 242);
  fillRect(grey.get(), 100, 50, 600, 200, 255);
  fillRect(grey.get(), 100, 116, 600, 1, 232);
  fillRect(grey.get(), 100, 182, 600, 1, 232);
  fillRect(grey.get(), 100, 320, 600, 1, 200);
  fillRect(grey.get(), 100, 380, 600, 150, 232);
  fillRect(grey.get(), 140, 420, 300, 14, 40);
  PageLayout page = layoutOf(800, 600);
  LayoutLine line;
  line.text = "Weekly summary";
  line.box = {120, 70, 260, 90};
  page.lines = {line};
  findPixelFeatures(grey.get(), &page);
  std::vector<int> ys;
  for (const PixelRect& rule : page.horizontalRules) {
    if (rule.width() >= 500) ys.push_back(rule.midY());
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  EXPECT_EQ((std::vector<int>{116, 182, 320}), ys);
  // The card is lighter than the page, a code block never is.
  ASSERT_EQ(2u, page.panels.size());
  EXPECT_TRUE(page.panels[0].lighter);
  EXPECT_FALSE(page.panels[1].lighter);
}

TEST(PixelFeatures, ADimmedScreenBehindADialogAndItsShadowGoLight) {
  // A screen dimmed to 128 behind a white dialog, its shadow darker still
  // round it; in the dialog, dark text and a mid-grey stroke as grey as the
  // dim screen, which is text.
  PixPtr grey(pixCreate(800, 500, 8));
  auto at = [&](int x, int y) { return greyAt(grey.get(), x, y); };
  fillRect(grey.get(), 0, 0, 800, 500, 128);
  fillRect(grey.get(), 190, 90, 420, 320, 100);  // the shadow
  fillRect(grey.get(), 200, 100, 400, 300, 255);
  fillRect(grey.get(), 240, 140, 120, 20, 30);   // a word
  fillRect(grey.get(), 240, 200, 2, 20, 128);    // a stroke
  ASSERT_TRUE(liftDimmedGround(grey.get()));
  EXPECT_EQ(255, at(20, 20));
  EXPECT_EQ(255, at(195, 95));
  EXPECT_EQ(30, at(250, 150));
  EXPECT_EQ(128, at(240, 210));

  // Dimmed cards over a third of the screen, a grey apart from its dim
  // ground, and a dialog too small to be the second grey: still lifted.
  fillRect(grey.get(), 0, 0, 800, 500, 140);
  fillRect(grey.get(), 20, 20, 300, 460, 134);
  fillRect(grey.get(), 400, 150, 200, 130, 255);
  fillRect(grey.get(), 40, 40, 100, 20, 56);  // a dimmed card's word
  ASSERT_TRUE(liftDimmedGround(grey.get()));
  EXPECT_EQ(255, at(700, 20));
  EXPECT_EQ(255, at(200, 200));
  EXPECT_EQ(56, at(50, 50));

  // A light page with a grey side bar keeps its greys.
  fillRect(grey.get(), 0, 0, 800, 500, 250);
  fillRect(grey.get(), 0, 0, 200, 500, 128);
  EXPECT_FALSE(liftDimmedGround(grey.get()));
  EXPECT_EQ(128, at(20, 20));
}

TEST(PixelFeatures, ADarkSideBarOfALightPageTurnsLightAndItsTextDark) {
  // A navy side bar with light entries; on the white page beside it, lines
  // of dark text set close, and a dark header row two lines tall.
  PixPtr grey(pixCreate(1000, 800, 8));
  auto at = [&](int x, int y) { return greyAt(grey.get(), x, y); };
  fillRect(grey.get(), 0, 0, 1000, 800, 250);
  fillRect(grey.get(), 0, 0, 200, 800, 25);
  for (int k = 0; k < 10; ++k) fillRect(grey.get(), 30, 40 + 60 * k, 100, 14, 230);
  for (int k = 0; k < 40; ++k) fillRect(grey.get(), 260, 100 + 14 * k, 600, 8, 20);
  fillRect(grey.get(), 260, 20, 600, 40, 30);
  ASSERT_TRUE(lightenDarkAreas(grey.get()));
  EXPECT_EQ(230, at(10, 400));  // the side bar's ground
  EXPECT_EQ(25, at(60, 45));    // an entry
  EXPECT_EQ(20, at(300, 103));  // the text beside it stays
  EXPECT_EQ(250, at(300, 110));
  EXPECT_EQ(30, at(300, 40));   // and so does the header row
  EXPECT_EQ(250, at(203, 400));  // and the page round the bar
  // A page without a dark area is left as it is.
  fillRect(grey.get(), 0, 0, 200, 800, 250);
  EXPECT_FALSE(lightenDarkAreas(grey.get()));
}

TEST(PixelFeatures, WhereAGroundDownThePageMeetsACard) {
  // A dark page's side bar (236) down the left, a card (228, the commonest
  // grey) right of it with a margin of the side bar's ground round it, a
  // gutter splitting the card in two, and a line of text in each.
  PixPtr grey(pixCreate(1000, 600, 8));
  fillRect(grey.get(), 0, 0, 1000, 600, 236);
  fillRect(grey.get(), 250, 20, 730, 560, 228);
  fillRect(grey.get(), 600, 20, 10, 560, 236);
  fillRect(grey.get(), 300, 100, 200, 16, 40);
  fillRect(grey.get(), 20, 100, 150, 16, 40);
  PageLayout page = layoutOf(1000, 600);
  findPixelFeatures(grey.get(), &page);
  ASSERT_EQ(4u, page.groundEdges.size());
  EXPECT_NEAR(250, page.groundEdges[0], 2);
  EXPECT_NEAR(600, page.groundEdges[1], 2);
  EXPECT_NEAR(610, page.groundEdges[2], 2);
  EXPECT_NEAR(980, page.groundEdges[3], 2);
  // A light page with text and no ground down it has no such edge.
  fillRect(grey.get(), 0, 0, 1000, 600, 255);
  fillRect(grey.get(), 100, 100, 600, 16, 40);
  findPixelFeatures(grey.get(), &page);
  EXPECT_TRUE(page.groundEdges.empty());
}

TEST(PixelFeatures, TheBarBeforeAHeadingIsARuleHoweverWide) {
  // A 2x page of lines 30 px high: a bar 9 px wide beside a heading two
  // lines high, and a block as wide as a line (a picture, no rule).
  PixPtr grey(pixCreate(2000, 1100, 8));
  fillRect(grey.get(), 0, 0, 2000, 1100, 255);
  fillRect(grey.get(), 180, 40, 9, 66, 150);
  fillRect(grey.get(), 600, 300, 30, 80, 40);
  PageLayout page = layoutOf(2000, 1100);
  addLines(&page, "Body text", 5, {200, 200, 900, 230}, 50);
  findPixelFeatures(grey.get(), &page);
  ASSERT_EQ(1u, page.verticalRules.size());
  EXPECT_EQ((PixelRect{180, 40, 189, 106}), page.verticalRules.front());
}

TEST(PixelFeatures, FilledRowsOfAGridBoundTheirRowsAndTheColumnRulesRunThrough) {
  // A grid on white, ruled 220 (three columns, four rows): its header row
  // and its third row filled with a grey dark enough to merge with the rules
  // round them, the header as dark as the rules; a bar's divider above ends
  // on the header. Below it, a tinted band no column rule meets (a zebra
  // row) and a bar as wide as the grid and a dozen lines tall, which bound
  // no row.
  PixPtr grey(pixCreate(900, 700, 8));
  fillRect(grey.get(), 0, 0, 900, 700, 255);
  fillRect(grey.get(), 100, 100, 600, 40, 220);  // the header
  fillRect(grey.get(), 100, 220, 600, 40, 236);  // a tinted row
  for (int y : {100, 140, 180, 220, 260}) fillRect(grey.get(), 100, y, 600, 2, 220);
  for (int x : {100, 300, 500, 698}) fillRect(grey.get(), x, 100, 2, 162, 220);
  fillRect(grey.get(), 400, 40, 2, 60, 220);
  fillRect(grey.get(), 100, 320, 600, 40, 236);
  fillRect(grey.get(), 100, 400, 600, 240, 220);
  PageLayout page = layoutOf(900, 700);
  addLines(&page, "Cell", 4, {120, 110, 200, 130}, 40);
  findPixelFeatures(grey.get(), &page);
  std::vector<int> ys;
  for (const PixelRect& rule : page.horizontalRules) ys.push_back(rule.midY());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  EXPECT_EQ((std::vector<int>{100, 141, 181, 220, 261}), ys);
  // Each column rule is one, from the header's top to the grid's bottom;
  // the divider stops where it was drawn.
  ASSERT_EQ(5u, page.verticalRules.size());
  for (const PixelRect& rule : page.verticalRules) {
    EXPECT_EQ(rule.left == 400 ? 40 : 100, rule.top);
    EXPECT_EQ(rule.left == 400 ? 100 : 262, rule.bottom);
  }
}

TEST(PixelFeatures, TheGroundBetweenLightLettersOnADarkBlockIsNoRule) {
  // A side bar's dark top with a name in large light type: strokes 6 px
  // wide, 50 px tall, 3 px apart; and a title bar as dark across the whole
  // page, three column rules ending on it from below, which stays a bar.
  PixPtr grey(pixCreate(900, 700, 8));
  fillRect(grey.get(), 0, 0, 900, 700, 255);
  fillRect(grey.get(), 0, 100, 200, 90, 40);
  for (int x = 20; x < 180; x += 9) fillRect(grey.get(), x, 120, 6, 50, 250);
  fillRect(grey.get(), 0, 0, 900, 40, 60);
  for (int x : {300, 500, 700}) fillRect(grey.get(), x, 40, 2, 300, 200);
  PageLayout page = layoutOf(900, 700);
  addLines(&page, "Body text", 1, {300, 400, 600, 420}, 0);
  findPixelFeatures(grey.get(), &page);
  ASSERT_EQ(3u, page.verticalRules.size());
  for (const PixelRect& rule : page.verticalRules) EXPECT_EQ(40, rule.top);
  for (const PixelRect& rule : page.horizontalRules) EXPECT_NE(0, rule.top);
}

TEST(PixelFeatures, UnderlinesGoRulesSetApartAndDescendersStay) {
  PixPtr grey(pixCreate(400, 200, 8));
  fillRect(grey.get(), 0, 0, 400, 200, 255);
  // A link: letters standing a pixel above their underline, which breaks
  // where a descender crosses it and goes on after it.
  for (int x = 20; x < 150; x += 8) fillRect(grey.get(), x, 20, 3, 18, 40);
  fillRect(grey.get(), 20, 40, 110, 2, 60);
  fillRect(grey.get(), 134, 26, 3, 22, 40);  // the descender
  fillRect(grey.get(), 140, 40, 12, 2, 60);
  // A heading's rule, well below its letters.
  for (int x = 20; x < 150; x += 8) fillRect(grey.get(), x, 100, 3, 18, 40);
  fillRect(grey.get(), 20, 128, 200, 2, 60);
  EXPECT_EQ(1, eraseUnderlines(grey.get(), 40));
  auto at = [&](int x, int y) { return greyAt(grey.get(), x, y); };
  EXPECT_EQ(255, at(60, 40));   // the underline
  EXPECT_EQ(255, at(145, 41));  // its piece past the descender
  EXPECT_EQ(40, at(135, 41));   // the descender itself
  EXPECT_EQ(40, at(21, 30));    // a letter
  EXPECT_EQ(60, at(100, 128));  // the heading's rule
}

TEST(PixelFeatures, AvatarsGoTextAndWideShapesStay) {
  // Lines 20 px high on a light page with a grey side bar: a square avatar
  // on the page, a round one on the bar, a tinted code span with its letters and a heading
  // of heavy strokes as tall as the avatars, a button and a filled bullet.
  PixPtr grey(pixCreate(900, 400, 8));
  fillRect(grey.get(), 0, 0, 900, 400, 255);
  fillRect(grey.get(), 0, 0, 200, 400, 220);
  fillRect(grey.get(), 300, 20, 40, 40, 120);  // the square avatar
  for (int y = 0; y < 40; ++y) {               // the round one
    const int half = static_cast<int>(std::sqrt(400.0 - (y - 19.5) * (y - 19.5)));
    fillRect(grey.get(), 60 - half, 100 + y, 2 * half, 1, 90);
  }
  fillRect(grey.get(), 300, 100, 40, 40, 170);  // a span's tint
  fillRect(grey.get(), 315, 105, 6, 30, 20);
  fillRect(grey.get(), 325, 105, 6, 30, 20);
  for (int x = 400; x < 440; x += 10) fillRect(grey.get(), x, 100, 6, 40, 30);
  fillRect(grey.get(), 300, 200, 200, 40, 60);  // a button
  fillRect(grey.get(), 300, 300, 10, 10, 40);   // a bullet
  EXPECT_EQ(2, erasePlainShapes(grey.get(), 20));
  auto at = [&](int x, int y) { return greyAt(grey.get(), x, y); };
  EXPECT_EQ(255, at(320, 40));  // the square avatar, as its ground
  EXPECT_EQ(220, at(60, 120));  // the round one, as the bar's
  EXPECT_EQ(170, at(305, 120));
  EXPECT_EQ(30, at(402, 120));
  EXPECT_EQ(60, at(400, 220));
  EXPECT_EQ(40, at(305, 305));
}

TEST(PixelFeatures, AnAvatarWithAPresenceDotOnItsCornerGoesToo) {
  PixPtr grey(pixCreate(200, 100, 8));
  fillRect(grey.get(), 0, 0, 200, 100, 255);
  fillRect(grey.get(), 20, 20, 40, 40, 120);
  fillRect(grey.get(), 48, 48, 14, 14, 40);  // the dot's ring, out of the avatar
  fillRect(grey.get(), 51, 51, 8, 8, 200);   // the dot
  EXPECT_EQ(1, erasePlainShapes(grey.get(), 20));
  EXPECT_EQ(255, greyAt(grey.get(), 30, 30));
}

TEST(PixelFeatures, AFoldersIconGoesADashAndATickedBoxStay) {
  // Lines 24 px high: a folder's icon with an antialiased rim before a
  // name, a heading's bold dash, a task list's ticked box.
  PixPtr grey(pixCreate(400, 200, 8));
  fillRect(grey.get(), 0, 0, 400, 200, 255);
  fillRect(grey.get(), 20, 20, 20, 15, 205);  // the rim
  fillRect(grey.get(), 21, 21, 18, 13, 154);  // the folder
  for (int x = 50; x < 120; x += 9) fillRect(grey.get(), x, 20, 3, 14, 30);
  fillRect(grey.get(), 20, 80, 16, 7, 30);      // the dash
  fillRect(grey.get(), 20, 130, 16, 16, 60);    // the box
  fillRect(grey.get(), 24, 136, 8, 2, 255);     // its tick
  EXPECT_EQ(1, erasePlainShapes(grey.get(), 24));
  EXPECT_EQ(255, greyAt(grey.get(), 30, 27));
  EXPECT_EQ(30, greyAt(grey.get(), 51, 27));
  EXPECT_EQ(30, greyAt(grey.get(), 28, 83));
  EXPECT_EQ(60, greyAt(grey.get(), 22, 140));
}

TEST(PixelFeatures, LightWordsOnAButtonsFillTurnDarkOnATint) {
  // Lines 20 px high on white: a button 30 px high holding light words; a
  // bold letter as wide as a word, its counter a hole; a square step
  // marker holding a digit; a header row far wider than a label.
  PixPtr grey(pixCreate(900, 300, 8));
  fillRect(grey.get(), 0, 0, 900, 300, 255);
  auto label = [&](int left, int top, int width, int height) {
    fillRect(grey.get(), left, top, width, height, 90);
    for (int x = left + 8; x + 4 < left + width - 8; x += 9) {
      fillRect(grey.get(), x, top + 8, 4, height - 16, 250);
    }
  };
  label(20, 20, 90, 30);
  for (int y = 0; y < 30; ++y) {              // a bold "O", its counter a hole
    for (int x = 0; x < 60; ++x) {
      const double r = std::hypot((x - 29.5) / 30.0, (y - 14.5) / 15.0);
      if (r <= 1.0 && r >= 0.45) pixSetPixel(grey.get(), 200 + x, 20 + y, 20);
    }
  }
  label(300, 20, 30, 30);                      // the step marker
  label(20, 150, 400, 30);                     // the header row
  EXPECT_EQ(1, invertFilledLabels(grey.get(), 20));
  auto at = [&](int x, int y) { return greyAt(grey.get(), x, y); };
  EXPECT_EQ(255 - 16, at(22, 22));             // the fill, a tint
  EXPECT_LT(at(30, 35), 40);                   // a word, dark
  EXPECT_EQ(255, at(230, 35));                 // the counter
  EXPECT_EQ(20, at(203, 35));
  EXPECT_EQ(90, at(302, 22));
  EXPECT_EQ(90, at(22, 152));
}

TEST(PixelFeatures, SquareRunsAreTheEastAsianCellsOfARow) {
  PixPtr grey(pixCreate(900, 60, 8));
  fillRect(grey.get(), 0, 0, 900, 60, 255);
  // A Latin cell: letters of x-height 10 in a line 20 high, a few ascenders.
  for (int x = 20; x < 200; x += 8) fillRect(grey.get(), x, 25, 5, 10, 30);
  for (int x = 20; x < 200; x += 40) fillRect(grey.get(), x, 15, 2, 10, 30);
  // Across the gutter, square glyphs as tall as the line, spaced as Han is.
  for (int x = 400; x < 560; x += 20) fillRect(grey.get(), x, 15, 17, 20, 30);
  // A lone square glyph, too short a run to tell a script.
  fillRect(grey.get(), 700, 15, 17, 20, 30);
  const std::vector<PixelRect> runs = squareRuns(grey.get(), {PixelRect{10, 15, 800, 35}});
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(400, runs[0].left);
  EXPECT_EQ(557, runs[0].right);
  // A whole line of square type is one run; a Latin line has none.
  EXPECT_EQ(1u, squareRuns(grey.get(), {PixelRect{390, 15, 570, 35}}).size());
  EXPECT_TRUE(squareRuns(grey.get(), {PixelRect{10, 15, 210, 35}}).empty());
}

TEST(PixelFeatures, ABulletAsLargeAsTheLettersIsSetOffByMoreThanASpace) {
  // Lines of lower-case letters 10 px high, each after a ring or a filled
  // shape of that size: half a line before the text it is a bullet, a word
  // space before it the letter "o", or an "a" whose bowl the cut filled.
  PixPtr grey(pixCreate(400, 200, 8));
  pixSetAllArbitrary(grey.get(), 255);
  auto ring = [&](int left, int top) { drawRing(grey.get(), left, top, 10, 3.2, 5.0); };
  ring(20, 15);
  drawLetters(grey.get(), 20 + 10 + 12, 15);
  ring(20, 65);
  drawLetters(grey.get(), 20 + 10 + 5, 65);
  fillRect(grey.get(), 20, 115, 10, 10, 30);
  drawLetters(grey.get(), 20 + 10 + 12, 115);
  fillRect(grey.get(), 20, 165, 10, 10, 30);
  drawLetters(grey.get(), 20 + 10 + 5, 165);
  const PageLayout page = featuresOfLines(grey.get(), 4, 10);
  ASSERT_TRUE(page.lines[0].glyph.has_value());
  EXPECT_EQ(GlyphShape::circle, page.lines[0].glyph->shape);
  EXPECT_FALSE(page.lines[1].glyph.has_value());
  ASSERT_TRUE(page.lines[2].glyph.has_value());
  EXPECT_EQ(GlyphShape::square, page.lines[2].glyph->shape);
  EXPECT_FALSE(page.lines[3].glyph.has_value());
}

TEST(PixelFeatures, ATickedBoxOrAChosenRingWithItsMarkApartIsABulletADotOverAShapeIsNot) {
  // Lines of letters 10 px high, each after a shape half a line off: a box
  // filled but for its middle, where a dot stands alone (a ticked box); a
  // ring with a dot inside (a chosen option); a filled block with a dot
  // above it (a letter and its dot).
  PixPtr grey(pixCreate(400, 150, 8));
  pixSetAllArbitrary(grey.get(), 255);
  fillRect(grey.get(), 20, 12, 14, 14, 40);
  fillRect(grey.get(), 23, 15, 8, 8, 255);
  fillRect(grey.get(), 26, 18, 2, 2, 40);
  drawLetters(grey.get(), 20 + 14 + 12, 14);
  drawRing(grey.get(), 20, 63, 12, 4.0, 6.0);
  drawRing(grey.get(), 20, 63, 12, 0, 1.6);
  drawLetters(grey.get(), 20 + 12 + 12, 64);
  fillRect(grey.get(), 20, 116, 4, 8, 30);
  fillRect(grey.get(), 20, 111, 4, 3, 30);
  drawLetters(grey.get(), 20 + 4 + 12, 114);
  const PageLayout page = featuresOfLines(grey.get(), 3, 9);
  ASSERT_TRUE(page.lines[0].glyph.has_value());
  EXPECT_EQ(GlyphShape::checkedBox, page.lines[0].glyph->shape);
  ASSERT_TRUE(page.lines[1].glyph.has_value());
  EXPECT_EQ(GlyphShape::circle, page.lines[1].glyph->shape);
  EXPECT_FALSE(page.lines[2].glyph.has_value());
}

TEST(PixelFeatures, TheBarDownAChosenRowsSideStandsBeforeItsBulletAndIsNone) {
  // A chosen row's highlight with a bar down its left side, beside the
  // bullets of the lines in it; without the bar, the same bullets.
  for (bool bar : {true, false}) {
    PixPtr grey(pixCreate(400, 120, 8));
    pixSetAllArbitrary(grey.get(), 255);
    if (bar) fillRect(grey.get(), 6, 0, 4, 120, 90);
    for (int top : {15, 65}) {
      drawRing(grey.get(), 24, top, 10, 0, 5.0);
      drawLetters(grey.get(), 24 + 10 + 12, top);
    }
    const PageLayout page = featuresOfLines(grey.get(), 2, 10);
    for (const LayoutLine& line : page.lines) {
      ASSERT_TRUE(line.glyph.has_value()) << bar;
      EXPECT_EQ(GlyphShape::disc, line.glyph->shape);
    }
  }
}

TEST(PixelFeatures, AnIconTallerThanTheLettersAndApartFromThemIsNoText) {
  // Letters 10 px high after: a ring twice their height half a line off (an
  // icon); brackets a little taller a word space off (a lettered marker);
  // the same ring before a mark alone, which tells no letters' height.
  PixPtr grey(pixCreate(400, 200, 8));
  pixSetAllArbitrary(grey.get(), 255);
  auto ring = [&](int left, int top) { drawRing(grey.get(), left, top, 24, 9, 12); };
  auto letters = [&](int from, int top, int count) {
    for (int x = from; x < from + 8 * count; x += 8) fillRect(grey.get(), x, top, 5, 10, 30);
  };
  auto word = [](const char* text, int left, int top, int right, int bottom) {
    return LayoutWord{text, {left, top, right, bottom}};
  };
  PageLayout page = layoutOf(400, 200);
  page.lines.resize(3);
  ring(20, 13);
  letters(56, 20, 6);
  // The recognizer boxed the word as tall as the icon.
  page.lines[0].words = {word("©", 20, 13, 44, 37), word("Sound", 56, 13, 104, 37)};
  page.lines[0].box = {20, 13, 104, 37};
  fillRect(grey.get(), 20, 79, 3, 12, 30);
  letters(25, 80, 1);
  fillRect(grey.get(), 32, 79, 3, 12, 30);
  letters(39, 80, 6);
  page.lines[1].words = {word("(e)", 20, 79, 35, 91), word("Sound", 39, 80, 87, 90)};
  page.lines[1].box = {20, 79, 87, 91};
  ring(20, 143);
  fillRect(grey.get(), 56, 152, 6, 6, 30);
  page.lines[2].words = {word("©", 20, 143, 44, 167), word("*", 56, 152, 62, 158)};
  page.lines[2].box = {20, 143, 62, 167};
  findPixelFeatures(grey.get(), &page);
  ASSERT_TRUE(page.lines[0].icon.has_value());
  EXPECT_EQ((PixelRect{20, 13, 44, 37}), *page.lines[0].icon);
  EXPECT_EQ((PixelRect{56, 20, 104, 30}), page.lines[0].words[1].box);
  EXPECT_FALSE(page.lines[0].glyph.has_value());
  EXPECT_FALSE(page.lines[1].icon.has_value());
  EXPECT_FALSE(page.lines[2].icon.has_value());
}

TEST(PixelFeatures, DiscsAndSquaresByTheirGreyNotTheirCutCorners) {
  // A disc and a square four pixels wide, as a 2x page read at half its size
  // draws them (the disc's corners a light grey that the bullets' light cut
  // takes for ink), and a square of a 1.25x page set off the pixel grid, a
  // light rim on two sides and its corners lighter still.
  PixPtr grey(pixCreate(300, 90, 8));
  pixSetAllArbitrary(grey.get(), 255);
  const int disc[4][4] = {
      {166, 50, 50, 166}, {50, 35, 35, 50}, {50, 35, 35, 50}, {166, 50, 50, 166}};
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool top = y == 0, bottom = y == 6, left = x == 0, right = x == 6;
      int value = 26;
      if (top || left) value = 138;
      if (bottom || right) value = 82;
      if ((top && left)) value = 194;
      if ((top && right) || (bottom && left)) value = 166;
      if (bottom && right) value = 124;
      pixSetPixel(grey.get(), 18 + x, 64 + y, value);
    }
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      pixSetPixel(grey.get(), 20 + x, 6 + y, disc[y][x]);
      pixSetPixel(grey.get(), 20 + x, 36 + y, 35);
    }
  }
  for (int top : {6, 36, 66}) {
    for (int x = 32; x < 150; x += 6) {  // letters 8 px high
      BOX* box = boxCreate(x, top - 2, 4, 8);
      pixSetInRectArbitrary(grey.get(), box, 35);
      boxDestroy(&box);
    }
  }
  PageLayout page = layoutOf(300, 90);
  LayoutLine discLine, squareLine, offGridLine;
  discLine.box = {32, 0, 150, 14};
  squareLine.box = {32, 30, 150, 44};
  offGridLine.box = {32, 60, 150, 74};
  page.lines = {discLine, squareLine, offGridLine};
  findPixelFeatures(grey.get(), &page);
  for (const LayoutLine& line : page.lines) ASSERT_TRUE(line.glyph.has_value());
  EXPECT_EQ(GlyphShape::disc, page.lines[0].glyph->shape);
  EXPECT_EQ(GlyphShape::square, page.lines[1].glyph->shape);
  EXPECT_EQ(GlyphShape::square, page.lines[2].glyph->shape);
}

}  // namespace

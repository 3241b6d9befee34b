#include "panes.h"

#include <gtest/gtest.h>

#include "layout_analysis.h"
#include "page_fixture.h"

namespace {

using testpage::line;
using testpage::page;

// A side bar of channels on a tinted ground left of 300 px, and messages to
// its right; the recognizer read two rows on across the gutter.
PageLayout chat() {
  std::vector<LayoutLine> lines;
  const char* channels[] = {"# announcements", "# design", "# general", "# release", "# random"};
  for (int i = 0; i < 5; ++i) lines.push_back(line(channels[i], 20, 100 + 40 * i));
  lines.push_back(line("Priya 9:14", 340, 100));
  lines.push_back(line("Morning all. The release branch is cut today.", 340, 140));
  lines.push_back(line("Tomas 9:21", 340, 180));
  lines.push_back(line("Sync one is mine and should be up by lunch.", 340, 220));
  PageLayout p = page(lines);
  p.width = 1000;
  // "# random" and the message on its row read as one line.
  LayoutLine across = line("# random", 20, 260);
  LayoutLine message = line("Legal replied last night.", 340, 260);
  across.words.insert(across.words.end(), message.words.begin(), message.words.end());
  across.text += " " + message.text;
  across.box = unite(across.box, message.box);
  p.lines[4] = across;
  p.panels.push_back({{0, 0, 300, 1000}});
  return p;
}

TEST(Panes, ATintedSideBarDownThePageIsAPane) {
  const PageLayout p = chat();
  EXPECT_EQ(std::vector<int>{300}, panesOf(p).edges);
  // Each pane gets the words on its side of a line read across.
  const PageLayout bar = paneOf(p, {0, 0, 300, 1000}), messages = paneOf(p, {300, 0, 1000, 1000});
  ASSERT_EQ(5u, bar.lines.size());
  EXPECT_EQ("# random", bar.lines[4].text);
  EXPECT_EQ((PixelRect{20, 260, 98, 280}), bar.lines[4].box);
  EXPECT_EQ(5u, messages.lines.size());
  EXPECT_EQ(1u, bar.panels.size());
  EXPECT_TRUE(messages.panels.empty());
}

TEST(Panes, APartOfALineReadAcrossTakesItsOwnWordsType) {
  // The message beside the channel is set larger: measured whole, the line
  // lent the channel's name the message's type.
  PageLayout p = chat();
  LayoutLine& across = p.lines[4];
  across.xHeight = 16;
  for (LayoutWord& word : across.words) word.xHeight = word.box.left < 300 ? 10 : 16;
  const PageLayout bar = paneOf(p, {0, 0, 300, 1000}), messages = paneOf(p, {300, 0, 1000, 1000});
  EXPECT_EQ(10, bar.lines[4].xHeight);
  ASSERT_EQ("Legal replied last night.", messages.lines[0].text);
  EXPECT_EQ(16, messages.lines[0].xHeight);
}

TEST(Panes, NoEdgeThatTextOrATablesRuleCrossesOrWithTextOnOneSide) {
  PageLayout p = chat();
  // A line of prose that runs over the edge, a word space apart.
  PageLayout prose = p;
  prose.lines.push_back(line("a sentence that runs on across", 200, 400));
  EXPECT_TRUE(panesOf(prose).edges.empty());
  // Row rules across the edge, text on both sides above and below them: a
  // table's column rule, not a pane's. A title bar's rule above all the
  // text is none, and one rule with text round it may be a window's too.
  PageLayout ruled = p;
  ruled.horizontalRules.push_back({10, 90, 900, 91});
  EXPECT_EQ(std::vector<int>{300}, panesOf(ruled).edges);
  ruled.horizontalRules.push_back({10, 130, 900, 131});
  EXPECT_EQ(std::vector<int>{300}, panesOf(ruled).edges);
  ruled.horizontalRules.push_back({10, 170, 900, 171});
  EXPECT_TRUE(panesOf(ruled).edges.empty());
  // A tall code panel with text inside only.
  PageLayout code = page({line("int main() {", 60, 100), line("return 0;", 80, 130),
                          line("}", 60, 160), line("More text below.", 40, 900)});
  code.width = 1000;
  code.panels.push_back({{40, 80, 700, 880}});
  EXPECT_TRUE(panesOf(code).edges.empty());
  // A "line" as tall as several lines, across the edge, is the layout's
  // picture: it crosses nothing.
  PageLayout picture = p;
  picture.lines.push_back(line("", 0, 0));
  picture.lines.back().words = {{"", {0, 0, 600, 200}}};
  picture.lines.back().box = {0, 0, 600, 200};
  EXPECT_EQ(std::vector<int>{300}, panesOf(picture).edges);
  picture.lines.back().words[0].box.bottom = picture.lines.back().box.bottom = 24;
  EXPECT_TRUE(panesOf(picture).edges.empty());
  // A panel as tall and wide as the page has no edge inside it.
  p.panels = {{{0, 0, 1000, 1000}}};
  EXPECT_TRUE(panesOf(p).edges.empty());
}

bool hasTable(const PageLayout& p) {
  bool table = false;
  for (const DocumentContainer& document : analyseLayout(p)) table |= !document.tables.empty();
  return table;
}

TEST(Panes, ASideBarsEntriesAreNoTableWithTheMessagesBesideThem) {
  PageLayout p = chat();
  EXPECT_FALSE(hasTable(p));
  // Seen as one pane, the rows side by side are a table's.
  p.panels.clear();
  EXPECT_TRUE(hasTable(p));
}

TEST(Panes, CardsStackedDownHalfThePageShareTheirEdge) {
  // A settings page: sections listed on the page's own ground at the left,
  // two white cards of rows one under the other at the right.
  std::vector<LayoutLine> lines;
  const char* sections[] = {"Profile", "Security", "Notifications", "Privacy", "Storage"};
  for (int i = 0; i < 5; ++i) lines.push_back(line(sections[i], 20, 100 + 40 * i));
  // The rows stand level with the sections': no blank gutter parts them.
  for (int i = 0; i < 4; ++i) {
    lines.push_back(line("Phone", 300, 100 + 40 * i));
    lines.push_back(line("138 0000 6021", 500, 100 + 40 * i));
  }
  PageLayout p = page(lines);
  p.width = 1000;
  p.panels = {{{280, 100, 900, 300}}, {{280, 320, 900, 620}}};
  EXPECT_EQ(std::vector<int>{280}, panesOf(p).edges);  // nothing right of the cards
  // One card alone runs down too little of the page.
  p.panels.pop_back();
  EXPECT_TRUE(panesOf(p).edges.empty());
}

TEST(Panes, ANarrowPaneAtTheLeftEdgeIsASideBarWithoutATint) {
  // The side bar shares the page's ground; a card's edge down the page
  // parts it from the messages.
  PageLayout p = chat();
  p.panels.clear();
  p.groundEdges = {300};
  bool menu = false;
  for (const DocumentContainer& document : analyseLayout(p)) {
    for (const ListElement& list : document.lists) {
      menu |= list.items.size() == 5 && list.items[0].itemString == "# announcements";
    }
  }
  EXPECT_TRUE(menu);
  EXPECT_FALSE(hasTable(p));
}

TEST(Panes, ATitleBarAcrossTheTopIsABandAboveThePanes) {
  // A rule down the page from under the title bar, whose title runs on
  // across it; the side bar shares the page's ground.
  PageLayout p = chat();
  p.panels.clear();
  p.lines.push_back(line("Weekly plan saved a minute ago", 20, 20));
  p.verticalRules.push_back({300, 60, 302, 1000});
  const Panes panes = panesOf(p);
  EXPECT_EQ(std::vector<int>{301}, panes.edges);
  EXPECT_EQ(60, panes.top);
  // The band holds the title whole, the side bar below it none of it.
  const PageLayout band = paneOf(p, {0, 0, 1000, panes.top});
  ASSERT_EQ(1u, band.lines.size());
  EXPECT_EQ("Weekly plan saved a minute ago", band.lines[0].text);
  EXPECT_EQ(5u, paneOf(p, {0, panes.top, 301, 1000}).lines.size());
  // A rule from the top is crossed by the title: no panes.
  p.verticalRules.back().top = 0;
  EXPECT_TRUE(panesOf(p).edges.empty());
}

TEST(Panes, ARulePartedByASelectedRowAndAStatusBarBelowIt) {
  // The rule down the page from under the title bar is broken where a
  // selected row's fill is drawn over it, and ends above a status bar whose
  // line runs across it.
  PageLayout p = chat();
  p.panels.clear();
  p.lines.push_back(line("Weekly plan saved a minute ago", 20, 20));
  p.lines.push_back(line("20 items, 1 selected, 212 GB free", 20, 960));
  p.verticalRules = {{300, 60, 302, 170}, {300, 210, 302, 940}};
  // A rule of the window's across the edge where it begins is no row's.
  p.horizontalRules.push_back({0, 60, 1000, 61});
  const Panes panes = panesOf(p);
  EXPECT_EQ(std::vector<int>{301}, panes.edges);
  EXPECT_EQ(60, panes.top);
  EXPECT_EQ(940, panes.bottom);
  // The status bar is a band of its own, not the side bar's last entry.
  bool statusAlone = false;
  for (const DocumentContainer& document : analyseLayout(p)) {
    for (const TextElement& paragraph : document.paragraphs) {
      statusAlone |= paragraph.transcript == "20 items, 1 selected, 212 GB free";
    }
  }
  EXPECT_TRUE(statusAlone);
  EXPECT_FALSE(hasTable(p));
  // Pieces further apart than a few lines are two rules, neither long
  // enough to part panes.
  p.verticalRules = {{300, 60, 302, 450}, {300, 520, 302, 940}};
  EXPECT_TRUE(panesOf(p).edges.empty());
}

TEST(Panes, ABoardColumnsGroundIsNoCodeBlock) {
  // Three columns of a task board, each on a tinted ground down most of the
  // page, a card's title every 120 px in each.
  std::vector<LayoutLine> lines;
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 6; ++k) lines.push_back(line("Fix the login form", 40 + 320 * c, 140 + 120 * k));
  }
  PageLayout p = page(lines);
  for (int c = 0; c < 3; ++c) p.panels.push_back({{20 + 320 * c, 100, 320 + 320 * c, 900}});
  ASSERT_EQ((std::vector<int>{320, 640}), panesOf(p).edges);
  size_t cards = 0;
  for (const DocumentContainer& document : analyseLayout(p)) {
    for (const TextElement& paragraph : document.paragraphs) {
      cards += paragraph.transcript == "Fix the login form";
    }
  }
  // The middle column's six; the outer two are side bars, whose entries
  // make menus.
  EXPECT_EQ(6u, cards);
}

// An article's column of prose at the left and a column of links beside it
// from `links` on, a blank gutter between, the links `pitch` apart from
// `top` on.
PageLayout article(int pitch, int top = 110, int links = 620) {
  std::vector<LayoutLine> lines;
  for (int i = 0; i < 12; ++i) {
    lines.push_back(line("lorem ipsum dolor sitam conse adipi elits sedde eiusm", 20, 100 + 40 * i));
  }
  for (int i = 0; i < 6; ++i) lines.push_back(line("links more", links, top + pitch * i));
  return page(lines);
}

TEST(Panes, ABlankGutterPartsColumnsThatKeepRowsOfTheirOwn) {
  // The prose ends at 534: a gutter of 86 px, over four lines' heights.
  const std::vector<int> edges = panesOf(article(56)).edges;
  ASSERT_EQ(1u, edges.size());
  EXPECT_NEAR(577, edges[0], 1);
  // Links that stand in the prose's rows are a borderless table's column.
  EXPECT_TRUE(panesOf(article(40, 100)).edges.empty());
  // A gutter narrower than two lines' heights parts no columns.
  PageLayout narrow = article(56);
  for (LayoutLine& l : narrow.lines) {
    if (l.box.left < 600) continue;
    l.box.left -= 60;
    l.box.right -= 60;
    for (LayoutWord& w : l.words) w.box.left -= 60, w.box.right -= 60;
  }
  EXPECT_TRUE(panesOf(narrow).edges.empty());
  // A selected line's highlight reaching into the gutter: the panes part at
  // its side, not through it.
  PageLayout selected = article(56);
  selected.panels.push_back({{10, 136, 590, 176}});
  EXPECT_EQ(std::vector<int>{590}, panesOf(selected).edges);
}

TEST(Panes, ACardAcrossTheEdgeOfCardsStackedAboveHoldsOnePanesTable) {
  // Two columns of cards down the upper half, a card across both below
  // them with a table's rows.
  std::vector<LayoutLine> lines;
  for (int i = 0; i < 4; ++i) {
    lines.push_back(line("Sales this week", 40, 60 + 60 * i));
    lines.push_back(line("Orders by source", 560, 80 + 60 * i));
    lines.push_back(line("Tea cakes", 40, 620 + 40 * i));
    lines.push_back(line("1,204", 600, 620 + 40 * i));
  }
  PageLayout p = page(lines);
  for (int i = 0; i < 4; ++i) {
    p.panels.push_back({{20, 50 + 60 * i, 500, 100 + 60 * i}});
    p.panels.push_back({{520, 50 + 60 * i, 980, 100 + 60 * i}});
  }
  p.panels.push_back({{20, 600, 980, 800}});
  EXPECT_TRUE(panesOf(p).edges.empty());
  // Without it, the stacked cards' edges part two panes.
  p.panels.pop_back();
  EXPECT_FALSE(panesOf(p).edges.empty());
}

TEST(Panes, APageReadInPanesIsLaidOutInThemWhereItsLinesShowNone) {
  // Prose at the left, a column of links at the right: read in two panes,
  // its lines as read leave no gutter wide enough to show them. Laid out
  // apart, the links' narrow pane is a side bar whose entries make a list.
  PageLayout p = article(56, 110, 560);
  p.width = 900;
  Panes readIn;
  readIn.edges = {545};
  EXPECT_TRUE(panesOf(p).edges.empty());
  size_t whole = 0, apart = 0;
  for (const DocumentContainer& document : analyseLayout(p)) {
    for (const ListElement& list : document.lists) whole += list.items.size();
  }
  for (const DocumentContainer& document : analyseLayout(p, readIn)) {
    for (const ListElement& list : document.lists) apart += list.items.size();
  }
  EXPECT_EQ(0u, whole);
  EXPECT_EQ(6u, apart);
}

TEST(Panes, ANarrowPaneAtTheRightEdgeIsASideBarToo) {
  // The links' pane, right of the gutter's middle, is under two fifths of
  // the page: its entries make a list of their own.
  const PageLayout p = article(56, 110, 700);
  size_t entries = 0;
  for (const DocumentContainer& document : analyseLayout(p)) {
    for (const ListElement& list : document.lists) entries += list.items.size();
  }
  EXPECT_EQ(6u, entries);
}

TEST(Panes, ASearchFieldInABarAcrossTheTopRunsOverTheSideBarsGutter) {
  // A help centre: a menu down the left, the article right of a blank
  // gutter, and a bar across the top whose search field runs over it.
  std::vector<LayoutLine> lines = {line("Help Centre Search the articles and guides", 20, 30)};
  const char* entries[] = {"Start", "Account", "Billing", "Devices", "Privacy"};
  for (int i = 0; i < 5; ++i) lines.push_back(line(entries[i], 20, 150 + 56 * i));
  for (int i = 0; i < 8; ++i) {
    lines.push_back(line("move your data to a new phone in a few steps", 380, 150 + 40 * i));
  }
  PageLayout p = page(lines);
  p.panels.push_back({{0, 0, 1000, 90}});
  const Panes panes = panesOf(p);
  ASSERT_EQ(1u, panes.edges.size());
  EXPECT_NEAR(235, panes.edges[0], 2);
  EXPECT_EQ(90, panes.top);
  // The menu becomes one list of its own.
  bool menu = false;
  for (const DocumentContainer& document : analyseLayout(p)) {
    for (const ListElement& list : document.lists) menu |= list.items.size() == 5;
  }
  EXPECT_TRUE(menu);
  // A rule across under the bar tells it as well as its ground.
  PageLayout ruled = p;
  ruled.panels.clear();
  ruled.horizontalRules.push_back({0, 88, 1000, 90});
  EXPECT_EQ(panes.edges, panesOf(ruled).edges);
  // Without the bar's ground or rule the field's line crosses the gutter;
  // the reader's own layout of the page does not look under the bar.
  PageLayout open = p;
  open.panels.clear();
  EXPECT_TRUE(panesOf(open).edges.empty());
  EXPECT_TRUE(panesOf(p, false).edges.empty());
  // Below a bar, a gutter that parts no side bar (between two columns of
  // cards in the middle of the page) parts nothing.
  std::vector<LayoutLine> columns = {
      line("Help Centre Search the articles and guides of all our apps", 20, 30)};
  for (int i = 0; i < 5; ++i) {
    columns.push_back(line("move your data to a new phone in a few steps", 20, 150 + 40 * i));
    columns.push_back(line(entries[i], 560, 150 + 56 * i));
  }
  PageLayout middle = page(columns);
  middle.panels = p.panels;
  EXPECT_TRUE(panesOf(middle).edges.empty());
}

}  // namespace

#include "layout_analysis.h"

#include <gtest/gtest.h>

#include "admission.h"
#include "page_fixture.h"
#include "table_finder.h"

namespace {

using testpage::line;
using testpage::page;

// All documents' paragraphs, lists or tables in order, for tests that do not
// care which section holds them.
std::vector<TextElement> allParagraphs(const std::vector<DocumentContainer>& docs) {
  std::vector<TextElement> out;
  for (const auto& d : docs) out.insert(out.end(), d.paragraphs.begin(), d.paragraphs.end());
  return out;
}
std::vector<ListElement> allLists(const std::vector<DocumentContainer>& docs) {
  std::vector<ListElement> out;
  for (const auto& d : docs) out.insert(out.end(), d.lists.begin(), d.lists.end());
  return out;
}
std::vector<std::vector<std::string>> cells(const TableElement& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    for (const auto& cell : row) rows.back().push_back(cell.transcript);
  }
  return rows;
}
// Every document's tables, as their cells' text.
std::vector<std::vector<std::vector<std::string>>> allTables(const std::vector<DocumentContainer>& docs) {
  std::vector<std::vector<std::vector<std::string>>> out;
  for (const auto& d : docs) {
    for (const auto& t : d.tables) out.push_back(cells(t));
  }
  return out;
}

TEST(LayoutAnalysis, EachHeadingStartsADocumentWhereverItStands) {
  auto docs = analyseLayout(page({
      line("the end of a paragraph that began above the screen", 40, 20),
      line("Installing", 40, 80, 0, 32),
      line("Run the installer and follow it.", 40, 130),
      line("Usage", 40, 200, 0, 32),
      line("Call it with one argument.", 40, 250),
  }));
  ASSERT_EQ(3u, docs.size());
  EXPECT_FALSE(docs[0].title);
  EXPECT_EQ("the end of a paragraph that began above the screen", docs[0].paragraphs[0].transcript);
  ASSERT_TRUE(docs[1].title);
  EXPECT_EQ("Installing", docs[1].title->transcript);
  ASSERT_EQ(1u, docs[1].paragraphs.size());
  EXPECT_EQ("Run the installer and follow it.", docs[1].paragraphs[0].transcript);
  EXPECT_EQ("Usage", docs[2].title->transcript);
  // Regions are normalized: the second heading starts 200 px from the top of 1000.
  EXPECT_DOUBLE_EQ(1 - 0.2, docs[2].title->region.maxY());
}

TEST(LayoutAnalysis, ALargeTitleWrappedOverTwoLinesIsOneHeading) {
  // The second line has descenders, the first none: their boxes differ by a
  // third, and the leading between them is about the x-height.
  LayoutLine first = line("How we cut our build times in half without", 544, 210, 0, 47);
  LayoutLine second = line("buying bigger machines", 544, 288, 0, 60);
  first.xHeight = second.xHeight = 34;
  first.stroke = second.stroke = 6.5;
  auto docs = analyseLayout(page({first, second,
                                  line("By Renata Alves - 8 min read", 542, 380),
                                  line("For most of last year a clean build of our main service", 542, 460),
                                  line("took a little over eleven minutes.", 542, 512)}));
  ASSERT_EQ(1u, docs.size());
  ASSERT_TRUE(docs[0].title);
  EXPECT_EQ("How we cut our build times in half without\nbuying bigger machines",
            docs[0].title->transcript);
}

TEST(LayoutAnalysis, AnEnglishTitleOfAKoreanPageBehindItsBar) {
  // The only Latin line is measured against the Korean body, not itself;
  // the bar drawn before it was read as a word and is none.
  PageLayout p = page({line("| kor-lunar", 80, 36, 0, 40),
                       line("이 라이브러리는 학습용으로 제작되었으며", 80, 100),
                       line("오프라인 환경에서도 사용할 수 있도록", 80, 130),
                       line("중요한 작업에는 아래 공식 API를 사용하시기", 80, 160)});
  p.lines[0].xHeight = 20;
  for (size_t i = 1; i < p.lines.size(); ++i) p.lines[i].xHeight = 16;
  p.verticalRules.push_back({80, 36, 90, 76});
  auto docs = analyseLayout(p);
  ASSERT_FALSE(docs.empty());
  ASSERT_TRUE(docs[0].title);
  EXPECT_EQ("kor-lunar", docs[0].title->transcript);
}

TEST(LayoutAnalysis, AShortBarBeforeAHeadingIsNoWordPipesInCodeAreKept) {
  // The accent bar before a section heading, no taller than the heading,
  // is no rule; its reading goes. A pipe in code on its tint stays, and so
  // does a line that holds more pipes (a table row typed out).
  PageLayout p = page({line("Steps to follow", 40, 20), line("| Before you start", 40, 60, 0, 30),
                       line("Update the app on both phones first.", 40, 110),
                       line("| grep error", 60, 170), line("| a | b |", 40, 240)});
  p.panels.push_back({{40, 150, 600, 210}});
  std::vector<std::string> texts;
  for (const DocumentContainer& document : analyseLayout(p)) {
    if (document.title) texts.push_back(document.title->transcript);
    for (const TextElement& paragraph : document.paragraphs) texts.push_back(paragraph.transcript);
  }
  auto has = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has("Before you start"));
  EXPECT_TRUE(has("| grep error"));
  EXPECT_TRUE(has("| a | b |"));
}

TEST(LayoutAnalysis, BoldLineSetApartIsAHeadingBoldWordsInTextAreNot) {
  auto p = page({
      line("Options", 40, 20), line("Each option is described below in turn.", 40, 60),
      line("and goes on here.", 40, 84), line("Note: this line is bold.", 40, 108),
      line("The last line.", 40, 132),
  });
  for (auto& l : p.lines) l.stroke = 2;
  p.lines[0].stroke = 3;  // set apart and bold
  p.lines[3].stroke = 3;  // bold, but a line of the paragraph
  auto docs = analyseLayout(p);
  ASSERT_EQ(1u, docs.size());
  ASSERT_TRUE(docs[0].title);
  EXPECT_EQ("Options", docs[0].title->transcript);
  ASSERT_EQ(1u, docs[0].paragraphs.size());
  EXPECT_EQ("Each option is described below in turn.\nand goes on here.\nNote: this line is bold."
            "\nThe last line.",
            docs[0].paragraphs[0].transcript);
}

TEST(LayoutAnalysis, LargeTextBesideAnotherOfItsSizeIsACellNotAHeading) {
  auto docs = analyseLayout(page({
      line("body text line one", 40, 20), line("body text line two", 40, 44),
      line("body text line three", 40, 68), line("body text line four", 40, 300),
      line("Left", 40, 100, 0, 32), line("Right", 600, 100, 1, 32),
      line("Pane", 40, 200, 0, 32), line("menu", 600, 205, 1, 20),
  }));
  std::vector<std::string> titles;
  for (const auto& d : docs) {
    if (d.title) titles.push_back(d.title->transcript);
  }
  // Smaller text beside it (a side bar) does not stop a heading.
  EXPECT_EQ(std::vector<std::string>({"Pane"}), titles);
}

TEST(LayoutAnalysis, ATitleBesideClearlySmallerTypeOfItsBarIsAHeading) {
  auto titles = [](std::vector<LayoutLine> lines) {
    std::vector<std::string> found;
    for (const auto& d : analyseLayout(page(std::move(lines)))) {
      if (d.title) found.push_back(d.title->transcript);
    }
    return found;
  };
  std::vector<LayoutLine> body = {line("body text line one", 40, 120), line("body text line two", 40, 144),
                                  line("body text line three", 40, 168)};
  // An app's name and a bar's button beside the open view's title: their
  // boxes are over three quarters as high, their letters far smaller.
  auto bar = body;
  LayoutLine app = line("Harbor Calendar", 40, 30, 0, 24), title = line("March 16", 300, 28, 1, 28),
             button = line("Today", 700, 32, 2, 22);
  app.xHeight = 15, title.xHeight = 22, button.xHeight = 11;
  bar.insert(bar.end(), {app, title, button});
  EXPECT_EQ(std::vector<std::string>({"March 16"}), titles(bar));
  // Cut from one line of the layout, a name and its time share the line's
  // x-height: the time's box still tells it is no cell of the name's row.
  auto cut = body;
  LayoutLine name = line("Hiking group", 40, 30, 0, 32), time = line("21:47", 700, 36, 0, 20);
  name.xHeight = time.xHeight = 16;
  cut.insert(cut.end(), {name, time});
  EXPECT_EQ(std::vector<std::string>({"Hiking group"}), titles(cut));
  // Type of the title's own size beside it makes the row a table's.
  auto row = body;
  LayoutLine left = line("March 16", 40, 30, 0, 28), right = line("March 17", 600, 30, 1, 28);
  left.xHeight = right.xHeight = 22;
  row.insert(row.end(), {left, right});
  EXPECT_TRUE(titles(row).empty());
}

TEST(LayoutAnalysis, DrawnBulletsMakeItemsWithTheGlyphTheyShow) {
  auto p = page({
      line("+ apples", 60, 160), line("pears that go on", 78, 190), line("over two lines", 78, 214),
      line("© nested", 90, 244), line("after the list", 40, 320),
  });
  p.lines[0].glyph = Glyph{GlyphShape::disc, {60, 166, 66, 172}};  // read as "+"
  p.lines[1].glyph = Glyph{GlyphShape::disc, {60, 196, 66, 202}};  // dropped by the recognizer
  p.lines[3].glyph = Glyph{GlyphShape::circle, {90, 250, 97, 257}};
  auto lists = allLists(analyseLayout(p));
  ASSERT_EQ(1u, lists.size());
  const auto& items = lists[0].items;
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ("• apples", items[0].itemString);
  EXPECT_EQ("• pears that go on over two lines", items[1].itemString);
  EXPECT_EQ("◦ nested", items[2].itemString);
  EXPECT_EQ(MarkerType::bullet, items[0].markerType);
  EXPECT_EQ(MarkerType::hollowBullet, items[2].markerType);

  // A Chinese model reads a square bullet as marks glued to the text.
  auto square = page({line("=”贴合网格的排版；", 60, 100), line("”全标签样式美化；", 60, 140)});
  square.lines[0].glyph = Glyph{GlyphShape::square, {40, 106, 48, 114}};
  square.lines[1].glyph = Glyph{GlyphShape::square, {40, 146, 48, 154}};
  lists = allLists(analyseLayout(square));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(2u, lists[0].items.size());
  EXPECT_EQ("▪ 贴合网格的排版；", lists[0].items[0].itemString);
  EXPECT_EQ("▪ 全标签样式美化；", lists[0].items[1].itemString);

  // A tree's open and shut entries, their expanders read as kana.
  auto tree = page({line("マ ドキュメント", 40, 100), line("は 2025年度", 76, 130),
                    line("と 2026年度", 76, 160)});
  tree.lines[0].glyph = Glyph{GlyphShape::triangleDown, {40, 104, 50, 111}};
  tree.lines[1].glyph = Glyph{GlyphShape::triangle, {76, 133, 83, 143}};
  tree.lines[2].glyph = Glyph{GlyphShape::triangle, {76, 163, 83, 173}};
  lists = allLists(analyseLayout(tree));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(3u, lists[0].items.size());
  EXPECT_EQ("▾ ドキュメント", lists[0].items[0].itemString);
  EXPECT_EQ("‣ 2025年度", lists[0].items[1].itemString);
  EXPECT_EQ(MarkerType::triangleBullet, lists[0].items[0].markerType);

  // And a disc as a full stop.
  auto disc = page({line("。支持vue3！", 60, 100), line("新增属性", 60, 140)});
  disc.lines[0].glyph = Glyph{GlyphShape::disc, {40, 106, 48, 114}};
  disc.lines[1].glyph = Glyph{GlyphShape::disc, {40, 146, 48, 154}};
  lists = allLists(analyseLayout(disc));
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ("• 支持vue3！", lists[0].items[0].itemString);
}

TEST(LayoutAnalysis, ATaskListsBoxesAreItsMarkersWhateverTheyWereReadAs) {
  // The recognizer read the empty boxes as brackets, one of them as two
  // words, and left the ticked one out.
  auto p = page({line("booked the room", 72, 100, 0, 28), line("[ ] order the boxes", 40, 140, 0, 28),
                 line("[] call the movers", 40, 180, 0, 28)});
  p.lines[0].glyph = Glyph{GlyphShape::checkedBox, {40, 100, 66, 126}};
  p.lines[1].glyph = Glyph{GlyphShape::checkbox, {40, 140, 66, 166}};
  p.lines[2].glyph = Glyph{GlyphShape::checkbox, {40, 180, 66, 206}};
  const auto lists = allLists(analyseLayout(p));
  EXPECT_EQ(1u, lists.size());
  std::vector<std::string> items;
  for (const ListElement& list : lists) {
    for (const ListItem& item : list.items) {
      items.push_back(item.itemString);
      EXPECT_EQ(MarkerType::squareBullet, item.markerType);
    }
  }
  EXPECT_EQ((std::vector<std::string>{"☑ booked the room", "☐ order the boxes", "☐ call the movers"}),
            items);
}

TEST(LayoutAnalysis, OneDrawnBulletIsAListOneTextMarkerIsNot) {
  auto p = page({line("Plain first line", 40, 20), line("1. Introduction", 40, 100),
                 line("Body text", 40, 140), line("the only item", 60, 220)});
  p.lines[3].glyph = Glyph{GlyphShape::square, {40, 226, 46, 232}};
  auto docs = analyseLayout(p);
  auto lists = allLists(docs);
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ("▪ the only item", lists[0].items[0].itemString);
  auto paragraphs = allParagraphs(docs);
  ASSERT_EQ(3u, paragraphs.size());
  EXPECT_EQ("1. Introduction", paragraphs[1].transcript);
}

TEST(LayoutAnalysis, BulletsReadAsLinesOfTheirOwnAndNestedBlocksReadLast) {
  // Tesseract gives the bullets and the nested items blocks of their own.
  auto p = page({line("• one", 40, 100, 0), line("• four", 40, 190, 0),
                 line("°", 60, 134, 1, 8), line("two", 80, 130, 2), line("three", 80, 160, 2)});
  p.lines[3].glyph = Glyph{GlyphShape::circle, {60, 134, 67, 141}};
  p.lines[4].glyph = Glyph{GlyphShape::circle, {60, 164, 67, 171}};
  auto lists = allLists(analyseLayout(p));
  ASSERT_EQ(1u, lists.size());
  std::vector<std::string> items;
  for (const auto& item : lists[0].items) items.push_back(item.itemString);
  EXPECT_EQ(std::vector<std::string>({"• one", "◦ two", "◦ three", "• four"}), items);
}

TEST(LayoutAnalysis, APartOfAnItemsLineReadApartStaysInTheItem) {
  // The recognizer parted "tiger ==>  tigerS" at its wide space and read
  // the part after the next item's line; the list goes on after it.
  auto p = page({line("apple", 60, 100), line("tiger ==>", 60, 130), line("next", 60, 160),
                 line("tigerS", 200, 130), line("far column", 600, 160)});
  for (int i : {0, 1, 2}) {
    const int y = p.lines[i].box.top;
    p.lines[i].glyph = Glyph{GlyphShape::circle, {40, y + 6, 47, y + 13}};
  }
  auto lists = allLists(analyseLayout(p));
  ASSERT_EQ(1u, lists.size());
  std::vector<std::string> items;
  for (const auto& item : lists[0].items) items.push_back(item.itemString);
  EXPECT_EQ(std::vector<std::string>({"◦ apple", "◦ tiger ==> tigerS", "◦ next"}), items);
}

TEST(LayoutAnalysis, LetteredListsStayLetteredPastI) {
  std::vector<LayoutLine> lines;
  const char* letters[] = {"g.", "h.", "i.", "j."};
  for (int k = 0; k < 4; ++k) lines.push_back(line(std::string(letters[k]) + " step", 40, 100 + 30 * k));
  lines.push_back(line("i. first", 40, 300));
  lines.push_back(line("ii. second", 40, 330));
  auto lists = allLists(analyseLayout(page(lines)));
  ASSERT_EQ(2u, lists.size());
  EXPECT_EQ(MarkerType::lowercaseLatin, lists[0].items[2].markerType);
  EXPECT_EQ(MarkerType::lowercaseRoman, lists[1].items[0].markerType);
  EXPECT_EQ(MarkerType::lowercaseRoman, lists[1].items[1].markerType);
}

TEST(LayoutAnalysis, ABulletBeforeANumberIsTheBulletANumberSeenAsABulletIsTheNumber) {
  auto p = page({line("1. Intro", 60, 100), line("2. Usage", 60, 130),
                 line("a. first", 40, 200), line("b. second", 40, 230)});
  p.lines[0].glyph = Glyph{GlyphShape::disc, {44, 106, 50, 112}};  // drawn before the number
  p.lines[1].glyph = Glyph{GlyphShape::disc, {44, 136, 50, 142}};
  p.lines[2].glyph = Glyph{GlyphShape::disc, {40, 206, 48, 214}};  // the "a" itself
  auto lists = allLists(analyseLayout(p));
  ASSERT_EQ(2u, lists.size());
  EXPECT_EQ("• 1. Intro", lists[0].items[0].itemString);
  EXPECT_EQ(MarkerType::bullet, lists[0].items[1].markerType);
  EXPECT_EQ("a. first", lists[1].items[0].itemString);
  EXPECT_EQ(MarkerType::lowercaseLatin, lists[1].items[0].markerType);
}

TEST(LayoutAnalysis, ANumberWhoseFullStopWasSplitOffStillStartsAnItem) {
  auto docs = analyseLayout(page({line("1. Features", 40, 20, 0, 30), line("1 . Install", 40, 100),
                                  line("2. Run", 40, 130), line("Text", 40, 200)}));
  auto lists = allLists(docs);
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(2u, lists[0].items.size());
  // The numbered line in larger type is the heading.
  ASSERT_TRUE(docs.back().title);
  EXPECT_EQ("1. Features", docs.back().title->transcript);
  EXPECT_EQ("1. Install", lists[0].items[0].itemString);
  EXPECT_EQ(MarkerType::decimal, lists[0].items[0].markerType);
}

TEST(LayoutAnalysis, NumbersGluedToTheirTextOrUnreadStillStartItems) {
  // East Asian lines read with no space after the number ("2.UTF-8に変換"),
  // and a number of which only the full stop was read, in the marker
  // column before the text's edge. A number that goes on is no marker.
  LayoutLine unread = line("x 同期リクエスト対応", 40, 130);
  unread.words[0] = {".", {52, 130, 57, 150}};
  unread.text = ". 同期リクエスト対応";
  auto lists = allLists(analyseLayout(page({line("1. 取得先", 40, 70), line("2.UTF-8に変換", 40, 100),
                                            unread, line("3.5mm の端子", 40, 160),
                                            line("です", 40, 230)})));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(3u, lists[0].items.size());
  EXPECT_EQ("2. UTF-8に変換", lists[0].items[1].itemString);
  EXPECT_EQ("3. 同期リクエスト対応", lists[0].items[2].itemString);
  EXPECT_EQ(MarkerType::decimal, lists[0].items[2].markerType);
  // The full stop read as a comma, glued or not, with the stop or without,
  // where no item comes before to tell the next number: "1.，", "4，需要".
  lists = allLists(analyseLayout(page({line("1.， 2026 届校园招聘复盘", 40, 70),
                                       line("4，需要改进的问题", 40, 100),
                                       line("5.，2027 届招聘计划", 40, 130), line("です", 40, 200)})));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(3u, lists[0].items.size());
  EXPECT_EQ("1. 2026 届校园招聘复盘", lists[0].items[0].itemString);
  EXPECT_EQ("4. 需要改进的问题", lists[0].items[1].itemString);
  EXPECT_EQ("5. 2027 届招聘计划", lists[0].items[2].itemString);
}

TEST(LayoutAnalysis, TheNextNumberWithAMisreadStopStillStartsAnItem) {
  // "26." read as "26，", "27." as "27、", spaced or glued to their text; a
  // number that is not the next one is no item ("2024，" after "28.").
  auto lists = allLists(analyseLayout(
      page({line("25. 类型", 40, 70), line("26， 丰富的配置", 40, 100), line("27、支持", 40, 130),
            line("28，按需取用", 40, 160), line("2024， 年", 40, 190), line("です", 40, 250)})));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(4u, lists[0].items.size());
  EXPECT_EQ("26. 丰富的配置", lists[0].items[1].itemString);
  EXPECT_EQ("27. 支持", lists[0].items[2].itemString);
  EXPECT_EQ("28. 按需取用", lists[0].items[3].itemString);
  EXPECT_EQ(MarkerType::decimal, lists[0].items[3].markerType);
}

TEST(LayoutAnalysis, AListStartingAtTwoTakesTheLineAboveWhoseNumberWasMisread) {
  // "1." read as "工", in the marker column, its text at the items' edge; a
  // paragraph above it at the column's left edge stays a paragraph.
  auto lists = allLists(analyseLayout(page({line("功能说明如下", 40, 40), line("工 兼容", 40, 100),
                                            line("2. 画布", 40, 130), line("3. 导出", 40, 160)})));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(3u, lists[0].items.size());
  EXPECT_EQ("1. 兼容", lists[0].items[0].itemString);
  EXPECT_EQ(MarkerType::decimal, lists[0].items[0].markerType);
}

TEST(LayoutAnalysis, NumbersSetFlushRightStayOneListPastTheFirstTwoDigitOne) {
  // "10." and the numbers after it start left of "1." to "9."; the text of
  // "12." is boxed off where it starts, as a Chinese model boxes a Latin word.
  const char* words[] = {"One", "Two", "Three", "Four", "Five", "Six",
                         "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve"};
  std::vector<LayoutLine> lines;
  for (int k = 0; k < 12; ++k) {
    const std::string text = std::to_string(k + 1) + ". " + words[k];
    lines.push_back(line(text, k < 9 ? 85 : 70, 40 + 30 * k));
  }
  lines.back().words.back().box.left += 30;
  lines.back().words.back().box.right += 30;
  auto lists = allLists(analyseLayout(page(lines)));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(12u, lists[0].items.size());
  EXPECT_EQ("12. Twelve", lists[0].items.back().itemString);
}

TEST(LayoutAnalysis, NumberedTitlesInBoldOverLinesHangingAtTheirTextAreItems) {
  // An episode list: each bold, larger numbered title over its date and
  // notes, which hang at the title's text.
  auto episodes = [](int step) {
    std::vector<LayoutLine> lines;
    const char* titles[] = {"1. Behind the shutters", "2. The grocer's daughter",
                            "3. Roofs over the market"};
    for (int k = 0; k < 3; ++k) {
      const int top = 40 + step * k;
      lines.push_back(line(titles[k], 40, top, 3 * k, 26));
      lines.back().xHeight = 16;
      lines.back().stroke = 3;
      lines.push_back(line("3 October, 38 min, played", 68, top + 32, 3 * k + 1));
      lines.push_back(line("Three shopkeepers who kept their shops open.", 68, top + 58, 3 * k + 2));
    }
    return lines;
  };
  std::vector<LayoutLine> lines = episodes(100);
  auto lists = allLists(analyseLayout(page(lines)));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(3u, lists[0].items.size());
  EXPECT_EQ("2. The grocer's daughter 3 October, 38 min, played Three shopkeepers who kept their shops open.",
            lists[0].items[1].itemString);
  // Entries of three lines stand further apart than a one-line item's
  // spacing: two and a half line heights between them, still one list.
  lists = allLists(analyseLayout(page(episodes(130))));
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ(3u, lists[0].items.size());
  // Numbered headings over a paragraph at their own left are headings.
  for (LayoutLine& l : lines) {
    if (l.box.left != 68) continue;
    for (LayoutWord& w : l.words) w.box.left -= 28, w.box.right -= 28;
    l.box.left -= 28, l.box.right -= 28;
  }
  EXPECT_TRUE(allLists(analyseLayout(page(lines))).empty());
}

TEST(LayoutAnalysis, ADialogWithATitleIsNoCodeBlock) {
  // A tinted dialog: its title in larger type, then label and value rows.
  LayoutLine title = line("New expense report", 140, 80, 0, 30);
  title.xHeight = 16;
  std::vector<LayoutLine> lines{title};
  const char* labels[] = {"Requester", "Category", "Purpose", "Dates"};
  const char* values[] = {"Zhao Yiming", "Travel", "Partner conference", "14 to 17 October"};
  for (int r = 0; r < 4; ++r) {
    lines.push_back(line(labels[r], 160, 150 + 50 * r, 1));
    lines.push_back(line(values[r], 420, 150 + 50 * r, 2));
  }
  PageLayout p = page(lines);
  p.panels.push_back({{120, 60, 900, 400}});
  auto docs = analyseLayout(p);
  ASSERT_TRUE(docs.back().title);
  EXPECT_EQ("New expense report", docs.back().title->transcript);
  ASSERT_EQ(1u, docs.back().tables.size());
  EXPECT_EQ("Partner conference", docs.back().tables[0].rows[2][1].transcript);
  // Set in one size, the same panel holds code.
  p.lines[0].xHeight = 10;
  p.lines[0].box.bottom = p.lines[0].box.top + 20;
  docs = analyseLayout(p);
  const auto paragraphs = allParagraphs(docs);
  ASSERT_EQ(1u, paragraphs.size());
  EXPECT_NE(std::string::npos, paragraphs[0].transcript.find("Requester Zhao Yiming\nCategory"));
  // Unless it is lighter than the page: a card of rows, whatever its title.
  p.panels.back().lighter = true;
  docs = analyseLayout(p);
  ASSERT_EQ(1u, docs.back().tables.size());
  EXPECT_EQ("Partner conference", docs.back().tables[0].rows[2][1].transcript);
}

// An agenda: each event's title over its time and place in smaller type,
// the entries `pitch` apart; with `cards`, each entry on a card of its own.
PageLayout agenda(int pitch, bool cards) {
  std::vector<LayoutLine> lines;
  const char* titles[] = {"Standup", "Design review", "Interview", "Dentist"};
  const char* times[] = {"9:30 - 10:00 Room 4B", "10:30 - 11:30 Studio 2", "1:00 - 2:00 video call",
                         "4:00 - 4:45 Queen St"};
  for (int k = 0; k < 4; ++k) {
    lines.push_back(line(titles[k], 60, 100 + pitch * k, 2 * k));
    lines.push_back(line(times[k], 60, 124 + pitch * k, 2 * k + 1, 16));
    lines.back().xHeight = 9;  // the body's: a head is no heading
  }
  PageLayout p = page(lines);
  for (int k = 0; cards && k < 4; ++k) p.panels.push_back({{40, 90 + pitch * k, 500, 150 + pitch * k}});
  return p;
}

TEST(LayoutAnalysis, EntriesOfAHeadOverSmallerLinesAreItemsOfAList) {
  auto lists = allLists(analyseLayout(agenda(70, false)));
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(4u, lists[0].items.size());
  EXPECT_EQ("Design review 10:30 - 11:30 Studio 2", lists[0].items[1].itemString);
  EXPECT_FALSE(lists[0].items[1].markerType);
  // On cards stacked close, the same: a card is no code block.
  lists = allLists(analyseLayout(agenda(70, true)));
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ(4u, lists[0].items.size());
  // Lines as far apart within an entry as between entries are no entries.
  EXPECT_TRUE(allLists(analyseLayout(agenda(44, false))).empty());
  // Nor are paragraphs of two lines in one size.
  PageLayout prose = agenda(70, false);
  for (size_t i = 1; i < prose.lines.size(); i += 2) {
    prose.lines[i] = line(prose.lines[i].text, 60, prose.lines[i].box.top, prose.lines[i].block);
  }
  EXPECT_TRUE(allLists(analyseLayout(prose)).empty());
  // A conversation list: a time beside each name, its preview under it.
  PageLayout conversations = agenda(70, false);
  for (int k = 0; k < 4; ++k) conversations.lines.push_back(line("20:15", 400, 100 + 70 * k, 9, 16));
  EXPECT_TRUE(allLists(analyseLayout(conversations)).empty());
  // Heads after drawn bullets, the lines under them hanging at their text,
  // are a bulleted list's items.
  PageLayout bulleted = agenda(70, false);
  for (int k = 0; k < 4; ++k) {
    const int top = bulleted.lines[2 * k].box.top;
    bulleted.lines[2 * k].glyph = Glyph{GlyphShape::disc, {40, top + 7, 46, top + 13}};
  }
  lists = allLists(analyseLayout(bulleted));
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ(MarkerType::bullet, lists[0].items[0].markerType);
  // Two entries are too few.
  PageLayout two = agenda(70, false);
  two.lines.resize(4);
  EXPECT_TRUE(allLists(analyseLayout(two)).empty());
}

TEST(LayoutAnalysis, CodePanelIsOneParagraphWithItsLineBreaksNeverAList) {
  auto p = page({line("Install it:", 40, 20), line("- npm install thing", 60, 70),
                 line("- yarn add thing", 60, 94), line("Then run it.", 40, 160)});
  p.panels.push_back({{40, 56, 600, 130}});
  auto docs = analyseLayout(p);
  EXPECT_TRUE(allLists(docs).empty());
  auto paragraphs = allParagraphs(docs);
  ASSERT_EQ(3u, paragraphs.size());
  EXPECT_EQ("- npm install thing\n- yarn add thing", paragraphs[1].transcript);
  // An inline code span hugs its line: no block.
  p.panels = {{{58, 68, 200, 92}}};
  EXPECT_EQ(2u, allLists(analyseLayout(p))[0].items.size());
  // Nor is the span of a large heading, as tall as a short block: the
  // heading reaches out of it.
  LayoutLine heading = line("Installing standard-version", 40, 200, 0, 44);
  heading.xHeight = 24;
  p = page({line("Install it with the package manager of your choice.", 40, 20),
            line("It runs on every version in use.", 40, 50), heading,
            line("As a local script", 40, 300, 0, 36), line("Add it to your project.", 40, 360),
            line("Then run it.", 40, 390)});
  p.panels = {{{150, 192, 330, 250}}};
  docs = analyseLayout(p);
  EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), [](const DocumentContainer& d) {
    return d.title && d.title->transcript == "Installing standard-version";
  }));
}

TEST(LayoutAnalysis, AChosenItemsHighlightIsNoCodeBlock) {
  // An outline: the second item, chosen, on a tint that starts right of its
  // number, its sub-items in it; the list goes on through it.
  auto p = page({line("1. Results of the year", 40, 100), line("- Offers sent 412", 80, 130),
                 line("2. What went well", 40, 180), line("- Talks held online", 80, 210),
                 line("- Tests renewed", 80, 240), line("3. What to improve", 40, 290),
                 line("- Screening took 9 days", 80, 320)});
  p.panels.push_back({{60, 170, 600, 270}});
  const auto docs = analyseLayout(p);
  EXPECT_TRUE(allParagraphs(docs).empty());
  const auto lists = allLists(docs);
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ(7u, lists[0].items.size());
  // A tint that holds its lines whole is a code block still.
  p.panels = {{{20, 170, 600, 270}}};
  EXPECT_EQ(1u, allParagraphs(analyseLayout(p)).size());
}

TEST(LayoutAnalysis, RuledTableCellsFromTheGrid) {
  PageLayout p = page({line("Name", 50, 110), line("Size", 250, 110),
                       line("Alpha", 50, 150), line("10", 250, 150),
                       line("Beta", 50, 190), line("20 30", 250, 190),
                       line("and more", 50, 212), line("After the table", 40, 260)});
  for (int y : {100, 140, 180, 240}) p.horizontalRules.push_back({40, y, 400, y + 2});
  for (int x : {40, 240, 400}) p.verticalRules.push_back({x, 100, x + 2, 242});
  auto docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  // A cell holds all of its lines.
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Name", "Size"}, {"Alpha", "10"}, {"Beta\nand more", "20 30"}}),
            cells(docs[0].tables[0]));
  auto paragraphs = allParagraphs(docs);
  ASSERT_EQ(1u, paragraphs.size());
  EXPECT_EQ("After the table", paragraphs[0].transcript);
}

TEST(LayoutAnalysis, APipeBetweenTwoWordsOfACellSeparatesThemAStrokeAtItsEdgeIsNoise) {
  // A union type in a cell of a grid, and of a table of aligned columns; a
  // rule's stroke read as "|" at the end of a cell's line goes.
  PageLayout p = page({line("Name", 50, 110), line("Type", 250, 110),
                       line("key", 50, 150), line("string | Buffer", 250, 150),
                       line("size", 50, 190), line("number |", 250, 190)});
  for (int y : {100, 140, 180, 220}) p.horizontalRules.push_back({40, y, 450, y + 2});
  for (int x : {40, 240, 450}) p.verticalRules.push_back({x, 100, x + 2, 222});
  auto docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Name", "Type"}, {"key", "string | Buffer"}, {"size", "number"}}),
            cells(docs[0].tables[0]));
  PageLayout aligned = page({line("Option", 50, 100), line("Type", 250, 100),
                             line("Default", 450, 100), line("body", 50, 140),
                             line("string | Buffer", 250, 140), line("none", 450, 140),
                             line("mode", 50, 180), line("number", 250, 180),
                             line("0", 450, 180), line("file", 50, 220),
                             line("Blob | File", 250, 220), line("none", 450, 220)});
  docs = analyseLayout(aligned);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ("string | Buffer", cells(docs[0].tables[0])[1][1]);
  EXPECT_EQ("Blob | File", cells(docs[0].tables[0])[3][1]);
}

TEST(LayoutAnalysis, AStopAfterACellsWordEndsItASpeckAloneIsNoise) {
  // The stop after a code span stands a tint's width away from it, low in
  // the row; a speck in an empty cell is read as one too.
  LayoutLine value = line("maxItems .", 250, 150);
  value.words[1].box = {340, 164, 343, 167};
  LayoutLine speck = line(".", 250, 190);
  speck.words[0].box = {250, 204, 253, 207};
  PageLayout p = page({line("Name", 50, 110), line("Description", 250, 110), line("max", 50, 150),
                       value, line("none", 50, 190), speck});
  for (int y : {100, 140, 180, 220}) p.horizontalRules.push_back({40, y, 450, y + 2});
  for (int x : {40, 240, 450}) p.verticalRules.push_back({x, 100, x + 2, 222});
  auto docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Name", "Description"}, {"max", "maxItems."}, {"none", ""}}),
            cells(docs[0].tables[0]));
}

TEST(LayoutAnalysis, ABoldHeaderBoxedTallerThanTheRowsStillHeadsThem) {
  // Names in bold whose boxes stand 1.4 lines high, side by side over the
  // columns; rows ruled apart below.
  std::vector<LayoutLine> lines{line("A paragraph before the table.", 40, 20)};
  for (auto [text, x] : {std::pair{"Option", 50}, {"Type", 250}, {"Default", 400}}) {
    lines.push_back(line(text, x, 72, 0, 28));
  }
  for (int r = 0; r < 3; ++r) {
    lines.push_back(line("--all", 50, 120 + 40 * r));
    lines.push_back(line("boolean", 250, 120 + 40 * r));
    lines.push_back(line("false", 400, 120 + 40 * r));
  }
  PageLayout p = page(lines);
  for (int y : {108, 148, 188, 228}) p.horizontalRules.push_back({40, y, 600, y + 1});
  auto docs = analyseLayout(p);
  std::vector<TableElement> tables;
  for (const auto& d : docs) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  ASSERT_EQ(4u, tables[0].rows.size());
  EXPECT_EQ((std::vector<std::string>{"Option", "Type", "Default"}), cells(tables[0])[0]);
}

TEST(LayoutAnalysis, TableRuledOnlyBetweenRowsWithItsHeaderAbove) {
  PageLayout p = page({line("A paragraph before the table.", 40, 20),
                       line("Name", 50, 80), line("Purpose", 250, 80),
                       line("DEBUG", 50, 120), line("Enables the namespaces.", 250, 120),
                       line("DEPTH", 50, 160), line("Object inspection depth, which", 250, 160),
                       line("wraps in its cell.", 250, 184)});
  for (int y : {106, 146, 212}) p.horizontalRules.push_back({40, y, 600, y + 1});
  auto docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Name", "Purpose"},
                 {"DEBUG", "Enables the namespaces."},
                 {"DEPTH", "Object inspection depth, which\nwraps in its cell."}}),
            cells(docs[0].tables[0]));
  EXPECT_EQ("A paragraph before the table.", allParagraphs(docs)[0].transcript);

  // A header whose one word the recognizer boxed twice as tall is a header
  // still; a heading of large type above the table is none.
  LayoutLine header = line("Name Purpose and use", 50, 80);
  header.words[1].box = {250, 72, 320, 112};
  header.words[2].box = {328, 80, 358, 100};
  header.words[3].box = {366, 80, 396, 100};
  header.box = {50, 72, 396, 112};
  p.lines[1] = header;
  p.lines.erase(p.lines.begin() + 2);
  docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(3u, docs[0].tables[0].rows.size());
  EXPECT_EQ("Purpose and use", docs[0].tables[0].rows[0][1].transcript);
  // Or a line of one word, whose line box is the type's and its word's not.
  LayoutLine purpose = line("Purpose", 250, 80);
  purpose.words[0].box = {250, 72, 320, 112};
  p.lines[1] = line("Name", 50, 80);
  p.lines.insert(p.lines.begin() + 2, purpose);
  docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ("Purpose", docs[0].tables[0].rows[0][1].transcript);
  p.lines.erase(p.lines.begin() + 2);
  p.lines[1] = line("Large Heading", 50, 66, 0, 36);
  docs = analyseLayout(p);
  for (const auto& d : docs) {
    for (const auto& t : d.tables) EXPECT_EQ("DEBUG", t.rows[0][0].transcript);
  }
}

TEST(LayoutAnalysis, RowsOfCodeSpansTallerThanThePagesLinesStillPartBySpace) {
  // Lines 14 px high, most of them, below; the table's cells are code
  // spans 18 px high whose rows stand 30 px apart, ruled above and under the
  // header and far below, past the reach of a stack of rules.
  std::vector<LayoutLine> lines;
  for (int k = 0; k < 40; ++k) lines.push_back(line("prose line", 50, 560 + 20 * k, 0, 14));
  lines.push_back(line("Option", 50, 90));
  lines.push_back(line("Type", 300, 90));
  const char* names[] = {"format", "width", "height", "displayValue", "text", "font", "margin", "valid"};
  for (int r = 0; r < 8; ++r) {
    lines.push_back(line(names[r], 50, 140 + 48 * r, 0, 18));
    lines.push_back(line("String", 300, 140 + 48 * r, 0, 18));
  }
  PageLayout p = page(lines);
  p.height = 1400;
  for (int y : {80, 122, 524}) p.horizontalRules.push_back({40, y, 600, y + 3});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(9u, tables[0].rows.size());
  EXPECT_EQ((std::vector<std::string>{"Option", "Type"}), cells(tables[0])[0]);
  EXPECT_EQ((std::vector<std::string>{"valid", "String"}), cells(tables[0])[8]);
}

TEST(LayoutAnalysis, TableRuledAboveUnderItsHeaderAndBelowHasRowsBySpace) {
  // Rows 20 px high stand 18 px apart; a wrapped cell's lines 8 px. The
  // caption above the top rule is no header.
  PageLayout p = page({line("ContentType", 40, 40),
                       line("Name", 50, 90), line("Type", 300, 90),
                       line("title", 50, 140), line("string", 300, 140),
                       line("androidExecution", 50, 178), line("Array<{ key:", 300, 178),
                       line("Params", 50, 206), line("string }>", 300, 206),
                       line("desc", 50, 244), line("string", 300, 244)});
  for (int y : {80, 122, 276}) p.horizontalRules.push_back({40, y, 600, y + 2});
  auto docs = analyseLayout(p);
  std::vector<std::vector<std::vector<std::string>>> tables = allTables(docs);
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Name", "Type"},
                                                   {"title", "string"},
                                                   {"androidExecution\nParams",
                                                    "Array<{ key:\nstring }>"},
                                                   {"desc", "string"}}),
            tables[0]);
  EXPECT_EQ("ContentType", allParagraphs(docs).at(0).transcript);

  // Its header's names set larger and bolder than the rows (whose Latin
  // words measure small beside them) make no heading between its rules.
  for (size_t i : {1, 2}) {
    p.lines[i].xHeight = 14;
    p.lines[i].stroke = 3;
  }
  docs = analyseLayout(p);
  tables = allTables(docs);
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(4u, tables[0].size());
  EXPECT_EQ((std::vector<std::string>{"Name", "Type"}), tables[0][0]);

  // Cut off by the screen's bottom edge it has no rule below; its rows
  // still part by space. Prose further down is none of its rows.
  p.horizontalRules.pop_back();
  p.height = 280;
  docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(4u, docs[0].tables[0].rows.size());
  EXPECT_EQ("androidExecution\nParams", docs[0].tables[0].rows[2][0].transcript);
  p.height = 1000;
  p.lines.push_back(line("A closing paragraph that runs across the page.", 50, 330));
  docs = analyseLayout(p);
  for (const auto& d : docs) {
    for (const auto& t : d.tables) {
      for (const auto& r : t.rows) EXPECT_EQ(std::string::npos, r[0].transcript.find("closing"));
    }
  }
  EXPECT_EQ("A closing paragraph that runs across the page.", allParagraphs(docs).back().transcript);

  // Ruled between its rows, a table's cell may hold paragraphs parted by space.
  p = page({line("Name", 50, 40), line("Sponsor", 300, 40),
            line("Alpha", 50, 90), line("Fast builds for", 300, 90),
            line("every team.", 300, 114), line("alpha.example", 300, 160),
            line("Beta", 50, 210), line("Scraping API", 300, 210)});
  for (int y : {70, 190, 240}) p.horizontalRules.push_back({40, y, 600, y + 2});
  docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Name", "Sponsor"},
                 {"Alpha", "Fast builds for\nevery team.\nalpha.example"},
                 {"Beta", "Scraping API"}}),
            cells(docs[0].tables[0]));
}

TEST(LayoutAnalysis, ALongTableRuledAboveUnderItsHeaderAndFarBelowOnALooselySetPage) {
  // Rows of 20 px lines stand 50 px apart; a cell's wrapped line 36 px
  // below its first, as far as rows could stand on a tighter page: no row
  // then, nor is a word's last letter wrapped alone, which stands lower for
  // want of ascenders. The bottom rule is far below the header's.
  std::vector<LayoutLine> lines = {line("Key", 50, 90), line("Note", 300, 90)};
  int y = 140;
  for (int row = 0; row < 14; ++row, y += 50) {
    lines.push_back(line("key" + std::to_string(row), 50, y));
    lines.push_back(line("value " + std::to_string(row), 300, y));
    if (row == 3) {
      y += 36;
      lines.push_back(line("wrapped", 300, y));
    }
    if (row == 7) {
      y += 36;
      lines.push_back(line("n", 50, y + 8, 0, 12));
    }
  }
  lines.push_back(line("Prose between the tables.", 50, y + 30));
  lines.push_back(line("Key", 50, y + 110));
  lines.push_back(line("Type", 300, y + 110));
  lines.push_back(line("one", 50, y + 160));
  lines.push_back(line("string", 300, y + 160));
  PageLayout p = page(lines);
  for (int rule : {80, 122, y - 20, y + 100, y + 142, y + 192}) {
    p.horizontalRules.push_back({40, rule, 600, rule + 2});
  }
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(2u, tables.size());
  const auto first = cells(tables[0]);
  ASSERT_EQ(15u, first.size());
  EXPECT_EQ((std::vector<std::string>{"Key", "Note"}), first[0]);
  EXPECT_EQ((std::vector<std::string>{"key3", "value 3\nwrapped"}), first[4]);
  EXPECT_EQ((std::vector<std::string>{"key7\nn", "value 7"}), first[8]);
  EXPECT_EQ((std::vector<std::string>{"key13", "value 13"}), first[14]);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Key", "Type"}, {"one", "string"}}),
            cells(tables[1]));
}

TEST(LayoutAnalysis, TintedHeaderIsTheFirstRowOfATableRuledBetweenRows) {
  // The header's first cell is empty, and a bold label stands close above:
  // the label is no cell, and the header no part of the first row.
  PageLayout p = page({line("options", 40, 40), line("Meaning", 250, 80),
                       line("i18n", 50, 120), line("Languages", 250, 120),
                       line("undoDelay", 50, 160), line("History interval", 250, 160),
                       line("after", 50, 200), line("Callback", 250, 200)});
  p.panels.push_back({{40, 72, 600, 108}});
  for (int y : {146, 186, 226}) p.horizontalRules.push_back({40, y, 600, y + 1});
  auto docs = analyseLayout(p);
  const std::vector<std::vector<std::vector<std::string>>> tables = allTables(docs);
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"", "Meaning"},
                                                   {"i18n", "Languages"},
                                                   {"undoDelay", "History interval"},
                                                   {"after", "Callback"}}),
            tables[0]);
}

TEST(LayoutAnalysis, ASelectedRowsFillHidesItsRulesAndTheTableGoesOnThroughIt) {
  // A file list ruled between rows (40 px apart), its second row selected:
  // filled from rule to rule, the fill drawn over the two rules.
  PageLayout p = page({line("Name", 50, 80), line("Size", 400, 80),
                       line("plan.docx", 50, 120), line("248 KB", 400, 120),
                       line("budget.xlsx", 50, 160), line("86 KB", 400, 160),
                       line("guide.pdf", 50, 200), line("14 MB", 400, 200),
                       line("shots.zip", 50, 240), line("2 GB", 400, 240)});
  for (int y : {106, 146, 226, 266}) p.horizontalRules.push_back({40, y, 600, y + 1});
  p.panels.push_back({{40, 147, 600, 186}});
  auto docs = analyseLayout(p);
  const std::vector<std::vector<std::vector<std::string>>> tables = allTables(docs);
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Name", "Size"},
                                                   {"plan.docx", "248 KB"},
                                                   {"budget.xlsx", "86 KB"},
                                                   {"guide.pdf", "14 MB"},
                                                   {"shots.zip", "2 GB"}}),
            tables[0]);
}

TEST(LayoutAnalysis, AGapUnderNoHeaderCellPartsWordsOfOneColumn) {
  // Code spans set apart in the last column stand at the same x in every
  // row: a gap no word crosses, but no header cell stands over it.
  PageLayout p = page({line("Method", 50, 80), line("Meaning", 250, 80),
                       line("Arguments", 400, 80),
                       line("get()", 50, 120), line("Reads", 250, 120),
                       line("code", 400, 120), line("rows?", 520, 120),
                       line("list()", 50, 160), line("Lists", 250, 160),
                       line("code", 400, 160), line("page?", 520, 160),
                       line("find()", 50, 200), line("Finds", 250, 200),
                       line("code", 400, 200)});
  p.panels.push_back({{40, 72, 700, 108}});
  for (int y : {146, 186, 226}) p.horizontalRules.push_back({40, y, 700, y + 1});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Method", "Meaning", "Arguments"},
                                                   {"get()", "Reads", "code rows?"},
                                                   {"list()", "Lists", "code page?"},
                                                   {"find()", "Finds", "code"}}),
            cells(tables[0]));
}

TEST(LayoutAnalysis, ATintedHeaderBetweenTwoRulesOfOneWidthStartsTheNextTable) {
  // Two tables of one width, each ruled between rows under a tinted header,
  // with a heading and a line of text between them: no rule parts them.
  LayoutLine heading = line("Options", 50, 300, 0, 24);
  heading.xHeight = 13;
  PageLayout p = page({line("Name", 50, 80), line("Type", 250, 80), line("Required", 450, 80),
                       line("appId", 50, 120), line("string", 250, 120), line("yes", 450, 120),
                       line("gateway", 50, 160), line("string", 250, 160), line("no", 450, 160),
                       line("timeout", 50, 200), line("number", 250, 200), line("no", 450, 200),
                       heading, line("Calls the server with the options below.", 50, 345),
                       line("Param", 50, 400), line("Meaning", 300, 400), line("Default", 520, 400),
                       line("method", 50, 440), line("GET or POST", 300, 440), line("GET", 520, 440),
                       line("path", 50, 480), line("Where to", 300, 480), line("/", 520, 480),
                       line("body", 50, 520), line("What to send", 300, 520), line("none", 520, 520)});
  p.panels.push_back({{40, 72, 700, 108}});
  p.panels.push_back({{40, 392, 700, 428}});
  for (int y : {146, 186, 226, 466, 506, 546}) p.horizontalRules.push_back({40, y, 700, y + 1});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(2u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Name", "Type", "Required"},
                                                   {"appId", "string", "yes"},
                                                   {"gateway", "string", "no"},
                                                   {"timeout", "number", "no"}}),
            cells(tables[0]));
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Param", "Meaning", "Default"},
                                                   {"method", "GET or POST", "GET"},
                                                   {"path", "Where to", "/"},
                                                   {"body", "What to send", "none"}}),
            cells(tables[1]));
}

TEST(LayoutAnalysis, UnderATintedHeaderTwoRulesPartTwoRowsOfTwoLines) {
  // A narrow column breaks a header word and a value: the tinted header and
  // each row are two lines high, and only the rows are ruled under.
  LayoutLine heading = line("Margins", 50, 20, 0, 24);
  heading.xHeight = 13;
  heading.stroke = 4;
  PageLayout p = page({heading, line("Property", 50, 82), line("Require", 200, 82),
                       line("d", 200, 104), line("Description", 350, 82),
                       line("insetmod", 50, 136), line("e", 50, 158), line("N", 200, 136),
                       line("Sets the margins", 350, 136),
                       line("inset", 50, 182), line("N", 200, 182),
                       line("Whitespace on the", 350, 182), line("borders", 350, 204)});
  p.panels.push_back({{40, 76, 700, 128}});
  for (int y : {176, 228}) p.horizontalRules.push_back({40, y, 700, y + 1});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Property", "Required", "Description"},
                                                   {"insetmode", "N", "Sets the margins"},
                                                   {"inset", "N", "Whitespace on the\nborders"}}),
            cells(tables[0]));
}

TEST(LayoutAnalysis, ATintedHeaderUnderAHeadingsRuleIsTheFirstRow) {
  // A heading ruled under as wide as the table; the tinted header right
  // under that rule, no rule under the tint, and a row of two lines, one
  // cell holding a code span with a word after it, before the rules.
  LayoutLine heading = line("Available props", 40, 40, 0, 24);
  heading.xHeight = 13;
  heading.stroke = 4;
  PageLayout p = page({heading, line("Name", 50, 88), line("Type", 250, 88),
                       line("Default", 400, 88), line("animationIn", 50, 130),
                       line("string    or", 250, 130), line("\"slideInUp\"", 400, 130),
                       line("object", 250, 152), line("animationOut", 50, 196),
                       line("string", 250, 196), line("300", 400, 196),
                       line("avoidKeyboard", 50, 236), line("bool", 250, 236),
                       line("false", 400, 236)});
  p.panels.push_back({{40, 78, 700, 116}});
  for (int y : {70, 184, 224, 264}) p.horizontalRules.push_back({40, y, 700, y + 1});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  const std::vector<std::vector<std::string>> expected{{"Name", "Type", "Default"},
                                                       {"animationIn", "string or\nobject", "\"slideInUp\""},
                                                       {"animationOut", "string", "300"},
                                                       {"avoidKeyboard", "bool", "false"}};
  EXPECT_EQ(expected, cells(tables[0]));

  // A paragraph between the heading's rule and the tint stays a paragraph.
  for (LayoutLine& l : p.lines) {
    if (&l != &p.lines.front()) {
      l.box.top += 40, l.box.bottom += 40;
      for (LayoutWord& w : l.words) w.box.top += 40, w.box.bottom += 40;
    }
  }
  p.lines.push_back(line("Props of the modal:", 40, 80));
  p.panels = {{{40, 118, 700, 156}}};
  p.horizontalRules = {{40, 70, 700, 71}};
  for (int y : {224, 264, 304}) p.horizontalRules.push_back({40, y, 700, y + 1});
  tables.clear();
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(expected, cells(tables[0]));
}

TEST(LayoutAnalysis, ACodeBlockBetweenTwoHeadingsRuledUnderIsNoTablesHeader) {
  // Headings in Hangul measure no larger than the body; the code block
  // under the first has its heading alone below it.
  PageLayout p = page({line("설치", 40, 40, 0, 24), line("npm install   --save   josa", 60, 100),
                       line("사용법", 40, 170, 0, 24), line("본문입니다", 40, 230)});
  p.panels.push_back({{40, 90, 700, 130}});
  for (int y : {70, 200}) p.horizontalRules.push_back({40, y, 700, y + 1});
  for (const auto& d : analyseLayout(p)) EXPECT_TRUE(d.tables.empty());
}

TEST(LayoutAnalysis, AHeadingRuledUnderAsWideAsTheTableAboveEndsIt) {
  // A table ruled between rows under a tinted header; below it a larger
  // heading ruled under across the same width, and paragraphs ruled apart.
  LayoutLine heading = line("Thank You", 50, 250, 0, 24);
  heading.xHeight = 13;
  heading.stroke = 4;
  PageLayout p = page({line("Option", 50, 80), line("Type", 250, 80), line("Remarks", 450, 80),
                       line("windowMs", 50, 120), line("number", 250, 120),
                       line("How long", 450, 120), line("limit", 50, 160),
                       line("number", 250, 160), line("How many", 450, 160),
                       line("store", 50, 200), line("Store", 250, 200),
                       line("Where to keep", 450, 200), heading,
                       line("Thanks to everyone who hosts the documentation.", 50, 310),
                       line("And thank you to all who helped in any way.", 50, 370)});
  p.panels.push_back({{40, 72, 700, 108}});
  for (int y : {146, 186, 226, 282, 350, 400}) p.horizontalRules.push_back({40, y, 700, y + 1});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Option", "Type", "Remarks"},
                                                   {"windowMs", "number", "How long"},
                                                   {"limit", "number", "How many"},
                                                   {"store", "Store", "Where to keep"}}),
            cells(tables[0]));
}

TEST(LayoutAnalysis, RulesUnderTwoHeadingsAreNoTableAroundTheNarrowerOneBetween) {
  // Headings ruled under across the column; between them a narrow table
  // ruled between rows under a tinted header.
  LayoutLine events = line("Events", 50, 40, 0, 24), slots = line("Slots", 50, 300, 0, 24);
  events.xHeight = slots.xHeight = 13;
  PageLayout p = page({events, line("Name", 60, 90), line("Meaning", 200, 90),
                       line("load", 60, 130), line("Loaded the page", 200, 130),
                       line("search", 60, 170), line("Searched", 200, 170),
                       line("error", 60, 210), line("Failed to load", 200, 210),
                       slots, line("Name", 60, 350), line("Meaning", 200, 350),
                       line("loading", 60, 390), line("Shown while it loads", 200, 390)});
  for (int y : {72, 332}) p.horizontalRules.push_back({40, y, 900, y + 1});
  p.panels.push_back({{40, 82, 400, 118}});
  for (int y : {156, 196, 236}) p.horizontalRules.push_back({40, y, 400, y + 1});
  p.panels.push_back({{40, 342, 600, 378}});
  p.horizontalRules.push_back({40, 416, 600, 417});
  std::vector<TableElement> tables;
  for (const auto& d : analyseLayout(p)) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_FALSE(tables.empty());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Name", "Meaning"},
                                                   {"load", "Loaded the page"},
                                                   {"search", "Searched"},
                                                   {"error", "Failed to load"}}),
            cells(tables[0]));
}

TEST(LayoutAnalysis, AFirstRowOfParagraphsAboveTheFirstRuleIsSetAsLooselyAsTheRows) {
  // Rows ruled apart hold a paragraph and a link a blank line below it; the
  // first row has no rule above, and a larger heading stands over the table
  // as far from it as the row's lines are from each other.
  LayoutLine heading = line("Gold sponsors", 50, 36, 0, 24);
  heading.xHeight = 13;
  PageLayout p = page({heading,
                       line("Free tools", 50, 100), line("principal.com", 50, 160),
                       line("SAP SE", 300, 100), line("sap.com", 300, 160),
                       line("RxDB", 50, 215), line("rxdb.info", 50, 270),
                       line("Buy likes", 300, 215), line("poprey.com", 300, 270),
                       line("Security", 50, 345), line("herodevs.com", 50, 400),
                       line("Social", 300, 345), line("sweepico.com", 300, 400),
                       line("Scrape", 50, 475), line("scrape.com", 50, 530),
                       line("Actually", 300, 475), line("namespace.so", 300, 530)});
  for (int y : {200, 330, 460, 590}) p.horizontalRules.push_back({40, y, 600, y + 1});
  const auto docs = analyseLayout(p);
  std::vector<TableElement> tables;
  for (const auto& d : docs) tables.insert(tables.end(), d.tables.begin(), d.tables.end());
  ASSERT_EQ(1u, tables.size());
  const auto rows = cells(tables[0]);
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ(std::vector<std::string>({"Free tools\nprincipal.com", "SAP SE\nsap.com"}), rows[0]);
  EXPECT_EQ(std::vector<std::string>({"Scrape\nscrape.com", "Actually\nnamespace.so"}), rows[3]);
  bool headingKept = false;
  for (const auto& d : docs) headingKept |= d.title && d.title->transcript == "Gold sponsors";
  EXPECT_TRUE(headingKept);
}

TEST(LayoutAnalysis, CardsAreTablesOfTheirOwnAndZebraRowsMakeOneTable) {
  PageLayout cards = page({line("Weekly summary", 60, 110), line("Every Monday", 800, 110),
                           line("Product news", 60, 156), line("Off", 900, 156),
                           line("Sound", 60, 300), line("Chime", 880, 300),
                           line("Until", 60, 346), line("07:30", 880, 346)});
  cards.panels = {{{40, 96, 1000, 192}}, {{40, 286, 1000, 382}}};
  cards.horizontalRules = {{40, 144, 1000, 145}, {40, 334, 1000, 335}};
  auto docs = analyseLayout(cards);
  ASSERT_EQ(2u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Weekly summary", "Every Monday"},
                                                   {"Product news", "Off"}}),
            cells(docs[0].tables[0]));

  // Cards whose borders are drawn, as rules all round: still a table each,
  // not one grid of a column, nor one table across both with their labels.
  PageLayout bordered = cards;
  bordered.lines.push_back(line("Email", 40, 70, 0, 24));
  bordered.lines.push_back(line("Quiet hours", 40, 260, 0, 24));
  for (const Panel& card : cards.panels) {
    const PixelRect& p = card.box;
    bordered.horizontalRules.push_back({p.left, p.top, p.right, p.top + 1});
    bordered.horizontalRules.push_back({p.left, p.bottom - 1, p.right, p.bottom});
    bordered.verticalRules.push_back({p.left, p.top, p.left + 1, p.bottom});
    bordered.verticalRules.push_back({p.right - 1, p.top, p.right, p.bottom});
  }
  docs = analyseLayout(bordered);
  const std::vector<std::vector<std::vector<std::string>>> tables = allTables(docs);
  ASSERT_EQ(2u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Weekly summary", "Every Monday"},
                                                   {"Product news", "Off"}}),
            tables[0]);
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Sound", "Chime"}, {"Until", "07:30"}}),
            tables[1]);

  PageLayout zebra = page({line("Project", 50, 100), line("Description", 300, 100),
                           line("vant-cli", 50, 140), line("Scaffold", 300, 140),
                           line("vant-demo", 50, 180), line("Collection of demos", 300, 180),
                           line("vant-icons", 50, 220), line("Icons", 300, 220)});
  zebra.panels = {{{40, 130, 600, 170}}, {{40, 210, 600, 250}}};
  docs = analyseLayout(zebra);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(4u, docs[0].tables[0].rows.size());
  EXPECT_EQ("Collection of demos", docs[0].tables[0].rows[2][1].transcript);
}

TEST(LayoutAnalysis, ResultCardsStackedWithGapsAreOneTableOfARowEach) {
  // A flight each: two lines stacked in each column, a card of four line
  // heights, the page's ground between cards.
  std::vector<LayoutLine> lines;
  const std::vector<std::vector<std::string>> flights = {
      {"Eastair", "DY5317", "12:05", "Pudong", "$598"},
      {"Rivair", "YC8842", "12:40", "Hongqiao", "$626"},
      {"Bluebird", "QL2203", "13:30", "Pudong", "$612"}};
  for (size_t k = 0; k < flights.size(); ++k) {
    const int top = 100 + static_cast<int>(k) * 100;
    lines.push_back(line(flights[k][0], 60, top + 20));
    lines.push_back(line(flights[k][1], 60, top + 50));
    lines.push_back(line(flights[k][2], 300, top + 20));
    lines.push_back(line(flights[k][3], 300, top + 50));
    lines.push_back(line(flights[k][4], 600, top + 35));
  }
  PageLayout cards = page(lines);
  for (int k = 0; k < 3; ++k) cards.panels.push_back({{40, 100 + k * 100, 800, 190 + k * 100}, true});
  auto docs = analyseLayout(cards);
  const auto tables = allTables(docs);
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Eastair\nDY5317", "12:05\nPudong", "$598"},
                                                   {"Rivair\nYC8842", "12:40\nHongqiao", "$626"},
                                                   {"Bluebird\nQL2203", "13:30\nPudong", "$612"}}),
            tables[0]);
}

TEST(LayoutAnalysis, AWeeksGridWithEventsAcrossItsHoursIsNoTableButAFilledCellIs) {
  // Three days ruled in columns, an hour a row 100 px high; events are
  // tinted blocks in a day's column, two of them across an hour's rule.
  auto week = [](std::vector<Panel> events) {
    PageLayout grid = page({line("Standup", 120, 130), line("Review", 420, 170),
                            line("10:30 to 11:30", 420, 200), line("Lunch", 720, 280),
                            line("12 to 1", 720, 310)});
    for (int y = 100; y <= 400; y += 100) grid.horizontalRules.push_back({100, y, 1000, y + 1});
    for (int x = 100; x <= 1000; x += 300) grid.verticalRules.push_back({x, 100, x + 1, 400});
    grid.panels = std::move(events);
    return grid;
  };
  const PageLayout schedule =
      week({{{105, 120, 395, 160}}, {{405, 160, 695, 240}}, {{705, 260, 995, 340}}});
  EXPECT_TRUE(allTables(analyseLayout(schedule)).empty());
  // A selected cell is filled within its row: a table still.
  EXPECT_EQ(1u, allTables(analyseLayout(week({{{405, 105, 695, 195}}}))).size());
}

TEST(LayoutAnalysis, ACardsTableLeavesOutItsTitleAndTheBlankUnderItsLastRule) {
  // A settings card: its border drawn, its title over the first row, a rule
  // under every row, the last one too.
  PageLayout card = page({line("Notifications", 60, 110, 0, 28),
                          line("Show previews", 60, 150), line("When unlocked", 800, 150),
                          line("While sleeping", 60, 210), line("On", 900, 210),
                          line("On the lock screen", 60, 270), line("Off", 900, 270),
                          line("Summary", 60, 330), line("At 6 PM", 850, 330)});
  card.panels = {{{40, 100, 960, 400}}};
  card.horizontalRules = {{42, 100, 958, 101}, {40, 190, 960, 191}, {40, 250, 960, 251},
                          {40, 310, 960, 311}, {40, 370, 960, 371}, {42, 399, 958, 400}};
  const auto tables = allTables(analyseLayout(card));
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Show previews", "When unlocked"},
                                                   {"While sleeping", "On"},
                                                   {"On the lock screen", "Off"},
                                                   {"Summary", "At 6 PM"}}),
            tables[0]);
}

TEST(LayoutAnalysis, APanelHoldingATableIsNoCodeBlockAndItsNoteStaysText) {
  PageLayout sheet = page({line("Plan", 80, 125), line("Price", 520, 125),
                           line("Basic", 80, 165), line("$5", 520, 165),
                           line("Pro", 80, 205), line("$9", 520, 205),
                           line("Prices include tax.", 80, 300)});
  sheet.panels = {{{40, 100, 960, 360}}};
  sheet.horizontalRules = {{60, 115, 940, 116}, {60, 155, 940, 156}, {60, 195, 940, 196},
                           {60, 235, 940, 236}};
  sheet.verticalRules = {{60, 115, 61, 236}, {500, 115, 501, 236}, {940, 115, 941, 236}};
  const std::vector<DocumentContainer> docs = analyseLayout(sheet);
  std::vector<NormalizedRect> tables;
  for (const auto& d : docs) {
    for (const auto& t : d.tables) tables.push_back(t.region);
  }
  ASSERT_EQ(1u, tables.size());
  const std::vector<TextElement> paragraphs = allParagraphs(docs);
  ASSERT_EQ(1u, paragraphs.size());
  EXPECT_EQ("Prices include tax.", paragraphs[0].transcript);
  // Its region is its own, outside the table, so the reader admits it.
  EXPECT_FALSE(inside(paragraphs[0].region, tables));
}

TEST(LayoutAnalysis, CardsSideBySideHoldATableEachThoughTheirRowsAlign) {
  // A form's labels and fields, beside a card that sums them up, under the
  // steps of a wizard across both (so the page is no two panes).
  PageLayout form = page({line("1 Moving", 60, 50), line("2 Details", 600, 50),
                          line("Name", 60, 120), line("Ken Sato", 240, 120),
                          line("Moving on", 560, 116), line("18 April", 720, 116),
                          line("Phone", 60, 170), line("090-4821", 240, 170),
                          line("From", 560, 164), line("Suginami", 720, 164),
                          line("Email", 60, 220), line("ken@example.jp", 240, 220),
                          line("To", 560, 212), line("Kawasaki", 720, 212)});
  form.panels = {{{40, 40, 940, 80}, true},
                 {{40, 100, 500, 400}, true},
                 {{540, 100, 940, 300}, true}};
  const auto tables = allTables(analyseLayout(form));
  ASSERT_EQ(2u, tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Name", "Ken Sato"}, {"Phone", "090-4821"}, {"Email", "ken@example.jp"}}),
            tables[0]);
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Moving on", "18 April"}, {"From", "Suginami"}, {"To", "Kawasaki"}}),
            tables[1]);
}

TEST(LayoutAnalysis, BorderlessTableFromAlignedColumns) {
  auto docs = analyseLayout(page({
      line("Room", 40, 100, 0), line("Day", 300, 100, 1), line("Time", 520, 100, 2),
      line("Atlas", 40, 130, 0), line("Monday", 300, 130, 1), line("10:00", 520, 130, 2),
      line("Borealis", 40, 160, 0), line("Wednesday", 300, 160, 1),
      line("Cygnus", 40, 190, 0), line("Friday", 300, 190, 1), line("09:15", 520, 190, 2),
  }));
  ASSERT_EQ(1u, docs[0].tables.size());
  const auto& rows = docs[0].tables[0].rows;
  ASSERT_EQ(4u, rows.size());
  ASSERT_EQ(3u, rows[2].size());
  EXPECT_EQ("Borealis", rows[2][0].transcript);
  EXPECT_EQ("", rows[2][2].transcript);  // a missing cell stays, empty
  EXPECT_TRUE(docs[0].paragraphs.empty());

  // A value's signs are its text; specks beside it are not.
  docs = analyseLayout(page({
      line("Task", 40, 100, 0), line("Time", 300, 100, 1),
      line("Convert", 40, 130, 0), line("< 0.1ms", 300, 130, 1),
      line("Size", 40, 160, 0), line("~290 KB", 300, 160, 1),
      line("Gzip", 40, 190, 0), line("~95 KB .", 300, 190, 1),
  }));
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ("< 0.1ms", docs[0].tables[0].rows[1][1].transcript);
  EXPECT_EQ("~95 KB", docs[0].tables[0].rows[3][1].transcript);

  // A sign misread wide ("=<") starts its cell though it nearly reaches the
  // cell before; a sign between words ("1900 ~ 2050") stays in its cell; a
  // line of prose below, across both columns, is no row.
  docs = analyseLayout(page({
      line("Task", 40, 100, 0), line("Time", 157, 100, 1),
      line("Convert", 40, 130, 0), line("=< 0.1ms", 129, 130, 1),
      line("Range", 40, 160, 0), line("1900 ~ 2050", 157, 160, 1),
      line("Lookup", 40, 190, 0), line("< 0.1ms", 157, 190, 1),
      line("The data is packed", 40, 230, 2), line("to 225 KB in all.", 260, 230, 3),
  }));
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Task", "Time"},
                                                   {"Convert", "=< 0.1ms"},
                                                   {"Range", "1900 ~ 2050"},
                                                   {"Lookup", "< 0.1ms"}}),
            cells(docs[0].tables[0]));

  // A row whose first cell was not read goes on the table while full rows
  // follow it; a line of prose after the table, across its columns, does not.
  docs = analyseLayout(page({
      line("uuid.NIL", 40, 100, 0), line("The nil UUID string", 300, 100, 1),
      line("uuid.MAX", 40, 140, 0), line("The max UUID string", 300, 140, 1),
      line("Intentionally left blank", 300, 180, 1),
      line("uuid.v4()", 40, 220, 0), line("A random UUID", 300, 220, 1),
      line("Detect", 40, 260, 0), line("The version of a UUID", 300, 260, 1),
      line("Every function is exported by the package itself.", 40, 300, 2),
  }));
  ASSERT_EQ(1u, docs[0].tables.size());
  ASSERT_EQ(5u, docs[0].tables[0].rows.size());
  EXPECT_EQ("", docs[0].tables[0].rows[2][0].transcript);
  EXPECT_EQ("Intentionally left blank", docs[0].tables[0].rows[2][1].transcript);
  ASSERT_EQ(1u, allParagraphs(docs).size());
  EXPECT_EQ("Every function is exported by the package itself.", allParagraphs(docs)[0].transcript);

  // A line of prose above the table, its words parted by a wide gap, is no row.
  docs = analyseLayout(page({
      line("Method: autocannon -c 100", 40, 60, 0), line("taking the average", 420, 60, 1),
      line("Framework", 40, 100, 2), line("Version", 220, 100, 3), line("Requests", 420, 100, 4),
      line("Express", 40, 130, 2), line("4.17.3", 220, 130, 3), line("14,200", 420, 130, 4),
      line("Koa", 40, 160, 2), line("2.13.0", 220, 160, 3), line("54,272", 420, 160, 4),
  }));
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Framework", "Version", "Requests"},
                                                   {"Express", "4.17.3", "14,200"},
                                                   {"Koa", "2.13.0", "54,272"}}),
            cells(docs[0].tables[0]));

  // Lone lines one after another are a menu or a column of text, no cells.
  docs = analyseLayout(page({
      line("General", 40, 100, 0), line("Notifications", 300, 100, 1),
      line("Account", 40, 140, 0), line("EMAIL", 300, 180, 1), line("Privacy", 40, 220, 0),
      line("Keyboard", 40, 260, 0), line("Weekly summary", 300, 260, 1),
      line("About", 40, 300, 0), line("Product news", 300, 300, 1),
  }));
  for (const auto& d : docs) {
    for (const auto& t : d.tables) EXPECT_NE("General", t.rows[0][0].transcript);
  }
}

TEST(LayoutAnalysis, AWordBoxedTallerThanItsTypeDoesNotJoinTwoCellsOfItsRow) {
  // Cells 30 px apart, more than a word space, less than the row would have
  // seen as one had its tall word's box set the row's height.
  std::vector<LayoutLine> lines = {
      line("Item Source", 40, 100), line("Range", 400, 100),
      line("date KASI", 40, 130), line("1391", 400, 130),
      line("date calc", 40, 160), line("2050", 400, 160),
  };
  LayoutLine stretched = line("past zone", 40, 190);
  stretched.words[1].box = {88, 182, 128, 217};
  stretched.box = unite(stretched.box, stretched.words[1].box);
  lines.push_back(stretched);
  LayoutLine source = line("IANA tz", 158, 190);
  lines.push_back(source);
  lines.push_back(line("1908", 400, 190));
  auto docs = analyseLayout(page(lines));
  ASSERT_EQ(1u, docs[0].tables.size());
  ASSERT_EQ(4u, docs[0].tables[0].rows.size());
  EXPECT_EQ("past zone", docs[0].tables[0].rows[3][0].transcript);
}

TEST(LayoutAnalysis, TheBodyIsWhatMostOfTheTextIsSetIn) {
  // Latin headings are half of the Latin lines, the Latin body's two long
  // lines most of their width: the headings are measured against those.
  auto heading = [](const std::string& text, int y) {
    LayoutLine l = line(text, 40, y, 0, 28);
    l.xHeight = 13;
    l.stroke = 4;
    return l;
  };
  auto docs = analyseLayout(page({
      heading("Use with Node", 20),
      line("Install the package from the registry and require it from your code.", 40, 80),
      heading("Use on the Web", 140),
      line("Load the minified script from a CDN and call the global it defines.", 40, 200),
      heading("Options", 260),
  }));
  ASSERT_EQ(3u, docs.size());
  for (const auto& d : docs) EXPECT_TRUE(d.title);
  EXPECT_EQ("Use on the Web", docs[1].title->transcript);
}

TEST(LayoutAnalysis, CommasAfterCodeSpansAndMarksInThemStayInBorderlessCells) {
  // Beside a code span the recognizer boxes a comma taller than the word
  // before it and reaching into it ("full, collapsed, or shortcut"); a "|"
  // in a short code span is the code's own ("string |" over "Array").
  LayoutLine values = line("full , collapsed , or shortcut", 300, 130, 1);
  values.words[1].box = {338, 126, 352, 154};  // "full" ends at 340, its span at 344
  values.words[3].box = {454, 126, 468, 154};  // "collapsed" ends at 456, its span at 460
  LayoutLine type = line("string |", 300, 160, 1);
  PageLayout p = page({
      line("Option", 40, 100, 0), line("Values", 300, 100, 1), line("Default", 620, 100, 2),
      line("style", 40, 130, 0), values, line("full", 620, 130, 2),
      line("types", 40, 160, 0), type, line("string", 620, 160, 2),
      line("level", 40, 190, 0), line("info", 300, 190, 1), line("info", 620, 190, 2),
  });
  for (PixelRect span : {PixelRect{296, 126, 344, 154}, {362, 126, 460, 154}, {296, 158, 386, 184}}) {
    p.panels.push_back({span});
  }
  auto docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  const auto& rows = docs[0].tables[0].rows;
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ("full, collapsed, or shortcut", rows[1][1].transcript);
  EXPECT_EQ("string |", rows[2][1].transcript);
  // Outside a code span a lone "|" is a rule's stroke.
  p.panels.pop_back();
  docs = analyseLayout(p);
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ("string", docs[0].tables[0].rows[2][1].transcript);
}

TEST(LayoutAnalysis, ALabelCloseToItsValueStillPartsAtTheColumnOfTheRowsBeside) {
  // A mail's header lines: the values start at 104; "Subject" ends 14 px
  // short of its value, under a column's gap, where the other labels end
  // far from theirs.
  std::vector<LayoutLine> header = {
      line("From", 20, 100, 0), line("Sato Kenichi", 104, 100, 1),
      line("Subject", 20, 126, 2), line("Release review", 104, 126, 3),
      line("Date", 20, 152, 4), line("18 March 10:32", 104, 152, 5),
  };
  auto docs = analyseLayout(page(header));
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"From", "Sato Kenichi"},
                                                   {"Subject", "Release review"},
                                                   {"Date", "18 March 10:32"}}),
            cells(docs[0].tables[0]));
  // A line of prose that starts where they do stays whole, though a word
  // of it ("lot") starts at the values' column: it stands a word space
  // from the word before.
  header.push_back(line("Thanks a lot for the notes", 20, 178, 6));
  docs = analyseLayout(page(header));
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ(3u, docs[0].tables[0].rows.size());
  std::string text;
  for (const TextElement& p : allParagraphs(docs)) text += p.transcript;
  EXPECT_EQ("Thanks a lot for the notes", text);
}

TEST(LayoutAnalysis, AConversationListsEntriesOfTwoLinesAreNoTable) {
  // Each entry a name with its time at the right over a preview line.
  auto docs = analyseLayout(page({
      line("Mum", 40, 100, 0), line("20:15", 400, 100, 1), line("Home for dinner?", 40, 126, 0),
      line("Product team", 40, 170, 2), line("18:30", 400, 170, 3),
      line("Review moved to Thursday", 40, 196, 2),
      line("Courier", 40, 240, 4), line("16:02", 400, 240, 5), line("Parcel in locker 3", 40, 266, 4),
  }));
  for (const auto& d : docs) EXPECT_TRUE(d.tables.empty());
  std::string text;
  for (const TextElement& p : allParagraphs(docs)) text += p.transcript + "\n";
  EXPECT_NE(std::string::npos, text.find("Home for dinner?"));
  EXPECT_NE(std::string::npos, text.find("18:30"));

  // A table whose descriptions wrap to a second line, every row of it, is a
  // table still: the second lines stand in the second column.
  docs = analyseLayout(page({
      line("node", 40, 100, 0), line("The node field as six bytes", 300, 100, 1),
      line("of the address.", 300, 126, 1),
      line("clockseq", 40, 170, 2), line("The clock sequence as a number", 300, 170, 3),
      line("between 0 and 0x3fff.", 300, 196, 3),
      line("msecs", 40, 240, 4), line("The time in milliseconds since", 300, 240, 5),
      line("the epoch.", 300, 266, 4),
  }));
  ASSERT_EQ(1u, docs[0].tables.size());
  EXPECT_EQ("clockseq", docs[0].tables[0].rows[2][0].transcript);
}

TEST(LayoutAnalysis, AnIconBeforeARowsFirstOfThreeCellsIsNoBullet) {
  // A file list: each name after its file's icon, read as a character.
  std::vector<LayoutLine> files = {
      line("\u56fd invoices.pdf", 40, 100, 0), line("2026/03/30", 300, 100, 1), line("412 KB", 500, 100, 2),
      line("\u8fd8 budget.xlsx", 40, 130, 3), line("2026/03/24", 300, 130, 4), line("152 KB", 500, 130, 5),
      line("\u56fd notes.txt", 40, 160, 6), line("2026/03/19", 300, 160, 7), line("2 KB", 500, 160, 8),
  };
  for (int i = 0; i < 3; ++i) {
    files[3 * i].glyph = Glyph{GlyphShape::checkedBox, {40, 102 + 30 * i, 56, 118 + 30 * i}};
  }
  auto docs = analyseLayout(page(files));
  EXPECT_TRUE(allLists(docs).empty());
  ASSERT_EQ(1u, allTables(docs).size());
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"invoices.pdf", "2026/03/30", "412 KB"},
                                                   {"budget.xlsx", "2026/03/24", "152 KB"},
                                                   {"notes.txt", "2026/03/19", "2 KB"}}),
            allTables(docs)[0]);
  // A folder list with a count beside each entry: one cell beside the
  // icon's line is a menu's, and its entries stay list items.
  std::vector<LayoutLine> folders = {line("Inbox", 40, 100, 0), line("12", 300, 100, 1),
                                     line("Drafts", 40, 130, 2), line("3", 300, 130, 3),
                                     line("Archive", 40, 160, 4), line("40", 300, 160, 5)};
  for (int i = 0; i < 3; ++i) {
    folders[2 * i].glyph = Glyph{GlyphShape::checkedBox, {20, 102 + 30 * i, 36, 118 + 30 * i}};
  }
  docs = analyseLayout(page(folders));
  EXPECT_TRUE(allTables(docs).empty());
  size_t entries = 0;
  for (const ListElement& list : allLists(docs)) entries += list.items.size();
  EXPECT_EQ(3u, entries);
}

TEST(LayoutAnalysis, NumbersReadApartFromTheirTextAreAListNotATable) {
  // Each step's number a line of its own, its text a column's gap away.
  std::vector<LayoutLine> steps;
  const char* texts[] = {"Install the app on the new phone", "Sign in with the same address",
                         "Tap Restore from backup"};
  for (int k = 0; k < 3; ++k) {
    steps.push_back(line(std::to_string(k + 3) + ".", 40, 100 + 30 * k, 2 * k));
    steps.push_back(line(texts[k], 80, 100 + 30 * k, 2 * k + 1));
  }
  auto docs = analyseLayout(page(steps));
  EXPECT_TRUE(allTables(docs).empty());
  ASSERT_EQ(1u, allLists(docs).size());
  EXPECT_EQ("4. Sign in with the same address", allLists(docs)[0].items[1].itemString);
  // Ranks without a stop head a table's rows.
  for (int k = 0; k < 3; ++k) steps[2 * k] = line(std::to_string(k + 3), 40, 100 + 30 * k, 2 * k);
  EXPECT_EQ(1u, allTables(analyseLayout(page(steps))).size());
}

TEST(LayoutAnalysis, TwoColumnsOfProseAreNoTable) {
  auto docs = analyseLayout(page({
      line("The left column starts here and", 40, 60),
      line("keeps going for a few lines of", 40, 84),
      line("text about the morning plans.", 40, 108),
      line("The right column tells about", 520, 60, 1),
      line("the evening and what happens", 520, 84, 1),
      line("after the meeting is over.", 520, 108, 1),
  }));
  EXPECT_TRUE(docs[0].tables.empty());
  ASSERT_EQ(2u, docs[0].paragraphs.size());
  EXPECT_EQ("The right column tells about\nthe evening and what happens\n"
            "after the meeting is over.",
            docs[0].paragraphs[1].transcript);
}

TEST(LayoutAnalysis, AnEmptyPageHasNoDocuments) {
  EXPECT_TRUE(analyseLayout(page({})).empty());
}

TEST(LayoutAnalysis, PiecesOfALineOverlappingAtTheirEndsAreOneAndStrokesReadTwiceAreDropped) {
  // The recognizer cut the line where it took a column to start, its second
  // piece beginning a little inside the first, and read two strokes of a
  // character in the second piece as small lines of their own.
  auto docs = analyseLayout(page({
      line("the first piece of", 40, 100, 0),
      line("x", 212, 100, 2, 8),
      line("s", 214, 108, 2, 8),
      line("the line ends here", 208, 100, 1),
      line("Another line below it.", 40, 124, 0),
  }));
  std::vector<TextElement> paragraphs = allParagraphs(docs);
  ASSERT_EQ(1u, paragraphs.size());
  EXPECT_EQ("the first piece of the line ends here\nAnother line below it.",
            paragraphs[0].transcript);
}

TEST(LayoutAnalysis, ASideBarsMenuIsAListOfItsOwnBesideThePagesHeading) {
  PageLayout menuPage = page({
      line("General", 20, 40),
      line("Account", 20, 80),
      line("Notifications", 20, 120),
      line("Privacy", 20, 160),
      line("Notifications", 300, 40, 1, 32),
      line("Weekly summary of what happened.", 300, 100, 2),
  });
  menuPage.panels.push_back({{0, 0, 200, 1000}});
  auto docs = analyseLayout(menuPage);
  std::vector<ListElement> lists = allLists(docs);
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(4u, lists[0].items.size());
  EXPECT_EQ("General", lists[0].items[0].itemString);
  EXPECT_FALSE(lists[0].items[0].markerType);
  // The page's heading is no entry of the menu beside it.
  bool titled = false;
  for (const auto& d : docs) titled |= d.title && d.title->transcript == "Notifications";
  EXPECT_TRUE(titled);
}

TEST(LayoutAnalysis, AnIconsReadingIsNoPartOfTheEntryAfterIt) {
  // A side bar's entries after their icons, which were read as marks and
  // boxed the lines twice as tall as their text; a line without an icon
  // keeps a first word of the same reading.
  PageLayout menuPage = page({
      line("© General", 20, 40, 0, 32),
      line("(e) Sound", 20, 80, 0, 32),
      line("© Privacy & Security", 20, 120, 0, 32),
      line("Notifications", 300, 40, 1, 32),
      line("© 2026 Weekly summary of what happened.", 300, 100, 2),
  });
  for (int i = 0; i < 3; ++i) {
    LayoutLine& entry = menuPage.lines[i];
    entry.icon = entry.words[0].box;
    for (size_t w = 1; w < entry.words.size(); ++w) entry.words[w].box = grown(entry.words[w].box, -8);
  }
  menuPage.panels.push_back({{0, 0, 200, 1000}});
  auto docs = analyseLayout(menuPage);
  std::vector<ListElement> lists = allLists(docs);
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(3u, lists[0].items.size());
  EXPECT_EQ("General", lists[0].items[0].itemString);
  EXPECT_EQ("Sound", lists[0].items[1].itemString);
  EXPECT_EQ("Privacy & Security", lists[0].items[2].itemString);
  bool kept = false;
  for (const TextElement& text : allParagraphs(docs)) kept |= text.transcript.starts_with("© 2026");
  EXPECT_TRUE(kept);
}

TEST(LayoutAnalysis, ASideBarsFoldersNestOneMenuUnderCaptionsThatAreNone) {
  // A notebook tree: a caption in smaller type, two notebooks with their
  // notes indented under them, a second group under a bold caption set
  // left of its entries, and a selected entry in bold in line with the rest.
  LayoutLine caption = line("NOTEBOOKS", 20, 40, 0, 15);
  LayoutLine tags = line("Tags", 20, 320, 0);
  tags.stroke = 3;
  LayoutLine selected = line("Moving notes", 50, 120);
  selected.stroke = 3;
  PageLayout tree = page({caption, line("Work", 20, 80), selected, line("One to ones", 50, 160),
                          line("Personal", 20, 200), line("Reading list", 50, 240),
                          line("Archive", 20, 280), tags, line("In progress", 50, 360),
                          line("Read later", 50, 400), line("Someday", 50, 440),
                          line("The page", 300, 40, 1, 32),
                          line("Text of the note beside the side bar.", 300, 100, 2)});
  tree.panels.push_back({{0, 0, 200, 1000}});
  std::vector<std::vector<std::string>> menus;
  for (const ListElement& list : allLists(analyseLayout(tree))) {
    menus.emplace_back();
    for (const ListItem& item : list.items) menus.back().push_back(item.itemString);
  }
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"Work", "Moving notes", "One to ones", "Personal", "Reading list", "Archive"},
                 {"In progress", "Read later", "Someday"}}),
            menus);
}

TEST(LayoutAnalysis, LinesOfAPanelInsideThePageOrUnevenlySetAreNoMenu) {
  PageLayout inside = page({line("one", 320, 40), line("two", 320, 80), line("three", 320, 120)});
  inside.panels.push_back({{300, 0, 500, 1000}});
  EXPECT_TRUE(allLists(analyseLayout(inside)).empty());
  PageLayout uneven = page({line("Settings for the account", 20, 40), line("two", 60, 80),
                            line("three", 20, 200)});
  uneven.panels.push_back({{0, 0, 200, 1000}});
  EXPECT_TRUE(allLists(analyseLayout(uneven)).empty());
}

TEST(LayoutAnalysis, AMenuPoppedUpOverThePageIsAListItsShortcutsInItsItems) {
  // A context menu over a file list: five entries 40 px apart, a separator's
  // wider gap after the third, two shortcuts at the right, one read in its
  // entry's line and one read as a line of its own.
  PageLayout p = page({line("Open with", 420, 400), line("Download     Ctrl+D", 420, 440),
                       line("Rename", 420, 480), line("F2", 600, 481), line("Share", 420, 530),
                       line("File details", 420, 570)});
  p.panels.push_back({{400, 380, 640, 610}});
  std::vector<ListElement> lists = allLists(analyseLayout(p));
  ASSERT_EQ(1u, lists.size());
  std::vector<std::string> items;
  for (const auto& item : lists[0].items) items.push_back(item.itemString);
  EXPECT_EQ(std::vector<std::string>({"Open with", "Download Ctrl+D", "Rename F2", "Share",
                                      "File details"}),
            items);

  // A card of settings, a value right of every label, is no menu; nor is a
  // box whose lines are not one under another, nor a card with a figure in
  // large type between its lines.
  PageLayout card = page({line("Name     Ada", 420, 400), line("Mail     ada@example.org", 420, 440),
                          line("Phone     555 0100", 420, 480)});
  card.panels.push_back({{400, 380, 640, 510}});
  EXPECT_TRUE(allLists(analyseLayout(card)).empty());
  PageLayout dialog = page({line("Delete the file?", 420, 400), line("It cannot be undone.", 440, 440),
                            line("Cancel", 520, 480)});
  dialog.panels.push_back({{400, 380, 640, 510}});
  EXPECT_TRUE(allLists(analyseLayout(dialog)).empty());
  PageLayout figure = page({line("Median first reply", 420, 400), line("4.2 hours", 420, 436, 0, 36),
                            line("down from 9.8 hours", 420, 480)});
  figure.panels.push_back({{400, 380, 640, 510}});
  EXPECT_TRUE(allLists(analyseLayout(figure)).empty());
}

TEST(SplitColumns, WideGapsSplitAndColumnsAreReadInTurn) {
  auto lines = splitColumns({line("left one                              right one", 40, 60),
                             line("left two                              right two", 40, 84)});
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  EXPECT_EQ(std::vector<std::string>({"left one", "left two", "right one", "right two"}), texts);
}

TEST(SplitColumns, APieceTakesItsOwnWordsTypeWhereTheyAreClearlySmaller) {
  // A side bar's entry that the layout read on into the article's title:
  // measured whole, the line lent the entry the title's type.
  LayoutLine joined = line("Start                              Moving your data", 40, 60, 0, 40);
  joined.xHeight = 20, joined.stroke = 4;
  for (LayoutWord& word : joined.words) word.xHeight = 20, word.stroke = 4;
  joined.words[0].xHeight = 9, joined.words[0].stroke = 1.5f;
  auto pieces = splitColumns({joined});
  ASSERT_EQ(2u, pieces.size());
  EXPECT_EQ("Start", pieces[0].text);
  EXPECT_EQ(9, pieces[0].xHeight);
  EXPECT_FLOAT_EQ(1.5f, pieces[0].stroke);
  EXPECT_EQ(20, pieces[1].xHeight);

  // Digits measure as tall as capitals: a piece of them keeps the line's type.
  LayoutLine row = line("38                              const body = stringify(event)", 40, 60);
  row.xHeight = 10;
  for (LayoutWord& word : row.words) word.xHeight = 10;
  row.words[0].xHeight = 14;
  pieces = splitColumns({row});
  ASSERT_EQ(2u, pieces.size());
  EXPECT_EQ(10, pieces[0].xHeight);
  // Words not measured tell nothing.
  joined.words[0].xHeight = 0;
  EXPECT_EQ(20, splitColumns({joined})[0].xHeight);
}

}  // namespace

TEST(RuleGrids, CrossingRulesMakeAGridLoneOrParallelRulesDoNot) {
  // A 2 x 3 grid; one rule drawn twice, a pixel apart, is one edge.
  const std::vector<PixelRect> across = {{100, 100, 400, 101}, {100, 150, 400, 151},
                                         {100, 151, 400, 152}, {100, 200, 400, 201},
                                         {500, 400, 700, 401}};
  const std::vector<PixelRect> down = {{100, 100, 101, 201}, {250, 100, 251, 201},
                                       {399, 100, 400, 201}, {800, 100, 801, 300}};
  const std::vector<RuleGrid> grids = ruleGrids(across, down, 3);
  ASSERT_EQ(1u, grids.size());
  EXPECT_EQ((std::vector<int>{100, 250, 399}), grids[0].xs);
  EXPECT_EQ((std::vector<int>{100, 150, 200}), grids[0].ys);
  // A divider in a bar above, on the grid's top rule, draws no column: the
  // bar is no row of the grid.
  std::vector<PixelRect> barred = across;
  barred.push_back({0, 60, 900, 61});
  std::vector<PixelRect> divided = down;
  divided.push_back({160, 60, 161, 101});
  const std::vector<RuleGrid> sheet = ruleGrids(barred, divided, 3);
  ASSERT_EQ(1u, sheet.size());
  EXPECT_EQ((std::vector<int>{100, 250, 399}), sheet[0].xs);
  EXPECT_EQ((std::vector<int>{100, 150, 200}), sheet[0].ys);
  // Rules one way only are no grid.
  EXPECT_TRUE(ruleGrids(across, {}, 3).empty());
  EXPECT_TRUE(ruleGrids({}, down, 3).empty());
}

// The built zuna-ocr on screenshots of real documents (README pages in two
// viewer looks, light and dark, and a settings screen): the structure where
// it is certain, the text loosely.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "run_process.h"
#include "temp_folder.h"

using nlohmann::json;

namespace {

const std::string kPages = std::string(FIXTURES) + "/images/pages/";

json blocksOf(const std::string& image) {
  ProcessResult run = runProcess({ZUNA_OCR, kPages + image});
  EXPECT_EQ(0, run.status) << run.out;
  json result = json::parse(run.out, nullptr, false);
  return result.is_object() ? result["blocks"] : json::array();
}

std::vector<json> ofKind(const json& blocks, const std::string& kind) {
  std::vector<json> found;
  for (const json& block : blocks) {
    if (block["kind"] == kind) found.push_back(block);
  }
  return found;
}

bool hasHeading(const json& blocks, const std::string& text) {
  for (const json& block : ofKind(blocks, "heading")) {
    if (block["text"] == text) return true;
  }
  return false;
}

std::vector<size_t> rowLengths(const json& table) {
  std::vector<size_t> lengths;
  for (const json& row : table["rows"]) lengths.push_back(row.size());
  return lengths;
}

TEST(PageStructure, NestedListWithDrawnDiscsAndCircles) {
  json blocks = blocksOf("axios-nested.png");
  EXPECT_TRUE(hasHeading(blocks, "Table of contents"));
  std::vector<json> lists = ofKind(blocks, "list");
  ASSERT_EQ(1u, lists.size());
  const json& list = lists[0];
  ASSERT_EQ(31u, list["items"].size());
  EXPECT_FALSE(list["ordered"]);
  // Installing, then its two nested items, then Example.
  EXPECT_EQ(json::parse("[0,0,0,1,1,0]"),
            json(std::vector<json>(list["levels"].begin(), list["levels"].begin() + 6)));
  EXPECT_EQ("• Features", list["items"][0]);
  EXPECT_EQ("◦ Package manager", list["items"][3]);
}

TEST(PageStructure, TablesRuledBetweenRowsWithWrappedCells) {
  json blocks = blocksOf("debug-table.png");
  for (const char* heading : {"Environment Variables", "Formatters", "Custom formatters"}) {
    EXPECT_TRUE(hasHeading(blocks, heading)) << heading;
  }
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(2u, tables.size());
  EXPECT_EQ(std::vector<size_t>(6, 2), rowLengths(tables[0]));
  EXPECT_EQ(std::vector<size_t>(7, 2), rowLengths(tables[1]));
  EXPECT_EQ("Purpose", tables[0]["rows"][0][1]);
  // A cell wrapped over two lines is one cell.
  const std::string wrapped = tables[1]["rows"][5][1];
  EXPECT_NE(std::string::npos, wrapped.find("JSON.")) << wrapped;
  EXPECT_NE(std::string::npos, wrapped.find("references.")) << wrapped;
}

TEST(PageStructure, GridTablesUnderTheirHeadings) {
  json blocks = blocksOf("vant-table.png");
  EXPECT_TRUE(hasHeading(blocks, "Official Ecosystem"));
  EXPECT_TRUE(hasHeading(blocks, "Community Ecosystem"));
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(2u, tables.size());
  EXPECT_EQ(std::vector<size_t>(7, 2), rowLengths(tables[0]));
  EXPECT_EQ("vant-weapp", tables[0]["rows"][1][0]);
  EXPECT_EQ(json::parse(R"(["Project","Description"])"), tables[1]["rows"][0]);
}

TEST(PageStructure, ChineseNumberedListUnderANumberedHeading) {
  json blocks = blocksOf("cnchar-ol.png");
  EXPECT_TRUE(hasHeading(blocks, "1.功能"));
  std::vector<json> lists = ofKind(blocks, "list");
  ASSERT_FALSE(lists.empty());
  const json& list = lists[0];
  EXPECT_TRUE(list["ordered"]);
  EXPECT_GE(list["items"].size(), 20u);
  for (const json& level : list["levels"]) EXPECT_EQ(0, level);
  const std::string first = list["items"][0];
  EXPECT_EQ(0u, first.find("1.")) << first;
}

TEST(PageStructure, SettingsCardsAreTablesUnderTheirLabels) {
  json blocks = blocksOf("settings-en.png");
  for (const char* heading : {"Notifications", "EMAIL", "PUSH ON THIS DEVICE", "QUIET HOURS"}) {
    EXPECT_TRUE(hasHeading(blocks, heading)) << heading;
  }
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(3u, tables.size());
  for (const json& table : tables) EXPECT_EQ(std::vector<size_t>(3, 2), rowLengths(table));
  EXPECT_EQ(json::parse(R"(["Sound","Chime"])"), tables[1]["rows"][2]);
  // Blocks come top to bottom.
  double top = 0;
  for (const json& block : blocks) {
    EXPECT_GE(block["top"].get<double>(), top);
    top = block["top"];
  }
}

}  // namespace

// A Korean page with English words, in the dark look at scale 2: read with
// the Korean and English models together, each line whole although the page
// layout leaves the ends of two lines out.
TEST(PageStructure, KoreanLinesReadWholeWithTheirEnglishWords) {
  json blocks = blocksOf("react-daum-postcode-top.png");
  EXPECT_TRUE(hasHeading(blocks, "react-daum-postcode"));
  EXPECT_TRUE(hasHeading(blocks, "Install"));
  EXPECT_TRUE(hasHeading(blocks, "Embed"));
  std::vector<json> paragraphs = ofKind(blocks, "paragraph");
  ASSERT_GE(paragraphs.size(), 3u);
  const std::string first = paragraphs.front()["text"];
  const std::string last = paragraphs.back()["text"];
  EXPECT_NE(std::string::npos, first.find("우편번호 검색")) << first;
  EXPECT_NE(std::string::npos, first.find("React")) << first;
  EXPECT_TRUE(first.ends_with("이용할 수 있습니다.")) << first;
  EXPECT_TRUE(last.starts_with("KakaoPostcodeEmbed")) << last;
  EXPECT_TRUE(last.ends_with("사용할 수 있습니다.")) << last;
}

// Tables ruled above, under the header and below, whose Korean cells end in
// a one-syllable word after a wide space ("좋아요 수"), which the recognizer
// reads the line without: read alone, each stays in its cell, and no column
// appears for it.
TEST(PageStructure, AWordTheRecognizerLeftOutOfItsLineIsReadAlone) {
  json blocks = blocksOf("react-native-kakao-share-link-types.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(3u, tables.size());
  const json& social = tables[2];
  EXPECT_EQ(std::vector<size_t>({4, 4, 4, 4}), rowLengths(social));
  EXPECT_EQ(json::parse(R"(["이름","설명","타입","필수"])"), social["rows"][0]);
  EXPECT_EQ("콘텐츠의 좋아요 수", social["rows"][1][1]);
  EXPECT_EQ("콘텐츠의 댓글 수", social["rows"][2][1]);
  EXPECT_EQ("콘텐츠의 공유 수", social["rows"][3][1]);
  EXPECT_EQ("number", social["rows"][2][2]);
}

// Japanese tables grade with marks the models read as letters or kana ("o",
// "ム", "に3"): a cell holding one mark reads as the mark. A Korean table's
// capital X, a cross as large as a capital, stays a letter.
TEST(PageStructure, MarksOfAJapaneseTableAreMarksAndCapitalsOfAKoreanOneLetters) {
  std::vector<json> tables = ofKind(blocksOf("json-kifu-format-compare.png"), "table");
  ASSERT_EQ(1u, tables.size());
  const json& rows = tables[0]["rows"];
  ASSERT_EQ(8u, rows.size());
  EXPECT_EQ(json::parse(R"(["○","○"])"), json::array({rows[1][1], rows[1][3]}));
  EXPECT_EQ(json::parse(R"(["×","×","×","○"])"),
            json::array({rows[2][1], rows[2][2], rows[2][3], rows[2][4]}));
  EXPECT_EQ(json::parse(R"(["△","○","△"])"), json::array({rows[4][1], rows[4][2], rows[4][3]}));
  std::vector<json> korean = ofKind(blocksOf("react-native-kakao-share-link-types.png"), "table");
  ASSERT_EQ(3u, korean.size());
  for (size_t r = 1; r < korean[2]["rows"].size(); ++r) EXPECT_EQ("X", korean[2]["rows"][r][3]);
}

// A 2x page of large Chinese type whose numbered items begin alike ("支持"):
// the page layout read their first glyphs down as columns and lost the
// items; read at half the size, the list is whole.
TEST(PageStructure, LargeTypeLaidOutInColumnsIsReadAtHalfItsSize) {
  json blocks = blocksOf("dingtalk-jsapi-top.png");
  std::vector<json> headings = ofKind(blocks, "heading");
  ASSERT_FALSE(headings.empty());
  EXPECT_EQ("钉钉多端统一jsapi", headings[0]["text"]);
  std::vector<json> lists = ofKind(blocks, "list");
  ASSERT_EQ(1u, lists.size());
  ASSERT_EQ(6u, lists[0]["items"].size());
  EXPECT_EQ("1. 支持返回原生 Promise", lists[0]["items"][0]);
  EXPECT_EQ("5. 添加 dd.env 来读取当前环境变量", lists[0]["items"][4]);
}

// A Korean contents list at 2x whose items begin alike ("9-1. 현금…",
// "9-2. 현금…"): the layout cut their starts off as a column and left holes
// in the lines, which are read again whole.
TEST(PageStructure, ItemsThatBeginAlikeKeepTheirStarts) {
  json blocks = blocksOf("bootpay-backend-js-contents.png");
  std::vector<std::string> items;
  for (const json& list : ofKind(blocks, "list")) {
    for (const json& item : list["items"]) items.push_back(item);
  }
  EXPECT_EQ(36u, items.size());
  for (const char* item : {"◦ 9-1. 현금영수증 발행하기", "◦ 9-2. 현금영수증 발행 취소",
                           "◦ 9-3. 별건 현금영수증 발행", "◦ 10-10. 알림톡 (카카오 알림톡)"}) {
    EXPECT_NE(items.end(), std::find(items.begin(), items.end(), item)) << item;
  }
  EXPECT_TRUE(ofKind(blocks, "paragraph").empty());
}

// A dark option table of twenty rows under a tinted header, ruled between
// rows, with union types in its cells; below it a heading ruled under across
// the same width, and paragraphs ruled apart.
TEST(PageStructure, ATableEndsAtAHeadingRuledUnderAcrossItsWidth) {
  json blocks = blocksOf("express-rate-limit-options.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(1u, tables.size());
  const json& rows = tables[0]["rows"];
  ASSERT_EQ(20u, rows.size());
  EXPECT_EQ(json::parse(R"(["Option","Type","Remarks"])"), rows[0]);
  EXPECT_EQ("string | function", rows[8][1]);
  EXPECT_EQ("string | json | function", rows[3][1]);
  std::vector<json> headings = ofKind(blocks, "heading");
  EXPECT_TRUE(std::any_of(headings.begin(), headings.end(),
                          [](const json& h) { return h["text"] == "Thank You"; }));
}

// A Japanese page of function signatures, each a Latin line between
// Japanese ones: the Japanese model drops their dots ("jaconvtoHebon"), the
// Latin models keep them.
TEST(PageStructure, LatinLinesOfAJapanesePageKeepTheirDots) {
  std::vector<std::string> signatures;
  for (const json& paragraph : ofKind(blocksOf("jaconv-table.png"), "paragraph")) {
    const std::string text = paragraph["text"];
    if (text.starts_with("jaconv")) signatures.push_back(text);
  }
  ASSERT_EQ(9u, signatures.size());
  EXPECT_EQ("jaconv.toHebon(s) => string", signatures[0]);
  for (const std::string& text : signatures) {
    EXPECT_TRUE(text.starts_with("jaconv.to") && text.ends_with("(s) => string")) << text;
  }
}

// A Chinese grid in the dark look with cells of one character, of two lines
// and of mixed scripts: each cell is read alone, so none is split or merged.
TEST(PageStructure, ChineseGridReadCellByCell) {
  json blocks = blocksOf("cnchar-table.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(1u, tables.size());
  const json& rows = tables[0]["rows"];
  // Twelve rows on the screen whole, the header first; the cut-off row below is no row.
  ASSERT_EQ(13u, rows.size());
  EXPECT_EQ(std::vector<size_t>(13, 6), rowLengths(tables[0]));
  EXPECT_EQ("名称", rows[0][0]);
  EXPECT_EQ("功能", rows[0][2]);
  EXPECT_EQ("支持版本", rows[0][3]);
  size_t yes = 0;
  for (const json& row : rows) {
    for (const json& cell : row) yes += cell == "是";
  }
  EXPECT_GE(yes, 18u);
  // The dash of a version not given, which the Chinese model reads as a Han
  // character when it reads it at all.
  EXPECT_EQ("-", rows[1][3]);
  EXPECT_EQ("cnchar-draw", rows[5][0]);
  EXPECT_EQ("2.1+", rows[5][3]);
}

// A Korean page with a small grid of Hangul headers and English cells: the
// English cells the Korean model misreads alone are read by the Latin models.
TEST(PageStructure, EnglishCellsOfAKoreanGrid) {
  json blocks = blocksOf("korean-name-generator-table.png");
  EXPECT_TRUE(hasHeading(blocks, "다른 언어에서 사용하기"));
  EXPECT_TRUE(hasHeading(blocks, "라이센스"));
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<size_t>(3, 3), rowLengths(tables[0]));
  const json& rows = tables[0]["rows"];
  EXPECT_EQ(json::parse(R"(["환경", "리포지토리", "개발"])"), rows[0]);
  EXPECT_EQ(json::parse(R"(["Python", "korean-name-generator", "@tinyjin"])"), rows[1]);
  EXPECT_EQ("korname", rows[2][1]);
  EXPECT_EQ("@dfkdream", rows[2][2]);
}

// A Korean page in the dark look whose list items hold English inline code:
// the code comes out as written, glued to the Hangul around it; the title,
// behind a drawn bar, and two short headings the page layout leaves out are
// headings.
TEST(PageStructure, EnglishCodeInKoreanListItems) {
  json blocks = blocksOf("kor-lunar-top.png");
  EXPECT_TRUE(hasHeading(blocks, "kor-lunar"));
  EXPECT_TRUE(hasHeading(blocks, "특징"));
  EXPECT_TRUE(hasHeading(blocks, "설치"));
  std::vector<json> lists = ofKind(blocks, "list");
  ASSERT_GE(lists.size(), 1u);
  const json& items = lists[0]["items"];
  ASSERT_EQ(6u, items.size());
  const std::string second = items[1], third = items[2];
  EXPECT_NE(std::string::npos, second.find("(isLeapMonth 옵션)")) << second;
  EXPECT_NE(std::string::npos, third.find("(wolgeon)")) << third;
  EXPECT_EQ(json::parse("[0, 0, 0, 1, 0, 0]"), lists[0]["levels"]);
}

// A serif page whose table is framed by two rules, with underlined links in
// its first column and one cell struck through: fifteen rows of two cells,
// the links read without their underlines.
TEST(PageStructure, UnderlinedLinksInATableFramedByTwoRules) {
  json blocks = blocksOf("uuid-table.png");
  EXPECT_TRUE(hasHeading(blocks, "API Summary"));
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<size_t>(15, 2), rowLengths(tables[0]));
  const json& rows = tables[0]["rows"];
  EXPECT_EQ("uuid.parse()", rows[2][0]);
  EXPECT_EQ("uuid.v4()", rows[7][0]);
  EXPECT_EQ("\"Intentionally left blank\"", rows[12][1]);
  EXPECT_EQ("uuid.version()", rows[14][0]);
}

// A Korean dialog at 2x on a dimmed screen, a shadow round it: its title and
// fields are read in Korean, where the dim ground had hidden all but one line.
TEST(PageStructure, ADialogOnADimmedScreen) {
  json blocks = blocksOf("form-ko.png");
  EXPECT_TRUE(hasHeading(blocks, "새 배송지 추가"));
  std::vector<std::string> texts;
  for (const json& block : ofKind(blocks, "paragraph")) texts.push_back(block["text"]);
  for (const char* text : {"김서연", "010-4821-7730", "06236 서울 강남구 테헤란로 152", "기본 배송지로 저장"}) {
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), text)) << text;
  }
}

// A mail client in three panes (a tinted side bar, the list of mails, the
// open mail): each is read alone, or the layout joins their lines into
// lines no model reads, and the menu and the mail's list are lost.
TEST(PageStructure, PanesSideBySideAreReadApart) {
  json blocks = blocksOf("inbox-ja.png");
  std::vector<json> lists = ofKind(blocks, "list");
  auto listWith = [&](const std::string& item) -> const json* {
    for (const json& list : lists) {
      for (const json& text : list["items"]) {
        if (text.get<std::string>().find(item) != std::string::npos) return &list;
      }
    }
    return nullptr;
  };
  const json* menu = listWith("送信済みアイテム");
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ(6u, (*menu)["items"].size());
  const json* mail = listWith("ロールバック手順書の最新版へのリンク");
  ASSERT_NE(nullptr, mail);
  EXPECT_EQ(3u, (*mail)["items"].size());
  EXPECT_FALSE((*mail)["ordered"]);
  bool greeting = false;
  for (const json& block : ofKind(blocks, "paragraph")) greeting |= block["text"] == "田中さん";
  EXPECT_TRUE(greeting);
}

// A dark spreadsheet: its header and totals rows filled over their column
// rules, every cell of its ten columns one; the totals row's single figures
// are figures, not the Han characters the Japanese model takes them for.
TEST(PageStructure, ASheetsFilledRowsAreRowsOfItsGrid) {
  json blocks = blocksOf("sheet-ja.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(2u, tables.size());
  const json& shifts = tables[0];
  EXPECT_EQ(std::vector<size_t>(10, 10), rowLengths(shifts));
  EXPECT_EQ("氏名", shifts["rows"][0][0]);
  EXPECT_EQ("出勤人数", shifts["rows"][9][0]);
  EXPECT_EQ(json::parse(R"(["6","5","6","5","6","5","5"])"),
            json(std::vector<json>(shifts["rows"][9].begin() + 2, shifts["rows"][9].end() - 1)));
  EXPECT_EQ("285h", shifts["rows"][9][9]);
}

// A drive's file list with a selected row, and a context menu open over it.
TEST(PageStructure, ASelectedRowAndAMenuPoppedUpOverTheList) {
  json blocks = blocksOf("menu-ko.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<size_t>(8, 4), rowLengths(tables[0]));
  EXPECT_EQ("Q2_launch_budget.xlsx", tables[0]["rows"][2][0]);
  const std::vector<json> lists = ofKind(blocks, "list");
  const json* menu = nullptr;
  for (const json& list : lists) {
    if (list["items"].size() == 9) menu = &list;
  }
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("다운로드 Ctrl+D", (*menu)["items"][1]);
  EXPECT_EQ("휴지통으로 이동 Delete", (*menu)["items"][8]);
}

// A Chinese page of tables ruled between rows only, links in two columns:
// the blank after a closing bracket, where the Chinese model reads a full
// stop, parts the first column from the second all the same, and the file
// names are read by the Latin models.
TEST(PageStructure, ColumnsOfAChineseTableRuledBetweenRows) {
  json blocks = blocksOf("china-division-files.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_GE(tables.size(), 2u);
  EXPECT_EQ(std::vector<size_t>(6, 3), rowLengths(tables[0]));
  EXPECT_EQ(std::vector<size_t>(5, 3), rowLengths(tables[1]));
  const json& rows = tables[0]["rows"];
  EXPECT_EQ("provinces.csv", rows[1][2]);
  // The Chinese model drops the dots of these; the Latin ones read them.
  EXPECT_EQ("cities.json", rows[2][1]);
  EXPECT_EQ("streets.csv", rows[4][2]);
  const std::string first = rows[1][0];
  EXPECT_EQ(std::string::npos, first.find("province")) << first;
}

// A Korean serif page with a table ruled above, under its header and below:
// its Hangul rows are read as Hangul, so every row keeps its three cells.
// Hangul after a bracket, which the English model took ("(2)!"), is Hangul;
// an English word that the Korean model took for digits ("58000") is English.
TEST(PageStructure, KoreanSerifTableRowsStayHangul) {
  json blocks = blocksOf("slick-address-kr-compare.png");
  std::vector<json> tables = ofKind(blocks, "table");
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(std::vector<size_t>(8, 3), rowLengths(tables[0]));
  const json& rows = tables[0]["rows"];
  EXPECT_EQ("팝업", rows[1][0]);
  EXPECT_EQ("없음", rows[1][1]);
  EXPECT_EQ("다음 의존", rows[6][2]);
  const std::vector<json> lists = ofKind(blocks, "list");
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ("▪ Chrome (최신 2개 버전)", lists[0]["items"][0]);
  EXPECT_EQ("▪ Safari (최신 2개 버전)", lists[0]["items"][2]);
  EXPECT_EQ("▪ Edge (최신 2개 버전)", lists[0]["items"][3]);
}

// An English page whose code holds closing "})" lines, which fill their box
// as square type does: no East Asian model is loaded for them. The East
// Asian models stand as named pipes, so loading one would hang the run.
TEST(PageStructure, AnEnglishPageLoadsNoEastAsianModel) {
  const std::filesystem::path english = "/usr/share/tesseract-ocr/5/tessdata/eng.traineddata";
  if (!std::filesystem::exists(english)) GTEST_SKIP() << "needs the installed English model";
  TempFolder data("zuna-ocr-no-east-asian");
  std::filesystem::create_symlink(english, data.path() / "eng.traineddata");
  for (const char* name : {"chi_sim", "chi_tra", "jpn", "kor"}) {
    ASSERT_EQ(0, ::mkfifo((data.path() / (std::string(name) + ".traineddata")).c_str(), 0600));
  }
  RunOptions options;
  options.env = {"TESSDATA_PREFIX=" + data.path().string()};
  options.timeoutSeconds = 60;
  ProcessResult run = runProcess({ZUNA_OCR, kPages + "express-top.png"}, options);
  ASSERT_FALSE(run.timedOut) << "an East Asian model was loaded";
  EXPECT_EQ(0, run.status);
  json result = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << run.out;
  EXPECT_TRUE(hasHeading(result["blocks"], "Table of contents"));
  EXPECT_TRUE(hasHeading(result["blocks"], "Installation"));
  EXPECT_EQ(1u, ofKind(result["blocks"], "list").size());
}

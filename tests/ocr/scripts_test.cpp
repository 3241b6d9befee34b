#include "scripts.h"

#include <gtest/gtest.h>

namespace {

TEST(WidePunctuation, SpacesBesideItGoOthersStay) {
  EXPECT_EQ("全角。昭和61年", withoutSpacesByWidePunctuation("全角。 昭和61年"));
  EXPECT_EQ("转换为驼峰写法 fooBar，默认值是 true",
            withoutSpacesByWidePunctuation("转换为驼峰写法 fooBar ，默认值是 true"));
  EXPECT_EQ("请参考「config.js」文件", withoutSpacesByWidePunctuation("请参考 「config.js」  文件"));
  // Spaces between words, ASCII punctuation and line breaks are the text's own.
  EXPECT_EQ("指定 privateKey 类型, 默认值是 \"PKCS1\"",
            withoutSpacesByWidePunctuation("指定 privateKey 类型, 默认值是 \"PKCS1\""));
  EXPECT_EQ("한국 표준시 (UTC+8) 기준", withoutSpacesByWidePunctuation("한국 표준시 (UTC+8) 기준"));
  EXPECT_EQ("第一行。\n第二行", withoutSpacesByWidePunctuation("第一行。 \n第二行"));
  EXPECT_EQ("", withoutSpacesByWidePunctuation(""));
  EXPECT_EQ("。", withoutSpacesByWidePunctuation(" 。 "));
  // Bytes that are not UTF-8 stay as they are.
  EXPECT_EQ("\xE6 a。b \x80", withoutSpacesByWidePunctuation("\xE6 a 。 b \x80"));
  EXPECT_EQ("x \xF0", withoutSpacesByWidePunctuation("x \xF0"));
}

}  // namespace

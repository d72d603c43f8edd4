// The wrap of a difference line on the page counts characters, so lines in
// any script wrap where Latin ones of the same length would.
#include <gtest/gtest.h>

#include "compare/zDifferencesHtml.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"

TEST(DifferencesHtmlWidths, WrapCountsCharactersNotBytes) {
  const std::string forty = RepeatString("Ж", 40);
  const std::string thirty = RepeatString("名", 30);
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      // 80 bytes, 40 characters: within the width.
      {forty, forty},
      {RepeatString("🚀", 60), RepeatString("🚀", 60)},
      {RepeatString("Ж", 61), RepeatString("Ж", 61) + "&nbsp;<BR>"},
      {thirty + " " + thirty + " c", thirty + "&nbsp;" + thirty + "&nbsp;<BR>c&nbsp;"},
  };
  for (const auto& c : cases) {
    const std::string html = DifferenceLineToHtml(c.text);
    EXPECT_EQ(html, c.html) << c.text;
    EXPECT_TRUE(IsValidUtf8(html));
  }
}

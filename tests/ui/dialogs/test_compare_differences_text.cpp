// The texts the comparison results hand on: copied lines without marks, and
// names escaped in the exported page's heading.
#include <gtest/gtest.h>

#include "ui/dialogs/zCompareDifferencesText.h"

namespace {

TEST(CompareDifferencesText, CopiedLinesLoseTheirMarksInAnyCase) {
  EXPECT_EQ(DifferencesCopyText({"a <BOLD>b</BOLD>", "<bold>c</Bold> d", ""}), "a b\r\nc d\r\n");
  EXPECT_EQ(DifferencesCopyText({}), "");
}

TEST(CompareDifferencesText, NamesAreEscapedButTheLinesMarkupStays) {
  EXPECT_EQ(DifferencesTextAfterTitle("A<b & \"c\"", "Current version of data model", "16-12-2026"),
            "<BR><B>Source:</B> A&lt;b &amp; &quot;c&quot;<BR><B>Destination:</B> Current version of data "
            "model<BR><B>Date:</B> 16-12-2026");
}

}  // namespace

// A report's PDF is text a reader can search: no ligature glyph stands for
// "fi" or "fl", and a name is broken across lines only where it has a break
// of its own, never inside a word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "reports/zReportConvert.h"
#include "utils/zStringUtils.h"
#include "zQtTestApp.h"
#include "zReportTestSupport.h"

namespace fs = std::filesystem;

namespace {

bool PdftotextToRead() {
  if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) return true;
  if (RunningInCI()) ADD_FAILURE() << "pdftotext is missing under CI";
  return false;
}

class ReportPdfText : public ::testing::Test {
protected:
  fs::path dir_ = MakeTestTempDir();
  ReportPdfText() { EnsureGuiApplication(); }
  ~ReportPdfText() override { fs::remove_all(dir_); }

  std::string PdfTextOf(const std::string& body) {
    const fs::path html = dir_ / "report.html";
    WriteBytes(html, "<html><body>" + body + "</body></html>");
    const fs::path pdf = dir_ / "report.pdf";
    ConvertReportToPdf(html, pdf, TVELReportPageSetup());
    return CommandOutput("pdftotext -enc UTF-8 " + ShellQuoted(pdf.string()) + " - 2>/dev/null");
  }
};

TEST_F(ReportPdfText, WordsWithFiAndFlAreFoundAsTyped) {
  if (!PdftotextToRead()) GTEST_SKIP() << "poppler-utils are missing";
  // In the default font and in the one the report's styles name.
  const std::string text = PdfTextOf(
      "<h1>Workflow of the office</h1><p>The final field flags a fine profile.</p>"
      "<p style=\"font-family: Verdana\">Fifty flat fields</p>"
      "<table border=\"1\" style=\"font-family: Verdana\"><tr><td><b>Affiliate</b></td><td><i>fluffy offline</i>"
      "</td></tr></table>");
  for (const char* word : {"Workflow", "office", "final", "field", "flags", "fine", "profile", "Fifty", "flat",
                           "fields", "Affiliate", "fluffy", "offline"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
  // U+FB00 to U+FB06 are EF AC 80 to EF AC 86 in UTF-8.
  EXPECT_EQ(text.find("\xEF\xAC"), std::string::npos) << text;
}

TEST_F(ReportPdfText, NamesBreakOnlyAtTheirOwnBreaks) {
  if (!PdftotextToRead()) GTEST_SKIP() << "poppler-utils are missing";
  // Cells far narrower than the names they hold.
  const std::string text = PdfTextOf(
      "<table border=\"1\" width=\"30%\"><tr><td width=\"10%\">CUSTOMER_ORDER_LINE_IDENTIFIER</td>"
      "<td width=\"10%\">OrderFulfilmentWarehouseLocation</td><td>Shipping address of the customer</td></tr></table>");
  for (const char* name : {"CUSTOMER_ORDER_LINE_IDENTIFIER", "OrderFulfilmentWarehouseLocation"}) {
    bool whole = false;
    for (const std::string& line : SplitLines(text))
      if (line.find(name) != std::string::npos) whole = true;
    EXPECT_TRUE(whole) << name << " broken inside in:\n" << text;
  }
}

}  // namespace

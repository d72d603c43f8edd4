// A PDF report appended to an existing PDF: the file's pages stay first and
// the report's follow; a file that is no readable PDF is refused untouched.
#include <gtest/gtest.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/zPdfAppend.h"
#include "reports/zReportConvert.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "zQtTestApp.h"
#include "zReportTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Looks for the tool through the shell's exit status. Under CI a missing tool also fails the test,
// so the skip that follows cannot hide it; elsewhere the test is just skipped.
bool PdftotextAvailable() {
  if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) return true;
  if (RunningInCI()) ADD_FAILURE() << "pdftotext is missing under CI";
  return false;
}

// The text pdftotext reads, and its pages (it ends each with a form feed).
std::string PdfText(const fs::path& pdf) {
  // The path passes through a shell, hence the quoting. The single dash sends the text to standard
  // output.
  return CommandOutput("pdftotext -enc UTF-8 " + ShellQuoted(pdf.string()) + " - 2>/dev/null");
}
int PdfTextPages(const fs::path& pdf) {
  const std::string text = PdfText(pdf);
  return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

// A one-page PDF locked by the standard security handler with a user
// password that is not the empty one: no reader opens it without asking.
std::string PasswordProtectedPdf() {
  // 64 hex digits make the 32 bytes that /O and /U hold. Neither is computed from a password, so
  // trying the empty one does not match.
  const std::string hex32(64, 'A');
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Filter /Standard /V 1 /R 2 /O <" + hex32 + "> /U <" + hex32 + "> /P -4 >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the xref table needs the offset of its first
    // byte. Object 1 starts at 9, right behind the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // One entry more than there are objects, since entry 0 heads the list of free objects: 5 for the
  // four here.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[32];
    // An xref entry must be exactly 20 bytes long, so the space before the line break is needed.
    // Object 1 gives 0000000009 00000 n.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  const std::string id(32, '1');
  // Root and Encrypt refer to objects by their place in the list above, 1 and 4, so reordering
  // that list means changing these numbers.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Encrypt 4 0 R /ID [<" + id +
         "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class PdfAppendTest : public ::testing::Test {
protected:
  fs::path dir_ = MakeTestTempDir();
  // Drawing text with QPainter needs a running GUI application, so one is made sure of before a
  // test draws.
  PdfAppendTest() { EnsureGuiApplication(); }
  ~PdfAppendTest() override { fs::remove_all(dir_); }

  // A PDF written by another program: one line of text per page.
  fs::path ExistingPdf(int pages) {
    const fs::path file = dir_ / "existing.pdf";
    QPdfWriter writer(QString::fromStdString(file.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
      // The writer already starts on its first page; a call for page 1 would put an empty page in
      // front.
      if (page > 1) writer.newPage();
      painter.drawText(QPointF(500, 800), QStringLiteral("Existing page %1 of the handbook").arg(page));
    }
    // Ends the drawing so that the PDF is complete before its path is handed to a reader.
    painter.end();
    return file;
  }
  // The report's single document: two pages.
  fs::path ReportDocument() {
    const fs::path html = dir_ / "report.html";
    WriteBytes(html, "<html><body><p>Appended report opening</p>"
                     "<p style=\"page-break-before: always\">Appended report closing</p></body></html>");
    return html;
  }
};

TEST_F(PdfAppendTest, ReportPagesFollowTheExistingPages) {
  if (!PdftotextAvailable()) GTEST_SKIP() << "poppler-utils are missing";
  const fs::path existing = ExistingPdf(3);
  const fs::path alone = dir_ / "alone.pdf";
  // The report is converted alone first to learn how many pages it adds: 2, so the appended file
  // must have 3 + 2 = 5. Both the form feeds in the text and PdfPageCount have to agree on that.
  ConvertReportToPdf(ReportDocument(), alone, TVELReportPageSetup());
  const int reportPages = PdfTextPages(alone);
  ASSERT_EQ(reportPages, 2);

  AppendReportToPdf(ReportDocument(), existing, TVELReportPageSetup());
  EXPECT_EQ(PdfTextPages(existing), 3 + reportPages);
  EXPECT_EQ(PdfPageCount(existing), 3 + reportPages);
  const std::string text = PdfText(existing);
  const std::size_t first = text.find("Existing page 1 of the handbook");
  const std::size_t third = text.find("Existing page 3 of the handbook");
  const std::size_t opening = text.find("Appended report opening");
  const std::size_t closing = text.find("Appended report closing");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(closing, std::string::npos) << text;
  EXPECT_LT(first, third);
  EXPECT_LT(third, opening);
  EXPECT_LT(opening, closing);
  // The existing pages stay on pages 1 to 3, the report's begin on page 4.
  EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(opening), '\f'), 3);
}

// A missing file is created, whereas an existing empty one is refused, as the next test shows.
TEST_F(PdfAppendTest, AppendingToAMissingFileMakesTheReportAlone) {
  const fs::path pdf = dir_ / "new.pdf";
  AppendReportToPdf(ReportDocument(), pdf, TVELReportPageSetup());
  EXPECT_EQ(PdfPageCount(pdf), 2);
}

// The error must name the file and give the right reason, and the file must keep its bytes. The
// first half of a real PDF still has the header but has lost the xref table and trailer at its
// end, so it counts as damaged and not as some other kind of file.
TEST_F(PdfAppendTest, FilesThatAreNoReadablePdfAreRefusedUnchanged) {
  const std::string whole = ReadBytes(ExistingPdf(3));
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"notes.pdf", "These are plain notes, not a PDF.\n", "it is not a PDF file."},
      {"cut.pdf", whole.substr(0, whole.size() / 2), "it is damaged"},
      {"empty.pdf", "", "it is not a PDF file."},
      // Not damaged: it asks for a password.
      {"locked.pdf", PasswordProtectedPdf(), "it is protected by a password."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    WriteBytes(file, c.bytes);
    try {
      AppendReportToPdf(ReportDocument(), file, TVELReportPageSetup());
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "appended to a file that is no readable PDF";
    } catch (const EVELError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.why), std::string::npos) << message;
      // Only the cut file may be called damaged; for the others that word would send the user
      // after the wrong cause.
      if (std::string(c.why).find("damaged") == std::string::npos)
        EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(file), c.bytes);
  }
}

}  // namespace

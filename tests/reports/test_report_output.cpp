// RTF and PDF output: the options record, the markup handed to Qt's reader,
// the RTF writer, and whole reports read back by poppler and LibreOffice.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "diagram/dgImageExport.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "model/zRelationship.h"
#include "reports/zReportConvert.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"
#include "zFixedMetricsCanvas.h"
#include "zQtTestApp.h"
#include "zReportTestSupport.h"

using namespace ReportKeys;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- reading results back

// True when the tool is there; otherwise the test is skipped, or fails under CI.
bool ToolAvailable(const std::string& tool) {
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0) return true;
  if (RunningInCI()) ADD_FAILURE() << tool << " is missing under CI";
  return false;
}

// The non-empty lines of each page of the PDF's text.
std::vector<TStringList> PdfPages(const fs::path& pdf) {
  const std::string text = CommandOutput("pdftotext -layout -enc UTF-8 " + ShellQuoted(pdf.string()) + " - 2>/dev/null");
  std::vector<TStringList> pages;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\f', start);
    if (end == std::string::npos) end = text.size();
    TStringList lines;
    for (const std::string& line : SplitLines(text.substr(start, end - start)))
      if (!IsBlankText(line)) lines.emplace_back(TrimBlanksAndBreaks(line));
    pages.push_back(lines);
    start = end + 1;
  }
  return pages;
}

// The text without any white space: poppler may join or split words around
// symbols, so texts are compared by their characters only.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
  return out;
}

std::string PdfInfoLine(const fs::path& pdf, const std::string& field) {
  for (const std::string& line : SplitLines(CommandOutput("pdfinfo " + ShellQuoted(pdf.string()) + " 2>/dev/null")))
    if (line.starts_with(field + ":")) return TrimBlanksAndBreaks(line.substr(field.size() + 1));
  return {};
}

struct TPdfImage {
  int width = 0;
  int height = 0;
  int xPpi = 0;
};

// The images (soft masks left out) that pdfimages lists.
std::vector<TPdfImage> PdfImages(const fs::path& pdf) {
  std::vector<TPdfImage> images;
  const TStringList lines = SplitLines(CommandOutput("pdfimages -list " + ShellQuoted(pdf.string()) + " 2>/dev/null"));
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    std::string page, num, type, width, height, color, comp, bpc, enc, interp, object, id, xPpi;
    row >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object >> id >> xPpi;
    if (type == "image") images.push_back({std::stoi(width), std::stoi(height), std::stoi(xPpi)});
  }
  return images;
}

bool IsSevenBitAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Braces of RTF groups, escaped ones left out, never closing more than opened.
bool BracesBalanced(const std::string& rtf) {
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') ++i;
    else if (rtf[i] == '{') ++depth;
    else if (rtf[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

void WritePicture(const fs::path& file, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawRect(2, 2, width - 5, height - 5);
  painter.drawLine(0, 0, width, height);
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

// ---------------------------------------------------------------- the options record

class ReportOptionsRecord : public ReportTest {
protected:
  std::int32_t Int(std::size_t offset) const { return GetRtfOptionsInt(generator_.RtfOptions, offset); }
  std::string Bytes(std::size_t from, std::size_t to) const {
    return std::string(generator_.RtfOptions.begin() + from, generator_.RtfOptions.begin() + to);
  }
};

TEST_F(ReportOptionsRecord, RtfRecordOfALetterLandscapeReport) {
  Set(OUTPUTTYPE, "RTF");
  generator_.TitlePageSettings.SetValue("Title", "Shop");
  Set(DOPTIONSRTFPAGEORIENTATION, "Landscape");
  Set(DOPTIONSRTFPAGESIZE, "letter");
  // The PDF keys say otherwise; RTF output does not read them.
  Set(DOPTIONSPDFPAGEORIENTATION, "Portrait");
  Set(DOPTIONSPDFPAGESIZE, "A3");
  Set(DOPTIONSPDFPAGENUMBERING, "Enable");
  generator_.RtfOptions.fill(0xEE);
  generator_.FillRtfOptions("/home/u/reports");
  static_assert(sizeof(generator_.RtfOptions) == 1068);
  const struct {
    std::size_t offset;
    std::int32_t value;
  } words[] = {{0, 1},  {4, 1},   {8, 0},    {12, 1}, {36, 1}, {40, 20}, {44, 25}, {48, 20}, {52, 20},
               {56, 0}, {60, 1},  {64, 4},   {68, 0}, {72, 10}, {76, 0}, {80, 1033}, {84, 0}, {88, 0},
               {92, 1}, {96, 1},  {100, 0},  {1056, 5}, {1060, 2}, {1064, 1}};
  for (const auto& word : words) EXPECT_EQ(Int(word.offset), word.value) << "@" << word.offset;
  EXPECT_EQ(Bytes(104, 108), "Shop");
  EXPECT_EQ(Bytes(108, 404), std::string(296, '\0'));
  EXPECT_EQ(Bytes(404, 404 + 16), "/home/u/reports/");
  EXPECT_EQ(Bytes(420, 1056), std::string(636, '\0'));

  const TVELReportPageSetup setup = ReadRtfOptions(generator_.RtfOptions);
  EXPECT_EQ(setup.Paper, TVELReportPaper::Letter);
  EXPECT_TRUE(setup.Landscape);
  EXPECT_NEAR(setup.PaperWidth, 279.4, 0.05);
  EXPECT_NEAR(setup.PaperHeight, 215.9, 0.05);
  EXPECT_EQ(setup.TextWidth(), setup.PaperWidth - 40);
  EXPECT_EQ(setup.TextHeight(), setup.PaperHeight - 45);
  EXPECT_FALSE(setup.PageNumbers);
  EXPECT_EQ(setup.Title, "Shop");
}

TEST_F(ReportOptionsRecord, PdfSettingsAndTextsCutToTheirFields) {
  struct Case {
    const char* size;
    const char* numbering;
    std::int32_t paper;
    std::int32_t numbers;
  } cases[] = {{"A4", "Enable", 0, 1},     {"a3", "disable", 1, 0}, {"A5", "", 2, 1},
               {"B5", "DISABLE", 3, 0},    {"Legal", "no", 5, 1},   {"executive", "Enable", 6, 1},
               {"Monarh", "Enable", 7, 1}, {"B4", "Enable", 0, 1},  {"", "Enable", 0, 1}};
  Set(OUTPUTTYPE, "PDF");
  Set(DOPTIONSPDFPAGEORIENTATION, "portrait");
  Set(DOPTIONSRTFPAGEORIENTATION, "Landscape");
  for (const Case& c : cases) {
    Set(DOPTIONSPDFPAGESIZE, c.size);
    Set(DOPTIONSPDFPAGENUMBERING, c.numbering);
    generator_.FillRtfOptions("/r/");
    EXPECT_EQ(Int(64), c.paper) << c.size;
    EXPECT_EQ(Int(100), c.numbers) << c.numbering;
    EXPECT_EQ(Int(96), 0);
    EXPECT_EQ(Int(60), 0) << "the orientation is the PDF one";
  }

  // A long title fills its field; a folder longer than its field stops at
  // the words after it.
  const std::string title(200, 'T');
  generator_.TitlePageSettings.SetValue("Title", "Shop");
  generator_.FillRtfOptions("/r/");
  generator_.TitlePageSettings.SetValue("Title", title);
  const std::string folder = "/" + std::string(999, 'f');
  generator_.FillRtfOptions(folder);
  EXPECT_EQ(Bytes(104, 254), title.substr(0, 150));
  EXPECT_EQ(Bytes(254, 404), std::string(150, '\0'));
  EXPECT_EQ(Bytes(404, 1056), folder.substr(0, 652));
  EXPECT_EQ(Int(1056), 5);
  EXPECT_EQ(ReadRtfOptions(generator_.RtfOptions).Title, title.substr(0, 150));
}

// ---------------------------------------------------------------- markup for Qt

TEST(ReportHtmlForQt, StylesAndFontSizesOnlyInsideTags) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<td style=\" color: #333333; font-size: 10; font-style: ; font-decoration: \">",
       "<td style=\" color: #333333; font-size: 10pt; font-style: \">"},
      {"<td style='font-decoration: underline; font-size:9.5;color:red'>",
       "<td style=' font-size:9.5pt;color:red'>"},
      {"<td style=\"font-size: 12px; FONT-SIZE: 1.5em\">", "<td style=\"font-size: 12px; FONT-SIZE: 1.5em\">"},
      {"<font face=\"Verdana, Arial\" color=\"green\" size=\"10\">x</font>",
       "<font face=\"Verdana, Arial\" color=\"green\" size=\"7\">x</font>"},
      {"<FONT SIZE=12>a</FONT><font size=\"5\">b</font><font size=\"+2\">c</font>",
       "<FONT SIZE=7>a</FONT><font size=\"5\">b</font><font size=\"+2\">c</font>"},
      {"<td size=\"10\">font-size: 10; font-decoration: x</td>", "<td size=\"10\">font-size: 10; font-decoration: x</td>"},
      {"<A NAME=\"font-size: 10\"></A><!-- style=\"font-size: 1\" -->", "<A NAME=\"font-size: 10\"></A><!-- style=\"font-size: 1\" -->"},
      {"a < b", "a < b"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareReportHtml(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------- the RTF writer

TEST(ReportConversion, NeedsARunningGuiApplication) {
  // A run of the whole program has made the application already by the time
  // this case comes: the conversions run in a fresh process of the program
  // (the "threadsafe" style starts the program again for this case alone),
  // so the case never depends on the order the cases run in.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path dir = MakeTestTempDir();
  WriteBytes(dir / "doc.html", "<html><body>x</body></html>");
  const auto convertWithoutApplication = [&] {
    bool refused = QCoreApplication::instance() == nullptr;
    const std::function<void(const fs::path&, const fs::path&)> conversions[] = {
        [](const fs::path& in, const fs::path& out) { ConvertReportToRtf(in, out, {}); },
        [](const fs::path& in, const fs::path& out) { ConvertReportToPdf(in, out, {}); }};
    for (const auto& convert : conversions)
      refused = refused && ErrorOf([&] { convert(dir / "doc.html", dir / "doc.out"); }) ==
                               "RTF and PDF output need a running graphical application.";
    std::exit(refused && !fs::exists(dir / "doc.out") ? 0 : 1);
  };
  EXPECT_EXIT(convertWithoutApplication(), ::testing::ExitedWithCode(0), "");
  fs::remove_all(dir);
}

class ReportRtfWriter : public ::testing::Test {
protected:
  fs::path dir_ = MakeTestTempDir();
  ReportRtfWriter() { EnsureGuiApplication(); }
  ~ReportRtfWriter() override { fs::remove_all(dir_); }

  std::string Convert(const std::string& body, const std::string& head = {}) {
    WriteBytes(dir_ / "doc.html", "<html><head>" + head + "</head><body>" + body + "</body></html>");
    TVELReportPageSetup setup;
    setup.Title = "Größe {1}";
    ConvertReportToRtf(dir_ / "doc.html", dir_ / "doc.rtf", setup);
    return ReadBytes(dir_ / "doc.rtf");
  }
};

// The index of the colour in the RTF's colour table (entry 0 is automatic).
int ColorTableIndex(const std::string& rtf, const std::string& color) {
  const std::size_t start = rtf.find("{\\colortbl;");
  const std::string table = rtf.substr(start + 11, rtf.find('}', start) - start - 11);
  TStringList entries;
  SplitString(table, entries, ";");
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == color) return static_cast<int>(i) + 1;
  return -1;
}

TEST_F(ReportRtfWriter, TextFormatsTablesAndPictures) {
  WritePicture(dir_ / "pic.png", 1000, 500);
  // A style sheet beside the document is not the document's.
  WriteBytes(dir_ / "s.css", "p { color: #123456 }");
  const std::string rtf = Convert(
      "<p>a\\b{c} Gr&ouml;&szlig;e &euro;<BR>\xD0\x94\xD0\xBC \xEF\xBC\x81 \xF0\x9F\x98\x80&nbsp;x</p>"
      "<p STYLE=\"page-break-before: always\"><b>bold</b> <i>it</i> <u>ul</u> "
      "<font color=\"#ff0000\" size=\"10\">red</font></p>"
      "<table width=\"50%\"><tr><td width=\"25%\" style=\"background-color: #00ff00\">a</td>"
      "<td width=\"75%\">b</td></tr></table>"
      "<img src=\"pic.png\" width=\"1000\" height=\"500\">",
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">");
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.substr(0, 80);
  EXPECT_TRUE(IsSevenBitAscii(rtf));
  EXPECT_TRUE(BracesBalanced(rtf));
  EXPECT_NE(rtf.find("{\\info{\\title Gr\\u246?\\u223?e \\{1\\}}}"), std::string::npos);
  EXPECT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134\n"), std::string::npos);
  EXPECT_EQ(rtf.find("\\landscape"), std::string::npos);
  for (const char* piece : {"a\\\\b\\{c\\} Gr\\u246?\\u223?e \\u8364?\\line ", "\\u1044?\\u1084? \\u-255? \\u-10179?\\u-8704?\\~x",
                            "\\b bold}", "\\i it}", "\\ul ul}", "\\cellx1205", "\\cellx4819\n",
                            "{\\pict\\pngblip\\picw1000\\pich500\\picwgoal9630\\pichgoal4815\n89504e47"})
    EXPECT_NE(rtf.find(piece), std::string::npos) << piece;
  // A <font size> above 7 is the largest step: 2.4 times the 10 point default.
  const int red = ColorTableIndex(rtf, "\\red255\\green0\\blue0");
  EXPECT_NE(rtf.find("\\fs48\\cf" + std::to_string(red) + " red}"), std::string::npos);
  EXPECT_EQ(ColorTableIndex(rtf, "\\red18\\green52\\blue86"), -1);
  const int green = ColorTableIndex(rtf, "\\red0\\green255\\blue0");
  EXPECT_NE(rtf.find("\\clcbpat" + std::to_string(green) + "\\cellx1205"), std::string::npos);
  // The page break comes between the paragraphs, before "bold".
  const std::size_t page = rtf.find("\\pard\\plain\\pagebb\\f");
  EXPECT_LT(rtf.find("\\~x"), page);
  EXPECT_LT(page, rtf.find("bold}"));
  EXPECT_LT(rtf.find("\\trowd"), rtf.find("a}\\cell"));
  EXPECT_LT(rtf.find("b}\\cell"), rtf.find("\\row"));
}

TEST_F(ReportRtfWriter, UnreadableInputsRaiseAndWriteNothing) {
  EXPECT_EQ(ErrorOf([&] { ConvertReportToRtf(dir_ / "none.html", dir_ / "doc.rtf", {}); }),
            "Cannot open file \"" + (dir_ / "none.html").string() + "\".");
  EXPECT_EQ(ErrorOf([&] { Convert("<img src=\"nopic.png\">"); }),
            "Cannot open file \"" + (dir_ / "nopic.png").string() + "\".");
  WriteBytes(dir_ / "bad.png", "not a picture");
  EXPECT_EQ(ErrorOf([&] { Convert("<img src=\"bad.png\">"); }),
            "Cannot open file \"" + (dir_ / "bad.png").string() + "\".");
  EXPECT_FALSE(fs::exists(dir_ / "doc.rtf"));
  EXPECT_EQ(ErrorOf([&] { ConvertReportToPdf(dir_ / "doc.html", dir_ / "doc.pdf", {}); }),
            "Cannot open file \"" + (dir_ / "bad.png").string() + "\".");
  EXPECT_FALSE(fs::exists(dir_ / "doc.pdf"));
}

// ---------------------------------------------------------------- whole reports

// The report "Shop": three tables (one named like markup, with a comment
// full of RTF and HTML specials), a relationship, the main diagram as a PNG
// and a picture as large as the report run makes for RTF on A4.
class ReportOutput : public ReportTest {
protected:
  fs::path out_ = dir_ / "r";
  TFixedScratchCanvasScope metrics_{7, 13};
  TVELLabels labels_;
  TVELDiagrams diagrams_;

  ReportOutput() {
    EnsureGuiApplication();
    fs::create_directory(out_);
  }
  ~ReportOutput() override {
    diagrams_.Clear();
    AppContext().ActiveDiagram = nullptr;
  }

  void BuildShop() {
    TVELEntity* orders = AddNamedEntity(*model_, "Orders");
    Attr(orders, "Number")->SetPrimaryKey(true);
    TVELEntity* size = AddNamedEntity(*model_, "Größe");
    Attr(size, "Wert");
    TVELEntity* script = AddNamedEntity(*model_, "<script>alert(1)</script>");
    script->SetPropertyValue("Comment", "{x}\\y & <i>");
    Attr(script, "x");
    AddRelationshipBetween(*model_, orders, size, std::nullopt, "sized")->UseNameTemplate = false;
    diagrams_.DataDictionary = model_.get();
    diagrams_.Labels = &labels_;
    TVELDiagram* main = diagrams_.AddMainDiagram();
    int x = 10;
    for (TVELEntity* entity : {orders, size, script}) {
      dynamic_cast<TDGControl*>(main->CreateShape(entity))->SetBounds(x, 10, 150, 60);
      x += 180;
    }
    SaveDiagramImage(*main, out_ / "shop_Main.png", 0, 0, true, false, true, 100);
    const QImage exported(QString::fromStdString((out_ / "shop_Main.png").string()));
    WritePicture(out_ / "shop_Big.png", 836, 1136);
    generator_.TitlePageSettings.SetValue("Title", "Shop");
    Set(ERDIAGRAMNAMES, "Main||||Big");
    Set(ERDIAGRAMIMAGEFILENAMES, "shop_Main.png||||shop_Big.png");
    Set(ERDIAGRAMIMAGEWIDTHS, std::to_string(exported.width()) + "||||836");
    Set(ERDIAGRAMIMAGEHEIGHTS, std::to_string(exported.height()) + "||||1136");
  }

  void RunPdf(const fs::path& file, const char* size, const char* orientation, const char* numbering) {
    Set(OUTPUTTYPE, "PDF");
    Set(OUTPUTPATHPDF, file.string());
    Set(DOPTIONSPDFPAGESIZE, size);
    Set(DOPTIONSPDFPAGEORIENTATION, orientation);
    Set(DOPTIONSPDFPAGENUMBERING, numbering);
    Generate();
  }

  void RunRtf(const fs::path& file, const char* size, const char* orientation) {
    Set(OUTPUTTYPE, "RTF");
    Set(OUTPUTFILERTF, file.string());
    Set(DOPTIONSRTFPAGESIZE, size);
    Set(DOPTIONSRTFPAGEORIENTATION, orientation);
    Generate();
  }

  std::vector<std::string> OutFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The texts every rendering of the report shows.
  static void ExpectShopTexts(const std::vector<TStringList>& pages, const std::string& what) {
    std::string all;
    for (const TStringList& page : pages)
      for (const std::string& line : page) all += line + "\n";
    for (const char* text : {"Shop", "List of tables", "Table details", "Orders", "Größe",
                             "<script>alert(1)</script>", "{x}\\y & <i>"})
      EXPECT_NE(Squeezed(all).find(Squeezed(text)), std::string::npos) << what << " lacks " << text;
  }

  // Every chapter heading is the first line of a page.
  static void ExpectChaptersOpenPages(const std::vector<TStringList>& pages, const std::string& what) {
    for (const char* heading : {"Main", "Big", "List of tables", "Table details", "List of columns", "Column details",
                                "List of relationships", "Relationship details"})
      EXPECT_TRUE(std::any_of(pages.begin(), pages.end(),
                              [&](const TStringList& page) { return !page.empty() && page.front() == heading; }))
          << what << ": " << heading;
  }

  // Both pictures are there, the large one at no less than 124 pixels per
  // inch: it was shrunk into the text area.
  static void ExpectShopPictures(const fs::path& pdf) {
    const std::vector<TPdfImage> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 2u) << pdf;
    const TPdfImage& big = images[1];
    EXPECT_EQ(big.width, 836);
    EXPECT_EQ(big.height, 1136);
    EXPECT_GE(big.xPpi, 124) << pdf;
  }
};

TEST_F(ReportOutput, PdfOfTheShop) {
  if (!ToolAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils are missing";
  BuildShop();
  RunPdf(out_ / "model.pdf", "A4", "Portrait", "Enable");
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"model.html", "model.pdf", "shop_Big.png", "shop_Main.png"}));
  EXPECT_EQ(PdfInfoLine(out_ / "model.pdf", "Title"), "Shop");
  EXPECT_EQ(PdfInfoLine(out_ / "model.pdf", "Page size"), "595 x 842 pts (A4)");
  ExpectShopPictures(out_ / "model.pdf");
  const std::vector<TStringList> numbered = PdfPages(out_ / "model.pdf");
  ExpectShopTexts(numbered, "the PDF");
  ASSERT_GE(numbered.size(), 8u);
  for (std::size_t i = 0; i < numbered.size(); ++i) {
    ASSERT_FALSE(numbered[i].empty());
    EXPECT_EQ(numbered[i].back(), std::to_string(i + 1)) << "the number ends page " << i + 1;
  }
  ExpectChaptersOpenPages(numbered, "the PDF");

  // Without numbers the pages are the same but for their last line.
  RunPdf(out_ / "model.pdf", "A4", "Portrait", "Disable");
  const std::vector<TStringList> plain = PdfPages(out_ / "model.pdf");
  ASSERT_EQ(plain.size(), numbered.size());
  auto words = [](TStringList lines) {
    for (std::string& line : lines) line = Squeezed(line);
    return lines;
  };
  for (std::size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(words(plain[i]), words(TStringList(numbered[i].begin(), numbered[i].end() - 1))) << "page " << i + 1;

  RunPdf(out_ / "model.pdf", "Letter", "Landscape", "Enable");
  EXPECT_EQ(PdfInfoLine(out_ / "model.pdf", "Page size"), "792 x 612 pts (letter)");
  ExpectShopPictures(out_ / "model.pdf");
}

TEST_F(ReportOutput, RtfOfTheShopReadByLibreOffice) {
  BuildShop();
  RunRtf(out_ / "model.doc", "A4", "Portrait");
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"model.doc", "model.html", "shop_Big.png", "shop_Main.png"}));
  const std::string rtf = ReadBytes(out_ / "model.doc");
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252"));
  EXPECT_TRUE(IsSevenBitAscii(rtf));
  EXPECT_TRUE(BracesBalanced(rtf));
  EXPECT_EQ(CountOccurrences(rtf, "{\\pict\\pngblip"), 2);
  const fs::path in = dir_ / "lo_in", out = dir_ / "lo_out";
  fs::create_directories(in);
  fs::copy_file(out_ / "model.doc", in / "a4.doc");
  RunRtf(out_ / "model.doc", "Letter", "Landscape");
  fs::copy_file(out_ / "model.doc", in / "letter.doc");

  if (!ToolAvailable("soffice") || !ToolAvailable("pdftotext")) GTEST_SKIP() << "LibreOffice or poppler is missing";
  // A private profile: a second soffice on the same profile would hand its
  // work to the first and return at once.
  const std::string command = "soffice --headless --norestore -env:UserInstallation=file://" + (dir_ / "lo_profile").string() +
                              " --convert-to pdf --outdir " + ShellQuoted(out.string()) + " " +
                              ShellQuoted((in / "a4.doc").string()) + " " + ShellQuoted((in / "letter.doc").string()) +
                              " >/dev/null 2>&1";
  std::system(command.c_str());
  ASSERT_TRUE(fs::exists(out / "a4.pdf") && fs::exists(out / "letter.pdf")) << command;
  for (const char* name : {"a4.pdf", "letter.pdf"}) {
    ExpectShopTexts(PdfPages(out / name), name);
    ExpectChaptersOpenPages(PdfPages(out / name), name);
    EXPECT_EQ(PdfInfoLine(out / name, "Title"), "Shop") << name;
    ExpectShopPictures(out / name);
  }
  EXPECT_TRUE(PdfInfoLine(out / "a4.pdf", "Page size").ends_with(" pts (A4)")) << PdfInfoLine(out / "a4.pdf", "Page size");
  const std::string letter = PdfInfoLine(out / "letter.pdf", "Page size");
  double width = 0, height = 0;
  std::sscanf(letter.c_str(), "%lf x %lf", &width, &height);
  EXPECT_TRUE(letter.ends_with(" pts (letter)")) << letter;
  EXPECT_GT(width, height) << letter;
}

TEST_F(ReportOutput, FailuresLeaveNoResult) {
  BuildShop();
  fs::create_directory(out_ / "model.pdf");
  EXPECT_EQ(ErrorOf([&] { RunPdf(out_ / "model.pdf", "A4", "Portrait", "Enable"); }), "Cannot start PDF file");
  fs::remove(out_ / "model.pdf");
  fs::create_directory(out_ / "model.doc");
  EXPECT_EQ(ErrorOf([&] { RunRtf(out_ / "model.doc", "A4", "Portrait"); }), "Can't create RTF file.");
  fs::remove(out_ / "model.doc");
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"model.html", "shop_Big.png", "shop_Main.png"}));

  // The single document gone before the conversion.
  fs::remove(out_ / "model.html");
  EXPECT_EQ(ErrorOf([&] { generator_.ConvertOutput(); }), "Cannot open file \"" + (out_ / "model.html").string() + "\".");
  Set(OUTPUTTYPE, "PDF");
  EXPECT_EQ(ErrorOf([&] { generator_.ConvertOutput(); }), "Cannot open file \"" + (out_ / "model.html").string() + "\".");

  // A picture gone: the message names it.
  fs::remove(out_ / "shop_Big.png");
  const std::string missing = "Cannot open file \"" + (out_ / "shop_Big.png").string() + "\".";
  EXPECT_EQ(ErrorOf([&] { RunPdf(out_ / "model.pdf", "A4", "Portrait", "Enable"); }), missing);
  EXPECT_EQ(ErrorOf([&] { RunRtf(out_ / "model.doc", "A4", "Portrait"); }), missing);
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"model.html", "shop_Main.png"}));
}

}  // namespace

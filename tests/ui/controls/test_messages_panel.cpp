// The messages panel: how a line reads, which record a line belongs to after
// clearing, the mark that scrolls to the first new line, objects that go
// away, and the lines saved and printed as they stand.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QtTest/QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "ui/controls/zMessagesPanel.h"
#include "utils/zFileUtils.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MessagesPanelTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    model_ = NewModel("full");
    orders_ = AddNamedEntity(*model_, "Orders");
    orderID_ = Attr(orders_, "OrderID");
  }
  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* orders_ = nullptr;
  TVELAttribute* orderID_ = nullptr;
};

std::string RunProgram(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace

TEST_F(MessagesPanelTest, ALineNamesItsKindAndObject) {
  EXPECT_EQ(FormatMessageLine(TVELMessageKind::Warning, nullptr, "x"), "[Warning]     : x");
  EXPECT_EQ(FormatMessageLine(TVELMessageKind::Error, orderID_, "x"), "[Error]      Orders.OrderID     : x");
  EXPECT_EQ(FormatMessageLine(TVELMessageKind::Found, orders_, "a <BOLD>b</BOLD>"),
            "[Found]      Orders     : a <BOLD>b</BOLD>");

  // An attribute package's item is no object of the model: its line has no object part.
  TVELPackages packages(model_.get());
  auto* package = packages.Packages.Add(std::make_unique<TVELPackage>(&packages));
  package->Name = "Audit";
  TVELPackageItem* item = package->AddItem();
  item->Name = "CreatedAt";
  TVELMessagesPanel panel;
  panel.AddMessage(TVELMessageKind::Hint, item, "x");
  EXPECT_EQ(panel.Message(0).Object, nullptr);
  EXPECT_EQ(panel.Lines()[0], "[Hint]     : x");
}

TEST_F(MessagesPanelTest, BoldMarkersCutTheLineIntoRuns) {
  struct TCase {
    const char* Line;
    std::vector<TMessagePiece> Pieces;
  };
  const TCase cases[] = {
      {"plain", {{"plain", false}}},
      {"a <BOLD>b</BOLD> c", {{"a ", false}, {"b", true}, {" c", false}}},
      {"<BOLD>b</BOLD>", {{"", false}, {"b", true}, {"", false}}},
      {"x <BOLD>one</BOLD> and <BOLD>two</BOLD>", {{"x ", false}, {"one", true}, {" and ", false}, {"two", true}, {"", false}}},
      // An opening marker without its end leaves the rest plain.
      {"a <BOLD>b", {{"a ", false}, {"b", false}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitBoldPieces(c.Line), c.Pieces) << c.Line;
}

TEST_F(MessagesPanelTest, TheSelectedLinesTriangleHasSevenStrokesInASixteenPixelRow) {
  const std::vector<TGutterStroke> strokes = GutterTriangle(0, 16);
  ASSERT_EQ(strokes.size(), 7u);
  EXPECT_EQ(strokes.front(), (TGutterStroke{3, 1, 15}));
  EXPECT_EQ(strokes.back(), (TGutterStroke{9, 7, 9}));
  EXPECT_GE(TVELMessagesDelegate::RowHeight(QFont()), 16);
}

TEST_F(MessagesPanelTest, ClearingAKindKeepsTheOtherLinesWithTheirOwnRecords) {
  TVELEntity* customers = AddNamedEntity(*model_, "Customers");
  TVELMessagesPanel panel;
  panel.AddMessage(TVELMessageKind::Error, orders_, "e1");
  panel.AddMessage(TVELMessageKind::Warning, orderID_, "w1");
  panel.AddMessage(TVELMessageKind::Error, nullptr, "e2");
  panel.AddMessage(TVELMessageKind::Hint, customers, "h1");
  panel.AddMessage(TVELMessageKind::Error, customers, "e3");
  panel.ClearMessagesOfKind(TVELMessageKind::Error);
  ASSERT_EQ(panel.Count(), 2);
  EXPECT_EQ(panel.Lines(), (std::vector<std::string>{"[Warning]      Orders.OrderID     : w1",
                                                     "[Hint]      Customers     : h1"}));
  panel.SetSelectedIndex(0);
  EXPECT_EQ(panel.SelectedMessage()->Object, orderID_);
  panel.SetSelectedIndex(1);
  EXPECT_EQ(panel.SelectedMessage()->Object, customers);
  EXPECT_EQ(panel.Box()->model()->rowCount(), 2);
}

TEST_F(MessagesPanelTest, TheMarkSelectsTheFirstLineAddedAfterIt) {
  TVELMessagesPanel panel;
  panel.resize(300, 60);
  for (int i = 0; i < 20; ++i) panel.AddMessage(TVELMessageKind::Info, nullptr, "old " + std::to_string(i));
  panel.MarkStart();
  panel.AddMessage(TVELMessageKind::Info, nullptr, "new 1");
  panel.AddMessage(TVELMessageKind::Info, nullptr, "new 2");
  panel.GoToMark();
  EXPECT_EQ(panel.SelectedIndex(), 20);

  // Without a message since the mark, the mark is the first line.
  panel.MarkStart();
  panel.GoToMark();
  EXPECT_EQ(panel.SelectedIndex(), 0);

  // A mark beyond the last line (everything cleared since) changes nothing.
  panel.MarkStart();
  panel.AddMessage(TVELMessageKind::Info, nullptr, "last");
  panel.ClearAll();
  panel.AddMessage(TVELMessageKind::Info, nullptr, "only");
  panel.SetSelectedIndex(-1);
  panel.GoToMark();
  EXPECT_EQ(panel.SelectedIndex(), -1);
}

TEST_F(MessagesPanelTest, AForgottenObjectTakesItsPartsWithItAndLeavesTheLines) {
  TVELEntity* customers = AddNamedEntity(*model_, "Customers");
  TVELMessagesPanel panel;
  panel.AddMessage(TVELMessageKind::Error, orders_, "a");
  panel.AddMessage(TVELMessageKind::Error, orderID_, "b");
  panel.AddMessage(TVELMessageKind::Error, customers, "c");
  const std::vector<std::string> before = panel.Lines();
  panel.ForgetObject(orders_);
  EXPECT_EQ(panel.Message(0).Object, nullptr);
  EXPECT_EQ(panel.Message(1).Object, nullptr);
  EXPECT_EQ(panel.Message(2).Object, customers);
  EXPECT_EQ(panel.Lines(), before);
}

TEST_F(MessagesPanelTest, LinesAreSavedWithTheirMarkersAndPrintedOnAsManyPagesAsTheyNeed) {
  TVELMessagesPanel panel;
  panel.AddMessage(TVELMessageKind::Found, nullptr, "a <BOLD>b</BOLD> c");
  panel.AddMessage(TVELMessageKind::Info, orders_, "Größe");
  const fs::path text = fs::path(dir_) / "messages.txt";
  SaveMessageLines(text, panel.Lines());
  EXPECT_EQ(ReadFileBytes(text),
            "[Found]     : a <BOLD>b</BOLD> c\r\n[Info]      Orders     : Größe\r\n");

  std::vector<std::string> lines;
  for (int i = 1; i <= 200; ++i) lines.push_back("message line " + std::to_string(i));
  const fs::path pdf = fs::path(dir_) / "messages.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  PrintMessageLines(printer, lines);
  const std::string info = RunProgram("pdfinfo '" + pdf.string() + "' 2>&1");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_GT(std::stoi(info.substr(pages + 6)), 1) << info;
  const std::string printed = RunProgram("pdftotext '" + pdf.string() + "' - 2>&1");
  EXPECT_NE(printed.find("message line 1\n"), std::string::npos);
  EXPECT_NE(printed.find("message line 200"), std::string::npos);
}

TEST_F(MessagesPanelTest, ALineDrawsItsBoldWordAndTheSelectedGutter) {
  TVELMessagesPanel panel;
  panel.resize(400, 120);
  panel.AddMessage(TVELMessageKind::Found, orders_, "found <BOLD>Orders</BOLD> here");
  panel.AddMessage(TVELMessageKind::Error, nullptr, "broken");
  panel.SetSelectedIndex(1);
  ShowActive(panel);
  const QImage image = panel.Box()->viewport()->grab().toImage();
  const int rowHeight = TVELMessagesDelegate::RowHeight(panel.Box()->font());
  // The gutter of the selected line is the box's colour, with the triangle
  // in the highlight colour at its left.
  const QColor highlight = panel.Box()->palette().highlight().color();
  EXPECT_EQ(image.pixelColor(3, rowHeight + rowHeight / 2), highlight);
  EXPECT_EQ(image.pixelColor(20, rowHeight + rowHeight / 2), panel.Box()->palette().base().color());
  Screenshot(panel);
}

// Paging a diagram for the printer: page sizes by paper and scale, the pages
// that shapes touch and their order, print to fit, and the page drawings.
#include <gtest/gtest.h>

#include "diagram/zPrinter.h"
#include "utils/zPrompts.h"
#include "zShapeTestSupport.h"

namespace {

class Printing : public ::testing::Test, protected TDiagramTest {
protected:
  TVELPrinter printer_{&panel_};
  TVELHeadlessPrompter prompter_;
  TVELPrompterScope prompterScope_{prompter_};

  Printing() {
    prompter_.Echo = false;
    printer_.PaperWidth = 210;  // A4 portrait
    printer_.PaperHeight = 297;
  }
};

// Lines drawn in a colour, on a recorded page.
int LinesIn(const TMetafile& page, TColor color) {
  int count = 0;
  for (const TCanvasCall& call : page.Drawing.Calls())
    if (call.Kind == TCanvasCallKind::Line && call.Pen.Color == color) ++count;
  return count;
}

}  // namespace

TEST_F(Printing, PageSizeFollowsPaperAndScale) {
  Box(10, 10);
  struct Case {
    int32_t scale;
    TSize page;
  } cases[] = {{100, {900, 1273}}, {50, {1800, 2546}}, {400, {227, 317}}};
  for (const Case& c : cases) {
    printer_.Scale = c.scale;
    printer_.ComputePages();
    EXPECT_EQ((TSize{printer_.PageWidth, printer_.PageHeight}), c.page) << c.scale;
  }
  printer_.SetScale(1000);
  EXPECT_EQ(printer_.Scale, 400);
  printer_.SetScale(1);
  EXPECT_EQ(printer_.Scale, 5);
  // A scale set past the limits pages at the limit, never dividing by 0.
  printer_.Scale = 0;
  printer_.ComputePages();
  EXPECT_EQ(printer_.Scale, 5);
}

TEST_F(Printing, PagesAreTheCellsShapesTouchSortedAsText) {
  TDGControl* a = Box(10, 10);
  Box(1810, 10);
  Box(9010, 10);
  printer_.ComputePages();
  EXPECT_EQ(printer_.Pages, (std::vector<std::string>{"0,0", "10,0", "2,0"}));

  panel_.Release();
  a = Box(10, 10);
  TDGControl* b = Box(1810, 1300);
  printer_.ComputePages();
  EXPECT_EQ(printer_.Pages, (std::vector<std::string>{"0,0", "2,1"}));
  Connect(a, b);
  printer_.ComputePages();
  EXPECT_EQ(printer_.Pages, (std::vector<std::string>{"0,0", "0,1", "1,0", "1,1", "2,0", "2,1"}));
}

TEST_F(Printing, FitPutsTheDrawingOnOnePageOfThePapersShape) {
  Box(10, 10, 1000, 400);
  printer_.PrintToFit = true;
  printer_.Shadows = false;
  printer_.ComputePages();
  EXPECT_EQ(printer_.Pages, (std::vector<std::string>{"0,0"}));
  EXPECT_EQ((TSize{printer_.PageWidth, printer_.PageHeight}), (TSize{1040, 1471}));
  // A drawing taller than the paper's shape widens the page in steps of 10.
  panel_.Release();
  Box(10, 10, 200, 1000);
  printer_.ComputePages();
  EXPECT_EQ((TSize{printer_.PageWidth, printer_.PageHeight}), (TSize{710, 1004}));
  EXPECT_TRUE(prompter_.Transcript().empty());
}

TEST_F(Printing, FitOfATinyDrawingTellsAndPrintsAtFullScale) {
  Box(10, 10, 90, 300);
  printer_.PrintToFit = true;
  printer_.Shadows = false;
  printer_.Scale = 50;
  printer_.ComputePages();
  EXPECT_EQ(prompter_.Transcript(), (TStringList{"Info: Image too small. Will restore to original scale."}));
  EXPECT_FALSE(printer_.PrintToFit);
  EXPECT_EQ(printer_.Scale, 100);
  EXPECT_EQ((TSize{printer_.PageWidth, printer_.PageHeight}), (TSize{900, 1273}));
  EXPECT_EQ(printer_.Pages, (std::vector<std::string>{"0,0"}));
}

TEST_F(Printing, WithoutAPrinterPaperTheDiagramsPaperIsUsed) {
  Box(10, 10);
  printer_.PaperWidth = 0;
  printer_.PaperHeight = 0;
  struct Case {
    uint8_t paperSize;
    int32_t customWidth;
    bool landscape;
    TSize page;
  } cases[] = {
      {4, 0, false, {900, 1273}},
      {4, 0, true, {1273, 900}},
      {13, 100, false, {429, 429}},
      {13, 0, false, {909, 1196}},  // no size at all: the default sheet
  };
  for (const Case& c : cases) {
    panel_.PaperSize = c.paperSize;
    panel_.CustomPaperWidth = c.customWidth;
    panel_.CustomPaperHeight = 100;
    panel_.Landscape = c.landscape;
    printer_.PrintToFit = false;
    printer_.ComputePages();
    EXPECT_EQ((TSize{printer_.PageWidth, printer_.PageHeight}), c.page) << int(c.paperSize) << " " << c.customWidth;
    printer_.PrintToFit = true;
    printer_.ComputePages();
    EXPECT_GT(printer_.PageHeight, 0);
    int page = 0;
    printer_.RenderCurrentPage(page);
  }
}

TEST_F(Printing, RenderedPageShowsItsCellFromTheOrigin) {
  panel_.ShowGrid = true;
  Box(10, 10);
  Box(1810, 20);
  int page = 1;  // "10,0" would be next; here the second page is "2,0"
  printer_.RenderCurrentPage(page);
  EXPECT_EQ(page, 1);
  const auto& calls = printer_.Metafile.Drawing.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().Kind, TCanvasCallKind::FillRect);
  EXPECT_EQ(calls.front().Rect, (TRect{0, 0, 900, 1273}));
  EXPECT_EQ(calls.front().Brush.Color, clWhite);
  EXPECT_EQ((TSize{printer_.Metafile.Width, printer_.Metafile.Height}), (TSize{900, 1273}));
  // No grid, no page lines: only the shadows (a bare control draws nothing
  // else), 4 units off the corners, the one in cell 2,0 on the page.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].Rect, (TRect{14 - 1800, 14, 114 - 1800, 114}));
  EXPECT_EQ(calls[2].Rect, (TRect{14, 24, 114, 124}));
  // An index past the last page starts again at the first.
  page = 7;
  printer_.RenderCurrentPage(page);
  EXPECT_EQ(page, 0);
  // Fitting draws from the drawing's top-left corner.
  printer_.PrintToFit = true;
  panel_.Release();
  Box(210, 110, 200, 150);
  printer_.RenderCurrentPage(page);
  ASSERT_EQ(printer_.Metafile.Drawing.Calls().size(), 2u);
  EXPECT_EQ(printer_.Metafile.Drawing.Calls()[1].Rect, (TRect{4, 4, 204, 154}));
}

namespace {

class SelectedPrinting : public ::testing::Test, protected TShapeTest {};

}  // namespace

TEST_F(SelectedPrinting, OnlyConnectorsBetweenSelectedEntitiesPrint) {
  TVELEntity* a = AddNamedEntity(*model_, "A");
  TVELEntity* b = AddNamedEntity(*model_, "B");
  TVELEntity* c = AddNamedEntity(*model_, "C");
  auto* boxA = Show<TDGEntityControl>(a);
  auto* boxB = Show<TDGEntityControl>(b);
  auto* boxC = Show<TDGEntityControl>(c);
  boxA->SetBounds(30, 30, 120, 60);
  boxB->SetBounds(330, 30, 120, 60);
  boxC->SetBounds(630, 30, 120, 60);
  auto* ab = Connect<TDGRelationshipConnector>(AddRelationshipBetween(*model_, a, b), boxA, boxB);
  auto* bc = Connect<TDGRelationshipConnector>(AddRelationshipBetween(*model_, b, c), boxB, boxC);
  ab->SetPen(TPen{psSolid, 1, pmCopy, clRed});
  bc->SetPen(TPen{psSolid, 1, pmCopy, clLime});
  panel_.Select(boxA);
  panel_.Select(boxB);
  TVELPrinter printer(&panel_);
  printer.PaperWidth = 210;
  printer.PaperHeight = 297;
  int page = 0;
  printer.RenderCurrentPage(page);
  EXPECT_GT(LinesIn(printer.Metafile, clRed), 0);
  EXPECT_GT(LinesIn(printer.Metafile, clLime), 0);
  printer.SelectedOnly = true;
  printer.RenderCurrentPage(page);
  EXPECT_GT(LinesIn(printer.Metafile, clRed), 0);
  EXPECT_EQ(LinesIn(printer.Metafile, clLime), 0);
  // Nothing selected: a blank first page, no fault.
  panel_.Selection().Clear();
  printer.RenderCurrentPage(page);
  EXPECT_TRUE(printer.Pages.empty());
  EXPECT_EQ(printer.Metafile.Drawing.Calls().size(), 1u);
}

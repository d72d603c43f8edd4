// The differences panel: its filter, tick and sort rules, the line cut and
// colours of the detail grids, its widths, and the three grids scrolling together.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QScrollBar>
#include <QTreeView>
#include <map>

#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/zDifferencesView.h"
#include "zGridPixels.h"
#include "zUiTestSupport.h"

namespace {

using S = TVELDifferenceStatus;

TEST(DifferencesView, MarkedWordsCutALineIntoPieces) {
  struct TCase {
    std::string line;
    std::vector<TVELLinePiece> pieces;
  };
  const std::vector<TCase> cases = {
      {"plain line", {{"plain line", false}}},
      {"a <BOLD>b</BOLD> c <BOLD>d</BOLD> e", {{"a ", false}, {"b", true}, {" c ", false}, {"d", true}, {" e", false}}},
      {"<BOLD>first</BOLD> rest", {{"", false}, {"first", true}, {" rest", false}}},
      {"x<BOLD>y</BOLD>", {{"x", false}, {"y", true}}},
      // Without its end the marker is plain text; an end before the start too.
      {"a<BOLD>b", {{"a<BOLD>b", false}}},
      {"a</BOLD>b<BOLD>c", {{"a</BOLD>b<BOLD>c", false}}},
      // Only the upper-case start marks; a marked piece loses its markers in any case.
      {"a<bold>b</bold>", {{"a<bold>b</bold>", false}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitMarkedPieces(c.line), c.pieces) << c.line;
}

TEST(DifferencesView, StatusButtonsDecideAfterTheClassRule) {
  const std::array<bool, 4> all{true, true, true, true};
  const std::array<bool, 4> noIdentical{false, true, true, true};
  const std::array<bool, 4> none{false, false, false, false};
  EXPECT_FALSE(DifferenceStatusShown(S::Unchanged, true, noIdentical));
  EXPECT_TRUE(DifferenceStatusShown(S::Changed, true, noIdentical));
  EXPECT_FALSE(DifferenceStatusShown(S::Changed, false, all));
  EXPECT_TRUE(DifferenceStatusShown(S::None, true, none));
  EXPECT_FALSE(DifferenceStatusShown(S::None, false, all));
  const std::vector<std::pair<S, int>> buttons = {{S::Unchanged, 0}, {S::Changed, 1}, {S::LeftOnly, 2}, {S::RightOnly, 3}};
  for (auto [status, button] : buttons) {
    std::array<bool, 4> down = all;
    down[static_cast<std::size_t>(button)] = false;
    EXPECT_FALSE(DifferenceStatusShown(status, true, down)) << button;
  }
}

TEST(DifferencesView, LinesAreColouredBySideAndStatus) {
  const QColor green(0x00, 0x80, 0x00), lime(0xD7, 0xFD, 0xAC), navy(0x00, 0x00, 0x80), cyan(0xDB, 0xF1, 0xF3);
  EXPECT_EQ(DetailLineColours("left ONLY", false)->Background, lime);
  EXPECT_EQ(DetailLineColours("Left only", false)->Text, green);
  EXPECT_FALSE(DetailLineColours("Left only", true));
  EXPECT_EQ(DetailLineColours("Right only", true)->Background, lime);
  EXPECT_FALSE(DetailLineColours("Right only", false));
  for (bool right : {false, true}) {
    EXPECT_EQ(DetailLineColours("Changed", right)->Text, navy);
    EXPECT_EQ(DetailLineColours("Changed", right)->Background, cyan);
    EXPECT_FALSE(DetailLineColours("Unchanged", right));
  }
}

TEST(DifferencesView, ResultColumnsShareTheWidthLeftOver) {
  const TVELResultColumnWidths both = ResultColumnWidths(800, true, true);
  EXPECT_EQ(both.Source, 265);
  EXPECT_EQ(both.Destination, 265);
  EXPECT_EQ(both.Action, 160);
  EXPECT_EQ(both.Selected, 30);
  const TVELResultColumnWidths bare = ResultColumnWidths(801, false, false);
  EXPECT_EQ(bare.Source, 360);  // (801 - 80) / 2, halved toward zero
  EXPECT_EQ(bare.Action, 0);
  EXPECT_EQ(LegendSecondColumnX(50, 70), 174);
}

class DifferencesPanelTest : public UiTest {
protected:
  TVELDifferences list_;
  std::unique_ptr<TVELDifferencesPanel> panel_;

  void SetUp() override {
    UiTest::SetUp();
    panel_ = std::make_unique<TVELDifferencesPanel>();
    panel_->SetImages(&DifferenceImages());
    panel_->SetDifferences(&list_);
    panel_->ShowAllStatuses();
    panel_->resize(800, 600);
  }
  void TearDown() override {
    panel_->ClearGrids();
    panel_.reset();
    UiTest::TearDown();
  }

  TVELDifference* Add(const std::string& name, TVELObjectType type, const std::string& className, S status,
                      bool selected = false) {
    auto* d = list_.Add(std::make_unique<TVELDifference>(&list_));
    d->Name = name;
    d->LeftName = status == S::RightOnly ? "" : name;
    d->RightName = status == S::LeftOnly ? "" : name;
    d->ObjectType = type;
    d->ObjectClassName = className;
    d->Status = status;
    d->Selected = selected;
    return d;
  }

  // Every status and kind once, a domain of status 0 among them.
  void AddEveryKind() {
    Add("T_LEFT", TVELObjectType::Entity, "TVELEntity", S::LeftOnly);
    Add("T_SAME", TVELObjectType::Entity, "TVELEntity", S::Unchanged, true);
    Add("V_CHANGED", TVELObjectType::View, "TVELView", S::Changed, true);
    Add("P_RIGHT", TVELObjectType::Procedure, "TVELProcedure", S::RightOnly, true);
    Add("D_NONE", TVELObjectType::Domain, "TVELDomain", S::None);
    Add("S_SAME", TVELObjectType::Sequence, "TVELSequence", S::Unchanged);
    Add("R_CHANGED", TVELObjectType::Rule, "TVELRule", S::Changed);
  }

  std::vector<std::string> ShownNames() const {
    std::vector<std::string> names;
    TVELDifferencesGrid* grid = panel_->ResultsGrid();
    for (int row = 0; row < grid->NodeCount(); ++row) names.push_back(grid->Node(row)->Object->Name);
    return names;
  }

  void Toggle(int button) {
    QTest::mouseClick(panel_->ResultsGrid()->GetFilterButton(button), Qt::LeftButton);
  }
};

TEST_F(DifferencesPanelTest, AnEmptyListShowsEmptyGridsAndTheLegend) {
  panel_->RefreshGrid();
  ShowActive(*panel_);
  EXPECT_EQ(panel_->ResultsGrid()->NodeCount(), 0);
  for (TVELDifferencesDetailsGrid* grid : {panel_->StatusGrid(), panel_->LeftDetailsGrid(), panel_->RightDetailsGrid()})
    EXPECT_EQ(grid->NodeCount(), 0);
  const std::vector<std::string> texts = {"Identical", "Different", "Only found in source", "Only found in destination"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(panel_->LegendLabel(i)->isVisible());
    EXPECT_EQ(panel_->LegendLabel(i)->text().toStdString(), texts[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(panel_->LegendPicture(i)->pixmap().isNull()) << i;
  }
  // The third picture stands right of the wider of the first two labels.
  EXPECT_EQ(panel_->LegendPicture(2)->x(),
            104 + std::max(panel_->LegendLabel(0)->width(), panel_->LegendLabel(1)->width()));
  EXPECT_EQ(panel_->LegendLabel(3)->x(), panel_->LegendPicture(2)->x() + 24);
  ExpectCaptionsFit(*panel_);
  Screenshot(*panel_, "empty");
}

TEST_F(DifferencesPanelTest, FilterButtonsHideByStatusAndByClass) {
  AddEveryKind();
  panel_->RefreshGrid();
  ShowActive(*panel_);
  TVELDifferencesGrid* grid = panel_->ResultsGrid();
  ASSERT_EQ(grid->FilterButtonCount(), 10);
  const std::vector<std::string> hints = {"Identical", "Different", "Only found in source", "Only found in destination",
                                          "Tables",    "Views",     "Procedures",          "Domains",
                                          "Sequences", "Rules"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(grid->GetFilterButton(i)->Down()) << i;
    EXPECT_EQ(grid->GetFilterButton(i)->toolTip().toStdString(), hints[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(ShownNames().size(), 7u);
  Screenshot(*panel_, "all");

  Toggle(0);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"T_LEFT", "V_CHANGED", "P_RIGHT", "D_NONE", "R_CHANGED"}));
  Toggle(0);
  Toggle(4);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"V_CHANGED", "P_RIGHT", "D_NONE", "S_SAME", "R_CHANGED"}));
  Toggle(4);
  // With every status button up only the difference without a status stays.
  for (int i = 0; i < 4; ++i) Toggle(i);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"D_NONE"}));
  // The domain follows its class button all the same.
  Toggle(7);
  EXPECT_TRUE(ShownNames().empty());
}

TEST_F(DifferencesPanelTest, CheckAndUncheckLeaveUnchangedDifferences) {
  AddEveryKind();
  panel_->RefreshGrid();
  ShowActive(*panel_);
  TVELDifferencesGrid* grid = panel_->ResultsGrid();
  auto selectedOf = [&] {
    std::map<std::string, bool> flags;
    for (TVELNamedObject* o : list_) flags[o->Name] = o->Selected;
    return flags;
  };
  QTest::mouseClick(grid->UncheckButton, Qt::LeftButton);
  auto flags = selectedOf();
  EXPECT_TRUE(flags["T_SAME"]);  // ticked before, and Unchanged
  for (const char* name : {"T_LEFT", "V_CHANGED", "P_RIGHT", "D_NONE", "R_CHANGED", "S_SAME"})
    EXPECT_EQ(flags[name], std::string(name) == "T_SAME") << name;
  QTest::mouseClick(grid->CheckButton, Qt::LeftButton);
  flags = selectedOf();
  EXPECT_FALSE(flags["S_SAME"]);
  for (const char* name : {"T_LEFT", "V_CHANGED", "P_RIGHT", "D_NONE", "R_CHANGED"}) EXPECT_TRUE(flags[name]) << name;

  // The box of an Unchanged difference does not toggle.
  for (int row = 0; row < grid->NodeCount(); ++row) {
    const auto* d = static_cast<TVELDifference*>(grid->Node(row)->Object);
    EXPECT_EQ(grid->IsCellReadOnly(grid->Node(row), 0), d->Status == S::Unchanged) << d->Name;
    EXPECT_FALSE(grid->CanEditCell(grid->Node(row), 2));
  }
  TVELNamedObject* same = list_.FindByName("S_SAME");
  grid->SelectObject(same);
  grid->DoColumnClick(0);
  EXPECT_FALSE(same->Selected);
  TVELNamedObject* left = list_.FindByName("T_LEFT");
  grid->SelectObject(left);
  grid->DoColumnClick(0);
  EXPECT_FALSE(left->Selected);
}

TEST_F(DifferencesPanelTest, StatusHeaderSortsByStatusThenReverses) {
  AddEveryKind();
  panel_->RefreshGrid();
  ShowActive(*panel_);
  TVELDifferencesGrid* grid = panel_->ResultsGrid();
  QHeaderView* header = grid->View()->header();
  auto statuses = [&] {
    std::vector<int> out;
    for (int row = 0; row < grid->NodeCount(); ++row)
      out.push_back(static_cast<int>(static_cast<TVELDifference*>(grid->Node(row)->Object)->Status));
    return out;
  };
  const QPoint statusSection(header->sectionViewportPosition(3) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, statusSection);
  EXPECT_EQ(statuses(), (std::vector<int>{0, 1, 2, 2, 3, 3, 4}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, statusSection);
  EXPECT_EQ(statuses(), (std::vector<int>{4, 3, 3, 2, 2, 1, 0}));
}

TEST_F(DifferencesPanelTest, SelectionColumnAndCheckButtonsHideTogetherOnce) {
  AddEveryKind();
  panel_->RefreshGrid();
  ShowActive(*panel_);
  TVELDifferencesGrid* grid = panel_->ResultsGrid();
  EXPECT_TRUE(panel_->IsSelectionVisible());
  EXPECT_TRUE(grid->CheckButtonsVisible());
  EXPECT_EQ(grid->View()->columnWidth(2), 265);
  EXPECT_EQ(grid->View()->columnWidth(4), 265);
  // The last column also takes what the view has left over.
  EXPECT_GE(grid->View()->columnWidth(5), 160);
  panel_->SetSelectionVisible(false);
  EXPECT_FALSE(panel_->IsSelectionVisible());
  EXPECT_TRUE(grid->View()->isColumnHidden(0));
  EXPECT_FALSE(grid->CheckButtonsVisible());
  EXPECT_EQ(grid->View()->columnWidth(2), (800 - 80 - 160) / 2);
  // A second call with the same value leaves even a button shown by hand.
  grid->CheckButton->show();
  panel_->SetSelectionVisible(false);
  EXPECT_TRUE(grid->CheckButton->isVisible());
  EXPECT_TRUE(grid->View()->isColumnHidden(0));
  Screenshot(*panel_, "no_selection");
}

// As the comparison results window shows it: no ticks, no actions, the list
// lined up with the detail view below it.
TEST_F(DifferencesPanelTest, WithoutActionsTheListLinesUpWithTheDetails) {
  AddEveryKind();
  panel_->SetSelectionVisible(false);
  panel_->SetActionVisible(false);
  panel_->SetUpperHeight(160);
  panel_->RefreshGrid();
  ShowActive(*panel_);
  panel_->resize(900, 600);
  QApplication::processEvents();
  QTreeView* view = panel_->ResultsGrid()->View();
  EXPECT_FALSE(panel_->IsActionVisible());
  EXPECT_TRUE(view->isColumnHidden(5));
  const int half = panel_->LeftDetailsGrid()->width();
  EXPECT_EQ(panel_->RightDetailsGrid()->width(), half);
  EXPECT_EQ(view->columnWidth(2), half - 30);
  EXPECT_EQ(view->columnWidth(3), 30);
  // The last shown column also takes what the view has left over.
  EXPECT_GE(view->columnWidth(4), half - 18);
  EXPECT_EQ(panel_->UpperHeight(), 160);
  Screenshot(*panel_, "results_window");
}


TEST_F(DifferencesPanelTest, AFocusedChangeShowsItsLinesColouredAndScrollingTogether) {
  AddEveryKind();
  TVELDifference* view = static_cast<TVELDifference*>(list_.FindByName("V_CHANGED"));
  view->Details = {
      {"CREATE VIEW v AS", "CREATE VIEW v AS", S::Unchanged},
      {"", "  extra,", S::LeftOnly},
      {"  <BOLD>BIGINT</BOLD> b", "  <BOLD>INTEGER</BOLD> b", S::Changed},
      {"  added,", "", S::RightOnly},
  };
  // Enough long lines to scroll both ways.
  for (int i = 0; i < 60; ++i) view->Details.push_back({std::string(200, 'x'), std::string(200, 'x'), S::Unchanged});
  panel_->RefreshGrid();
  ShowActive(*panel_);
  TVELDifferencesGrid* grid = panel_->ResultsGrid();
  grid->SelectObject(list_.FindByName("T_LEFT"));
  grid->SelectObject(view);
  TVELDifferencesDetailsGrid* left = panel_->LeftDetailsGrid();
  TVELDifferencesDetailsGrid* right = panel_->RightDetailsGrid();
  TVELDifferencesDetailsGrid* status = panel_->StatusGrid();
  ASSERT_EQ(left->NodeCount(), 64);
  EXPECT_EQ(right->NodeCount(), 64);
  EXPECT_EQ(status->NodeCount(), 64);
  EXPECT_EQ(left->View()->columnWidth(0), 1600);
  EXPECT_EQ(right->View()->columnWidth(0), 1600);
  Screenshot(*panel_, "details");

  const QColor green(0x00, 0x80, 0x00), lime(0xD7, 0xFD, 0xAC), navy(0x00, 0x00, 0x80), cyan(0xDB, 0xF1, 0xF3);
  const QImage leftOnlyLeft = GridRowImage(*left, 1), leftOnlyRight = GridRowImage(*right, 1);
  EXPECT_EQ(leftOnlyLeft.pixelColor(leftOnlyLeft.width() - 2, leftOnlyLeft.height() / 2).rgb(), lime.rgb());
  EXPECT_TRUE(ImageHasColour(leftOnlyLeft, green, kSmoothedTextTolerance));
  EXPECT_FALSE(ImageHasColour(leftOnlyRight, lime));
  EXPECT_FALSE(ImageHasColour(leftOnlyRight, green, kSmoothedTextTolerance));
  for (TVELDifferencesDetailsGrid* side : {left, right}) {
    const QImage changed = GridRowImage(*side, 2);
    EXPECT_EQ(changed.pixelColor(changed.width() - 2, changed.height() / 2).rgb(), cyan.rgb());
    EXPECT_TRUE(ImageHasColour(changed, navy, kSmoothedTextTolerance));
    EXPECT_TRUE(ImageHasColour(changed, QColor(0xFF, 0x00, 0x00), kSmoothedTextTolerance));
    EXPECT_TRUE(ImageHasColour(changed, QColor(0xFD, 0xF5, 0xDF)));
  }
  const QImage rightOnlyRight = GridRowImage(*right, 3);
  EXPECT_TRUE(ImageHasColour(rightOnlyRight, lime));
  EXPECT_FALSE(ImageHasColour(GridRowImage(*left, 3), lime));

  ASSERT_GT(right->View()->verticalScrollBar()->maximum(), 0);
  right->SetOffsetY(right->View()->verticalScrollBar()->maximum() / 2);
  right->SetOffsetX(40);
  EXPECT_EQ(left->OffsetY(), right->OffsetY());
  EXPECT_EQ(left->OffsetX(), 40);
  EXPECT_EQ(status->OffsetY(), right->OffsetY());
  left->SetOffsetY(0);
  EXPECT_EQ(right->OffsetY(), 0);
  EXPECT_EQ(status->OffsetY(), 0);
  EXPECT_EQ(right->OffsetX(), 40);
}

}  // namespace

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QtTest/QTest>

#include <memory>

#include "ui/controls/zXMLGrid.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "zGridTestSupport.h"
#include "zUiTestSupport.h"

namespace {

// Four row elements: a tab in the second, the third empty (which ends the
// rows), a fourth never reached.
const char* const kTagTextSource =
    "<ROW><A>1</A></ROW><ROW><A>x\ty</A></ROW><ROW></ROW><ROW><A>4</A></ROW>";

class XMLGridTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form_ = std::make_unique<QWidget>();
    form_->resize(420, 300);
    grid_ = new TVELXMLGrid(form_.get());
    grid_->setGeometry(0, 0, 300, 200);
    grid_->AddColumn("A", "A", 100, true);
    grid_->AddColumn("B", "B", 100, true);
    grid_->RowTag = "ROW";
  }
  void TearDown() override {
    form_.reset();
    UiTest::TearDown();
  }
  std::vector<std::string> ColumnA() const {
    std::vector<std::string> texts;
    for (int row = 0; row < grid_->NodeCount(); ++row) texts.push_back(grid_->GetCellText(grid_->Node(row), 0));
    return texts;
  }
  void ClickHeader(int column) {
    QHeaderView* header = grid_->View()->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  std::unique_ptr<QWidget> form_;
  TVELXMLGrid* grid_ = nullptr;
};

}  // namespace

TEST_F(XMLGridTest, RowsEndAtAnEmptyElementAndTabsShowAsFourBlanks) {
  grid_->LoadRows(kTagTextSource);
  ASSERT_EQ(grid_->NodeCount(), 2);
  EXPECT_EQ(grid_->GetCellText(grid_->Node(1), 0), "x    y");
  EXPECT_EQ(grid_->GetColumnText(0), "1\r\nx    y");
  EXPECT_EQ(grid_->GetColumnText(1), "\r\n");
  EXPECT_EQ(grid_->Model().data(grid_->Model().index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("x    y"));

  // A column that shows no text, and a grid without a row tag.
  grid_->AddColumn("Hidden", "A", 50, false);
  EXPECT_EQ(grid_->GetCellText(grid_->Node(0), 2), "");
  grid_->RowTag.clear();
  grid_->LoadRows("<ROW><A>9</A></ROW>");
  EXPECT_EQ(grid_->NodeCount(), 2);
}

TEST_F(XMLGridTest, FilterLinesMustAllHold) {
  grid_->SourceText = kTagTextSource;
  struct TCase {
    TStringList filter;
    std::vector<std::string> rows;
  };
  const TCase cases[] = {
      {{}, {"1", "x    y"}},
      {{"B="}, {"1", "x    y"}},  // a missing child reads as empty
      {{"B=z"}, {}},
      {{"a=1"}, {"1"}},
      {{"A=X\tY", "B="}, {"x    y"}},  // without regard to case
  };
  for (const TCase& c : cases) {
    grid_->RowFilter = c.filter;
    grid_->LoadRows();
    EXPECT_EQ(ColumnA(), c.rows) << (c.filter.empty() ? "" : c.filter[0]);
  }
}

TEST_F(XMLGridTest, HeaderClicksSortOnTheValueWithTheTab) {
  grid_->LoadRows("<ROW><A>x\tb</A></ROW><ROW><A>x a</A></ROW><ROW><A>x\ta</A></ROW>");
  ShowActive(*form_);
  ClickHeader(0);
  EXPECT_EQ(grid_->NodeCount(), 3);
  EXPECT_EQ(ColumnA(), (std::vector<std::string>{"x    b", "x a", "x    a"}));  // no sorting asked for

  grid_->SortOnHeaderClick = true;
  ClickHeader(0);
  // The tab sorts before the blank, which the shown text would not.
  EXPECT_EQ(ColumnA(), (std::vector<std::string>{"x    a", "x    b", "x a"}));
  EXPECT_EQ(grid_->SortDirection(), Qt::AscendingOrder);
  ClickHeader(0);
  EXPECT_EQ(ColumnA(), (std::vector<std::string>{"x a", "x    b", "x    a"}));
  EXPECT_EQ(grid_->SortDirection(), Qt::DescendingOrder);
  ClickHeader(1);
  EXPECT_EQ(grid_->SortColumn(), 1);
  EXPECT_EQ(grid_->SortDirection(), Qt::AscendingOrder);
  Screenshot(*form_);
}

TEST_F(XMLGridTest, StripStandsByTheArithmetic) {
  grid_->SetButtons(20);
  EXPECT_EQ(grid_->View()->geometry(), QRect(0, 0, 275, 200));
  EXPECT_EQ(grid_->AddButton->geometry(), QRect(279, 8, 20, 20));
  EXPECT_EQ(grid_->DeleteButton->geometry(), QRect(279, 36, 20, 20));
  EXPECT_TRUE(grid_->Add2Button->isHidden());
  EXPECT_EQ(grid_->AddButton->objectName(), QStringLiteral("BoundXMLGridButton_0"));
  QObject* clicked = nullptr;
  grid_->OnButtonClick = [&](QObject* sender) { clicked = sender; };
  grid_->DeleteButton->click();
  EXPECT_EQ(clicked, grid_->DeleteButton);
}

TEST_F(XMLGridTest, FocusedRowValueReplacementAndAddedRows) {
  grid_->LoadRows("<ROW><A>1</A><B>&lt;b&gt;</B></ROW><ROW><A>2</A></ROW>");
  EXPECT_EQ(grid_->GetFocusedValue("B"), "");
  grid_->SetFocusedXML("<A>lost</A>");  // no focused row: nothing happens
  grid_->FocusNode(grid_->Node(0));
  EXPECT_EQ(grid_->GetFocusedValue("B"), "<b>");
  grid_->SetFocusedXML("<A>one</A>");
  EXPECT_EQ(grid_->GetCellText(grid_->Node(0), 0), "one");

  // Added rows are not filtered.
  grid_->RowFilter = {"A=2"};
  TVELGridNode* last = grid_->AddRowsByTag("<ROW><A>3</A></ROW><ROW><A>4</A></ROW>");
  EXPECT_EQ(grid_->NodeCount(), 4);
  EXPECT_EQ(last, grid_->Node(3));
  EXPECT_EQ(grid_->AddRowsByTag("nothing"), nullptr);
}

TEST_F(XMLGridTest, ColumnWidthsAreNamedAfterTheChildTag) {
  const std::string key = "SOFTWARE\\Crovane\\Varlo for Zavuradir V10\\grids\\packageitems";
  grid_->View()->header()->resizeSection(1, 140);
  grid_->SaveColumnWidths(key);
  TVELRegistry registry;
  ASSERT_TRUE(registry.OpenKey(key, false));
  EXPECT_EQ(registry.ReadInteger("B_width"), 140);
  TVELXMLGrid other;
  other.AddColumn("Second", "B", 60, true);
  other.AddColumn("Missing", "C", 70, true);
  other.LoadColumnWidths(key);
  EXPECT_EQ(other.View()->header()->sectionSize(0), 140);
  EXPECT_EQ(other.View()->header()->sectionSize(1), 70);
}

TEST_F(XMLGridTest, ScrollOffsetsFollowEachOther) {
  std::string rows;
  for (int i = 0; i < 60; ++i) rows += "<ROW><A>" + std::to_string(i) + "</A></ROW>";
  TVELXMLGrid* second = new TVELXMLGrid(form_.get());
  second->setGeometry(0, 0, 300, 200);
  second->AddColumn("A", "A", 100, true);
  second->RowTag = "ROW";
  second->LoadRows(rows);
  grid_->LoadRows(rows);
  ShowActive(*form_);
  grid_->OnScroll = [second](TVELGridBase* sender) { second->SetOffsetY(sender->OffsetY()); };
  grid_->SetOffsetY(40);
  EXPECT_EQ(grid_->OffsetY(), 40);
  EXPECT_EQ(second->OffsetY(), 40);
}

TEST_F(XMLGridTest, TabLeavesTheReadOnlyGrid) {
  auto* next = new QWidget(form_.get());
  next->setFocusPolicy(Qt::StrongFocus);
  next->setGeometry(0, 250, 50, 20);
  grid_->LoadRows(kTagTextSource);
  ShowActive(*form_);
  grid_->View()->setFocus(Qt::OtherFocusReason);
  grid_->FocusNode(grid_->Node(0));
  QTest::keyClick(grid_->View(), Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
}

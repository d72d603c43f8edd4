#include <gtest/gtest.h>

#include <QHeaderView>
#include <QtTest/QTest>

#include <memory>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zView.h"
#include "ui/controls/zExtendedGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "utils/zQtText.h"
#include "zGridTestSupport.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

class ExtendedGridTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    model_ = NewModel("full");
    customer_ = AddNamedEntity(*model_, "Customer");
    orders_ = AddTopObject<TVELView>(*model_, "Orders");
    invoice_ = AddNamedEntity(*model_, "Invoice");
    form_ = std::make_unique<QWidget>();
    form_->resize(420, 300);
    grid_ = new TVELExtendedGrid(form_.get());
    grid_->setGeometry(0, 0, 400, 240);
    grid_->AddColumn("Name", "ObjectName", 150, gekText);
    grid_->Rows = model_.get();
  }
  void TearDown() override {
    form_.reset();
    UiTest::TearDown();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (int row = 0; row < grid_->NodeCount(); ++row) names.push_back(grid_->Node(row)->Object->Name);
    return names;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* customer_ = nullptr;
  TVELView* orders_ = nullptr;
  TVELEntity* invoice_ = nullptr;
  std::unique_ptr<QWidget> form_;
  TVELExtendedGrid* grid_ = nullptr;
};

}  // namespace

TEST_F(ExtendedGridTest, BandStandsAboveTheLoweredGrid) {
  grid_->setGeometry(0, 0, 300, 200);
  grid_->AddFilterButton("TVELEntity", "Tables", false, true, 0);
  grid_->AddFilterButton("TVELView", "Views", true, true, 1);
  grid_->AddFilterButton("TVELDomain", "Domains", false, true, 2);
  EXPECT_EQ(grid_->GetFilterButton(0)->geometry(), QRect(0, 4, 24, 24));
  EXPECT_EQ(grid_->GetFilterButton(1)->geometry(), QRect(24, 4, 24, 24));
  EXPECT_EQ(grid_->GetFilterButton(2)->geometry(), QRect(56, 4, 24, 24));
  EXPECT_EQ(grid_->CheckButton->geometry(), QRect(90, 4, 24, 24));
  EXPECT_EQ(grid_->UncheckButton->geometry(), QRect(114, 4, 24, 24));
  EXPECT_EQ(grid_->View()->geometry(), QRect(0, 32, 300, 168));

  // The strip stands beside the lowered grid.
  grid_->SetButtons(4);
  EXPECT_EQ(grid_->View()->geometry(), QRect(0, 32, 275, 168));
  EXPECT_EQ(grid_->AddButton->geometry(), QRect(279, 40, 20, 20));

  // The last visible button's gap moves the selection buttons further.
  grid_->GetFilterButton(2)->hide();
  EXPECT_EQ(grid_->CheckButton->x(), 24 + 24 + 18);

  // Without a band the grid takes the whole widget.
  grid_->FreeFilterButtons();
  grid_->SetCheckButtonsVisible(false);
  grid_->SetButtons(0);
  EXPECT_EQ(grid_->FilterButtonCount(), 0);
  EXPECT_EQ(grid_->View()->geometry(), QRect(0, 0, 300, 200));
  ShowActive(*form_);
  Screenshot(*form_);
}

TEST_F(ExtendedGridTest, FilterButtonsShowAndHideTheirClassKeepingTheFocus) {
  TVELFilterButton* tables = grid_->AddFilterButton("TVELEntity", "Tables", false, true, 0);
  grid_->Refresh();
  ShowActive(*form_);
  grid_->SelectObject(invoice_);
  PumpEvents();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Customer", "Orders", "Invoice"}));

  tables->click();  // up
  PumpEvents();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Orders"});
  EXPECT_EQ(grid_->GetFocusedObject(), nullptr);

  grid_->SelectObject(orders_);
  tables->click();  // down
  PumpEvents();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Customer", "Orders", "Invoice"}));
  EXPECT_EQ(grid_->GetFocusedObject(), orders_);
  ASSERT_NE(grid_->EditLink(), nullptr);
  EXPECT_EQ(grid_->EditLink()->Node()->Object, orders_);
  Screenshot(*form_);
}

TEST_F(ExtendedGridTest, EitherOfTwoButtonsForOneClassShowsItsRows) {
  TVELFilterButton* first = grid_->AddFilterButton("tvelentity", "Tables", false, false, 0);
  TVELFilterButton* second = grid_->AddFilterButton("TVELEntity", "More tables", false, true, 0);
  grid_->Refresh();
  EXPECT_EQ(Shown().size(), 3u);
  second->SetDown(false);
  grid_->Refresh();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Orders"});
  first->SetDown(true);
  grid_->Refresh();
  EXPECT_EQ(Shown().size(), 3u);

  // The owner's names and verdicts come last.
  grid_->OnGetClassName = [this](TVELNamedObject* row, std::string& name) {
    if (row == orders_) name = "TVELEntity";
  };
  first->SetDown(false);
  grid_->Refresh();
  EXPECT_TRUE(Shown().empty());
  grid_->OnFilterRow = [this](TVELNamedObject* row, bool& accept) { accept = accept || row == invoice_; };
  grid_->Refresh();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Invoice"});
}

TEST_F(ExtendedGridTest, CheckAllMarksOnlyTheShownRows) {
  grid_->AddFilterButton("TVELView", "Views", false, false, 0);
  grid_->Refresh();
  grid_->CheckButton->click();
  EXPECT_TRUE(customer_->Selected);
  EXPECT_TRUE(invoice_->Selected);
  EXPECT_FALSE(orders_->Selected);
  grid_->UncheckAll();
  EXPECT_FALSE(customer_->Selected);

  // The row marks mirror the flag, shown only when switched on.
  const QModelIndex first = grid_->Model().index(0, 0);
  EXPECT_FALSE(grid_->Model().data(first, Qt::CheckStateRole).isValid());
  grid_->SetRowChecksVisible(true);
  EXPECT_EQ(grid_->Model().data(first, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  grid_->Model().setData(first, Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(customer_->Selected);
  EXPECT_EQ(grid_->Model().data(first, Qt::CheckStateRole).toInt(), Qt::Checked);
  ShowActive(*form_);
  Screenshot(*form_);
}

TEST_F(ExtendedGridTest, SecondHeaderClickReversesTheOrder) {
  grid_->Refresh();
  ShowActive(*form_);
  QHeaderView* header = grid_->View()->header();
  const QPoint at(header->sectionSize(0) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Customer", "Invoice", "Orders"}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Orders", "Invoice", "Customer"}));
  // The model's own order is left alone.
  EXPECT_EQ(Names(*model_), (std::vector<std::string>{"Customer", "Orders", "Invoice"}));
}

// The smart relationship finder window: its grid, its checks, and which ways
// out add the checked candidates.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "model/zConstraint.h"
#include "model/zRelationship.h"
#include "ui/dialogs/frmSmartRelationshipFinder.h"
#include "zDiagramToolsTestSupport.h"

namespace {

class SmartRelationshipFinderTest : public DiagramToolsTest {
protected:
  void SetUp() override {
    DiagramToolsTest::SetUp();
    TVELEntity* customer = AddEntity("Customer");
    Attr(customer, "Id")->SetPrimaryKey(true);
    TVELEntity* orders = AddEntity("Orders");
    Attr(orders, "CustomerId");
    TVELEntity* invoice = AddEntity("Invoice");
    Attr(invoice, "CustomerId");
  }
  int Relationships() const {
    TVELObjectRefs list;
    project_->DataDictionary.GetRelationships(list);
    return list.Count();
  }
  static QPoint CellCentre(QTableWidget& grid, int row, int column) {
    return grid.visualRect(grid.model()->index(row, column)).center();
  }
};

TEST_F(SmartRelationshipFinderTest, ContinueAddsTheCheckedCandidateWithTheProjectTemplates) {
  project_->GetNameTemplates().SetValue("RELNAMETEMPLATE", "R_%parent%_%child%");
  project_->GetNameTemplates().SetValue("FKCONNAMETEMPLATE", "FK_%child%");
  std::string message = "unset";
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormSmartRelationshipFinder&>(dialog);
    EXPECT_EQ(form.size(), QSize(644, 428));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    QTableWidget& grid = *form.sgRelationships;
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(0, 0)->text(), "Customer");
    EXPECT_EQ(grid.item(0, 1)->text(), "Id");
    EXPECT_EQ(grid.item(0, 2)->text(), "Orders");
    EXPECT_EQ(grid.item(0, 3)->text(), "CustomerId");
    EXPECT_EQ(grid.horizontalHeaderItem(4)->text(), "Add Relationship");
    EXPECT_EQ(form.pNumber->text(), "2 potential relationships found.");
    EXPECT_EQ(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance("Customer") + 12);

    // The header and the space below the last row change nothing.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.columnViewportPosition(4) + 5, 5));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(CellCentre(grid, 1, 4).x(), grid.viewport()->height() - 3));
    EXPECT_FALSE(form.Candidates[0]->Add || form.Candidates[1]->Add);
    // A text cell changes nothing; the check cell toggles.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 4));
    EXPECT_FALSE(form.Candidates[0]->Add);
    EXPECT_TRUE(form.Candidates[1]->Add);
    QTest::mouseClick(form.sbSelectAll, Qt::LeftButton);
    QTest::mouseClick(form.sbUnselectAll, Qt::LeftButton);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, 0, 4));
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bContinue, Qt::LeftButton);
  });
  EXPECT_EQ(FindRelationshipsAfterImport(project_->DataDictionary, message), 1);
  EXPECT_EQ(message, "");
  ASSERT_EQ(Relationships(), 1);
  TVELObjectRefs list;
  project_->DataDictionary.GetRelationships(list);
  auto* added = list.GetObjectAs<TVELRelationship>(0);
  EXPECT_EQ(added->GetChildEntity()->GetName(), "Orders");
  EXPECT_EQ(added->NameTemplate, "R_%parent%_%child%");
  EXPECT_EQ(added->FKConstraint->NameTemplate, "FK_%child%");
  ASSERT_EQ(added->PairCount(), 1);
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(SmartRelationshipFinderTest, CancelEscapeAndTheCloseBoxAddNothingWhatWasChecked) {
  const std::vector<std::function<void(TFormSmartRelationshipFinder&)>> exits = {
      [](TFormSmartRelationshipFinder& form) { QTest::mouseClick(form.bCancel, Qt::LeftButton); },
      [](TFormSmartRelationshipFinder& form) { QTest::keyClick(&form, Qt::Key_Escape); },
      [](TFormSmartRelationshipFinder& form) { form.close(); },
  };
  for (const auto& leave : exits) {
    OnModal([&](QDialog& dialog) {
      auto& form = static_cast<TFormSmartRelationshipFinder&>(dialog);
      QTest::mouseClick(form.sbSelectAll, Qt::LeftButton);
      leave(form);
    });
    std::string message;
    EXPECT_EQ(FindRelationshipsAfterImport(project_->DataDictionary, message), 0);
  }
  EXPECT_EQ(Relationships(), 0);
}

TEST_F(SmartRelationshipFinderTest, WithoutCandidatesTheImportGetsAMessageAndNoWindow) {
  project_->DataDictionary.FindEntity("Orders")->Attributes.GetObject(0)->SetName("Reference");
  project_->DataDictionary.FindEntity("Invoice")->Attributes.GetObject(0)->SetName("OrderDate");
  bool shown = false;
  OnModal([&](QDialog& dialog) {
    shown = true;
    dialog.done(mrCancel);
  });
  std::string message;
  EXPECT_EQ(FindRelationshipsAfterImport(project_->DataDictionary, message), 0);
  EXPECT_EQ(message, "Smart Relationship Finder did not find any potential relationship.");
  EXPECT_FALSE(shown);
}

}  // namespace

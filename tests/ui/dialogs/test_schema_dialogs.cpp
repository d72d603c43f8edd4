// The schema dialog and the diagrams-per-schema dialog, driven as a user
// would, with the nested input boxes answered in turn.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <deque>

#include "model/zView.h"
#include "project/zSchemaAssignments.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/dialogs/frmCreateDiagramsForEachSchema.h"
#include "ui/dialogs/frmSchema.h"
#include "zDiagramToolsTestSupport.h"
#include "zGridTestSupport.h"

namespace {

// Starts each test with a view Orders in sales, an entity Orders with no schema and an entity
// staff in hr. The view and the entity share a name on purpose: only their schemas keep them
// apart, so moving the entity to sales makes a clash.
class SchemaDialogsTest : public DiagramToolsTest {
protected:
  void SetUp() override {
    DiagramToolsTest::SetUp();
    view_ = AddTopObject<TVELView>(project_->DataDictionary, "Orders", "sales");
    orders_ = AddEntity("Orders");
    staff_ = AddEntity("staff");
    staff_->Schema = "hr";
  }
  // A check box reacts to its indicator and text, not to the empty rest of a
  // stretched box.
  static void ClickBox(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
  // Every modal dialog: the input boxes take the next answer (an empty
  // answer cancels), the schema dialog runs the test's steps.
  void Drive(std::function<void(TFormSchema&)> steps) {
    // The handler also runs for an input box opened by a click inside the steps, so a test must
    // fill answers_ before that click.
    OnModal([this, steps](QDialog& dialog) {
      if (auto* input = dynamic_cast<TFormInputDialog*>(&dialog)) {
        // Leaves the handler before front() is called on an empty deque, which would be undefined.
        ASSERT_FALSE(answers_.empty());
        const QString answer = QString::fromStdString(answers_.front());
        answers_.pop_front();
        questions_.push_back(input->lInfo->text().toStdString() + "|" + input->lQuestion->text().toStdString());
        if (input->cbAnswer != nullptr && input->cbAnswer->isVisible()) input->cbAnswer->setCurrentText(answer);
        else input->eAnswer->setText(answer);
        // Only a truly empty answer cancels. An answer of three spaces still goes through OK, so
        // it reaches the dialog's own name check.
        if (answer.isEmpty()) input->done(mrCancel);
        else QTest::mouseClick(input->bOK, Qt::LeftButton);
        return;
      }
      // The cast is unchecked: whatever is not an input box is taken for the schema form. A test
      // that opens another dialog must set its own OnModal handler.
      steps(static_cast<TFormSchema&>(dialog));
    });
  }
  static void ChooseFilter(TFormSchema& form, const char* entry) {
    const int target = form.cbFilter->findText(entry);
    // A missing entry gives -1, and the second loop would then press Up at index 0 forever. The
    // assertion ends only this helper; the calling test goes on.
    ASSERT_GE(target, 0) << entry;
    while (form.cbFilter->currentIndex() < target) QTest::keyClick(form.cbFilter, Qt::Key_Down);
    while (form.cbFilter->currentIndex() > target) QTest::keyClick(form.cbFilter, Qt::Key_Up);
  }
  static void SelectSchema(TFormSchema& form, const char* name) {
    // value(0) yields a null item when no schema has that name, where indexing an empty list would
    // be out of range.
    form.lbSchemas->setCurrentItem(form.lbSchemas->findItems(name, Qt::MatchExactly).value(0));
  }

  TVELView* view_ = nullptr;
  TVELEntity* orders_ = nullptr;
  TVELEntity* staff_ = nullptr;
  std::deque<std::string> answers_;
  // Each entry is the info text and the question joined by "|", in the order the boxes appeared.
  std::vector<std::string> questions_;
};

TEST_F(SchemaDialogsTest, NamesAreCheckedAndAClashingSchemaLeavesTheModelAsItWas) {
  // These steps are only stored here. They run while ShowSchemas below has the dialog open.
  Drive([this](TFormSchema& form) {
    // The four entries are <ALL>, <EMPTY>, hr and sales; only the first two, which are not schema
    // names, are bold.
    EXPECT_EQ(form.cbFilter->count(), 4);
    EXPECT_TRUE(form.cbFilter->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(form.cbFilter->itemData(1, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(form.cbFilter->itemData(2, Qt::FontRole).isValid());
    EXPECT_EQ(form.Grid->DoGetText(form.Grid->FindObjectNode(form.Work->Rows[0]), TVELShemaGrid::kKindColumn),
              "View");
    EXPECT_FALSE(form.bChangeSchemaForSelection->isEnabled());
    QTest::mouseClick(form.bSelectAll, Qt::LeftButton);
    EXPECT_TRUE(form.bChangeSchemaForSelection->isEnabled());
    ChooseFilter(form, "hr");
    EXPECT_EQ(form.Work->Rows.size(), 1u);
    ChooseFilter(form, "<ALL>");
    // Select All had marked rows before the filter changed, so the marks must not survive the
    // change.
    EXPECT_FALSE(form.Work->AnyRowMarked());
    ExpectCaptionsFit(form);
    Screenshot(form);

    form.PageControl->setCurrentIndex(1);
    EXPECT_EQ(form.lbSchemas->currentItem()->text(), "hr");
    // One answer for each of the two clicks. Spaces alone count as empty, and SALES collides with
    // sales because case is ignored.
    answers_ = {"   ", "SALES"};
    QTest::mouseClick(form.bNewSchema, Qt::LeftButton);
    QTest::mouseClick(form.bNewSchema, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, (TStringList{"Error: Schema/owner name cannot be empty",
                                          "Error: Schema/owner name \"SALES\" is not unique."}));
    Screenshot(form, "edit");

    form.PageControl->setCurrentIndex(0);
    // <EMPTY> narrows the grid to the entity Orders, so Select All followed by sales produces a
    // second sales.Orders.
    ChooseFilter(form, "<EMPTY>");
    QTest::mouseClick(form.bSelectAll, Qt::LeftButton);
    answers_ = {"sales"};
    QTest::mouseClick(form.bChangeSchemaForSelection, Qt::LeftButton);
    EXPECT_EQ(questions_.back(), "Select schema to apply to selection|Which schema must be applied to the selection?:");
    // Drops the two name errors, so the next check sees only what OK reports.
    prompter_.Log.clear();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log,
              TStringList{"Error: sales.Orders is not unique, please change the schema to make it unique."});
    // A refused OK keeps the dialog open, so Cancel is needed for ShowSchemas to return.
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowSchemas(project_->DataDictionary));
  EXPECT_EQ(orders_->Schema, "");
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(SchemaDialogsTest, DeleteAsksFirstAndOKIsOneUndoableAction) {
  // Adds a third schema, and keeps the two Orders apart once the view loses sales.
  orders_->Schema = "shop";
  const std::string before = project_->DataDictionary.SaveToXML();
  Drive([this](TFormSchema& form) {
    form.PageControl->setCurrentIndex(1);
    SelectSchema(form, "sales");
    prompter_.Answer = mrNo;
    QTest::mouseClick(form.bDeleteSchema, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, TStringList{"Confirm: Are you sure that you want to delete Schema \"sales\"?"});
    EXPECT_EQ(form.lbSchemas->count(), 3);
    prompter_.Answer = mrYes;
    QTest::mouseClick(form.bDeleteSchema, Qt::LeftButton);
    EXPECT_EQ(form.lbSchemas->count(), 2);
    // The deletion empties the schema in the working copy; the model itself is checked after OK.
    EXPECT_EQ(form.Work->Copies.GetObjectAs<TVELDatabaseObject>(0)->Schema, "");

    SelectSchema(form, "hr");
    answers_ = {"people"};
    QTest::mouseClick(form.bRenameSchema, Qt::LeftButton);
    EXPECT_EQ(form.lbSchemas->item(0)->text(), "people");
    form.PageControl->setCurrentIndex(0);
    EXPECT_EQ(form.cbFilter->currentText(), "<ALL>");
    // The renamed schema follows <ALL> at 0 and <EMPTY> at 1.
    EXPECT_EQ(form.cbFilter->findText("people"), 2);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowSchemas(project_->DataDictionary));
  EXPECT_EQ(view_->Schema, "");
  EXPECT_EQ(staff_->Schema, "people");
  // The deletion and the rename together make a single action, so one undo must bring back both
  // sales and hr.
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->GetAction(0)->Description, "changing schema/owner");
  UndoLastActionQuietly(*undo_, *project_);
  // The undo may have put back new objects: look them up again.
  auto* view = static_cast<TVELView*>(project_->DataDictionary.FindByID(view_->ID));
  auto* staff = static_cast<TVELEntity*>(project_->DataDictionary.FindByID(staff_->ID));
  EXPECT_EQ(view->Schema, "sales");
  EXPECT_EQ(staff->Schema, "hr");
  EXPECT_EQ(project_->DataDictionary.SaveToXML(), before);
}

TEST_F(SchemaDialogsTest, TheDiagramsPerSchemaDialogListsThePlanAndBuildsOnOK) {
  // Sets up one case per list: hr has no diagram, x shows an object of sales, and misc shows
  // nothing.
  orders_->Schema = "sales";
  TVELDiagram* misc = project_->Diagrams.AddDiagram();
  misc->SetName("misc");
  TVELDiagram* x = project_->Diagrams.AddDiagram();
  x->SetName("x");
  project_->Diagrams.CreateShapeIfMissing(orders_, x);
  OnModal([this](QDialog& dialog) {
    auto& form = static_cast<TFormCreateDiagramsForEachSchema&>(dialog);
    EXPECT_EQ(form.lbNewDiagrams->item(0)->text(), "hr");
    EXPECT_EQ(form.lbDiagramsToUpdate->item(0)->text(), "x (sales)");
    EXPECT_EQ(form.lbDiagramsToDelete->item(0)->text(), "misc");
    EXPECT_FALSE(form.chRenameDiagrams->isChecked() || form.chDeleteNonLinkedDiagrams->isChecked());
    ClickBox(form.chRenameDiagrams);
    ClickBox(form.chDeleteNonLinkedDiagrams);
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(CreateDiagramsForEachSchema());
  // x is renamed to sales in its old place, misc is gone, and hr comes last as the new diagram.
  std::vector<std::string> names;
  project_->Diagrams.GetNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Main Diagram", "sales", "hr"}));
  EXPECT_EQ(undo_->Count(), 0);

  // Replaces the handler above, so the second call is dismissed and must return false.
  OnModal([](QDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(CreateDiagramsForEachSchema());
}

}  // namespace

TEST_F(SchemaDialogsTest, EscapeInASchemaCellEndsThatEditOnly) {
  Drive([](TFormSchema& form) {
    form.Grid->setFocus();
    // Makes a cell of the first row current, so the Escape check has a cell to edit.
    form.Grid->View()->setCurrentIndex(form.Grid->Model().index(0, 3));
    ExpectEscapeEndsOnlyTheCell(form, *form.Grid);
    // Escape must have left the dialog open, so it still has to be closed here.
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowSchemas(project_->DataDictionary));
}

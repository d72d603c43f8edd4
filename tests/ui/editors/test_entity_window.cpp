// The entity editor window on a small project: OK and Cancel with their undo
// actions, refusals that keep the window open, navigation, the combo's
// completion and Enter, and what a poor target hides.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeView>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/frmSelectLabels.h"
#include "ui/editors/zLabelPanel.h"
#include <QApplication>
#include <QListWidget>
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zEditor.h"
#include "elements/zSettingsList.h"
#include "ui/editors/zEntityAttributesPage.h"
#include "ui/controls/zPropertiesEditor.h"
#include "model/zDomain.h"
#include "model/zLabels.h"
#include "model/zPackages.h"
#include "model/zDataDictionary.h"
#include <QComboBox>
#include <QTabBar>
#include "model/zAttribute.h"
#include "utils/zAppContext.h"
#include "zEditorTestSupport.h"
#include "zModelTestSupport.h"

namespace {

// Three rounds rather than one, because handling a posted event can post further events. Tests
// call it after a row was added or selected and before they read the grid's EditLink(), since the
// cell editor opens through the event loop and not within the selecting call.
void PumpEditorEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// A test builds entities in project_, registers a handler with OnModal, then calls EditEntity; the
// handler runs inside that call, while the window is open, and ends by closing it with OK or
// Cancel. Its checks therefore see the live window, and the lines after EditEntity see what was
// kept. undo_ and changed_ collect the results. Locals captured by reference must outlive the
// EditEntity call.
class EntityWindowTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  std::vector<TVELEntity*> changed_;

  // Assigning project_ destroys the project of an earlier Open, so entity pointers taken from it
  // dangle. The dictionary, project and diagram pointers held by undo_ and AppContext are raw,
  // which is why they are set again here on every call.
  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = project_->Diagrams.GetMainDiagram();
    AppContext().UndoList = &undo_;
  }
  void SetUp() override {
    EditorUiTest::SetUp();
    Open("full");
  }
  // Clears the global context while project_ and undo_ still exist. Both are destroyed with the
  // fixture object after TearDown, and AppContext would otherwise keep pointers to them into the
  // next test.
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  // The entity goes into the dictionary of the current project, so call this after Open, not
  // before. With a schema the window shows the qualified name: "Staff" in "hr" appears as
  // "hr.Staff".
  TVELEntity* Entity(const std::string& name, const std::string& schema = "") {
    return AddTopObject<TVELEntity>(project_->DataDictionary, name, schema);
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

// Two runs over the same entity. OK without a change must return false and record nothing; OK
// after a change must return true and record exactly one action, whose undo restores the old
// value.
TEST_F(EntityWindowTest, OkKeepsOneActionForAChangeAndNoneWithout) {
  TVELEntity* customer = Entity("Customer");
  OnModal([](QDialog& dialog) { Click(static_cast<TFormEntity&>(dialog).bOK); });
  EXPECT_FALSE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit entity : Customer"));
    Screenshot(form);
    ExpectCaptionsFit(form);
    // The description memo feeds the entity's Comment, which is empty at the start. That is why
    // the undo further down is checked against Comment and an empty string.
    form.memDescription->setPlainText(QStringLiteral("Buyers"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditEntity(customer, nullptr, changed_, 0, -1));
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity Customer");
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(customer->Comment, "");
}

// With the text a quarter larger, as at 125 % scaling, no page of the
// editor cuts a caption, a check box or a column header ("Length",
// "Precision").
TEST_F(EntityWindowTest, EveryPageShowsItsCaptionsWholeAt125Percent) {
  TVELEntity* goods = Entity("Goods");
  AddTypedAttribute(*goods, "Price", "INTEGER");
  // Has to be in place before EditEntity builds the window and to live until it returns, so it is
  // a local of the test and not of the handler.
  const TLargerFontsScope larger;
  int pages = 0;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    for (int page = 0; page < form.PageControl->count(); ++page) {
      // Pages the target does not support keep their index but have a hidden tab, so they are
      // skipped instead of being made current.
      if (!form.PageControl->isTabVisible(page)) continue;
      form.PageControl->setCurrentIndex(page);
      SCOPED_TRACE(form.PageControl->tabText(page).toStdString());
      ExpectCaptionsFit(form);
      Screenshot(form, "_" + std::to_string(page + 1));
      ++pages;
    }
    Click(form.bCancel);
  });
  EditEntity(goods, nullptr, changed_, 0, -1);
  // Guards against an empty pass: had the handler not run, or had the loop skipped the pages, no
  // caption would have been checked and nothing else here would fail.
  EXPECT_GT(pages, 1);
}

// The name typed is already held by another entity in the same dictionary, so OK must refuse it,
// leave the entity as it was and record no action.
TEST_F(EntityWindowTest, RefusedNameKeepsTheWindowOpenOnTheGeneralPage) {
  Entity("Orders");
  TVELEntity* customer = Entity("Customer");
  bool stayed = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    // Starts away from the General page so that the later check on the current page proves the
    // refusal switched to it.
    form.PageControl->setCurrentIndex(TFormEntity::pgNote);
    form.eName->setText(QStringLiteral("Orders"));
    Click(form.bOK);
    // Read between the refused OK and the Cancel, since the window is closed by the time
    // EditEntity returns.
    stayed = form.isVisible();
    EXPECT_EQ(form.PageControl->currentIndex(), TFormEntity::pgGeneral);
    EXPECT_EQ(QApplication::focusWidget(), form.eName);
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("Entity name \"Orders\" is not unique."), std::string::npos);
  EXPECT_EQ(customer->GetName(), "Customer");
  EXPECT_EQ(undo_.Count(), 0);
}

// The three entities are visited in the order Currency, Customer, hr.Staff, and moving past either
// end stays put instead of wrapping round.
TEST_F(EntityWindowTest, NavigationCompletionAndEnterInTheCombo) {
  TVELEntity* currency = Entity("Currency");
  TVELEntity* customer = Entity("Customer");
  Entity("Staff", "hr");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.Controller().Entity(), currency);
    form.PreviousEntity();
    EXPECT_EQ(form.Controller().Entity(), currency);
    // Typed before moving on, so leaving Currency keeps this note as its own action. That is why
    // EditEntity returns true below although the window is closed with Cancel.
    form.memNote->setPlainText(QStringLiteral("note"));
    QTest::keyClick(form.memNote, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(form.Controller().Entity(), customer);
    form.NextEntity();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit entity : hr.Staff"));
    form.NextEntity();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit entity : hr.Staff"));

    QLineEdit* edit = form.cbEntities->lineEdit();
    edit->setFocus();
    edit->clear();
    // Both Currency and Customer begin with "cu"; the first is offered. The typed letters take the
    // entity's own casing, and the completed rest, "rrency", stays selected so that further typing
    // replaces it.
    QTest::keyClicks(edit, "cu");
    EXPECT_EQ(edit->text(), QStringLiteral("Currency"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("rrency"));
    edit->setText(QStringLiteral("Nope"));
    // Enter in the combo means "go to this entity" and must not reach the default button. For an
    // unknown name it only reports the failure, and the window has to stay open.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    Click(form.bCancel);
  });
  EXPECT_TRUE(EditEntity(currency, nullptr, changed_, 0, -1));
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("No entity found with name \"Nope\". Please try again."), std::string::npos);
  ASSERT_GE(undo_.Count(), 1);
  // Actions are listed newest first, so the last index holds the oldest one, which is the edit of
  // Currency made before the first move.
  EXPECT_EQ(undo_.GetAction(undo_.Count() - 1)->Description, "edit entity Currency");
  EXPECT_EQ(currency->Note, "note");
}

TEST_F(EntityWindowTest, PoorTargetHidesWhatItCannotHold) {
  // Replaces the project SetUp opened for the "full" target, so the entity has to be created after
  // this line.
  Open("poor");
  TVELEntity* customer = Entity("Customer");
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormEntity::pgDescription));
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormEntity::pgTableScripts));
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormEntity::pgTriggers));
    EXPECT_FALSE(form.cbSchema->isVisible());
    // count() includes hidden tabs. Pages are hidden, not removed, which keeps the pg constants
    // valid as indexes on every target tried here.
    EXPECT_EQ(form.PageControl->count(), 10);
    Screenshot(form, "poor");
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(customer, nullptr, changed_, 0, TFormEntity::pgNote));
}

// Covers the window opened with a request for a new child, then Ctrl+Insert from a cell editor and
// from a field on another page. The same key must add an attribute in the first place and do
// nothing in the second.
TEST_F(EntityWindowTest, AddChildOpensANewAttributeAndCtrlInsertAddsOnlyOnTheAttributesPage) {
  TVELEntity* goods = Entity("Goods");
  AddTypedAttribute(*goods, "Price", "INTEGER");
  OnModal([this, goods](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.PageControl->currentIndex(), TFormEntity::pgAttributes);
    // Price and the attribute the window has just added. It goes straight into the entity being
    // edited, not into a private copy, so the test can watch goods while the window is open.
    ASSERT_EQ(goods->Attributes.Count(), 2);
    EXPECT_EQ(form.AttributesGrid->GetFocusedObject(), goods->Attributes.GetObject(1));
    PumpEditorEvents();
    ASSERT_NE(form.AttributesGrid->EditLink(), nullptr);
    EXPECT_EQ(form.AttributesGrid->FocusedColumn(), 1);
    // An empty name is refused and its editor kept.
    auto* nameEditor = dynamic_cast<QLineEdit*>(form.AttributesGrid->EditLink()->Editor());
    ASSERT_NE(nameEditor, nullptr);
    nameEditor->setText(QString());
    // A refused value makes EndEditing return false and leaves the same editor open, which is what
    // allows nameEditor to be used again below.
    EXPECT_FALSE(form.AttributesGrid->EndEditing());
    EXPECT_NE(form.AttributesGrid->EditLink(), nullptr);
    ASSERT_FALSE(prompter_.Log.empty());
    EXPECT_NE(prompter_.Log.back().find("Attribute name may not be empty."), std::string::npos);
    // From the cell editor: its value is written, then the attribute added.
    nameEditor->setText(QStringLiteral("Qty"));
    QTest::keyClick(nameEditor, Qt::Key_Insert, Qt::ControlModifier);
    // Price, the new attribute now named "Qty", and the one Ctrl+Insert added. Had the key not
    // ended the cell edit first, index 1 would still have its empty or earlier name.
    EXPECT_EQ(goods->Attributes.Count(), 3);
    EXPECT_EQ(goods->Attributes.GetObject(1)->GetName(), "Qty");
    form.PageControl->setCurrentIndex(TFormEntity::pgGeneral);
    QTest::keyClick(form.eName, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(goods->Attributes.Count(), 3);
    EXPECT_EQ(form.eName->text(), QStringLiteral("Goods"));
    Click(form.bCancel);
  });
  // The 10 in place of the usual 0 is what makes the window open on the attributes page with a
  // second attribute already there, as the handler's first checks show.
  EXPECT_FALSE(EditEntity(goods, nullptr, changed_, 10, -1));
  // Cancel put the children back.
  EXPECT_EQ(Names(goods->Attributes), std::vector<std::string>{"Price"});
}

TEST_F(EntityWindowTest, PreviewDuplicateAndNewEntityFromTheWindow) {
  TVELEntity* customer = Entity("Customer");
  TVELAttribute* price = AddTypedAttribute(*customer, "Price", "INTEGER");
  price->SetPackageName("P");
  project_->Diagrams.GetMainDiagram()->SetZoom(50);
  TVELEntity* created = nullptr;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    form.eName->setText(QStringLiteral("Client"));
    form.PageControl->setCurrentIndex(TFormEntity::pgPreview);
    // The preview is built from the name in the edit field, before any OK, so it already says
    // "Client" while the entity is still called Customer.
    EXPECT_EQ(form.Preview->GetCode(), "CREATE TABLE \"Client\"\r\n(\r\n  \"Price\" INTEGER\r\n);");
    // Put back before the entity is left through Ctrl+E below. Moving on keeps what the fields
    // hold, and the entity would otherwise be renamed to "Client".
    form.eName->setText(QStringLiteral("Customer"));

    form.PageControl->setCurrentIndex(TFormEntity::pgAttributes);
    form.AttributesGrid->SelectObject(price);
    // On this page Delete2Button duplicates the selected attribute: the count goes from one to
    // two. The copy gets a number to keep its name unique, "Price1", and does not take over the
    // package "P".
    form.AttributeButtonClick(form.AttributesGrid->Delete2Button.data());
    ASSERT_EQ(customer->Attributes.Count(), 2);
    auto* copy = dynamic_cast<TVELAttribute*>(customer->Attributes.GetObject(1));
    EXPECT_EQ(copy->GetName(), "Price1");
    EXPECT_EQ(copy->GetPackageName(), "");

    // Ctrl+E ends the edit of customer, keeping the duplicated attribute, and moves the window to
    // a newly created entity. The Cancel that follows therefore applies to the new entity, and
    // changed_ holds just customer.
    QTest::keyClick(form.memNote, Qt::Key_E, Qt::ControlModifier);
    created = form.Controller().Entity();
    EXPECT_NE(created, customer);
    Click(form.bCancel);
  });
  EXPECT_TRUE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_EQ(customer->GetName(), "Customer");
  EXPECT_EQ(changed_, std::vector<TVELEntity*>{customer});
  // The new entity stays in the model; its own edit was cancelled.
  EXPECT_NE(project_->DataDictionary.IndexOf(created), -1);
}

// Two separate points: an options change announced by one code panel must reach the others, and an
// entity created with Ctrl+E counts as changed on OK even if nothing was typed, while the
// untouched one it was started from does not.
TEST_F(EntityWindowTest, CtrlEEntityCountsAsChangedUntouchedAndTheCodePanelsShareOptions) {
  TVELEntity* customer = Entity("Customer");
  std::vector<TVELEntity*> created;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TVELSettingsList options;
    options.AddText(EditorTexts().Options);
    options.SetValue("TabStops", "9");
    // The options are kept as one shared text. It must be stored before the change is announced,
    // because the panels are expected to show the value 9 right after the next line.
    EditorTexts().Options = options.GetAsText();
    form.BeginScript->OnOptionsChanged(form.BeginScript);
    for (TCodePanel* panel : {form.BeginScript, form.EndScript, form.Preview})
      EXPECT_EQ(panel->Editor->Memo->Look().TabStops, 9);
    QTest::keyClick(form.eName, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(form.PageControl->currentIndex(), TFormEntity::pgGeneral);
    Click(form.bOK);
  });
  // The optional last argument collects the entities created while the window was open, which is
  // how the test gets hold of the new one.
  EXPECT_TRUE(EditEntity(customer, nullptr, changed_, 0, -1, &created));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(changed_, std::vector<TVELEntity*>{created[0]}) << "the untouched Customer is no change";
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity " + created[0]->GetName());
}

TEST_F(EntityWindowTest, LabelsChosenByTheStripsButtonReachTheEntityOnOk) {
  for (const char* name : {"Review", "Draft"}) project_->Labels.AddLabel()->SetName(name);
  TVELEntity* customer = Entity("Customer");
  customer->Labels = {"Review"};
  // One handler serves two dialogs. The click on LabelsButton opens the label dialog, which calls
  // this handler again before mouseClick returns, so the strip can be checked on the line after
  // the click.
  OnModal([&](QDialog& dialog) {
    if (auto* select = dynamic_cast<TFormSelectLabels*>(&dialog)) {
      // Shown sorted: Draft, Review.
      select->lbLabels->Rows().SetChecked(0, true);
      select->lbLabels->Rows().SetChecked(1, false);
      Click(select->bOK);
      // Without this return the label dialog would fall through to the reference cast below, which
      // throws std::bad_cast for any other dialog type.
      return;
    }
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    EXPECT_EQ(form.LabelsControl->Names(), TStringList{"Review"});
    QTest::mouseClick(form.LabelsButton, Qt::LeftButton);
    EXPECT_EQ(form.LabelsControl->Names(), TStringList{"Draft"});
    EXPECT_EQ(customer->Labels, TStringList{"Review"}) << "only OK writes them";
    Click(form.bOK);
  });
  EXPECT_TRUE(EditEntity(customer, nullptr, changed_, 0, -1));
  EXPECT_EQ(customer->Labels, TStringList{"Draft"});
}

// With the "poor" target the schema combo is hidden and the name field takes the whole row; with
// "full" the combo sits at the right edge and the name field ends before it.
TEST_F(EntityWindowTest, GeneralPageRowsAndTheSchemaComboAtTheRightEnd) {
  for (const char* target : {"poor", "full"}) {
    SCOPED_TRACE(target);
    Open(target);
    TVELEntity* customer = Entity("Customer");
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      const int width = form.PageControl->widget(TFormEntity::pgGeneral)->width();
      EXPECT_EQ(form.eName->y(), 8);
      EXPECT_EQ(form.eAbbreviation->y(), 8 + 24);
      if (form.cbSchema->isHidden()) {
        // QRect::right() is the last column inside the rectangle, x + width - 1, so one is added
        // before comparing it with a width.
        EXPECT_EQ(form.eName->geometry().right() + 1, width) << "the arranged width";
      } else {
        EXPECT_EQ(form.cbSchema->geometry().right() + 1, width);
        // Leaves 100 pixels between the name field and the combo. With a page 600 wide, a combo of
        // 150 and the field starting at 120, the field is 600 - 120 - 150 - 100 = 230 wide, ends
        // at 350, and the combo starts at 450.
        EXPECT_EQ(form.eName->width(), width - form.eName->x() - form.cbSchema->width() - 100);
        EXPECT_LT(form.eName->geometry().right(), form.cbSchema->x());
      }
      Screenshot(form, std::string("general_") + target);
      ExpectCaptionsFit(form);
      Click(form.bCancel);
    });
    EditEntity(customer, nullptr, changed_, 0, -1);
  }
}

// Each move to another entity finishes the edit of the one being left as an action of its own.
// Cancel then reverts just the entity shown at that moment, here C.
TEST_F(EntityWindowTest, MovingOnKeepsEachEntitysActionAndCancelTakesBackOnlyTheLast) {
  TVELEntity* a = Entity("A");
  TVELEntity* b = Entity("B");
  TVELEntity* c = Entity("C");
  AddTypedAttribute(*c, "id", "INTEGER");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    form.memNote->setPlainText(QStringLiteral("on A"));
    QTest::keyClick(form.eName, Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(form.Controller().Entity(), b);
    form.memNote->setPlainText(QStringLiteral("on B"));
    QTest::mouseClick(form.sbNextEntity, Qt::LeftButton);
    ASSERT_EQ(form.Controller().Entity(), c);
    form.PageControl->setCurrentIndex(TFormEntity::pgAttributes);
    // The new attribute is in c at once, so Cancel has real work to do: after EditEntity the list
    // must be back to "id" alone.
    form.AttributeButtonClick(form.AttributesGrid->AddButton.data());
    EXPECT_EQ(c->Attributes.Count(), 2);
    Click(form.bCancel);
  });
  EXPECT_TRUE(EditEntity(a, nullptr, changed_, 0, -1));
  ASSERT_EQ(undo_.Count(), 2);
  // Newest first.
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit entity B");
  EXPECT_EQ(undo_.GetAction(1)->Description, "edit entity A");
  EXPECT_EQ(Names(c->Attributes), std::vector<std::string>{"id"});
  EXPECT_EQ(a->Note, "on A");
  EXPECT_EQ(b->Note, "on B");
}

// The width is set in one window and read in another, built by the second EditEntity call. The
// first is closed with Cancel, so keeping column widths must not depend on OK.
TEST_F(EntityWindowTest, AttributeColumnWidthsSurviveReopening) {
  TVELEntity* goods = Entity("Goods");
  OnModal([](QDialog& dialog) {
    dynamic_cast<TFormEntity&>(dialog).AttributesGrid->View()->setColumnWidth(1, 222);
    Click(dynamic_cast<TFormEntity&>(dialog).bCancel);
  });
  EditEntity(goods, nullptr, changed_, 0, -1);
  int width = 0;
  OnModal([&](QDialog& dialog) {
    width = dynamic_cast<TFormEntity&>(dialog).AttributesGrid->View()->columnWidth(1);
    Click(dynamic_cast<TFormEntity&>(dialog).bCancel);
  });
  EditEntity(goods, nullptr, changed_, 0, -1);
  EXPECT_EQ(width, 222);
}

// --- the attributes page

// Edits the object's cell in the column through its editor and ends the
// edit, as a user choosing a value and leaving the cell.
void ChooseInCell(TVELGrid& grid, TVELNamedObject* object, int column, const QString& text) {
  // The column is chosen first, because SelectObject names a row only. The editor for the cell
  // then opens during the event pump.
  grid.View()->setCurrentIndex(grid.Model().index(grid.RowOf(grid.FindObjectNode(object)), column));
  grid.SelectObject(object);
  PumpEditorEvents();
  // A failed ASSERT returns from this helper alone; the calling test goes on with its next line,
  // so later failures there may just follow from this one.
  ASSERT_NE(grid.EditLink(), nullptr);
  auto* combo = dynamic_cast<QComboBox*>(grid.EditLink()->Editor());
  ASSERT_NE(combo, nullptr);
  // findText gives -1 for a choice that is not offered, and setting that index would clear the
  // combo instead of failing.
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setCurrentIndex(index);
  EXPECT_TRUE(grid.EndEditing());
}

// Shown and open for typing.
bool ItemEditable(const TPropertiesEditor& editor, const std::string& property) {
  // Items and Controls run in parallel, so an index found in one is used in the other. isHidden()
  // is asked rather than isVisible(), so a control on a page that is not in front still counts as
  // shown. An unknown property gives false.
  for (std::size_t i = 0; i < editor.Items.size(); ++i)
    if (editor.Items[i]->PropertyName == property)
      return !editor.Controls[i]->isHidden() && editor.Controls[i]->isEnabled();
  return false;
}

// Gives 0 for a property the panel lacks. The callers expect 1 or 2, so a missing item fails their
// comparison.
int ItemColumn(const TPropertiesEditor& editor, const std::string& property) {
  for (const auto& item : editor.Items)
    if (item->PropertyName == property) return item->Column;
  return 0;
}

TEST_F(EntityWindowTest, AttributeSubPagesFollowTheTargetAndSayWhenNoAttributeIsSelected) {
  struct Case {
    const char* target;
    // The visible tabs only, in order. The number in a caption counts visible tabs, so the note
    // page is "&2. Note" on the poor target and "&5. Note" on the full one.
    std::vector<QString> tabs;
    // The panel column in which the DefaultValue item is expected.
    int constraintColumn;
  };
  const Case cases[] = {
      {"poor", {"&1. General", "&2. Note", "&3. To do"}, 1},
      {"full",
       {"&1. General", "&2. Attribute options", "&3. Constraint options", "&4. Advanced", "&5. Note", "&6. To do"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Open(c.target);
    // An entity without attributes, so no row can be selected and the sub-pages must show their
    // message in place of their controls.
    TVELEntity* empty = Entity("Empty");
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEntity&>(dialog);
      form.PageControl->setCurrentIndex(TFormEntity::pgAttributes);
      TEntityAttributesPage& page = *form.AttributesPage;
      std::vector<QString> tabs;
      for (int i = 0; i < page.AttrPageControl->count(); ++i)
        if (page.AttrPageControl->isTabVisible(i)) tabs.push_back(page.AttrPageControl->tabText(i));
      EXPECT_EQ(tabs, c.tabs);
      EXPECT_EQ(page.AttrPageControl->currentIndex(), aspGeneral);
      // The expected texts differ by the final full stop, which the attribute options page does
      // not have.
      for (int sub = 0; sub < aspCount; ++sub)
        EXPECT_EQ(page.SubPageText(sub), sub == aspAttributeOptions ? QStringLiteral("No attribute selected")
                                                                    : QStringLiteral("No attribute selected."));
      EXPECT_TRUE(page.PropertiesGeneral->isHidden());
      EXPECT_TRUE(page.memAttrNote->isHidden());
      EXPECT_EQ(ItemColumn(*page.PropertiesGeneral, "DefaultValue"), c.constraintColumn);
      if (c.constraintColumn == 1) {
        // No capability in use: the panel keeps six rows.
        EXPECT_EQ(page.pProperties->height(),
                  AttributePanelHeight(0, 32, page.AttrPageControl->tabBar()->sizeHint().height()));
      }
      Screenshot(form, std::string("attributes_") + c.target);
      Click(form.bCancel);
    });
    EXPECT_FALSE(EditEntity(empty, nullptr, changed_, 0, TFormEntity::pgAttributes));
  }
}

TEST_F(EntityWindowTest, AttributeGridOffersTypesThenDomainsAndTheSubPagesFollowTheRow) {
  // A domain is offered in the type column with an "@" in front of its name, so this one appears
  // there as "@D1".
  auto* domain = AddTopObject<TVELDomain>(project_->DataDictionary, "D1");
  (void)domain;
  TVELLabel* draft = project_->Labels.AddLabel();
  draft->SetName("Draft");
  draft->LabelColor = "$000000FF";
  TVELEntity* goods = Entity("Goods");
  TVELAttribute* price = AddTypedAttribute(*goods, "Price", "INTEGER");
  TVELAttribute* code = AddTypedAttribute(*goods, "Code", "VARCHAR");
  // Packages may still be null in a new dictionary, so it is created on demand before a package is
  // added.
  if (project_->DataDictionary.Packages == nullptr)
    project_->DataDictionary.Packages = std::make_unique<TVELPackages>(&project_->DataDictionary);
  auto package = std::make_unique<TVELPackage>(project_->DataDictionary.Packages.get());
  package->Name = "P";
  package->AddItem()->SetName("A");
  project_->DataDictionary.Packages->Packages.Add(std::move(package));
  code->SetPackageName("P");
  // An index into the items of package "P", not a name. Item 0 is "A", which gives the text "P.A"
  // checked below.
  code->PackageItem = 0;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TEntityAttributesPage& page = *form.AttributesPage;
    TVELGrid& grid = *form.AttributesGrid;
    const std::string types = grid.ColumnChoices[2];
    // Commas are put round the list so that a type matches as a whole entry wherever it stands:
    // "INTEGER,CSTRING" becomes ",INTEGER,CSTRING," and the search also finds a first or last
    // entry.
    EXPECT_EQ(("," + types + ",").find(",CSTRING,"), std::string::npos) << "a type for domains only";
    // Checked first because size() is unsigned: with fewer than four characters, size() - 4 would
    // wrap round and substr would throw.
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.substr(types.size() - 4), ",@D1");
    EXPECT_EQ(grid.GetItemColor("Draft"), draft->GetColor());
    EXPECT_EQ(grid.GetItemColor("Nowhere"), static_cast<TColor>(0xA4A0A0));

    EXPECT_EQ(page.CurrentAttribute, price);
    EXPECT_TRUE(page.pPackage->isHidden());
    EXPECT_FALSE(ItemEditable(*page.PropertiesGeneral, "Items"));
    ChooseInCell(grid, price, 2, QStringLiteral("ENUM"));
    EXPECT_TRUE(ItemEditable(*page.PropertiesGeneral, "Items")) << "a new type changes the items at once";
    // Choosing an entry with "@" sets the domain, and the sign is not part of the stored name.
    ChooseInCell(grid, price, 2, QStringLiteral("@D1"));
    EXPECT_EQ(price->GetDomainName(), "D1");

    page.SelectAttribute(code);
    EXPECT_FALSE(page.pPackage->isHidden());
    EXPECT_EQ(page.pPackage->text(), QStringLiteral("Inherits from package \"P.A\""));
    EXPECT_GE(page.pPackage->width(), page.pPackage->fontMetrics().horizontalAdvance(page.pPackage->text()));
    Screenshot(form, "attributes_package");
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(goods, nullptr, changed_, 0, TFormEntity::pgAttributes));
  // Cancel puts the attributes back from the entity's text, as new objects.
  auto* restored = static_cast<TVELAttribute*>(goods->Attributes.FindByName("Price"));
  // Looked up by name because price no longer stands for the entity's attribute after Cancel. The
  // restored one must have lost the domain chosen in the grid.
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetDomainName(), "");
}

// An import can bring a key column that is not required: the model check
// calls it an Error, and its Not null box is the place to mend it. Once
// ticked, it stays locked while the column is in the key.
TEST_F(EntityWindowTest, ANullableKeyColumnsNotNullBoxCanBeTicked) {
  TVELEntity* e = Entity("Imported");
  TVELAttribute* id = AddTypedAttribute(*e, "Id", "INTEGER");
  id->SetPrimaryKey(true);
  // Comes after SetPrimaryKey so that the attribute ends up nullable whatever that call does to
  // the flag.
  id->SetNotNull(false);
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TVELGrid& grid = *form.AttributesGrid;
    int notNull = -1;
    // Finds the column by its property name, since its position depends on how the grid is set up.
    // The -1 from above stays if there is none.
    for (int c = 0; c < static_cast<int>(grid.ColumnProperties.size()); ++c)
      if (grid.ColumnProperties[c] == "NotNull") notNull = c;
    ASSERT_GE(notNull, 0);
    TVELAttribute* copy = id;
    const TVELGridNode* node = grid.FindObjectNode(copy);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(grid.CanEditCell(node, notNull));
    grid.View()->setCurrentIndex(grid.Model().index(grid.RowOf(node), notNull));
    grid.SelectObject(copy);
    PumpEditorEvents();
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // view itself.
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {},
                      grid.View()->visualRect(grid.Model().index(grid.RowOf(node), notNull)).center());
    PumpEditorEvents();
    EXPECT_TRUE(copy->IsNotNull());
    // The same cell that could be edited before the click is now locked, because the attribute is
    // both in the key and not null.
    EXPECT_FALSE(grid.CanEditCell(node, notNull));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditEntity(e, nullptr, changed_, 0, TFormEntity::pgAttributes));
  EXPECT_TRUE(dynamic_cast<TVELAttribute*>(e->Attributes.FindByName("Id"))->IsNotNull());
}

// Starts from A, B, C in package "P", L alone in package "Q", and M in none. It covers the
// deletion of a package as a whole, then where an inserted attribute lands and what stays selected
// after a deletion.
TEST_F(EntityWindowTest, PackageAttributesLeaveTogetherAndInsertStandsAtTheFocusedRow) {
  TVELEntity* p = Entity("Packaged");
  std::vector<TVELAttribute*> abc;
  for (const char* n : {"A", "B", "C"}) {
    abc.push_back(AddTypedAttribute(*p, n, "INTEGER"));
    abc.back()->SetPackageName("P");
  }
  TVELAttribute* lone = AddTypedAttribute(*p, "L", "INTEGER");
  lone->SetPackageName("Q");
  AddTypedAttribute(*p, "M", "INTEGER");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TVELGrid& grid = *form.AttributesGrid;
    // B is the middle one of its package; deleting any single member must ask about all three. The
    // answer No leaves the five attributes alone.
    grid.SelectObject(abc[1]);
    prompter_.Answer = mrNo;
    form.AttributeButtonClick(grid.DeleteButton.data());
    ASSERT_FALSE(prompter_.Log.empty());
    EXPECT_NE(prompter_.Log.back().find("Attribute is part of a package. When you delete this attribute, the "
                                        "following attributes will deleted: A, B, C.\r\n\r\n Delete attributes?"),
              std::string::npos);
    EXPECT_EQ(p->Attributes.Count(), 5);
    prompter_.Answer = mrYes;
    grid.SelectObject(abc[1]);
    form.AttributeButtonClick(grid.DeleteButton.data());
    // A, B and C are gone from the entity, so the pointers in abc must not be used from here on.
    EXPECT_EQ(Names(p->Attributes), (std::vector<std::string>{"L", "M"}));

    // The size of the log before the deletion; if it is the same afterwards, no question was
    // asked.
    const std::size_t asked = prompter_.Log.size();
    grid.SelectObject(lone);
    form.AttributeButtonClick(grid.DeleteButton.data());
    EXPECT_EQ(prompter_.Log.size(), asked) << "a lone package attribute goes unasked";
    EXPECT_EQ(Names(p->Attributes), (std::vector<std::string>{"M"}));

    for (const char* n : {"N", "O"}) AddTypedAttribute(*p, n, "INTEGER");
    // The attributes were added directly to the entity, behind the grid's back, so it has to be
    // told before one of them can be selected.
    grid.Refresh();
    grid.SelectObject(p->Attributes.GetObject(2));
    // The list is M, N, O with O selected at index 2. The new attribute takes index 2 and pushes O
    // to 3, whereas adding at the end would have left O where it was.
    form.AttributeButtonClick(grid.Add2Button.data());
    ASSERT_EQ(p->Attributes.Count(), 4);
    TVELNamedObject* inserted = p->Attributes.GetObject(2);
    EXPECT_EQ(Names(p->Attributes)[3], "O");
    EXPECT_EQ(grid.GetFocusedObject(), inserted);
    PumpEditorEvents();
    EXPECT_NE(grid.EditLink(), nullptr);
    EXPECT_EQ(grid.FocusedColumn(), 1);

    grid.SelectObject(p->Attributes.GetObject(3));
    form.AttributeButtonClick(grid.DeleteButton.data());
    EXPECT_EQ(grid.GetFocusedObject(), nullptr) << "deleting the last row selects nothing";
    EXPECT_EQ(form.AttributesPage->CurrentAttribute, nullptr);
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditEntity(p, nullptr, changed_, 0, TFormEntity::pgAttributes));
  EXPECT_EQ(p->Attributes.Count(), 5) << "Cancel puts the children back";
}

// Notes are stored with "\r\n" line ends, but the memos work with "\n". Merely opening the window
// and pressing OK must not take that difference for a change.
TEST_F(EntityWindowTest, AttributeMemosWriteOnLeavingAndUnchangedLinesLeaveNoAction) {
  TVELEntity* goods = Entity("Goods");
  goods->Note = "first\r\nsecond";
  TVELAttribute* price = AddTypedAttribute(*goods, "Price", "INTEGER");
  price->Note = "one\r\ntwo";
  OnModal([](QDialog& dialog) { Click(dynamic_cast<TFormEntity&>(dialog).bOK); });
  EXPECT_FALSE(EditEntity(goods, nullptr, changed_, 0, TFormEntity::pgAttributes));
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    TEntityAttributesPage& page = *form.AttributesPage;
    ASSERT_EQ(page.CurrentAttribute, price);
    EXPECT_EQ(page.memAttrNote->toPlainText(), QStringLiteral("one\ntwo"));
    page.AttrPageControl->setCurrentIndex(aspNote);
    page.memAttrNote->setFocus();
    page.memAttrNote->setPlainText(QStringLiteral("one\nthree"));
    // Taking the focus away from the memo is what writes the note, with "\r\n" put back, so price
    // can be checked while the window is still open.
    form.eName->setFocus();
    EXPECT_EQ(price->Note, "one\r\nthree");
    page.AttrPageControl->setCurrentIndex(aspToDo);
    page.memAttrToDo->setPlainText(QStringLiteral("check"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditEntity(goods, nullptr, changed_, 0, TFormEntity::pgAttributes));
  EXPECT_EQ(price->ToDo, "check") << "OK writes the memo that still has the focus";
  // The changed note and to-do text of the attribute belong to a single action of the entity, so
  // one undo takes both back.
  ASSERT_EQ(undo_.Count(), 1);
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(dynamic_cast<TVELAttribute*>(goods->Attributes.GetObject(0))->Note, "one\r\ntwo");
}

}  // namespace

// Follows Escape through its levels: with a cell open it ends that cell, and with none open it
// acts as the window's Cancel. For a new entity with work in it, that Cancel asks before
// discarding.
TEST_F(EntityWindowTest, EscapeInACellEndsTheCellOnlyAndANewEntityIsNotDroppedWithoutAsking) {
  TVELEntity* fresh = Entity("Entity1");
  fresh->NewlyAdded = true;
  bool openAfterCellEscape = false;
  bool openAfterRefusedDiscard = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    form.eName->setText(QStringLiteral("Invoice"));
    form.PageControl->setCurrentIndex(TFormEntity::pgAttributes);
    form.AttributeButtonClick(form.AttributesGrid->AddButton.data());
    PumpEditorEvents();
    ASSERT_NE(form.AttributesGrid->EditLink(), nullptr);
    auto* cell = dynamic_cast<QLineEdit*>(form.AttributesGrid->EditLink()->Editor());
    ASSERT_NE(cell, nullptr);
    cell->setText(QStringLiteral("Amount"));
    ASSERT_TRUE(form.AttributesGrid->EndEditing());
    form.AttributesGrid->DoEdit();
    // Fetched again, because EndEditing closed the earlier editor and DoEdit opened another; the
    // old pointer must not be used.
    cell = dynamic_cast<QLineEdit*>(form.AttributesGrid->EditLink()->Editor());
    cell->setFocus();
    // Escape must drop this text. The attribute is expected to be called "Amount" at the end, the
    // value EndEditing accepted before.
    cell->setText(QStringLiteral("typed but not kept"));
    QTest::keyClick(cell, Qt::Key_Escape);
    PumpEditorEvents();
    openAfterCellEscape = form.isVisible();
    EXPECT_EQ(form.AttributesGrid->EditLink(), nullptr);
    // F2 opens the cell again.
    QTest::keyClick(form.AttributesGrid->View(), Qt::Key_F2);
    ASSERT_NE(form.AttributesGrid->EditLink(), nullptr);
    QTest::keyClick(form.AttributesGrid->EditLink()->Editor(), Qt::Key_Escape);
    // A length below zero is refused at the cell with the model check's words.
    const auto& columns = form.AttributesGrid->ColumnProperties;
    const auto length = std::find(columns.begin(), columns.end(), "Length");
    ASSERT_NE(length, columns.end());
    auto* amount = static_cast<TVELAttribute*>(fresh->Attributes.GetObject(0));
    // Gives the attribute a type with a length, so that the Length cell can be opened for editing
    // below.
    amount->DataType->SetDataType("VARCHAR");
    amount->DataType->SetLength("10");
    form.AttributesGrid->View()->setCurrentIndex(
        form.AttributesGrid->Model().index(0, static_cast<int>(length - columns.begin())));
    PumpEditorEvents();
    ASSERT_NE(form.AttributesGrid->EditLink(), nullptr);
    auto* lengthCell = dynamic_cast<QLineEdit*>(form.AttributesGrid->EditLink()->Editor());
    ASSERT_NE(lengthCell, nullptr);
    lengthCell->setText(QStringLiteral("-5"));
    EXPECT_FALSE(form.AttributesGrid->EndEditing());
    ASSERT_FALSE(prompter_.Log.empty());
    EXPECT_NE(prompter_.Log.back().find("Length may not be less than zero."), std::string::npos);
    // Ends the cell that refused its value. While it stayed open, the next Escape would go to the
    // cell and not to the window.
    QTest::keyClick(lengthCell, Qt::Key_Escape);
    PumpEditorEvents();
    // Escape with no cell open is the window's Cancel, which asks first for
    // a new entity with work in it; the answer No keeps the window.
    prompter_.Answer = mrNo;
    QTest::keyClick(form.AttributesGrid->View(), Qt::Key_Escape);
    openAfterRefusedDiscard = form.isVisible();
    ASSERT_FALSE(prompter_.Log.empty());
    EXPECT_NE(prompter_.Log.back().find("Discard the new entity \"Invoice\""), std::string::npos);
    // OK after the refused discard shows that the window is still usable and keeps the entity,
    // with its new name and its attribute.
    Click(form.bOK);
  });
  EditEntity(fresh, nullptr, changed_, 0, -1);
  EXPECT_TRUE(openAfterCellEscape);
  EXPECT_TRUE(openAfterRefusedDiscard);
  EXPECT_EQ(fresh->GetName(), "Invoice");
  EXPECT_EQ(Names(fresh->Attributes), std::vector<std::string>{"Amount"});

  // An untouched new entity closes on Escape without a question.
  TVELEntity* empty = Entity("Entity2");
  empty->NewlyAdded = true;
  // Earlier parts of this test have already filled the log, so the check compares its size instead
  // of expecting it to be empty.
  const size_t asked = prompter_.Log.size();
  OnModal([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EditEntity(empty, nullptr, changed_, 0, -1);
  EXPECT_EQ(prompter_.Log.size(), asked);
}

namespace {

// The control of a property on a panel, or null.
QWidget* PropertyControl(const TPropertiesEditor& panel, const std::string& property) {
  for (std::size_t i = 0; i < panel.Items.size(); ++i)
    if (panel.Items[i]->PropertyName == property) return panel.Controls[i];
  return nullptr;
}

// The equality test is needed because isAncestorOf is false for the widget itself. A null widget,
// meaning nothing has the focus, is never inside; outer must not be null.
bool Inside(const QWidget* outer, const QWidget* widget) {
  return widget != nullptr && (widget == outer || outer->isAncestorOf(widget));
}

// Presses the key on the focused widget until the focus is inside the
// goal; the widgets met on the way, for the message of a failure.
bool KeyUntil(Qt::Key key, const QWidget* goal, QStringList& met, int presses = 60) {
  // The key is pressed before the goal is tested, so a focus already inside the goal still moves
  // once. The limit ends the loop when the focus goes round without reaching it. Names are
  // appended to met, so callers clear it between steps.
  for (int i = 0; i < presses; ++i) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return false;
    QTest::keyClick(focus, key);
    PumpEditorEvents();
    focus = QApplication::focusWidget();
    met << (focus == nullptr ? QStringLiteral("(none)")
                             : QString::fromLatin1(focus->metaObject()->className()) + ":" + focus->objectName());
    if (Inside(goal, focus)) return true;
  }
  return false;
}

}  // namespace

// From the editor's first field the keyboard alone reaches the attribute
// properties under the grid: Tab to the page tabs, Right to the attributes
// page, Tab through the grid's cells on to the check constraint and the
// default value, and out of them to the buttons; Backtab comes back into
// the grid.
TEST_F(EntityWindowTest, TabReachesTheAttributePropertiesFromTheFirstFieldAndBacktabReturns) {
  TVELEntity* goods = Entity("Goods");
  AddTypedAttribute(*goods, "Price", "INTEGER");
  AddTypedAttribute(*goods, "Code", "VARCHAR");
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    // QApplication::focusWidget() reports a widget of the active window, so the dialog has to be
    // active before the focus is followed.
    dialog.activateWindow();
    TEntityAttributesPage& page = *form.AttributesPage;
    QWidget* check = PropertyControl(*page.PropertiesGeneral, "CheckConstraint");
    QWidget* value = PropertyControl(*page.PropertiesGeneral, "DefaultValue");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(value, nullptr);
    PumpEditorEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.eName);
    QStringList met;
    ASSERT_TRUE(KeyUntil(Qt::Key_Tab, form.PageControl->tabBar(), met)) << met.join(' ').toStdString();
    QTest::keyClick(form.PageControl->tabBar(), Qt::Key_Right);
    ASSERT_EQ(form.PageControl->currentIndex(), TFormEntity::pgAttributes);
    met.clear();
    // The goal is the grid as a whole, so this stops at the first widget inside it. The next step
    // starts there and has to pass through the cells of both rows.
    ASSERT_TRUE(KeyUntil(Qt::Key_Tab, form.AttributesGrid, met)) << met.join(' ').toStdString();
    met.clear();
    EXPECT_TRUE(KeyUntil(Qt::Key_Tab, check, met)) << met.join(' ').toStdString();
    // Tab leaves the grid from its last row, so the panel must show "Code" at index 1 and not the
    // "Price" row where the walk began.
    EXPECT_EQ(page.CurrentAttribute, goods->Attributes.GetObject(1)) << "the last row's properties";
    met.clear();
    EXPECT_TRUE(KeyUntil(Qt::Key_Tab, value, met)) << met.join(' ').toStdString();
    met.clear();
    EXPECT_TRUE(KeyUntil(Qt::Key_Tab, form.bOK, met)) << met.join(' ').toStdString();
    met.clear();
    // Starts from the OK button that the previous step reached and goes backwards until the focus
    // is in the grid again.
    EXPECT_TRUE(KeyUntil(Qt::Key_Backtab, form.AttributesGrid, met)) << met.join(' ').toStdString();
    Click(form.bCancel);
  });
  EditEntity(goods, nullptr, changed_, 0, -1);
}

// The relationship editor, its linked attributes page and order dialog, and
// the new relationship dialog on a small project: what they show, what OK
// writes, what a refusal or Cancel leaves, and a picture of each window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <memory>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zNameTemplates.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmArrangeLinkedAttributesOrder.h"
#include "ui/editors/frmNewRelationship.h"
#include "ui/editors/frmRelationship.h"
#include "ui/editors/zLinkedAttributesPanel.h"
#include "ui/editors/zRelationshipCommands.h"
#include "ui/editors/zRelationshipExample.h"
#include "utils/zAppContext.h"
#include "utils/zRecordingCanvas.h"
#include "zEditorTestSupport.h"
#include "zModelTestSupport.h"

namespace {

class RelationshipWindowTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  TVELEntity* boss_ = nullptr;
  TVELEntity* worker_ = nullptr;
  TVELRelationship* rel_ = nullptr;

  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->Diagrams.AddMainDiagram();
    project_->Diagrams.SetActiveDiagram(project_->Diagrams.GetMainDiagram());
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = project_->Diagrams.GetMainDiagram();
    AppContext().UndoList = &undo_;
    boss_ = Entity("Boss");
    Attr(boss_, "boss_id")->SetPrimaryKey(true);
    worker_ = Entity("Worker");
    Attr(worker_, "worker_id")->SetPrimaryKey(true);
    rel_ = AddRelationshipBetween(project_->DataDictionary, boss_, worker_, TVELRelationshipType::NonIdentifying);
    rel_->SetNameTemplate("R1");
    rel_->CreateMissingFKAttributes();
  }
  void SetUp() override {
    EditorUiTest::SetUp();
    Open("full");
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  TVELEntity* Entity(const std::string& name, const std::string& schema = "") {
    return AddTopObject<TVELEntity>(project_->DataDictionary, name, schema);
  }
  std::string Text() const { return project_->DataDictionary.SaveToXML(); }
  std::string LastMessage() const { return prompter_.Log.empty() ? std::string() : prompter_.Log.back(); }
  static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static TFormRelationship& Form(QDialog& dialog) { return dynamic_cast<TFormRelationship&>(dialog); }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------- editor

TEST_F(RelationshipWindowTest, OkWritesEveryValueAndCancelLeavesTheTextAsItWas) {
  const std::string before = Text();
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit relationship : R1"));
    EXPECT_FALSE(form.eName->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(form.eFKName->focusPolicy() & Qt::TabFocus);
    form.cbName->setCurrentText(QStringLiteral("R2"));
    form.cbFKName->setCurrentText(QStringLiteral("FK_R2"));
    form.eFromPhrase->setText(QStringLiteral("leads"));
    form.eToPhrase->setText(QStringLiteral("follows"));
    form.CardinalityGroup->button(3)->click();
    form.cbType->setCurrentIndex(0);
    form.cbOnDelete->setCurrentText(QStringLiteral("Cascade"));
    form.cbOnUpdate->setCurrentText(QStringLiteral("Restrict"));
    form.memNote->setPlainText(QStringLiteral("note"));
    form.memToDo->setPlainText(QStringLiteral("todo"));
    form.memConstraintOptions->setPlainText(QStringLiteral("DEFERRABLE"));
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditRelationshipCommand(*project_, undo_, *rel_, 0,
                                       [](TVELRelationship& r, int page) { return EditRelationship(&r, page, false); }));
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(undo_.Count(), 0);

  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    Screenshot(form);
    ExpectCaptionsFit(form);
    form.cbName->setCurrentText(QStringLiteral("R2"));
    form.cbFKName->setCurrentText(QStringLiteral("FK_R2"));
    form.eFromPhrase->setText(QStringLiteral("leads"));
    form.eToPhrase->setText(QStringLiteral("follows"));
    form.CardinalityGroup->button(3)->click();
    form.cbType->setCurrentIndex(0);
    form.cbOnDelete->setCurrentText(QStringLiteral("Cascade"));
    form.cbOnUpdate->setCurrentText(QStringLiteral("Restrict"));
    form.memNote->setPlainText(QStringLiteral("note"));
    form.memToDo->setPlainText(QStringLiteral("todo"));
    form.memConstraintOptions->setPlainText(QStringLiteral("DEFERRABLE"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationshipCommand(*project_, undo_, *rel_, 0,
                                      [](TVELRelationship& r, int page) { return EditRelationship(&r, page, false); }));
  EXPECT_EQ(rel_->GetName(), "R2");
  EXPECT_EQ(rel_->FKConstraint->NameTemplate, "FK_R2");
  EXPECT_EQ(rel_->ParentPhrase, "leads");
  EXPECT_EQ(rel_->ChildPhrase, "follows");
  EXPECT_EQ(rel_->Cardinality, TVELCardinality::ExactlyOne);
  EXPECT_EQ(rel_->RelationshipType, TVELRelationshipType::Identifying);
  EXPECT_TRUE(rel_->MandatoryParent);
  EXPECT_EQ(rel_->DeleteRule, TVELReferentialAction::Cascade);
  EXPECT_EQ(rel_->UpdateRule, TVELReferentialAction::Restrict);
  EXPECT_EQ(rel_->Note, "note");
  EXPECT_EQ(rel_->ToDo, "todo");
  EXPECT_EQ(rel_->FKConstraint->Options, "DEFERRABLE");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit relationship");
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(Text(), before);
}

TEST_F(RelationshipWindowTest, BothExpandedNamesFollowEachKeystroke) {
  rel_->SetNameTemplate("R_boss");
  rel_->FKConstraint->SetNameTemplate("FK_%RELNAME%");
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(form.eFKName->text().toStdString(), ExpandNameTemplate(rel_, "FK_R_boss"));
    QLineEdit* edit = form.cbName->lineEdit();
    edit->setFocus();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(form.eName->text(), QStringLiteral("R_bossx"));
    EXPECT_EQ(form.eFKName->text(), QStringLiteral("FK_R_bossx"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(form.eFKName->text(), QStringLiteral("FK_R_boss"));
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditRelationship(rel_, 0, false));
}

TEST_F(RelationshipWindowTest, RefusalsKeepTheWindowOpenAndANameRefusalOpensGeneral) {
  Entity("Taken");
  const std::string longName(69, 'f');
  const struct {
    const char* label;
    QString name;
    QString fk;
    std::string message;
  } cases[] = {
      {"empty name", QString(), QStringLiteral("FK"), "Relationship name may not be empty."},
      {"taken name", QStringLiteral("Taken"), QStringLiteral("FK"), "Relationship name \"Taken\" is not unique."},
      {"long FK name", QStringLiteral("R1"), QString::fromStdString(longName),
       "Foreign key constraint name \"" + longName + "\" is too long. Max length is 68."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string before = Text();
    bool stayed = false;
    int page = -1;
    OnModal([&](QDialog& dialog) {
      auto& form = Form(dialog);
      form.PageControl->setCurrentIndex(TFormRelationship::pgNote);
      form.cbName->setCurrentText(c.name);
      form.cbFKName->setCurrentText(c.fk);
      Click(form.bOK);
      stayed = form.isVisible();
      page = form.PageControl->currentIndex();
      Click(form.bCancel);
    });
    EXPECT_FALSE(EditRelationship(rel_, 0, false));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(Contains(LastMessage(), c.message)) << LastMessage();
    EXPECT_EQ(page, c.message.starts_with("Relationship name") ? TFormRelationship::pgGeneral
                                                               : TFormRelationship::pgNote);
    EXPECT_EQ(Text(), before);
  }
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    form.cbFKName->setCurrentText(QString());
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(rel_, 0, false));
}

TEST_F(RelationshipWindowTest, TypeDrivesMandatoryParentAndSelfRelationshipsStayNonIdentifying) {
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    form.cbType->setCurrentIndex(0);
    EXPECT_TRUE(form.cbMandatory->isChecked());
    EXPECT_FALSE(form.cbMandatory->isEnabled());
    form.cbType->setCurrentIndex(1);
    EXPECT_TRUE(form.cbMandatory->isChecked());
    EXPECT_TRUE(form.cbMandatory->isEnabled());
    Click(form.bCancel);
  });
  EditRelationship(rel_, 0, false);

  TVELEntity* employee = Entity("Employee");
  Attr(employee, "emp_id")->SetPrimaryKey(true);
  TVELRelationship* self =
      AddRelationshipBetween(project_->DataDictionary, employee, employee, TVELRelationshipType::NonIdentifying);
  self->SetNameTemplate("Manages");
  bool stayed = false;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.cbType->setCurrentIndex(0);
    Click(form.bOK);
    stayed = form.isVisible();
    form.cbType->setCurrentIndex(1);
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(self, 0, false));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(Contains(LastMessage(), "A self referencing relationship may not be an identifying relationship."));
  EXPECT_EQ(self->RelationshipType, TVELRelationshipType::NonIdentifying);
}

TEST_F(RelationshipWindowTest, CancelAfterACycleRefusalLeavesTheTextAndNoAction) {
  AddRelationshipBetween(project_->DataDictionary, worker_, boss_, TVELRelationshipType::Identifying)
      ->SetNameTemplate("Back");
  const std::string before = Text();
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    form.cbType->setCurrentIndex(0);
    form.CardinalityGroup->button(2)->click();
    form.cbOnDelete->setCurrentText(QStringLiteral("Cascade"));
    form.cbFKName->setCurrentText(QStringLiteral("FK_NEW"));
    Click(form.bOK);
    EXPECT_TRUE(form.isVisible());
    Click(form.bCancel);
  });
  EXPECT_FALSE(EditRelationshipCommand(*project_, undo_, *rel_, 0,
                                       [](TVELRelationship& r, int page) { return EditRelationship(&r, page, false); }));
  EXPECT_TRUE(Contains(LastMessage(), "Recursive relationship. The relationship will not be recursive when you make "
                                      "it's type \"non identifying\"."));
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(RelationshipWindowTest, SubCategoryAndPoorTargetShapes) {
  rel_->RelationshipType = TVELRelationshipType::SubCategory;
  rel_->Cardinality = TVELCardinality::ZeroOrOne;
  rel_->MandatoryParent = true;
  int fullTop = 0;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    Screenshot(form, "_subcategory");
    EXPECT_FALSE(form.eFromPhrase->isVisible());
    EXPECT_FALSE(form.eToPhrase->isVisible());
    ASSERT_EQ(form.cbType->count(), 1);
    EXPECT_EQ(form.cbType->currentText(), QStringLiteral("Subcategory"));
    EXPECT_TRUE(form.cbType->ReadOnlyEx());
    EXPECT_FALSE(form.rgCardinality->isEnabled());
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(rel_, 0, false));
  EXPECT_EQ(rel_->RelationshipType, TVELRelationshipType::SubCategory);
  EXPECT_EQ(rel_->Cardinality, TVELCardinality::ZeroOrOne);
  EXPECT_TRUE(rel_->MandatoryParent);

  Open("full");
  OnModal([&](QDialog& dialog) {
    fullTop = Form(dialog).rgCardinality->y();
    Click(Form(dialog).bCancel);
  });
  EditRelationship(rel_, 0, false);

  Open("poor");
  rel_->DeleteRule = TVELReferentialAction::Cascade;
  rel_->UpdateRule = TVELReferentialAction::Restrict;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    Screenshot(form, "_poor");
    ExpectCaptionsFit(form);
    EXPECT_FALSE(form.gbIntegrity->isVisible());
    EXPECT_FALSE(form.cbFKName->isVisible());
    EXPECT_FALSE(form.eFKName->isVisible());
    EXPECT_EQ(form.rgCardinality->y(), fullTop - 24);
    EXPECT_EQ(form.height(), form.cbType->y() + form.cbType->height() + form.pBottom->height() + 115);
    EXPECT_FALSE(form.PageControl->isTabVisible(TFormRelationship::pgConstraintOptions));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(rel_, 0, false));
  EXPECT_EQ(rel_->DeleteRule, TVELReferentialAction::None);
  EXPECT_EQ(rel_->UpdateRule, TVELReferentialAction::None);
}

TEST_F(RelationshipWindowTest, RuleTheTargetDoesNotOfferShowsNoSelectionAndSavesNone) {
  Open("accesstest");
  rel_->DeleteRule = TVELReferentialAction::SetDefault;
  rel_->UpdateRule = TVELReferentialAction::Cascade;
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(form.cbOnDelete->currentIndex(), -1);
    EXPECT_EQ(form.cbOnUpdate->currentText(), QStringLiteral("Cascade"));
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(rel_, 0, false));
  EXPECT_EQ(rel_->DeleteRule, TVELReferentialAction::None);
  EXPECT_EQ(rel_->UpdateRule, TVELReferentialAction::Cascade);
}

TEST_F(RelationshipWindowTest, PictureOnTheRecordingCanvasFollowsNotationAndValues) {
  project_->Diagrams.GetMainDiagram()->Notation = 1;
  TRecordingCanvas idef1x, relational;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.cbType->setCurrentIndex(1);
    form.CardinalityGroup->button(2)->click();
    form.Example->Draw(idef1x);
    project_->Diagrams.GetMainDiagram()->Notation = 0;
    form.cbMandatory->setChecked(true);
    form.CardinalityGroup->button(1)->click();
    form.Example->Draw(relational);
    Click(form.bCancel);
  });
  EditRelationship(rel_, 0, false);

  bool dashed = false, dotAtChild = false, letterZ = false;
  for (const TCanvasCall& call : idef1x.Calls()) {
    if (call.Kind == TCanvasCallKind::Line && call.Pen.Style == psDash) dashed = true;
    if (call.Kind == TCanvasCallKind::Ellipse && call.Brush.Style == bsSolid) dotAtChild = true;
    if (call.Kind == TCanvasCallKind::TextOut && call.Text == "Z") letterZ = true;
  }
  EXPECT_TRUE(dashed);
  EXPECT_TRUE(dotAtChild);
  EXPECT_TRUE(letterZ);

  // Relational with a mandatory parent: a bar 15 px into the parent's mark
  // box; one or more: a fork and a bar at the child.
  int parentBars = 0, childForkLines = 0, childBars = 0;
  int width = 0, height = 0;
  for (const TCanvasCall& call : relational.Calls())
    if (call.Kind == TCanvasCallKind::FillRect) {
      width = call.Rect.Right;
      height = call.Rect.Bottom;
      break;
    }
  const int w3 = width / 3, mid = height / 2;
  for (const TCanvasCall& call : relational.Calls()) {
    if (call.Kind != TCanvasCallKind::Line) continue;
    const TRect& r = call.Rect;
    if (r.Left == w3 + 15 && r.Right == w3 + 15 && r.Top == mid - 7 && r.Bottom == mid + 7) ++parentBars;
    if (r.Left == width - w3 - 15 && r.Top == mid && r.Right == width - w3) ++childForkLines;
    if (r.Left == width - w3 - 15 && r.Right == width - w3 - 15 && r.Top == mid - 7) ++childBars;
  }
  EXPECT_EQ(parentBars, 1);
  EXPECT_EQ(childForkLines, 2);
  EXPECT_EQ(childBars, 1);
}

// ---------------------------------------------------------------- linked attributes

class LinkedAttributesWindowTest : public RelationshipWindowTest {
protected:
  TVELEntity* parent_ = nullptr;
  TVELEntity* child_ = nullptr;
  TVELRelationship* link_ = nullptr;
  std::vector<TVELAttribute*> p_, c_;

  void MakeLinked(int attributes) {
    parent_ = Entity("Parent");
    child_ = Entity("Child");
    for (int i = 0; i < attributes; ++i) {
      p_.push_back(Attr(parent_, "p" + std::to_string(i)));
      c_.push_back(Attr(child_, "c" + std::to_string(i)));
    }
    link_ = AddRelationshipBetween(project_->DataDictionary, parent_, child_, TVELRelationshipType::NonIdentifying);
    link_->SetNameTemplate("Link");
  }
  static void Select(QListWidget* list, int row) { list->setCurrentRow(row); }
  static void Drop(TVELLinkedAttributesPanel& panel, int childRow) {
    const QPoint at = panel.lbChild->visualItemRect(panel.lbChild->item(childRow)).center();
    QMimeData data;
    data.setData(QStringLiteral("application/x-varlo-linked-attribute"), QByteArray());
    // The application hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(at, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.lbChild->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.lbChild->viewport(), &drop);
  }
};

TEST_F(LinkedAttributesWindowTest, ArrangeDialogOrdersThePairsTheEditorStores) {
  parent_ = Entity("Parent");
  TVELAttribute* a = Attr(parent_, "A");
  Attr(parent_, "B");
  TVELAttribute* c = Attr(parent_, "C");
  child_ = Entity("Child");
  TVELAttribute* x = Attr(child_, "x");
  TVELAttribute* y = Attr(child_, "y");
  link_ = AddRelationshipBetween(project_->DataDictionary, parent_, child_, TVELRelationshipType::NonIdentifying);
  link_->SetNameTemplate("Link");
  link_->AddPair(c->ID, x->ID);
  link_->AddPair(a->ID, y->ID);

  OnModal([](QDialog& dialog) {
    if (auto* arrange = dynamic_cast<TFormArrangeLinkedAttributesOrder*>(&dialog)) {
      Screenshot(*arrange);
      ExpectCaptionsFit(*arrange);
      ASSERT_EQ(arrange->lbPairs->count(), 2);
      EXPECT_EQ(arrange->lbPairs->item(0)->text(), QStringLiteral("C <-> x"));
      EXPECT_EQ(arrange->lbPairs->item(1)->text(), QStringLiteral("A <-> y"));
      Click(arrange->bAutoArrange);
      EXPECT_EQ(arrange->lbPairs->item(0)->text(), QStringLiteral("A <-> y"));
      EXPECT_EQ(arrange->lbPairs->item(1)->text(), QStringLiteral("C <-> x"));
      arrange->sbDownClick();  // nothing selected: nothing moves
      EXPECT_EQ(arrange->lbPairs->item(0)->text(), QStringLiteral("A <-> y"));
      Click(arrange->bOK);
      return;
    }
    auto& form = Form(dialog);
    form.PageControl->setCurrentIndex(TFormRelationship::pgLinkedAttributes);
    Screenshot(form, "_linked");
    Click(form.bArrangeOrder);
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(link_, 0, false));
  ASSERT_EQ(link_->PairCount(), 2);
  EXPECT_EQ(link_->GetPair(0)->KeyID, a->ID);
  EXPECT_EQ(link_->GetPair(0)->ForeignKeyID, y->ID);
  EXPECT_EQ(link_->GetPair(1)->KeyID, c->ID);
  EXPECT_EQ(link_->GetPair(1)->ForeignKeyID, x->ID);
}

TEST_F(LinkedAttributesWindowTest, ArrangeOkFollowsTheItemsNotTheirTexts) {
  parent_ = Entity("Parent");
  TVELAttribute* odd = Attr(parent_, "a <-> b");
  TVELAttribute* plain = Attr(parent_, "a");
  child_ = Entity("Child");
  TVELAttribute* x = Attr(child_, "x");
  TVELAttribute* y = Attr(child_, "y");
  link_ = AddRelationshipBetween(project_->DataDictionary, parent_, child_, TVELRelationshipType::NonIdentifying);
  TLinkedAttributePairs pairs;
  pairs.ParentAttributes = {odd, plain};
  pairs.ChildAttributes = {x, y};
  OnModal([](QDialog& dialog) {
    auto& arrange = dynamic_cast<TFormArrangeLinkedAttributesOrder&>(dialog);
    arrange.lbPairs->setCurrentRow(1);
    arrange.sbUpClick();
    EXPECT_EQ(arrange.lbPairs->currentRow(), 0);
    Click(arrange.bOK);
  });
  EXPECT_TRUE(ArrangeLinkedAttributesOrder(*link_, pairs));
  EXPECT_EQ(pairs.ParentAttributes, (std::vector<TVELAttribute*>{plain, odd}));
  EXPECT_EQ(pairs.ChildAttributes, (std::vector<TVELAttribute*>{y, x}));

  // Cancel keeps an auto-arrange already done; moves by hand are dropped.
  OnModal([](QDialog& dialog) {
    auto& arrange = dynamic_cast<TFormArrangeLinkedAttributesOrder&>(dialog);
    Click(arrange.bAutoArrange);
    arrange.lbPairs->setCurrentRow(0);
    arrange.sbDownClick();
    Click(arrange.bCancel);
  });
  EXPECT_FALSE(ArrangeLinkedAttributesOrder(*link_, pairs));
  EXPECT_EQ(pairs.ParentAttributes, (std::vector<TVELAttribute*>{odd, plain}));
}

TEST_F(LinkedAttributesWindowTest, ButtonStateAndDropsLinkAndUnlink) {
  MakeLinked(3);
  link_->AddPair(p_[0]->ID, c_[1]->ID);
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.PageControl->setCurrentIndex(TFormRelationship::pgLinkedAttributes);
    TVELLinkedAttributesPanel& panel = *form.LinkedAttributesPanel;
    Select(panel.lbParent, 0);
    Select(panel.lbChild, 0);
    EXPECT_EQ(panel.bLink->text(), QStringLiteral("Unlinked"));
    EXPECT_FALSE(panel.bLink->isEnabled());

    Select(panel.lbParent, 1);
    Drop(panel, 2);

    EXPECT_EQ(panel.Pairs.Count(), 2);
    EXPECT_EQ(panel.bLink->text(), QStringLiteral("Disconnect"));
    Drop(panel, 2);
    EXPECT_EQ(panel.Pairs.Count(), 1);
    EXPECT_EQ(panel.bLink->text(), QStringLiteral("Connect"));
    Click(panel.bLink);
    EXPECT_EQ(panel.Pairs.Count(), 2);
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(link_, 0, false));
  ASSERT_EQ(link_->PairCount(), 2);
  EXPECT_EQ(link_->GetPair(1)->KeyID, p_[1]->ID);
  EXPECT_EQ(link_->GetPair(1)->ForeignKeyID, c_[2]->ID);
}

TEST_F(LinkedAttributesWindowTest, ADragStartsOnlyPastTheDragDistanceWithTheLeftButton) {
  MakeLinked(2);
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.PageControl->setCurrentIndex(TFormRelationship::pgLinkedAttributes);
    TVELLinkedAttributesPanel& panel = *form.LinkedAttributesPanel;
    int drags = 0;
    panel.DragHook = [&] { ++drags; };
    QWidget* viewport = panel.lbParent->viewport();
    const QPoint start = panel.lbParent->visualItemRect(panel.lbParent->item(0)).center();
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent near(QEvent::MouseMove, QPointF(start + QPoint(distance - 1, 0)), viewport->mapToGlobal(QPointF(start)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &near);
    EXPECT_EQ(drags, 0);
    QMouseEvent far(QEvent::MouseMove, QPointF(start + QPoint(distance, 0)), viewport->mapToGlobal(QPointF(start)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &far);
    EXPECT_EQ(drags, 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start);
    Click(form.bCancel);
  });
  EditRelationship(link_, 0, false);
}

TEST_F(LinkedAttributesWindowTest, ALineScrolledOutOfViewEndsAtTheAreaEdge) {
  MakeLinked(40);
  link_->AddPair(p_[0]->ID, c_[39]->ID);
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.PageControl->setCurrentIndex(TFormRelationship::pgLinkedAttributes);
    TVELLinkedAttributesPanel& panel = *form.LinkedAttributesPanel;
    panel.lbParent->verticalScrollBar()->setValue(10);
    TRecordingCanvas canvas;
    panel.PaintLinks(canvas);
    ASSERT_FALSE(canvas.Calls().empty());
    // The first strokes are the end segments at the parent and child side.
    const TCanvasCall& parentEnd = canvas.Calls()[0];
    const TCanvasCall& childEnd = canvas.Calls()[1];
    EXPECT_EQ(parentEnd.Rect.Top, panel.lbParent->viewport()->y());
    EXPECT_EQ(childEnd.Rect.Top, panel.lbChild->viewport()->y() + panel.lbChild->viewport()->height());
    Click(form.bCancel);
  });
  EditRelationship(link_, 0, false);
}

TEST_F(LinkedAttributesWindowTest, NoPairsThenOkStoresNone) {
  MakeLinked(2);
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(form.LinkedAttributesPanel->Pairs.Count(), 0);
    Click(form.bOK);
  });
  EXPECT_TRUE(EditRelationship(link_, 0, false));
  EXPECT_EQ(link_->PairCount(), 0);
}

// ---------------------------------------------------------------- new relationship

TEST_F(RelationshipWindowTest, NewRelationshipOffersTheDiagramsEntitiesAndRequiresBoth) {
  TVELDiagram* diagram = project_->Diagrams.AddDiagram();
  auto add = [&](const std::string& name, const std::string& schema) {
    auto* entity =
        dynamic_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, diagram, 10, 10, -1, -1));
    entity->SetName(name);
    entity->Schema = schema;
    return entity;
  };
  TVELEntity* sales = add("Orders", "sales");
  TVELEntity* hr = add("Orders", "hr");
  AppContext().ActiveDiagram = diagram;

  std::vector<std::string> messages;
  int32_t parentID = 0, childID = 0;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormNewRelationship&>(dialog);
    Screenshot(form);
    ExpectCaptionsFit(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("New relationship"));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("Create"));
    EXPECT_FALSE(form.bHelp->isVisible());
    ASSERT_EQ(form.cbParent->count(), 2);
    EXPECT_EQ(form.cbParent->itemText(0), QStringLiteral("Orders (hr)"));
    EXPECT_EQ(form.cbParent->itemText(1), QStringLiteral("Orders (sales)"));
    EXPECT_EQ(form.cbParent->currentIndex(), -1);
    EXPECT_EQ(form.cbChild->currentIndex(), -1);
    Click(form.bOK);
    messages.push_back(LastMessage());
    form.cbParent->setCurrentIndex(0);
    Click(form.bOK);
    messages.push_back(LastMessage());
    EXPECT_TRUE(form.isVisible());
    form.cbChild->setCurrentIndex(1);
    Click(form.bOK);
    parentID = form.GetParentEntityID();
    childID = form.GetChildEntityID();
  });
  TFormNewRelationship form(nullptr);
  EXPECT_EQ(RunModal(form), mrOK);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(Contains(messages[0], "Parent entity is required."));
  EXPECT_TRUE(Contains(messages[1], "Child entity is required."));
  EXPECT_EQ(parentID, hr->ID);
  EXPECT_EQ(childID, sales->ID);
}

}  // namespace

// The grid editor and the query builder windows on a small project: what
// each kind shows, what OK writes and Cancel leaves, deletes that ask first,
// the order buttons against a header sort, and a query built from dropped
// tables taken into a view's code. Each window leaves a picture.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

#include "model/zDomain.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmGrid.h"
#include "ui/editors/frmQueryBuilder.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zMemoText.h"
#include "ui/editors/zQueryWorkArea.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "zEditorTestSupport.h"
#include "zGridTestSupport.h"
#include "zModelTestSupport.h"

namespace {

class GridEditorWindowTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  bool confirmBefore_ = false;

  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    undo_.Clear();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().UndoList = &undo_;
  }
  void SetUp() override {
    EditorUiTest::SetUp();
    confirmBefore_ = ProgramOptions().ConfirmDeletions;
    Open("full");
  }
  void TearDown() override {
    ProgramOptions().ConfirmDeletions = confirmBefore_;
    AppContext().ActiveProject = nullptr;
    AppContext().UndoList = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  TVELDataDictionary& Model() { return project_->DataDictionary; }
  std::string Newest() const { return undo_.Count() ? undo_.GetAction(0)->Description : std::string("(none)"); }
  bool Edit(TVELObjectType kind, int32_t id = -1, bool isNew = false) {
    return EditObjectsInGrid(&Model(), kind, id, isNew);
  }
  static TFormGrid& Form(QDialog& dialog) { return dynamic_cast<TFormGrid&>(dialog); }
  static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static QStringList TabTexts(const TFormGrid& form) {
    QStringList texts;
    for (int i = 0; i < form.PageControl->count(); ++i)
      if (form.PageControl->isTabVisible(i)) texts << form.PageControl->tabText(i);
    return texts;
  }
  static std::vector<std::string> RowNames(const TFormGrid& form) {
    std::vector<std::string> names;
    for (int row = 0; row < form.Grid->NodeCount(); ++row) names.push_back(form.Grid->Node(row)->Object->GetName());
    return names;
  }
};

TEST_F(GridEditorWindowTest, RulesAddOkWritesTheRowAndCancelAddsNothing) {
  const std::string before = Model().SaveToXML();
  bool openAfterNo = false;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.Grid->ButtonClick(form.Grid->AddButton);
    form.CodePanel->SetCode("CREATE RULE r AS ON INSERT");
    // A new row with work in it is not dropped without asking; No keeps the window.
    prompter_.Answer = mrNo;
    Click(form.bCancel);
    openAfterNo = form.isVisible();
    EXPECT_EQ(prompter_.Log.empty() ? std::string() : prompter_.Log.back(),
              "Confirm: Discard the new object \"Rules1\" and everything entered for it?");
    prompter_.Answer = mrYes;
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  EXPECT_FALSE(Edit(TVELObjectType::Rule));
  EXPECT_TRUE(openAfterNo);
  EXPECT_EQ(Model().SaveToXML(), before);
  EXPECT_EQ(undo_.Count(), 0);
  // A new row left as it was made goes without a question.
  const std::size_t asked = prompter_.Log.size();
  OnModal([](QDialog& dialog) {
    auto& form = Form(dialog);
    form.Grid->ButtonClick(form.Grid->AddButton);
    Click(form.bCancel);
  });
  EXPECT_FALSE(Edit(TVELObjectType::Rule));
  EXPECT_EQ(prompter_.Log.size(), asked);

  int32_t id = -1;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Rules"));
    EXPECT_EQ(form.objectName(), QStringLiteral("frmRules"));
    EXPECT_EQ(form.Grid->AddButton->toolTip(), QStringLiteral("Add rule (CTRL-Insert)"));
    EXPECT_TRUE(form.Grid->UpButton == nullptr || form.Grid->UpButton->isHidden());
    EXPECT_EQ(form.PageText(TFormGrid::pgGeneral), QStringLiteral("No object selected."));
    form.Grid->ButtonClick(form.Grid->AddButton);
    PumpEvents();
    TVELNamedObject* copy = form.Grid->GetFocusedObject();
    ASSERT_NE(copy, nullptr);
    id = copy->ID;
    EXPECT_EQ(copy->GetName(), "Rules1");
    EXPECT_TRUE(form.CodePanel->isVisible());
    EXPECT_TRUE(form.PageText(TFormGrid::pgGeneral).isEmpty());
    copy->SetPropertyValue("RuleType", "DELETE");
    // Typed into the panel and never left: OK still takes it.
    form.CodePanel->SetCode("CREATE RULE r AS ON DELETE");
    Screenshot(form);
    ExpectCaptionsFit(form);
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::Rule));
  auto* rule = dynamic_cast<TVELRule*>(Model().FindByID(id));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->GetName(), "Rules1");
  EXPECT_EQ(rule->RuleType, "DELETE");
  EXPECT_EQ(rule->Code, "CREATE RULE r AS ON DELETE");
  EXPECT_EQ(rule->PosNR, 0);
  EXPECT_EQ(Newest(), "edit rules");
}

TEST_F(GridEditorWindowTest, EscapeInACellEndsThatEditOnly) {
  AddTopObject<TVELDomain>(Model(), "Money");
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.Grid->setFocus();
    ExpectEscapeEndsOnlyTheCell(form, *form.Grid);
    Click(form.bOK);
  });
  Edit(TVELObjectType::Domain);
  ASSERT_NE(Model().FindByName("Money"), nullptr);
}

TEST_F(GridEditorWindowTest, DomainUsagePreviewAndDeleteThatAsksFirst) {
  ProgramOptions().ConfirmDeletions = true;
  auto* domain = AddTopObject<TVELDomain>(Model(), "D");
  domain->DataType->SetPropertyValue("DataType", "VARCHAR");
  domain->SetDefaultValue("'x'");
  TVELAttribute* code = Attr(AddNamedEntity(Model(), "Customer"), "Code", "VARCHAR");
  code->SetDomainID(domain->ID);
  code->SetDefaultValue("'x'");
  const int32_t domainID = domain->ID;

  // The default emptied in the properties, OK: the attribute follows.
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(TabTexts(form), (QStringList{"&1. General", "&2. Description", "&3. Note", "&4. Domain usage",
                                           "&5. Preview SQL", "&6. To do"}));
    form.PageControl->setCurrentIndex(TFormGrid::pgDomainUsage);
    ASSERT_EQ(form.lbDomainUsage->count(), 1);
    EXPECT_EQ(form.lbDomainUsage->item(0)->text(), QStringLiteral("Customer.Code"));
    form.PageControl->setCurrentIndex(TFormGrid::pgPreview);
    EXPECT_TRUE(form.PreviewPanel->GetCode().starts_with("CREATE DOMAIN \"D\" AS")) << form.PreviewPanel->GetCode();
    Screenshot(form);
    form.CurrentObject->SetPropertyValue("DefaultValue", "");
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::Domain, domainID));
  EXPECT_EQ(FindColumn(Model(), "Customer", "Code")->GetDefaultValue(), "");
  EXPECT_EQ(Newest(), "edit domain");
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(FindColumn(Model(), "Customer", "Code")->GetDefaultValue(), "'x'");

  // Delete: No keeps the row, Yes takes it; after OK the attribute has no domain.
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    prompter_.Answer = mrNo;
    form.Grid->ButtonClick(form.Grid->DeleteButton);
    EXPECT_EQ(form.Grid->NodeCount(), 1);
    prompter_.Answer = mrYes;
    form.Grid->ButtonClick(form.Grid->DeleteButton);
    EXPECT_EQ(form.Grid->NodeCount(), 0);
    EXPECT_EQ(form.PageText(TFormGrid::pgNote), QStringLiteral("No object selected."));
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::Domain));
  EXPECT_EQ(prompter_.Log.back(), "Confirm: Are you sure that you want to delete object \"D\"?");
  EXPECT_EQ(Model().FindDomainByName("D"), nullptr);
  EXPECT_EQ(FindColumn(Model(), "Customer", "Code")->GetDomainID(), -1);
}

TEST_F(GridEditorWindowTest, PagesAreNumberedOverTheVisibleOnesAndNamesAreChecked) {
  Open("poor");
  AddTopObject<TVELDomain>(Model(), "Money");
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(TabTexts(form),
              (QStringList{"&1. General", "&2. Description", "&3. Note", "&4. Domain usage", "&5. To do"}));
    EXPECT_EQ(form.Grid->ColumnCount(), 2) << "no schema column without schemas";
    TVELNamedObject* added = form.NewRowObject();
    EXPECT_EQ(ErrorOf([&] { form.Grid->OnBeforeChange(form.Grid, added, "ObjectName", "MONEY"); }),
              "Domain name \"MONEY\" is not unique.");
    // While Cancel is the active control nothing is checked.
    form.bCancel->setFocus();
    EXPECT_EQ(ErrorOf([&] { form.Grid->OnBeforeChange(form.Grid, added, "ObjectName", "MONEY"); }), "(no error)");
    Click(form.bCancel);
  });
  EXPECT_FALSE(Edit(TVELObjectType::Domain));
  EXPECT_EQ(Model().CountOfClass<TVELDomain>(), 1);
}

TEST_F(GridEditorWindowTest, SequenceOrderComesFromTheButtonsNotFromAHeaderSort) {
  project_->Settings.NameTemplates.SetValue("DEFAULTSCHEMANAME", "dbo");
  for (const char* name : {"B", "A"}) AddTopObject<TVELSequence>(Model(), name);
  Model().FindSequence("B")->PosNR = 0;
  Model().FindSequence("A")->PosNR = 1;
  std::string newName;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Generators"));
    EXPECT_EQ(form.Grid->Model().Captions.at(0), QStringLiteral("Generator name"));
    EXPECT_EQ(form.Grid->AddButton->toolTip(), QStringLiteral("Add Generator (CTRL-Insert)"));
    EXPECT_EQ(RowNames(form), (std::vector<std::string>{"B", "A"}));
    form.HeaderClick(0);
    EXPECT_EQ(RowNames(form), (std::vector<std::string>{"A", "B"})) << "the sort shows A first";
    form.Grid->SelectObject(form.Controller().Working().FindByName("B"));
    PumpEvents();
    form.Grid->ButtonClick(form.Grid->DownButton);  // B after A in the copies' order
    QTest::keyClick(form.Grid->View(), Qt::Key_Insert, Qt::ControlModifier);
    PumpEvents();
    TVELNamedObject* added = form.Grid->GetFocusedObject();
    ASSERT_NE(added, nullptr);
    newName = added->GetName();
    EXPECT_EQ(dynamic_cast<TVELDatabaseObject*>(added)->Schema, "dbo");
    Screenshot(form);
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::Sequence));
  EXPECT_EQ(Model().FindSequence("A")->PosNR, 0);
  EXPECT_EQ(Model().FindSequence("B")->PosNR, 1);
  auto* added = dynamic_cast<TVELSequence*>(Model().FindByName(newName));
  ASSERT_NE(added, nullptr) << newName;
  EXPECT_EQ(added->PosNR, 2);
  EXPECT_EQ(added->Schema, "dbo");
}

TEST_F(GridEditorWindowTest, PosTypedIntoAViewRowAndMemosLeftOpenAreWrittenOnOk) {
  for (const char* name : {"V1", "V2"}) AddTopObject<TVELView>(Model(), name);
  Model().FindByName("V1")->PosNR = 0;
  Model().FindByName("V2")->PosNR = 1;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    EXPECT_TRUE(form.CodePanel->Button2->isVisible());
    EXPECT_EQ(form.CodePanel->Button2->text(), QStringLiteral("Query builder..."));
    form.Grid->View()->setCurrentIndex(form.Grid->Model().index(1, 1));
    PumpEvents();
    ASSERT_NE(form.Grid->EditLink(), nullptr);
    auto* pos = qobject_cast<QLineEdit*>(form.Grid->EditLink()->Editor());
    ASSERT_NE(pos, nullptr);
    pos->setText(QStringLiteral("0"));
    SetMemoText(*form.memNote, "moved\r\nfirst");
    // Neither the cell nor the memo is left before OK.
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::View));
  EXPECT_EQ(Model().FindByName("V2")->PosNR, 0);
  EXPECT_EQ(Model().FindByName("V1")->PosNR, 1);
  EXPECT_EQ(dynamic_cast<TVELView*>(Model().FindByName("V2"))->Note, "moved\r\nfirst");
}

TEST_F(GridEditorWindowTest, DeleteKeepsTheHeaderSortAndFocusesTheNextRow) {
  int position = 0;
  for (const char* name : {"C", "A", "B"}) AddTopObject<TVELProcedure>(Model(), name)->PosNR = position++;
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    form.HeaderClick(0);
    EXPECT_EQ(RowNames(form), (std::vector<std::string>{"A", "B", "C"}));
    form.Grid->SelectObject(form.Controller().Working().FindByName("B"));
    PumpEvents();
    QTest::keyClick(form.Grid->View(), Qt::Key_Delete, Qt::ControlModifier);
    PumpEvents();
    EXPECT_EQ(RowNames(form), (std::vector<std::string>{"A", "C"}));
    ASSERT_NE(form.CurrentObject, nullptr);
    EXPECT_EQ(form.CurrentObject->GetName(), "C");
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::Procedure));
  EXPECT_EQ(Model().FindByName("B"), nullptr);
  EXPECT_EQ(Newest(), "edit procedure");
}

TEST_F(GridEditorWindowTest, NewFlagFocusesTheNewViewAndCancelLeavesNone) {
  OnModal([&](QDialog& dialog) {
    auto& form = Form(dialog);
    ASSERT_NE(form.CurrentObject, nullptr);
    EXPECT_EQ(form.CurrentObject->GetName(), "View1");
    EXPECT_EQ(form.CodePanel->GetCode(), "CREATE VIEW %viewname% AS\r\n");
    Click(form.bCancel);
  });
  EXPECT_FALSE(Edit(TVELObjectType::View, -1, true));
  EXPECT_EQ(Model().CountOfClass<TVELView>(), 0);
}

// ---------------------------------------------------------------- query builder

class QueryBuilderWindowTest : public GridEditorWindowTest {
protected:
  void SetUp() override {
    GridEditorWindowTest::SetUp();
    for (const char* schema : {"sales", "hr"}) {
      TVELEntity* orders = AddTopObject<TVELEntity>(Model(), "Orders", schema);
      Attr(orders, "id");
      Attr(orders, "cust");
    }
    TVELEntity* customer = AddTopObject<TVELEntity>(Model(), "Customer");
    Attr(customer, "id");
    Attr(customer, "name");
  }
  // What a drop of the list's current table does; QDrag::exec would run its
  // own loop.
  static void DropTable(TFormQueryBuilder& builder, int row) {
    builder.ListBox1->setCurrentRow(row);
    QMimeData data;
    data.setText(builder.ListBox1->item(row)->text());
    const QPoint at(20 + row * 10, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(builder.GSCQBWorkArea->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(builder.GSCQBWorkArea->viewport(), &drop);
  }
  static void BuildOrdersQuery(TFormQueryBuilder& builder) {
    DropTable(builder, 0);
    DropTable(builder, 2);
    builder.GSCQBWorkArea->AddLink({"sales.Orders", "cust", "Customer", "id"});
    builder.GSCQBWorkArea->AddField("sales.Orders", "id");
    builder.GSCQBWorkArea->AddField("Customer", "name");
  }
};

TEST_F(QueryBuilderWindowTest, QueryFromTwoTablesGoesIntoTheViewCodeAfterAs) {
  auto* view = AddTopObject<TVELView>(Model(), "V1");
  view->Code = "CREATE VIEW V1 AS SELECT 1";
  const int32_t viewID = view->ID;
  bool accept = false;
  OnModal([&](QDialog& dialog) {
    if (auto* builder = dynamic_cast<TFormQueryBuilder*>(&dialog)) {
      QStringList tables;
      for (int i = 0; i < builder->ListBox1->count(); ++i) tables << builder->ListBox1->item(i)->text();
      EXPECT_EQ(tables, (QStringList{"sales.Orders", "hr.Orders", "Customer"}));
      EXPECT_EQ(builder->EntityIDs.size(), 3u);
      EXPECT_TRUE(builder->bHelp->isHidden());
      BuildOrdersQuery(*builder);
      EXPECT_EQ(builder->GSCQBGrid->rowCount(), 2);
      EXPECT_EQ(builder->SQLCommand->toPlainText(),
                QStringLiteral("SELECT \"sales\".\"Orders\".\"id\", \"Customer\".\"name\"\n"
                               "FROM \"sales\".\"Orders\"\n"
                               "INNER JOIN \"Customer\" ON \"sales\".\"Orders\".\"cust\" = \"Customer\".\"id\""));
      // Taking a table out takes its links and rows with it.
      DropTable(*builder, 1);
      builder->GSCQBWorkArea->AddLink({"hr.Orders", "id", "sales.Orders", "id"});
      EXPECT_EQ(builder->GSCQBWorkArea->LinkCount(), 2);
      builder->GSCQBWorkArea->RemoveTable("hr.Orders");
      EXPECT_EQ(builder->GSCQBWorkArea->LinkCount(), 1);
      builder->CheckBox1->click();
      EXPECT_TRUE(builder->SQLCommand->toPlainText().contains(QStringLiteral("GROUP BY")));
      builder->CheckBox1->click();
      Screenshot(*builder);
      ExpectCaptionsFit(*builder);
      Click(accept ? builder->bOK : builder->bCancel);
      return;
    }
    auto& form = Form(dialog);
    form.CodePanel->Button2->click();
    Click(form.bOK);
  });
  EXPECT_TRUE(Edit(TVELObjectType::View, viewID));
  EXPECT_EQ(dynamic_cast<TVELView*>(Model().FindByID(viewID))->Code, "CREATE VIEW V1 AS SELECT 1")
      << "Cancel in the builder leaves the code";

  accept = true;
  EXPECT_TRUE(Edit(TVELObjectType::View, viewID));
  EXPECT_EQ(dynamic_cast<TVELView*>(Model().FindByID(viewID))->Code,
            "CREATE VIEW V1 AS\r\nSELECT \"sales\".\"Orders\".\"id\", \"Customer\".\"name\"\r\n"
            "FROM \"sales\".\"Orders\"\r\n"
            "INNER JOIN \"Customer\" ON \"sales\".\"Orders\".\"cust\" = \"Customer\".\"id\"");
  EXPECT_EQ(Newest(), "edit view");
}

TEST_F(QueryBuilderWindowTest, MouseLinksFieldsPicksThemAndClosesATable) {
  TFormQueryBuilder builder(nullptr);
  OnModal([](QDialog& dialog) {
    auto& shown = dynamic_cast<TFormQueryBuilder&>(dialog);
    DropTable(shown, 0);
    DropTable(shown, 2);
    TQueryWorkArea& area = *shown.GSCQBWorkArea;
    QWidget* viewport = area.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, area.FieldPoint("sales.Orders", "cust"));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, area.FieldPoint("Customer", "id"));
    ASSERT_EQ(area.LinkCount(), 1);
    EXPECT_EQ(area.Link(0).Field1, "cust");
    EXPECT_EQ(area.Link(0).Table2, "Customer");
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, area.FieldPoint("Customer", "name"));
    ASSERT_EQ(shown.GSCQBGrid->rowCount(), 1);
    EXPECT_EQ(shown.GSCQBGrid->item(0, qfField)->text(), QStringLiteral("name"));
    // Unticking the row's show box takes the field out of the select list.
    shown.GSCQBGrid->item(0, qfShow)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(shown.SQLCommand->toPlainText().startsWith(QStringLiteral("SELECT *")));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, area.ClosePoint("Customer"));
    EXPECT_EQ(area.LinkCount(), 0);
    EXPECT_EQ(area.Query.Tables.size(), 1u);
    EXPECT_EQ(shown.GSCQBGrid->rowCount(), 0);
    Click(shown.bOK);
  });
  EXPECT_EQ(RunModal(builder), mrOK);
  EXPECT_EQ(builder.SQLText(), "SELECT *\r\nFROM \"sales\".\"Orders\"");
}

TEST_F(QueryBuilderWindowTest, ModelWithoutEntitiesShowsAnEmptyList) {
  Open("full");
  TFormQueryBuilder builder(nullptr);
  OnModal([](QDialog& dialog) {
    auto& shown = dynamic_cast<TFormQueryBuilder&>(dialog);
    EXPECT_EQ(shown.ListBox1->count(), 0);
    EXPECT_EQ(shown.SQLCommand->toPlainText(), QStringLiteral("Click here to generate script"));
    Click(shown.bCancel);
  });
  EXPECT_EQ(RunModal(builder), mrCancel);
}

}  // namespace

// The generate dialog: the target it starts on, the options the generation
// target offers, the objects left out, and what OK stores in the project.
#include <QComboBox>
#include <QTest>

#include "model/zView.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framObjectsCheckListBox.h"
#include "ui/dialogs/frmGenerate.h"
#include "utils/zCommaText.h"
#include "zGenerationDialogsSupport.h"
#include "zModelTestSupport.h"

namespace {

// A test opens a project on some target, fills it and calls Run, which shows the real dialog and
// presses Generate. It then reads what was stored through Options() and Params() and what was said
// through Errors() and Questions().
class GenerateDialogTest : public GenerationDialogsTest {
protected:
  // Runs the dialog: act on it, then press Generate. The answer of the call
  // and whether the dialog stayed open.
  bool Run(const std::function<void(TFormGenerate&)>& act, bool* stayedOpen = nullptr) {
    OnModal([&](QDialog& d) {
      auto& form = dynamic_cast<TFormGenerate&>(d);
      act(form);
      QTest::mouseClick(form.bOK, Qt::LeftButton);
      // Read before the reject below, which would close the window and hide the fact that Generate
      // had been refused.
      if (stayedOpen) *stayedOpen = form.isVisible();
      // A refused Generate leaves the window open, and the modal call would not return without
      // this. It then answers false.
      if (form.isVisible()) form.reject();
    });
    return ShowGenerateDialog(project_->DataDictionary);
  }
  static void SetFile(TFormGenerate& form, const char* key, const QString& name) {
    auto* edit = dynamic_cast<QLineEdit*>(form.Frame->FindParameterControl(key));
    // An ASSERT only leaves this helper, not the test that called it, so a missing field is
    // reported and the test goes on.
    ASSERT_NE(edit, nullptr) << key;
    edit->setText(name);
  }
  // Both names are needed for a run that is meant to succeed, as an empty drop file alone makes OK
  // refuse.
  static void FillScriptFiles(TFormGenerate& form) {
    SetFile(form, "SQLCREATEFILE", "/tmp/a/create.sql");
    SetFile(form, "SQLDROPFILE", "/tmp/a/drop.sql");
  }
  void ChooseTarget(TFormGenerate& form, const std::string& id) {
    form.Frame->cbDatabaseType->setCurrentText(QString::fromStdString(catalogue_->GetTargetName(id)));
    // Called by hand, because a QComboBox emits activated for a user's choice and not for a text
    // set by code.
    form.Frame->cbDatabaseTypeClick();
  }
  static QTreeWidgetItem* Node(TFormGenerate& form, const QString& caption) {
    // Searches below the categories too and takes the first exact match. Without a match the
    // result is null.
    const auto found = form.CheckTree->tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  static std::vector<std::string> Categories(TFormGenerate& form) {
    std::vector<std::string> captions;
    for (int i = 0; i < form.CheckTree->tree->topLevelItemCount(); ++i)
      captions.push_back(form.CheckTree->tree->topLevelItem(i)->text(0).toStdString());
    return captions;
  }
  const TVELSettingsList& Options() const { return project_->Settings.GenDB_Options; }
  const TVELSettingsList& Params() const { return project_->Settings.GenDB_DBParams; }
  TStringList Questions() const {
    // Keeps the whole line, prefix included, unlike Errors(), which cuts off the seven characters
    // of "Error: ".
    TStringList questions;
    for (const std::string& line : prompter_.Log)
      if (line.rfind("Confirm: ", 0) == 0) questions.push_back(line);
    return questions;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const std::string& line : prompter_.Log)
      if (line.rfind("Error: ", 0) == 0) errors.push_back(line.substr(7));
    return errors;
  }
};

TEST_F(GenerateDialogTest, AModelOfOneTargetGeneratesForIt) {
  OpenProject("sqlite3");
  AddEntity("Orders", 10);
  AddTopObject<TVELView>(project_->DataDictionary, "Totals");
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    EXPECT_EQ(form.windowTitle(), "Generate database");
    // The model is tied to one target, so there is nothing to choose and the box is locked on it.
    EXPECT_FALSE(form.Frame->cbDatabaseType->isEnabled());
    EXPECT_EQ(form.Frame->cbDatabaseType->currentText(), "SQLite 3");
    ExpectCaptionsFit(form);
    Screenshot(form, "general");
    form.PageControl->setCurrentWidget(form.tsOptions);
    EXPECT_TRUE(form.Inspector->IsItemVisible("EXCLUDEHEADER"));
    Screenshot(form, "options");
    form.PageControl->setCurrentWidget(form.tsConditional);
    Screenshot(form, "conditional");
    form.PageControl->setCurrentWidget(form.tsSelection);
    EXPECT_EQ(Categories(form), (std::vector<std::string>{"Tables", "Views"}));
    Screenshot(form, "selection");
    FillScriptFiles(form);
  }));
  EXPECT_EQ(Params().GetValue("DBID"), "sqlite3");
  EXPECT_EQ(Params().GetValue("SQLCREATEFILE"), "/tmp/a/create.sql");
  // The archive box was left alone, and OK stores that as an explicit "0".
  EXPECT_EQ(Options().GetValue("ARCHIVEMODEL"), "0");
}

TEST_F(GenerateDialogTest, OptionsFollowTheGenerationTarget) {
  // A target without comments and of a file type: neither the general
  // options nor the script header; a stored value of theirs is emptied.
  OpenProject("poor");
  AddEntity("Orders", 10);
  // Both options are stored before the dialog opens, one that this target does not offer and one
  // that it does, to see which of them survives OK.
  project_->Settings.GenDB_Options.SetValue("EXCLUDEHEADER", "1");
  project_->Settings.GenDB_Options.SetValue("DONOTUSEDEFAULTS", "1");
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    form.PageControl->setCurrentWidget(form.tsOptions);
    EXPECT_FALSE(form.Inspector->HasVisibleItems("General options"));
    EXPECT_FALSE(form.Inspector->IsItemVisible("EXCLUDEHEADER"));
    EXPECT_TRUE(form.Inspector->IsItemVisible("DONOTUSEDEFAULTS"));
  }));
  EXPECT_EQ(Options().GetValue("EXCLUDEHEADER"), "");
  // The key itself stays in the list with an empty value. GetValue alone could not be relied on to
  // show the difference from a key that was removed.
  EXPECT_GE(Options().IndexOf("EXCLUDEHEADER"), 0);
  EXPECT_EQ(Options().GetValue("DONOTUSEDEFAULTS"), "1");
}

TEST_F(GenerateDialogTest, ADatabaseIndependentModelChoosesItsTarget) {
  OpenProject("dbindependent");
  AddEntity("Orders", 10);
  // A target this machine lacks is passed over, not a failure.
  project_->Settings.GenDB_DBParams.AddText("DBID=informix14;SQLCREATEFILE=a.sql");
  // The start target offers this option and "poor" does not, so its "1" must be emptied once the
  // target is changed in the dialog.
  project_->Settings.GenDB_Options.SetValue("DONOTUSETRIGGERS", "1");
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    EXPECT_TRUE(form.Frame->cbDatabaseType->isEnabled());
    // The stored target cannot be used here, so the dialog starts on this one instead, without an
    // error.
    EXPECT_EQ(form.Frame->DbId(), "oracle11");
    form.PageControl->setCurrentWidget(form.tsOptions);
    EXPECT_TRUE(form.Inspector->IsItemVisible("DONOTUSETRIGGERS"));
    form.PageControl->setCurrentWidget(form.tsGeneral);
    ChooseTarget(form, "poor");
    form.PageControl->setCurrentWidget(form.tsOptions);
    EXPECT_FALSE(form.Inspector->IsItemVisible("DONOTUSETRIGGERS"));
  }));
  EXPECT_EQ(Params().GetValue("DBID"), "poor");
  EXPECT_EQ(Options().GetValue("DONOTUSETRIGGERS"), "");
  // The model keeps its own target.
  EXPECT_EQ(project_->DataDictionary.GetTargetDBMSId(), "dbindependent");
}

TEST_F(GenerateDialogTest, ObjectsLeftOutAreKeptByKey) {
  OpenProject("sqlite3");
  TVELEntity* lines = AddEntity("Order Lines", 10);
  TVELEntity* orders = AddEntity("Orders", 200);
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    form.PageControl->setCurrentWidget(form.tsSelection);
    QTreeWidgetItem* node = Node(form, "Order Lines");
    ASSERT_NE(node, nullptr);
    node->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Node(form, "Tables")->checkState(0), Qt::PartiallyChecked);
    FillScriptFiles(form);
  }));
  // The key is the kind, a colon and the name. The quotes come from the comma text form, where an
  // entry with a space has to be quoted.
  EXPECT_EQ(Options().GetValue("UNSELECTEDOBJECTS"), "\"ENT:Order Lines\"");
  EXPECT_EQ(Params().GetValue("DBID"), "sqlite3");
  EXPECT_FALSE(lines->Selected);
  EXPECT_TRUE(orders->Selected);

  // OK without visiting the Selection page keeps the earlier choice.
  lines->Selected = true;
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    FillScriptFiles(form);
    // The tree is filled on the first visit to its page. Here it stays empty, and OK must not take
    // an empty tree to mean that everything is selected.
    EXPECT_FALSE(form.CheckTree->IsFilled());
  }));
  EXPECT_EQ(Options().GetValue("UNSELECTEDOBJECTS"), "\"ENT:Order Lines\"");
  EXPECT_FALSE(lines->Selected);
  EXPECT_TRUE(orders->Selected);

  // The tree shows the kept choice when it is filled later.
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    form.PageControl->setCurrentWidget(form.tsSelection);
    EXPECT_EQ(Node(form, "Order Lines")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Node(form, "Orders")->checkState(0), Qt::Checked);
    FillScriptFiles(form);
  }));
}

TEST_F(GenerateDialogTest, NothingToGenerateKeepsTheDialogOpen) {
  // An empty model; then tables all left out while a relationship stays,
  // which the tree does not list.
  OpenProject("sqlite3");
  bool stayedOpen = false;
  // The files are filled in, so the empty model is the one reason left for the refusal.
  EXPECT_FALSE(Run([&](TFormGenerate& form) { FillScriptFiles(form); }, &stayedOpen));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"No objects to generate selected."}));

  // A relationship has no node in the tree, so unchecking everything does not reach it. It still
  // counts as something to generate, and the run below succeeds with both tables left out.
  AddRelationship(AddEntity("Orders", 10), AddEntity("Lines", 200));
  prompter_.Log.clear();
  EXPECT_TRUE(Run(
      [&](TFormGenerate& form) {
        form.PageControl->setCurrentWidget(form.tsSelection);
        QTest::mouseClick(form.sbUncheckAll, Qt::LeftButton);
        FillScriptFiles(form);
      },
      &stayedOpen));
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Parsed before comparing, so the quoting does not matter. The two tables are created as
  // arguments of one call, whose order C++ leaves open, yet the stored list has them by name.
  EXPECT_EQ(ParseCommaText(Options().GetValue("UNSELECTEDOBJECTS")), (TStringList{"ENT:Lines", "ENT:Orders"}));

  // A parameter error is raised on OK too.
  prompter_.Log.clear();
  EXPECT_FALSE(Run(
      [&](TFormGenerate& form) {
        SetFile(form, "SQLCREATEFILE", "x.sql");
        SetFile(form, "SQLDROPFILE", "");
      },
      &stayedOpen));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"SQL drop file is required."}));
}

// An error in an object the run creates stops the run before it writes
// anything, so no Yes is offered that would write nothing: the window says
// why and stays open for another choice.
TEST_F(GenerateDialogTest, AnErrorThatStopsTheRunIsToldAndTheWindowStaysOpen) {
  OpenProject("sqlite3");
  TVELEntity* orders = AddEntity("Orders", 10);
  AddEntity("Lines", 200);
  // An attribute with an empty name is an error for the model check. It shows in the message as
  // "Orders." with nothing after the dot.
  AddTypedAttribute(*orders, "", "INTEGER");

  bool stayedOpen = false;
  // The prompter is ready to say Yes, so a question would have been agreed to. The empty list of
  // questions shows that none was asked.
  prompter_.Answer = mrYes;
  EXPECT_FALSE(Run([&](TFormGenerate& form) { FillScriptFiles(form); }, &stayedOpen));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Questions(), TStringList{});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"No script was written: the model check finds errors in the objects "
                                                "it would create.\r\nOrders.: Attribute name may not be empty."}));

  // The table left out of the generation, its error is no concern of the run.
  prompter_.Log.clear();
  // Now the answer would be No. The run succeeds all the same, so it did not hang on a question.
  prompter_.Answer = mrNo;
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    form.PageControl->setCurrentWidget(form.tsSelection);
    // Only the faulty table is left out; Lines remains, so there is still something to generate.
    Node(form, "Orders")->setCheckState(0, Qt::Unchecked);
    FillScriptFiles(form);
  }));
  EXPECT_EQ(Questions(), TStringList{});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(GenerateDialogTest, TheSelectionButtonsCheckNodes) {
  OpenProject("sqlite3");
  AddEntity("Orders", 10);
  TVELEntity* lines = AddEntity("Lines", 200);
  AddTopObject<TVELView>(project_->DataDictionary, "Totals");
  // A diagram that shows only the lines.
  TVELDiagram* sub = project_->Diagrams.AddDiagram();
  // The second diagram gets a shape for Lines and none for Orders or the view, and it is made the
  // active one.
  sub->CreateShape(lines);
  AppContext().ActiveDiagram = sub;
  auto states = [](TFormGenerate& form) {
    std::vector<std::pair<std::string, Qt::CheckState>> result;
    for (const char* caption : {"Tables", "Lines", "Orders", "Views", "Totals"})
      result.emplace_back(caption, Node(form, caption)->checkState(0));
    return result;
  };
  using S = std::vector<std::pair<std::string, Qt::CheckState>>;
  Run([&](TFormGenerate& form) {
    form.PageControl->setCurrentWidget(form.tsSelection);
    // Lines is checked because the active diagram shows it. Its category is half checked as Orders
    // is not, and the view's category stays empty.
    QTest::mouseClick(form.sbCheckAllInActiveDiagram, Qt::LeftButton);
    EXPECT_EQ(states(form), (S{{"Tables", Qt::PartiallyChecked},
                               {"Lines", Qt::Checked},
                               {"Orders", Qt::Unchecked},
                               {"Views", Qt::Unchecked},
                               {"Totals", Qt::Unchecked}}));
    // Everything is cleared first, so that the states after Check all come from that button and
    // not from the one before.
    QTest::mouseClick(form.sbUncheckAll, Qt::LeftButton);
    QTest::mouseClick(form.sbCheckAll, Qt::LeftButton);
    EXPECT_EQ(states(form), (S{{"Tables", Qt::Checked},
                               {"Lines", Qt::Checked},
                               {"Orders", Qt::Checked},
                               {"Views", Qt::Checked},
                               {"Totals", Qt::Checked}}));
    form.reject();
  });
}

TEST_F(GenerateDialogTest, DirectivesAndArchiving) {
  OpenProject("sqlite3");
  AddEntity("Orders", 10);
  project_->Settings.GenerationDirectives = {"d1", "d2", "d3", "d4", "d5", "d6"};
  project_->Settings.GenDB_Options.SetValue("GENERATIONDIRECTIVE", "d2");
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    EXPECT_EQ(form.cbDirective->currentText(), "d2");
    EXPECT_EQ(form.cbDirective->count(), 6);
    // A text that is not in the list. It is stored as the chosen directive and also put at the
    // front of the project's list, which grows from six to seven and drops nothing.
    form.cbDirective->setEditText("TEST");
    EXPECT_TRUE(form.cbArchiveModel->isVisible());
    form.cbArchiveModel->setChecked(true);
    FillScriptFiles(form);
  }));
  EXPECT_EQ(Options().GetValue("GENERATIONDIRECTIVE"), "TEST");
  EXPECT_EQ(project_->Settings.GenerationDirectives, (TStringList{"TEST", "d1", "d2", "d3", "d4", "d5", "d6"}));
  EXPECT_EQ(Options().GetValue("ARCHIVEMODEL"), "1");

  // A repository project is never archived by a generation.
  project_->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  EXPECT_TRUE(Run([&](TFormGenerate& form) {
    EXPECT_FALSE(form.cbArchiveModel->isVisible());
    // Checked although the box is hidden, so the stored "0" shows that the project's kind decides
    // and not the state of the box.
    form.cbArchiveModel->setChecked(true);
    FillScriptFiles(form);
  }));
  EXPECT_EQ(Options().GetValue("ARCHIVEMODEL"), "0");

  // Cancel leaves the settings as they were.
  const std::string before = project_->Settings.SaveToText();
  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormGenerate&>(d);
    form.cbDirective->setEditText("other");
    form.reject();
  });
  EXPECT_FALSE(ShowGenerateDialog(project_->DataDictionary));
  EXPECT_EQ(project_->Settings.SaveToText(), before);
}

}  // namespace

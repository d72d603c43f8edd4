// The versions window: copies archived, deleted and relabelled, and a switch
// that saves the edits first.
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "project/zVersions.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/dialogs/framCompareVersions.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "compare/zDifferences.h"
#include "ui/dialogs/frmComparisonSummary.h"
#include "ui/dialogs/frmVersions.h"
#include "ui/dialogs/zDifferencesView.h"
#include "targets/zDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "utils/zCaseFold.h"
#include "zModelTestSupport.h"
#include <QClipboard>
#include <QGuiApplication>
#include "ui/controls/crovanectrlsLabeled.h"
#include "utils/zQtText.h"
#include "utils/zAppOptions.h"
#include "zGridTestSupport.h"
#include "zProjectDialogsSupport.h"

namespace {

class VersionsWindowTest : public ProjectDialogsTest {
protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    OpenProject("full");
    AddEntity("Customer", 10);
    project_->ArchiveCurrentModel(0, "One", "");
    project_->ArchiveCurrentModel(0, "Two", "");
    project_->ArchiveCurrentModel(1, "Imported", "");
    ProgramOptions().ConfirmDeletions = true;
  }
  void TearDown() override {
    ProgramOptions().ConfirmDeletions = false;
    ProjectDialogsTest::TearDown();
  }
  static void Focus(TFormVersions& form, int row) {
    form.Grid->SelectObject(form.Editing().Copy(row));
    form.Grid->CancelEditing();
  }
  // The versions window starts the comparison and closes; the options
  // compare the archived version of the label with the current model.
  static bool CompareWithCurrent(QDialog& dialog, const QString& label, std::string* optionsTitle) {
    if (auto* versions = dynamic_cast<TFormVersions*>(&dialog)) {
      QTest::mouseClick(versions->bCompare, Qt::LeftButton);
      versions->reject();
      return true;
    }
    auto* options = dynamic_cast<TFormCompareOptions*>(&dialog);
    if (options == nullptr) return false;
    if (optionsTitle != nullptr) *optionsTitle = FromQString(options->windowTitle());
    EXPECT_FALSE(options->FrameVersions->pnlDatabaseType->isVisible());
    options->FrameVersions->cbFromVersion->setCurrentIndex(options->FrameVersions->cbFromVersion->findText(label));
    options->FrameVersions->cbToVersion->setCurrentIndex(0);
    QTest::mouseClick(options->bOK, Qt::LeftButton);
    return true;
  }
  std::string Today() {
    const TVELDateTime now = NowLocal();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.Year, now.Month, now.Day);
    return date;
  }
};

TEST_F(VersionsWindowTest, ArchivedCopiesAndDeletionsReachTheProjectOnlyWhenSaved) {
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormVersions&>(dialog);
    EXPECT_FALSE(form.gbComments->isVisible());
    QTest::mouseClick(form.bArchive, Qt::LeftButton);
    QTest::mouseClick(form.bArchive, Qt::LeftButton);
    ASSERT_EQ(form.Editing().Copies.Count(), 5);
    EXPECT_EQ(form.Editing().Copy(3)->VersionLabel, "Version " + Today());
    EXPECT_EQ(form.Editing().Copy(4)->VersionLabel, "Version " + Today() + " 1");
    EXPECT_EQ(form.Editing().Copy(3)->VersionNumber, "4");
    EXPECT_EQ(form.Editing().Copy(4)->VersionNumber, "5");
    Focus(form, 1);
    EXPECT_TRUE(form.gbComments->isVisible());
    prompter_.Answer = mrNo;
    QTest::mouseClick(form.bDeleteVersion, Qt::LeftButton);
    EXPECT_EQ(form.Editing().Copies.Count(), 5);
    prompter_.Answer = mrYes;
    QTest::mouseClick(form.bDeleteVersion, Qt::LeftButton);
    EXPECT_EQ(form.Editing().Copies.Count(), 4);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_EQ(ShowVersions(), "");
  EXPECT_EQ(prompter_.Log.front(), "Confirm: Are you sure that you want to delete version with number \"2\"?");
  EXPECT_TRUE(project_->Versions.FindByNumber("2")->Deleted);
  TVELDataDictionary loaded;
  project_->LoadVersionInto("5", loaded);
  EXPECT_NE(loaded.FindEntity("Customer"), nullptr);

  // Reopened: the deleted version is gone; a deletion cancelled keeps it.
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormVersions&>(dialog);
    EXPECT_EQ(form.Editing().Copies.Count(), 4);
    Focus(form, 0);
    QTest::mouseClick(form.bDeleteVersion, Qt::LeftButton);
    form.reject();
  });
  EXPECT_EQ(ShowVersions(), "");
  EXPECT_FALSE(project_->Versions.FindByNumber("1")->Deleted);
}

TEST_F(VersionsWindowTest, AnEmptyLabelIsRefusedAndASwitchSavesTheEditsFirst) {
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormVersions&>(dialog);
    QTest::mouseClick(form.bSwitch, Qt::LeftButton);
    Focus(form, 2);
    QTest::mouseClick(form.bSwitch, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log.size(), 2u);

    Focus(form, 1);
    form.Grid->View()->setCurrentIndex(form.Grid->Model().index(1, 1));
    form.Grid->DoEdit();
    ASSERT_NE(form.Grid->EditLink(), nullptr);
    auto* editor = qobject_cast<QLineEdit*>(form.Grid->EditLink()->Editor());
    ASSERT_NE(editor, nullptr);
    editor->setText("");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    editor->setText("Second");

    Focus(form, 0);
    prompter_.Answer = mrNo;
    QTest::mouseClick(form.bSwitch, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    prompter_.Answer = mrYes;
    QTest::mouseClick(form.bSwitch, Qt::LeftButton);
    if (form.isVisible()) form.reject();
  });
  EXPECT_EQ(ShowVersions(), "1");
  ASSERT_GE(prompter_.Log.size(), 4u);
  EXPECT_EQ(prompter_.Log[0], "Error: No version to switch to selected.");
  EXPECT_EQ(prompter_.Log[1],
            "Error: You can only switch to versions which contain data dictionary and diagrams information. The "
            "selected version is not such a version.");
  EXPECT_EQ(prompter_.Log[2], "Error: Version label may not be empty.");
  EXPECT_EQ(prompter_.Log[3],
            "Confirm: You're about to switch to version with number \"1\". All changes made in this dialog will be "
            "saved and the selected version will be \"opened\" in the diagram window. Continue?");
  EXPECT_EQ(project_->Versions.GetVersionLabel("2"), "Second");
}

}  // namespace

namespace {

// Escape in a label cell drops the typing and keeps the window with its
// unsaved archive; Escape with no cell open closes it without saving.
TEST_F(VersionsWindowTest, EscapeInALabelCellEndsThatEditAndOnlyThenClosesUnsaved) {
  bool openAfterCellEscape = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormVersions&>(dialog);
    QTest::mouseClick(form.bArchive, Qt::LeftButton);
    ASSERT_EQ(form.Editing().Copies.Count(), 4);
    Focus(form, 1);
    form.Grid->setFocus();
    form.Grid->View()->setCurrentIndex(form.Grid->Model().index(1, 1));
    ExpectEscapeEndsOnlyTheCell(form, *form.Grid);
    openAfterCellEscape = form.isVisible();
    EXPECT_EQ(form.Editing().Copies.Count(), 4);
    QTest::keyClick(form.Grid->EditLink()->Editor(), Qt::Key_Escape);
    PumpEvents();
    ASSERT_EQ(form.Grid->EditLink(), nullptr);
    QTest::keyClick(form.Grid->View(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(ShowVersions(), "");
  EXPECT_TRUE(openAfterCellEscape);
  EXPECT_EQ(project_->Versions.GetVersionLabel("2"), "Two");
  EXPECT_EQ(project_->Versions.FindByNumber("4"), nullptr);
}

TEST_F(VersionsWindowTest, CompareNamesBothSidesAndSumsUpAfterTheResultsAppear) {
  std::string title, captions;
  int differences = -1;
  bool identicalDown = false;
  OnModal([&](QDialog& dialog) {
    if (CompareWithCurrent(dialog, "One", &title)) return;
    if (auto* results = dynamic_cast<TFormCompareDifferences*>(&dialog)) {
      captions = results->Panel->GetSourceCaption() + "|" + results->Panel->GetDestinationCaption();
      EXPECT_EQ(results->bOK->text(), "&Close");
      EXPECT_FALSE(results->bCancel->isVisible());
      identicalDown = results->Panel->ResultsGrid()->GetFilterButton(0)->Down();
      Screenshot(*results);
      results->accept();
    } else if (auto* summary = dynamic_cast<TFormComparisonSummary*>(&dialog)) {
      differences = summary->DifferentCount + summary->LeftOnlyCount + summary->RightOnlyCount;
      EXPECT_NE(dynamic_cast<TFormCompareDifferences*>(summary->parentWidget()), nullptr);
      dialog.accept();
      // The results window was still being shown when the summary came up.
      if (summary->parentWidget() != nullptr) summary->parentWidget()->activateWindow();
    } else {
      dialog.reject();
    }
  });
  ShowVersions();
  EXPECT_EQ(title, "Compare archived models");
  EXPECT_EQ(captions, "Found in Current version of data model|Found in One");
  ASSERT_GE(differences, 0) << "no summary";
  // "One" is an unchanged copy of the current model: only identical objects,
  // shown from the start.
  EXPECT_EQ(differences, 0);
  EXPECT_TRUE(identicalDown);
}

}  // namespace

namespace {

TEST_F(VersionsWindowTest, ExportEscapesTheNamesOpensThePageAndARefusedOverwriteWritesNothing) {
  TVELDifferences differences;
  TFormCompareDifferences form(nullptr, differences, "A<b & \"c\"", "Current version of data model");
  const std::string file = dir_ + "/differences.html";
  OnModal([&](QDialog& dialog) {
    auto& chooser = dynamic_cast<QFileDialog&>(dialog);
    chooser.selectFile(QString::fromStdString(file));
    static_cast<QDialog&>(chooser).accept();
  });
  TUrlRecorder opened({QStringLiteral("file")});
  prompter_.Answer = mrYes;
  form.ExportClick();
  const std::string page = ReadBytes(file);
  EXPECT_NE(page.find("A&lt;b &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_EQ(page.find("A<b &"), std::string::npos);
  ASSERT_EQ(opened.Opened.size(), 1);
  EXPECT_EQ(opened.Opened[0].scheme(), "file");
  EXPECT_EQ(opened.Opened[0].fileName(), "differences.html");

  WriteBytes(file, "kept");
  prompter_.Log.clear();
  prompter_.Answer = mrNo;
  form.ExportClick();
  EXPECT_EQ(ReadBytes(file), "kept");
  EXPECT_EQ(prompter_.Log.size(), 1u) << JoinStrings(prompter_.Log, "|");
}

}  // namespace

namespace {

// Widgets need the application the window tests make.
using ComparedKindFilters = UiTest;

TEST_F(ComparedKindFilters, AKindHasItsButtonWhereEitherTargetKnowsIt) {
  TVELDifferencesPanel panel;
  panel.SetImages(&DifferenceImages());
  TVELDifferencesGrid& grid = *panel.ResultsGrid();
  TVELDatabaseSettings views, sequencesAndProcedures;
  views.enableviews = true;
  sequencesAndProcedures.enablesequences = true;
  sequencesAndProcedures.enableprocedures = true;
  struct Case {
    const char* name;
    const TVELDatabaseSettings* one;
    const TVELDatabaseSettings* other;
    bool views, procedures, sequences;
  };
  const Case cases[] = {
      {"no targets", nullptr, nullptr, false, false, false},
      {"views on one side", &views, nullptr, true, false, false},
      {"the others on the other side", nullptr, &sequencesAndProcedures, false, true, true},
      {"both", &views, &sequencesAndProcedures, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowComparedKindFilters(grid, c.one, c.other);
    EXPECT_EQ(!grid.GetFilterButton(5)->isHidden(), c.views);
    EXPECT_EQ(!grid.GetFilterButton(6)->isHidden(), c.procedures);
    EXPECT_EQ(!grid.GetFilterButton(8)->isHidden(), c.sequences);
    EXPECT_FALSE(grid.GetFilterButton(7)->isHidden());
  }
}

}  // namespace

namespace {

// An archived copy whose one column has since changed length: the entity is
// the one changed object, identical ones are filtered out, and its detail
// lines copy without marks.
TEST_F(VersionsWindowTest, OneChangedColumnIsOneChangedEntityAndItsLinesCopyWithoutMarks) {
  TVELAttribute* name = Attr(project_->DataDictionary.FindEntity("Customer"), "name", "VARCHAR");
  name->DataType->SetLength("20");
  project_->ArchiveCurrentModel(0, "Before", "");
  name->DataType->SetLength("40");
  std::string rawLines, copied;
  int changed = -1, others = -1;
  bool identicalDown = true;
  OnModal([&](QDialog& dialog) {
    if (CompareWithCurrent(dialog, "Before", nullptr)) return;
    if (auto* results = dynamic_cast<TFormCompareDifferences*>(&dialog)) {
      identicalDown = results->Panel->ResultsGrid()->GetFilterButton(0)->Down();
      TVELDifferencesDetailsGrid& left = *results->Panel->LeftDetailsGrid();
      for (int i = 0; i < left.NodeCount(); ++i) rawLines += left.DoGetText(left.Node(i), 0) + "\n";
      ASSERT_FALSE(left.View()->actions().isEmpty());
      QGuiApplication::clipboard()->clear();
      left.View()->actions().front()->trigger();
      copied = FromQString(QGuiApplication::clipboard()->text());
      results->accept();
    } else if (auto* summary = dynamic_cast<TFormComparisonSummary*>(&dialog)) {
      changed = summary->DifferentCount;
      others = summary->LeftOnlyCount + summary->RightOnlyCount;
      dialog.accept();
      if (summary->parentWidget() != nullptr) summary->parentWidget()->activateWindow();
    } else {
      dialog.reject();
    }
  });
  ShowVersions();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(others, 0);
  EXPECT_FALSE(identicalDown);
  // The changed length is marked in the grid, and the copy is the same lines without the marks.
  EXPECT_NE(UpperCase(rawLines).find("<BOLD>"), std::string::npos) << rawLines;
  EXPECT_NE(copied.find("40"), std::string::npos) << copied;
  EXPECT_EQ(UpperCase(copied).find("BOLD>"), std::string::npos) << copied;
}

}  // namespace

// The application options dialog and the about box.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <tuple>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmOptions.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zFileUtils.h"
#include "zUiTestSupport.h"

namespace {

// The options in memory are the program's; each test starts from and puts
// back what it found.
class OptionsDialogTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    options_ = AppContext().Options;
    relationships_ = AppContext().Relationships;
    program_ = ProgramOptions();
    packages_ = AppContext().PackagesBaseFolder;
  }
  void TearDown() override {
    AppContext().Options = options_;
    AppContext().Relationships = relationships_;
    ProgramOptions() = program_;
    AppContext().PackagesBaseFolder = packages_;
    UiTest::TearDown();
  }
  static void Type(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
  }
  void ClickOK(TFormOptions& form) { QTest::mouseClick(form.bOK, Qt::LeftButton); }

  TVELApplicationOptions options_;
  TVELRelationshipSettings relationships_;
  TVELProgramOptions program_;
  std::filesystem::path packages_;
};

}  // namespace

TEST_F(OptionsDialogTest, GridSizeAndTemplateAreCheckedBeforeAnythingIsStored) {
  struct TCase {
    const char* grid;
    const char* fkTemplate;
    const char* message;  // empty: accepted
    const char* focused;
  };
  const TCase cases[] = {
      {"10", "%columnname%", "", ""},
      {"200", "%columnname%", "", ""},
      {"9", "%columnname%", "Minimum grid size is 10.", "eGridSize"},
      {"201", "%columnname%", "Maximum grid size is 200.", "eGridSize"},
      {"40", "   ", "Foreign key column name template: may not be empty.", "eFKColumnNameTemplate"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " / '" + c.fkTemplate + "'");
    AppContext().Options.GridSize = 30;
    AppContext().Options.DisplayGrid = false;
    AppContext().Relationships.FKAttributeNameTemplate = "%columnname%";
    prompter_.Log.clear();
    TFormOptions form(main_.get());
    ShowActive(form);
    form.chDisplayGrid->setChecked(true);
    Type(form.eGridSize, c.grid);
    form.PageControl->setCurrentIndex(2);
    Type(form.eFKColumnNameTemplate, c.fkTemplate);
    form.PageControl->setCurrentIndex(0);
    ClickOK(form);
    if (*c.message == 0) {
      EXPECT_EQ(form.result(), mrOK);
      EXPECT_TRUE(prompter_.Log.empty());
      EXPECT_EQ(AppContext().Options.GridSize, std::stoi(c.grid));
    } else {
      EXPECT_TRUE(form.isVisible());
      ASSERT_EQ(prompter_.Log.size(), 1u);
      EXPECT_EQ(prompter_.Log[0], std::string("Error: ") + c.message);
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focused);
      EXPECT_EQ(AppContext().Options.GridSize, 30);
      EXPECT_FALSE(AppContext().Options.DisplayGrid);
      form.done(mrCancel);
    }
  }
}

// OK writes the options to the settings file at once, so that a crash
// later in the session keeps them; Cancel writes nothing.
TEST_F(OptionsDialogTest, OkWritesTheOptionsAtOnceAndCancelWritesNothing) {
  ProgramOptions().FirstRun = false;
  AppContext().Options.GridSize = 30;
  auto written = [this] {
    return std::filesystem::exists(SettingsFile()) ? ReadFileBytes(SettingsFile()) : std::string();
  };
  {
    TFormOptions form(main_.get());
    ShowActive(form);
    form.chDisplayGrid->setChecked(true);
    Type(form.eGridSize, "40");
    form.done(mrCancel);
  }
  EXPECT_EQ(written().find("gridsize="), std::string::npos) << written();
  {
    TFormOptions form(main_.get());
    ShowActive(form);
    form.chDisplayGrid->setChecked(true);
    Type(form.eGridSize, "40");
    ClickOK(form);
    ASSERT_EQ(form.result(), mrOK);
  }
  EXPECT_NE(written().find("\\Options\\gridsize=40"), std::string::npos) << written();
}

TEST_F(OptionsDialogTest, FoldersTemplateAndFontAreStoredAsTheBoxesSay) {
  struct TCase {
    const char* typed;
    const char* stored;
  };
  const TCase folders[] = {{"/tmp/x", "/tmp/x/"}, {"/tmp/x/", "/tmp/x/"}, {"", ""}};
  for (const TCase& c : folders) {
    SCOPED_TRACE(c.typed);
    TFormOptions form(main_.get());
    ShowActive(form);
    form.PageControl->setCurrentIndex(1);
    Type(form.eDataDirectory, c.typed);
    Type(form.ePackagesDirectory, c.typed);
    Type(form.eLogFilesDirectory, "/var/log/varlo");
    form.PageControl->setCurrentIndex(2);
    Type(form.eFKColumnNameTemplate, " %columnname% ");
    form.PageControl->setCurrentIndex(0);
    form.chUseDefaultFont->setChecked(true);
    ClickOK(form);
    ASSERT_EQ(form.result(), mrOK);
    EXPECT_EQ(ProgramOptions().DataDirectory.string(), c.stored);
    EXPECT_EQ(ProgramOptions().PackagesDirectory.string(), c.stored);
    EXPECT_EQ(AppContext().PackagesBaseFolder.string(), c.stored);
    EXPECT_EQ(ProgramOptions().LogFilesDirectory.string(), "/var/log/varlo/");
    EXPECT_EQ(AppContext().Relationships.FKAttributeNameTemplate, " %columnname% ");
    EXPECT_FALSE(ProgramOptions().UseAppFont);
  }
}

TEST_F(OptionsDialogTest, AnUncheckedGridDisablesItsControlsButKeepsTheirValues) {
  AppContext().Options.DisplayGrid = true;
  AppContext().Options.SnapToGrid = true;
  AppContext().Options.GridSize = 50;
  ProgramOptions().UseAppFont = true;
  TFormOptions form(main_.get());
  ShowActive(form);
  EXPECT_TRUE(form.chSnapToGrid->isEnabled());
  EXPECT_TRUE(form.eCustomAppFont->isEnabled());
  QTest::mouseClick(form.chDisplayGrid, Qt::LeftButton, {}, QPoint(5, form.chDisplayGrid->height() / 2));
  EXPECT_FALSE(form.chDisplayGrid->isChecked());
  EXPECT_FALSE(form.chSnapToGrid->isEnabled());
  EXPECT_FALSE(form.eGridSize->isEnabled());
  form.chUseDefaultFont->setChecked(true);
  EXPECT_FALSE(form.eCustomAppFont->isEnabled());
  Screenshot(form);
  ClickOK(form);
  ASSERT_EQ(form.result(), mrOK);
  EXPECT_FALSE(AppContext().Options.DisplayGrid);
  EXPECT_TRUE(AppContext().Options.SnapToGrid);
  EXPECT_EQ(AppContext().Options.GridSize, 50);
  EXPECT_FALSE(ProgramOptions().UseAppFont);
}

TEST_F(OptionsDialogTest, ShowOptionsReportsOKAndCancelStoresNothing) {
  AppContext().Options.GridSize = 30;
  OnModal([](QDialog& dialog) {
    auto& form = static_cast<TFormOptions&>(dialog);
    form.chDisplayGrid->setChecked(true);
    form.eGridSize->SetValue(40);
    form.done(mrCancel);
  });
  EXPECT_FALSE(ShowOptions());
  EXPECT_EQ(AppContext().Options.GridSize, 30);

  OnModal([](QDialog& dialog) {
    auto& form = static_cast<TFormOptions&>(dialog);
    EXPECT_EQ(form.PageControl->currentIndex(), 0);
    form.eGridSize->SetValue(40);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowOptions());
  EXPECT_EQ(AppContext().Options.GridSize, 40);
}

TEST_F(OptionsDialogTest, TheHelpButtonOpensTheOptionsTopic) {
  std::string topic;
  AppContext().HelpHook = [&](std::string_view t) { topic = t; };
  TFormOptions form(main_.get());
  ShowActive(form);
  QTest::mouseClick(form.bHelp, Qt::LeftButton);
  AppContext().HelpHook = nullptr;
  EXPECT_EQ(topic, "Systemoptions");
  form.done(mrCancel);
}

TEST_F(OptionsDialogTest, TheAboutBoxNamesTheProductVersionAndSystem) {
  TFormAbout form(main_.get());
  ShowActive(form);
  EXPECT_EQ(form.windowTitle(), "About");
  EXPECT_EQ(form.lProductName->text(), "Varlo for Zavuradir");
  EXPECT_EQ(form.lVersion->text(), "V10.0.2");
  EXPECT_EQ(form.Label3->text().toStdString(), GetWindowsVersionText());
  EXPECT_FALSE(form.Label3->text().isEmpty());
  Screenshot(form);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

namespace {


}  // namespace

TEST_F(OptionsDialogTest, GroupsStandAsLabelledRowsStackedTenApart) {
  TFormOptions form(main_.get());
  ShowActive(form);
  const int diagramCaption = form.eGridSize->CaptionWidth();
  EXPECT_GE(diagramCaption, 198);
  EXPECT_EQ(form.gbDiagramWindow->geometry(), QRect(8, 8, 420, 5 * 24 + 28));
  // Display grid, snap, grid size: the third row.
  EXPECT_EQ(form.eGridSize->geometry().topLeft(), QPoint(diagramCaption + 8, 2 * 24 + 18));
  EXPECT_EQ(form.eGridSize->width(), 420 - diagramCaption - 18);
  EXPECT_EQ(form.chDisplayGrid->pos(), QPoint(8, 20));
  EXPECT_EQ(form.eCustomAppFont->CaptionWidth(), 108);
  EXPECT_EQ(form.eCustomAppFont->geometry().topLeft(), QPoint(116, 24 + 18));
  QWidget* upper = form.gbDiagramWindow;
  for (QWidget* group : {static_cast<QWidget*>(form.gbObjects), static_cast<QWidget*>(form.gbMiscellaneous),
                         static_cast<QWidget*>(form.gbProject), static_cast<QWidget*>(form.gbObjectBrowser),
                         static_cast<QWidget*>(form.gbApplicationFont)}) {
    SCOPED_TRACE(group->objectName().toStdString());
    EXPECT_EQ(group->geometry().topLeft(), QPoint(8, upper->geometry().bottom() + 1 + 10));
    EXPECT_EQ(group->width(), 420);
    upper = group;
  }
  EXPECT_EQ(form.height(), form.gbApplicationFont->geometry().bottom() + 1 + 130);
  ExpectCaptionsFit(form);
  Screenshot(form, "environment");

  form.PageControl->setCurrentIndex(1);
  int top = 8;
  for (auto [group, label, edit] :
       {std::tuple{form.gbDataDirectory, form.lDataDirectory, form.eDataDirectory},
        std::tuple{form.gbPackagesDirectory, form.lPackagesDirectory, form.ePackagesDirectory},
        std::tuple{form.gbLogFilesDirectory, form.lLogFilesDirectory, form.eLogFilesDirectory}}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    EXPECT_EQ(label->width(), 420 - 16);
    EXPECT_EQ(edit->y(), label->geometry().bottom() + 1 + 8);
    EXPECT_EQ(group->geometry(), QRect(8, top, 420, edit->y() + 34));
    top = group->geometry().bottom() + 1 + 10;
  }
  ExpectCaptionsFit(form);
  Screenshot(form, "directories");

  form.PageControl->setCurrentIndex(2);
  EXPECT_EQ(form.gbFKGeneration->geometry(), QRect(8, 8, 420, 24 + 28));
  EXPECT_EQ(form.gbFKPropagation->geometry().topLeft(), QPoint(8, form.gbFKGeneration->geometry().bottom() + 11));
  EXPECT_EQ(form.gbFKPropagation->height(), 3 * 24 + 28);
  ExpectCaptionsFit(form);
  Screenshot(form, "foreign-keys");
  form.done(mrCancel);
}

// The report dialog and its five small dialogs, driven as a user would: what
// they show from a report generator and what they write back.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <memory>

#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "project/zProject.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/controls/crovanectrlsDualList.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/frmHTMLSettings.h"
#include "ui/dialogs/frmItemsSelection.h"
#include "ui/dialogs/frmMSWordSettings.h"
#include "ui/dialogs/frmPDFSettings.h"
#include "ui/dialogs/frmReport.h"
#include "ui/dialogs/frmSelectTableProperties.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;
using namespace ReportKeys;

namespace {

class ReportDialogsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    UseTarget("sqlite3");
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    generator_.reset();
    project_.reset();
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }
  // A new project named "Shop" with a main diagram and a second one, and a
  // fresh generator for its target.
  void UseTarget(const std::string& target) {
    AppContext().ActiveProject = nullptr;
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->SetProjectName("Shop");
    project_->Diagrams.AddMainDiagram()->SetName("Main Diagram");
    project_->Diagrams.AddDiagram()->SetName("Orders");
    AppContext().ActiveProject = project_.get();
    generator_ = std::make_unique<TVELReportGenerator>();
    generator_->SetDbId(target);
  }
  std::string Setting(std::string_view key) const { return generator_->DocumentSettings.GetValue(key); }
  void Set(std::string_view key, std::string_view value) { generator_->DocumentSettings.SetValue(key, value); }
  // The last message box text the windows showed.
  std::string LastError() const {
    for (auto it = prompter_.Log.rbegin(); it != prompter_.Log.rend(); ++it)
      if (it->starts_with("Error: ")) return it->substr(7);
    return {};
  }
  static void ChooseFile(QDialog& dialog, const fs::path& file) {
    auto& files = static_cast<QFileDialog&>(dialog);
    files.setDirectory(ToQPath(file.parent_path()));
    if (auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(ToQString(file.filename().string()));
    static_cast<QDialog&>(files).accept();
  }

  std::unique_ptr<TVELProject> project_;
  std::unique_ptr<TVELReportGenerator> generator_;
};

}  // namespace

TEST_F(ReportDialogsTest, FreshDialogAndWhatOKWrites) {
  Set(OUTPUTTYPE, "HTML");
  Set(OUTPUTPATHHTML, dir_);
  {
    TFormReport form(main_.get(), *generator_);
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "Generate report");
    EXPECT_EQ(form.TitleEdits[0]->text(), "Shop");
    EXPECT_EQ(form.TitleEdits[5]->text(), "SQLite 3");
    EXPECT_TRUE(form.rbLogical->isChecked());
    EXPECT_TRUE(form.rbAllObjects->isChecked());
    EXPECT_FALSE(form.chIgnoreIndexesOnKeys->isChecked());
    EXPECT_EQ(form.PageControl->count(), 7);
    // Every tab shows its whole caption: none is elided for want of room.
    EXPECT_LE(form.PageControl->tabBar()->sizeHint().width(), form.PageControl->tabBar()->width());
    for (int page = 0; page < form.PageControl->count(); ++page) {
      form.PageControl->setCurrentIndex(page);
      ExpectCaptionsFit(form);
      Screenshot(form, "." + std::to_string(page + 1));
    }
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOK);
  }
  EXPECT_EQ(Setting(CAPTIONENTITY), "Entity");
  EXPECT_EQ(Setting(CAPTIONATTRIBUTESDETAILS), "Attribute details");
  EXPECT_EQ(Setting(INCLUDETABLES), INCLUDEALL);
  EXPECT_EQ(generator_->TitlePageSettings.GetValue("Title"), "Shop");
  EXPECT_EQ(project_->Settings.Rep_Settings.GetAsText(), "OnlyObjectsInActiveDiagram=0;IgnoreIndexesOnKeys=0");

  // Physical labels and the active diagram's objects, through the window's run.
  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormReport&>(d);
    form.rbPhysical->click();
    form.rbActiveDiagramObjects->click();
    form.chIgnoreIndexesOnKeys->click();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowReportDialog(*generator_));
  EXPECT_EQ(Setting(CAPTIONENTITY), "Table");
  EXPECT_EQ(Setting(CAPTIONATTRIBUTESDETAILS), "Column details");
  EXPECT_EQ(Setting(INCLUDETABLES), INCLUDESELECTED);
  EXPECT_EQ(Setting(INCLUDEPROCEDURES), DONOTINCLUDE);
  EXPECT_EQ(project_->Settings.Rep_Settings.GetAsText(), "OnlyObjectsInActiveDiagram=1;IgnoreIndexesOnKeys=1");
}

TEST_F(ReportDialogsTest, RefusalsKeepTheDialogOpenAndWriteNothing) {
  const fs::path existing = fs::path(dir_) / "old.pdf";
  WriteFileAtomically(existing, "x");
  struct TCase {
    const char* Type;
    std::string Path;
    const char* Title;
    const char* Message;
  };
  const TCase cases[] = {
      {"HTML", "/tmp/nope", "T", "HTML output directory \"/tmp/nope\" does not exist."},
      {"PDF", "", "T", "Output file must have a \".PDF\" extension."},
      {"PDF", dir_ + "/x.doc", "T", "Output file must have a \".PDF\" extension."},
      {"RTF", dir_ + "/x.pdf", "T", "Output file must have a \".DOC\" extension."},
      {"PDF", existing.string(), "T", "Please select a non existing file name."},
      {"XLS", "", "T", "Output file name is required."},
  };
  for (const TCase& c : cases) {
    UseTarget("sqlite3");
    Set(OUTPUTTYPE, c.Type);
    TFormReport form(main_.get(), *generator_);
    ShowActive(form);
    const std::string type = c.Type;
    // A page change stores and reloads the controls; another output type then becomes PDF.
    if (type != "XLS") form.PageControl->setCurrentIndex(3);
    (type == "HTML" ? static_cast<QLineEdit*>(form.eHTMLDirectory)
                    : type == "RTF" ? static_cast<QLineEdit*>(form.eRTFFile) : form.ePDFFile)
        ->setText(ToQString(c.Path));
    form.TitleEdits[0]->setText(QString::fromLatin1(c.Title));
    prompter_.Answer = mrNo;
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(LastError(), c.Message) << c.Type << " " << c.Path;
    EXPECT_TRUE(form.isVisible()) << c.Message;
    EXPECT_EQ(project_->Settings.Rep_Settings.Count(), 0) << c.Message;
    if (std::string(c.Message) == "Title is required.") {
      EXPECT_EQ(form.PageControl->currentIndex(), 0);
    }
    if (std::string(c.Type) == "XLS") {
      for (QRadioButton* b : {form.rbHTML, form.rbRTF, form.rbPDF}) EXPECT_FALSE(b->isChecked());
    }
    form.reject();
  }
  // The overwrite question came before the refusal.
  EXPECT_NE(std::find(prompter_.Log.begin(), prompter_.Log.end(),
                      "Confirm: File \"" + existing.string() + "\" already exists. Overwrite?"),
            prompter_.Log.end());

  // Another output type checks no button and a page change stores PDF.
  UseTarget("sqlite3");
  Set(OUTPUTTYPE, "XLS");
  TFormReport form(main_.get(), *generator_);
  ShowActive(form);
  form.PageControl->setCurrentIndex(1);
  EXPECT_EQ(Setting(OUTPUTTYPE), "PDF");
}

TEST_F(ReportDialogsTest, ChaptersFontsColoursAndDiagramsAfterAPageChange) {
  Set(INCLUDELISTOFTABLES, "YES");
  Set(INCLUDELISTOFRULES, "1");
  Set(ERDIAGRAMNAMES, "Gone||||Orders");
  Set("CSSMENUBACKGROUNDCOLOR", "#abcdef");
  TFormReport form(main_.get(), *generator_);
  ShowActive(form);
  // sqlite3 has views but no procedures, sequences or rules.
  EXPECT_FALSE(form.chChapters[0]->isChecked());
  EXPECT_FALSE(form.bConfigure[0]->isEnabled());
  EXPECT_TRUE(form.chChapters[14]->isHidden());
  EXPECT_TRUE(form.chChapters[4]->isEnabled());
  EXPECT_FALSE(form.chChapters[6]->isEnabled());
  EXPECT_FALSE(form.chChapters[9]->isEnabled());
  EXPECT_EQ(form.DiagramsList->GetItems2(), (TStringList{"Gone", "Orders"}));
  EXPECT_EQ(form.DiagramsList->GetItems1(), TStringList{"Main Diagram"});

  QFont font = form.FontPickers[2]->font();
  font.setBold(true);
  font.setItalic(true);
  font.setUnderline(true);
  font.setStrikeOut(true);
  form.FontPickers[2]->setFont(font);
  form.PageControl->setCurrentIndex(4);
  EXPECT_EQ(Setting(INCLUDELISTOFTABLES), "0");
  EXPECT_EQ(Setting(INCLUDELISTOFRULES), "1");
  EXPECT_EQ(Setting(ERDIAGRAMNAMES), "Gone||||Orders");
  EXPECT_EQ(Setting("CSSMENUBACKGROUNDCOLOR"), "#ABCDEF");
  EXPECT_EQ(Setting("CSSFIELDDATAFONTWEIGHT"), "bold");
  EXPECT_EQ(Setting("CSSFIELDDATAFONTSTYLE"), "italic");
  EXPECT_EQ(Setting("CSSFIELDDATAFONTDECORATION"), "underline,line-through");
  const QFont back = form.FontPickers[2]->font();
  EXPECT_TRUE(back.bold() && back.italic() && back.underline() && back.strikeOut());
  // The directive typed is the newest of the history, also after Cancel.
  form.cbDirective->setEditText(QStringLiteral("NIGHTLY"));
  form.PageControl->setCurrentIndex(0);
  form.reject();
  EXPECT_EQ(project_->Settings.GenerationDirectives, TStringList{"NIGHTLY"});
  EXPECT_EQ(project_->Settings.Rep_Settings.Count(), 0);
}

TEST_F(ReportDialogsTest, TemplatesAreSavedAndLoadedThroughTheButtons) {
  const fs::path file = fs::path(dir_) / "mine.vrt";
  Set(OUTPUTTYPE, "RTF");
  TFormReport form(main_.get(), *generator_);
  ShowActive(form);
  form.rbPDF->click();
  OnModal([&](QDialog& d) { ChooseFile(d, file); });
  QTest::mouseClick(form.bSaveSettings, Qt::LeftButton);
  const std::string bytes = ReadFileBytes(file);
  EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><DBREPORTTEMPLATE>"));
  EXPECT_NE(bytes.find("<OUTPUTTYPE>PDF</OUTPUTTYPE>"), std::string::npos);
  EXPECT_EQ(ReadRegistryString(std::string(kAppRegistryKey) + "\\REPORTS", "TemplateDOTvrt", ""), file.string());

  // Saving over it asks; No keeps the file as it was.
  form.rbRTF->click();
  prompter_.Answer = mrNo;
  QTest::mouseClick(form.bSaveSettings, Qt::LeftButton);
  EXPECT_EQ(prompter_.Log.back(), "Confirm: File already exist. Do you wish to overwrite?");
  EXPECT_EQ(ReadFileBytes(file), bytes);

  // Loading it back brings PDF again.
  QTest::mouseClick(form.bLoadSettings, Qt::LeftButton);
  EXPECT_TRUE(form.rbPDF->isChecked());
  EXPECT_EQ(Setting(OUTPUTTYPE), "PDF");

  OnModal([&](QDialog& d) { ChooseFile(d, fs::path(dir_) / "missing.vrt"); });
  QTest::mouseClick(form.bLoadSettings, Qt::LeftButton);
  EXPECT_EQ(LastError(), "File does not exist.");
}

TEST_F(ReportDialogsTest, OutputSettingsDialogs) {
  Set(DOPTIONSRTFPAGESIZE, "B5");
  Set(DOPTIONSRTFPAGEORIENTATION, "portrait");
  {
    TFormMSWordSettings form(main_.get(), generator_->DocumentSettings);
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "MS Word settings");
    EXPECT_EQ(form.cbPageSize->currentIndex(), -1);
    EXPECT_EQ(form.cbPageOrientation->currentText(), "Portrait");
    EXPECT_TRUE(form.bHelp->isHidden());
    ExpectCaptionsFit(form);
    Screenshot(form, ".MSWord");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  }
  EXPECT_EQ(Setting(DOPTIONSRTFPAGESIZE), "");
  EXPECT_EQ(Setting(DOPTIONSRTFPAGEORIENTATION), "Portrait");

  Set(DOPTIONSPDFPAGEORIENTATION, "LANDSCAPE");
  Set(DOPTIONSPDFPAGENUMBERING, "Enable");
  Set(DOPTIONSPDFPAGESIZE, "a3");
  {
    TFormPDFSettings form(main_.get(), generator_->DocumentSettings);
    ShowActive(form);
    EXPECT_EQ(form.cbPageOrientation->currentText(), "Landscape");
    EXPECT_EQ(form.cbPageNumbering->currentText(), "Enable");
    ExpectCaptionsFit(form);
    Screenshot(form, ".PDF");
    form.cbPageNumbering->setCurrentIndex(0);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  }
  EXPECT_EQ(Setting(DOPTIONSPDFPAGENUMBERING), "Enable");
  OnModal([](QDialog& d) { QTest::mouseClick(static_cast<TFormPDFSettings&>(d).bOK, Qt::LeftButton); });
  ShowPDFSettings(generator_->DocumentSettings);
  EXPECT_EQ(Setting(DOPTIONSPDFPAGESIZE), "A3");

  Set(DOPTIONSHTMLOBJECTBROWSER, "yes");
  {
    TFormHTMLSettings form(main_.get(), generator_->DocumentSettings);
    ShowActive(form);
    EXPECT_TRUE(form.chObjectBrowser->isChecked());
    ExpectCaptionsFit(form);
    Screenshot(form, ".HTML");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  }
  EXPECT_EQ(Setting(DOPTIONSHTMLOBJECTBROWSER), "1");
}

TEST_F(ReportDialogsTest, PropertySelectionKeepsOnlyWhatTheTargetCanShow) {
  TVELReportLists& lists = generator_->ReportLists;
  // "SEED" is no key ("Seed" is), a made-up key neither; the name stands twice.
  TStringList selection = {"objectname", "SEED", "NoSuchKey", "objectname"};
  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormItemsSelection&>(d);
    EXPECT_EQ(form.windowTitle(), "Select column properties to document");
    EXPECT_EQ(form.DualListBox->Label1->text(), "Available column properties:");
    EXPECT_EQ(form.DualListBox->GetItems2().size(), 2u);
    EXPECT_EQ(form.DualListBox->GetItems2()[0], form.DualListBox->GetItems2()[1]);
    Screenshot(form);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowPropertySelection(TVELObjectType::Attribute, selection, lists, "sqlite3"));
  EXPECT_EQ(selection.size(), 4u);
  OnModal([](QDialog& d) { QTest::mouseClick(static_cast<TFormItemsSelection&>(d).bOK, Qt::LeftButton); });
  EXPECT_TRUE(ShowPropertySelection(TVELObjectType::Attribute, selection, lists, "sqlite3"));
  EXPECT_EQ(selection, (TStringList{"objectname", "objectname"}));

  // The rules' captions.
  EXPECT_STREQ(ItemsSelectionCaptions(TVELObjectType::Rule).Window, "Select rule properties to document");
}

TEST_F(ReportDialogsTest, TablePropertiesChangeTheListsOnlyOnOK) {
  Set(INCLUDEDETAILSOFTABLESINDEXES, "0");
  Set(INCLUDEDETAILSOFTABLESCOLUMNS, "1");
  TVELReportLists& lists = generator_->ReportLists;
  const TStringList columnsBefore = lists.Selections[rlkTableColumns];
  // The inner selection empties the columns list with OK, the outer dialog is cancelled.
  OnModal([](QDialog& d) {
    if (auto* inner = dynamic_cast<TFormItemsSelection*>(&d)) {
      inner->DualListBox->MoveAllLeft();
      QTest::mouseClick(inner->bOK, Qt::LeftButton);
      return;
    }
    auto& form = static_cast<TFormSelectTableProperties&>(d);
    EXPECT_EQ(form.chLists[2]->text(), "List of indexs");
    EXPECT_FALSE(form.chLists[2]->isChecked());
    EXPECT_FALSE(form.bConfigure[2]->isEnabled());
    EXPECT_TRUE(form.bConfigure[0]->isEnabled());
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bConfigure[0], Qt::LeftButton);
    EXPECT_TRUE(form.WorkingLists[0].empty());
    form.chLists[2]->click();
    EXPECT_TRUE(form.bConfigure[2]->isEnabled());
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowTableProperties(generator_->DocumentSettings, lists));
  EXPECT_EQ(lists.Selections[rlkTableColumns], columnsBefore);
  EXPECT_EQ(Setting(INCLUDEDETAILSOFTABLESINDEXES), "0");

  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormSelectTableProperties&>(d);
    form.chLists[2]->click();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowTableProperties(generator_->DocumentSettings, lists));
  EXPECT_EQ(Setting(INCLUDEDETAILSOFTABLESINDEXES), "1");
}

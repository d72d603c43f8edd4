// The generated files window: the files it lists and opens, and the archived
// version it renames or deletes in the project at once.
#include <QTest>
#include <filesystem>

#include "project/zVersions.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/dialogs/frmGeneratedFiles.h"
#include "ui/editors/frmExtendedEditor.h"
#include "ui/editors/zEditor.h"
#include "utils/zAppContext.h"
#include "zGenerationDialogsSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(GeneratedFilesRules, RenamingAVersionKeepsLabelsUnique) {
  TVELProject project;
  project.DataDictionary.SetTargetDBMS("");
  const std::string first = project.ArchiveCurrentModel(0, "First", "")->VersionNumber;
  const std::string second = project.ArchiveCurrentModel(0, "Second", "")->VersionNumber;
  const std::string gone = project.ArchiveCurrentModel(0, "Gone", "")->VersionNumber;
  project.Versions.MarkVersionDeleted(gone);
  struct Case {
    std::string label, error, result;
  };
  const Case cases[] = {
      {"Second", "Version label is not unique.", "First"},
      {"  ", "Name may not be empty.", "First"},
      {"First", "(no error)", "First"},
      // A deleted version's label is free again; the label is kept as typed.
      {" Gone", "(no error)", " Gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf([&] { RenameArchivedVersion(project.Versions, first, c.label); }), c.error);
    EXPECT_EQ(project.Versions.GetVersionLabel(first), c.result);
  }
  EXPECT_EQ(project.Versions.GetVersionLabel(second), "Second");
}

class GeneratedFilesTest : public GenerationDialogsTest {
protected:
  void SetUp() override {
    GenerationDialogsTest::SetUp();
    OpenProject("sqlite3");
    script_ = dir_ + "/create.sql";
    WriteBytes(script_, "CREATE TABLE \"Größe\" (id INTEGER);\r\n");
  }
  void TearDown() override {
    AppContext().ShellOpener = nullptr;
    GenerationDialogsTest::TearDown();
  }
  // Runs the window; act gets it shown, and answers the boxes it opens
  // through the second hook.
  void Show(const std::string& version, const std::function<void(TFormGeneratedFiles&)>& act,
            const std::function<void(QDialog&)>& inner = {}) {
    OnModal([&](QDialog& d) {
      if (auto* form = dynamic_cast<TFormGeneratedFiles*>(&d)) {
        act(*form);
        form->accept();
      } else if (inner) {
        inner(d);
      } else {
        d.reject();
      }
    });
    if (version == "last")
      ShowLastGeneratedFiles({script_.string()});
    else
      ShowGeneratedFiles({script_.string(), dir_ + "/CreateDBLog_1.txt"}, version);
  }
  fs::path script_;
};

TEST_F(GeneratedFilesTest, ResultsShowTheArchivedVersionToRenameOrDelete) {
  TVELVersionInfo* version = project_->ArchiveCurrentModel(0, "Archived generated model 2026-12-16", "");
  project_->ArchiveCurrentModel(0, "Live", "");
  const std::string number = version->VersionNumber;
  std::string answer = "Live";
  auto rename = [&](QDialog& d) {
    auto& input = dynamic_cast<TFormInputDialog&>(d);
    EXPECT_EQ(input.windowTitle(), "Rename version");
    EXPECT_EQ(input.lQuestion->text(), "Archived version label");
    input.eAnswer->setText(QString::fromStdString(answer));
    input.done(mrOK);
  };
  Show(
      number,
      [&](TFormGeneratedFiles& form) {
        EXPECT_EQ(form.windowTitle(), "Results");
        EXPECT_TRUE(form.gbVersioning->isVisible());
        EXPECT_EQ(form.lbFiles->count(), 2);
        EXPECT_EQ(form.eVersion->text(), "Archived generated model 2026-12-16");
        ExpectCaptionsFit(form);
        Screenshot(form);

        QTest::mouseClick(form.bRename, Qt::LeftButton);
        answer = "   ";
        QTest::mouseClick(form.bRename, Qt::LeftButton);
        answer = "Release 1";
        QTest::mouseClick(form.bRename, Qt::LeftButton);
        EXPECT_EQ(form.eVersion->text(), "Release 1");

        prompter_.Answer = mrNo;
        QTest::mouseClick(form.bDelete, Qt::LeftButton);
        EXPECT_TRUE(form.bRename->isEnabled());
        prompter_.Answer = mrYes;
        QTest::mouseClick(form.bDelete, Qt::LeftButton);
        EXPECT_EQ(form.eVersion->text(), "[Deleted]");
        EXPECT_FALSE(form.bRename->isEnabled());
        EXPECT_FALSE(form.bDelete->isEnabled());
        EXPECT_EQ(ErrorOf([&] { form.bRenameClick(); }), "Archived version of your model was deleted.");
      },
      rename);
  const std::string ask = "Confirm: Are you sure you want to delete the archived version of your model?";
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: Version label is not unique.", "Error: Name may not be empty.", ask,
                                        ask}));
  EXPECT_EQ(project_->Versions.GetVersionLabel(number), "Release 1");
  EXPECT_TRUE(project_->Versions.FindByNumber(number)->Deleted);
}

TEST_F(GeneratedFilesTest, ViewOpensWithTheDesktopElseTheOwnViewer) {
  std::vector<std::pair<fs::path, fs::path>> opened;
  bool opens = true;
  AppContext().ShellOpener = [&](const fs::path& file, const fs::path& folder) {
    opened.emplace_back(file, folder);
    return opens;
  };
  std::string caption, shown;
  auto viewer = [&](QDialog& d) {
    auto& editor = dynamic_cast<TFormExtendedEditor&>(d);
    caption = editor.windowTitle().toStdString();
    shown = editor.Editor->GetText();
    Screenshot(editor, "viewer");
    editor.reject();
  };
  Show(
      "last",
      [&](TFormGeneratedFiles& form) {
        EXPECT_EQ(form.windowTitle(), "Last generated files");
        EXPECT_FALSE(form.gbVersioning->isVisible());
        ExpectCaptionsFit(form);
        Screenshot(form);
        // Nothing selected: nothing opens.
        form.lbFiles->clearSelection();
        form.lbFiles->setCurrentItem(nullptr);
        QTest::mouseClick(form.bView, Qt::LeftButton);
        EXPECT_TRUE(opened.empty());

        form.lbFiles->setCurrentRow(0);
        QTest::mouseClick(form.bView, Qt::LeftButton);
        opens = false;
        QTest::mouseClick(form.bView, Qt::LeftButton);
      },
      viewer);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].first, script_);
  EXPECT_EQ(opened[0].second, script_.parent_path());
  EXPECT_EQ(prompter_.Log, (TStringList{"Info: Unable to find an application that can open \".sql\" files. The "
                                        "internal viewer will be used."}));
  EXPECT_EQ(caption, "File : " + script_.string());
  EXPECT_NE(shown.find("Größe"), std::string::npos);
}

}  // namespace

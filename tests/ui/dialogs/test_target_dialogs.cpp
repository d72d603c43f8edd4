// Choosing a target for a new project, and making a new target from an
// installed one.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmCreateNewTarget.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "utils/zAppContext.h"
#include "utils/zRegistry.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kSelectTargetKey = std::string(kAppRegistryKey) + "\\SelectTarget";

// A copy of a few shipped targets as the data root, and a catalogue of it
// installed as the program's.
class TargetDialogsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = dir_ + "/data/";
    fs::create_directories(root_ + "definitions");
    for (const char* id : {"sqlite3", "dbindependent", "firebird3", "mysql8"})
      for (const char* ext : {".def", ".typ", ".dcr", ".fcr"}) {
        const fs::path source = SourceDir() + "/data/definitions/" + id + ext;
        if (fs::exists(source)) fs::copy_file(source, root_ + "definitions/" + id + ext);
      }
    AppContext().SetDataRootOverride(root_);
    catalogue_ = std::make_unique<TTargetDatabases>();
    previous_ = AppContext().TargetDatabases;
    AppContext().TargetDatabases = catalogue_.get();
  }
  void TearDown() override {
    AppContext().TargetDatabases = previous_;
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }
  std::vector<std::string> ListedNames(const TFormSelectTarget& form) const {
    std::vector<std::string> names;
    for (int i = 0; i < form.lbTargets->count(); ++i) names.push_back(form.lbTargets->item(i)->text().toStdString());
    return names;
  }
  bool Has(const std::string& file) const { return fs::exists(root_ + "definitions/" + file); }

  std::string root_;
  std::unique_ptr<TTargetDatabases> catalogue_;
  TTargetDatabases* previous_ = nullptr;
};

}  // namespace

TEST_F(TargetDialogsTest, SelectTargetStartsFromTheLastChoice) {
  {
    // No stored id, no oracle11 installed: the first name, the target radio.
    TFormSelectTarget form(main_.get(), *catalogue_, false);
    ShowActive(form);
    EXPECT_EQ(ListedNames(form), (std::vector<std::string>{"Firebird 3", "MySQL 8", "SQLite 3"}));
    EXPECT_EQ(form.lbTargets->currentItem()->text(), "Firebird 3");
    EXPECT_TRUE(form.rbSpecificTarget->isChecked());
    EXPECT_FALSE(form.rbIndependent->isChecked());
    EXPECT_TRUE(form.lbTargets->isEnabled());
    EXPECT_TRUE(form.bHelp->isHidden());
    EXPECT_EQ(form.ChosenId(), "firebird3");
    form.setWindowTitle("Select target DBMS");
    Screenshot(form);
    form.done(mrCancel);
  }
  // Cancel stored the choice.
  EXPECT_EQ(ReadRegistryString(kSelectTargetKey, "DBID", ""), "firebird3");

  WriteRegistryString(kSelectTargetKey, "DBID", "sqlite3");
  {
    TFormSelectTarget form(main_.get(), *catalogue_, false);
    ShowActive(form);
    EXPECT_EQ(form.lbTargets->currentItem()->text(), "SQLite 3");
    form.done(mrCancel);
  }

  WriteRegistryString(kSelectTargetKey, "DBID", "dbindependent");
  {
    TFormSelectTarget form(main_.get(), *catalogue_, false);
    ShowActive(form);
    EXPECT_TRUE(form.rbIndependent->isChecked());
    EXPECT_FALSE(form.rbSpecificTarget->isChecked());
    EXPECT_FALSE(form.lbTargets->isEnabled());
    EXPECT_EQ(form.ChosenId(), "dbindependent");
    QTest::mouseClick(form.rbSpecificTarget, Qt::LeftButton);
    EXPECT_TRUE(form.rbSpecificTarget->isChecked());
    EXPECT_FALSE(form.rbIndependent->isChecked());
    EXPECT_TRUE(form.lbTargets->isEnabled());
    EXPECT_EQ(form.ChosenId(), "firebird3");
    form.done(mrCancel);
  }
  {
    // Switch mode has no independent choice: the first name instead.
    WriteRegistryString(kSelectTargetKey, "DBID", "dbindependent");
    TFormSelectTarget form(main_.get(), *catalogue_, true);
    ShowActive(form);
    EXPECT_TRUE(form.pIndependent->isHidden());
    EXPECT_TRUE(form.rbSpecificTarget->isHidden());
    EXPECT_EQ(form.lbTargets->currentItem()->text(), "Firebird 3");
    EXPECT_TRUE(form.lbTargets->isEnabled());
    EXPECT_EQ(form.lSelectTarget->pos(), QPoint(8, 16));
    EXPECT_EQ(form.lbTargets->pos(), QPoint(8, 34));
    form.setWindowTitle("Select new target DBMS");
    Screenshot(form, "switch");
    form.done(mrCancel);
  }
}

TEST_F(TargetDialogsTest, SelectTargetDbmsGivesTheIdOnOKOnly) {
  WriteRegistryString(kSelectTargetKey, "DBID", "mysql8");
  std::string caption;
  OnModal([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    dialog.findChild<QPushButton*>("bOK")->click();
  });
  EXPECT_EQ(SelectTargetDbms("Select target DBMS", false), "mysql8");
  EXPECT_EQ(caption, "Select target DBMS");

  OnModal([&](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>("lbTargets");
    list->setCurrentRow(2);
    dialog.findChild<QPushButton*>("bCancel")->click();
  });
  EXPECT_EQ(SelectTargetDbms("Select target DBMS", false), "");
  EXPECT_EQ(ReadRegistryString(kSelectTargetKey, "DBID", ""), "sqlite3");
}

// A switch opens on the project's own target, whatever was chosen last, and
// the local repository's internal target is never a choice.
TEST_F(TargetDialogsTest, SwitchOpensOnTheCurrentTargetAndNeverOffersTheRepository) {
  fs::copy_file(SourceDir() + "/data/definitions/builtinrepository.def", root_ + "definitions/builtinrepository.def");
  catalogue_->Refresh();
  ASSERT_EQ(catalogue_->GetTargetName("builtinrepository"), "Local repository");
  WriteRegistryString(kSelectTargetKey, "DBID", "firebird3");
  for (const bool switchMode : {false, true}) {
    TFormSelectTarget form(main_.get(), *catalogue_, switchMode);
    form.OpenOnId = "mysql8";
    ShowActive(form);
    EXPECT_EQ(ListedNames(form), (std::vector<std::string>{"Firebird 3", "MySQL 8", "SQLite 3"}));
    EXPECT_EQ(form.lbTargets->currentItem()->text(), "MySQL 8");
    form.done(mrCancel);
  }
  std::string opened;
  OnModal([&](QDialog& dialog) {
    opened = dialog.findChild<QListWidget*>("lbTargets")->currentItem()->text().toStdString();
    dialog.findChild<QPushButton*>("bCancel")->click();
  });
  EXPECT_EQ(SelectTargetDbms("Select new target DBMS", false, "sqlite3"), "");
  EXPECT_EQ(opened, "SQLite 3");
}

TEST_F(TargetDialogsTest, CreateNewTargetCopiesTheBaseUnderTheNewName) {
  {
    TFormCreateNewTarget form(main_.get(), *catalogue_);
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "Create new target database");
    EXPECT_EQ(form.bOK->text(), "Create");
    EXPECT_EQ(form.cbCopyFrom->currentIndex(), -1);
    EXPECT_EQ(form.cbCopyFrom->count(), 3);  // the independent target left out
    EXPECT_TRUE(form.eID->hasFocus());
    Screenshot(form);
    form.done(mrCancel);
  }

  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormCreateNewTarget&>(dialog);
    form.eID->setText("mytgt");
    form.eName->setText("My Target");
    form.cbCopyFrom->setCurrentText("SQLite 3");
    form.bOK->click();
  });
  EXPECT_TRUE(CreateNewTargetDefinition());
  for (const char* file : {"mytgt.def", "mytgt.typ", "mytgt.dcr", "mytgt.fcr"}) EXPECT_TRUE(Has(file)) << file;
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_EQ(prompter_.Log.back(),
            "Info: New target DBMS has been added. You can modify the data types now by selecting the appropriate "
            "menu. You can modify the database settings by opening the file \"mytgt.def\" with a text editor.");
  EXPECT_EQ(catalogue_->GetTargetId("My Target"), "mytgt");
}

TEST_F(TargetDialogsTest, CreateNewTargetRefusesWhatCannotBeAFileOrACatalogueLine) {
  ASSERT_TRUE(fs::exists(root_ + "definitions/sqlite3.def"));
  const struct {
    const char* id;
    const char* name;
    const char* base;
    const char* message;
  } cases[] = {
      {"", "My Target", "SQLite 3", "Target database ID: may not be empty."},
      {"mytgt", "My Target", "", "No \"copy from database\" selected."},
      {"sqlite3", "My Target", "SQLite 3", "There already exists a target DBMS with ID \"sqlite3\"."},
      {"../x", "My Target", "SQLite 3", "Target database ID: may hold only 1 to 30 letters, digits or \"_\"."},
      {"mytgt", "a;b", "SQLite 3",
       "Target database name: may not hold \";\" or a line break, nor more than 40 characters."},
  };
  for (const auto& c : cases) {
    TFormCreateNewTarget form(main_.get(), *catalogue_);
    ShowActive(form);
    form.eID->setText(c.id);
    form.eName->setText(c.name);
    if (*c.base) form.cbCopyFrom->setCurrentText(c.base);
    prompter_.Log.clear();
    form.bOK->click();
    EXPECT_TRUE(form.isVisible()) << c.id;
    ASSERT_EQ(prompter_.Log.size(), 1u) << c.id;
    EXPECT_EQ(prompter_.Log[0], std::string("Error: ") + c.message);
    form.done(mrCancel);
  }
  EXPECT_FALSE(Has("mytgt.def") || fs::exists(root_ + "x.def"));

  // A name taken in any case is refused after the dialog, by the caller's handler.
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormCreateNewTarget&>(dialog);
    form.eID->setText("other");
    form.eName->setText("sqlite 3");
    form.cbCopyFrom->setCurrentText("SQLite 3");
    form.bOK->click();
  });
  EXPECT_EQ(ErrorOf([] { CreateNewTargetDefinition(); }),
            "Unable to create new target DBMS because there already exists a target DBMS with name \"sqlite 3\".");
  EXPECT_FALSE(Has("other.def"));
}

TEST_F(TargetDialogsTest, ARefusedWriteShowsOnlyTheWriteAccessBox) {
  fs::create_directories(root_ + "definitions/mytgt.typ");
  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormCreateNewTarget&>(dialog);
    form.eID->setText("mytgt");
    form.eName->setText("My Target");
    form.cbCopyFrom->setCurrentText("SQLite 3");
    form.bOK->click();
  });
  prompter_.Log.clear();
  EXPECT_FALSE(CreateNewTargetDefinition());
  ASSERT_EQ(prompter_.Log.size(), 1u);
  EXPECT_EQ(prompter_.Log[0].rfind("Error: Unable to save definition file(s) in the definitions directory.", 0), 0u)
      << prompter_.Log[0];
  EXPECT_FALSE(Has("mytgt.def") || Has("mytgt.dcr") || Has("mytgt.fcr"));
}

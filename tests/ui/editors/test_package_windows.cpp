// The attribute package windows on a packages folder of their own: adding
// with the folder question, the editor's checks on OK, renames reported to
// the caller, deletes, and Cancel giving the items back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/zPackages.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/controls/zXMLGrid.h"
#include "ui/editors/frmAttributePackage.h"
#include "ui/editors/frmPackages.h"
#include "ui/editors/zAttributePackageEdit.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "zEditorTestSupport.h"
#include "zGridTestSupport.h"
#include "zOkRefusalSupport.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Drives the package list window and the package editor against real files in a temporary folder
// tree with one subfolder per target. A test registers an OnModal handler first and then makes the
// call that opens the dialog; the handler plays the user inside it. prompter_ gives the preset
// answer to questions and logs the messages the checks read. Results are checked in the windows
// and on disk, partly through a second TVELPackages that loads the saved files afresh. SetUp puts
// the folder and the target catalogue into the shared application context, and TearDown takes them
// out again.
class PackageWindowsTest : public EditorUiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TTargetDatabases> catalogue_;
  fs::path base_;

  void SetUp() override {
    EditorUiTest::SetUp();
    // Not created here: the first test needs the folder to be missing.
    base_ = fs::path(dir_) / "packages";
    AppContext().PackagesBaseFolder = base_;
    catalogue_ = std::make_unique<TTargetDatabases>();
    AppContext().TargetDatabases = catalogue_.get();
  }
  void TearDown() override {
    // A program-wide option that the rename test switches on; left on, it would make deletions in
    // later tests ask.
    ProgramOptions().ConfirmDeletions = false;
    AppContext().PackagesBaseFolder.clear();
    // The context holds a bare pointer, so it is cleared before the fixture destroys the
    // catalogue.
    AppContext().TargetDatabases = nullptr;
    AppContext().RunModalHook = nullptr;
    EditorUiTest::TearDown();
  }
  fs::path Folder() const { return base_ / "full"; }
  // Saved packages of the target, each with the items named.
  void SavePackages(const std::vector<std::vector<std::string>>& packages) {
    // A list of its own that ends with this function, so the windows have to read the packages
    // from their files.
    TVELPackages saved(nullptr);
    saved.LoadForTarget("full");
    saved.ForceFolder();
    for (const auto& items : packages) {
      // New packages take default names in order: two entries become Package1 and Package2.
      TVELPackage* package = AddNewPackage(saved);
      for (const std::string& name : items) package->AddItem()->SetName(name);
      package->SaveToFile();
    }
  }
  void ExpectRefused(QDialog& form, QPushButton* ok, const std::string& message) {
    ExpectOkRefused(form, ok, prompter_, message);
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static void FocusRow(TFormPackages& form, const std::string& name) {
    for (int row = 0; row < form.Grid->NodeCount(); ++row)
      if (form.Grid->GetCellText(form.Grid->Node(row), 0) == name) form.Grid->FocusNode(form.Grid->Node(row));
    // ASSERT leaves just this helper; the calling test carries on even if the row was not found.
    ASSERT_EQ(form.Grid->GetFocusedValue("NAME"), name);
  }
};

TEST_F(PackageWindowsTest, AddAsksForTheMissingFolderAndOkSavesTheNewPackage) {
  TFormPackages form(main_.get(), "full");
  ShowActive(form);
  const std::string question = "Confirm: Packages for this target DBMS will be saved in the following directory: \"" +
                               Folder().string() + "/\". \n\nThis directory does not exist. Create this directory now?";
  prompter_.Answer = mrNo;
  int editors = 0;
  // Counts editors that should not open after No, and rejects one that does so that the test is
  // not left waiting in it.
  OnModal([&](QDialog& dialog) {
    ++editors;
    dialog.reject();
  });
  form.AddClick();
  EXPECT_EQ(prompter_.Log.back(), question);
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_EQ(editors, 0);

  prompter_.Answer = mrYes;
  OnModal([&](QDialog& dialog) {
    auto& editor = dynamic_cast<TFormAttributePackage&>(dialog);
    EXPECT_EQ(editor.eName->text(), QStringLiteral("Package1"));
    ExpectRefused(editor, editor.bOK, "Package has no attribute.");
    editor.PageControl->setCurrentIndex(TFormAttributePackage::pgAttributes);
    editor.AddClick();
    EXPECT_EQ(editor.Package.Items.GetObject(0)->GetName(), "Attribute_1");
    Screenshot(editor, "-editor");
    ExpectCaptionsFit(editor);
    // The new item's name cell is edited: an empty name stays in its editor.
    PumpEvents();
    ASSERT_NE(editor.Grid->EditLink(), nullptr);
    auto* nameEditor = dynamic_cast<QLineEdit*>(editor.Grid->EditLink()->Editor());
    ASSERT_NE(nameEditor, nullptr);
    nameEditor->setText(QString());
    // A refused name keeps the cell open, which is why nameEditor can still be used below.
    EXPECT_FALSE(editor.Grid->EndEditing());
    EXPECT_NE(prompter_.Log.back().find("Item name may not be empty."), std::string::npos) << prompter_.Log.back();
    // The cell is still open when OK is clicked; the saved item named Code shows that OK takes
    // over the pending text.
    nameEditor->setText(QStringLiteral("Code"));
    editor.eName->setText(QStringLiteral(" "));
    ExpectRefused(editor, editor.bOK, "Package name may not be empty.");
    editor.eName->setText(QStringLiteral("Package1"));
    Click(editor.bOK);
  });
  form.AddClick();
  EXPECT_TRUE(fs::exists(Folder() / "Package1.apk"));
  ASSERT_EQ(form.Grid->NodeCount(), 1);
  EXPECT_EQ(form.Grid->GetCellText(form.Grid->Node(0), 0), "Package1");
  {
    // Loaded from disk into a new list, so the check does not rest on what the window holds in
    // memory.
    TVELPackages saved(nullptr);
    saved.LoadForTarget("full");
    ASSERT_EQ(saved.Packages.Count(), 1);
    EXPECT_EQ(Names(saved.GetPackage(0)->Items), std::vector<std::string>{"Code"});
  }

  // A new package cancelled leaves neither a package nor a file.
  OnModal([](QDialog& dialog) { dialog.reject(); });
  form.AddClick();
  // Package1 is taken, so the cancelled package would have been Package2.
  EXPECT_FALSE(fs::exists(Folder() / "Package2.apk"));
  EXPECT_EQ(form.Packages->Packages.Count(), 1);
  Screenshot(form, "-list");
  ExpectCaptionsFit(form);
}

TEST_F(PackageWindowsTest, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(base_);
  std::ofstream(base_ / "full") << "a file where the folder should be";
  prompter_.Answer = mrYes;
  TFormPackages form(main_.get(), "full");
  // Yes gets past the question, so the error comes from making the folder, where a plain file has
  // its name. No package may stay in the list after it.
  EXPECT_EQ(ErrorOf([&] { form.AddClick(); }), "Unable to create directory \"" + Folder().string() + "/\".");
  EXPECT_EQ(form.Packages->Packages.Count(), 0);
}

TEST_F(PackageWindowsTest, RenameRefusesTakenAndPathNamesAndIsReportedForTheInitialTarget) {
  SavePackages({{"Code"}, {"Name"}});
  TFormPackages form(main_.get(), "full");
  ShowActive(form);
  OnModal([&](QDialog& dialog) {
    auto& editor = dynamic_cast<TFormAttributePackage&>(dialog);
    // A refusal leaves the editor open, so one session can try three names. From the target's
    // folder, "../x" would lead to x.apk in the base folder, which is checked for below.
    editor.eName->setText(QStringLiteral("Package2"));
    ExpectRefused(editor, editor.bOK, "There already exists a package named \"Package2\".");
    editor.eName->setText(QStringLiteral("../x"));
    ExpectRefused(editor, editor.bOK, "Invalid package name \"../x\".");
    editor.eName->setText(QStringLiteral("Renamed"));
    Click(editor.bOK);
  });
  FocusRow(form, "Package1");
  form.EditClick();
  EXPECT_FALSE(fs::exists(base_ / "x.apk"));
  EXPECT_TRUE(fs::exists(Folder() / "Renamed.apk"));
  EXPECT_FALSE(fs::exists(Folder() / "Package1.apk"));
  TStringList original, current;
  form.GetOriginalPackageNames(original);
  form.GetCurrentPackageNames(current);
  // The two lists pair up by position: Package1 became Renamed at index 0, and Package2 is
  // unchanged at index 1.
  EXPECT_EQ(original, (TStringList{"Package1", "Package2"}));
  EXPECT_EQ(current, (TStringList{"Renamed", "Package2"}));

  // A rename on another target is not the caller's to re-link.
  {
    TVELPackages other(nullptr);
    other.LoadForTarget("poor");
    other.ForceFolder();
    TVELPackage* package = AddNewPackage(other);
    package->AddItem();
    package->SaveToFile();
  }
  form.cbTargetDBMS->setCurrentText(QString::fromStdString(catalogue_->GetTargetName("poor")));
  // Choosing a target in the box switches the window to that target's packages; the steps below
  // would otherwise edit the wrong ones.
  ASSERT_EQ(form.CurrentTargetID, "poor");
  ASSERT_EQ(form.Grid->NodeCount(), 1);
  OnModal([](QDialog& dialog) {
    auto& editor = dynamic_cast<TFormAttributePackage&>(dialog);
    // The name is taken under "full" but free here, since names need to be unique within one
    // target.
    editor.eName->setText(QStringLiteral("Package2"));
    Click(editor.bOK);
  });
  FocusRow(form, "Package1");
  form.EditClick();
  EXPECT_TRUE(fs::exists(base_ / "poor" / "Package2.apk"));
  form.GetCurrentPackageNames(current);
  // Still the names of "full", the target the window was opened for.
  EXPECT_EQ(current, (TStringList{"Renamed", "Package2"}));
  form.cbTargetDBMS->setCurrentText(QString::fromStdString(catalogue_->GetTargetName("full")));
  ASSERT_EQ(form.Grid->NodeCount(), 2);

  // Delete asks, and the file goes at once.
  ProgramOptions().ConfirmDeletions = true;
  prompter_.Answer = mrYes;
  FocusRow(form, "Package2");
  form.DeleteClick();
  EXPECT_EQ(prompter_.Log.back(), "Confirm: Are you sure that you want to delete package \"Package2\"?");
  EXPECT_FALSE(fs::exists(Folder() / "Package2.apk"));
  EXPECT_EQ(form.Grid->NodeCount(), 1);
}

TEST_F(PackageWindowsTest, CancelGivesTheItemsBackExactly) {
  SavePackages({{"A", "B", "C"}});
  TVELPackages packages(nullptr);
  packages.LoadForTarget("full");
  TVELPackage* package = packages.GetPackage(0);
  const std::string before = PackageItemsText(*package);
  prompter_.Answer = mrYes;
  OnModal([&](QDialog& dialog) {
    auto& editor = dynamic_cast<TFormAttributePackage&>(dialog);
    EXPECT_EQ(editor.PageControl->currentIndex(), TFormAttributePackage::pgAttributes);
    // The items go from A, B, C to A, C by the delete, to C, A by the move up, and to C, A,
    // Attribute_1 by the add. Ctrl+Insert makes four, Ctrl+Del takes the newest away again, and
    // renaming index 0 gives Changed, A, Attribute_1.
    editor.Grid->SelectObject(editor.Package.Items.GetObject(1));
    editor.DeleteClick();
    editor.Grid->SelectObject(editor.Package.Items.GetObject(1));
    editor.Grid->ButtonClick(editor.Grid->UpButton);
    editor.AddClick();
    // Ctrl+Insert and Ctrl+Del reach the item grid from its cell editor too.
    PumpEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(editor.Package.Items.Count(), 4);
    PumpEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(editor.Package.Items.Count(), 3);
    editor.Package.Items.GetObject(0)->SetName("Changed");
    EXPECT_EQ(Names(editor.Package.Items), (std::vector<std::string>{"Changed", "A", "Attribute_1"}));
    Click(editor.bCancel);
  });
  // Starts as true so that the false below proves the call sets it.
  bool renamed = true;
  // Opened on an item, the editor starts on the attributes page.
  EXPECT_FALSE(EditAttributePackage(package->GetItem(2), 0, renamed));
  EXPECT_FALSE(renamed);
  EXPECT_EQ(PackageItemsText(*package), before);
  EXPECT_EQ(Names(package->Items), (std::vector<std::string>{"A", "B", "C"}));
}

// Escape in an item's cell drops the typing and keeps the editor; Escape with
// no cell open is its Cancel, which gives the items back as they were.
TEST_F(PackageWindowsTest, EscapeInAnItemCellEndsThatEditAndOnlyThenCancels) {
  SavePackages({{"A", "B"}});
  TVELPackages packages(nullptr);
  packages.LoadForTarget("full");
  TVELPackage* package = packages.GetPackage(0);
  const std::string before = PackageItemsText(*package);
  // Set inside the handler and checked after it, so the test also fails if the handler stops
  // before reaching that point.
  bool openAfterCellEscape = false;
  OnModal([&](QDialog& dialog) {
    auto& editor = dynamic_cast<TFormAttributePackage&>(dialog);
    editor.AddClick();
    PumpEvents();
    // AddClick leaves the new item's cell open. It is closed and the first row made current, so
    // that the helper starts from a grid with no edit under way.
    editor.Grid->CancelEditing();
    editor.Grid->setFocus();
    editor.Grid->View()->setCurrentIndex(editor.Grid->Model().index(0, 0));
    ExpectEscapeEndsOnlyTheCell(editor, *editor.Grid);
    openAfterCellEscape = editor.isVisible();
    // Cancelling a cell drops the typing, not the added item, so Attribute_1 is still listed.
    EXPECT_EQ(Names(editor.Package.Items), (std::vector<std::string>{"A", "B", "Attribute_1"}));
    QTest::keyClick(editor.Grid->EditLink()->Editor(), Qt::Key_Escape);
    PumpEvents();
    // With a cell still open, the next Escape would end that edit instead of cancelling the
    // window.
    ASSERT_EQ(editor.Grid->EditLink(), nullptr);
    QTest::keyClick(editor.Grid->View(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
  });
  bool renamed = true;
  EXPECT_FALSE(EditAttributePackage(package->GetItem(0), 0, renamed));
  EXPECT_TRUE(openAfterCellEscape);
  // Attribute_1 was in the list before the last Escape, so equal text shows that Cancel removed
  // it.
  EXPECT_EQ(PackageItemsText(*package), before);
}

}  // namespace

// The package browser's popup commands on the open project's packages and
// their files, the question about attributes that lost their package, and
// the object browser's diagram folder commands.
#include <QAction>
#include <QMenu>

#include "ui/controls/frmInputDialog.h"
#include "ui/controls/zXMLGrid.h"
#include "ui/editors/frmAttributePackage.h"
#include "ui/editors/frmPackages.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "ui/editors/frmEntity.h"
#include "zDiagramCommandsFixture.h"

namespace {

// Compared whole with the entries of Seen, so the two literals have to join into the exact
// wording, including the space after "Would you".
constexpr const char* kOrphanQuestion =
    "The project contains attributes linked to non existing packages or non existing package items. Would you "
    "like to delete these attributes?";

// Commands run in a fixed order here: focus a node, set BoxAnswer and Respond, then trigger. The
// dialogs are answered while the trigger is still running, so an answer set afterwards comes too
// late.
class PackageCommandsTest : public DiagramCommandsFixture {
protected:
  // A failed ASSERT in a helper leaves only the helper, not the calling test: the test is marked
  // as failed but goes on with its next line.
  void Popup(const char* caption) {
    QAction* item = TFormMain::PopupItem(window_->PopupPackages, caption);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }
  // The package browser's node of the package (or of its item of the index) focused.
  void FocusPackage(const std::string& name, int item = -1) {
    TVELPackageBrowserTree& tree = window_->PackageTree();
    TVELPackage* package = Packages().FindPackage(name);
    ASSERT_NE(package, nullptr);
    // A negative index stands for the package itself. From 0 up it picks an item in package order:
    // for "Audit" with created_at and created_by, 1 is created_by.
    TVELObject* object = item < 0 ? static_cast<TVELObject*>(package) : package->GetItem(item);
    tree.setCurrentIndex(tree.Model().IndexOf(tree.FindObjectNode(object)));
    // The selection is read back from the tree, so that a command run next cannot quietly act on
    // some other node.
    ASSERT_EQ(tree.GetSelectedObject(), object);
  }
  // The package's editor answered: the name it shows kept, then the work.
  void OnPackageEditor(std::function<void(TFormAttributePackage&)> work) {
    // The work is captured by value because the handler is stored in Respond and runs after this
    // method has returned; a reference to the parameter would dangle by then.
    Respond = [this, work](QDialog& dialog) {
      auto* form = dynamic_cast<TFormAttributePackage*>(&dialog);
      // False leaves a dialog of another type unanswered by this handler.
      if (form == nullptr) return false;
      // The name is noted before the work runs, since the work may overwrite the field or close
      // the editor.
      EditorNames.push_back(FromQString(form->eName->text()));
      work(*form);
      return true;
    };
  }
  // A package "Audit" of two items, both inherited by the entity "Customer".
  void AuditInheritedByCustomer() {
    TVELPackage* audit = AddPackage("Audit", {"created_at", "created_by"});
    std::vector<TVELAttribute*> added;
    // Linking gives the entity one attribute for each package item, so "Customer" starts with two
    // attributes. The counts and link lists in the tests below rest on that.
    audit->LinkAttributesToEntity(*AddEntity("Customer", 40, 40), added);
  }
  // The names come in item order, so comparing the result checks the order as well as the
  // contents.
  static std::vector<std::string> ItemNames(const TVELPackage& package) {
    std::vector<std::string> names;
    for (TVELNamedObject* item : package.Items) names.push_back(item->GetName());
    return names;
  }
  // Grows by one name for each package editor answered, and stays empty when none opened. A test
  // that runs several rounds has to clear it between them.
  std::vector<std::string> EditorNames;
};

TEST_F(PackageCommandsTest, NewPackageAsksForAMissingFolderAndNamesTheFirstPackage1) {
  struct Case {
    const char* Answer;
    bool FolderMade;
  };
  // One answer per round. "No" has to leave the folder missing and open no editor; "Yes" makes the
  // folder and goes on to the editor, which is then cancelled.
  for (const Case& c : {Case{"No", false}, Case{"Yes", true}}) {
    SCOPED_TRACE(c.Answer);
    // Both rounds have to start without the folder, otherwise the question would not come up.
    std::filesystem::remove_all(Packages().GetFolder());
    // An invalid index takes the focus off every node, so the command runs with no package
    // selected.
    window_->PackageTree().setCurrentIndex({});
    BoxAnswer = c.Answer;
    Seen.clear();
    EditorNames.clear();
    OnPackageEditor([](TFormAttributePackage& form) { form.bCancel->click(); });
    Popup("New package...");
    ASSERT_EQ(Seen.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so 0 means "begins with". The
    // folder between the two checked pieces differs from run to run and is left out of the
    // comparison.
    EXPECT_EQ(Seen[0].rfind("Packages for this target DBMS will be saved in the following directory: \"", 0), 0u);
    EXPECT_NE(Seen[0].find("\". \n\nThis directory does not exist. Create this directory now?"), std::string::npos);
    EXPECT_EQ(Packages().FolderExists(), c.FolderMade);
    // Declined, no editor opens; made, the first package of the empty folder is offered.
    EXPECT_EQ(EditorNames, c.FolderMade ? std::vector<std::string>{"Package1"} : std::vector<std::string>{});
    // The cancelled new package is gone again.
    EXPECT_EQ(Packages().Packages.Count(), 0);
  }
}

TEST_F(PackageCommandsTest, ACancelledNewItemGoesAgainAndTheFileKeepsItsItems) {
  AddPackage("Audit", {"created_at", "created_by"});
  FocusPackage("Audit");
  OnPackageEditor([this](TFormAttributePackage& form) {
    // These checks run while the editor is open: the new item is already in the package as
    // Attribute_1, behind the two old ones, and Cancel has to take it out again.
    EXPECT_EQ(ItemNames(form.Package), (std::vector<std::string>{"created_at", "created_by", "Attribute_1"}));
    EXPECT_EQ(form.PageControl->currentIndex(), TFormAttributePackage::pgAttributes);
    form.bCancel->click();
  });
  Popup("New package item...");
  // Proves that the editor did open. Without it the checks inside the handler could be skipped
  // unnoticed.
  EXPECT_EQ(EditorNames, std::vector<std::string>{"Audit"});
  EXPECT_EQ(ItemNames(*Packages().FindPackage("Audit")), (std::vector<std::string>{"created_at", "created_by"}));
  // The browser shows the package's two items.
  TVELPackageBrowserTree& tree = window_->PackageTree();
  // Stops the test before the next line would follow a null node.
  ASSERT_NE(tree.FindObjectNode(Packages().FindPackage("Audit")), nullptr);
  EXPECT_EQ(tree.FindObjectNode(Packages().FindPackage("Audit"))->ChildCount(), 2);
}

TEST_F(PackageCommandsTest, ARenamedPackageKeepsItsAttributesLinked) {
  AuditInheritedByCustomer();
  FocusPackage("Audit");
  OnPackageEditor([](TFormAttributePackage& form) {
    form.eName->setText("Tracking");
    form.bOK->click();
  });
  // A double click on the package node opens its properties.
  window_->PackageTree().OnNodeDblClick();
  EXPECT_EQ(EditorNames, std::vector<std::string>{"Audit"});
  // One link for each of the two attributes, both carrying the new name. An attribute still linked
  // to "Audit" would show up here.
  EXPECT_EQ(PackageLinks(*Entity("Customer")), (std::vector<std::string>{"Tracking", "Tracking"}));
  // A rename must not count as a deletion: no question about orphaned attributes may appear.
  EXPECT_TRUE(Seen.empty());
  EXPECT_TRUE(std::filesystem::exists(Packages().GetFolder() / "Tracking.apk"));
  // The delete callback may be set only while a command runs; left behind, it would still be there
  // for later deletions.
  EXPECT_FALSE(Packages().OnConfirmDelete);
}

TEST_F(PackageCommandsTest, DeletingAPackageAsksThenAsksAboutItsAttributes) {
  AuditInheritedByCustomer();
  const std::filesystem::path file = Packages().GetFolder() / "Audit.apk";
  ASSERT_TRUE(std::filesystem::exists(file));

  struct Case {
    const char* Answer;
    std::vector<std::string> Questions;
    bool Gone;
  };
  // "No" has to come first. It leaves the package in place for the second round, whereas after
  // "Yes" there would be nothing left to focus.
  const Case cases[] = {
      {"No", {"Are you sure you want to delete package \"Audit\"?"}, false},
      {"Yes", {"Are you sure you want to delete package \"Audit\"?", kOrphanQuestion}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    FocusPackage("Audit");
    BoxAnswer = c.Answer;
    Seen.clear();
    Popup("Delete package");
    // BoxAnswer serves every question of a round, so one "Yes" confirms both the deletion and the
    // removal of the attributes. After "No" the second question must not come up at all.
    EXPECT_EQ(Seen, c.Questions);
    EXPECT_EQ(Packages().FindPackage("Audit") == nullptr, c.Gone);
    EXPECT_EQ(std::filesystem::exists(file), !c.Gone);
    // Declined, both inherited attributes stay; confirmed, both go and the entity is left with
    // none.
    EXPECT_EQ(Entity("Customer")->Attributes.Count(), c.Gone ? 0 : 2);
    EXPECT_FALSE(Packages().OnConfirmDelete);
  }
}

TEST_F(PackageCommandsTest, ADeletedItemLeavesThePackageFileAndItsAttribute) {
  AuditInheritedByCustomer();
  // Index 1 is created_by, so created_at has to survive in the package and in the entity.
  FocusPackage("Audit", 1);
  BoxAnswer = "Yes";
  Popup("Delete package item");
  EXPECT_EQ(Seen, (std::vector<std::string>{"Are you sure you want to delete package item \"created_by\"?",
                                            kOrphanQuestion}));
  EXPECT_EQ(AttributeNames(*Entity("Customer")), std::vector<std::string>{"created_at"});
  // Read back from its file, the package no longer has the item.
  Packages().LoadForTarget(Active()->DataDictionary.GetTargetDBMSId());
  // The package is looked up anew after the reload, so the names compared next come from the file
  // and not from the earlier state in memory.
  ASSERT_NE(Packages().FindPackage("Audit"), nullptr);
  EXPECT_EQ(ItemNames(*Packages().FindPackage("Audit")), std::vector<std::string>{"created_at"});
}

TEST_F(PackageCommandsTest, ThePopupShowsTheItemsOfTheFocusedNode) {
  AddPackage("Audit", {"created_at"});
  // Collects the captions of the visible actions in menu order. Hidden ones are skipped, so an
  // item too many and an item missing both fail the comparison.
  auto shown = [this] {
    std::vector<std::string> visible;
    for (QAction* action : window_->PopupPackages->actions())
      if (action->isVisible()) visible.push_back(FromQString(action->text()));
    return visible;
  };
  // A null node stands for a popup opened away from any node; only the command that needs no
  // package is left.
  window_->PreparePackagesPopup(nullptr);
  EXPECT_EQ(shown(), std::vector<std::string>{"New package..."});
  FocusPackage("Audit");
  window_->PreparePackagesPopup(window_->PackageTree().FocusedNode());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Package properties...", "New package...", "Delete package"}));
  FocusPackage("Audit", 0);
  window_->PreparePackagesPopup(window_->PackageTree().FocusedNode());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Package item properties...", "New package item...",
                                               "Delete package item"}));
}

TEST_F(PackageCommandsTest, ThePackagesDialogsRenamesAndDeletionsReachTheModel) {
  AuditInheritedByCustomer();
  TVELPackage* keys = AddPackage("Keys", {"id"});
  std::vector<TVELAttribute*> added;
  keys->LinkAttributesToEntity(*AddEntity("Orders", 300, 40), added);
  // Focuses the row whose first column holds the name, then reads the focused row back. If no row
  // matches, the old focus stays and the check reports it.
  auto focusRow = [](TFormPackages& form, const std::string& name) {
    for (int row = 0; row < form.Grid->NodeCount(); ++row)
      if (form.Grid->GetCellText(form.Grid->Node(row), 0) == name) form.Grid->FocusNode(form.Grid->Node(row));
    ASSERT_EQ(form.Grid->GetFocusedValue("NAME"), name);
  };
  // One handler answers two nested dialogs. EditClick opens the package editor while the packages
  // dialog is still being handled, so the handler is entered a second time and takes the first
  // branch. The captured locals are still alive then, because the menu command runs inside this
  // test.
  Respond = [&](QDialog& dialog) {
    if (auto* editor = dynamic_cast<TFormAttributePackage*>(&dialog)) {
      editor->eName->setText("Tracking");
      editor->bOK->click();
      return true;
    }
    auto* form = dynamic_cast<TFormPackages*>(&dialog);
    if (form == nullptr) return false;
    EXPECT_EQ(form->CurrentTargetID, Active()->DataDictionary.GetTargetDBMSId());
    focusRow(*form, "Audit");
    form->EditClick();
    focusRow(*form, "Keys");
    form->DeleteClick();
    form->bOK->click();
    return true;
  };
  BoxAnswer = "Yes";
  window_->MenuItem("D&ictionary/Attributes packages...")->trigger();

  // Only "Keys" is deleted, and its attribute in "Orders" brings up the second question. The
  // renamed "Audit" adds no entry.
  EXPECT_EQ(Seen, (std::vector<std::string>{"Are you sure that you want to delete package \"Keys\"?", kOrphanQuestion}));
  EXPECT_EQ(PackageLinks(*Entity("Customer")), (std::vector<std::string>{"Tracking", "Tracking"}));
  EXPECT_EQ(Entity("Orders")->Attributes.Count(), 0);
  EXPECT_FALSE(Packages().OnConfirmDelete);
  // The browser shows the packages as they are now.
  TVELPackageBrowserTree& tree = window_->PackageTree();
  EXPECT_NE(tree.FindObjectNode(Packages().FindPackage("Tracking")), nullptr);
  // Two packages at the start, one of them deleted: only "Tracking" is left.
  EXPECT_EQ(Packages().Packages.Count(), 1);
}

// ---------------------------------------------------------------- diagram folders

class DiagramFolderTest : public DiagramCommandsFixture {
protected:
  // The folder item of the object browser's popup, its query answered with the text.
  void RunFolderItem(const char* caption, const std::string& answer) {
    Respond = [this, answer](QDialog& dialog) {
      auto* form = dynamic_cast<TFormInputDialog*>(&dialog);
      if (form == nullptr) return false;
      // The proposed text has to be read before the answer replaces it in the same field.
      Proposed.push_back(FromQString(form->eAnswer->text()));
      form->eAnswer->setText(ToQString(answer));
      form->bOK->click();
      return true;
    };
    QAction* item = TFormMain::PopupItem(window_->PopupTreeview, caption);
    ASSERT_NE(item, nullptr);
    item->trigger();
  }
  void FocusFolder(const std::string& name) {
    TVELObjectBrowserTree& tree = window_->ObjectTree();
    // The search starts at the "Diagrams" root. A folder added straight to the model is found only
    // after the browsers have been bound again.
    TVELTreeNode* node = tree.FindChildByCaption(tree.Root(TVELObjectBrowserTree::rDiagrams), name);
    ASSERT_NE(node, nullptr);
    tree.setCurrentIndex(tree.Model().IndexOf(node));
  }
  // Lists the folders in the model's order, so the comparisons also notice a folder that moved.
  TStringList Folders() const {
    TStringList names;
    for (int i = 0; i < Active()->Diagrams.Folders.Count(); ++i) names.push_back(Active()->Diagrams.Folders.GetName(i));
    return names;
  }
  std::vector<std::string> Proposed;
};

TEST_F(DiagramFolderTest, NewFoldersAreProposedNumberedAndMustBeUnique) {
  RunFolderItem("New diagram folder...", "New folder 0");
  RunFolderItem("New diagram folder...", "  ");
  RunFolderItem("New diagram folder...", "New folder 0");
  // The first folder takes number 0, so 1 is proposed next. The blank answer makes no folder,
  // which leaves 1 as the proposal for the third run too; the answer "New folder 0" is then
  // refused as a duplicate.
  EXPECT_EQ(Proposed, (std::vector<std::string>{"New folder 0", "New folder 1", "New folder 1"}));
  EXPECT_EQ(Folders(), TStringList{"New folder 0"});
  EXPECT_EQ(Seen, std::vector<std::string>{"Folder name is not unique."});
  // The browser shows the folder under "Diagrams".
  TVELObjectBrowserTree& tree = window_->ObjectTree();
  EXPECT_NE(tree.FindChildByCaption(tree.Root(TVELObjectBrowserTree::rDiagrams), "New folder 0"), nullptr);
}

TEST_F(DiagramFolderTest, RenamingOntoAUsedNameIsRefusedAndDeletingKeepsTheOthers) {
  Active()->Diagrams.AddFolder("Sales");
  Active()->Diagrams.AddFolder("Archive");
  // The folders were added behind the browser's back; without this call FocusFolder would not find
  // their nodes.
  window_->BindBrowsers();
  FocusFolder("Sales");
  RunFolderItem("Rename diagram folder...", "Archive");
  EXPECT_EQ(Seen, std::vector<std::string>{"Name must be unique."});
  FocusFolder("Sales");
  RunFolderItem("Rename diagram folder...", "Orders");
  // The second dialog still proposes "Sales", which shows that the refused name left the folder as
  // it was.
  EXPECT_EQ(Proposed, (std::vector<std::string>{"Sales", "Sales"}));
  // The renamed folder keeps its place in front of "Archive".
  EXPECT_EQ(Folders(), (TStringList{"Orders", "Archive"}));
  FocusFolder("Orders");
  TFormMain::PopupItem(window_->PopupTreeview, "Delete diagram folder")->trigger();
  EXPECT_EQ(Folders(), TStringList{"Archive"});
}

// The browser answers the desktop's keys: Enter opens the focused object's
// editor, Delete asks before it deletes, F2 renames a diagram folder.
TEST_F(DiagramFolderTest, EnterDeleteAndF2InTheBrowserReachTheirCommands) {
  AddEntity("DEPT", 10, 10);
  Active()->Diagrams.AddFolder("Sales");
  // Set here so that the Delete key has to ask whatever the option was before.
  ProgramOptions().ConfirmDeletions = true;
  window_->BindBrowsers();
  TVELObjectBrowserTree& tree = window_->ObjectTree();
  tree.SetSelectedObject(Entity("DEPT"));
  Respond = [](QDialog& dialog) {
    if (dynamic_cast<TFormEntity*>(&dialog) == nullptr) return false;
    dialog.reject();
    return true;
  };
  // The key goes straight to the tree, so the test does not depend on which widget has the
  // keyboard focus.
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_EQ(Opened, std::vector<std::string>{"Edit entity : DEPT"});

  BoxAnswer = "No";
  QTest::keyClick(&tree, Qt::Key_Delete);
  ASSERT_NE(Entity("DEPT"), nullptr);
  // Seen was not cleared after Enter, so this also shows that opening and rejecting the editor
  // raised no message.
  EXPECT_EQ(Seen, std::vector<std::string>{"Are you sure that you want to delete Entity \"DEPT\"?"});
  BoxAnswer = "Yes";
  QTest::keyClick(&tree, Qt::Key_Delete);
  EXPECT_EQ(Entity("DEPT"), nullptr);

  FocusFolder("Sales");
  // Replaces the handler above, which answers the entity editor only and would leave the rename
  // dialog unanswered.
  Respond = [this](QDialog& dialog) {
    auto* form = dynamic_cast<TFormInputDialog*>(&dialog);
    if (form == nullptr) return false;
    Proposed.push_back(FromQString(form->eAnswer->text()));
    form->eAnswer->setText(QStringLiteral("Orders"));
    form->bOK->click();
    return true;
  };
  QTest::keyClick(&tree, Qt::Key_F2);
  EXPECT_EQ(Proposed, std::vector<std::string>{"Sales"});
  EXPECT_EQ(Folders(), TStringList{"Orders"});
}

}  // namespace

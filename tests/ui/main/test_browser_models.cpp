// The object and package browsers fill one tree model; Qt's checks of the
// item-model rules run over it while each browser does what the main window
// asks of it: a broken rule shows as a view that draws stale rows or crashes
// far from the change that broke it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zPackages.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "zCommandTableFixture.h"
#include "zUiTestSupport.h"

namespace {

class BrowserModelsTest : public TCommandTableProject {
protected:
  void SetUp() override {
    EnsureWidgetApplication();
    TCommandTableProject::SetUp();
  }
};

}  // namespace

TEST_F(BrowserModelsTest, ObjectBrowserKeepsTheRules) {
  TVELObjectBrowserTree tree;
  TModelChecks checks(&tree.Model());
  tree.resize(300, 500);
  tree.show();
  tree.DataDictionary = &model_;
  tree.Diagrams = &project_->Diagrams;
  tree.Rebuild();
  tree.expandAll();
  ASSERT_NE(tree.Root(TVELObjectBrowserTree::rEntities), nullptr);
  EXPECT_EQ(tree.Root(TVELObjectBrowserTree::rEntities)->ChildCount(), 3);

  // Objects come, are renamed and go one by one, as the commands report them.
  TVELEntity* added = AddEntity("ARCHIVE", 900, 900);
  ASSERT_NE(tree.AddObjectNode(added), nullptr);
  added->SetName("AARDVARK");
  tree.RefreshObjectNode(added);
  tree.RemoveObjectNode(orders_);
  TVELDiagram* extra = project_->Diagrams.AddDiagram();
  extra->Name = "EXTRA";
  tree.AddDiagramNode(extra);
  tree.RemoveDiagramNode(sales_);

  // Whole rebuilds: searched, on the active diagram only, and back.
  tree.SetSearchMask(SearchTextToMask("CUST"));
  tree.Rebuild();
  tree.SetSearchMask("");
  tree.SetActiveDiagramOnly(true);
  tree.Rebuild();
  tree.SetActiveDiagramOnly(false);
  tree.Rebuild();
  tree.ClearTree();
  EXPECT_EQ(checks.Failures(), std::vector<std::string>{});
}

TEST_F(BrowserModelsTest, PackageBrowserKeepsTheRules) {
  TVELPackageBrowserTree tree;
  TModelChecks checks(&tree.Model());
  tree.resize(260, 400);
  tree.show();
  tree.Rebuild();  // nothing bound yet
  tree.Packages = packages_.get();
  tree.Rebuild();
  tree.expandAll();
  ASSERT_EQ(tree.Model().TopNodes().size(), 1u);

  TVELPackage* keys = packages_->Packages.Add(std::make_unique<TVELPackage>(packages_.get()));
  keys->Name = "Keys";
  keys->AddItem()->SetName("id");
  keys->AddItem()->SetName("uuid");
  tree.Rebuild();
  tree.expandAll();
  EXPECT_EQ(tree.Model().TopNodes().size(), 2u);
  packages_->Packages.DeleteObject(audit_);
  tree.Rebuild();
  tree.Clear();
  EXPECT_EQ(checks.Failures(), std::vector<std::string>{});
}

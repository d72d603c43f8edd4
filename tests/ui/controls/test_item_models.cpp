// The item models of the browser tree and the grids keep Qt's rules for
// models through everything the windows do to them: a broken rule shows as
// a view that draws stale rows or crashes, far from the change that broke it.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zObjectsTree.h"
#include "zGridTestSupport.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

// A browser's tree, filled by the test.
class TModelCheckedTree : public TVELObjectsTree {
public:
  void Rebuild() override { Clear(); }
};

class ItemModelsTest : public UiTest {};

}  // namespace

TEST_F(ItemModelsTest, ObjectsTreeModelKeepsTheRules) {
  auto model = NewModel("full");
  TModelCheckedTree tree;
  TModelChecks checks(&tree.Model());
  tree.resize(300, 400);
  tree.show();

  // Children sorted in as they come, a caption node below an object node,
  // and deeper levels.
  TVELTreeNode* entities = tree.AddNode(nullptr, "Entities", 2, nullptr);
  for (const char* name : {"m", "B", "z", "a", "k"}) tree.AddNode(entities, "", 0, AddNamedEntity(*model, name));
  TVELTreeNode* diagrams = tree.AddNode(nullptr, "Diagrams", 0, nullptr);
  TVELTreeNode* main = tree.AddNode(diagrams, "Main", 0, nullptr);
  tree.AddNode(main, "", 0, AddNamedEntity(*model, "on diagram"));
  tree.AddNode(main, "Entities", 2, nullptr);
  tree.expandAll();
  tree.Model().NodeChanged(entities);
  tree.Model().NodeChanged(main);

  // Filled unsorted, then sorted in one go; a selection follows.
  tree.AutoSort = false;
  TVELTreeNode* late = tree.AddNode(nullptr, "Late", 2, nullptr);
  for (const char* name : {"z2", "y2", "x2"}) tree.AddNode(late, "", 0, AddNamedEntity(*model, name));
  TVELObject* first = tree.GetNodeObject(late->Children.front().get());
  tree.SetSelectedObject(first);
  tree.Model().SortChildren(late);
  EXPECT_EQ(tree.GetSelectedObject(), first);

  tree.Clear();
  tree.AddNode(nullptr, "", 0, nullptr);
  EXPECT_EQ(checks.Failures(), std::vector<std::string>{});
}

TEST_F(ItemModelsTest, GridModelKeepsTheRules) {
  TStringList log;
  std::vector<std::unique_ptr<TLoggedRow>> owned;
  TVELObjectRefs rows;
  for (const char* name : {"c", "A", "b", "d"}) {
    owned.push_back(std::make_unique<TLoggedRow>(log));
    owned.back()->Name = name;
    owned.back()->Values["ObjectName"] = name;
    owned.back()->Values["Size"] = std::to_string(owned.size() * 7 % 5);
    rows.Add(owned.back().get());
  }
  QWidget form;
  form.resize(400, 300);
  auto* grid = new TVELGrid(&form);
  grid->setGeometry(0, 0, 400, 260);
  TModelChecks checks(&grid->Model());
  grid->AddColumn("Name", "ObjectName", 120, gekText);
  grid->Rows = &rows;
  grid->Refresh();
  grid->AddColumn("Size", "Size", 60, gekInteger);
  form.show();

  grid->SelectObject(owned[2].get());
  grid->SortTree(1, Qt::DescendingOrder);
  grid->SortTree(0, Qt::AscendingOrder);
  EXPECT_EQ(grid->GetFocusedObject(), owned[2].get());
  grid->Model().MoveNode(0, 3);
  grid->Model().MoveNode(3, 1);
  grid->Model().MoveNode(2, 2);
  owned[0]->Values["ObjectName"] = "cc";
  grid->Model().CellChanged(grid->RowOf(grid->FindObjectNode(owned[0].get())));
  grid->Refresh();
  grid->Clear();
  grid->Refresh();
  EXPECT_EQ(grid->NodeCount(), 4);
  EXPECT_EQ(checks.Failures(), std::vector<std::string>{});
}

TEST_F(ItemModelsTest, CheckableRowsKeepTheRulesAndFixedRowsStayAsTheyAre) {
  TCheckListView list;
  TCheckableRowsModel& rows = list.Rows();
  TModelChecks checks(&rows);
  list.resize(200, 200);
  list.show();
  rows.SetRows({{"Main Diagram", true, false, 0}, {"Billing", false, true, 1}, {"Shipping", true, true, 2}});

  // A click on a box, as the view sends it.
  const QModelIndex billing = rows.index(1);
  ASSERT_TRUE(rows.flags(billing) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(rows.setData(billing, Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(rows.data(billing, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(rows.data(billing, Qt::DisplayRole).toString(), "Billing");

  // The space bar on the current row, as the user checks one.
  list.setFocus();
  list.setCurrentIndex(rows.index(2));
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_FALSE(rows.IsChecked(2));

  // The fixed row keeps its mark whatever is asked of it.
  EXPECT_FALSE(rows.flags(rows.index(0)) & (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
  rows.setData(rows.index(0), Qt::Unchecked, Qt::CheckStateRole);
  rows.SetAllChecked(false);
  EXPECT_EQ(rows.CheckedTexts(), TStringList{"Main Diagram"});
  rows.SetAllChecked(true);
  EXPECT_EQ(rows.CheckedTags(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(rows.SetChecked(7, false));
  EXPECT_FALSE(rows.data(rows.index(0), Qt::ToolTipRole).isValid());

  rows.SetRows({});
  EXPECT_EQ(rows.rowCount(), 0);
  EXPECT_EQ(checks.Failures(), std::vector<std::string>{});
}

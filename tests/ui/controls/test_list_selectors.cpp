/*
 * Drives the widgets that let a user choose from lists: a pair of lists with items moved between
 * them, an attribute selector of the same shape, two modal pick dialogs and a list filtered by a
 * mask. Moves between lists take the selected rows from the last to the first, which explains the
 * reversed orders expected in places. The dialog tests give OnModal a handler before they open the
 * dialog, because the opening call returns only once it closes. The filtered list must keep each
 * item's object even where names differ only in case.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "model/zLabels.h"
#include "ui/controls/crovanectrlsDualList.h"
#include "ui/controls/frmPickList.h"
#include "ui/controls/frmSelectFromStringList.h"
#include "ui/controls/zAttributesSelector.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/controls/zListWidgetUtils.h"
#include "utils/zQtText.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

class ListSelectorsTest : public UiTest {};

// Replaces the selection instead of adding to it. Each row must exist, since item gives null for
// one outside the list, and the list must allow several selected rows or only the last would stay
// selected.
void SelectRows(QListWidget& list, std::initializer_list<int> rows) {
  list.clearSelection();
  for (int row : rows) list.item(row)->setSelected(true);
}

// Walks the rows from the top, so the result is in list order whatever the order of selecting.
TStringList SelectedItems(const QListWidget& list) {
  TStringList items;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->isSelected()) items.push_back(FromQString(list.item(i)->text()));
  return items;
}

}  // namespace

TEST_F(ListSelectorsTest, DualListLaysOutListsAndButtonsFromItsSize) {
  TVELDualListBox box;
  for (QToolButton* b : {box.MoveRightButton, box.MoveLeftButton, box.MoveAllRightButton, box.MoveAllLeftButton})
    b->resize(23, 22);
  box.resize(493, 209);
  // The box is not shown, so Qt has not delivered the resize yet; the layout has to be asked for.
  box.Relayout();
  // Margins of 8 and a strip of 34 for the buttons leave 493 - 16 - 34 = 443, and half of that in
  // whole numbers is 221. The right list starts at 8 + 221 + 34 = 263.
  EXPECT_EQ(box.ListBox1->geometry(), QRect(8, 16, 221, 177));
  EXPECT_EQ(box.ListBox2->geometry(), QRect(263, 16, 221, 177));
  // The buttons stand 26 apart, their height of 22 and a gap of 4. The third starts at the middle
  // of the lists: 16 + 177 / 2 = 104.
  EXPECT_EQ(box.MoveRightButton->pos(), QPoint(236, 52));
  EXPECT_EQ(box.MoveLeftButton->pos(), QPoint(236, 78));
  EXPECT_EQ(box.MoveAllRightButton->pos(), QPoint(236, 104));
  EXPECT_EQ(box.MoveAllLeftButton->pos(), QPoint(236, 130));
  // Hidden arrows are still placed; shown ones narrow the lists.
  EXPECT_TRUE(box.UpButton->isHidden());
  EXPECT_EQ(box.UpButton->pos(), QPoint(263 + 221 + 4, 16 + 88 - 26));
  box.SetShowUpDownArrows(true);
  box.Relayout();
  // The shown arrows cost each list 10 pixels, so the right one now starts at 8 + 211 + 34 = 253.
  EXPECT_EQ(box.ListBox1->width(), 211);
  EXPECT_FALSE(box.DownButton->isHidden());
  EXPECT_EQ(box.DownButton->pos(), QPoint(253 + 211 + 4, 78 + 26));
  box.SetCaption1(QStringLiteral("Diagrams excluded:"));
  box.SetCaption2(QStringLiteral("Diagrams included:"));
  box.SetItems1({"Main", "Billing"});
  Screenshot(box);
}

TEST_F(ListSelectorsTest, DualListMovesTheSelectedRowsThemselves) {
  TVELDualListBox box;
  box.SetItems1({"A", "B", "C"});
  box.ListBox1->item(1)->setData(Qt::UserRole, 42);
  SelectRows(*box.ListBox1, {1, 2});
  box.MoveRight();
  // C is moved first and B after it, each to the end of the right list. Working from the last row
  // up keeps the numbers of the rows still to move valid.
  EXPECT_EQ(box.GetItems2(), (TStringList{"C", "B"}));
  EXPECT_EQ(box.GetItems1(), (TStringList{"A"}));
  // The row travels with what it carries.
  EXPECT_EQ(box.ListBox2->item(1)->data(Qt::UserRole).toInt(), 42);

  // Letter case alone tells two items apart.
  box.SetItems1({"a", "A"});
  box.SetItems2({});
  // Matching by text without regard to case would take row 0 instead.
  SelectRows(*box.ListBox1, {1});
  box.MoveRight();
  EXPECT_EQ(box.GetItems1(), (TStringList{"a"}));
  EXPECT_EQ(box.GetItems2(), (TStringList{"A"}));
  box.MoveAllLeft();
  EXPECT_EQ(box.GetItems1(), (TStringList{"a", "A"}));

  box.SetSorted(true);
  box.SetItems1({"c", "B", "a"});
  box.SetItems2({});
  // The sort ignores case, or B would stand before a.
  EXPECT_EQ(box.GetItems1(), (TStringList{"a", "B", "c"}));
  SelectRows(*box.ListBox1, {0, 2});
  box.MoveRight();
  // The right list sorts as well, so the order in which the rows were moved no longer shows.
  EXPECT_EQ(box.GetItems2(), (TStringList{"a", "c"}));
  box.MoveAllRight();
  EXPECT_EQ(box.GetItems2(), (TStringList{"a", "B", "c"}));
}

TEST_F(ListSelectorsTest, DualListLeftListCanSortAlone) {
  TVELDualListBox box;
  box.SetLeftSorted(true);
  box.SetItems1({"Main", "detail", "Big"});
  EXPECT_EQ(box.GetItems1(), (TStringList{"Big", "detail", "Main"}));
  box.MoveAllRight();
  // The left list stood as Big, detail, Main. Moved from the last row up into an unsorted list, it
  // arrives the other way round, which here happens to be the order it was given in.
  EXPECT_EQ(box.GetItems2(), (TStringList{"Main", "detail", "Big"}));
  SelectRows(*box.ListBox2, {0});
  box.MoveLeft();
  EXPECT_EQ(box.GetItems1(), (TStringList{"Main"}));
  box.MoveAllLeft();
  EXPECT_EQ(box.GetItems1(), (TStringList{"Big", "detail", "Main"}));
}

TEST_F(ListSelectorsTest, DualListUpAndDownMoveTheSelectedRightItems) {
  TVELDualListBox box;
  box.SetItems2({"A", "B", "C", "D"});
  SelectRows(*box.ListBox2, {2});
  box.MoveUp();
  EXPECT_EQ(box.GetItems2(), (TStringList{"A", "C", "B", "D"}));
  // The selection travels with the item, so the two MoveDown calls below act on C again and take
  // it to row 2 and then row 3.
  EXPECT_EQ(SelectedItems(*box.ListBox2), (TStringList{"C"}));
  box.MoveDown();
  box.MoveDown();
  EXPECT_EQ(box.GetItems2(), (TStringList{"A", "B", "D", "C"}));

  // The first item stays at the top; the second still passes above it.
  SelectRows(*box.ListBox2, {0, 1});
  box.MoveUp();
  EXPECT_EQ(box.GetItems2(), (TStringList{"B", "A", "D", "C"}));
  // A cannot rise from row 0 and loses its selection when B passes it; B stays selected.
  EXPECT_EQ(SelectedItems(*box.ListBox2), (TStringList{"B"}));
  SelectRows(*box.ListBox2, {2, 3});
  box.MoveDown();
  // The mirror case: C stays at the bottom and D passes below it.
  EXPECT_EQ(box.GetItems2(), (TStringList{"B", "A", "C", "D"}));
}

TEST_F(ListSelectorsTest, AttributeSelectorEditsTheKeyListByIdentifier) {
  auto model = NewModel("full");
  TVELEntity* entity = AddNamedEntity(*model, "Orders");
  // Id and ID differ only in case, so a key kept by name could confuse them. attribute(i) counts
  // in this order, from A at 0 to ID at 4.
  for (const char* name : {"A", "B", "C", "Id", "ID"}) AddTypedAttribute(*entity, name, "INTEGER");
  const auto attribute = [&](int i) { return entity->Attributes.GetObject(i); };
  TVELAttributeIDs ids;
  ids.Entity = entity;
  ids.AddAttribute(*attribute(0));

  TVELAttributesSelector selector;
  selector.Entity = entity;
  // The selector works on the test's own key list through this pointer, so ids can be read after
  // each move.
  selector.AttributeIDs = &ids;
  selector.UpdateIDs = true;
  std::vector<std::tuple<std::string, int, bool>> changes;
  selector.OnChangeItem = [&](QObject*, const std::string& text, int index, bool deleted) {
    changes.emplace_back(text, index, deleted);
  };
  selector.Load();
  EXPECT_EQ(ItemTexts(*selector.RightList), (TStringList{"A"}));
  EXPECT_EQ(ItemTexts(*selector.LeftList), (TStringList{"B", "C", "Id", "ID"}));

  SelectRows(*selector.LeftList, {0, 1});
  selector.MoveSelectedRight();
  // The key list holds identifiers as the decimal text of a signed 32-bit number, so the expected
  // texts go through the same cast.
  EXPECT_EQ(ids.Items(), (TStringList{std::to_string(static_cast<int32_t>(attribute(0)->ID)), std::to_string(static_cast<int32_t>(attribute(2)->ID)),
                                      std::to_string(static_cast<int32_t>(attribute(1)->ID))}));
  EXPECT_EQ(selector.RightItems(), (TStringList{"A", "C", "B"}));
  // The reported index is the row the item left: C stood at 1 and B at 0. The flag is false for an
  // attribute that enters the key.
  EXPECT_EQ(changes, (std::vector<std::tuple<std::string, int, bool>>{{"C", 1, false}, {"B", 0, false}}));

  // Of Id and ID, exactly the chosen one enters the key.
  SelectRows(*selector.LeftList, {1});
  selector.MoveSelectedRight();
  EXPECT_EQ(ids.Items().back(), std::to_string(static_cast<int32_t>(attribute(4)->ID)));
  EXPECT_EQ(ItemTexts(*selector.LeftList), (TStringList{"Id"}));

  SelectRows(*selector.RightList, {0});
  selector.MoveSelectedLeft();
  EXPECT_FALSE(ids.Contains(*attribute(0)));
  EXPECT_EQ(std::get<2>(changes.back()), true);
  EXPECT_EQ(ids.Count(), 3);

  // Without UpdateIDs the lists move and the key stays.
  selector.UpdateIDs = false;
  selector.MoveAllLeft();
  EXPECT_EQ(ids.Count(), 3);
  EXPECT_EQ(selector.RightList->count(), 0);
  // Load fills both lists from the key again, so the move that was not written to it is undone.
  selector.Load();
  EXPECT_EQ(ItemTexts(*selector.RightList), (TStringList{"C", "B", "ID"}));
}

TEST_F(ListSelectorsTest, AttributeSelectorLaysOutItsListsAndButtons) {
  TVELAttributesSelector selector;
  selector.SetLeftCaption(QStringLiteral("Available attributes:"));
  selector.SetRightCaption(QStringLiteral("Attributes in constraint:"));
  selector.resize(450, 200);
  selector.Relayout();
  EXPECT_EQ(selector.LeftList->geometry(), QRect(8, 16, 200, 168));
  EXPECT_EQ(selector.RightList->geometry(), QRect(242, 16, 200, 168));
  EXPECT_EQ(selector.RightLabel->x(), 242);
  // The button's height depends on the style, so the expected places are worked out from it. 84 is
  // half of the lists' height of 168.
  const int b = selector.MoveRightButton->height();
  EXPECT_EQ(selector.MoveRightButton->pos(), QPoint(215, 16 + 84 - 2 * b - b / 2));
  EXPECT_EQ(selector.MoveAllLeftButton->y(), selector.MoveRightButton->y() + 3 * (b + 4));
}

TEST_F(ListSelectorsTest, PickListTypeAheadSelectsTheFirstSortedMatch) {
  std::string typedAhead;
  // The handler runs while PickFromList waits. The reference cast throws if some other dialog
  // opens, and typedAhead carries a result out to be checked after the call.
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormPickList&>(d);
    EXPECT_EQ(ItemTexts(*form.ListBox), (TStringList{"abc", "ABD", "Abx", "zeta"}));
    EXPECT_EQ(form.eText->text(), QStringLiteral("abc"));
    EXPECT_TRUE(form.bHelp->isHidden());
    // The edit opens with the first sorted item in it, so it is cleared or the typed letters would
    // be added to abc.
    form.eText->clear();
    QTest::keyClicks(form.eText, QStringLiteral("abd"));
    typedAhead = form.GetSelectedItem();
    form.eText->clear();
    QTest::keyClicks(form.eText, QStringLiteral("ab"));
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  // ab fits abc, ABD and Abx alike, and the first of them in sorted order is returned.
  EXPECT_EQ(PickFromList({"zeta", "Abx", "ABD", "abc"}, "Pick a diagram", ""), "abc");
  EXPECT_EQ(typedAhead, "ABD");

  // Only a-z fold: an accented capital does not match its small letter.
  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormPickList&>(d);
    // The help button appears only when the third argument is not empty.
    EXPECT_FALSE(form.bHelp->isHidden());
    form.eText->clear();
    QTest::keyClicks(form.eText, ToQString("É"));
    // With no match nothing is selected, so even OK gives an empty string.
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_EQ(PickFromList({"étude", "zeta"}, "Pick", "picklist"), "");

  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormPickList&>(d);
    // Down in the edit moves the choice in the list from a to b and copies it into the edit.
    // Cancel then discards it.
    QTest::keyClick(form.eText, Qt::Key_Down);
    EXPECT_EQ(form.eText->text(), QStringLiteral("b"));
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_EQ(PickFromList({"a", "b"}, "Pick", ""), "");
}

TEST_F(ListSelectorsTest, SelectFromStringListReturnsTheSelectionInListOrder) {
  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormSelectFromStringList&>(d);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Index columns"));
    // A name that is not in the list makes the first row current without selecting it, so OK
    // returns nothing.
    EXPECT_EQ(form.lb->currentRow(), 0);
    EXPECT_TRUE(form.lb->selectedItems().isEmpty());
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_EQ(SelectFromStringList("Index columns", "absent", {"Id", "Name", "Date"}), TStringList{});

  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormSelectFromStringList&>(d);
    // NAME finds Name whatever the case. Row 2 is then selected before row 0, yet Id comes back
    // ahead of Date.
    EXPECT_EQ(form.lb->currentRow(), 1);
    SelectRows(*form.lb, {2, 0});
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_EQ(SelectFromStringList("Index columns", "NAME", {"Id", "Name", "Date"}), (TStringList{"Id", "Date"}));

  OnModal([](QDialog& d) {
    auto& form = dynamic_cast<TFormSelectFromStringList&>(d);
    SelectRows(*form.lb, {0});
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_EQ(SelectFromStringList("Index columns", "", {"Id"}), TStringList{});
}

TEST_F(ListSelectorsTest, FilteredListCountsAndKeepsEachItemsObject) {
  QWidget form;
  auto* list = new TVELFilteredListBox(&form);
  auto* filterLabel = new QLabel(&form);
  auto* selectedLabel = new QLabel(&form);
  list->FilterLabel = filterLabel;
  list->SelectedLabel = selectedLabel;
  // The list keeps plain pointers. Each object has its own allocation, so these stay valid while
  // the vector grows.
  std::vector<std::unique_ptr<TVELObject>> objects;
  for (const char* name : {"Orders", "ORDERS", "items", "Customers", "Cities", "Countries", "Products", "Prices",
                           "Stock", "Staff"}) {
    objects.push_back(std::make_unique<TVELObject>());
    list->AllItems.push_back({name, objects.back().get()});
  }
  list->Filter = "-C*";
  // Filter is a plain field, so ApplyFilter has to follow. The minus excludes what the mask fits:
  // Customers, Cities and Countries, which leaves 7 of 10, all checked.
  list->ApplyFilter();
  EXPECT_EQ(list->count(), 7);
  EXPECT_EQ(selectedLabel->text(), QStringLiteral("7 of 10 items selected."));
  EXPECT_EQ(filterLabel->text(), QStringLiteral("3 of 10 items excluded by filter."));
  // Items the filter excludes count as unchecked, and they come in the order of AllItems.
  EXPECT_EQ(list->GetUncheckedObjects(),
            (std::vector<TVELObject*>{objects[3].get(), objects[4].get(), objects[5].get()}));
  EXPECT_EQ(ItemTexts(*list), (TStringList{"items", "Orders", "ORDERS", "Prices", "Products", "Staff", "Stock"}));
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), list->ItemHeight());

  // Orders checked and ORDERS not: exactly ORDERS's object is unchecked.
  list->Filter.clear();
  list->ApplyFilter();
  EXPECT_EQ(filterLabel->text(), QStringLiteral("No items excluded by filter."));
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == QStringLiteral("ORDERS")) list->item(i)->setCheckState(Qt::Unchecked);
  // Clearing the filter brought the three excluded items back checked, so 10 less ORDERS gives 9.
  EXPECT_EQ(list->SelectedCount(), 9);
  EXPECT_EQ(selectedLabel->text(), QStringLiteral("9 of 10 items selected."));
  EXPECT_EQ(list->GetUncheckedObjects(), (std::vector<TVELObject*>{objects[1].get()}));
  const TVELListEntries checked = list->GetCheckedItems();
  EXPECT_EQ(std::count_if(checked.begin(), checked.end(), [&](const TVELListEntry& e) { return e.Object == objects[0].get(); }), 1);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == QStringLiteral("ORDERS")) {
      EXPECT_EQ(list->GetItemObject(i), objects[1].get());
    }
  EXPECT_EQ(list->GetItemObject(99), nullptr);

  // Checking by name keeps its contract: the name in any case.
  TStringList names{"orders", "STAFF"};
  // names goes in as a request and comes back as the items found, in their own spelling. orders
  // fits both Orders and ORDERS, so two names check three items and the rest are unchecked.
  list->SetCheckedItems(names);
  EXPECT_EQ(names, (TStringList{"Orders", "ORDERS", "Staff"}));
  EXPECT_EQ(list->SelectedCount(), 3);
  list->UncheckAll();
  EXPECT_EQ(list->GetCheckedObjects(), std::vector<TVELObject*>{});
  EXPECT_EQ(list->GetUncheckedItems().size(), 10u);
  list->CheckAll();
  EXPECT_EQ(list->SelectedCount(), 10);
  list->resize(200, 220);
  Screenshot(*list);
}

// The filter grid and the windows that define filters and name patterns,
// driven as a user would, their effect read from the rows, the objects'
// Selected flags and the filters text.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/zEntity.h"
#include "model/zView.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/framFilterGrid.h"
#include "ui/dialogs/frmFilters.h"
#include "ui/dialogs/zFilterEditing.h"
#include "zModelTestSupport.h"
#include "zGridTestSupport.h"
#include "zUiTestSupport.h"

namespace {

// Fields of a filter are separated by '+': name, type, how the rules combine, then the rules.
// Rules are separated by '#', and the parts of a rule by '='. Several filters in one text are
// joined with "(-)", as the tests below do.
constexpr const char* kKeysFilter = "Keys+Exclude+Or+Table=Name=Starts with=PK_#Table=Schema name=Is equal to=dbo";

// PK_X (hr), ORDERS (dbo), ORDERS (hr) and the view PK_V in a grid of two
// columns, the mapping an owner gives.
class FilterGridTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    model_ = NewModel("full");
    // The first test expects the unfiltered rows in this order of adding. ORDERS exists in two
    // schemas, so a filter that looked at the name alone could not tell the two apart.
    pkX_ = AddTopObject<TVELEntity>(*model_, "PK_X", "hr");
    ordersDbo_ = AddTopObject<TVELEntity>(*model_, "ORDERS", "dbo");
    ordersHr_ = AddTopObject<TVELEntity>(*model_, "ORDERS", "hr");
    pkV_ = AddTopObject<TVELView>(*model_, "PK_V", "hr");
    owner_ = std::make_unique<QWidget>();
    owner_->resize(420, 320);
    // The grid is a child of the owner widget, which deletes it; grid_ is just a way to reach it.
    grid_ = new TVELFilterGrid(owner_.get());
    grid_->AddColumn("Name", "ObjectName", 150, gekText);
    grid_->AddColumn("Schema", "SchemaName", 100, gekText);
    // The mapping ties the property text used in a rule to the property of the object. "Schema
    // name" is the rule's word, while the column showing the same property is headed "Schema".
    grid_->PropertyMapping.Add("Name", "ObjectName");
    grid_->PropertyMapping.Add("Schema name", "SchemaName");
    grid_->PropertyTexts = {"Name", "Schema name"};
    grid_->ObjectTypeTexts = {"Table", "View"};
    grid_->Rows = model_.get();
    grid_->SetBounds(QRect(0, 0, 400, 300));
    grid_->Refresh();
  }
  void TearDown() override {
    // The grid goes with its owner while the model it reads its rows from is still alive. model_
    // is released later, when the test object itself is destroyed.
    owner_.reset();
    UiTest::TearDown();
  }
  // Reads the objects from the grid's nodes from top to bottom, so a comparison covers filtering
  // and sorting together.
  std::vector<TVELNamedObject*> Shown() const {
    std::vector<TVELNamedObject*> shown;
    for (int row = 0; row < grid_->NodeCount(); ++row) shown.push_back(grid_->Node(row)->Object);
    return shown;
  }
  QStringList ComboItems() const {
    QStringList items;
    for (int i = 0; i < grid_->FilterCombo->count(); ++i) items << grid_->FilterCombo->itemText(i);
    return items;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity *pkX_ = nullptr, *ordersDbo_ = nullptr, *ordersHr_ = nullptr;
  TVELView* pkV_ = nullptr;
  std::unique_ptr<QWidget> owner_;
  TVELFilterGrid* grid_ = nullptr;
};

TEST_F(FilterGridTest, AnExcludeFilterHidesWhatItsRulesMatchAndSelectAllTicksOnlyTheShownRows) {
  ShowActive(*owner_);
  EXPECT_EQ(ComboItems(), QStringList{"[Do not use a filter]"});
  EXPECT_EQ(Shown(), (std::vector<TVELNamedObject*>{pkX_, ordersDbo_, ordersHr_, pkV_}));

  grid_->FiltersText = std::string(kKeysFilter) + "(-)Empty+Include+And+";
  grid_->Refresh();
  // The list is in name order, not in the order of the text, and the entry for no filter comes
  // last.
  EXPECT_EQ(ComboItems(), (QStringList{"Empty", "Keys", "[Do not use a filter]"}));
  // The user picks "Keys" from the list with the keyboard.
  grid_->FilterCombo->setFocus();
  // The box stands on its last entry, the one for no filter, so one step up reaches "Keys".
  QTest::keyClick(grid_->FilterCombo, Qt::Key_Up);
  ASSERT_EQ(grid_->FilterCombo->currentText(), "Keys");
  EXPECT_EQ(grid_->CurrentFilter().GetName(), "Keys");
  // The rules are joined by Or and the filter excludes: PK_X goes by its name and ORDERS of dbo by
  // its schema. PK_V also starts with PK_, but both rules are about tables, so the view stays.
  EXPECT_EQ(Shown(), (std::vector<TVELNamedObject*>{ordersHr_, pkV_}));

  // The two hidden objects get opposite flags. Select all must leave both as they are, and with
  // equal flags one kind of mistake would go unseen.
  pkX_->Selected = true;
  ordersDbo_->Selected = false;
  QTest::mouseClick(grid_->SelectAllButton, Qt::LeftButton);
  EXPECT_TRUE(ordersHr_->Selected);
  EXPECT_TRUE(pkV_->Selected);
  EXPECT_TRUE(pkX_->Selected);
  EXPECT_FALSE(ordersDbo_->Selected);
  EXPECT_EQ(grid_->Model().data(grid_->Model().index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);

  // Unticking a row clears its object's flag; the selection keeps row order.
  grid_->Model().setData(grid_->Model().index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_FALSE(ordersHr_->Selected);
  TVELObjectRefs selected;
  // The list is handed over already holding a hidden object. The result below lacks it, so
  // GetSelectedObjects replaces the contents and does not add to them.
  selected.Add(ordersDbo_);
  grid_->GetSelectedObjects(selected);
  EXPECT_EQ(selected.Items(), (std::vector<TVELNamedObject*>{pkV_}));
  // Set on the object directly, past the grid's model. The next call still finds it, and PK_V from
  // the call before is not doubled.
  ordersHr_->Selected = true;
  grid_->GetSelectedObjects(selected);
  EXPECT_EQ(selected.Items(), (std::vector<TVELNamedObject*>{ordersHr_, pkV_}));

  QTest::mouseClick(grid_->UnselectAllButton, Qt::LeftButton);
  EXPECT_FALSE(ordersHr_->Selected);
  // PK_X is hidden by the filter, so Unselect all leaves it ticked, just as Select all left ORDERS
  // of dbo unticked.
  EXPECT_TRUE(pkX_->Selected);
  Screenshot(*owner_);

  // An Include filter without rules lets nothing pass; no filter shows all.
  grid_->ChooseFilter("empty");
  EXPECT_TRUE(Shown().empty());
  grid_->ChooseFilter(TVELFilterGrid::kNoFilter);
  EXPECT_EQ(Shown().size(), 4u);
}

TEST_F(FilterGridTest, TheBandStandsAboveTheGridAndFollowsItsMovesAndParent) {
  ShowActive(*owner_);
  // SetBounds gave 400 by 300 for band and grid together; the band takes the top 32 and leaves the
  // grid 268.
  EXPECT_EQ(grid_->geometry(), QRect(0, 32, 400, 268));
  EXPECT_EQ(grid_->SelectAllButton->geometry(), QRect(0, 4, 24, 24));
  EXPECT_EQ(grid_->UnselectAllButton->geometry(), QRect(24, 4, 24, 24));
  EXPECT_EQ(grid_->EditFiltersButton->geometry(), QRect(376, 4, 24, 24));
  // The band is laid out from the right: the edit button starts at 400 - 24 = 376, the box of 200
  // ends 4 before it and so starts at 172, and the label ends 10 before that, at 162.
  EXPECT_EQ(grid_->FilterCombo->geometry(), QRect(172, 6, 200, 24));
  EXPECT_EQ(grid_->FilterLabel->x() + grid_->FilterLabel->width(), 162);
  EXPECT_EQ(grid_->FilterLabel->y(), 12);
  EXPECT_EQ(grid_->FilterLabel->text(), "Select a filter:");
  EXPECT_EQ(grid_->SelectAllButton->toolTip(), "Select all");
  EXPECT_EQ(grid_->UnselectAllButton->toolTip(), "Unselect all");
  EXPECT_EQ(grid_->EditFiltersButton->toolTip(), "Edit filters");
  EXPECT_EQ(grid_->FilterCombo->objectName(), "BoundFilterGridCombobox_0");
  EXPECT_EQ(grid_->FilterLabel->objectName(), "BoundFilterGridLabel_0");
  ExpectCaptionsFit(*owner_);

  grid_->move(10, 50);
  // The band starts 32 above the grid, at 50 - 32 = 18, and its buttons stand 4 lower, at 22.
  // After the resize below, the edit button starts at 10 + 300 - 24 = 286.
  EXPECT_EQ(grid_->SelectAllButton->geometry(), QRect(10, 22, 24, 24));
  grid_->resize(300, 200);
  EXPECT_EQ(grid_->EditFiltersButton->geometry(), QRect(286, 22, 24, 24));

  // A second grid on the same owner gets names of its own; hiding a grid
  // hides its band.
  TVELFilterGrid second(owner_.get());
  EXPECT_EQ(second.FilterCombo->objectName(), "BoundFilterGridCombobox_1");
  // A child made under a parent that is already visible stays hidden in Qt until it is shown, so
  // the grid needs this before its band can be checked.
  second.show();
  EXPECT_FALSE(second.FilterCombo->isHidden());
  second.hide();
  EXPECT_TRUE(second.FilterCombo->isHidden());
  EXPECT_TRUE(second.EditFiltersButton->isHidden());

  // In a layout the host hands its grid its whole area.
  TVELFilterGridHost host(owner_.get());
  host.setGeometry(0, 0, 400, 300);
  host.show();
  EXPECT_EQ(host.Grid->geometry(), QRect(0, 32, 400, 268));
  EXPECT_EQ(host.Grid->EditFiltersButton->geometry(), QRect(376, 4, 24, 24));
  // The band's controls are children of the host, not of the window around it, so they move and
  // hide together with the host.
  EXPECT_EQ(host.Grid->FilterCombo->parentWidget(), &host);

  QWidget other;
  grid_->setParent(&other);
  EXPECT_EQ(grid_->FilterCombo->parentWidget(), &other);
  EXPECT_EQ(grid_->SelectAllButton->parentWidget(), &other);
  // Given back before the local widget is destroyed, because a QWidget deletes its children and
  // would take the grid along.
  grid_->setParent(owner_.get());
}

TEST_F(FilterGridTest, ARefreshKeepsTheSortAndEditedFiltersAreOfferedAtOnce) {
  ShowActive(*owner_);
  // Two clicks on the schema header: descending.
  QHeaderView* header = grid_->View()->header();
  // A point 10 to the right of where the schema section starts, at half the header's height, so
  // the click lands inside that section and off its border.
  const QPoint schema(header->sectionViewportPosition(1) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, schema);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, schema);
  EXPECT_EQ(grid_->SortDirection(), Qt::DescendingOrder);
  // In descending order hr comes before dbo, so the one dbo object is in the last of the four
  // rows.
  EXPECT_EQ(grid_->Node(3)->Object, ordersDbo_);
  grid_->FiltersText = kKeysFilter;
  // The new text is picked up without a Refresh() of its own: choosing the filter is enough, and
  // the sort column and direction survive the rebuilding of the rows.
  grid_->ChooseFilter("Keys");
  EXPECT_EQ(grid_->SortColumn(), 1);
  EXPECT_EQ(grid_->SortDirection(), Qt::DescendingOrder);
  EXPECT_EQ(Shown(), (std::vector<TVELNamedObject*>{ordersHr_, pkV_}));

  // The filters window adds "Views" (Include, one rule on the kind); the
  // grid tells its owner and offers the new filter at once.
  std::string told;
  grid_->OnFiltersEdited = [&](TVELFilterGrid* sender) { told = sender->FiltersText; };
  // One handler serves two windows. The click on Add in the filters window opens the window for a
  // single filter, so the handler runs a second time, in its other branch, before that click
  // returns.
  OnModal([](QDialog& dialog) {
    if (auto* filters = dynamic_cast<TFormFilters*>(&dialog)) {
      QTest::mouseClick(filters->Grid->AddButton, Qt::LeftButton);
      QTest::mouseClick(filters->bOK, Qt::LeftButton);
    } else if (auto* filter = dynamic_cast<TFormFilter*>(&dialog)) {
      filter->eFilterName->setText("Views");
      filter->AddRuleClick();
      // Adding a rule also moves the focus to it, which is how the test gets hold of the new rule.
      auto* rule = dynamic_cast<TVELFilterRule*>(filter->Grid->GetFocusedObject());
      ASSERT_NE(rule, nullptr);
      rule->SetPropertyValue("ObjectType", "View");
      rule->SetPropertyValue("ObjectProperty", "Name");
      rule->SetPropertyValue("Operator", "Does not contain");
      rule->SetPropertyValue("FilterValue", "zz");
      QTest::mouseClick(filter->bOK, Qt::LeftButton);
    }
  });
  QTest::mouseClick(grid_->EditFiltersButton, Qt::LeftButton);
  // The new filter is appended after "(-)" and carries Include and And, which the test did not
  // set, so a new filter starts with them.
  EXPECT_EQ(told, std::string(kKeysFilter) + "(-)Views+Include+And+View=Name=Does not contain=zz");
  EXPECT_EQ(ComboItems(), (QStringList{"Keys", "Views", "[Do not use a filter]"}));
  // Editing the filters does not change the choice: "Keys" is still in the new text and stays the
  // current one.
  EXPECT_EQ(grid_->FilterCombo->currentText(), "Keys");
  grid_->ChooseFilter("Views");
  // Of the four objects PK_V alone is a view, and its name has no "zz", so both parts of the rule
  // hold for it and for nothing else.
  EXPECT_EQ(Shown(), (std::vector<TVELNamedObject*>{pkV_}));

  // Another grid's filters window deleted "Views": the owner hands the new
  // text over, and this grid stops filtering with it.
  grid_->FiltersText = kKeysFilter;
  grid_->Refresh();
  EXPECT_EQ(grid_->FilterCombo->currentText(), TVELFilterGrid::kNoFilter);
  EXPECT_EQ(Shown().size(), 4u);
  TVELObjectRefs passing;
  grid_->GetPassingObjects(passing);
  EXPECT_EQ(passing.Count(), 4);
}

// ---------------------------------------------------------------- filters window

class FilterWindowsTest : public UiTest {
protected:
  // What the windows offer as object types and as properties. These tests work on filter texts
  // alone and need no model.
  TStringList types_ = {"Table", "View"};
  TStringList properties_ = {"Name", "Schema name"};
};

TEST_F(FilterWindowsTest, TheListAddsOnlyWhatItsWindowAcceptsAndWritesOnlyOnOK) {
  const std::string original = "A+Include+And+Table=Name=Starts with=PK(-)B+Exclude+Or+View=Name=Contains=x(-)"
                               "C+Include+And+Table=Name=Is equal to=T";
  std::string text = original;
  // Counts how often the window for a single filter opens, which tells a cancelled addition from a
  // key press that did nothing.
  int filterWindows = 0;
  OnModal([&](QDialog& dialog) {
    if (auto* filter = dynamic_cast<TFormFilter*>(&dialog)) {
      ++filterWindows;
      // Cancelling a new filter must leave no trace in the list, which is checked below by its
      // count still being 3.
      QTest::mouseClick(filter->bCancel, Qt::LeftButton);
      return;
    }
    auto& form = dynamic_cast<TFormFilters&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Edit filters");
    EXPECT_EQ(form.Grid->AddButton->toolTip(), "Add filter (CTRL-Insert)");
    EXPECT_EQ(form.Grid->DeleteButton->toolTip(), "Delete filter (CTRL-Del)");
    EXPECT_EQ(form.Grid->NodeCount(), 3);
    EXPECT_EQ(form.Grid->DoGetText(form.Grid->Node(1), 1), "Exclude");
    ExpectCaptionsFit(form);
    Screenshot(form);
    form.Grid->View()->setFocus();
    form.Grid->SelectObject(form.Grid->Node(1)->Object);
    // The call returns after the nested filter window has closed, so the counter and the list can
    // be checked straight away.
    QTest::keyClick(form.Grid->View(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(filterWindows, 1);
    EXPECT_EQ(form.Grid->NodeCount(), 3);
    // The filter window took the focus away; the user comes back to the list.
    ShowActive(form);
    form.Grid->View()->setFocus();
    QTest::keyClick(form.Grid->View(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_NE(form.Grid->GetFocusedObject(), nullptr);
    // B was selected when the key came, so after its deletion the focus is on C, the filter that
    // followed it.
    EXPECT_EQ(form.Grid->GetFocusedObject()->GetName(), "C");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  ASSERT_TRUE(EditFilters(text, types_, properties_));
  EXPECT_EQ(text, "A+Include+And+Table=Name=Starts with=PK(-)C+Include+And+Table=Name=Is equal to=T");

  // A second round that deletes a filter and then cancels. The list in the window changes, but the
  // caller's text is written on OK alone.
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormFilters&>(dialog);
    form.DeleteClick();
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  const std::string before = text;
  EXPECT_FALSE(EditFilters(text, types_, properties_));
  EXPECT_EQ(text, before);
}

TEST_F(FilterWindowsTest, OKOfTheFilterWindowRefusesEachFaultWithItsMessage) {
  TVELNamedObjectsList filters;
  FiltersFromText("Keys+Include+And+Table=Name=Starts with=PK_(-)Mine+Include+And+", filters);
  // A reference to the filter inside the list, so the checks below see what the window does to it
  // while the window is still open.
  auto& mine = *filters.GetObjectAs<TVELFilter>(1);
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormFilter&>(dialog);
    EXPECT_EQ(form.eFilterName->text(), "Mine");
    EXPECT_EQ(form.Grid->ColumnCount(), 4);
    // Clears the log first and then compares it whole, so a refusal must give exactly this one
    // message and leave the window open.
    const auto refusedWith = [&](const QString& name, const std::string& message) {
      prompter_.Log.clear();
      form.eFilterName->setText(name);
      QTest::mouseClick(form.bOK, Qt::LeftButton);
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(prompter_.Log, (TStringList{"Error: " + message}));
    };
    refusedWith("  ", "Filter name is required.");
    // The name is compared without regard to case, so "KEYS" collides with "Keys". "Yours" then
    // passes the name checks, and the missing rule is the next thing to be refused.
    refusedWith("KEYS", "Name of filter (\"KEYS\") already exists.");
    refusedWith("Yours", "At least one filter rule is required.");

    form.Grid->View()->setFocus();
    QTest::keyClick(form.Grid->View(), Qt::Key_Insert, Qt::ControlModifier);
    // The rule appears in the filter itself at once. Rules are edited in place, whereas name and
    // type are taken over on OK.
    ASSERT_EQ(mine.Rules.Count(), 1);
    EXPECT_EQ(mine.GetRule(0)->Operator, TVELFilterOperator::Contains);
    EXPECT_EQ(form.Grid->DoGetText(form.Grid->Node(0), 2), "Contains");
    mine.GetRule(0)->SetPropertyValue("ObjectProperty", "Name");
    // '+' separates the fields of a stored filter, so a value holding it could not be read back in
    // one piece.
    mine.GetRule(0)->SetPropertyValue("FilterValue", "a+b");
    // The second entry, Exclude. It must not reach the filter while OK is refused, and it does
    // reach it with the accepted OK further down.
    form.cbFilterType->setCurrentIndex(1);
    prompter_.Log.clear();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompter_.Log.size(), 1u);
    EXPECT_TRUE(prompter_.Log[0].starts_with("Error: Filter \"Yours\" cannot be stored: ")) << prompter_.Log[0];
    // The refusal took nothing over.
    EXPECT_EQ(mine.GetName(), "Mine");
    EXPECT_EQ(mine.FilterType, TVELFilterType::Include);
    ExpectCaptionsFit(form);
    Screenshot(form);

    mine.GetRule(0)->SetPropertyValue("FilterValue", "ab");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
  });
  ASSERT_TRUE(EditFilter(filters, mine, types_, properties_));
  // The rule's object type was not set, so its first part is empty and the rule begins with '='.
  EXPECT_EQ(mine.GetAsText(), "Yours+Exclude+And+=Name=Contains=ab");

  // Cancel keeps the rules edited in place but not the typed name.
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormFilter&>(dialog);
    form.eFilterName->setText("Other");
    form.Grid->SelectObject(mine.GetRule(0));
    form.DeleteRuleClick();
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(EditFilter(filters, mine, {}, properties_));
  EXPECT_EQ(mine.GetName(), "Yours");
  // The deletion stays although the window was cancelled. A caller that wants the old rules back
  // after Cancel has to keep them itself.
  EXPECT_EQ(mine.Rules.Count(), 0);
}

// Escape in a rule's value cell drops what was typed there and nothing else;
// a second Escape, with no cell open, is the window's Cancel.
TEST_F(FilterWindowsTest, EscapeInARuleCellEndsThatEditAndOnlyThenCancelsTheWindow) {
  TVELNamedObjectsList filters;
  FiltersFromText("Keys+Include+And+Table=Name=Starts with=PK_", filters);
  auto& keys = *filters.GetObjectAs<TVELFilter>(0);
  // Set inside the handler and checked after the call, so the test also fails if the handler stops
  // before reaching that point.
  bool openAfterCellEscape = false;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormFilter&>(dialog);
    form.eFilterName->setText("Renamed");
    form.Grid->setFocus();
    // Column 3 holds the rule's value, the last of the four columns.
    form.Grid->View()->setCurrentIndex(form.Grid->Model().index(0, 3));
    ExpectEscapeEndsOnlyTheCell(form, *form.Grid);
    openAfterCellEscape = form.isVisible();
    QTest::keyClick(form.Grid->EditLink()->Editor(), Qt::Key_Escape);
    PumpEvents();
    // The second Escape means Cancel only with no cell open, so this must hold before the key goes
    // to the list.
    ASSERT_EQ(form.Grid->EditLink(), nullptr);
    QTest::keyClick(form.Grid->View(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_FALSE(EditFilter(filters, keys, types_, properties_));
  EXPECT_TRUE(openAfterCellEscape);
  // Neither the name typed into the box nor the text typed into the cell has reached the filter.
  EXPECT_EQ(keys.GetAsText(), "Keys+Include+And+Table=Name=Starts with=PK_");
}

// ---------------------------------------------------------------- name patterns

TEST(FilterHistory, TheChosenTextComesFirstOnceAndFiveStay) {
  // The comparison ignores case and the chosen spelling wins: "abc" replaces "ABC" and moves to
  // the front. A sixth text pushes out the last one, while choosing "4" again only moves it. An
  // empty text counts as an entry like any other.
  struct Case {
    TStringList history;
    std::string chosen;
    TStringList expected;
  };
  const Case cases[] = {
      {{}, "", {""}},
      {{"a", "ABC", "b"}, "abc", {"abc", "a", "b"}},
      {{"1", "2", "3", "4", "5"}, "6", {"6", "1", "2", "3", "4"}},
      {{"1", "2", "3", "4", "5"}, "4", {"4", "1", "2", "3", "5"}},
  };
  for (const Case& c : cases) {
    TStringList history = c.history;
    PushFilterHistory(history, c.chosen);
    EXPECT_EQ(history, c.expected) << c.chosen;
  }
}

TEST_F(FilterWindowsTest, ThePatternWindowOpensOnTheLastChoicesAndKeepsFive) {
  TStringList include = {"dbo.*", "hr.*"};
  TStringList exclude;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormDefineIncludeAndExcludeFilter&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Define filter");
    // The boxes open on the first entry of their history, which is the latest choice; an empty
    // history gives an empty box.
    EXPECT_EQ(form.cbIncludeFilter->currentText(), "dbo.*");
    EXPECT_EQ(form.cbExcludeFilter->currentText(), "");
    EXPECT_TRUE(form.cbIncludeFilter->hasFocus());
    // A blank counts as no pattern. With the exclude box empty as well there is nothing to filter
    // by, so OK is refused.
    form.cbIncludeFilter->setCurrentText(" ");
    prompter_.Log.clear();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, (TStringList{"Error: No filter defined."}));
    EXPECT_TRUE(form.isVisible());
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(DefineIncludeExcludeFilter(include, exclude));
  EXPECT_EQ(include, (TStringList{"dbo.*", "hr.*"}));

  // Six choices on a history of two. After "d" it is d, c, b, ABC, dbo.*; "abc" then takes the
  // place of "ABC" at the front, and "f" pushes out "dbo.*".
  for (const char* choice : {"ABC", "b", "c", "d", "abc", "f"}) {
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormDefineIncludeAndExcludeFilter&>(dialog);
      // Set rather than typed: typing completes from the history.
      form.cbIncludeFilter->lineEdit()->setText(QString::fromUtf8(choice));
      QTest::mouseClick(form.bOK, Qt::LeftButton);
    });
    // Each accepted run feeds the next one, because both histories are changed in place.
    ASSERT_TRUE(DefineIncludeExcludeFilter(include, exclude));
  }
  EXPECT_EQ(include, (TStringList{"f", "abc", "d", "c", "b"}));
  // The exclude box was left empty each time: one empty entry.
  EXPECT_EQ(exclude, (TStringList{""}));
}

}  // namespace

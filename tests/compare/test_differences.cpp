/*
 * Checks the list of differences a comparison yields, with rows built by hand so that no
 * comparison has to run. One group of tests looks at a single difference: its status as text, its
 * properties read and written by name, and whether a property may be edited. The other group fills
 * a list and runs the free routines that select, count, find and collect over it. The counting
 * routines store their totals in the list itself, so the totals agree with the rows only after a
 * new call. The last test fixes the XML text of one detail line, down to its line breaks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compare/zDifferences.h"
#include "utils/zError.h"

namespace {

using S = TVELDifferenceStatus;

// The defaults let the selection and counting tests name two fields. They differ from those of a
// fresh difference, which has kind None and identifier -1.
struct Row {
  S status;
  bool selected;
  TVELObjectType type = TVELObjectType::Entity;
  int32_t id = 0;
};

// The list takes ownership, and the returned pointer is borrowed: it is good for as long as the
// list lives. Tests compare it to prove that a routine found this very row and not an equal one.
TVELDifference* AddDifference(TVELDifferences& list, const Row& row) {
  auto* difference = list.Add(std::make_unique<TVELDifference>(&list));
  difference->Status = row.status;
  difference->Selected = row.selected;
  difference->ObjectType = row.type;
  difference->ObjectID = row.id;
  return difference;
}

// Copies the pointers in list order, so one comparison checks identity, order and length together.
std::vector<const TVELNamedObject*> Objects(const TVELNamedObjectsBase& list) {
  return {list.begin(), list.end()};
}

}  // namespace

// The whole text has to match apart from letter case: a trailing blank or a missing inner one
// gives None. Unknown text therefore reads the same as empty text.
TEST(DifferenceStatus, FromTextIgnoresCaseAndFallsBackToNotSet) {
  const struct {
    const char* text;
    S expected;
  } cases[] = {
      {"changed", S::Changed},     {"RIGHT ONLY", S::RightOnly}, {"rIgHt OnLy", S::RightOnly},
      {"Left only", S::LeftOnly},  {"UNCHANGED", S::Unchanged},  {"", S::None},
      {"x", S::None},              {"Changed ", S::None},        {"Leftonly", S::None},
  };
  for (const auto& c : cases) EXPECT_EQ(TVELDifference::StatusFromText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DifferenceStatus, NamesRoundTripAndOutOfRangeReadsEmpty) {
  // None belongs in this round trip too, because its name is empty and empty text reads back as
  // None.
  for (S status : {S::None, S::LeftOnly, S::Unchanged, S::Changed, S::RightOnly})
    EXPECT_EQ(TVELDifference::StatusFromText(DifferenceStatusName(status)), status);
  EXPECT_EQ(DifferenceStatusName(S::RightOnly), "Right only");
  // 9 lies outside the five statuses, so a bad value gets the same empty name as None.
  EXPECT_EQ(DifferenceStatusName(static_cast<S>(9)), "");
}

TEST(Difference, FreshDifferenceIsUnset) {
  TVELDifferences list;
  TVELDifference* difference = list.Add(std::make_unique<TVELDifference>(&list));
  // Status reads as empty text here because None has an empty name.
  EXPECT_EQ(difference->GetPropertyValue("Status"), "");
  EXPECT_EQ(difference->ObjectID, -1);
  EXPECT_EQ(difference->ObjectType, TVELObjectType::None);
  EXPECT_EQ(difference->GetPropertyValue("Selected"), "No");
  EXPECT_EQ(difference->Owner, &list);
  EXPECT_EQ(difference->ClassName(), "TVELDifference");
  EXPECT_TRUE(difference->Details.empty());
}

TEST(Difference, PropertiesByName) {
  // A null owner is enough for reading and writing properties by name; no list is needed.
  TVELDifference difference(nullptr);
  difference.LeftName = "dbo.ORDERS";
  difference.RightName = "dbo.ORDERS2";
  difference.ObjectClassName = "TVELEntity";
  difference.Name = "n";

  // Letter case is ignored in the property name and in the status text, but reading gives the one
  // fixed spelling: "CHANGED" goes in and "Changed" comes out.
  difference.SetPropertyValue("status", "CHANGED");
  EXPECT_EQ(difference.Status, S::Changed);
  EXPECT_EQ(difference.GetPropertyValue("STATUS"), "Changed");
  difference.SetPropertyValue("Description", "Alter in database");
  EXPECT_EQ(difference.GetPropertyValue("description"), "Alter in database");
  EXPECT_EQ(difference.GetPropertyValue("leftname"), "dbo.ORDERS");
  EXPECT_EQ(difference.GetPropertyValue("RIGHTNAME"), "dbo.ORDERS2");
  EXPECT_EQ(difference.GetPropertyValue("ObjectClassName"), "TVELEntity");
  EXPECT_EQ(difference.GetPropertyValue("ObjectName"), "n");

  // Names and the class are the comparer's: writing them by name does nothing.
  difference.SetPropertyValue("LeftName", "other");
  difference.SetPropertyValue("ObjectClassName", "TVELView");
  EXPECT_EQ(difference.LeftName, "dbo.ORDERS");
  EXPECT_EQ(difference.ObjectClassName, "TVELEntity");

  difference.SetPropertyValue("Selected", "Yes");
  EXPECT_TRUE(difference.Selected);

  // Unknown text is neither refused nor ignored. It overwrites the Changed set above with None.
  difference.SetPropertyValue("Status", "nonsense");
  EXPECT_EQ(difference.Status, S::None);
  EXPECT_EQ(difference.GetPropertyValue("Status"), "");
}

TEST(Difference, SelectedIsReadOnlyOnlyForUnchanged) {
  TVELDifference difference(nullptr);
  for (S status : {S::None, S::LeftOnly, S::Unchanged, S::Changed, S::RightOnly}) {
    // One object is asked again after each change, so the state has to be worked out from the
    // present status and not fixed at construction.
    difference.Status = status;
    const auto expected = status == S::Unchanged ? TVELPropertyState::ReadOnly : TVELPropertyState::Editable;
    EXPECT_EQ(difference.GetPropertyState("Selected"), expected) << static_cast<int>(status);
    EXPECT_EQ(difference.GetPropertyState("SELECTED"), expected) << static_cast<int>(status);
    EXPECT_EQ(difference.GetPropertyState("Description"), TVELPropertyState::Editable);
  }
}

TEST(Differences, SelectChangedSelectsAllButUnchanged) {
  TVELDifferences list;
  // One Unchanged row starts selected and the other does not, which shows that the routine also
  // clears a selection and does not just add to it.
  const Row rows[] = {{S::None, false}, {S::LeftOnly, false}, {S::Unchanged, true},
                      {S::Changed, false}, {S::RightOnly, false}, {S::Unchanged, false}};
  for (const Row& row : rows) AddDifference(list, row);
  SelectChangedDifferences(list);
  for (TVELNamedObject* object : list) {
    const auto& difference = static_cast<const TVELDifference&>(*object);
    EXPECT_EQ(difference.Selected, difference.Status != S::Unchanged) << static_cast<int>(difference.Status);
  }
}

TEST(Differences, CountersOfAllAndOfSelected) {
  TVELDifferences list;
  // Stale sevens on an empty list prove that counting starts again from zero and does not add to
  // what is there.
  list.LeftOnlyCount = list.ChangedCount = list.SelectedUnchangedCount = 7;
  CountDifferenceStatuses(list);
  CountSelectedDifferenceStatuses(list);
  for (int counter : {list.LeftOnlyCount, list.RightOnlyCount, list.UnchangedCount, list.ChangedCount,
                      list.SelectedLeftOnlyCount, list.SelectedRightOnlyCount, list.SelectedUnchangedCount,
                      list.SelectedChangedCount})
    EXPECT_EQ(counter, 0);

  // The last two rows, None and the unknown value 7, belong to no counter. Of the ten rows 2 + 3 +
  // 1 + 2 = 8 are counted, and of the six selected ones 1 + 2 + 0 + 1 = 4.
  const Row rows[] = {{S::LeftOnly, true},   {S::LeftOnly, false},  {S::Changed, true},   {S::Changed, true},
                      {S::Changed, false},   {S::RightOnly, false}, {S::Unchanged, true}, {S::Unchanged, false},
                      {S::None, true},       {static_cast<S>(7), true}};
  for (const Row& row : rows) AddDifference(list, row);
  CountDifferenceStatuses(list);
  EXPECT_EQ(list.LeftOnlyCount, 2);
  EXPECT_EQ(list.ChangedCount, 3);
  EXPECT_EQ(list.RightOnlyCount, 1);
  EXPECT_EQ(list.UnchangedCount, 2);
  // The counters are a snapshot; the selected ones are only set by their own routine.
  EXPECT_EQ(list.SelectedChangedCount, 0);

  CountSelectedDifferenceStatuses(list);
  EXPECT_EQ(list.SelectedLeftOnlyCount, 1);
  EXPECT_EQ(list.SelectedChangedCount, 2);
  EXPECT_EQ(list.SelectedRightOnlyCount, 0);
  EXPECT_EQ(list.SelectedUnchangedCount, 1);
}

TEST(Differences, FindByObjectIDTakesTheFirst) {
  TVELDifferences list;
  // Identifiers may repeat in a list. The search goes by number alone and stops at the first hit
  // in list order, so the second row with 9 is not reached.
  AddDifference(list, {S::Changed, false, TVELObjectType::Entity, 5});
  TVELDifference* first = AddDifference(list, {S::Changed, false, TVELObjectType::View, 9});
  AddDifference(list, {S::LeftOnly, false, TVELObjectType::View, 9});

  EXPECT_EQ(FindDifferenceByObjectID(list, 9), first);
  EXPECT_EQ(FindDifferenceByObjectID(list, 4), nullptr);
  EXPECT_EQ(FindDifferenceByObjectID(TVELDifferences(), 9), nullptr);
}

TEST(Differences, CollectSelectedByKindAndStatusInListOrder) {
  TVELDifferences list;
  TVELDifference* a = AddDifference(list, {S::Changed, true, TVELObjectType::Entity, 2});
  // This row and the two after it each miss one condition: 3 is not selected, 4 is of another kind
  // and 5 has another status.
  AddDifference(list, {S::Changed, false, TVELObjectType::Entity, 3});
  AddDifference(list, {S::Changed, true, TVELObjectType::View, 4});
  AddDifference(list, {S::RightOnly, true, TVELObjectType::Entity, 5});
  TVELDifference* b = AddDifference(list, {S::Changed, true, TVELObjectType::Entity, 6});

  TVELObjectRefs result;
  TVELNamedObject kept(nullptr);
  // An object already in the result has to stay in front, since the routine appends and does not
  // clear.
  result.Add(&kept);
  CollectSelectedDifferences(list, result, TVELObjectType::Entity, S::Changed);
  EXPECT_EQ(Objects(result), (std::vector<const TVELNamedObject*>{&kept, a, b}));
  // An owning list as the result does not compile: it would free the differences a second time.
}

// The right string comes before the left one, in the initialiser and in the element. The text
// starts with a line break and ends without one, so an element put after another begins on its own
// line.
TEST(DiffDetailsItem, ElementText) {
  const struct {
    TVELDiffDetailsItem item;
    std::string expected;
  } cases[] = {
      {{"b", "a<b", S::Changed},
       "\r\n<DIFFITEM>\r\n<RIGHTSTRING>b</RIGHTSTRING>\r\n<LEFTSTRING>a&lt;b</LEFTSTRING>\r\n<STATUS>Changed</STATUS>"
       "\r\n</DIFFITEM>"},
      {{"", "", S::None},
       "\r\n<DIFFITEM>\r\n<RIGHTSTRING></RIGHTSTRING>\r\n<LEFTSTRING></LEFTSTRING>\r\n<STATUS></STATUS>"
       "\r\n</DIFFITEM>"},
      // Word marks are escaped like any text; the grid unescapes the cell before drawing.
      {{"<BOLD>x</BOLD> & \"y\"", "", S::RightOnly},
       "\r\n<DIFFITEM>\r\n<RIGHTSTRING>&lt;BOLD&gt;x&lt;/BOLD&gt; &amp; &quot;y&quot;</RIGHTSTRING>\r\n"
       "<LEFTSTRING></LEFTSTRING>\r\n<STATUS>Right only</STATUS>\r\n</DIFFITEM>"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetailItemToXML(c.item), c.expected);
}

// The frame of the automatic layouts: options, grouping, the run with its
// fallback and the packing of groups.
#include <climits>

#include <gtest/gtest.h>

#include "layout/zAutoLayout.h"
#include "layout/zAutoLayoutUtils.h"
#include "zLayoutTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Fixture for the tests that group, run and pack on the panel_ of TLayoutTest. Some call the
// grouping functions directly, others go through LayOut with a factory override that records what
// each layout object receives.
class LayoutDriver : public TLayoutTest {
protected:
  // Lists the group sizes in the order in which the groups were built, so an expectation fixes
  // both the split and the order of the groups, but not which controls are in them.
  std::vector<std::size_t> GroupSizes(const std::vector<TDGControl*>& controls, TVELLayoutGrouping mode,
                                      int32_t minimum, int32_t maximum) {
    TLayoutGroups groups;
    BuildLayoutGroups(panel_, controls, groups, mode, minimum, maximum);
    std::vector<std::size_t> sizes;
    for (const auto& group : groups) sizes.push_back(group->Items.size());
    return sizes;
  }
};

// A method that writes down the groups it is given and moves nothing.
class TRecordingLayout : public TVELAutoLayout {
public:
  // Borrowed from the test, which must keep the vector alive until the run is over. The results
  // live outside the layout object because the run creates and owns that object itself.
  std::vector<std::vector<TDGObject*>>* Seen;
  TRecordingLayout(TDGPanel* panel, std::vector<std::vector<TDGObject*>>* seen) : TVELAutoLayout(panel), Seen(seen) {}
  // Copies the items at the moment the group is run, giving one entry per group in run order.
  void DoLayout() override { Seen->push_back(Controls.Items); }
};

// Throws from DoLayout and not on creation, so the failure comes after the method was found and
// started.
class TFailingLayout : public TVELAutoLayout {
public:
  using TVELAutoLayout::TVELAutoLayout;
  void DoLayout() override { throw EVELError("no layout today"); }
};

}  // namespace

TEST(LayoutOptions, MissingAndInvalidValuesTakeTheirDefaults) {
  // A minimum below 1 is raised to 1 and text that is no number gives 500. A maximum of 0 means no
  // limit. When the maximum is below the minimum, as with 8 and 7, both limits are dropped and the
  // result is 1 and INT32_MAX.
  struct Case {
    const char* minimum;
    const char* maximum;
    int32_t expectedMinimum;
    int32_t expectedMaximum;
  } cases[] = {
      {nullptr, nullptr, 500, INT32_MAX}, {"3", "9", 3, 9},         {" 4 ", " 12 ", 4, 12},
      {"x", "x", 500, INT32_MAX},         {"0", "0", 1, INT32_MAX}, {"-5", "6", 1, 6},
      {"8", "7", 1, INT32_MAX},           {"", "", 500, INT32_MAX},
  };
  for (const Case& c : cases) {
    TVELSettingsList options;
    // A null entry leaves the option unset, which is the missing value of the test's name.
    if (c.minimum) options.SetValue("AutoLayoutMinControlsPerGroup", c.minimum);
    if (c.maximum) options.SetValue("AutoLayoutMaxControlsPerGroup", c.maximum);
    const TAutoLayoutOptions read = ReadAutoLayoutOptions(&options);
    EXPECT_EQ(read.MinControlsPerGroup, c.expectedMinimum) << (c.minimum ? c.minimum : "(none)");
    EXPECT_EQ(read.MaxControlsPerGroup, c.expectedMaximum) << (c.maximum ? c.maximum : "(none)");
  }
  // A null list is valid input and gives the same defaults as a list without these options.
  const TAutoLayoutOptions none = ReadAutoLayoutOptions(nullptr);
  EXPECT_EQ(none.MinControlsPerGroup, 500);
  EXPECT_TRUE(none.ResizeControls);
  EXPECT_FALSE(none.StraightenAll);
}

TEST(LayoutOptions, FlagsCompareExactlyAndTheGroupingByName) {
  TVELSettingsList options;
  options.SetValue("AutoLayoutResizeControls", "0");
  options.SetValue("AutoLayoutStraightenAll", "1");
  // Blanks around the name and its case do not matter here, unlike for the two flags.
  options.SetValue("AutoLayoutGrouping", "  connected objects ");
  options.SetValue("AutoLayoutDirection", "Left to right");
  TAutoLayoutOptions read = ReadAutoLayoutOptions(&options);
  EXPECT_FALSE(read.ResizeControls);
  EXPECT_TRUE(read.StraightenAll);
  EXPECT_EQ(read.Grouping, TVELLayoutGrouping::ConnectedObjects);
  EXPECT_EQ(read.Direction, "Left to right");
  // The flags are compared untrimmed. Resizing is on unless the text is exactly "0", so " 0"
  // leaves it on; straightening is off unless the text is exactly "1", so "yes" leaves it off.
  options.SetValue("AutoLayoutResizeControls", " 0");
  options.SetValue("AutoLayoutStraightenAll", "yes");
  read = ReadAutoLayoutOptions(&options);
  EXPECT_TRUE(read.ResizeControls);
  EXPECT_FALSE(read.StraightenAll);
}

TEST(LayoutOptions, GroupingNamesIgnoreCase) {
  // The whole name has to match apart from case. The last row shows that a mere beginning,
  // "connected", falls back to DoNotGroup like an unknown name.
  struct Case {
    const char* name;
    TVELLayoutGrouping expected;
  } cases[] = {
      {"connected OBJECTS", TVELLayoutGrouping::ConnectedObjects},
      {"Do not group", TVELLayoutGrouping::DoNotGroup},
      {"SCHEMA/OWNER NAME", TVELLayoutGrouping::SchemaName},
      {"Schema name and connected objects", TVELLayoutGrouping::SchemaAndConnected},
      {"", TVELLayoutGrouping::DoNotGroup},
      {"connected", TVELLayoutGrouping::DoNotGroup},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupingModeFromName(c.name), c.expected) << c.name;
}

TEST_F(LayoutDriver, DoNotGroupKeepsEveryControlInOneGroup) {
  const auto boxes = AsControls(Entities(9));
  // The limits have no effect in this mode: neither a maximum of 2 for nine boxes nor the
  // contradictory pair 8 and 7 changes the single group.
  for (auto [minimum, maximum] : {std::pair{1, 2}, {500, INT32_MAX}, {8, 7}})
    EXPECT_EQ(GroupSizes(boxes, TVELLayoutGrouping::DoNotGroup, minimum, maximum), (std::vector<std::size_t>{9}));
}

TEST_F(LayoutDriver, ConnectedGroupsSplitOnceAtTheMaximum) {
  const auto boxes = Entities(15);
  Chain(boxes);
  // The chain is cut once, after the first 6 boxes. The other 15 - 6 = 9 stay together although
  // they exceed the maximum, so the maximum is no upper bound for the last part.
  EXPECT_EQ(GroupSizes(AsControls(boxes), TVELLayoutGrouping::ConnectedObjects, 1, 6),
            (std::vector<std::size_t>{6, 9}));
  EXPECT_EQ(GroupSizes(AsControls(boxes), TVELLayoutGrouping::ConnectedObjects, 1, INT32_MAX),
            (std::vector<std::size_t>{15}));
}

TEST_F(LayoutDriver, ConnectedGroupsFollowPathsInBothDirections) {
  // Box 0 is only the target of a connector, so its group is complete only if the walk goes
  // against the direction to box 1 and from there forward to box 4. Box 3 has no connector and
  // forms a group of its own.
  const auto boxes = Entities(6);
  Relate(boxes[1], boxes[0]);
  Relate(boxes[1], boxes[4]);
  Relate(boxes[5], boxes[2]);
  TLayoutGroups groups;
  BuildLayoutGroups(panel_, AsControls(boxes), groups, TVELLayoutGrouping::ConnectedObjects, 1, INT32_MAX);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->Items, (std::vector<TDGObject*>{boxes[0], boxes[1], boxes[4]}));
  EXPECT_EQ(groups[1]->Items, (std::vector<TDGObject*>{boxes[2], boxes[5]}));
  EXPECT_EQ(groups[2]->Items, (std::vector<TDGObject*>{boxes[3]}));
}

TEST_F(LayoutDriver, SmallGroupsMergeIntoTheSmallestOtherUntilOneIsLeft) {
  // Three schemas, each with a connected pair and a single.
  std::vector<TDGControl*> boxes;
  for (const char* schema : {"a", "B", "c"}) {
    TDGEntityControl* x = Entity(std::string("x") + schema, 100, 100, schema);
    TDGEntityControl* y = Entity(std::string("y") + schema, 100, 100, schema);
    TDGEntityControl* z = Entity(std::string("z") + schema, 100, 100, schema);
    Relate(x, y);
    boxes.insert(boxes.end(), {x, y, z});
  }
  // The default of 500 is far above the nine boxes, so every group counts as too small and merging
  // goes on until one group of 9 is left, whichever mode built the groups.
  const int32_t defaultMinimum = ReadAutoLayoutOptions(nullptr).MinControlsPerGroup;
  for (TVELLayoutGrouping mode : {TVELLayoutGrouping::SchemaName, TVELLayoutGrouping::ConnectedObjects,
                                  TVELLayoutGrouping::SchemaAndConnected})
    EXPECT_EQ(GroupSizes(boxes, mode, defaultMinimum, INT32_MAX), (std::vector<std::size_t>{9}))
        << static_cast<int>(mode);
  // With a minimum of 1 nothing is too small. Each schema is then split by its connectors into the
  // pair and the single, in the order of the schemas.
  EXPECT_EQ(GroupSizes(boxes, TVELLayoutGrouping::SchemaAndConnected, 1, INT32_MAX),
            (std::vector<std::size_t>{2, 1, 2, 1, 2, 1}));
  // Without the split by connectors the pair and the single of a schema stay together, 2 + 1 = 3.
  EXPECT_EQ(GroupSizes(boxes, TVELLayoutGrouping::SchemaName, 1, INT32_MAX), (std::vector<std::size_t>{3, 3, 3}));
}

TEST_F(LayoutDriver, SchemaGroupsCompareTrimmedNamesIgnoringCase) {
  TDGEntityControl* a = Entity("a", 100, 100, "Sales");
  TDGEntityControl* b = Entity("b", 100, 100, " SALES ");
  TDGEntityControl* c = Entity("c", 100, 100, "");
  TDGEntityControl* d = Entity("d", 100, 100, "hr");
  std::vector<std::string> names;
  // The first spelling met is the one that is kept, so " SALES " adds no name after "Sales". The
  // names stand in order of first appearance, not sorted.
  CollectSchemaNames({a, b, c, d}, names);
  EXPECT_EQ(names, (std::vector<std::string>{"Sales", "", "hr"}));
  TLayoutGroups groups;
  GroupControlsBySchema(panel_, {a, b, c, d}, groups);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->Items, (std::vector<TDGObject*>{a, b}));
  // A box of no database object belongs to no schema group.
  TDGControl* plain = Box(0, 0, 50, 50);
  groups.clear();
  GroupControlsBySchema(panel_, {plain, d}, groups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->Items, (std::vector<TDGObject*>{d}));
}

TEST_F(LayoutDriver, SingleControlsJoinTheLastGroup) {
  std::vector<std::vector<TDGObject*>> seen;
  // The override ignores the method number, so whatever LayOut asks for, a recorder is created for
  // each group.
  SetAutoLayoutFactoryOverride(
      [&](int, TDGPanel& panel) { return std::make_unique<TRecordingLayout>(&panel, &seen); });
  const auto boxes = Entities(5);
  Relate(boxes[0], boxes[1]);
  options_.SetValue("AutoLayoutGrouping", "Connected objects");
  // The default minimum would merge the pair with the singles, and one group would be left to
  // record.
  options_.SetValue("AutoLayoutMinControlsPerGroup", "1");
  LayOut(0, AsControls(boxes));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<TDGObject*>{boxes[0], boxes[1]}));
  // Boxes 2, 3 and 4 start as three groups of one. The last of them, box 4, takes in the others
  // from the back, which gives the reversed order 4, 3, 2. The pair is no single and keeps its own
  // group.
  EXPECT_EQ(seen[1], (std::vector<TDGObject*>{boxes[4], boxes[3], boxes[2]}));
}

TEST_F(LayoutDriver, EveryGroupGetsItsOwnLayoutObjectWithTheOptionsFlags) {
  std::vector<uint8_t> flags;
  // Notes the Flags as they stand when DoLayout starts, so the options must have been turned into
  // flags by then.
  class TFlagsLayout : public TVELAutoLayout {
  public:
    std::vector<uint8_t>* Flags_;
    TFlagsLayout(TDGPanel* panel, std::vector<uint8_t>* flags) : TVELAutoLayout(panel), Flags_(flags) {}
    void DoLayout() override { Flags_->push_back(Flags); }
  };
  SetAutoLayoutFactoryOverride([&](int, TDGPanel& panel) { return std::make_unique<TFlagsLayout>(&panel, &flags); });
  const auto boxes = Entities(4);
  Relate(boxes[0], boxes[1]);
  Relate(boxes[2], boxes[3]);
  options_.SetValue("AutoLayoutGrouping", "Connected objects");
  options_.SetValue("AutoLayoutMinControlsPerGroup", "1");
  options_.SetValue("AutoLayoutStraightenAll", "1");
  LayOut(0, AsControls(boxes));
  // Two connected pairs give two groups and so two entries. Equal values show that the second
  // layout object is set up like the first.
  EXPECT_EQ(flags, (std::vector<uint8_t>{alfRerouteConnectors | alfStraightenConnectors,
                                         alfRerouteConnectors | alfStraightenConnectors}));
  flags.clear();
  // Null options bring the defaults: no grouping, hence one entry for all four boxes, widths
  // fitted and no straightening. Re-routing is requested in both runs.
  AutoLayoutControls(panel_, 0, AsControls(boxes), nullptr);
  EXPECT_EQ(flags, (std::vector<uint8_t>{alfFitEntityWidths | alfRerouteConnectors}));
}

TEST_F(LayoutDriver, AnUnknownMethodFallsBackToTheLinearOne) {
  // Creating an unknown method directly raises an error; the fallback belongs to the run, which is
  // tested next with method 7.
  EXPECT_EQ(ErrorOf([&] { CreateAutoLayout(3, panel_); }), "Unknown auto layout method 3.");
  const auto boxes = Entities(2);
  Relate(boxes[0], boxes[1]);
  LayOut(7, AsControls(boxes));
  // One column with rows 200 apart is the result of the linear method. The places are compared as
  // a set because the shuffle may put either box on top.
  EXPECT_EQ(Places(boxes), (std::multiset<std::pair<int32_t, int32_t>>{{10, 10}, {10, 210}}));
}

TEST_F(LayoutDriver, AFailingFallbackRaisesTheAdvice) {
  std::vector<int> methods;
  // Records each method number before the object fails, so the list shows the attempts in order.
  SetAutoLayoutFactoryOverride([&](int method, TDGPanel& panel) {
    methods.push_back(method);
    return std::make_unique<TFailingLayout>(&panel);
  });
  const auto boxes = Entities(2);
  // The text "no layout today" of the thrown error does not reach the caller; the advice replaces
  // it.
  EXPECT_EQ(ErrorOf([&] { LayOut(2, AsControls(boxes)); }),
            "Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\"");
  // Method 2 is tried first, then the linear method 0 once. A failure of the fallback ends the
  // run.
  EXPECT_EQ(methods, (std::vector<int>{2, 0}));
}

TEST_F(LayoutDriver, ObjectsByIdentifierAreLaidOutInPanelOrder) {
  std::vector<std::vector<TDGObject*>> seen;
  SetAutoLayoutFactoryOverride(
      [&](int, TDGPanel& panel) { return std::make_unique<TRecordingLayout>(&panel, &seen); });
  const auto boxes = Entities(4);
  // The identifiers are given in reverse order and 9999 belongs to no control. The unknown one is
  // skipped without an error, and the order of the list has no influence on the group.
  AutoLayoutObjectsByID(panel_, 1, {boxes[3]->GetModelID(), boxes[1]->GetModelID(), 9999});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<TDGObject*>{boxes[1], boxes[3]}));
}

TEST_F(LayoutDriver, GroupsPackInRowsOrColumns) {
  auto groupOf = [&](int32_t width, int32_t height) {
    auto group = std::make_unique<TDGControlsList>(&panel_);
    // The box starts far from the origin, so the expected places can come only from a move by
    // PackGroups.
    group->Items.push_back(Box(2000, 3000, width, height));
    return group;
  };
  auto placesAfterPacking = [&](std::vector<std::pair<int32_t, int32_t>> sizes) {
    TLayoutGroups groups;
    // PackGroups takes plain pointers; the groups stay owned by the vector above, which has to
    // outlive the call.
    std::vector<TDGControlsList*> list;
    for (auto [w, h] : sizes) {
      groups.push_back(groupOf(w, h));
      list.push_back(groups.back().get());
    }
    TVELGroupsAutoLayout(&panel_).PackGroups(list);
    std::vector<std::pair<int32_t, int32_t>> places;
    // Reads the top left corner of each group in the order of the input, not in the order of
    // packing.
    for (const auto& group : groups) places.emplace_back(group->GetMinLeft(), group->GetMinTop());
    return places;
  };
  using Places2 = std::vector<std::pair<int32_t, int32_t>>;
  // The same places are expected at both zooms, so the margin and the gaps do not change with the
  // zoom.
  for (int32_t zoom : {100, 50}) {
    panel_.SetZoom(zoom);
    // Rows: the margin is 10 and the gap 10. The second group starts at 10 + 300 + 10 = 320, the
    // third under the first at 10 + 100 + 10 = 120.
    EXPECT_EQ(placesAfterPacking({{300, 100}, {200, 250}, {100, 50}}), (Places2{{10, 10}, {320, 10}, {10, 120}}))
        << zoom;
    // The same sizes with width and height exchanged give the same places with left and top
    // exchanged, that is, columns.
    EXPECT_EQ(placesAfterPacking({{100, 300}, {250, 200}, {50, 100}}), (Places2{{10, 10}, {10, 320}, {120, 10}}))
        << zoom;
    EXPECT_EQ(placesAfterPacking({{40, 40}}), (Places2{{10, 10}})) << zoom;
  }
  // A row that is full wraps below the tallest group of the row.
  panel_.SetZoom(100);
  EXPECT_EQ(placesAfterPacking({{300, 20}, {10, 100}, {200, 40}, {150, 60}, {100, 10}}),
            (Places2{{10, 10}, {320, 10}, {10, 40}, {10, 80}, {170, 80}}));
}

TEST_F(LayoutDriver, PackedGroupsSnapWhenTheGridAsks) {
  panel_.SetSnapToGrid(true);
  panel_.SetGridSize(8);
  auto group = std::make_unique<TDGControlsList>(&panel_);
  // Neither 2001 and 3003 nor the usual margin of 10 is a multiple of 8, so the remainders below
  // are 0 only if the packed place is really snapped.
  group->Items.push_back(Box(2001, 3003, 50, 50));
  TVELGroupsAutoLayout(&panel_).PackGroups({group.get()});
  EXPECT_EQ(group->GetMinLeft() % 8, 0);
  EXPECT_EQ(group->GetMinTop() % 8, 0);
}

TEST_F(LayoutDriver, LayoutWorkFieldsAreNotSaved) {
  TDGEntityControl* box = Entity("A");
  TDGConnector* link = Relate(box, Entity("B"));
  // The text of both objects is taken before the work fields change; a field that was written out
  // would make the later text differ.
  const std::string before = box->GetText() + link->GetText();
  box->LayoutColumn = 7;
  box->LayoutRow = 9;
  box->LayoutRowSpan = 3;
  box->LayoutMark = 1;
  link->LayoutMark = 1;
  EXPECT_EQ(box->GetText() + link->GetText(), before);
}

TEST_F(LayoutDriver, StraighteningIsAnOption) {
  TDGEntityControl* narrow = Entity("narrow", 100, 100);
  TDGEntityControl* wide = Entity("wide", 160, 100);
  TDGConnector* link = Relate(narrow, wide);
  // Collects the distinct X values of the current points. A straight vertical connector has
  // exactly one, a connector with a bend more.
  auto xs = [&] {
    std::set<int32_t> result;
    for (const auto& point : link->Points) result.insert(point->X);
    return result;
  };
  LayOut(0, {narrow, wide});
  // Both boxes must share their left edge for the rest to mean anything: the centres then lie at
  // 50 and 80 from it, and a connector between them needs a bend.
  ASSERT_EQ(narrow->Left, wide->Left);
  EXPECT_GT(xs().size(), 1u);
  options_.SetValue("AutoLayoutStraightenAll", "1");
  LayOut(0, {narrow, wide});
  // The straight line stands at half the width of the narrow box, 100 / 2 = 50, which also lies
  // within the 160 of the wide one.
  EXPECT_EQ(xs(), (std::set<int32_t>{narrow->Left + 50}));
}

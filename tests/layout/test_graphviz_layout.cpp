// The hierarchical layout: the DOT text it writes, the plain output it reads
// and the run through the Graphviz bridge with its fallback.
#include <clocale>
#include <locale>

#include <gtest/gtest.h>

#include "layout/zGraphVizLayout.h"
#include "zLayoutTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Checks the layout in two halves and then as a whole: BuildDotText turns the controls into DOT
// lines, ApplyPlainOutput moves controls to the coordinates it reads, and DoLayout or LayOut runs
// the full path. The fixture gives two related controls fixed identifiers, because the DOT names
// are built from them and the plain output is matched back through them. Errors are compared as
// text through ErrorOf. Where the bridge is absent or refuses the graph, DoLayout reports an
// error, while LayOut still places the controls linearly.
class GraphVizLayout : public TLayoutTest {
protected:
  TVELGraphVizLayout layout_{&panel_};
  TDGEntityControl* two_ = Entity("two");
  TDGEntityControl* three_ = Entity("three");
  // Declared after the two controls it joins, since members are initialised in declaration order.
  TDGRelationshipConnector* five_ = Relate(two_, three_);

  GraphVizLayout() {
    two_->ModelObject->ID = 2;
    three_->ModelObject->ID = 3;
    five_->ModelObject->ID = 5;
    layout_.Controls.Items = {two_, three_};
  }

  std::vector<std::string> Dot(const std::string& direction) {
    layout_.Direction = direction;
    std::vector<std::string> lines;
    layout_.BuildDotText(lines);
    return lines;
  }
};

// Decimal commas in every number the process formats or reads by locale.
struct TCommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

class TGermanNumbersScope {
public:
  TGermanNumbersScope() : previous_(std::locale()) {
    const char* c = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the string setlocale returns may be overwritten by the next call.
    previousC_ = c != nullptr ? c : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The new locale owns the facet and deletes it, so there is no delete here.
    std::locale::global(std::locale(std::locale::classic(), new TCommaDecimals));
  }
  ~TGermanNumbersScope() {
    // The C++ locale goes back first: setting a named one also sets the C locale, which would
    // overwrite an LC_NUMERIC restored before it.
    std::locale::global(previous_);
    std::setlocale(LC_NUMERIC, previousC_.c_str());
  }

private:
  std::locale previous_;
  std::string previousC_;
};

}  // namespace

TEST_F(GraphVizLayout, DotTextNamesNodesAndEdgesByIdentifier) {
  EXPECT_EQ(Dot("Top to bottom"),
            (std::vector<std::string>{"digraph G {", "  ordering=out;", " rankdir=TB;",
                                      "\"n2\" [shape=box,width=180,height=190];",
                                      "\"n3\" [shape=box,width=180,height=190];", "\"n2\" -> \"n3\" [label=\"e5\"];",
                                      "}"}));
}

// The two reversed directions keep the rankdir of their axis, TB or LR, and swap the ends of the
// edge instead. The direction is matched without regard to case, and an empty one acts as top to
// bottom.
TEST_F(GraphVizLayout, DirectionsTurnTheRankAndTheEdges) {
  struct Case {
    const char* direction;
    const char* rank;
    const char* edge;
  } cases[] = {
      {"Top to bottom", " rankdir=TB;", "\"n2\" -> \"n3\" [label=\"e5\"];"},
      {"Left to right", " rankdir=LR;", "\"n2\" -> \"n3\" [label=\"e5\"];"},
      {"Bottom to top", " rankdir=TB;", "\"n3\" -> \"n2\" [label=\"e5\"];"},
      {"Right to left", " rankdir=LR;", "\"n3\" -> \"n2\" [label=\"e5\"];"},
      {"RIGHT TO LEFT", " rankdir=LR;", "\"n3\" -> \"n2\" [label=\"e5\"];"},
      {"", " rankdir=TB;", "\"n2\" -> \"n3\" [label=\"e5\"];"},
  };
  for (const Case& c : cases) {
    const auto lines = Dot(c.direction);
    ASSERT_EQ(lines.size(), 7u) << c.direction;
    EXPECT_EQ(lines[2], c.rank) << c.direction;
    EXPECT_EQ(lines[5], c.edge) << c.direction;
  }
}

TEST_F(GraphVizLayout, SelfConnectorsLoopAndConnectorsLeavingTheGroupAreLeftOut) {
  TDGConnector* loop = Relate(two_, two_);
  loop->ModelObject->ID = 6;
  TDGEntityControl* outside = Entity("outside");
  Relate(three_, outside);
  // The node is written 80 wider than the control, so 250 becomes 330.
  two_->Width = 250;
  const auto lines = Dot("Top to bottom");
  EXPECT_EQ(lines, (std::vector<std::string>{"digraph G {", "  ordering=out;", " rankdir=TB;",
                                             "\"n2\" [shape=box,width=330,height=190];",
                                             "\"n3\" [shape=box,width=180,height=190];",
                                             "\"n2\" -> \"n3\" [label=\"e5\"];", "\"n2\" -> \"n2\" [label=\"e6\"];",
                                             "}"}));
}

TEST_F(GraphVizLayout, PlainOutputMovesTheNamedControls) {
  const std::string plain =
      "graph 1 180 380.73\n"
      "node n2 90.5 285.73 180 190 n2 solid box black lightgrey\n"
      "node N3 1,5191e+05 95 180 190 n3 solid box black lightgrey\n"
      "edge n2 n3 4 90 190.73 90 190.54 90 190.34 90 190.15 e5 90.092 190.37 solid black\n"
      "node n77 1 1 1 1\n"
      "stop\n";
  panel_.SetZoom(50);
  // The names match whatever the case of the n, a comma serves as decimal point (1,5191e+05 is
  // 151910), and the zoom of 50 does not scale the positions. The edge line and n77, which has no
  // control, are passed over.
  layout_.ApplyPlainOutput(plain);
  EXPECT_EQ(Place(two_), std::make_pair(90, 286));
  EXPECT_EQ(Place(three_), std::make_pair(151910, 95));
  {
    TGermanNumbersScope german;
    // Moved away first, so that the check below cannot pass on the earlier result.
    two_->SetBounds(0, 0, 100, 100);
    layout_.ApplyPlainOutput(plain);
    EXPECT_EQ(Place(two_), std::make_pair(90, 286));
  }
  // Halves go to the even neighbour.
  layout_.ApplyPlainOutput("graph 1 1 1\nnode n2 91.5 2.5 1 1\r\n");
  EXPECT_EQ(Place(two_), std::make_pair(92, 2));
}

TEST_F(GraphVizLayout, PlainOutputErrorsAndEmptyOutput) {
  const auto before = Places(std::vector<TDGControl*>{two_, three_});
  layout_.ApplyPlainOutput("");
  layout_.ApplyPlainOutput("node n2 5 5 1 1\n");  // the first line is the graph's
  EXPECT_EQ(Places(std::vector<TDGControl*>{two_, three_}), before);
  // The text after the leading n is read as the identifier, so n2x fails on 2x.
  EXPECT_EQ(ErrorOf([&] { layout_.ApplyPlainOutput("graph 1 1 1\nnode n2x 5 5 1 1\n"); }),
            "'2x' is not a valid integer value");
  EXPECT_EQ(ErrorOf([&] { layout_.ApplyPlainOutput("graph 1 1 1\nnode n2 5,5,5 5 1 1\n"); }),
            "'5,5,5' is not a valid floating point value");
  EXPECT_NE(ErrorOf([&] { layout_.ApplyPlainOutput("graph 1 1 1\nnode n2 5\n"); }), "(no error)");
  EXPECT_EQ(TVELGraphVizLayout::SplitFields("  node  n2   1 2  "),
            (std::vector<std::string>{"node", "n2", "1", "2"}));
}

TEST_F(GraphVizLayout, TheHierarchicalLayoutPutsFromControlsBelowTheirToControls) {
  for (int32_t zoom : {100, 50}) {
    panel_.SetZoom(zoom);
    two_->SetBounds(700, 900, 100, 100);
    three_->SetBounds(1200, 300, 100, 100);
    LayOut(2, {two_, three_});
    // The plain output's centres serve as positions: 95 for three_ and 285.73, rounded to 286, for
    // two_. Shifting the group to start at 10 keeps the difference of 191, which gives 201.
    EXPECT_EQ(Place(three_), std::make_pair(10, 10)) << zoom;
    EXPECT_EQ(Place(two_), std::make_pair(10, 201)) << zoom;
  }
}

TEST_F(GraphVizLayout, WithoutTheBridgeTheLayoutIsLinear) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / ("varlo-no-bridge-" + CurrentTestName());
  std::filesystem::create_directories(empty);
  {
    TProgramFolderScope scope(empty);
    const std::string error = ErrorOf([&] { layout_.DoLayout(); });
    EXPECT_EQ(error.rfind("Function not available: Could not initialize GraphViz library (", 0), 0u) << error;
    EXPECT_NE(error.find("libnodewick.so"), std::string::npos) << error;
    EXPECT_EQ(error.find("VC++"), std::string::npos);
    // Still inside the scope, so this run has no bridge either.
    LayOut(2, {two_, three_});
  }
  {
    TProgramFolderScope scope("not-absolute");
    EXPECT_EQ(ErrorOf([&] { layout_.DoLayout(); }),
              "Function not available: Could not initialize GraphViz library (the program folder is unknown)");
  }
  std::filesystem::remove_all(empty);
  // Compared as a multiset, so either control may take either place.
  EXPECT_EQ(Places(std::vector<TDGControl*>{two_, three_}),
            (std::multiset<std::pair<int32_t, int32_t>>{{10, 10}, {10, 210}}));
}

TEST_F(GraphVizLayout, AnOverwideGraphIsLaidOutLinearly) {
  TDGEntityControl* wide1 = Entity("wide1", 900, 100);
  TDGEntityControl* wide2 = Entity("wide2", 900, 100);
  Relate(two_, wide1);
  Relate(two_, wide2);
  layout_.Controls.Items = {two_, wide1, wide2};
  EXPECT_EQ(ErrorOf([&] { layout_.DoLayout(); }).rfind("Graphviz could not lay out the diagram", 0), 0u);

  const std::vector<TDGControl*> group{two_, wide1, wide2};
  LayOut(2, group);
  EXPECT_FALSE(AnyOverlap(group));
  for (const TDGControl* box : group) {
    // Columns are 940 apart, the widest control's 900 plus 40, so Left is 10, 950 and so on.
    EXPECT_EQ((box->Left - 10) % 940, 0);
    EXPECT_EQ((box->Top - 10) % 200, 0);
  }
}

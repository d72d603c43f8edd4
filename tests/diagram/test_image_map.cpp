// The HTML image map of a diagram picture: which boxes and lines get areas,
// how diagram units scale to the picture's pixels, and names kept inside
// their attribute.
#include <gtest/gtest.h>

#include "diagram/zImageMap.h"
#include "zShapeTestSupport.h"

namespace {

// Lays entity boxes and relationship lines at exact positions and compares the generated map with
// the expected text. Entity and Line create the model object and its shape together. Coordinates
// in the map are relative to the corner of the used extent, so 10 is taken off the positions given
// here before they are scaled to the picture.
class ImageMap : public TDiagramListTest {
protected:
  TVELDiagram* diagram_ = diagrams_.AddMainDiagram();

  TVELEntity* Entity(const std::string& name, int32_t left, int32_t top, int32_t width, int32_t height,
                     const std::string& schema = {}) {
    auto* entity = Top<TVELEntity>(name);
    entity->Schema = schema;
    auto* box = dynamic_cast<TDGEntityControl*>(diagram_->CreateShape(entity));
    EXPECT_NE(box, nullptr);
    // Automatic sizing would fit the box to its text, so it is switched off before the bounds are
    // set.
    box->SetAutoSize(false);
    box->SetBounds(left, top, width, height);
    return entity;
  }
  // A relationship line laid along the given points.
  void Line(const std::string& name, TVELEntity* parent, TVELEntity* child, std::vector<TPoint> points) {
    TVELRelationship* relationship = AddRelationshipBetween(*model_, parent, child, std::nullopt, name);
    relationship->UseNameTemplate = false;
    auto* connector = dynamic_cast<TDGConnector*>(diagram_->CreateShape(relationship));
    ASSERT_NE(connector, nullptr);
    // The points the connector got on creation are discarded, so the areas follow from the given
    // points alone.
    connector->Points.clear();
    for (const TPoint& p : points) connector->Points.push_back(std::make_unique<TDGPoint>(TDGPoint{p.X, p.Y}));
  }
};

TEST_F(ImageMap, OneEntityAndTheEmptyDiagram) {
  EXPECT_EQ(BuildImageMap(*diagram_, 640, true, {}, "INCLUDEALL", 480), "<map name=\"VARLO_MAP\"></map>");
  // The picture is the used extent with the 4 units of shadow: 104 x 54 at 100 %.
  Entity("Orders", 10, 10, 100, 50);
  EXPECT_EQ(BuildImageMap(*diagram_, 104, true, {}, "INCLUDEALL", 54),
            "<map name=\"VARLO_MAP\"><area shape=\"rect\" coords=\"0,0,100,50\" href=\"<entfile>#Orders\"></map>");
}

TEST_F(ImageMap, ModeAndListChooseTheBoxesAndTheLinesBetweenThem) {
  TVELEntity* orders = Entity("Orders", 10, 10, 100, 150, "sales");
  TVELEntity* lines = Entity("Lines", 310, 10, 100, 150);
  Line("R1", orders, lines, {{110, 110}, {310, 110}});
  const std::string ordersArea = "<area shape=\"rect\" coords=\"0,0,100,150\" href=\"<entfile>#Orders\">";
  const std::string linesArea = "<area shape=\"rect\" coords=\"300,0,400,150\" href=\"<entfile>#Lines\">";
  // A horizontal segment at y 100 is a band from 98 to 102.
  const std::string lineArea = "<area shape=\"rect\" coords=\"100,98,300,102\" href=\"<relfile>#R1\">";
  struct Case {
    const char* mode;
    TStringList tables;
    bool relationships;
    std::string areas;
  };
  // A line gets an area only when the boxes at both its ends are chosen. "Orders" alone does not
  // match, as the entity has the schema sales, while Lines has none and matches by its bare name.
  // INCLUDENONE ignores the list. The picture size equals the extent, 400 + 4 by 150 + 4, so
  // nothing is scaled.
  const Case cases[] = {
      {"INCLUDEALL", {}, true, ordersArea + linesArea + lineArea},
      {"INCLUDEALL", {}, false, ordersArea + linesArea},
      // Names are schema-qualified and compared without regard to case.
      {"INCLUDESELECTED", {"SALES.orders"}, true, ordersArea},
      {"INCLUDESELECTED", {"Orders", "Lines"}, true, linesArea},
      {"INCLUDESELECTED", {"sales.Orders", "lines"}, true, ordersArea + linesArea + lineArea},
      {"INCLUDESELECTED", {"sales.Orders", "lines"}, false, ordersArea + linesArea},
      {"INCLUDENONE", {"sales.Orders", "Lines"}, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildImageMap(*diagram_, 404, c.relationships, c.tables, c.mode, 154),
              "<map name=\"VARLO_MAP\">" + c.areas + "</map>")
        << c.mode << " " << c.tables.size() << " " << c.relationships;
}

TEST_F(ImageMap, UnitsScaleToThePictureWithHalvesToEven) {
  TVELEntity* a = Entity("A", 10, 10, 100, 50);
  TVELEntity* b = Entity("B", 310, 110, 100, 50);
  // Extent 404 x 154; the picture is half of it. 12.5 rounds to 12, 107.5 to 108.
  Line("R1", a, b, {{110, 35}, {225, 35}, {225, 110}});
  // The line's y of 35 becomes (35 - 10) / 2 = 12.5 and rounds to 12, and its x of 225 becomes
  // 107.5 and rounds to 108. The 2 on either side of a segment is added after scaling, in picture
  // pixels: 10 to 14 for the horizontal one and 106 to 110 for the vertical one.
  EXPECT_EQ(BuildImageMap(*diagram_, 202, true, {}, "INCLUDEALL", 77),
            "<map name=\"VARLO_MAP\">"
            "<area shape=\"rect\" coords=\"0,0,50,25\" href=\"<entfile>#A\">"
            "<area shape=\"rect\" coords=\"150,50,200,75\" href=\"<entfile>#B\">"
            "<area shape=\"rect\" coords=\"50,10,108,14\" href=\"<relfile>#R1\">"
            "<area shape=\"rect\" coords=\"106,12,110,50\" href=\"<relfile>#R1\">"
            "</map>");
}

TEST_F(ImageMap, NamesAreEscapedInsideTheLink) {
  // An unescaped quote in the name would end the href attribute early. Only the name is escaped;
  // the entfile and relfile marks before it keep their angle brackets.
  TVELEntity* a = Entity("A&\"B", 10, 10, 100, 50);
  TVELEntity* c = Entity("C", 310, 10, 100, 50);
  Line("<R>", a, c, {{110, 30}, {310, 30}});
  const std::string map = BuildImageMap(*diagram_, 404, true, {}, "INCLUDEALL", 54);
  EXPECT_NE(map.find("href=\"<entfile>#A&amp;&quot;B\">"), std::string::npos) << map;
  EXPECT_NE(map.find("href=\"<relfile>#&lt;R&gt;\">"), std::string::npos) << map;
}

}  // namespace

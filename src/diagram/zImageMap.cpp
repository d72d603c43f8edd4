/*
 * Turns the shapes of a diagram into the text of one HTML map element, built up area by area in a
 * single string. The extent of the diagram is measured first and fixes the scale; entity boxes are
 * then written in the order of the diagram's controls, and relationship lines follow when asked
 * for. One selection test decides for both, so a line is offered only when its ends pass too.
 */
#include "diagram/zImageMap.h"

#include <algorithm>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "elements/zXMLUtils.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zCaseFold.h"
#include "utils/zGraphicUtils.h"

namespace {

// Diagram units to picture pixels, each axis by its own ratio, computed
// exactly so that a coordinate lying on a half rounds to even and never by a
// floating-point accident.
class TImageMapScale {
public:
  TImageMapScale(const TVELDiagram& diagram, int32_t imageWidth, int32_t imageHeight)
      : left_(diagram.GetMinLeft(false)),
        top_(diagram.GetMinTop(false)),
        imageWidth_(imageWidth),
        imageHeight_(imageHeight) {
    const int32_t right = diagram.GetMaxRight(false, true);
    const int32_t bottom = diagram.GetMaxBottom(false, true);
    width_ = right - left_;
    height_ = bottom - top_;
    // A diagram lying wholly left of or above the origin maps as a screen;
    // so does one without extent on an axis, which would divide by zero.
    if (right <= 0 || bottom <= 0 || width_ <= 0 || height_ <= 0) {
      // Both axes take the fallback even when one alone is unusable, while left_ and top_ keep the
      // measured origin.
      width_ = 1280;
      height_ = 1024;
    }
  }
  // The offset is widened before the multiplication, so that a large offset times a large picture
  // does not overflow 32 bits. With left_ 100, an extent of 400 and a picture 200 wide, x 103
  // gives 3 * 200 / 400 = 1.5, hence 2, and x 101 gives 0.5, hence 0.
  int64_t X(int32_t x) const { return HalfToEven(int64_t{x - left_} * imageWidth_, width_); }
  int64_t Y(int32_t y) const { return HalfToEven(int64_t{y - top_} * imageHeight_, height_); }

private:
  int32_t left_;
  int32_t top_;
  int32_t imageWidth_;
  int32_t imageHeight_;
  int64_t width_ = 0;
  int64_t height_ = 0;
};

void AppendImageMapArea(std::string& map, int64_t left, int64_t top, int64_t right, int64_t bottom,
                        std::string_view file, std::string_view name) {
  map += "<area shape=\"rect\" coords=\"" + std::to_string(left) + ',' + std::to_string(top) + ',' +
         std::to_string(right) + ',' + std::to_string(bottom) + "\" href=\"";
  map += file;
  map += '#';
  // A name read from a database may hold a quote or "<": escaped, it cannot
  // leave the attribute in the report page.
  map += EscapeXML(name);
  map += "\">";
}

}  // namespace

std::string BuildImageMap(const TVELDiagram& diagram, int32_t imageWidth, bool includeRelationships,
                          const TStringList& selectedTables, std::string_view tableMode, int32_t imageHeight) {
  const bool all = tableMode == "INCLUDEALL";
  const bool selected = tableMode == "INCLUDESELECTED";
  // Outside INCLUDEALL a null object fails the test, so a line with a loose end is left out.
  // Database objects are compared by their unquoted qualified name, other objects by their plain
  // name.
  auto chosen = [&](const TVELNamedObject* object) {
    if (all) return true;
    if (!selected || object == nullptr) return false;
    const auto* databaseObject = dynamic_cast<const TVELDatabaseObject*>(object);
    const std::string name = databaseObject != nullptr ? databaseObject->GetNonQuotedQualifiedName() : object->GetName();
    return std::any_of(selectedTables.begin(), selectedTables.end(),
                       [&](const std::string& table) { return SameText(table, name); });
  };

  const TImageMapScale scale(diagram, imageWidth, imageHeight);
  std::string map = "<map name=\"VARLO_MAP\">";
  for (const TDGControl* control : diagram.Controls()) {
    const auto* box = dynamic_cast<const TDGEntityControl*>(control);
    if (box == nullptr || box->ModelObject == nullptr || !chosen(box->ModelObject)) continue;
    AppendImageMapArea(map, scale.X(box->Left), scale.Y(box->Top), scale.X(box->GetRight()),
                       scale.Y(box->GetBottom()), "<entfile>", box->ModelObject->GetName());
  }
  if (includeRelationships)
    for (const TDGConnector* connector : diagram.Connectors()) {
      const auto* relationship = dynamic_cast<const TVELRelationship*>(connector->ModelObject);
      if (relationship == nullptr) continue;
      const TVELNamedObject* from = connector->FromControl ? connector->FromControl->ModelObject : nullptr;
      const TVELNamedObject* to = connector->ToControl ? connector->ToControl->ModelObject : nullptr;
      if (!all && !(chosen(from) && chosen(to))) continue;
      // Starts at the second point, so a connector with fewer than two points adds no area.
      for (std::size_t i = 1; i < connector->Points.size(); ++i) {
        const TDGPoint& a = *connector->Points[i - 1];
        const TDGPoint& b = *connector->Points[i];
        const int64_t ax = scale.X(a.X), ay = scale.Y(a.Y), bx = scale.X(b.X), by = scale.Y(b.Y);
        // Compared after scaling: a slight slope that falls on one pixel row counts as level. A
        // level line at y 50 from x 80 to 10 becomes 10,48,80,52, with min and max putting the
        // corners in order.
        if (ay == by)
          AppendImageMapArea(map, std::min(ax, bx), ay - 2, std::max(ax, bx), ay + 2, "<relfile>",
                             relationship->GetName());
        else
          AppendImageMapArea(map, bx - 2, std::min(ay, by), bx + 2, std::max(ay, by), "<relfile>",
                             relationship->GetName());
      }
    }
  return map + "</map>";
}

#include "project/zVarloXMLUtils.h"

#include "elements/zObjectTypes.h"
#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"

namespace {

// Calls visit with each element of the tag in text order until an empty one
// (or one without an end tag) ends the walk, or visit returns false.
template <class Visit>
void ForEachElement(std::string_view tag, std::string_view text, Visit visit) {
  long long position = 1;
  std::string element;
  while (GetNextElementFromXML(tag, position, text, element))
    if (!visit(element)) return;
}

}  // namespace

std::string FindDiagramElementByName(std::string_view name, std::string_view versionText) {
  std::string found;
  ForEachElement("DIAGRAM", versionText, [&](const std::string& diagram) {
    if (!SameText(ReadLeafFromXML("NAME", diagram), name)) return true;
    found = diagram;
    return false;
  });
  return found;
}

void ListDiagramNames(TStringList& names, std::string_view versionText, bool withoutMain) {
  ForEachElement("DIAGRAM", versionText, [&](const std::string& diagram) {
    const std::string main = ReadLeafFromXML("ISMAINDIAGRAM", diagram);
    if (!(withoutMain && (SameText(main, "1") || SameText(main, "YES"))))
      names.push_back(ReadLeafFromXML("NAME", diagram));
    return true;
  });
}

int32_t GetShapeDiagramId(std::string_view shapeText) {
  int32_t id = 0;
  return TryStrToInt(ReadLeafFromXML("DIAGRAMID", shapeText), id) ? id : -1;
}

int32_t GetElementId(std::string_view elementText) {
  const std::string id = ReadLeafFromXML("ID", elementText);
  return id.empty() ? 0 : StrToInt(id);
}

std::string ExtractDiagramShapes(int32_t diagramId, std::string_view versionText) {
  std::string out;
  for (int k = 0; k < kObjectTypeCount; ++k) {
    const std::string& tag = ObjectTypeShapeTag(static_cast<TVELObjectType>(k));
    if (tag.empty()) continue;
    ForEachElement(tag, versionText, [&](const std::string& shape) {
      if (GetShapeDiagramId(shape) == diagramId) out += WrapInXMLTag(tag, shape);
      return true;
    });
  }
  return out;
}

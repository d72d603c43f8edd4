/*
 * Reads diagrams and shapes out of a version's XML text by scanning it element by element; a
 * callback returns true to go on and false to stop.
 */
#include "project/zVarloXMLUtils.h"

#include "elements/zObjectTypes.h"
#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"

// The first match wins; the result is empty when no diagram has the name.
std::string FindDiagramElementByName(std::string_view name, std::string_view versionText) {
  std::string found;
  ForEachXMLElement("DIAGRAM", versionText, [&](std::string_view diagram) {
    if (!SameText(ReadLeafFromXML("NAME", diagram), name)) return true;
    found = std::string(diagram);
    return false;
  });
  return found;
}

// Appends to names without clearing it first.
void ListDiagramNames(TStringList& names, std::string_view versionText, bool withoutMain) {
  ForEachXMLElement("DIAGRAM", versionText, [&](std::string_view diagram) {
    const std::string main = ReadLeafFromXML("ISMAINDIAGRAM", diagram);
    if (!(withoutMain && (SameText(main, "1") || SameText(main, "YES"))))
      names.push_back(ReadLeafFromXML("NAME", diagram));
    return true;
  });
}

int32_t GetShapeDiagramId(std::string_view shapeText) {
  int32_t id = 0;
  // Text that is no number gives -1, whereas GetElementId gives 0 for an empty one.
  return TryStrToInt(ReadLeafFromXML("DIAGRAMID", shapeText), id) ? id : -1;
}

int32_t GetElementId(std::string_view elementText) {
  const std::string id = ReadLeafFromXML("ID", elementText);
  return id.empty() ? 0 : StrToInt(id);
}

// Scans the text once per kind that has a shape tag, so shapes come out grouped by kind, not in
// document order.
std::string ExtractDiagramShapes(int32_t diagramId, std::string_view versionText) {
  std::string out;
  for (int k = 0; k < kObjectTypeCount; ++k) {
    const std::string& tag = ObjectTypeShapeTag(static_cast<TVELObjectType>(k));
    if (tag.empty()) continue;
    ForEachXMLElement(tag, versionText, [&](std::string_view shape) {
      if (GetShapeDiagramId(shape) == diagramId) out += WrapInXMLTag(tag, shape);
      return true;
    });
  }
  return out;
}

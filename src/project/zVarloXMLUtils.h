#pragma once
// Lookups in the text of a version record that need no loaded project: the
// repository client reads diagrams and shapes of stored versions with them.
#include <cstdint>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

// The raw content of the first DIAGRAM whose NAME equals the name, ignoring case.
std::string FindDiagramElementByName(std::string_view name, std::string_view versionText);
// The NAME of every DIAGRAM in text order; withoutMain leaves out a diagram
// whose ISMAINDIAGRAM is "1" or "YES" in any case.
void ListDiagramNames(TStringList& names, std::string_view versionText, bool withoutMain);
// DIAGRAMID of a shape element; -1 when missing or no integer.
int32_t GetShapeDiagramId(std::string_view shapeText);
// ID of an element; 0 when missing. Raises EVELConvertError for a value that
// is no integer.
int32_t GetElementId(std::string_view elementText);
// Every shape element of the diagram, by kind in the order of the object
// kinds, each written again as the container of its tag.
std::string ExtractDiagramShapes(int32_t diagramId, std::string_view versionText);

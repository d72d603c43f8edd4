#pragma once
// The HTML image map of a diagram picture: one clickable rectangle per entity
// box and per relationship line segment, linking to the report's details
// pages. "<entfile>" and "<relfile>" stay in the text for the report pages to
// replace with their file names.
#include <cstdint>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class TVELDiagram;

// The map for a picture of imageWidth x imageHeight pixels of the diagram's
// used extent (all shapes, shadows included). tableMode "INCLUDEALL" maps
// every entity, "INCLUDESELECTED" those whose schema-qualified name is in
// selectedTables (without regard to case), anything else none; a relationship
// is mapped when includeRelationships is on and both its ends pass the same
// test.
std::string BuildImageMap(const TVELDiagram& diagram, int32_t imageWidth, bool includeRelationships,
                          const TStringList& selectedTables, std::string_view tableMode, int32_t imageHeight);

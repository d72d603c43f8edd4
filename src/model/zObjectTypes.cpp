/*
 * Supplies the fixed texts of each kind of model object from one constant table indexed by the
 * number of the enumerator. The public functions differ only in the field they return; all go
 * through Row, so a number outside the table yields empty strings, not an error. The references
 * point into static storage, so callers may keep them while the program runs.
 */
#include "model/zObjectTypes.h"

#include <array>

namespace {

struct TObjectTypeTexts {
  std::string tag, display, physical, plural, collection, shape;
};

// The rows carry no key: position alone ties them to TVELObjectType, so a new kind needs its row
// at the index of its value. Too few rows would still compile and leave blank texts at the end.
// Being a local static, the table is built on first use.
const std::array<TObjectTypeTexts, kObjectTypeCount>& Table() {
  static const std::array<TObjectTypeTexts, kObjectTypeCount> table = {{
      {"", "", "", "", "", ""},
      {"ENT", "Entity", "table", "Entities", "Tables", "ENTC"},
      {"TEXTAR", "Text Area", "text area", "Text Areas", "Text Areas", "TEXTC"},
      {"SUBCAT", "SubCategory", "SubCategory", "SubCategories", "SubCategories", "SUBCATC"},
      {"REL", "Relationship", "relationship", "Relationships", "Relationships", "RELC"},
      {"DOMAIN", "Domain", "domain", "Domains", "Domains", ""},
      {"GROUPBOX", "Groupbox", "groupbox", "Groupboxes", "Groupboxes", "GROUPBOXC"},
      {"TRIGGER", "Trigger", "trigger", "Triggers", "Triggers", ""},
      {"SEQUENCE", "Sequence", "sequence/generator", "Sequences", "Sequences", ""},
      {"INDEX", "Index", "index", "Indexes", "Indexes", ""},
      {"ATTR", "Attribute", "column", "Attributes", "Columns", ""},
      {"SUBCATEGORYCONNECTION", "SubCategoryConnection", "SubCategoryConnection", "SubCategoryConnections",
       "SubCategoryConnections", "SUBCATEGORYCONNECTOR"},
      {"STAMP", "Stamp", "stamp", "Stamps", "Stamps", "STAMPC"},
      {"DIAGRAM", "Diagram", "diagram", "Diagrams", "Diagrams", ""},
      {"PROCEDURE", "Procedure", "procedure", "Procedures", "Procedures", ""},
      {"VIEW", "View", "view", "Views", "Views", "VIEWC"},
      {"CONSTRAINT", "Constraint", "constraint", "Constraints", "Constraints", ""},
      {"CONSTRAINT", "Table constraint", "table constraint", "Table constraints", "Table constraints", ""},
      {"COLCON", "Column constraint", "column constraint", "Column constraints", "Column constraints", ""},
      {"RULE", "Rules", "Rule", "Rules", "Rules", ""},
  }};
  return table;
}

const TObjectTypeTexts& Row(TVELObjectType type) {
  auto i = static_cast<std::size_t>(type);
  // Rule, value 19, reads the last row; 20 or more falls back to the blank row of None.
  return Table()[i < kObjectTypeCount ? i : 0];
}

}  // namespace

const std::string& ObjectTypeTag(TVELObjectType type) { return Row(type).tag; }
const std::string& ObjectTypeDisplayName(TVELObjectType type) { return Row(type).display; }
const std::string& ObjectTypePhysicalDescription(TVELObjectType type) { return Row(type).physical; }
const std::string& ObjectTypePlural(TVELObjectType type) { return Row(type).plural; }
const std::string& ObjectTypeCollection(TVELObjectType type) { return Row(type).collection; }
const std::string& ObjectTypeShapeTag(TVELObjectType type) { return Row(type).shape; }

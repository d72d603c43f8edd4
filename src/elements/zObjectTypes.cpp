#include "elements/zObjectTypes.h"

#include <array>

namespace {

struct TObjectTypeTexts {
  std::string tag, display, physical, plural, collection, shape, className;
};

const std::array<TObjectTypeTexts, kObjectTypeCount>& Table() {
  static const std::array<TObjectTypeTexts, kObjectTypeCount> table = {{
      {"", "", "", "", "", "", "TVELEntity"},
      {"ENT", "Entity", "table", "Entities", "Tables", "ENTC", "TVELEntity"},
      {"TEXTAR", "Text Area", "text area", "Text Areas", "Text Areas", "TEXTC", "TVELTextArea"},
      {"SUBCAT", "SubCategory", "SubCategory", "SubCategories", "SubCategories", "SUBCATC", "TVELSubCategory"},
      {"REL", "Relationship", "relationship", "Relationships", "Relationships", "RELC", "TVELRelationship"},
      {"DOMAIN", "Domain", "domain", "Domains", "Domains", "", "TVELDomain"},
      {"GROUPBOX", "Groupbox", "groupbox", "Groupboxes", "Groupboxes", "GROUPBOXC", "TVELGroupbox"},
      {"TRIGGER", "Trigger", "trigger", "Triggers", "Triggers", "", "TVELTrigger"},
      {"SEQUENCE", "Sequence", "sequence/generator", "Sequences", "Sequences", "", "TVELSequence"},
      {"INDEX", "Index", "index", "Indexes", "Indexes", "", "TVELIndex"},
      {"ATTR", "Attribute", "column", "Attributes", "Columns", "", "TVELAttribute"},
      {"SUBCATEGORYCONNECTION", "SubCategoryConnection", "SubCategoryConnection", "SubCategoryConnections",
       "SubCategoryConnections", "SUBCATEGORYCONNECTOR", "TVELSubCategoryConnection"},
      {"STAMP", "Stamp", "stamp", "Stamps", "Stamps", "STAMPC", "TVELStamp"},
      {"DIAGRAM", "Diagram", "diagram", "Diagrams", "Diagrams", "", "TVELEntity"},
      {"PROCEDURE", "Procedure", "procedure", "Procedures", "Procedures", "", "TVELProcedure"},
      {"VIEW", "View", "view", "Views", "Views", "VIEWC", "TVELView"},
      {"CONSTRAINT", "Constraint", "constraint", "Constraints", "Constraints", "", "TVELConstraint"},
      {"CONSTRAINT", "Table constraint", "table constraint", "Table constraints", "Table constraints", "", "TVELConstraint"},
      {"COLCON", "Column constraint", "column constraint", "Column constraints", "Column constraints", "", "TVELConstraint"},
      {"RULE", "Rules", "Rule", "Rules", "Rules", "", "TVELRule"},
  }};
  return table;
}

const TObjectTypeTexts& Row(TVELObjectType type) {
  auto i = static_cast<std::size_t>(type);
  return Table()[i < kObjectTypeCount ? i : 0];
}

}  // namespace

const std::string& ObjectTypeTag(TVELObjectType type) { return Row(type).tag; }
const std::string& ObjectTypeDisplayName(TVELObjectType type) { return Row(type).display; }
const std::string& ObjectTypePhysicalDescription(TVELObjectType type) { return Row(type).physical; }
const std::string& ObjectTypePlural(TVELObjectType type) { return Row(type).plural; }
const std::string& ObjectTypeCollection(TVELObjectType type) { return Row(type).collection; }
const std::string& ObjectTypeShapeTag(TVELObjectType type) { return Row(type).shape; }
const std::string& ObjectTypeClassName(TVELObjectType type) { return Row(type).className; }

namespace {

// Files may hold any byte in these fields: a value beyond the names reads empty.
template <std::size_t N>
const std::string& NameAt(const std::array<std::string, N>& names, std::size_t i) {
  return names[i < N - 1 ? i : N - 1];
}

}  // namespace

const std::string& ReferentialActionName(TVELReferentialAction action) {
  static const std::array<std::string, kReferentialActionCount + 1> names = {"None",     "Restrict",    "Cascade",
                                                                             "Set Null", "Set Default", ""};
  return NameAt(names, static_cast<std::size_t>(action));
}

const std::string& CardinalityName(TVELCardinality cardinality) {
  static const std::array<std::string, kCardinalityCount + 1> names = {
      "Zero Or More", "One Or More", "Zero Or One", "Exactly One", "Many To Many", ""};
  return NameAt(names, static_cast<std::size_t>(cardinality));
}

const std::string& RelationshipTypeName(TVELRelationshipType type) {
  static const std::array<std::string, kRelationshipTypeCount + 1> names = {"Identifying", "Non Identifying",
                                                                            "SubCategory", "ViewConnection", ""};
  return NameAt(names, static_cast<std::size_t>(type));
}

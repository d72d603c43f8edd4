/*
 * Pins the texts and enum numbers behind the model's object types, message kinds and property
 * states, the class names objects report at run time, and the factory's error for a class it does
 * not know. Expected rows are matched to enumerators by position alone, so reordering an enum
 * breaks the rows from that point on. The tests share no state; what each one needs lives on its
 * own stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "elements/zObjectTypes.h"
#include "model/zLabels.h"
#include "model/zModelFactory.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zError.h"

TEST(ObjectTypes, EveryRowAndColumn) {
  struct Row {
    const char *tag, *display, *physical, *plural, *collection, *shape, *className;
  };
  // The bound is kObjectTypeCount, so surplus rows fail to compile, while a forgotten row would be
  // zero-filled and leave null pointers to compare with. A new type needs its row at the index of
  // its enumerator.
  const Row rows[kObjectTypeCount] = {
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
      {"CONSTRAINT", "Table constraint", "table constraint", "Table constraints", "Table constraints", "",
       "TVELConstraint"},
      {"COLCON", "Column constraint", "column constraint", "Column constraints", "Column constraints", "",
       "TVELConstraint"},
      {"RULE", "Rules", "Rule", "Rules", "Rules", "", "TVELRule"},
  };
  for (int i = 0; i < kObjectTypeCount; ++i) {
    // The index is the enum value: i = 10 compares the ATTR row with whatever enumerator has the
    // value 10. The index is streamed on failure because several rows share the same texts.
    const auto type = static_cast<TVELObjectType>(i);
    const Row& r = rows[i];
    EXPECT_EQ(ObjectTypeTag(type), r.tag) << i;
    EXPECT_EQ(ObjectTypeDisplayName(type), r.display) << i;
    EXPECT_EQ(ObjectTypePhysicalDescription(type), r.physical) << i;
    EXPECT_EQ(ObjectTypePlural(type), r.plural) << i;
    EXPECT_EQ(ObjectTypeCollection(type), r.collection) << i;
    EXPECT_EQ(ObjectTypeShapeTag(type), r.shape) << i;
    EXPECT_EQ(ObjectTypeClassName(type), r.className) << i;
  }
  // Rule has the last of the twenty rows, so a value inserted or dropped before it shows up here.
  EXPECT_EQ(static_cast<int>(TVELObjectType::Rule), 19);
  // Two types share one tag, so a tag alone cannot be turned back into a single type.
  EXPECT_EQ(ObjectTypeTag(TVELObjectType::Constraint), ObjectTypeTag(TVELObjectType::TableConstraint));
}

TEST(ObjectTypes, MessageKindNamesAndPropertyStates) {
  const char* names[] = {"Found", "Hint", "Warning", "Error", "Info"};
  for (int i = 0; i < kMessageKindCount; ++i)
    EXPECT_EQ(MessageKindName(static_cast<TVELMessageKind>(i)), names[i]);
  // A value beyond the named kinds yields empty text instead of reading past a table.
  EXPECT_EQ(MessageKindName(static_cast<TVELMessageKind>(9)), "");
  EXPECT_EQ(static_cast<int>(TVELPropertyState::Editable), 0);
  EXPECT_EQ(static_cast<int>(TVELPropertyState::ReadOnly), 1);
  EXPECT_EQ(static_cast<int>(TVELPropertyState::NotApplicable), 2);
}

TEST(ObjectTypes, ClassNamesOfTheBaseClasses) {
  TVELNamedObjectsList list;
  TVELLabels labels;
  TVELNamedObject named(&list);
  TVELLabel label(&labels);
  // The names are asked for through TVELObject pointers, so the dynamic type has to answer, not
  // the type of the pointer.
  const TVELObject* objects[] = {&list, &labels, &named, &label};
  const char* expected[] = {"TVELNamedObjectsList", "TVELLabels", "TVELNamedObject", "TVELLabel"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(objects[i]->ClassName(), expected[i]);
}

TEST(ObjectTypes, FactoryRefusesAClassItDoesNotKnow) {
  try {
    CreateModelObjectOfClass("TVELNoSuchThing", nullptr);
    // Without this line the test would pass when the factory throws nothing.
    FAIL() << "no error";
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), "Unknown model class \"TVELNoSuchThing\".");
  }
}

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zModelFactory.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "zModelTestSupport.h"

TEST(DiagramObjects, KindsTagsAndDiagramMembership) {
  struct Case {
    TVELObjectType type;
    const char* className;
    const char* tag;
    bool multiDiagram;
  };
  const Case cases[] = {
      {TVELObjectType::TextArea, "TVELTextArea", "TEXTAR", false},
      {TVELObjectType::Stamp, "TVELStamp", "STAMP", false},
      {TVELObjectType::Groupbox, "TVELGroupbox", "GROUPBOX", false},
      {TVELObjectType::SubCategory, "TVELSubCategory", "SUBCAT", true},
      {TVELObjectType::SubCategoryConnection, "TVELSubCategoryConnection", "SUBCATEGORYCONNECTION", true},
  };
  for (const Case& c : cases) {
    auto object = CreateModelObject(c.type, nullptr);
    EXPECT_EQ(object->ClassName(), c.className);
    EXPECT_EQ(object->MultiDiagram, c.multiDiagram) << c.className;
    EXPECT_EQ(object->ToXML("").substr(0, 3 + std::string(c.tag).size()), "\r\n<" + std::string(c.tag));
  }
  TVELSubCategory node(nullptr);
  EXPECT_TRUE(node.DeleteWithoutParentConnection);
  EXPECT_TRUE(node.DeleteWithoutChildConnection);
}

TEST(DiagramObjects, StampPropertiesAndEscapedTextsRoundTrip) {
  TVELStamp stamp(nullptr);
  stamp.ProjectName = "Sales <2026> & \"more\"";
  stamp.Author = "O'Brien & Co";
  stamp.DBMSName = "full";
  stamp.Properties = {"Author", "Created"};
  const std::string body = stamp.WriteXMLBody();
  TVELStamp copy(nullptr);
  copy.Properties = {"stale"};
  copy.ReadXMLBody(body);
  EXPECT_EQ(copy.WriteXMLBody(), body);
  EXPECT_EQ(copy.Properties, (TStringList{"Author", "Created"}));
  EXPECT_EQ(copy.ProjectName, "Sales <2026> & \"more\"");

  struct Case {
    const char* properties;
    TStringList items;
  };
  for (const Case& c : {Case{"", {}}, Case{"Author;Created", {"Author", "Created"}},
                        Case{"Author;", {"Author", ""}}}) {
    copy.ReadXMLBody(ValueToXML("PROPERTIES", c.properties));
    EXPECT_EQ(copy.Properties, c.items) << c.properties;
  }
  // Every element is written, even when empty.
  TVELStamp empty(nullptr);
  for (const char* tag : {"<PROPERTIES>", "<PROJECTNAME>", "<CREATED>", "<MODIFIED>", "<AUTHOR>", "<COPYRIGHT>",
                          "<DBMSNAME>"})
    EXPECT_NE(empty.WriteXMLBody().find(tag), std::string::npos) << tag;

  TVELStamp assigned(nullptr);
  assigned.AssignFrom(&stamp, false);
  EXPECT_EQ(assigned.WriteXMLBody(), stamp.WriteXMLBody());
}

TEST(DiagramObjects, TextAreaAndGroupbox) {
  TVELTextArea area(nullptr);
  area.SetPropertyValue("TEXT", "\r\n\r\nFirst line\r\nsecond <b> & \"c\"\r\n");
  EXPECT_EQ(area.GetPropertyValue("text"), "\r\n\r\nFirst line\r\nsecond <b> & \"c\"\r\n");
  TVELTextArea copy(nullptr);
  copy.ReadXMLBody(area.WriteXMLBody());
  EXPECT_EQ(copy.Text, "First line\r\nsecond <b> & \"c\"");
  TVELTextArea assigned(nullptr);
  assigned.AssignFrom(&copy, false);
  EXPECT_EQ(assigned.Text, copy.Text);

  TVELGroupbox box(nullptr);
  box.Caption = "Billing & <payments>";
  TVELGroupbox boxCopy(nullptr);
  boxCopy.ReadXMLBody(box.WriteXMLBody());
  EXPECT_EQ(boxCopy.Caption, "Billing & <payments>");
  EXPECT_NE(box.WriteXMLBody().find("<OBJECTCAPTION>"), std::string::npos);
  TVELGroupbox boxAssigned(nullptr);
  boxAssigned.AssignFrom(&box, false);
  EXPECT_EQ(boxAssigned.Caption, box.Caption);
}

TEST(DiagramObjects, DeletingTheSuperTypeTakesItsSubCategoryAndConnections) {
  auto model = NewModel("full");
  auto add = [&](std::unique_ptr<TVELNamedObject> object, const std::string& name) {
    object->ID = model->NewID();
    object->Name = name;
    return model->Add(std::move(object));
  };
  auto* person = add(std::make_unique<TVELEntity>(model.get()), "PERSON");
  auto* employee = add(std::make_unique<TVELEntity>(model.get()), "EMPLOYEE");
  auto* node = add(std::make_unique<TVELSubCategory>(model.get()), "SC");
  node->AOID = person->ID;
  auto line = std::make_unique<TVELSubCategoryConnection>(model.get());
  line->ParentObjectID = person->ID;
  line->ChildObjectID = node->ID;
  add(std::move(line), "LINE");
  auto rel = std::make_unique<TVELRelationship>(model.get());
  rel->RelationshipType = TVELRelationshipType::SubCategory;
  rel->ParentObjectID = node->ID;
  rel->ChildObjectID = employee->ID;
  auto* subRel = static_cast<TVELRelationship*>(add(std::move(rel), "R"));
  EXPECT_EQ(subRel->GetParentEntity(), person);

  model->DeleteObject(person);
  std::vector<std::string> left;
  for (const TVELNamedObject* object : *model) left.push_back(object->Name);
  EXPECT_EQ(left, (std::vector<std::string>{"EMPLOYEE"}));
}

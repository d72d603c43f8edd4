// The tables and cells of report pages: header widths, the text of a cell in
// both output forms, and which objects a kind collects.
#include <gtest/gtest.h>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zView.h"
#include "zReportTestSupport.h"

using namespace ReportKeys;

namespace {

class ReportTables : public ReportTest {};

}  // namespace

TEST_F(ReportTables, HeaderCellsShareTheRowByWidth) {
  EXPECT_EQ(generator_.WriteHeaderRow({"Name", "Primary key constraint name", "Number of columns", "Comment"},
                                      {3000, 2500, 1000, 4000}),
            "<tr><td valign=\"top\" width= \"29%\" class=\"fieldname\">Name</td><td valign=\"top\" width= \"24%\" "
            "class=\"fieldname\">Primary key constraint name</td><td valign=\"top\" width= \"10%\" "
            "class=\"fieldname\">Number of columns</td><td valign=\"top\" width= \"38%\" "
            "class=\"fieldname\">Comment</td></tr>");
  struct Case {
    std::vector<int> widths;
    std::string widthParts;
  } cases[] = {
      {{3000, 1000, 4000}, "38%|12%|50%|"},  // 37.5 and 12.5 go to the even neighbour
      {{4000}, "100%|"},
      {{0, 0}, "||"},  // no width at all: the browser shares the row
      {{0, 1000, 3000}, "|25%|75%|"},
  };
  for (const Case& c : cases) {
    TStringList captions(c.widths.size(), "c");
    const std::string row = generator_.WriteHeaderRow(captions, c.widths);
    std::string parts;
    for (std::size_t p = row.find("<td"); p != std::string::npos; p = row.find("<td", p + 1)) {
      const std::size_t close = row.find('>', p);
      const std::size_t width = row.find("width= \"", p);
      if (width != std::string::npos && width < close) parts += row.substr(width + 8, row.find('"', width + 8) - width - 8);
      parts += "|";
    }
    EXPECT_EQ(parts, c.widthParts);
  }
  // A caption holding a comma stays one cell.
  const std::string row = generator_.WriteHeaderRow({"A, B", "C"}, {1, 1});
  EXPECT_EQ(std::count(row.begin(), row.end(), '%'), 2);
  EXPECT_NE(row.find(">A, B</td>"), std::string::npos);
}

TEST_F(ReportTables, CellTextInBothForms) {
  TVELEntity* table = AddNamedEntity(*model_, "T");
  auto* view = AddTopObject<TVELView>(*model_, "V");
  struct Case {
    std::string text;
    bool code;
    std::string html;
    std::string single;
  } cases[] = {
      {"A,B", false, "A, B", "A, B"},
      {"A, B,", false, "A, B, ", "A, B, "},
      {"aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd", false, "aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd",
       "aaaaaaaaaabbbbbbbbbbcccccccccc<BR>dddddddddd"},
      {"abcdef_ghijkl_mnopqr_stuvwx_yzabcd_efghij", false, "abcdef_ghijkl_mnopqr_stuvwx_yzabcd_efghij",
       "abcdef_ghijkl_mnopqr _stuvwx_yzabcd_efghij"},
      {"<x>", false, "&lt;x&gt;", "&lt;x&gt;"},
      {"a & b", false, "a &amp; b", "a &amp; b"},
      {"line\r\nnext", false, "line<BR>next", "line<BR>next"},
      // Forty characters of which every one is an entity: cut between entities.
      {RepeatString("<", 40), false, RepeatString("&lt;", 40),
       RepeatString("&lt;", 30) + "<BR>" + RepeatString("&lt;", 10)},
      // At the limit once each entity counts as one character.
      {"a" + RepeatString("&", 32) + "z", false, "a" + RepeatString("&amp;", 32) + "z",
       "a" + RepeatString("&amp;", 32) + "z"},
      {"    select 1", true, "&nbsp;&nbsp;&nbsp;&nbsp;select 1<BR>", "    select 1"},
      // A letter of several bytes is one character, and no break splits one.
      {RepeatString("名", 40), false, RepeatString("名", 40), RepeatString("名", 30) + "<BR>" + RepeatString("名", 10)},
      {RepeatString("🚀", 35), false, RepeatString("🚀", 35), RepeatString("🚀", 30) + "<BR>" + RepeatString("🚀", 5)},
  };
  for (const char* type : {"HTML", "pdf"}) {
    Set(OUTPUTTYPE, type);
    generator_.DataDictionary = model_.get();
    for (const Case& c : cases) {
      TVELNamedObject& object = c.code ? static_cast<TVELNamedObject&>(*view) : *table;
      object.SetPropertyValue(c.code ? "Code" : "Comment", c.text);
      const std::string cell = generator_.WriteValueCell(generator_.GetReportValue(object, c.code ? "code" : "comment"), "", true);
      const std::string& expected = std::string(type) == "HTML" ? c.html : c.single;
      EXPECT_NE(cell.find(">" + expected + "</"), std::string::npos) << type << ": " << c.text << "\n" << cell;
    }
  }
}

TEST_F(ReportTables, ListAndSubTables) {
  generator_.DataDictionary = model_.get();
  TVELObjectRefs none;
  EXPECT_EQ(generator_.WriteListTable(none, rlkTableList, INCLUDEDETAILSOFTABLES, FILEENTITYDETAILS, true, false),
            "No tables available.");
  EXPECT_EQ(generator_.WriteListTable(none, rlkViewList, INCLUDEDETAILSOFVIEWS, FILEVIEWDETAILS, true, false),
            "No views available.");
  EXPECT_EQ(generator_.WriteSubTable(none, rlkTableIndexes, false), "");

  TVELEntity* orders = AddNamedEntity(*model_, "Orders");
  TVELObjectRefs columns;
  columns.Add(Attr(orders, "b"));
  columns.Add(Attr(orders, "A"));
  const std::string sub = generator_.WriteSubTable(columns, rlkTableColumns, true);
  EXPECT_LT(sub.find("attrd.html#b"), sub.find("attrd.html#A")) << "a table's columns keep their order";
  Set(INCLUDEDETAILSOFCOLUMNS, "0");
  EXPECT_EQ(generator_.WriteSubTable(columns, rlkTableColumns, true).find("attrd.html"), std::string::npos);
  TVELObjectRefs sorted = columns;
  generator_.WriteSubTable(sorted, rlkTableRelationships, false);
  EXPECT_EQ(Names(sorted), (std::vector<std::string>{"A", "b"}));

  // A link carries the escaped name of its anchor.
  TVELEntity* odd = AddNamedEntity(*model_, "a\"<b>");
  TVELObjectRefs tables;
  tables.Add(odd);
  const std::string list = generator_.WriteListTable(tables, rlkTableList, INCLUDEDETAILSOFTABLES, FILEENTITYDETAILS,
                                                     true, false);
  EXPECT_NE(list.find("<A HREF=\"entd.html#a&quot;&lt;b&gt;\">a&quot;&lt;b&gt;</A>"), std::string::npos) << list;
}

TEST_F(ReportTables, SettingsTableShowsEntriesWithText) {
  TVELSettingsList entries;
  entries.SetValue("Author", "Ann & <Bo>");
  entries.SetValue("Empty", "");
  entries.SetValue("Notes", "one#13#10two\r\nthree");
  const std::string table = generator_.WriteSettingsTable(entries);
  EXPECT_NE(table.find("width= \"150\" class=\"fieldname\">Author</td><td valign=\"top\" class=\"fielddata\">"
                       "Ann &amp; &lt;Bo&gt;</td>"),
            std::string::npos);
  EXPECT_NE(table.find("one<BR>two<BR>three"), std::string::npos);
  EXPECT_EQ(table.find("Empty"), std::string::npos);
  EXPECT_EQ(generator_.WriteSettingsTable(TVELSettingsList()),
            "<table width=\"100%\" border=0 class=\"detailstable\">\r\n</table>");
}

TEST_F(ReportTables, CollectingFollowsIncludeSelectionAndSort) {
  TVELEntity* b = AddNamedEntity(*model_, "beta");
  TVELEntity* a = AddNamedEntity(*model_, "Alpha");
  AddNamedEntity(*model_, "gamma");
  Attr(b, "b1");
  Attr(a, "a1");
  Attr(a, "a2");
  generator_.DataDictionary = model_.get();
  TVELObjectRefs list;
  auto collect = [&](TVELObjectType type) {
    generator_.CollectObjects(list, type);
    return Names(list);
  };
  using Names_ = std::vector<std::string>;
  EXPECT_EQ(collect(TVELObjectType::Entity), (Names_{"Alpha", "beta", "gamma"}));
  Set(SORTOBJECTS, "0");
  EXPECT_EQ(collect(TVELObjectType::Entity), (Names_{"beta", "Alpha", "gamma"}));
  EXPECT_EQ(collect(TVELObjectType::Attribute), (Names_{"b1", "a1", "a2"}));

  Set(INCLUDETABLES, INCLUDESELECTED);
  EXPECT_EQ(collect(TVELObjectType::Entity), Names_{});
  EXPECT_EQ(collect(TVELObjectType::Attribute), Names_{});
  generator_.ReportLists.ObjectSelections[rosTables] = {"ALPHA"};
  EXPECT_EQ(collect(TVELObjectType::Entity), Names_{"Alpha"});
  EXPECT_EQ(collect(TVELObjectType::Attribute), (Names_{"a1", "a2"}));

  Set(INCLUDETABLES, "donotinclude");
  for (const char* flag : {INCLUDELISTOFTABLES, INCLUDEDETAILSOFTABLES, INCLUDELISTOFCOLUMNS, INCLUDEDETAILSOFCOLUMNS})
    Set(flag, "1");
  EXPECT_EQ(collect(TVELObjectType::Entity), Names_{});
  EXPECT_EQ(collect(TVELObjectType::Attribute), Names_{});

  // A kind neither listed nor detailed is not collected.
  Set(INCLUDETABLES, INCLUDEALL);
  Set(INCLUDELISTOFTABLES, "0");
  Set(INCLUDEDETAILSOFTABLES, "0");
  EXPECT_EQ(collect(TVELObjectType::Entity), Names_{});
  Set(INCLUDELISTOFCOLUMNS, "0");
  Set(INCLUDEDETAILSOFCOLUMNS, "0");
  Set(INCLUDEDETAILSOFTABLESCOLUMNS, "0");
  EXPECT_EQ(collect(TVELObjectType::Attribute), Names_{});
  Set(INCLUDEDETAILSOFTABLESCOLUMNS, "yes");
  EXPECT_EQ(collect(TVELObjectType::Attribute).size(), 3u);
}

namespace {

// A model on the target that has everything, with every property of every
// reportable kind set.
class ReportFullModel : public ReportTest {
protected:
  ReportFullModel() : ReportTest("full") {}
};

}  // namespace

TEST_F(ReportFullModel, EveryCatalogueKeyGivesACell) {
  TVELEntity* parent = AddTopObject<TVELEntity>(*model_, "Parent", "s");
  TVELAttribute* id = Attr(parent, "Id");
  id->SetPrimaryKey(true);
  TVELEntity* child = AddTopObject<TVELEntity>(*model_, "Child", "s");
  auto* relationship = AddRelationshipBetween(*model_, parent, child, std::nullopt, "owns");
  relationship->UseNameTemplate = false;
  relationship->CreateMissingFKAttributes();
  TVELAttribute* column = nullptr;
  for (TVELNamedObject* object : child->Attributes)
    if (auto* a = dynamic_cast<TVELAttribute*>(object); a != nullptr && a->IsForeignKey()) column = a;
  ASSERT_NE(column, nullptr);
  auto* domain = AddTopObject<TVELDomain>(*model_, "Money", "s");
  auto* view = AddTopObject<TVELView>(*model_, "V", "s");
  auto* procedure = AddTopObject<TVELProcedure>(*model_, "P", "s");
  auto* sequence = AddTopObject<TVELSequence>(*model_, "Q", "s");
  auto* rule = AddTopObject<TVELRule>(*model_, "R", "s");
  auto* index = child->AddChild<TVELIndex>(true);
  auto* trigger = child->AddChild<TVELTrigger>(true);
  TVELConstraint* constraint = parent->GetAllConstraints().front();
  const std::vector<TVELNamedObject*> unnamed{parent->PKConstraint.get(), column->CheckConstraint.get(),
                                              column->NotNullConstraint.get(), column->DefaultConstraint.get(),
                                              relationship->FKConstraint.get(), index, constraint};
  for (TVELNamedObject* named : unnamed) {
    named->UseNameTemplate = false;
    named->Name = "named";
  }
  index->AddColumn(column, "");
  generator_.DataDictionary = model_.get();

  struct Kind {
    TVELObjectType type;
    TVELNamedObject* object;
  } kinds[] = {
      // The domain first: the column takes its type's values from it.
      {TVELObjectType::Domain, domain},       {TVELObjectType::Entity, parent},
      {TVELObjectType::Attribute, column},    {TVELObjectType::Relationship, relationship},
      {TVELObjectType::View, view},           {TVELObjectType::Procedure, procedure},
      {TVELObjectType::Sequence, sequence},   {TVELObjectType::Rule, rule},
      {TVELObjectType::Index, index},         {TVELObjectType::Constraint, constraint},
      {TVELObjectType::Trigger, trigger},
  };
  // Every property the object lets set gets a value first.
  for (const Kind& kind : kinds)
    for (const std::string& key : generator_.ReportLists.CatalogueOf(kind.type)->Rights())
      if (kind.object->GetPropertyValue(key).empty()) kind.object->SetPropertyValue(key, "7");
  for (TVELNamedObject* object : {static_cast<TVELNamedObject*>(parent), static_cast<TVELNamedObject*>(column)}) {
    object->ToDo = "to do";
    object->AddLabel("L");
  }
  // A column of a domain takes its type from the domain, so another column shows the domain's name.
  TVELAttribute* typed = Attr(parent, "Amount");
  typed->SetDomainID(domain->ID);
  for (const Kind& kind : kinds)
    for (const std::string& key : generator_.ReportLists.CatalogueOf(kind.type)->Rights())
      // The model's domains have no not-null setting of their own.
      if (!(kind.type == TVELObjectType::Domain && key == "notnull")) {
        EXPECT_NE(generator_.GetReportValue(key == "domainname" ? *typed : *kind.object, key), "")
            << ObjectTypeDisplayName(kind.type) << " " << key;
      }

  // The key marker without its parentheses; a domain's column shows its type's list name.
  EXPECT_EQ(generator_.GetReportValue(*id, "key"), "PK");
  EXPECT_EQ(typed->GetPropertyValue("datatype"), "@Money");
  EXPECT_EQ(generator_.GetReportValue(*typed, "datatype"), typed->GetDataType()->DataType);
}

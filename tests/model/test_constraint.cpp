// Constraints: the texts they give scripts and lists, their properties,
// their check and the element form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Each test starts with a model on the target "full" that holds one entity, ORDERS. The helpers
// add columns and constraints to that entity, and the pointers they return belong to it.
class Constraint : public ::testing::Test {
protected:
  void SetUp() override { Use("full"); }
  // Switches to another target by building a new model. Assigning model_ frees the previous one
  // with its entity, so pointers obtained from Attr or Table before the call must not be used
  // after it.
  void Use(const std::string& target) {
    model_ = NewModel(target);
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = "ORDERS";
    // The model takes ownership, and the pointer it returns is kept for the helpers.
    entity_ = model_->Add(std::move(entity));
  }
  TVELAttribute* Attr(const std::string& name, const char* type = "INTEGER") {
    TVELAttribute* a = entity_->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->DataType->DataType = type;
    return a;
  }
  // Adds a table-level constraint of the given kind. With no attributes passed it is linked to no
  // column, which some tests need as the faulty case.
  TVELConstraint* Table(TVELConstraintKind kind, std::vector<TVELAttribute*> attributes = {}) {
    TVELConstraint* c = entity_->AddConstraint(kind, TVELConstraintLevel::TableConstraint);
    for (TVELAttribute* a : attributes) c->AttributeIDs.AddAttribute(*a);
    return c;
  }
  // Sets the column's check and returns its script text. Each call overwrites the value of the one
  // before, so a single attribute can serve a whole table of cases.
  std::string ColumnCheck(TVELAttribute* a, const std::string& value) {
    a->CheckConstraint->Value = value;
    return a->CheckConstraint->GetValueSQL();
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
};

}  // namespace

TEST_F(Constraint, ColumnCheckValueStandsForTheColumn) {
  // VALUE becomes the column's name as the script quotes it.
  TVELAttribute* price = Attr("Price");
  struct Case {
    const char* value;
    const char* sql;
  };
  // VALUE is replaced where it stands as a word of its own, in upper or lower case. A letter, an
  // underscore or a quote next to it prevents that, as in MYVALUE, VALUE_2 and 'a'VALUE, while a
  // closing bracket or a percent sign does not. Text inside literals and brackets stays, so in
  // "VALUE <> 'it''s VALUE'" the first word changes and the second is kept.
  for (const Case& c : std::vector<Case>{
           {"VALUE > 0", "\"Price\" > 0"},
           {"value > 0", "\"Price\" > 0"},
           {"'VALUE' > 0", "'VALUE' > 0"},
           {"[VALUE] > 0", "[VALUE] > 0"},
           {"MYVALUE > 0", "MYVALUE > 0"},
           {"VALUE_2 > 0", "VALUE_2 > 0"},
           {"VALUE LIKE '50%Sale%'", "\"Price\" LIKE '50%Sale%'"},
           {"VALUE BETWEEN 1 AND 9 OR VALUE IS NULL", "\"Price\" BETWEEN 1 AND 9 OR \"Price\" IS NULL"},
           {"VALUE <> 'it''s VALUE'", "\"Price\" <> 'it''s VALUE'"},
           // The quote next to a literal joins; a bracket does not.
           {"'a'VALUE > 0", "'a'VALUE > 0"},
           {"VALUE'a' > 0", "VALUE'a' > 0"},
           {"[x]VALUE > 0", "[x]\"Price\" > 0"},
           {"VALUE%2 = 0", "\"Price\"%2 = 0"},
           // A letter whose upper case is shorter ("ı", "I") moves nothing.
           {"ıı < 1 OR VALUE > 0", "ıı < 1 OR \"Price\" > 0"},
       })
    EXPECT_EQ(ColumnCheck(price, c.value), c.sql) << c.value;

  // Text shaped like a set-aside reference but too long for one is no crash.
  EXPECT_NO_THROW(ColumnCheck(price, "VALUE > %s123456789012345678901%"));

  // A column named like the word is not searched again.
  TVELAttribute* value = Attr("VALUE_OF_VALUE");
  // The inserted name itself contains the word VALUE twice, yet it appears once and whole in the
  // result.
  EXPECT_EQ(ColumnCheck(value, "VALUE > 0"), "\"VALUE_OF_VALUE\" > 0");
}

TEST_F(Constraint, CheckQuotesFollowTheTarget) {
  struct Case {
    const char* target;
    const char* value;
    const char* sql;
  };
  // The target decides which quote marks a literal. On "dquotes" the text 'x' is rewritten as "x",
  // on "brackets" it goes the other way, and on "full" both forms stay. Names in the target's own
  // form, such as [Qty], are left alone.
  for (const Case& c : std::vector<Case>{
           // Double quotes delimit names here: they stay as written.
           {"full", "\"Qty\" > 0", "\"Qty\" > 0"},
           {"full", "name = 'x'", "name = 'x'"},
           {"dquotes", "name = 'x'", "name = \"x\""},
           {"dquotes", "\"Qty\" > 0", "\"Qty\" > 0"},
           {"brackets", "name = \"x\"", "name = 'x'"},
           {"brackets", "[Qty] > 0", "[Qty] > 0"},
       }) {
    // A new model for each row, so the check below has to be created after this call.
    Use(c.target);
    TVELConstraint* check = Table(TVELConstraintKind::Check);
    check->Value = c.value;
    EXPECT_EQ(check->GetValueSQL(), c.sql) << c.target << " " << c.value;
  }
}

TEST_F(Constraint, DefaultsFormattedByTypeGroup) {
  struct Case {
    const char* type;
    const char* value;
    const char* sql;
  };
  // The same value 0 gets quotes for a text type and none for a number. Square brackets mark an
  // expression: they are removed and the content goes into the script as it is, even for VARCHAR.
  for (const Case& c : std::vector<Case>{
           {"DATE", "[CURRENT_DATE]", "CURRENT_DATE"},
           {"VARCHAR", "0", "'0'"},
           {"INTEGER", "0", "0"},
           {"VARCHAR", "[anything goes]", "anything goes"},
       }) {
    // The VARCHAR rows create two attributes of the same name. That does no harm here, as the test
    // works through the pointer and does not look the column up.
    TVELAttribute* a = Attr(std::string("A_") + c.type, c.type);
    a->DefaultConstraint->Value = c.value;
    EXPECT_EQ(a->DefaultConstraint->GetValueSQL(), c.sql) << c.type << " " << c.value;
  }
  // A table-level default has no data type to go by.
  TVELConstraint* other = Table(TVELConstraintKind::Default);
  other->Value = "x";
  EXPECT_EQ(other->GetValueSQL(), "x");
}

TEST_F(Constraint, DefinitionAndDescriptionTexts) {
  TVELAttribute* qty = Attr("QTY");
  TVELAttribute* price = Attr("PRICE");
  TVELConstraint* check = Table(TVELConstraintKind::Check, {qty});
  check->Value = "QTY > 0";
  TVELConstraint* unique = Table(TVELConstraintKind::Unique, {qty, price});
  // The primary key is a constraint the entity holds by itself, so it is filled in place and not
  // created through Table.
  TVELConstraint* key = entity_->PKConstraint.get();
  key->AttributeIDs.AddAttribute(*qty);
  // The value "1" does not show up in the expected text, which is plain "NOT NULL".
  qty->NotNullConstraint->Value = "1";
  qty->DefaultConstraint->Value = "0";
  struct Case {
    const TVELConstraint* constraint;
    const char* definition;
    const char* description;
  };
  // The definition is the script form and the description is meant for lists. For a check the
  // description is the bare expression; for column constraints the column name is added, as in
  // "NOT NULL (QTY)" and "QTY DEFAULT 0". Unique and primary key read the same in both.
  for (const Case& c : std::vector<Case>{
           {check, "CHECK ( QTY > 0 )", "QTY > 0"},
           {unique, "UNIQUE (QTY, PRICE)", "UNIQUE (QTY, PRICE)"},
           {key, "PRIMARY KEY (QTY)", "PRIMARY KEY (QTY)"},
           {qty->NotNullConstraint.get(), "NOT NULL", "NOT NULL (QTY)"},
           {qty->DefaultConstraint.get(), "DEFAULT 0", "QTY DEFAULT 0"},
       }) {
    EXPECT_EQ(c.constraint->GetDefinitionSQL(), c.definition);
    EXPECT_EQ(c.constraint->GetPropertyValue("Constraint"), c.definition);
    EXPECT_EQ(c.constraint->GetPropertyValue("ConstraintDesc"), c.description);
  }
  // This list carries the target's name quotes; the definition texts above show the bare names.
  EXPECT_EQ(unique->GetQuotedColumnList(), "\"QTY\", \"PRICE\"");

  unique->NameTemplate = "UQ_1";
  // The old entry has to disappear: GetListColumns replaces the content of the list instead of
  // adding to it.
  TStringList columns{"stale"};
  unique->GetListColumns(columns);
  // The columns are the identifier, the kind, the name and the description, in that order.
  EXPECT_EQ(columns, (TStringList{std::to_string(unique->ID), "Unique", "UQ_1", "UNIQUE (QTY, PRICE)"}));
  // The display name is built from the owners down: entity and constraint for a table constraint,
  // with the column in between for a column constraint.
  EXPECT_EQ(unique->GetDisplayName(), "ORDERS.UQ_1");
  qty->NotNullConstraint->NameTemplate = "NN";
  EXPECT_EQ(qty->NotNullConstraint->GetDisplayName(), "ORDERS.QTY.NN");
  // An unnamed constraint is named by its owner alone, with no dot after it.
  qty->DefaultConstraint->NameTemplate.clear();
  // Stops the test if a name came from elsewhere, because the next check is about a constraint
  // without one.
  ASSERT_EQ(qty->DefaultConstraint->GetName(), "");
  EXPECT_EQ(qty->DefaultConstraint->GetDisplayName(), "ORDERS.QTY");
}

TEST_F(Constraint, NamesOnATargetWithoutThem) {
  Use("poor");
  TVELAttribute* qty = Attr("QTY");
  qty->NotNullConstraint->NameTemplate = "NN_%table%_%column%";
  // The name is empty although a template with both placeholders is set, so callers cannot
  // conclude from a filled template that there is a name.
  EXPECT_EQ(qty->NotNullConstraint->GetName(), "");
}

TEST_F(Constraint, TypeLevelAndKindSpecificProperties) {
  TVELConstraint* c = Table(TVELConstraintKind::Check);
  // The kind is read from its text without regard to case, and given back below in its fixed
  // spelling, "Primary Key".
  c->SetPropertyValue("Type", "primary key");
  EXPECT_EQ(c->Kind, TVELConstraintKind::PrimaryKey);
  // "Key" is not the text of a kind, so the value is ignored and the kind set before stays.
  c->SetPropertyValue("Type", "Key");
  EXPECT_EQ(c->Kind, TVELConstraintKind::PrimaryKey);
  EXPECT_EQ(c->GetPropertyValue("type"), "Primary Key");
  c->SetPropertyValue("Level", "column constraint");
  EXPECT_EQ(c->Level, TVELConstraintLevel::ColumnConstraint);
  EXPECT_EQ(c->GetPropertyValue("Level"), "Column Constraint");
  // Read-only describes what an editor may offer. It does not block SetPropertyValue, which
  // changed Type and Level just above.
  for (const char* name : {"Type", "Level", "ObjectName"})
    EXPECT_EQ(c->GetPropertyState(name), TVELPropertyState::ReadOnly) << name;
  // The kind is PrimaryKey by now, and the state of CheckConstraint is Editable all the same.
  EXPECT_EQ(c->GetPropertyState("CheckConstraint"), TVELPropertyState::Editable);

  TVELAttribute* qty = Attr("QTY");
  TVELConstraint* def = qty->DefaultConstraint.get();
  def->SetPropertyValue("DefaultConstraintValue", "42");
  // Blanks around the template are trimmed, and %column% is filled with the owning column's name,
  // which gives DF_QTY.
  def->SetPropertyValue("DefaultConstraintNameTemplate", " DF_%column% ");
  def->SetPropertyValue("DefaultConstraintOptions", "opt");
  EXPECT_EQ(def->GetPropertyValue("DefaultConstraintValue"), "42");
  EXPECT_EQ(def->NameTemplate, "DF_%column%");
  EXPECT_EQ(def->GetName(), "DF_QTY");
  // ConstraintOptions reads the same field that was set through the name with the kind in it.
  EXPECT_EQ(def->GetPropertyValue("ConstraintOptions"), "opt");
  // Another kind's names read empty and are ignored.
  def->SetPropertyValue("CheckConstraintValue", "x");
  // Without the test on the kind this would replace the default's own template, since both names
  // lead to NameTemplate.
  def->SetPropertyValue("PKNameTemplate", "PK");
  EXPECT_EQ(def->GetPropertyValue("CheckConstraintValue"), "");
  EXPECT_EQ(def->Value, "42");
  EXPECT_EQ(def->NameTemplate, "DF_%column%");
}

TEST_F(Constraint, NameValidation) {
  TVELConstraint* c = Table(TVELConstraintKind::Unique);
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", ""); }),
            "Constraint name may not be empty.");
  // 69 characters are one more than the limit of 68 on this target.
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", std::string(69, 'U')); }),
            "Constraint name \"" + std::string(69, 'U') + "\" is too long. Max length is 68.");
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", "UQ_ORDERS"); }), "(no error)");
  // Value may be empty at this point; that a check needs an expression is found by Check and not
  // by the validation of a property.
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("Value", ""); }), "(no error)");
}

TEST_F(Constraint, NameUniqueAgainstGetAllConstraints) {
  TVELAttribute* qty = Attr("QTY");
  Table(TVELConstraintKind::Unique, {qty})->NameTemplate = "UQ_QTY";
  qty->NotNullConstraint->NameTemplate = "NN_QTY";
  // The names are tried on this constraint, which has to be a third one so that both existing
  // names are foreign to it.
  TVELConstraint* c = Table(TVELConstraintKind::Check);
  // A not-null constraint counts only while the attribute is required.
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", "nn_qty"); }), "(no error)");
  // From here on the not-null constraint takes part in the comparison, and the same text "nn_qty"
  // that passed before is refused. Case does not matter, as "NN_QTY" is the stored form.
  qty->SetNotNull(true);
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", "nn_qty"); }),
            "Constraint name \"nn_qty\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", "Uq_Qty"); }),
            "Constraint name \"Uq_Qty\" is not unique.");
  // Its own name is no conflict.
  c->NameTemplate = "CK_QTY";
  EXPECT_EQ(ErrorOf([&] { c->ValidatePropertyValue("ObjectName", "CK_QTY"); }), "(no error)");
}

TEST_F(Constraint, CheckReportsAndCorrects) {
  TVELAttribute* qty = Attr("QTY");
  TVELConstraint* unique = Table(TVELConstraintKind::Unique);
  unique->NameTemplate = "UQ";
  TMessageCollector collector;
  // With a listener the finding goes to the listener, and Check still returns true. A true result
  // therefore does not mean that there was nothing to report.
  EXPECT_TRUE(unique->Check(true, collector.Event()));
  EXPECT_EQ(collector.Texts(), (std::vector<std::string>{"Unique constraint not linked to an attribute."}));

  TVELConstraint* check = Table(TVELConstraintKind::Check, {qty});
  check->NameTemplate = "CK";
  // With no listener the same kind of finding is thrown, and ErrorOf catches its text.
  EXPECT_EQ(ErrorOf([&] { check->Check(true, nullptr); }), "Check constraint has no check.");

  TVELConstraint* key = entity_->PKConstraint.get();
  key->AttributeIDs.AddAttribute(*qty);
  key->PKClustering = "SPREAD";
  key->Options = "opt";
  // Passing true lets Check correct what does not suit the target. The clustering "SPREAD" is
  // cleared, while the options stay on this target; on "poor" further down they are cleared as
  // well.
  EXPECT_TRUE(key->Check(true, nullptr));
  EXPECT_EQ(key->PKClustering, "");
  EXPECT_EQ(key->Options, "opt");

  // Undefined constraints are not checked at all.
  TVELConstraint* empty = Table(TVELConstraintKind::Default);
  // A default without a value counts as undefined. With no listener a finding would have been
  // thrown, so the plain true shows there was none.
  EXPECT_TRUE(empty->Check(true, nullptr));

  // Frees the model used so far, so a new column and the new entity's key are fetched for the
  // remaining checks.
  Use("poor");
  TVELAttribute* a = Attr("A");
  TVELConstraint* poorKey = entity_->PKConstraint.get();
  poorKey->AttributeIDs.AddAttribute(*a);
  poorKey->Options = "opt";
  EXPECT_TRUE(poorKey->Check(true, nullptr));
  EXPECT_EQ(poorKey->Options, "");
}

TEST_F(Constraint, AttributesInATableCheck) {
  // The order in which the columns are created matters, because the results below follow it.
  TVELAttribute* id = Attr("ID");
  TVELAttribute* qty = Attr("QTY");
  TVELAttribute* price = Attr("PRICE");
  TVELConstraint* check = Table(TVELConstraintKind::Check);
  struct Case {
    const char* text;
    std::vector<TVELAttribute*> found;
  };
  // Columns are found as whole words without regard to case, also inside name quotes and brackets,
  // but not inside literals. PAID does not count as ID, and QTY_2 not as QTY. The result follows
  // the entity's column order: "qty*price > id" gives ID, QTY, PRICE.
  for (const Case& c : std::vector<Case>{
           {"QTY > 0 AND PRICE > 0", {qty, price}},
           {"PAID > 0", {}},
           {"qty*price > id", {id, qty, price}},
           {"\"Qty\" > 0 AND [price] > 0", {qty, price}},
           {"QTY_2 > 0 OR STATUS = 'ID'", {}},
           {"STATUS = 'it''s ID' OR ID > 0", {id}},
       }) {
    TVELAttributeIDs ids;
    // The list is emptied before the search, so the old entry must not show up in the result, even
    // when no column is found.
    ids.Add("stale");
    // The return value says whether at least one column was found.
    EXPECT_EQ(check->GetAttributesInExpression(c.text, ids), !c.found.empty()) << c.text;
    TVELAttributeIDs expected;
    for (TVELAttribute* a : c.found) expected.AddAttribute(*a);
    EXPECT_EQ(ids.Items(), expected.Items()) << c.text;
  }
  // Only a table check looks.
  TVELAttributeIDs ids;
  ids.Add("kept");
  // For a column check the method returns false and leaves the caller's list as it was, unlike the
  // table check, which clears it first.
  EXPECT_FALSE(qty->CheckConstraint->GetAttributesInExpression("QTY > 0", ids));
  EXPECT_EQ(ids.Items(), (TStringList{"kept"}));
}

TEST_F(Constraint, ListAndElementForm) {
  TVELAttribute* qty = Attr("QTY");
  TVELConstraint* unnamed = Table(TVELConstraintKind::Check, {qty});
  unnamed->NameTemplate = "";
  TVELConstraint* other = Table(TVELConstraintKind::Check, {qty});
  other->NameTemplate = "";
  // Another constraint without a name exists, yet the empty name counts as unique; unnamed
  // constraints do not clash.
  EXPECT_TRUE(entity_->TableConstraints.IsNameUnique("", unnamed));

  TVELConstraint* c = Table(TVELConstraintKind::Unique, {qty});
  c->NameTemplate = "UQ_%table%";
  c->Options = "opt";
  // The "<" and the quotes have to come back unchanged from the element text.
  c->Value = "v < 'x'";
  const std::string body = c->WriteXMLBody();
  // Starting with the kind Unknown makes sure that Unique comes from the text that was read.
  TVELConstraint* back = Table(TVELConstraintKind::Unknown);
  back->ReadXMLBody(body);
  EXPECT_EQ(back->WriteXMLBody(), body);
  EXPECT_EQ(back->Kind, TVELConstraintKind::Unique);
  EXPECT_EQ(back->Value, "v < 'x'");
  // The kind is stored as a number, so text in its place is refused with a conversion error
  // instead of being read as some default kind.
  EXPECT_THROW(back->ReadXMLBody("<CONTYPE>x</CONTYPE>"), EVELConvertError);
}

// An absent column constraint is read from an empty text through a shortcut;
// it must leave the object as a text without any known leaf does.
TEST_F(Constraint, EmptyTextReadsLikeTextWithoutLeaves) {
  TVELAttribute* qty = Attr("QTY");
  // Builds two constraints with the same content and gives the fields values that differ from a
  // fresh object. A field that the shortcut forgets to reset would keep its value and show up as a
  // difference.
  auto filled = [&] {
    TVELConstraint* c = Table(TVELConstraintKind::Unique, {qty});
    c->Name = "UQ_QTY";
    c->NameTemplate = "UQ_%table%";
    c->UseNameTemplate = true;
    // Both get the same identifier, so that the two element texts can be compared as a whole.
    c->SetID(42);
    c->OriginalID = 7;
    c->ToDo = "review";
    c->AOID = 9;
    c->PosNR = 3;
    c->Labels = {"A", "B"};
    c->ExtraProps.SetValue("ep_Color", "red");
    c->Schema = "s";
    c->Comment = "comment";
    c->Note = "note";
    c->DateModified = "2020-01-01";
    c->Value = "QTY > 0";
    c->Level = TVELConstraintLevel::ColumnConstraint;
    c->Options = "opt";
    c->PKClustering = "CLUSTERED";
    return c;
  };
  TVELConstraint* shortcut = filled();
  TVELConstraint* searched = filled();
  int shortcutNameChanges = 0, searchedNameChanges = 0;
  shortcut->OnNameChange = [&](TVELNamedObject*) { ++shortcutNameChanges; };
  searched->OnNameChange = [&](TVELNamedObject*) { ++searchedNameChanges; };
  shortcut->ReadXMLBody("");
  // The text is not empty but holds no leaf the reader knows, so the ordinary search runs and
  // finds nothing.
  searched->ReadXMLBody("<UNKNOWN>x</UNKNOWN>");
  EXPECT_EQ(shortcut->WriteXMLBody(), searched->WriteXMLBody());
  // A difference in the name fields that is hidden under one setting of the flag can show under
  // the other, so the texts are compared under both.
  for (bool templated : {false, true}) {
    shortcut->UseNameTemplate = searched->UseNameTemplate = templated;
    EXPECT_EQ(shortcut->WriteXMLBody(), searched->WriteXMLBody());
  }
  // These are compared directly, so a difference would be seen even where the element text does
  // not carry it.
  EXPECT_EQ(shortcut->OriginalID, searched->OriginalID);
  EXPECT_EQ(shortcut->ID, searched->ID);
  EXPECT_EQ(shortcut->Kind, searched->Kind);
  EXPECT_EQ(shortcut->Level, searched->Level);
  EXPECT_EQ(shortcut->ExtraProps.GetAsText(), searched->ExtraProps.GetAsText());
  // The shortcut must also fire the name hook as often as the search does, since listeners depend
  // on it.
  EXPECT_EQ(shortcutNameChanges, searchedNameChanges);
  EXPECT_EQ(shortcut->AttributeIDs.Count(), 0);
}

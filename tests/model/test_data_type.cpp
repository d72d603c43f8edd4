// The data type of attributes and domains against the data-type lists of the
// test targets: defaults, element form, properties, validation and the check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zDataType.h"
#include "targets/zSLDatatypes.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

// Data types reach their list through the owner chain; here the list is handed
// in, as package data types take theirs from the package.
class TListDataType : public TVELDataType {
public:
  TListDataType(TVELObject* owner, TSLDatatypes* list) : TVELDataType(owner), list_(list) {}
  // While the base constructor runs, this override is not yet in effect and list_ is not yet set,
  // so values that come from the list can only be filled in once the object is complete. The
  // fixture therefore creates its objects through NewDataType instead of calling the constructor
  // itself.
  TSLDatatypes* GetDataTypes() const override { return list_; }

private:
  // Not owned. The list has to outlive the data type, so tests with a list of their own declare it
  // before the data type that uses it.
  TSLDatatypes* list_;
};

// A subclass with an element of its own form.
class TOwnFormDataType : public TVELDataType {
public:
  using TVELDataType::TVELDataType;
  // The fixed text ignores the requested name and all values, so its appearance in an output
  // proves that this override was called.
  std::string ToXML(std::string_view) const override { return "<OWN/>"; }
};

// One call of the check's message callback. The text is copied, while the two object pointers are
// only kept for comparison and own nothing.
struct TMessage {
  TVELObject* sender;
  TVELMessageKind kind;
  std::string text;
  TVELNamedObject* object;
};

// Each test gets a new fixture, so changes to a list or to the collected messages do not reach the
// next test.
class DataType : public ::testing::Test {
protected:
  // The data root has to be redirected before the lists load, because they are looked up by target
  // id alone. A failed load is a fatal failure here, which keeps the test body from running on
  // incomplete lists.
  void SetUp() override {
    AppContext().SetDataRootOverride(FixturesDir() + "/");
    ASSERT_TRUE(full_.LoadForTarget("full"));
    ASSERT_TRUE(poor_.LoadForTarget("Poor"));
    ASSERT_TRUE(independent_.LoadForTarget("dbindependent"));
  }
  // The override sits in the application context, which outlives the fixture; left in place it
  // would redirect tests that run later in the same process.
  void TearDown() override { AppContext().SetDataRootOverride(""); }

  // Without a type the object keeps the default of its list. With one, the type goes through the
  // property, which also brings in that type's defaults: "DECIMAL" on full_ gives Length "10".
  // Naming the type that is already set changes nothing, so "VARCHAR" on full_ keeps the default
  // length of 50.
  std::unique_ptr<TListDataType> Make(TSLDatatypes& list, const char* type = nullptr) {
    auto dt = NewDataType<TListDataType>(&owner_, &list);
    if (type) dt->SetPropertyValue("DataType", type);
    return dt;
  }
  // The callback holds a pointer to the fixture and must not be used after the test. It appends,
  // so a test that checks several times clears messages_ in between.
  TVELMessageEvent Collect() {
    return [this](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
      messages_.push_back({sender, kind, text, object});
    };
  }
  // Keeps the order of the calls, so comparing the result with an expected list checks the
  // sequence of the messages as well as their wording.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TMessage& m : messages_) out.push_back(m.text);
    return out;
  }

  TVELNamedObject owner_{nullptr};  // stands in for the attribute or domain
  // The same type name can follow different rules in each list: VARCHAR needs a length in full_
  // but not in independent_.
  TSLDatatypes full_, poor_, independent_;
  std::vector<TMessage> messages_;
};

}  // namespace

TEST_F(DataType, ListsLoadByTargetId) {
  // The counts mirror the type lists in the fixtures folder and have to change along with them.
  EXPECT_EQ(full_.Count(), 24);
  EXPECT_EQ(poor_.Count(), 5);
  // No file for the id, or an id that is no bare name: the list keeps its types.
  EXPECT_FALSE(poor_.LoadForTarget("nope"));
  EXPECT_FALSE(poor_.LoadForTarget("../definitions/full"));
  EXPECT_FALSE(poor_.LoadForTarget(""));
  EXPECT_EQ(poor_.Count(), 5);
}

TEST_F(DataType, NewDataTypeTakesTheTargetDefault) {
  const auto varchar = Make(full_);
  EXPECT_EQ(varchar->DataType, "VARCHAR");
  EXPECT_EQ(varchar->Length, "50");
  EXPECT_EQ(varchar->GetPropertyValue("PhysName"), "VARCHAR(50)");
  EXPECT_EQ(varchar->GetPhysicalText(), "VARCHAR(50)");

  // A default type whose defaults are the initial values still fills its texts.
  TSLDatatypes integers;
  // With this single record INTEGER becomes the default. Its values equal those of a new object,
  // so a refresh that waited for a changed value would leave PhysName empty.
  integers.Add("INTEGER;INTEGER;;;Exact Numeric;0;0;1;0;0;;0;;1;0;0");
  const auto integer = Make(integers);
  EXPECT_EQ(integer->GetPropertyValue("PhysName"), "INTEGER");
  // The element is called DT whatever name is passed in. Zero length, zero precision, unset flags
  // and empty texts are left out, while seed and increment are written even at their default of 1.
  EXPECT_EQ(integer->ToXML("ATTR"),
            "\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n<SD>1</SD>\r\n<INC>1</INC>\r\n</DT>");

  // Without a default type or without a list the type stays empty.
  TSLDatatypes none;
  EXPECT_EQ(Make(none)->DataType, "");
  const auto loose = NewDataType(&owner_);
  EXPECT_EQ(loose->DataType, "");
  EXPECT_EQ(loose->Length, "0");
  EXPECT_EQ(loose->Seed, 1);
  EXPECT_EQ(loose->GetPhysicalText(), "");
  // An empty type with no list at all passes silently. That differs from a list without entries,
  // which makes the check raise for a named type.
  EXPECT_TRUE(loose->Check(true, Collect()));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DataType, ElementRoundTrip) {
  const auto integer = Make(full_, "INTEGER");
  EXPECT_EQ(integer->ToXML(""), "\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n<SD>1</SD>\r\n<INC>1</INC>\r\n</DT>");

  const auto source = Make(full_, "ENUM");
  // The values from here on differ from the defaults, so that their leaves get written. Length is
  // a text, which lets it hold "MAX" as well as a number.
  source->Length = "MAX";
  source->Precision = -3;
  source->Seed = 0;
  source->Increment = 7;
  source->Unsigned = source->ZeroFill = source->AllowZeroLength = source->AutoNumber = true;
  source->Items = "'a\"b&c<d>'";
  source->Expression = "x < 1";
  source->CharacterSet = "utf8";
  source->Collation = "C";
  source->SubType = "1";
  source->SegmentSize = "80";
  source->DTOptions = "DAY TO SECOND";
  source->ArrayOptions = "[3]";
  const std::string xml = source->ToXML("");
  EXPECT_NE(xml.find("<ITMS>'a&quot;b&amp;c&lt;d&gt;'</ITMS>"), std::string::npos);

  long long position = 0;
  const auto copy = Make(full_);
  EXPECT_TRUE(copy->ReadXMLBody(GetElementFromXML("DT", position, xml, "")));
  // Comparing the two texts covers the written leaves at once, since one lost in reading would be
  // missing from the second text. A leaf that was never written would not show up here.
  EXPECT_EQ(copy->ToXML(""), xml);
  EXPECT_EQ(copy->Items, "'a\"b&c<d>'");
  // An absent seed reads as 1, so a seed of 0 survives only if it is written out.
  EXPECT_EQ(copy->Seed, 0);
  EXPECT_EQ(copy->GetPropertyValue("PhysName"), "ENUM('a\"b&c<d>')");

  // Absent leaves take their defaults; flags read "1" or "yes", numbers that
  // are none read 0.
  EXPECT_TRUE(copy->ReadXMLBody("<DTLISTNAME>BIGINT</DTLISTNAME><UNS>yes</UNS><ZF>true</ZF><PR>x</PR>"));
  // The object still held the ENUM values, so the defaults below also prove that reading clears
  // what was there before. Of the leaves given, "yes" sets Unsigned, "true" does not set ZeroFill,
  // and "x" gives a precision of 0.
  EXPECT_EQ(copy->DataType, "BIGINT");
  EXPECT_EQ(copy->Length, "0");
  EXPECT_EQ(copy->Precision, 0);
  EXPECT_EQ(copy->Seed, 1);
  EXPECT_EQ(copy->Increment, 1);
  EXPECT_TRUE(copy->Unsigned);
  EXPECT_FALSE(copy->ZeroFill);
  EXPECT_EQ(copy->Items, "");
  EXPECT_EQ(copy->GetPropertyValue("PhysName"), "BIGINT");
}

TEST_F(DataType, SettingTheType) {
  const auto dt = Make(full_);
  dt->SetDataType("int");  // a synonym stores the list name
  EXPECT_EQ(dt->DataType, "INTEGER");
  dt->SetDataType("dec");
  EXPECT_EQ(dt->DataType, "DECIMAL");
  dt->SetDataType("INT4");  // unknown: kept for the check to map
  EXPECT_EQ(dt->DataType, "INT4");
  // The physical name comes from the list's definition, and an unknown type has none.
  EXPECT_EQ(dt->GetPropertyValue("PhysName"), "");

  // The property resets the new type's defaults; the same text changes nothing.
  dt->SetPropertyValue("DataType", "INTEGER");
  dt->SetPropertyValue("Seed", "5");
  dt->SetPropertyValue("Unsigned", "yes");
  dt->SetPropertyValue("Items", "x");
  dt->SetPropertyValue("Length", "7");
  dt->SetPropertyValue("DataType", "INTEGER");
  // Joins four values into one text: "5", "Yes", "x" and "7". Had the repeated type reset the
  // defaults, the result would be "1No0". The flag was set as "yes" and reads back as "Yes".
  EXPECT_EQ(dt->GetPropertyValue("Seed") + dt->GetPropertyValue("Unsigned") + dt->Items + dt->Length, "5Yesx7");
  dt->SetPropertyValue("DataType", "decimal");
  EXPECT_EQ(dt->DataType, "DECIMAL");
  EXPECT_EQ(dt->GetPropertyValue("Length"), "10");
  EXPECT_EQ(dt->GetPropertyValue("Precision"), "0");
  EXPECT_EQ(dt->GetPropertyValue("Seed"), "1");
  EXPECT_EQ(dt->GetPropertyValue("Unsigned"), "No");
  EXPECT_EQ(dt->GetPropertyValue("Items"), "");
  // Property names match in any case. The precision of 0 is left out, which gives DECIMAL(10) and
  // not DECIMAL(10,0).
  EXPECT_EQ(dt->GetPropertyValue("physname"), "DECIMAL(10)");
  // The named-object names are not the data type's.
  EXPECT_EQ(dt->GetPropertyValue("ID"), "");
  // PhysName is derived from the type and its values, so writing to it has no effect.
  dt->SetPropertyValue("PhysName", "X");
  EXPECT_EQ(dt->GetPropertyValue("PhysName"), "DECIMAL(10)");
}

TEST_F(DataType, PhysicalTexts) {
  const auto dt = Make(full_, "INTEGER");
  dt->SetPropertyValue("AutoNumber", "Yes");
  dt->SetPropertyValue("Unsigned", "YES");
  // The full text is the name, then the extra text, then the identity text: "INTEGER" + "
  // UNSIGNED" + " IDENTITY(1,1)". The latter two bring their own leading space, and the numbers
  // are seed and increment.
  EXPECT_EQ(dt->GetPhysicalText(), "INTEGER UNSIGNED IDENTITY(1,1)");
  EXPECT_EQ(dt->GetAutoNumberText(), " IDENTITY(1,1)");
  EXPECT_EQ(dt->GetPhysicalName(), "INTEGER");
  EXPECT_EQ(dt->PhysExtraText(), " UNSIGNED");
  EXPECT_EQ(dt->AutoNumberText(), " IDENTITY(1,1)");
  dt->SetPropertyValue("AutoNumber", "no");
  EXPECT_EQ(dt->GetPhysicalText(), "INTEGER UNSIGNED");
  EXPECT_EQ(dt->GetAutoNumberText(), "");

  const auto computed = Make(full_, "COMPUTED");
  EXPECT_EQ(computed->GetPhysicalName(), "COMPUTED");
  computed->SetExpression("a + b");
  // For a computed type the expression takes the place of the type name in the full text, although
  // GetPhysicalName gave "COMPUTED" before the expression was set.
  EXPECT_EQ(computed->GetPhysicalText(), "AS (a + b)");
  EXPECT_EQ(computed->GetTypeGroup(), TTypeGroup::ComputedBy);

  EXPECT_TRUE(Make(full_, "VARCHAR")->IsLengthRequired());
  EXPECT_FALSE(Make(independent_, "VARCHAR")->IsLengthRequired());
  EXPECT_FALSE(Make(full_, "DECIMAL")->IsPrecisionRequired());
  TDefRec rec;
  EXPECT_TRUE(Make(full_, "SERIAL")->GetTypeDefinition(rec));
  EXPECT_EQ(rec.FKPhysName, "INTEGER");
  // Changing to an unknown type has to drop the texts built for the old one; otherwise "INTEGER
  // UNSIGNED" would still be returned below.
  dt->SetDataType("NOPE");
  EXPECT_FALSE(dt->GetTypeDefinition(rec));
  EXPECT_EQ(dt->GetTypeGroup(), TTypeGroup::Unknown);
  EXPECT_EQ(dt->GetPhysicalText(), "");
}

TEST_F(DataType, PropertyStates) {
  struct Case {
    TSLDatatypes* list;
    const char* type;
    const char* property;
    TVELPropertyState state;
  };
  // AutoNumber shows the three outcomes: editable for INTEGER in full_, read-only for DECIMAL in
  // the same list, and not applicable for INTEGER in independent_. An unknown type such as NOPE
  // gives read-only for Items.
  const Case cases[] = {
      {&full_, "INTEGER", "Collation", TVELPropertyState::ReadOnly},
      {&full_, "VARCHAR", "collation", TVELPropertyState::Editable},
      {&independent_, "VARCHAR", "Collation", TVELPropertyState::NotApplicable},
      {&full_, "INTEGER", "Length", TVELPropertyState::ReadOnly},
      {&full_, "INTEGER", "Seed", TVELPropertyState::Editable},
      {&full_, "INTEGER", "AutoNumber", TVELPropertyState::Editable},
      {&full_, "DECIMAL", "AutoNumber", TVELPropertyState::ReadOnly},
      {&independent_, "INTEGER", "AutoNumber", TVELPropertyState::NotApplicable},
      {&full_, "ENUM", "Items", TVELPropertyState::Editable},
      {&full_, "NOPE", "Items", TVELPropertyState::ReadOnly},
      {&full_, "INTEGER", "DataType", TVELPropertyState::Editable},
      {&full_, "INTEGER", "PhysName", TVELPropertyState::Editable},
  };
  for (const Case& c : cases) {
    const auto dt = Make(*c.list);
    dt->SetDataType(c.type);
    EXPECT_EQ(dt->GetPropertyState(c.property), c.state) << c.type << " " << c.property;
  }
  // With no list there is nothing to restrict the property, so it stays editable.
  EXPECT_EQ(NewDataType(&owner_)->GetPropertyState("Collation"), TVELPropertyState::Editable);
}

TEST_F(DataType, ValidatePropertyValue) {
  struct Case {
    TSLDatatypes* list;
    const char* type;
    const char* property;
    const char* value;
    const char* error;  // "" for none
  };
  // Names match in any case, but synonyms are refused: "integer" passes and "INT" does not,
  // although SetDataType accepts "int". The length limit is inclusive, so 8000 passes and 8001
  // fails, and a number too long for an integer type must still count as too long. An increment of
  // "x" reads as 0, which is an error for INTEGER but not for DECIMAL, where AutoNumber is
  // read-only.
  const Case cases[] = {
      {&full_, "VARCHAR", "DataType", "NOPE", "Data type \"NOPE\" does not exist in list of data types."},
      {&full_, "VARCHAR", "DataType", "integer", ""},
      {&full_, "VARCHAR", "DataType", "INT", "Data type \"INT\" does not exist in list of data types."},
      {&full_, "VARCHAR", "Length", "8000", ""},
      {&full_, "VARCHAR", "Length", "8001", "Length for data type \"VARCHAR\" exceeds max length."},
      {&full_, "VARCHAR", "Length", "99999999999999999999999", "Length for data type \"VARCHAR\" exceeds max length."},
      {&full_, "VARCHAR", "Length", "0", "Length is required for data type \"VARCHAR\"."},
      {&full_, "VARCHAR", "Length", "MAX", ""},
      {&independent_, "VARCHAR", "Length", "0", ""},
      {&full_, "INTEGER", "Length", "0", ""},
      {&full_, "DECIMAL", "Precision", "-1", "Precision may not be less than zero."},
      {&full_, "DECIMAL", "Precision", "0", ""},
      {&full_, "INTEGER", "Precision", "-1", ""},
      {&full_, "SET", "Items", " ", "At least one item is required for data type \"SET\"."},
      {&full_, "ENUM", "Items", "", "At least one item is required for data type \"ENUM\"."},
      {&full_, "ENUM", "Items", "'a'", ""},
      {&full_, "INTEGER", "Increment", "0", "Increment can not be zero for data type \"INTEGER\"."},
      {&full_, "INTEGER", "Increment", "x", "Increment can not be zero for data type \"INTEGER\"."},
      {&full_, "INTEGER", "Increment", "2", ""},
      {&full_, "DECIMAL", "Increment", "0", ""},
  };
  for (const Case& c : cases) {
    const auto dt = Make(*c.list, c.type);
    // The value is only tested against the object's current type; an error arrives as an
    // exception, whose text ErrorOf returns.
    const std::string error = ErrorOf([&] { dt->ValidatePropertyValue(c.property, c.value); });
    EXPECT_EQ(error, *c.error ? c.error : "(no error)") << c.type << " " << c.property << " " << c.value;
  }
}

TEST_F(DataType, CheckReportsAndCorrects) {
  struct Case {
    TSLDatatypes* list;
    const char* type;
    // A plain function pointer, so the setup lambdas cannot capture anything.
    void (*setup)(TVELDataType&);
    std::vector<std::string> messages;
    const char* after;  // Length/Precision/Unsigned/ZeroFill/AutoNumber/Items after the check
  };
  // Values the type does not allow are reported and reset: length 10 on INTEGER becomes 0. Missing
  // or out-of-range values are reported but left alone, as there is no obvious replacement: 9000
  // on VARCHAR stays 9000.
  const Case cases[] = {
      {&full_, "INTEGER", [](TVELDataType& d) { d.Length = "10"; },
       {"No length allowed for data type \"INTEGER\". Length set to zero."}, "0/0/0/0/0/"},
      {&full_, "VARCHAR", [](TVELDataType& d) { d.Length = "0"; },
       {"Length is required for data type \"VARCHAR\"."}, "0/0/0/0/0/"},
      {&independent_, "VARCHAR", [](TVELDataType& d) { d.Length = "0"; }, {}, "0/0/0/0/0/"},
      {&full_, "VARCHAR", [](TVELDataType& d) { d.Length = "MAX"; }, {}, "MAX/0/0/0/0/"},
      {&full_, "VARCHAR", [](TVELDataType& d) { d.Length = "9000"; },
       {"Length for data type \"VARCHAR\" exceeds max length."}, "9000/0/0/0/0/"},
      {&full_, "VARCHAR", [](TVELDataType& d) { d.Length = "-1"; },
       {"Length may not be less than zero."}, "-1/0/0/0/0/"},
      {&full_, "DECIMAL", [](TVELDataType& d) { d.Precision = -1; },
       {"Precision may not be less than zero."}, "10/-1/0/0/0/"},
      {&full_, "INTEGER", [](TVELDataType& d) { d.AutoNumber = true; d.Increment = 0; },
       {"Increment can not be zero for data type \"INTEGER\"."}, "0/0/0/0/1/"},
      {&full_, "SET", [](TVELDataType&) {},
       {"At least one item is required for data type \"SET\"."}, "0/0/0/0/0/"},
      {&full_, "DATE",
       [](TVELDataType& d) {
         // Several disallowed values are set together to show that one check reports and corrects
         // them all, in a fixed order.
         d.Unsigned = d.ZeroFill = d.AutoNumber = true;
         d.Length = "5";
         d.Precision = 2;
         d.Items = "x";
       },
       {"Unsigned not allowed for data type \"DATE\". Unsigned set to false.",
        "Zerofill not allowed for data type \"DATE\". Zerofill set to false.",
        "Identity not allowed for data type \"DATE\". Identity set to false.",
        "No length allowed for data type \"DATE\". Length set to zero.",
        "No precision allowed for data type \"DATE\". Precision set to zero.",
        "No items allowed for data type \"DATE\". Items deleted."},
       "0/0/0/0/0/"},
  };
  for (const Case& c : cases) {
    const auto dt = Make(*c.list, c.type);
    c.setup(*dt);
    messages_.clear();
    // The result is true even when errors were reported; these tests see false only for a type
    // that the list does not know.
    EXPECT_TRUE(dt->Check(false, Collect()));
    EXPECT_EQ(Texts(), c.messages) << c.type;
    const std::string after = dt->Length + "/" + std::to_string(dt->Precision) + "/" +
                              std::to_string(dt->Unsigned) + "/" + std::to_string(dt->ZeroFill) + "/" +
                              std::to_string(dt->AutoNumber) + "/" + dt->Items;
    EXPECT_EQ(after, c.after) << c.type;
    for (const TMessage& m : messages_) {
      EXPECT_EQ(m.kind, TVELMessageKind::Error);
      // Messages name the owner, not the data type, as both sender and object.
      EXPECT_EQ(m.sender, &owner_);
      EXPECT_EQ(m.object, &owner_);
    }
  }
}

TEST_F(DataType, CheckWithoutCallbackRaisesBeforeCorrecting) {
  const auto dt = Make(full_, "INTEGER");
  dt->Length = "10";
  // Without a callback the first error is raised as an exception before its correction is made, so
  // the length stays "10" although the text speaks of setting it to zero.
  EXPECT_EQ(ErrorOf([&] { dt->Check(true, nullptr); }),
            "No length allowed for data type \"INTEGER\". Length set to zero.");
  EXPECT_EQ(dt->Length, "10");

  // An unknown type raises too, and stays as written.
  const auto unknown = Make(poor_);
  unknown->SetDataType("INT4");
  EXPECT_EQ(ErrorOf([&] { unknown->Check(true, nullptr); }),
            "Data type \"INT4\" is not known to the target; the type is kept as written.");
  EXPECT_EQ(unknown->DataType, "INT4");
}

TEST_F(DataType, CheckKeepsUnknownTypesAndReportsThem) {
  // A type the list cannot match is never replaced by the list's default.
  const auto dt = Make(poor_);
  dt->SetDataType("INT4");
  EXPECT_FALSE(dt->Check(false, Collect()));
  EXPECT_EQ(dt->DataType, "INT4");
  // Fatal on purpose, because the next lines read the first element.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, TVELMessageKind::Error);
  EXPECT_EQ(messages_[0].text, "Data type \"INT4\" is not known to the target; the type is kept as written.");

  // A type of the family of integer names is only named: the family also
  // takes TEXT to VARCHAR and INT8 to INTEGER, narrower without a word.
  messages_.clear();
  const auto family = Make(full_);
  family->SetDataType("INT4");
  family->Length = "0";
  // Whether a nearest type is suggested depends on the list: full_ offers INTEGER for INT4, while
  // poor_ offered nothing above.
  EXPECT_FALSE(family->Check(false, Collect()));
  EXPECT_EQ(family->DataType, "INT4");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, TVELMessageKind::Error);
  EXPECT_EQ(messages_[0].text, "Data type \"INT4\" is not known to the target; the type is kept as written. The "
                               "nearest type of its list is \"INTEGER\".");

  // An empty list cannot check anything, callback or not.
  TSLDatatypes empty;
  const char* kEmpty =
      "Cannot validate datatype(s). Please ensure that the database type file(*.typ) located in the "
      "definitions folder of your installation folder is valid.";
  const auto none = Make(empty);
  none->SetDataType("INTEGER");
  EXPECT_EQ(ErrorOf([&] { none->Check(false, Collect()); }), kEmpty);
  EXPECT_EQ(ErrorOf([&] { none->Check(false, nullptr); }), kEmpty);
}

TEST_F(DataType, AssignFromCopiesValuesAndTexts) {
  const auto source = Make(full_, "VARCHAR");
  // The setters refresh the source's physical texts, which the target is expected to take over
  // below.
  source->SetLength("40");
  source->SetCollation("C");
  const auto target = NewDataType(&owner_);  // no list: nothing is refreshed
  target->AssignFrom(source.get(), false);
  EXPECT_EQ(target->DataType, "VARCHAR");
  EXPECT_EQ(target->Length, "40");
  EXPECT_EQ(target->Collation, "C");
  // Having no list, the target could not build this text itself, so it must have been copied from
  // the source.
  EXPECT_EQ(target->PhysNameText(), "VARCHAR(40)");
  EXPECT_EQ(target->PhysExtraText(), " COLLATE C");
  EXPECT_EQ(target->ToXML(""), source->ToXML(""));
}

TEST(DataTypeElement, WrittenInPlaceAsItsOwnToXMLWritesIt) {
  TVELDataType plain(nullptr);
  plain.DataType = "INTEGER";
  std::string out = "x";
  // AppendXML adds to the text already there and, like ToXML, writes a DT element whatever name it
  // is given.
  plain.AppendXML(out, "IGNORED");
  EXPECT_EQ(out, "x" + plain.ToXML("DT"));
  TOwnFormDataType own(nullptr);
  out = "x";
  // The inherited AppendXML has to honour the subclass's ToXML; writing the standard element
  // directly would lose its own form.
  own.AppendXML(out, "DT");
  EXPECT_EQ(out, "x<OWN/>");
}

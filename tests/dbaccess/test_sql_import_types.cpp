// Data type clauses of the script import, read on a parser whose only state
// is its model and strings table, as the catalogue import uses it.
#include <gtest/gtest.h>

#include "dbaccess/zSQLParser.h"
#include "model/zDomain.h"
#include "sqltext/zSQLTextUtils.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

struct TTypeRead {
  std::unique_ptr<TVELDataDictionary> Model;
  TVELSQLParser Parser;
  TVELAttribute* Attribute = nullptr;
  TVELDomain* Domain = nullptr;

  explicit TTypeRead(const std::string& target, const std::string& dataRoot = "") {
    if (dataRoot.empty()) {
      Model = NewModel(target);
    } else {
      AppContext().SetDataRootOverride(dataRoot);
      Model = std::make_unique<TVELDataDictionary>();
      Model->SetTargetDBMS(target);
      AppContext().SetDataRootOverride("");
    }
    Parser.Model = Model.get();
    TVELEntity* entity = AddNamedEntity(*Model, "t");
    Attribute = entity->AddChild<TVELAttribute>(true);
    Domain = AddTopObject<TVELDomain>(*Model, "money_d");
  }

  // Reads the type text (its literals cut out first, as a script's are) for
  // the attribute, or for the domain.
  void Read(const std::string& text, bool forDomain = false) {
    TStringList tokens;
    SplitTokens(ExtractLiterals(text, "'", Parser.StringsTable), tokens);
    Parser.ParseDataType(0, forDomain ? nullptr : Attribute, tokens, forDomain ? Domain : nullptr);
  }
};

}  // namespace

TEST(SqlImportTypes, TypeClauses) {
  struct Case {
    const char* text;
    const char* type;
    const char* length;
    int precision;
    const char* arrayOptions;
    bool listed = true;  // a type the list lacks is named in a Warning
  };
  const Case cases[] = {
      {"VARCHAR(255)", "VARCHAR", "255", 0, ""},
      {"numeric(10, 2)", "NUMERIC", "10", 2, ""},
      {"NVARCHAR(MAX)", "NVARCHAR", "MAX", 0, ""},
      {"DOUBLE PRECISION NOT NULL", "DOUBLE PRECISION", "0", 0, ""},
      {"character varying(45)", "VARCHAR", "45", 0, ""},
      {"integer [3]", "INTEGER", "0", 0, "[3]"},
      {"integer[] NOT NULL", "INTEGER", "0", 0, "[]"},
      {"int", "INTEGER", "0", 0, ""},
      {"[Mixed](4)", "Mixed", "4", 0, "", false},
  };
  for (const Case& c : cases) {
    TTypeRead read("sqlscript");
    read.Read(c.text);
    const TVELDataType& type = *read.Attribute->DataType;
    EXPECT_EQ(type.DataType, c.type) << c.text;
    EXPECT_EQ(type.Length, c.length) << c.text;
    EXPECT_EQ(type.Precision, c.precision) << c.text;
    EXPECT_EQ(type.ArrayOptions, c.arrayOptions) << c.text;
    EXPECT_EQ(read.Parser.Messages.empty(), c.listed) << c.text;
  }
}

TEST(SqlImportTypes, PrecisionThatIsNoNumber) {
  TTypeRead read("sqlscript");
  read.Read("NUMERIC(10, x)");
  EXPECT_EQ(read.Attribute->DataType->Length, "10");
  EXPECT_EQ(read.Attribute->DataType->Precision, 0);
  EXPECT_EQ(read.Parser.Messages,
            TStringList{"Error : Precision expected but no valid value found for data type \"NUMERIC\"."});
}

TEST(SqlImportTypes, TwoWordNamesFollowTheTargetList) {
  TTypeRead without("sqlscriptmysql");
  without.Read("DOUBLE PRECISION");
  EXPECT_EQ(without.Attribute->DataType->DataType, "DOUBLE");

  TTypeRead shipped("postgresql9", SourceDir() + "/data/");
  shipped.Read("character varying(45)");
  EXPECT_EQ(shipped.Attribute->DataType->DataType, "VARCHAR");
  EXPECT_EQ(shipped.Attribute->DataType->Length, "45");
  shipped.Read("double precision");
  EXPECT_EQ(shipped.Attribute->DataType->DataType, "DOUBLE PRECISION");
}

TEST(SqlImportTypes, AutoNumberCharacterSetAndFlags) {
  struct Case {
    const char* text;
    bool autoNumber;
    int seed, increment;
    const char* characterSet;
    bool isUnsigned, zeroFill;
  };
  const Case cases[] = {
      {"INT IDENTITY(1000, 5)", true, 1000, 5, "", false, false},
      {"INT IDENTITY", true, 0, 1, "", false, false},
      {"INT IDENTITY(x, y)", true, 0, 1, "", false, false},
      {"INT AUTO_INCREMENT", true, 0, 1, "", false, false},
      {"INT UNSIGNED ZEROFILL", false, 1, 1, "", true, true},
      {"VARCHAR(20) CHARACTER SET utf8", false, 1, 1, "utf8", false, false},
      {"VARCHAR(20) character set utf8", false, 1, 1, "utf8", false, false},
      {"CHARACTER VARYING(20) Character Set latin1", false, 1, 1, "latin1", false, false},
  };
  for (const Case& c : cases) {
    TTypeRead read("sqlscript");
    read.Read(c.text);
    const TVELDataType& type = *read.Attribute->DataType;
    EXPECT_EQ(type.AutoNumber, c.autoNumber) << c.text;
    if (c.autoNumber) {
      EXPECT_EQ(type.Seed, c.seed) << c.text;
      EXPECT_EQ(type.Increment, c.increment) << c.text;
    }
    EXPECT_EQ(type.CharacterSet, c.characterSet) << c.text;
    EXPECT_EQ(type.Unsigned, c.isUnsigned) << c.text;
    EXPECT_EQ(type.ZeroFill, c.zeroFill) << c.text;
  }
}

TEST(SqlImportTypes, ItemsExpressionsAndDomains) {
  TTypeRead read("sqlscript");
  read.Read("ENUM('a','b')");
  EXPECT_EQ(read.Attribute->DataType->Items, "'a','b'");
  read.Read("AS (a * b)");
  EXPECT_EQ(read.Attribute->DataType->DataType, "COMPUTEDFIELD");
  // As written, inside the one pair of parentheses the target writes around it.
  EXPECT_EQ(read.Attribute->DataType->Expression, "a * b");

  // A domain keeps no array options; an attribute naming a domain is bound to it.
  read.Read("integer [3]", true);
  EXPECT_EQ(read.Domain->DataType->DataType, "INTEGER");
  EXPECT_EQ(read.Domain->DataType->ArrayOptions, "");
  read.Read("dbo.MONEY_D(10)");
  EXPECT_EQ(read.Attribute->DomainID, read.Domain->ID);

  // A parser that reads types for a model whose objects change between
  // reads finds what the model holds now.
  const int32_t oldID = read.Domain->ID;
  read.Model->DeleteObject(read.Domain);
  auto* other = AddTopObject<TVELDomain>(*read.Model, "other_d");
  read.Read("money_d");
  EXPECT_EQ(read.Attribute->DataType->DataType, "MONEY_D");
  read.Read("other_d");
  EXPECT_EQ(read.Attribute->DomainID, other->ID);
  EXPECT_NE(other->ID, oldID);

  // No type word after the column name: the caller's start is -1.
  TStringList tokens;
  SplitTokens("a", tokens);
  EXPECT_THROW(read.Parser.ParseDataType(-1, read.Attribute, tokens, nullptr), EVELError);
}

// Names are compared by their case folding, in which the dotless "ı" is a
// letter of its own: a domain "ınteger" is never the type INTEGER, however
// the type is written, and a domain named in Greek is found in capitals.
TEST(SqlImportTypes, ADomainIsFoundByItsNameAndNeverByATypeThatUpperCasesAlike) {
  TTypeRead read("sqlscript");
  const TVELDomain* dotless = AddTopObject<TVELDomain>(*read.Model, "ınteger");
  const TVELDomain* letters = AddTopObject<TVELDomain>(*read.Model, "γράμμα", "مخزن");
  struct Case {
    const char* text;
    const TVELDomain* domain;
  };
  for (const Case& c : {Case{"INTEGER", nullptr}, Case{"integer", nullptr}, Case{"Integer(4)", nullptr},
                        Case{"ınteger", dotless}, Case{"\"ınteger\"", dotless}, Case{"ıNTEGER", dotless},
                        Case{"ΓΡΆΜΜΑ", letters}, Case{"\"مخزن\".\"γράμμα\"", letters}}) {
    SCOPED_TRACE(c.text);
    read.Attribute->SetDomainID(-1);
    read.Read(c.text);
    EXPECT_EQ(read.Attribute->DomainID, c.domain != nullptr ? c.domain->ID : -1);
    if (c.domain == nullptr) EXPECT_EQ(read.Attribute->DataType->DataType, "INTEGER");
  }
}

TEST(SqlImportTypes, TypeTextsOfACatalogue) {
  struct Case {
    const char* text;
    const char* type;
    const char* length;
    int precision;
    const char* items;
    bool autoNumber, isUnsigned, zeroFill;
  };
  const Case cases[] = {
      {"int(11) unsigned zerofill", "INTEGER", "11", 0, "", false, true, true},
      {"enum('a','it''s')", "ENUM", "0", 0, "'a','it''s'", false, false, false},
      {"decimal(10,x)", "NUMERIC", "10", 0, "", false, false, false},
      {"numeric(8,3) identity(5,2)", "NUMERIC", "8", 3, "", true, false, false},
      {"bigint auto_increment", "BIGINT", "0", 0, "", true, false, false},
  };
  for (const Case& c : cases) {
    TTypeRead read("sqlscript");
    TVELDataType& type = *read.Attribute->DataType;
    ParseDataTypeText(c.text, type);
    EXPECT_EQ(type.DataType, c.type) << c.text;
    EXPECT_EQ(type.Length, c.length) << c.text;
    EXPECT_EQ(type.Precision, c.precision) << c.text;
    EXPECT_EQ(type.Items, c.items) << c.text;
    EXPECT_EQ(type.AutoNumber, c.autoNumber) << c.text;
    EXPECT_EQ(type.Unsigned, c.isUnsigned) << c.text;
    EXPECT_EQ(type.ZeroFill, c.zeroFill) << c.text;
  }
  TTypeRead read("sqlscript");
  read.Attribute->DataType->SetDataType("TEXT");
  ParseDataTypeText("   ", *read.Attribute->DataType);
  EXPECT_EQ(read.Attribute->DataType->DataType, "TEXT");
}

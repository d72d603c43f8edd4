/*
 * Checks how statements are built, filled with values, run and read back. Changing a query's SQL
 * text gives it a new set of parameters; values are bound to them by name, and ExecSQL or Open
 * sends the text to the recorded driver. The rows are then walked with First, Next and Eof until
 * Close drops them. Helpers that turn column names into parameter names and catalogue values into
 * literals are tested on plain text, without a connection. The remaining tests move values between
 * fields, parameters and files, and read rows that belong to the caller.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dbaccess/zDBQuery.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "zRecordedDriver.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Binary mode keeps zero bytes and line ends as they are. A file that cannot be opened reads as
// empty text, so a test that cares whether a file exists has to ask separately.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A connection whose target writes DML names in square brackets.
class TBracketConnection : public TRecordedConnection {
public:
  // With these settings a result column called "[Name]" can be found as "Name", which the lookup
  // tests below depend on.
  TBracketConnection() {
    Settings.DELIMITERDMLBEGIN = "[";
    Settings.DELIMITERDMLEND = "]";
    Settings.DELIMITERDDLBEGIN = "[";
    Settings.DELIMITERDDLEND = "]";
  }
};

// Pairs the delimited name with its parameter: "Order Date" gives [Order Date] and :Order_DS_Date.
// With nullKey set, a key column is tested with IS NULL and its parameter is not used.
TDBRowColumn Column(const std::string& name, bool nullKey = false) {
  return {"[" + name + "]", ":" + TDBQuery::EscapeParamName(name), nullKey};
}

}  // namespace

TEST(DBQuery, RowStatements) {
  EXPECT_EQ(RowInsertText("[T]", {Column("A"), Column("B")}), "INSERT INTO [T] ([A],[B]) VALUES (:A,:B)");
  EXPECT_EQ(RowUpdateText("[T]", {Column("A"), Column("B")}, {Column("K")}),
            "UPDATE [T] SET [A] = :A,[B] = :B WHERE [K] = :K");
  // A comparison with NULL by "=" matches no row in SQL, so a key whose old value is null has to
  // be written as IS NULL.
  EXPECT_EQ(RowUpdateText("[T]", {Column("A")}, {Column("K", true), Column("L")}),
            "UPDATE [T] SET [A] = :A WHERE [K] IS NULL AND [L] = :L");
  EXPECT_EQ(RowDeleteText("[T]", {Column("A"), Column("B", true)}), "DELETE FROM [T] WHERE [A] = :A AND [B] IS NULL");
  // Without a key the statement would change every row: it is never built.
  EXPECT_EQ(ErrorOf([] { RowDeleteText("[T]", {}); }), "A row statement needs at least one key column.");
  EXPECT_EQ(ErrorOf([] { RowUpdateText("[T]", {Column("A")}, {}); }), "A row statement needs at least one key column.");
  // The column keeps its real name inside the brackets, while the parameter has the blanks and
  // parentheses escaped.
  EXPECT_EQ(RowInsertText("[T]", {Column("Unit price (EUR)")}),
            "INSERT INTO [T] ([Unit price (EUR)]) VALUES (:Unit_DS_price_DS__DHO_EUR_DHC_)");
}

// The order comes from the table and not from the key list: {"B", "A"} gives A, B. A name the
// table does not have is left out without an error.
TEST(DBQuery, DeleteNamesKeysInTableOrder) {
  const std::vector<std::string> table = {"A", "B", "C"};
  EXPECT_EQ(InTableOrder(table, {"B", "A"}), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(InTableOrder(table, {"C"}), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(InTableOrder(table, {"X"}).empty());
}

// A special character becomes a short code between underscores, or DX with its hexadecimal value,
// as "." is 2E. An underscore is escaped only where the result could be read as such a code. In
// "_DS " the blank turns into _DS_, so the leading underscore would begin a false code; it becomes
// _DU_ and the whole is "_DU_DS_DS_".
TEST(DBQuery, ParameterNamesOfColumns) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unit price (EUR)", "Unit_DS_price_DS__DHO_EUR_DHC_"},
      {"a-b+c", "a_DM_b_DP_c"},
      {"Order Date", "Order_DS_Date"},
      {"Plain", "Plain"},
      {"", ""},
      {"ORDER_DATE", "ORDER_DATE"},
      {"_x_", "_x_"},
      // Text that reads like an escape keeps its underscore apart.
      {"a_DS_b", "a_DU_DS_b"},
      {"a_ds_b", "a_DU_ds_b"},
      {"a_DU_b", "a_DU_DU_b"},
      {"_DS ", "_DU_DS_DS_"},
      // Characters no parameter name can hold.
      {"a.b", "a_DX2E_b"},
      {"it's", "it_DX27_s"},
      {"a#b", "a_DX23_b"},
      {"café $1", "café_DS_$1"},
  };
  for (const auto& [name, escaped] : cases) EXPECT_EQ(TDBQuery::EscapeParamName(name), escaped) << name;

  // Two columns never share a parameter unless their names differ in case
  // alone, as parameters are matched ignoring case.
  const char* names[] = {"a b", "a_DS_b", "a_ds_b", "A DS_b", " DS_", "_DS ", "a-b", "a_DM_b", "a_DU_b",
                         "a_b",  "a.b",    "a_DX2E_b", "a_DX2e_b", "(x)", "_DHO_x_DHC_", "a__DS_b", "a_ b"};
  for (const char* a : names) {
    for (const char* b : names) {
      // Also skips a name paired with itself, which would of course give the same parameter.
      if (SameText(a, b)) continue;
      EXPECT_FALSE(SameText(TDBQuery::EscapeParamName(a), TDBQuery::EscapeParamName(b))) << a << " / " << b;
    }
  }
}

TEST(DBQuery, CatalogueValuesGoInAsLiterals) {
  // The value goes in as one quoted literal with its own quote doubled, so the rest of it stays
  // text. Quotes already around the placeholder are replaced together with it, which is why
  // '%tablename' and a bare %tablename give the same result.
  const std::pair<const char*, const char*> cases[] = {
      {"where tbl_name = '%tablename' ", "where tbl_name = 'x''); DROP TABLE y; --' "},
      {"PRAGMA index_list ('%tablename') ", "PRAGMA index_list ('x''); DROP TABLE y; --') "},
      {"where a = %tablename or b = '%tablename'", "where a = 'x''); DROP TABLE y; --' or b = 'x''); DROP TABLE y; --'"},
      {"no placeholder", "no placeholder"},
      {"'%TABLENAME'", "'%TABLENAME'"},  // exact case only
  };
  for (const auto& [statement, filled] : cases)
    EXPECT_EQ(FillCatalogueValue(statement, "%tablename", "x'); DROP TABLE y; --"), filled) << statement;
  // A value that itself contains the placeholder is put in once and not searched again; otherwise
  // the replacement would never come to an end.
  EXPECT_EQ(FillCatalogueValue("n = '%tablename'", "%tablename", "%tablename"), "n = '%tablename'");
}

// The whole type name is compared, ignoring case. "BLOB SUB_TYPE 1" is therefore unknown although
// it begins with a listed name.
TEST(DBQuery, BlobTypesByListName) {
  for (const char* name : {"BLOB", "LongBlob", "tinyblob", "MEDIUMBLOB", "VARBINARY", "BINARY", "IMAGE", "OID",
                           "bytea", "XML"})
    EXPECT_EQ(BlobFieldTypeOfTypeName(name), TDBFieldType::Blob) << name;
  EXPECT_EQ(BlobFieldTypeOfTypeName("NCLOB"), TDBFieldType::Memo);
  EXPECT_EQ(BlobFieldTypeOfTypeName("clob"), TDBFieldType::Memo);
  EXPECT_EQ(BlobFieldTypeOfTypeName("VARCHAR"), TDBFieldType::Unknown);
  EXPECT_EQ(BlobFieldTypeOfTypeName("BLOB SUB_TYPE 1"), TDBFieldType::Unknown);
}

TEST(DBQuery, ParametersAreFoundOnlyInCode) {
  // A colon starts a parameter only in plain code. The cases hide colons in strings, quoted names,
  // comments, dollar-quoted bodies, casts, assignments and array ranges. A doubled quote does not
  // end a string, and :A followed by :a is one parameter under its first spelling. A name written
  // in double quotes keeps them.
  const std::pair<const char*, TStringList> cases[] = {
      {"SELECT :a, ':x', \"c:d\", x::int /* :e */ FROM t WHERE y = :b", {"a", "b"}},
      {"SELECT [c:d], `e:f`, :g -- :h\r\nFROM t", {"g"}},
      {"CREATE FUNCTION f() RETURNS int AS $$ SELECT :inner; $$ LANGUAGE sql; SELECT :outer", {"outer"}},
      {"CREATE FUNCTION f() AS $body$ x := ':'; $body$", {}},
      {"UPDATE t SET a = :A, b = :a WHERE k = :\"Order_DS_Date\"", {"A", "\"Order_DS_Date\""}},
      {"x := 1; y := a[1:n]", {}},
      {"SELECT 'it''s :not' , :yes", {"yes"}},
      {"SELECT $1, :p$2", {"p$2"}},
  };
  for (const auto& [sql, names] : cases) EXPECT_EQ(FindSQLParamNames(sql), names) << sql;
}

TEST(DBQuery, DataSetParametersFollowTheStatement) {
  TRecordedConnection c;
  auto q = c.CreateQuery();
  // Changing the text is enough to have the parameters found; no separate call is needed. The
  // statement goes out later with its lines joined by \r\n.
  q->GetSQL()->assign({"INSERT INTO t (a, b)", "VALUES (:a, :b)"});
  ASSERT_EQ(q->ParamCount(), 2);
  EXPECT_EQ(q->GetParamName(0), "a");
  EXPECT_EQ(q->GetParamName(1), "b");
  // An index past the end gives an empty name and no error.
  EXPECT_EQ(q->GetParamName(2), "");
  q->SetParamValueByName("A", 7);
  q->SetParamValueByName("nope", 1);  // an unknown name sets nothing
  q->ExecSQL();
  ASSERT_EQ(c.Received.size(), 1u);
  EXPECT_EQ(c.Received[0].Text, "INSERT INTO t (a, b)\r\nVALUES (:a, :b)");
  // The value set under "A" reached the parameter "a". The parameter b was not given a value and
  // so is not among the bound ones.
  EXPECT_EQ(c.Received[0].BoundParams, TStringList{"a=7"});

  // A new statement starts with fresh, unbound parameters.
  *q->GetSQL() = {"DELETE FROM t WHERE a = :a"};
  ASSERT_EQ(q->ParamCount(), 1);
  EXPECT_FALSE(q->GetParam(0)->Bound);
  q->SetParamValue(q->GetParam(0), "x");
  // Clearing the values unbinds the parameters but keeps them, whereas ClearParams below removes
  // them altogether.
  q->ClearParamValues();
  EXPECT_FALSE(q->GetParam(0)->Bound);
  q->ClearParams();
  EXPECT_EQ(q->ParamCount(), 0);
}

TEST(DBQuery, FindParamTriesThreeFormsDoubleQuotedFirst) {
  TBracketConnection c;
  auto q = c.CreateQuery();
  // The column name is escaped first, so "Order Date" is searched as Order_DS_Date. The first
  // statement holds all three forms with the double-quoted one in the middle, so the choice
  // follows the form and not the position in the text.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT :Order_DS_Date, :\"Order_DS_Date\", :[Order_DS_Date]", "\"Order_DS_Date\""},
      {"SELECT :Order_DS_Date", "Order_DS_Date"},
      {"SELECT :Other", nullptr},
  };
  for (const auto& [sql, expected] : cases) {
    *q->GetSQL() = {sql};
    TDBParam* p = q->FindParam("Order Date");
    if (expected == nullptr) {
      EXPECT_EQ(p, nullptr) << sql;
    } else {
      ASSERT_NE(p, nullptr) << sql;
      EXPECT_EQ(p->Name, expected) << sql;
    }
  }
  // The base query has no parameters at all.
  TDBQuery base(&c);
  EXPECT_EQ(base.FindParam("x"), nullptr);
  EXPECT_EQ(base.ParamCount(), 0);
}

TEST(DBQuery, FieldsByNameAndValue) {
  TBracketConnection c;
  TRecordedAnswer answer;
  // Two columns differ just by the brackets. A lookup of "Name" must take the delimited one,
  // although "name" also matches when case is ignored.
  answer.Columns = {{"[Name]", TDBFieldType::String}, {"name", TDBFieldType::String},
                    {"N", TDBFieldType::Integer},     {"F", TDBFieldType::Float},
                    {"D", TDBFieldType::DateTime},    {"B", TDBFieldType::Blob}};
  // The length is passed with the text because the bytes begin with a zero, where a plain string
  // literal would be taken to end. The second row is all nulls.
  answer.Rows = {{"delimited", "plain", 5, 2.5, TVELDateTime{2024, 5, 1, 8, 9, 10}, TDBBytes{std::string("\0\1", 2)}},
                 {TDBValue(), TDBValue(), TDBValue(), TDBValue(), TDBValue(), TDBValue()}};
  c.Record("SELECT *", answer);
  auto q = c.CreateQuery();
  *q->GetSQL() = {"SELECT *"};
  q->Open();
  EXPECT_EQ(q->FieldAsStringByName("Name"), "delimited");
  EXPECT_EQ(q->FieldAsStringByName("n"), "5");
  EXPECT_EQ(q->FieldAsStringByName("F"), "2.5");
  EXPECT_EQ(q->FieldAsStringByName("D"), "2024-05-01 08:09:10");
  EXPECT_EQ(q->FieldAsStringByName("missing"), "");
  EXPECT_EQ(q->FieldByName("missing"), nullptr);
  // A null field pointer is reported as not null, so this call cannot tell an absent column from a
  // filled one; FieldByName returning nullptr does that.
  EXPECT_FALSE(q->IsFieldNull(nullptr));
  EXPECT_FALSE(q->IsFieldNull(q->FieldByName("N")));
  // For an absent field the caller's variable keeps its old value, here 3, and is not reset.
  TDBValue untouched(3);
  q->GetFieldValue(nullptr, untouched);
  EXPECT_EQ(untouched, TDBValue(3));

  q->Next();
  // Eof is still false on the last row and turns true with the next step beyond it. That is what
  // lets a loop of the form "until Eof, then Next" read the last row.
  EXPECT_FALSE(q->Eof());
  EXPECT_TRUE(q->IsFieldNull(q->FieldByName("N")));
  EXPECT_EQ(q->FieldAsStringByName("Name"), "");
  q->Next();
  EXPECT_TRUE(q->Eof());
  q->First();
  EXPECT_EQ(q->FieldAsStringByName("N"), "5");
  // The new value is written to the row held in memory. Leaving the row and coming back must still
  // give 6 and not the 5 that was recorded.
  q->SetFieldValue(q->FieldByName("N"), 6);
  q->Next();
  q->First();
  EXPECT_EQ(q->FieldAsStringByName("N"), "6");
  q->Close();
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(q->Fields().empty());
  EXPECT_EQ(q->FieldByName("N"), nullptr);

  // The next statement's fields, in another order and with a name the first
  // lacked, are the ones found: nothing of the former result answers.
  TRecordedAnswer next;
  // N moves from the third place to the second and "missing" exists this time. A lookup that
  // remembered positions or failed searches from the first result would give a wrong answer here.
  next.Columns = {{"B", TDBFieldType::String}, {"N", TDBFieldType::String}, {"missing", TDBFieldType::String}};
  next.Rows = {{"b", "n", "now here"}};
  c.Record("SELECT next", next);
  *q->GetSQL() = {"SELECT next"};
  q->Open();
  EXPECT_EQ(q->FieldAsStringByName("N"), "n");
  EXPECT_EQ(q->FieldAsStringByName("missing"), "now here");
  EXPECT_EQ(q->FieldByName("Name"), nullptr);
}

// A statement that changes data can also return rows, as RETURNING does. ExecSQL has to keep them
// readable without a call of Open, next to the number of rows affected.
TEST(DBQuery, RowsCanBeReadAfterExecSQL) {
  TRecordedConnection c;
  TRecordedAnswer answer;
  answer.Columns = {{"ID", TDBFieldType::Integer}};
  answer.Rows = {{1}, {2}};
  answer.RowsAffected = 2;
  c.Record("INSERT INTO t VALUES (1), (2) RETURNING id", answer);
  auto q = c.CreateQuery();
  *q->GetSQL() = {"INSERT INTO t VALUES (1), (2) RETURNING id"};
  q->ExecSQL();
  EXPECT_EQ(q->GetRowsAffected(), 2);
  std::vector<std::string> ids;
  for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldAsStringByName("id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
}

TEST(DBQuery, FilesInAndOut) {
  const std::string dir = MakeTestTempDir();
  TRecordedConnection c;
  TRecordedAnswer answer;
  answer.Columns = {{"T", TDBFieldType::String}, {"B", TDBFieldType::Blob}};
  answer.Rows = {{"short", TDBBytes{std::string("a\0b", 3)}}};
  c.Record("SELECT t, b", answer);
  auto q = c.CreateQuery();
  *q->GetSQL() = {"SELECT t, b"};
  q->Open();

  // The old content is longer than the new one, so any part of it left behind would show. The file
  // has to be replaced and not written over from its start.
  std::ofstream(dir + "/out.txt") << "a much longer old content";
  q->SaveFieldToFile(q->FieldByName("T"), dir + "/out.txt");
  EXPECT_EQ(ReadFile(dir + "/out.txt"), "short");
  q->SaveFieldToFile(q->FieldByName("B"), dir + "/out.bin");
  EXPECT_EQ(ReadFile(dir + "/out.bin"), std::string("a\0b", 3));
  // A null field creates no file at all, not even an empty one.
  q->SaveFieldToFile(nullptr, dir + "/none");
  EXPECT_FALSE(std::filesystem::exists(dir + "/none"));

  *q->GetSQL() = {"INSERT INTO t VALUES (:doc, :pic)"};
  // The field type decides what the parameter holds: text for Memo, raw bytes for Blob. The zero
  // byte in the second file shows that the bytes are not cut short.
  SetParamFromFile(*q, "doc", dir + "/out.txt", TDBFieldType::Memo);
  SetParamFromFile(*q, "pic", dir + "/out.bin", TDBFieldType::Blob);
  EXPECT_EQ(q->FindParam("doc")->Value, TDBValue("short"));
  EXPECT_EQ(q->FindParam("pic")->Value, TDBValue(TDBBytes{std::string("a\0b", 3)}));
  EXPECT_EQ(q->FindParam("pic")->DataType, TDBFieldType::Blob);
  EXPECT_THROW(SetParamFromFile(*q, "doc", dir + "/missing", TDBFieldType::Memo), EVELError);
  std::filesystem::remove_all(dir);
}

// A parameter read from a file takes only a regular file of sane size: a
// FIFO without a writer, a device or a folder is refused at once, naming the
// file and what it is, and the parameter keeps the value it had.
TEST(DBQuery, AParameterFileIsARegularFileOfSaneSize) {
  const std::string dir = MakeTestTempDir();
  // Opening a pipe for reading normally waits until someone writes to it. The kind of file
  // therefore has to be checked before the open, or this test would hang.
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder");
  {
    // Sparse: the size is refused before a byte is read.
    std::ofstream(dir + "/huge").close();
    // One byte above the limit is the smallest size that must be refused. Resizing sets the length
    // without writing the content.
    std::filesystem::resize_file(dir + "/huge", kMaxReadFileBytes + 1);
  }
  struct TCase {
    std::string File, Error;
  };
  // The first three messages name the kind of file and the fourth gives both sizes. For a path
  // that does not exist, the system's own error text follows the file name.
  const std::vector<TCase> cases = {
      {dir + "/pipe", "Cannot open file \"" + dir + "/pipe\": it is a pipe (FIFO), not a regular file."},
      {"/dev/zero", "Cannot open file \"/dev/zero\": it is a device, not a regular file."},
      {dir + "/folder", "Cannot open file \"" + dir + "/folder\": it is a folder, not a regular file."},
      {dir + "/huge", "Cannot open file \"" + dir + "/huge\": it holds " + std::to_string(kMaxReadFileBytes + 1) +
                          " bytes, more than the " + std::to_string(kMaxReadFileBytes) +
                          " bytes such a file may have."},
      {dir + "/missing", "Cannot open file \"" + dir + "/missing\". No such file or directory"},
  };
  for (const TDBFieldType type : {TDBFieldType::Memo, TDBFieldType::Blob})
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.File);
      TDBParam param("p");
      param.DataType = type;
      // The value set beforehand shows that a refused file changes nothing: the check comes before
      // the parameter is touched.
      param.SetValue(TDBValue("before"));
      EXPECT_EQ(ErrorOf([&] { param.LoadFromFile(c.File); }), c.Error);
      EXPECT_EQ(param.Value, TDBValue("before"));
    }
  std::filesystem::remove_all(dir);
}

TEST(DBQuery, BaseQueryWithoutDataSetAnswersEmpty) {
  // Neither a connection nor a data set stands behind this query. The calls still have to return
  // quietly, and Eof is true from the start so that a reading loop ends at once.
  TDBQuery q(nullptr);
  EXPECT_EQ(q.GetDatabaseSettings(), nullptr);
  EXPECT_EQ(q.GetSQL(), nullptr);
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.Fields().empty());
  EXPECT_EQ(q.FieldByName("x"), nullptr);
  EXPECT_EQ(q.EmptyStringMarker, "`~~`");
  q.Open();
  q.Close();
  q.Next();
  EXPECT_EQ(q.GetRowsAffected(), 0);
}

namespace {

// A data set over rows its caller keeps, as a catalogue import hands each
// table the rows it read for all tables at once.
class TLentRowsDataSet : public TDBDataSet {
public:
  // The columns become the data set's own, but the rows are held by reference. The caller's vector
  // must therefore outlive this object and must not change while it is being read.
  TLentRowsDataSet(std::vector<TDBFieldDef> columns, const std::vector<TDBRow>& rows)
      : columns_(std::move(columns)), rows_(rows) {}

protected:
  // Hands the lent rows over as the result without copying them into a result of its own.
  void DoOpen() override { SetResultOver(columns_, rows_); }

private:
  std::vector<TDBFieldDef> columns_;
  const std::vector<TDBRow>& rows_;
};

}  // namespace

TEST(DBQuery, LentRowsAreReadInPlaceAndNeverWritten) {
  const std::vector<TDBRow> lent = {{TDBValue("a"), TDBValue(1)}, {TDBValue("b"), TDBValue(2)}};
  // A full copy, so that the comparisons below would reveal a change to any cell of the lent rows.
  const std::vector<TDBRow> before = lent;
  TLentRowsDataSet rows({{"NAME", TDBFieldType::String}, {"N", TDBFieldType::Integer}}, lent);
  rows.Open();
  ASSERT_FALSE(rows.Eof());
  EXPECT_EQ(rows.FindField("name")->Value.AsString(), "a");
  rows.Next();
  EXPECT_EQ(rows.FindField("N")->Value.AsInteger(), 2);
  // A written value stays the data set's: the lender's rows are shared by
  // every reader after this one.
  rows.SetFieldValue(rows.FindField("NAME"), TDBValue("changed"));
  EXPECT_EQ(rows.FindField("NAME")->Value.AsString(), "changed");
  // Going back to the start and forward again shows that the written value belongs to its row and
  // is not just held in the current field.
  rows.First();
  rows.Next();
  EXPECT_EQ(rows.FindField("NAME")->Value.AsString(), "changed");
  EXPECT_EQ(lent, before);
  rows.Next();
  EXPECT_TRUE(rows.Eof());
  rows.Close();
  // Closing must not write the changed value back to the lender's rows either.
  EXPECT_EQ(lent, before);
}

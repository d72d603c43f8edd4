// What a Paradox table keeps beside its ".DB" file, read by the project's own
// code: validity checks and referential-integrity links (".VAL") and
// secondary indexes (".Xnn", ".XGn"). Real files of the shared corpus, and
// small files this test writes from the layout, for what the corpus lacks
// (ranges and defaults of every type) and for damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drivers/paradox/zBDEDriver.h"
#include "drivers/paradox/zParadoxCompanions.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "utils/zEncoding.h"
#include "utils/zByteOrder.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "zFolderDriverFixture.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string ParadoxCorpusDir() { return SharedCorpusDir("paradox"); }

#define REQUIRE_PARADOX_CORPUS() REQUIRE_CORPUS_FOLDER(ParadoxCorpusDir(), "Paradox")

struct TParadoxFolder : TFolderDriverFixture<TParadoxConnection> {
  TParadoxFolder() : TFolderDriverFixture("paradox", "paradoxtest") {}
  void ReadFrom(const std::string& folder) { Connection->Parameters.SetValue("DatabaseDirectory", folder + "/"); }
};

// An index as "name: columns [UNIQUE] [DESC]".
std::vector<std::string> IndexTexts(const TVELEntity& table) {
  std::vector<std::string> texts;
  for (int i = 0; i < table.Indexes.Count(); ++i) {
    const TVELIndex* index = table.GetIndex(i);
    std::string text = index->GetName() + ":";
    text += " " + ReplaceAllIgnoringCase(index->GetColumnsText("", ""), ", ", " ");
    if (index->IndexType == "UNIQUE") text += " UNIQUE";
    if (index->IndexSortOption == "DESC") text += " DESC";
    texts.push_back(text);
  }
  return texts;
}

// A relationship as "name: parent(columns) -> child(columns)".
std::vector<std::string> LinkTexts(const TVELDataDictionary& model) {
  std::vector<std::string> texts;
  for (TVELNamedObject* object : model) {
    const auto* r = dynamic_cast<const TVELRelationship*>(object);
    if (r == nullptr) continue;
    std::string parent, child;
    for (int i = 0; i < r->Pairs.Count(); ++i) {
      const TVELPair* pair = r->GetPair(i);
      parent += (i ? "," : "") + r->GetParentEntity()->Attributes.FindByID(pair->KeyID)->GetName();
      child += (i ? "," : "") + r->GetChildEntity()->Attributes.FindByID(pair->ForeignKeyID)->GetName();
    }
    texts.push_back(r->GetName() + ": " + r->GetParentEntity()->GetName() + "(" + parent + ") -> " +
                    r->GetChildEntity()->GetName() + "(" + child + ")");
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace

// The corpus's tables with their secondary indexes, required fields, look-ups
// and referential-integrity links: all of it comes in, and what the model has
// no place for (look-ups) is named in a Warning.
TEST(ParadoxCompanions, TheCorpusTablesBringTheirIndexesChecksAndLinks) {
  REQUIRE_PARADOX_CORPUS();
  TParadoxFolder f;
  f.ReadFrom(ParadoxCorpusDir() + "/joins");
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

  const std::map<std::string, std::vector<std::string>> indexes = {
      {"C", {"A: A", "B: B"}},
      {"case", {"C: C"}},
      {"fk2", {"FK: FK"}},
      {"fk3", {"FK2: FK2"}},
      {"fk4", {"reference: FK1 FK"}},
      {"indexed", {"Descending: Indexed DESC"}},
      {"to_multiple", {"FK: FK"}},
      {"primary", {}},
  };
  for (const auto& [table, expected] : indexes) {
    const TVELEntity* entity = model->FindEntity(table);
    ASSERT_NE(entity, nullptr) << table;
    EXPECT_EQ(IndexTexts(*entity), expected) << table;
  }
  // Each link in which a table is the dependent side, into a master the
  // folder holds ("multiple", the master of to_multiple, is not there).
  EXPECT_EQ(LinkTexts(*model), (std::vector<std::string>{
                                   "Reference A: A(A) -> C(A)",
                                   "Reference B: B(B) -> C(B)",
                                   "reference: primary(ID) -> fk2(FK)",
                                   "reference: primary(ID) -> fk3(FK2)",
                                   "reference: two(ID1,ID2) -> fk4(FK1,FK)",
                               }));
  // Required fields are not null; the key's fields are anyway.
  EXPECT_TRUE(FindColumn(*model, "paradox-ascii", "A")->IsNotNull());
  EXPECT_TRUE(FindColumn(*model, "C", "A")->IsNotNull());
  EXPECT_FALSE(FindColumn(*model, "C", "B")->IsNotNull());
  const std::vector<std::string> warnings = f.Messages(TVELMessageKind::Warning);
  for (const char* expected : {"Column \"origin.FK\" looks its values up in table \"destination.db\", which the model "
                               "cannot keep.",
                               "Column \"joinb.Id\" looks its values up in table \"joina.db\", which the model cannot "
                               "keep."})
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), expected), warnings.end()) << expected;
}

namespace {


// Values as the data area stores them: high byte first, the sign bit flipped.
std::string Stored(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}
std::string Long(int32_t v) { return Stored(static_cast<uint32_t>(v) ^ 0x80000000u, 4); }
std::string Short(int16_t v) { return Stored(static_cast<uint16_t>(v) ^ 0x8000u, 2); }
std::string Double(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  bits = (bits & (uint64_t{1} << 63)) == 0 ? bits ^ (uint64_t{1} << 63) : ~bits;
  return Stored(bits, 8);
}
std::string Alpha(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), '\0'); }

struct TValField {
  std::string Name;
  uint8_t Code, Size;
};
struct TValCheckSpec {
  int Place;
  bool Required;
  std::string Lookup, Minimum, Maximum, Default, Picture;
};
struct TValLinkSpec {
  std::string Name, Master;
  std::vector<uint16_t> Fields, MasterFields;
};

// A validity file laid out as public notes on the format describe it.
std::string ValFile(const std::vector<TValField>& fields, const std::vector<TValCheckSpec>& checks,
                    const std::vector<TValLinkSpec>& links = {}) {
  std::string bytes(0x35, '\0');
  bytes[1] = 0x0B;
  bytes[2] = static_cast<char>(checks.size());
  for (const TValCheckSpec& c : checks) {
    std::string record(0x1C, '\0');
    record[0] = static_cast<char>(c.Place);
    record[1] = static_cast<char>(c.Picture.empty() ? 0 : c.Picture.size() + 1);
    record[2] = c.Required ? 1 : 0;
    SetLE32(record, 4, c.Lookup.empty() ? 0 : 1);
    SetLE32(record, 0x0C, c.Minimum.empty() ? 0 : 1);
    SetLE32(record, 0x10, c.Maximum.empty() ? 0 : 1);
    SetLE32(record, 0x14, c.Default.empty() ? 0 : 1);
    SetLE32(record, 0x18, c.Picture.empty() ? 0 : 1);
    if (!c.Lookup.empty()) record += Alpha(c.Lookup, 0x1A);
    record += c.Minimum + c.Maximum + c.Default;
    if (!c.Picture.empty()) record += c.Picture + '\0';
    bytes += record;
  }
  if (!links.empty()) {
    SetLE32(bytes, 0x0D, static_cast<uint32_t>(bytes.size()));
    std::string list(2, '\0');
    SetLE16(list, 0, static_cast<uint16_t>(links.size()));
    for (const TValLinkSpec& l : links) {
      std::string record(0x1E0, '\0');
      record.replace(0, l.Name.size(), l.Name);
      record.replace(0xD4, l.Master.size(), l.Master);
      SetLE16(record, 0x19E, static_cast<uint16_t>(l.Fields.size()));
      for (std::size_t k = 0; k < l.Fields.size(); ++k) {
        SetLE16(record, 0x1A0 + 2 * k, l.Fields[k]);
        SetLE16(record, 0x1C0 + 2 * k, l.MasterFields[k]);
      }
      list += record;
    }
    bytes += list + std::string(2, '\0');
  }
  SetLE32(bytes, 0x09, static_cast<uint32_t>(bytes.size()));
  std::string footer(6, '\0');
  SetLE16(footer, 0, static_cast<uint16_t>(fields.size()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    footer += std::string(2, '\0');
    SetLE16(footer, footer.size() - 2, static_cast<uint16_t>(i + 1));
  }
  for (const TValField& field : fields) footer += std::string{static_cast<char>(field.Code), static_cast<char>(field.Size)};
  footer += std::string(0x4F, '\0');
  for (const TValField& field : fields) footer += field.Name + '\0';
  return bytes + footer;
}

}  // namespace

// Ranges and defaults of each type the validity file stores come in as the
// column's check and default, written as literals of the column's type; a
// picture and a value of a kind that is not read are named in a Warning.
TEST(ParadoxCompanions, RangesAndDefaultsOfEveryTypeBecomeChecksAndDefaults) {
  TParadoxFolder f;
  f.Connection->ExecSQL(
      "CREATE TABLE \"T.db\" (Name VARCHAR(8), Qty SMALLINT, Total INTEGER, Born DATE, Price MONEY, Ratio FLOAT, "
      "Done BOOLEAN, At TIME, Stamp TIMESTAMP, Exact DECIMAL(10,2))");
  const std::vector<TValField> fields = {{"Name", 0x01, 8},  {"Qty", 0x03, 2},    {"Total", 0x04, 4},
                                         {"Born", 0x02, 4},  {"Price", 0x05, 8},  {"Ratio", 0x06, 8},
                                         {"Done", 0x09, 1},  {"At", 0x14, 4},     {"Stamp", 0x15, 8},
                                         {"Exact", 0x17, 2}};
  WriteBytes(f.Dir + "/T.VAL",
             ValFile(fields, {
                                 {0, true, "", Alpha("A", 8), Alpha("M'x", 8), Alpha("Bob", 8), "!@@@"},
                                 {1, false, "", Short(-5), Short(5), "", ""},
                                 {2, false, "", "", Long(1000), Long(7), ""},
                                 // 2024-02-29 is day 738945 counting 1 January of the year 1 as day 1.
                                 {3, false, "", Long(738945), "", "", ""},
                                 {4, false, "", Double(0), Double(99.95), "", ""},
                                 {5, false, "", "", "", Double(-0.25), ""},
                                 {6, false, "", "", "", std::string(1, '\x81'), ""},
                                 {7, false, "", Long(8 * 3600000), Long(17 * 3600000 + 30 * 60000 + 1500), "", ""},
                                 {8, false, "", "", "", Double(738945.0 * 86400000 + 12 * 3600000), ""},
                                 {9, false, "", "", "", std::string(17, '\x01'), ""},
                             }));
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  const struct {
    const char* Column;
    const char* Check;
    const char* Default;
    bool NotNull;
  } cases[] = {
      {"Name", "VALUE >= 'A' AND VALUE <= 'M''x'", "'Bob'", true},
      {"Qty", "VALUE >= -5 AND VALUE <= 5", "", false},
      {"Total", "VALUE <= 1000", "7", false},
      {"Born", "VALUE >= '2024-02-29'", "", false},
      {"Price", "VALUE >= 0 AND VALUE <= 99.95", "", false},
      {"Ratio", "", "-0.25", false},
      {"Done", "", "TRUE", false},
      {"At", "VALUE >= '08:00:00' AND VALUE <= '17:30:01.500'", "", false},
      {"Stamp", "", "'2024-02-29 12:00:00'", false},
      {"Exact", "", "", false},
  };
  for (const auto& c : cases) {
    const TVELAttribute* a = FindColumn(*model, "T", c.Column);
    ASSERT_NE(a, nullptr) << c.Column;
    EXPECT_EQ(a->GetCheckConstraint(), c.Check) << c.Column;
    EXPECT_EQ(a->GetDefaultValue(), c.Default) << c.Column;
    EXPECT_EQ(a->IsNotNull(), c.NotNull) << c.Column;
  }
  EXPECT_EQ(f.Messages(TVELMessageKind::Warning),
            (std::vector<std::string>{
                "Column \"T.Name\" has the picture \"!@@@\", which the model cannot keep.",
                "Column \"T.Exact\": its minimum, maximum or default value in its validity check is of a kind that is "
                "not read.",
            }));
}

// A damaged validity or index file is refused by name, for its table only:
// the table's columns and the other tables still come in.
TEST(ParadoxCompanions, DamagedCompanionFilesAreNamedAndTheRestImports) {
  TParadoxFolder f;
  f.Connection->ExecSQL("CREATE TABLE \"A.db\" (X INTEGER)");
  f.Connection->ExecSQL("CREATE TABLE \"B.db\" (Y INTEGER)");
  f.Connection->ExecSQL("CREATE TABLE \"M.db\" (K INTEGER)");
  f.Connection->ExecSQL("CREATE TABLE \"Good.db\" (K INTEGER, P INTEGER)");
  WriteBytes(f.Dir + "/A.VAL", "checks and links");
  WriteBytes(f.Dir + "/B.X01", "secondary index");
  WriteBytes(f.Dir + "/B.Y01", "secondary index");
  const std::string good = ValFile({{"K", 0x04, 4}, {"P", 0x04, 4}}, {{1, true, "", "", Long(3), "", ""}},
                                   {{"to_m", "M.db", {2}, {1}}});
  WriteBytes(f.Dir + "/Good.VAL", good);
  // Cut at every length, the file is refused and nothing is read past its end.
  for (std::size_t size = 0; size < good.size(); size += 11)
    EXPECT_THROW(ParseParadoxValFile(std::string_view(good).substr(0, size), "Good.VAL", 0), EVELError) << size;

  auto model = f.Import();
  const std::string val = PathForMessage(fs::path(f.Dir + "/A.VAL"));
  const std::string index = PathForMessage(fs::path(f.Dir + "/B.X01"));
  const std::string damaged = "The validity file \"" + val + "\" is damaged: a size or place it gives does not fit the file.";
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Error while retrieving advanced column settings for table \"A\"." +
                                                  damaged}));
  std::vector<std::string> warnings = f.Messages(TVELMessageKind::Warning);
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Table \"A\": " + damaged,
                          "Table \"B\": The secondary index \"" + index + "\" is damaged or does not fit its table.",
                      }));
  EXPECT_EQ(FindColumn(*model, "A", "X")->DataType->GetPropertyValue("DataType"), "INTEGER");
  EXPECT_EQ(FindColumn(*model, "Good", "P")->GetCheckConstraint(), "VALUE <= 3");
  EXPECT_TRUE(FindColumn(*model, "Good", "P")->IsNotNull());
  EXPECT_EQ(LinkTexts(*model), (std::vector<std::string>{"to_m: M(K) -> Good(P)"}));
}

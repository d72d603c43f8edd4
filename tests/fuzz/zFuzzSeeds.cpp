// Writes the binary seeds of the file readers' targets into the folder given
// (tests/fuzz/corpus): tables, indexes and folders as this program's own
// drivers make them, framed as the targets read their inputs. Run by hand
// when a reader learns a new kind of file; the text seeds are kept as files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drivers/msaccess/zMSAccessWire.h"
#include "drivers/paradox/zParadoxFile.h"
#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zXBaseIndexFile.h"
#include "repository/zRepositoryArchive.h"
#include "zFuzzSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Seed(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::vector<TDBFField> kFields = {{"ID", 'N', 8, 0}, {"NAME", 'C', 20, 0}, {"BORN", 'D', 8, 0}, {"NOTE", 'M', 10, 0}};

// A table of the fields with the index of the extension; the index file's
// path, or none for a plain table.
fs::path XBaseTable(const fs::path& folder, const std::string& indexExt) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  CreateDBFTable(folder / "A.DBF", kFields, 0x57);
  if (indexExt.empty()) return {};
  const fs::path index = folder / ("A" + indexExt);
  TXBaseIndexTag byName{"BYNAME", "NAME", false, false, {}};
  AddXBaseIndexTag(index, "A", byName, XBaseIndexKey("BYNAME", {kFields[1]}));
  if (indexExt != ".NTX") {
    TXBaseIndexTag byId{"BYID", "ID", true, true, {}};
    AddXBaseIndexTag(index, "A", byId, XBaseIndexKey("BYID", {kFields[0]}));
    SetDBFIndexFlag(folder / "A.DBF");
  }
  return index;
}

std::vector<TParadoxField> ParadoxFields() {
  return {ParadoxFieldOfType("ID", "INTEGER"), ParadoxFieldOfType("NAME", "VARCHAR(20)"),
          ParadoxFieldOfType("PRICE", "DECIMAL(10,2)"), ParadoxFieldOfType("NOTE", "BLOB(20,1)")};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds tests/fuzz/corpus\n");
    return 2;
  }
  FuzzSetUp();
  const fs::path corpus = argv[1];
  const fs::path work = FuzzFreshFolder("seeds");

  // xbase_files: a selector byte (0 table, 1 NDX, 2 NTX, 3 MDX, 4 CDX), then the file.
  Seed(corpus / "xbase_files/table", std::string(1, '\0') + Bytes((XBaseTable(work / "t", ""), work / "t/A.DBF")));
  const struct {
    char Selector;
    const char* Ext;
  } indexes[] = {{2, ".NTX"}, {3, ".MDX"}, {4, ".CDX"}};
  for (const auto& index : indexes)
    Seed(corpus / ("xbase_files/index" + std::string(index.Ext).substr(1)),
         std::string(1, index.Selector) + Bytes(XBaseTable(work / "t", index.Ext)));

  // paradox_header: a keyed table with a blob field; its primary index.
  fs::remove_all(work / "p");
  fs::create_directories(work / "p");
  CreateParadoxTable(work / "p/B.DB", ParadoxFields());
  SetParadoxKeyFieldCount(work / "p/B.DB", 1);
  Seed(corpus / "paradox_header/table", Bytes(work / "p/B.DB"));
  Seed(corpus / "paradox_header/primary-index", Bytes(work / "p/B.PX"));

  // folder_import: a driver byte (0 dBase, 1 FoxPro, 2 Clipper, 3 Paradox),
  // then framed files tagged by their place in the target's list of names.
  const fs::path mdx = XBaseTable(work / "d", ".MDX");
  Seed(corpus / "folder_import/dbase",
       std::string(1, '\0') + FuzzPart(0, Bytes(work / "d/A.DBF")) + FuzzPart(1, Bytes(mdx)) +
           FuzzPart(5, Bytes(work / "d/A.DBT")));
  const fs::path cdx = XBaseTable(work / "f", ".CDX");
  Seed(corpus / "folder_import/foxpro",
       std::string(1, '\1') + FuzzPart(0, Bytes(work / "f/A.DBF")) + FuzzPart(2, Bytes(cdx)));
  const fs::path ntx = XBaseTable(work / "c", ".NTX");
  Seed(corpus / "folder_import/clipper",
       std::string(1, '\2') + FuzzPart(0, Bytes(work / "c/A.DBF")) + FuzzPart(3, Bytes(ntx)));
  std::string paradox(1, '\3');
  paradox += FuzzPart(7, Bytes(work / "p/B.DB")) + FuzzPart(8, Bytes(work / "p/B.PX"));
  if (fs::exists(work / "p/B.MB")) paradox += FuzzPart(9, Bytes(work / "p/B.MB"));
  Seed(corpus / "folder_import/paradox", paradox);
  // access_rowsets: a catalogue of two related tables and a query, and a select's rows.
  TAccessCatalogue catalogue;
  TAccessTableRecord customer{"Customer", TAccessTableKind::Table, "People who buy", {}, {}};
  customer.Columns = {{"Id", jtLong, 4, 0, 0, true, true, false, "", "", ""},
                      {"Name", jtText, 100, 0, 0, false, true, false, "", "Full name", ""}};
  customer.Indexes = {{"PrimaryKey", TAccessIndexKind::Primary, true, {{"Id", false}}}};
  TAccessTableRecord orders{"Orders", TAccessTableKind::Table, "", {}, {}};
  orders.Columns = {{"OrderId", jtLong, 4, 0, 0, false, true, false, "", "", ""},
                    {"CustomerId", jtLong, 4, 0, 0, false, false, false, "", "", ""},
                    {"Amount", jtDecimal, 17, 18, 2, false, false, true, "0", "", ">=0"},
                    {"Notes", jtMemo, 0, 0, 0, false, false, false, "", "tab\tand\nbreak", ""}};
  orders.Indexes = {{"PrimaryKey", TAccessIndexKind::Primary, true, {{"OrderId", false}}},
                    {"CustomerOrders", TAccessIndexKind::ForeignKey, false, {{"CustomerId", false}}},
                    {"ByAmount", TAccessIndexKind::Plain, false, {{"Amount", true}}}};
  catalogue.Tables = {customer, orders, {"BigOrders", TAccessTableKind::Query, "", {}, {}}};
  catalogue.Relations = {
      {"CustomerOrders", "Orders", "CustomerId", "Customer", "Id", kAccessRelationCascadeDeletes, 0}};
  catalogue.Queries = {{"BigOrders", 0, {{5, 0, "", "", ""}, {6, 0, "Orders", "", ""}, {8, 0, "", "", "Amount>100"}}}};
  Seed(corpus / "access_rowsets/catalogue", AccessCatalogueText(catalogue));
  Seed(corpus / "access_rowsets/select", AccessSelectResultText({{"Id", "Name"}, {{"1", "Ann"}, {"2", "Bo\tb"}}}));
  Seed(corpus / "access_rowsets/refusal", AccessRefusalText("Cannot open MS Access database \"x.mdb\"."));

  // repository_blob: the sample project as a version's archive.
  Seed(corpus / "repository_blob/sample-archive",
       ZipProjectText(Bytes(fs::path(VARLO_SOURCE_DIR) / "data/sample models/online-shop.vlz")));
  std::fprintf(stderr, "seeds written to %s\n", corpus.c_str());
  return 0;
}

// A folder of table files imported through the driver that reads it: the
// first byte picks the driver, the parts of the rest are the folder's files
// (a table with its index, memo and companion files, and a second table).
#include <iterator>
#include <string_view>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "model/zDataDictionary.h"
#include "zFuzzSupport.h"

namespace {
struct TFolderDriver {
  const char* Driver;
  const char* Target;
};
const TFolderDriver kFolderDrivers[] = {
    {"dbase", "dbase4"}, {"foxpro", "foxpro2"}, {"clipper", "clipper5"}, {"paradox", "paradox7"}};
const char* const kFolderFiles[] = {"A.DBF", "A.MDX", "A.CDX", "A.NTX", "A.NDX", "A.DBT", "A.FPT",
                                    "B.DB",  "B.PX",  "B.MB",  "B.VAL", "C.DBF", "C.DB",  "A.IDX"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  if (size == 0) return 0;
  const TFolderDriver& driver = kFolderDrivers[data[0] % std::size(kFolderDrivers)];
  const auto folder = FuzzFreshFolder("folder");
  for (const TFuzzPart& part : FuzzParts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)))
    FuzzWriteFile(folder / kFolderFiles[part.Tag % std::size(kFolderFiles)], part.Bytes);
  FuzzRun([&] {
    auto connection = CreateDBConnection(driver.Driver);
    connection->SetDBID(driver.Target);
    connection->Parameters.SetValue("DatabaseDirectory", folder.string() + "/");
    TVELDataDictionary model;
    model.SetTargetDBMS(driver.Target);
    connection->GetTableNames(connection->SelectedObjects, false);
    connection->ReverseEngineer(&model);
  });
  return 0;
}

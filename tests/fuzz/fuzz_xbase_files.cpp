// One xBase file read on its own: the first byte says which (a table's
// header, or an index file of each kind), the rest is the file.
#include <iterator>
#include <string>
#include <string_view>

#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zFileCodePage.h"
#include "drivers/xbase/zXBaseIndexFile.h"
#include "zFuzzSupport.h"

namespace {
const char* const kXBaseNames[] = {"T.DBF", "T.NDX", "T.NTX", "T.MDX", "T.CDX"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  if (size == 0) return 0;
  const std::string name = kXBaseNames[data[0] % std::size(kXBaseNames)];
  const auto folder = FuzzFreshFolder("xbase");
  const auto file = FuzzWriteFile(folder / name, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (name == "T.DBF") {
    FuzzRun([&] { ReadDBFHeader(file); });
  } else {
    FuzzRun([&] { XBaseIndexOpensWithTable(file); });
    FuzzRun([&] { ReadXBaseIndexTags(file); });
    FuzzRun([&] { ReadXBaseIndexTags(file, TFileCodePage(866)); });
  }
  return 0;
}

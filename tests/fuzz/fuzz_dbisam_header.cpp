// The header and column blocks of a DBISAM table file (".dat"), from bytes
// and through the driver's engine from a file.
#include <string_view>

#include "drivers/dbisam/zDBIsam4Driver.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzRun([&] { ParseDBISAMTableHeader(bytes, bytes.size(), "T.dat"); });
  // A file longer than its bytes here: the header must still fit what is read.
  FuzzRun([&] { ParseDBISAMTableHeader(bytes, bytes.size() * 2 + 4096, "T.dat"); });
  const auto folder = FuzzFreshFolder("dbisam");
  FuzzWriteFile(folder / "T.dat", bytes);
  FuzzRun([&] { TDBISAMFileEngine().OpenTable(folder, "T"); });
  return 0;
}

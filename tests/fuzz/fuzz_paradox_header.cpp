// The header of a Paradox table (".DB") or of its primary index (".PX"),
// from bytes and from a file; the same bytes as a table's secondary index
// (which has a table's header) and as its validity file (".VAL").
#include <string_view>

#include "drivers/paradox/zParadoxCompanions.h"
#include "drivers/paradox/zParadoxFile.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzRun([&] { ParseParadoxHeader(bytes, bytes.size(), "T.DB"); });
  // A file longer than the header claims to be read from.
  FuzzRun([&] { ParseParadoxHeader(bytes, bytes.size() * 3 + 4096, "T.DB"); });
  const auto folder = FuzzFreshFolder("paradox");
  const auto file = FuzzWriteFile(folder / "T.DB", bytes);
  FuzzRun([&] { ReadParadoxHeader(file); });
  FuzzRun([&] { ParseParadoxSecondaryIndex(bytes, bytes.size(), "T.X02", {"A", "B", "C"}, 1); });
  FuzzRun([&] { ParseParadoxSecondaryIndex(bytes, bytes.size(), "T.XG0", {"A"}, 0); });
  FuzzRun([&] { ParseParadoxValFile(bytes, "T.VAL", 1252); });
  return 0;
}

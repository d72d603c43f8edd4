// The header of a Paradox table (".DB") or of its primary index (".PX"),
// from bytes and from a file.
#include <string_view>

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
  return 0;
}

// A version as a repository database hands it back: the stored archive,
// unpacked, and the fields read from the project text it holds; the same
// bytes as the version record of a local repository project.
#include <string>
#include <string_view>

#include "repository/zRepository.h"
#include "repository/zRepositoryArchive.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto readText = [](std::string_view text) {
    std::string name, description;
    ReadProjectNameAndDescription(text, name, description);
    VersionNumberFromText(text);
  };
  FuzzRun([&] {
    std::string text;
    if (UnzipProjectText(bytes, text)) readText(text);
  });
  FuzzRun([&] { readText(bytes); });
  const auto folder = FuzzFreshFolder("repository");
  const auto file = FuzzWriteFile(folder / "project.vlz", bytes);
  FuzzRun([&] { ReadLocalRepositoryVersion(file); });
  return 0;
}

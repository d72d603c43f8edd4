// The records of a versions working file as a temp cleaner or another writer
// may leave them (parts of tag 0 replace the file's bytes, tag 1 cuts it to
// the length its first two bytes give), then the archives, the look-ups and
// the save that read them back, and the project that opens the saved file.
#include <string>
#include <string_view>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "utils/zFileUtils.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto folder = FuzzFreshFolder("working");
  FuzzRun([&] {
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("sqlite3");
    project.Diagrams.AddMainDiagram();
    project.SetFileName(folder / "project.vlz");
    project.ArchiveCurrentModel(0, "first", "");
    project.Save();
    const std::filesystem::path working = project.Versions.VersionsFile;
    for (const TFuzzPart& part : FuzzParts(input)) {
      if (part.Tag % 2 == 0) {
        FuzzWriteFile(working, part.Bytes);
      } else if (part.Bytes.size() >= 2) {
        const auto length = static_cast<std::uintmax_t>(static_cast<uint8_t>(part.Bytes[0]) |
                                                        static_cast<uint8_t>(part.Bytes[1]) << 8);
        std::error_code ignored;
        std::filesystem::resize_file(working, length, ignored);
      }
      try {
        project.ArchiveCurrentModel(1, "next", "");
      } catch (const std::exception&) {
      }
    }
    std::vector<TVELVersionInfo*> versions;
    project.Versions.GetVersionsByNumber(versions);
    for (const TVELVersionInfo* version : versions) {
      TVELDataDictionary model;
      try {
        project.LoadVersionInto(version->VersionNumber, model);
      } catch (const std::exception&) {
      }
    }
    project.Save();
    TVELProject reopened;
    reopened.Open(folder / "project.vlz");
  });
  return 0;
}

// A project file from elsewhere, of any format: the old formats go through
// the conversion (asked for, onto a fixed target), then the checks every
// opened project passes through.
#include <string_view>

#include "project/zBatchGeneration.h"
#include "project/zProject.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto folder = FuzzFreshFolder("open");
  const auto file = FuzzWriteFile(folder / "project.vlz", bytes);
  FuzzRun([&] {
    TVELProjects projects;
    TVELProject* project = projects.NewProject();
    project->OnConversionQuestion = [](TVELProject*, const std::string&) {};
    project->OnAskTargetDbms = [](TVELProject*, std::string& id) { id = "sqlite3"; };
    project->Open(file);
    PrepareOpenedProject(*project, {}, [] { return true; });
    project->RefreshAllDiagrams();
    project->IsModified();
  });
  return 0;
}

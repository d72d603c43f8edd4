// A version record read as the current model (a version taken back, the
// repository's text) and the same text pasted onto an empty diagram, as
// the clipboard hands it over: with and without the ids rebound.
#include <string_view>

#include "project/zProject.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzRun([&] {
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("sqlite3");
    project.LoadFromText(text, true);
    project.RefreshAllDiagrams();
  });
  for (const bool rebind : {true, false}) {
    FuzzRun([&] {
      TVELProject project;
      project.DataDictionary.SetTargetDBMS("sqlite3");
      TVELDiagram* main = project.Diagrams.AddMainDiagram();
      project.PasteFromText(text, main, rebind);
      project.RefreshAllDiagrams();
    });
  }
  return 0;
}

// A version record read as the current model (a version taken back, the
// repository's text) and the same text pasted onto an empty diagram, as
// the clipboard hands it over: with and without the ids rebound.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zVersions.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzRun([&] {
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("sqlite3");
    project.LoadFromText(text, true);
    project.RefreshAllDiagrams();
    // VARLO_FUZZ_ROUND_TRIP=1: what was read and written once must read back
    // to itself. Off by default: damaged records still normalise further on
    // a second load (a key list naming an attribute twice, a setting named
    // like its own list).
    if (std::getenv("VARLO_FUZZ_ROUND_TRIP") == nullptr) return;
    const auto record = [](TVELProject& p) {
      TVELProjectDiagrams diagrams(p.Diagrams);
      return SaveVersionRecord(nullptr, &p.Settings, &p.DataDictionary, &p.Labels, &diagrams);
    };
    const std::string once = record(project);
    TVELProject again;
    again.DataDictionary.SetTargetDBMS("sqlite3");
    again.LoadFromText(once, true);
    const std::string twice = record(again);
    if (once != twice) {
      // Where they part, with some text before, tells which element it is.
      const std::size_t at = static_cast<std::size_t>(
          std::mismatch(once.begin(), once.end(), twice.begin(), twice.end()).first - once.begin());
      const std::size_t from = at > 300 ? at - 300 : 0;
      std::fprintf(stderr, "a second load changed the record at %zu:\n--- once\n%s\n--- twice\n%s\n", at,
                   once.substr(from, 500).c_str(), twice.substr(from, 500).c_str());
      // VARLO_FUZZ_ROUND_TRIP_DUMP=folder keeps both records whole there.
      if (const char* folder = std::getenv("VARLO_FUZZ_ROUND_TRIP_DUMP")) {
        for (const auto& [name, record] : {std::pair{"once.xml", &once}, std::pair{"twice.xml", &twice}}) {
          const std::string path = std::string(folder) + "/" + name;
          if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(record->data(), 1, record->size(), file);
            std::fclose(file);
          }
        }
      }
      std::abort();
    }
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

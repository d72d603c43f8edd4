// The files of a target's definition, as a user may edit or damage them:
// the parts of the input are its ".def", ".typ", ".dcr", ".fcr" and word
// files. A model of the sample moves onto that target (its types converted
// by the target's rules) and is checked against it.
#include <filesystem>
#include <string>
#include <string_view>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zVersions.h"
#include "utils/zAppContext.h"
#include "utils/zScopeExit.h"
#include "zFuzzSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kDefinitionParts[] = {"fuzzdef.def", "fuzzdef.typ", "fuzzdef.dcr", "fuzzdef.fcr",
                                        "fuzzdef_reservedwords.txt", "fuzzdef_keywords.txt"};

struct TDefinitionRoot {
  fs::path Root;
  std::string SampleRecord;
  TDefinitionRoot() {
    Root = FuzzScratchDir() / "defroot";
    const fs::path shipped = fs::path(VARLO_SOURCE_DIR) / "data/definitions";
    fs::create_directories(Root / "definitions");
    // The sample's own target beside the one under test: the model converts from it.
    for (const char* name : {"sqlite3.def", "sqlite3.typ", "sqlite3.dcr", "sqlite3.fcr"})
      fs::copy_file(shipped / name, Root / "definitions" / name, fs::copy_options::overwrite_existing);
    SampleRecord = "<VERSION>" + ReadFirstVersionElement(fs::path(VARLO_SOURCE_DIR) / "data/sample models/online-shop.vlz") +
                   "</VERSION>";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  static const TDefinitionRoot root;
  for (const char* name : kDefinitionParts) {
    std::error_code error;
    fs::remove(root.Root / "definitions" / name, error);
  }
  for (const TFuzzPart& part : FuzzParts(std::string_view(reinterpret_cast<const char*>(data), size)))
    FuzzWriteFile(root.Root / "definitions" / kDefinitionParts[part.Tag % std::size(kDefinitionParts)], part.Bytes);

  const fs::path previous = AppContext().DataRootOverride();
  AppContext().SetDataRootOverride(root.Root / "");
  TScopeExit restore([&] { AppContext().SetDataRootOverride(previous); });
  FuzzRun([&] {
    TVELProject project;
    project.LoadFromText(root.SampleRecord, false);
    TVELDataDictionary& model = project.DataDictionary;
    const std::string from = model.GetTargetDBMSId();
    model.SetTargetDBMS("fuzzdef");
    model.ChangeTargetDBMS(from);
    model.ValidateForTarget();
  });
  return 0;
}

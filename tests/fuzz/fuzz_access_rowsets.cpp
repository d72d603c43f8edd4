// What the MS Access reader program hands back over its pipe: a catalogue
// (or a select's rows) as text, which a crashed or damaged reader may leave
// in any state. A catalogue that reads is imported into a model through the
// driver, and must read again the same from its own text.
#include <cstdlib>
#include <string_view>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/msaccess/zMSAccessDriver.h"
#include "drivers/msaccess/zMSAccessSchema.h"
#include "drivers/msaccess/zMSAccessWire.h"
#include "model/zDataDictionary.h"
#include "zFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzRun([&] { AccessSelectResultFromText(text); });
  FuzzRun([&] {
    TAccessCatalogue catalogue = AccessCatalogueFromText(text);
    const std::string again = AccessCatalogueText(catalogue);
    // The writer's own text must always read back to the same text.
    if (AccessCatalogueText(AccessCatalogueFromText(again)) != again) std::abort();
    auto created = CreateDBConnection("msaccess2007");
    auto* connection = dynamic_cast<TMSAccessConnection*>(created.get());
    if (connection == nullptr) return;
    connection->SetDBID("msaccess2007");
    connection->SetSchemaSource(std::make_unique<TAccessCatalogueSource>(std::move(catalogue)));
    TVELDataDictionary model;
    model.SetTargetDBMS("msaccess2007");
    connection->GetTableNames(connection->SelectedObjects, false);
    connection->ReverseEngineer(&model);
  });
  return 0;
}

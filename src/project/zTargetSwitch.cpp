#include "project/zTargetSwitch.h"

#include <memory>

#include "model/zDataDictionary.h"
#include "utils/zError.h"

void SwitchModelTarget(TVELDataDictionary& model, const std::string& newId) {
  const std::string previous = model.GetTargetDBMSId();
  if (newId == previous) throw EVELError("Selected target DBMS is already the current target DBMS.");
  {
    // A trial on a copy: what fails there fails before the model changes. A
    // model whose old target can no longer be loaded has no copy to try on.
    auto trial = std::make_unique<TVELDataDictionary>();
    bool copied = false;
    try {
      trial->Assign(model);
      copied = true;
    } catch (const EVELError&) {
    }
    if (copied) {
      trial->SetTargetDBMS(newId);
      trial->ChangeTargetDBMS(previous);
    }
  }
  model.SetTargetDBMS(newId);
  model.ChangeTargetDBMS(previous);
}

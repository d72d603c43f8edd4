/*
 * Renders the create statement of one model object from the templates of the settings that object
 * belongs to, so two models can be compared as text. A table goes to the full create script, while
 * the other kinds fill one template. An object without settings, or of a kind not handled, gives
 * the empty text.
 */
#include "generation/zComparisonScripts.h"

#include "generation/zModelScripts.h"
#include "generation/zTemplateFiller.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"

std::string TVELTemplateDDLSource::GetDDLText(TVELNamedObject& object) {
  auto* database = dynamic_cast<TVELDatabaseObject*>(&object);
  if (database == nullptr) return std::string();
  TVELDatabaseSettings* settings = database->GetDatabaseSettings();
  if (settings == nullptr) return std::string();
  TVELTemplateFiller filler(settings, false);
  if (auto* entity = dynamic_cast<TVELEntity*>(&object)) return GetFullCreateScript(*entity, settings, false, true);
  // TDBRestructure::CreateDomain picks its template by the same test, so the text compared has the
  // form in which the domain is created.
  if (auto* domain = dynamic_cast<TVELDomain*>(&object))
    return filler.FillDomain(*domain, domain->IsCreatedAsType() ? settings->SQLCreateType : settings->SQLCreateDomain);
  if (auto* view = dynamic_cast<TVELView*>(&object)) return filler.FillView(*view, settings->SQLCreateView);
  if (auto* rule = dynamic_cast<TVELRule*>(&object)) return filler.FillRule(*rule, settings->SQLCreateRule);
  if (auto* procedure = dynamic_cast<TVELProcedure*>(&object))
    return filler.FillProcedure(*procedure, settings->SQLCreateProcedure);
  if (auto* sequence = dynamic_cast<TVELSequence*>(&object))
    return filler.FillSequence(*sequence, CreateSequenceTemplate(*sequence, *settings));
  return std::string();
}

/*
 * Tests and sets the options of a preparation run: one function says whether an option is on, the
 * other switches on the option for each feature in its table that the target's settings report as
 * lacking. Both use the same text, "1", so whatever the second writes the first reports as on.
 */
#include "model/zPrepareOptions.h"

#include "elements/zSettingsList.h"
#include "targets/zDatabaseSettings.h"

bool IsPrepareOptionOn(const TVELSettingsList& options, const char* key) { return options.GetValue(key) == "1"; }

void AddUnsupportedFeatureOptions(TVELSettingsList& options, const TVELDatabaseSettings& settings) {
  namespace O = PrepareOptions;
  options.SetValue(O::CHANGETEXTFORMAT, "1");
  // Each row pairs a capability with the key to set when it is false, so covering another
  // capability takes one more row.
  const struct {
    bool supported;
    const char* key;
  } features[] = {
      {settings.enablerelationships, O::DONOTUSEFOREIGNKEYS},
      {settings.enablebeginendtablescripts, O::DONOTUSETABLESCRIPTS},
      {settings.enabletableoptions, O::DONOTUSETABLEOPTIONS},
      {settings.enablecolumncollate, O::DONOTUSECOLLATIONS},
      {settings.enabledomains, O::CONVERTDOMAINS},
      {settings.enableindexoptions, O::DONOTUSEINDEXOPTIONS},
      {settings.enablepkconstraintnames, O::DONOTUSEPKCONNAMES},
      {settings.enablefkconstraintnames, O::DONOTUSEFKCONNAMES},
      {settings.SupportsCheckConstraintNames(), O::DONOTUSECHECKCONNAMES},
      {settings.enableuniqueconstraintnames, O::DONOTUSEUNIQUECONNAMES},
      {settings.enablenotnullconstraintnames, O::DONOTUSENOTNULLCONNAMES},
      {settings.enabledefaultconstraintnames, O::DONOTUSEDEFAULTCONNAMES},
      {settings.SupportsConstraintOptions(), O::DONOTUSECONSTRAINTOPTIONS},
      {settings.SupportsComments(), O::DONOTUSECOMMENTS},
      {settings.enableschemas, O::DONOTUSESCHEMANAMES},
      {settings.enableviews, O::DONOTUSEVIEWS},
      {settings.enableprocedures, O::DONOTUSEPROCEDURES},
      {settings.enablerules, O::DONOTUSERULES},
      {settings.enablesequences, O::DONOTUSESEQUENCES},
  };
  // With enableviews false and enablerules true, DONOTUSEVIEWS becomes "1" and the DONOTUSERULES
  // entry is not touched.
  for (const auto& feature : features)
    if (!feature.supported) options.SetValue(feature.key, "1");
}

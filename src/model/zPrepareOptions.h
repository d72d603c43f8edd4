#pragma once
// The keys of the option lists that prepare a copy of the model for a
// generation, compare, alter or report run. The generation dialog, the compare
// and alter commands and the reports write the same keys that the preparation
// reads, so every key is spelt here once.
//
// An option is on only when its value is exactly "1"; an absent key is off.
// GLOBALPREFIX is the one text among them.

class TVELDatabaseSettings;
class TVELSettingsList;

namespace PrepareOptions {

inline constexpr const char* DONOTDELETETEXTAREASANDGROUPBOXES = "DONOTDELETETEXTAREASANDGROUPBOXES";
inline constexpr const char* DONOTUSEINDEXESONPK = "DONOTUSEINDEXESONPK";
inline constexpr const char* DONOTUSEINDEXESONFK = "DONOTUSEINDEXESONFK";
inline constexpr const char* DONOTUSEINDEXESONAK = "DONOTUSEINDEXESONAK";
inline constexpr const char* DONOTUSEOTHERINDEXES = "DONOTUSEOTHERINDEXES";
// Read by the script generator, not by the preparation.
inline constexpr const char* DONOTUSEDATABASESCRIPTS = "DONOTUSEDATABASESCRIPTS";
inline constexpr const char* DONOTUSEVIEWS = "DONOTUSEVIEWS";
inline constexpr const char* DONOTUSEPROCEDURES = "DONOTUSEPROCEDURES";
inline constexpr const char* DONOTUSERULES = "DONOTUSERULES";
inline constexpr const char* DONOTUSESEQUENCES = "DONOTUSESEQUENCES";
inline constexpr const char* DONOTUSETABLESCRIPTS = "DONOTUSETABLESCRIPTS";
inline constexpr const char* DONOTUSETABLEOPTIONS = "DONOTUSETABLEOPTIONS";
inline constexpr const char* DONOTUSECHARSETS = "DONOTUSECHARSETS";
inline constexpr const char* DONOTUSECOLLATIONS = "DONOTUSECOLLATIONS";
inline constexpr const char* USEEXPLICITNULLABILITY = "USEEXPLICITNULLABILITY";
inline constexpr const char* CONVERTDOMAINS = "CONVERTDOMAINS";
inline constexpr const char* DONOTUSEINDEXOPTIONS = "DONOTUSEINDEXOPTIONS";
inline constexpr const char* DONOTUSETRIGGERS = "DONOTUSETRIGGERS";
inline constexpr const char* DONOTUSECOMMENTSINCODE = "DONOTUSECOMMENTSINCODE";
inline constexpr const char* DONOTUSEEMPTYLINES = "DONOTUSEEMPTYLINES";
inline constexpr const char* FORMATCODEFORVIEWS = "FORMATCODEFORVIEWS";
inline constexpr const char* DONOTUSECONSTRAINTOPTIONS = "DONOTUSECONSTRAINTOPTIONS";
inline constexpr const char* DONOTUSECHECKCONNAMES = "DONOTUSECHECKCONNAMES";
inline constexpr const char* DONOTUSECHECKCONSTRAINTS = "DONOTUSECHECKCONSTRAINTS";
inline constexpr const char* DONOTUSEUNIQUECONNAMES = "DONOTUSEUNIQUECONNAMES";
inline constexpr const char* DONOTUSEALTERNATEKEYS = "DONOTUSEALTERNATEKEYS";
inline constexpr const char* DONOTUSEPKCONNAMES = "DONOTUSEPKCONNAMES";
inline constexpr const char* DONOTUSEPRIMARYKEYS = "DONOTUSEPRIMARYKEYS";
inline constexpr const char* DONOTUSEFKCONNAMES = "DONOTUSEFKCONNAMES";
inline constexpr const char* DONOTUSEFOREIGNKEYS = "DONOTUSEFOREIGNKEYS";
inline constexpr const char* DONOTUSENOTNULLCONNAMES = "DONOTUSENOTNULLCONNAMES";
inline constexpr const char* DONOTUSEDEFAULTCONNAMES = "DONOTUSEDEFAULTCONNAMES";
inline constexpr const char* DONOTUSEDEFAULTS = "DONOTUSEDEFAULTS";
inline constexpr const char* DONOTUSESEQUENCESEED = "DONOTUSESEQUENCESEED";
inline constexpr const char* DONOTUSECOMMENTS = "DONOTUSECOMMENTS";
inline constexpr const char* DONOTUSESCHEMANAMES = "DONOTUSESCHEMANAMES";
inline constexpr const char* GLOBALPREFIX = "GLOBALPREFIX";
inline constexpr const char* CHANGETEXTFORMAT = "CHANGETEXTFORMAT";

}  // namespace PrepareOptions

// The value is exactly "1".
bool IsPrepareOptionOn(const TVELSettingsList& options, const char* key);

// Sets to "1" CHANGETEXTFORMAT and the key of every feature the target lacks,
// so that a model generates for it without offending it. Keys are only ever
// set: an option the user chose stays.
void AddUnsupportedFeatureOptions(TVELSettingsList& options, const TVELDatabaseSettings& settings);

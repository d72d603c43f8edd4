#pragma once
// The three runs that align the project's model with another model: update
// model (a live database or a script merged into the model), update
// database (the same comparison turned into an alter script or a live
// alteration) and compare archived models (two versions of the project
// turned into an alter script or a live alteration). The runs hold no
// widget: their windows come through IVELUpdateRunWindows, the main window's
// own routines through TVELUpdateRunHost, boxes and progress through the
// prompt seam. Every working model, list and connection is freed, and the
// progress hidden, on every way out.
#include <filesystem>
#include <functional>
#include <string>

#include "dbaccess/zDBDrivers.h"
#include "elements/zStringMappingList.h"
#include "model/zNamedObject.h"
#include "utils/zStringUtils.h"

class TVELDatabaseSettings;
class TVELDataDictionary;
class TVELDifferences;
class TVELProject;
class TVELSettingsList;

// The compare options window's modes.
enum class TVELUpdateRunMode : int { UpdateModel = 0, UpdateDatabase = 1, CompareVersions = 2 };

class IVELUpdateRunWindows {
public:
  virtual ~IVELUpdateRunWindows() = default;
  // The compare options of the mode on the active project; on OK the mode's
  // parameter and option lists are filled.
  virtual bool ShowCompareOptions(TVELUpdateRunMode mode, bool fromScript) = 0;
  // "Comparison results" with the selection and action columns; the target
  // decides which kind filters are offered. True for OK: act on the selected.
  virtual bool ShowComparisonResults(TVELDifferences& differences, const std::string& rightName,
                                     const std::string& leftName, const std::string& okCaption,
                                     const TVELDatabaseSettings* target) = 0;
  // AltModel_Options of the active project; true on OK.
  virtual bool ShowUpdateModelOptions() = 0;
  // AltDB_DBParams and AltDB_Options of the active project; true on OK.
  virtual bool ShowAlterDatabaseOptions() = 0;
  virtual void ShowGeneratedFiles(const TStringList& files, const std::string& versionNumber) = 0;
};

struct TVELUpdateRunHost {
  IVELUpdateRunWindows* Windows = nullptr;
  // Puts the model in place of the project's through the loader (the main
  // window rebuilds its diagrams, browsers and handlers on the way).
  std::function<void(TVELDataDictionary& model)> ReloadActiveProject;
  // The import's progress, once per object read.
  TVELObjectAddedEvent OnObjectAdded;
  // Relationships read from a script without a name template get the project's.
  std::function<void(TVELDataDictionary& model)> ApplyRelationshipNameTemplates;
  std::function<void()> RefreshUserInterface;
  // Where the log goes; empty: the "logfilesdirectory" option.
  std::filesystem::path LogFolder;
};

enum class TVELUpdateRunResult { Cancelled, Failed, Done };

inline constexpr const char* kUpdateDatabaseErrorMessage =
    "Error(s) while updating/altering the database. Please view the generated logfile.";
inline constexpr const char* kCurrentModelVersionName = "Current version of data model";

// The Selected flags of both models from OBJECTFILTERING of the options: the
// active model's choice ("Select individual objects"), everything but the
// excluded schemas ("Select schemas"; the right model's schemas translated
// through the mapping) or everything.
void ApplyObjectFiltering(const TVELDataDictionary& active, TVELDataDictionary& left, TVELDataDictionary& right,
                          const TVELStringMappingList& mapping, const TVELSettingsList& options);

// The action text of a difference status for the run (update model or the
// database runs); empty for an unchanged object.
std::string UpdateRunActionText(bool updateModel, int status);

// The runs on the active project. Exceptions of the import, the comparison,
// the merge or the generator reach the caller after the clean-up.
TVELUpdateRunResult CompareAndUpdateModel(TVELProject& project, bool fromScript, const TVELUpdateRunHost& host);
TVELUpdateRunResult CompareAndUpdateDatabase(TVELProject& project, bool fromScript, const TVELUpdateRunHost& host);
TVELUpdateRunResult CompareVersionsAndUpdateDatabase(TVELProject& project, const TVELUpdateRunHost& host);

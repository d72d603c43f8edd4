#pragma once
// The import run: a live database's catalogue or an SQL script read into a
// fresh model, the objects the user keeps appended to the empty model of the
// active project (or of a new one), laid out, reloaded through the project
// loader and archived. The run holds no widget: its windows come through
// IVELImportWindows, the main window's own routines through
// TVELImportRunHost, boxes and progress through the prompt seam. The import
// model and the lists are freed, and the progress hidden, on every way out.
// Also the routines the other model-replacing runs share.
#include <functional>
#include <string>

#include "dbaccess/zDBDrivers.h"

class TVELDataDictionary;
class TVELProject;
class TVELProjects;
class TVELSettingsList;

class IVELImportWindows {
public:
  virtual ~IVELImportWindows() = default;
  // The import options for the target; true on OK, with the option list
  // filled and, for a live database, the parameter list; in script mode the
  // script file chosen.
  virtual bool ShowImportOptions(const std::string& targetId, bool fromScript, TVELSettingsList& parameters,
                                 TVELSettingsList& options, std::string& scriptFile) = 0;
  // "Select objects to add to your project"; true on OK, with the objects
  // not chosen deleted from the model.
  virtual bool SelectObjectsToAdd(TVELDataDictionary& model) = 0;
  // The smart relationship finder over the import model; the text to show,
  // empty when there is nothing to report.
  virtual std::string FindRelationships(TVELDataDictionary& model) = 0;
};

struct TVELImportRunHost {
  IVELImportWindows* Windows = nullptr;
  TVELProjects* Projects = nullptr;
  // The import routines' progress, once per object read.
  TVELObjectAddedEvent OnObjectAdded;
  // A project the run made (none was open), before anything goes into it.
  std::function<void(TVELProject& project)> OnProjectCreated;
  // The browsers let go of the model before the objects are appended.
  std::function<void()> ClearBrowsers;
  // Puts the model in place of the active project's through the loader.
  std::function<void(TVELDataDictionary& model)> ReloadActiveProject;
  std::function<void()> ClearUndoList;
  // Lets the message loop run once after the import model is freed.
  std::function<void()> ProcessEvents;
};

enum class TVELImportRunResult { ModelNotEmpty, Cancelled, Done };

inline constexpr const char* kImportIntoNonEmptyModel =
    "Your model already contains database objects (tables, views, ...). Please use the update model "
    "functionality to import new objects. You can find this functionality in the application menu at Database | "
    "Compare to database and update model...";
inline constexpr const char* kNoRelationshipsQuestion =
    "No relationships were found while importing the database. Would you like to start the Smart Relationship "
    "Finder now?";
inline constexpr const char* kImportArchiveComment =
    "This version has been archived automatically after importing from the database.";

// The whole run for the target: script mode reads a script file, else the
// live database. Exceptions of the import, the layout or the reload reach
// the caller after the clean-up; a project the run made stays open with
// what was appended so far.
TVELImportRunResult RunDatabaseImport(const std::string& targetId, bool fromScript, const TVELImportRunHost& host);

// The closing message for the number of schema diagrams made.
std::string ImportResultMessage(int schemaDiagrams);

// Every relationship of the model without a name template gets the project's
// RELNAMETEMPLATE; one that has its own keeps it.
void ApplyProjectRelationshipNameTemplate(const TVELProject& project, TVELDataDictionary& model);
// The project's settings, the model, the labels and the diagrams as one
// current-version record, loaded back into the project through its loader
// (which clears model and diagrams first and fires OnLoaded). The model may
// be the project's own.
void ReloadProjectModel(TVELProject& project, const TVELDataDictionary& model);

#pragma once
// The database generation run of a project: a copy of the model prepared from
// the project's generation options, the model check when asked, the create
// (and drop) script or the live database through the target's driver, the
// log file, the archived version and the list of generated files. The main
// window and the batch mode fill the host with what differs between them.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/zNamedObject.h"
#include "utils/zStringUtils.h"

class TDBRestructure;
class TVELDataDictionary;
class TVELProject;
class TVELSettingsList;

struct TVELGenerationHost {
  // True for the "-generate" command line: every object is generated, no
  // dialog is shown and nothing is asked.
  bool Batch = false;
  // Interactive: the generate dialog on the model; false when cancelled.
  std::function<bool(TVELDataDictionary& model)> ShowGenerateDialog;
  // The model check's findings; without one they go to the prompter's info box.
  TVELMessageEvent OnMessage;
  // The model check of the prepared copy when CHECKMODEL asks for one; it
  // raises when the copy has errors. Unset, CheckModelForGeneration runs
  // without a window.
  std::function<void(TVELDataDictionary& copy)> CheckModel;
  // Interactive: a missing folder may be created (false: the run ends) ...
  std::function<bool(const std::filesystem::path& folder)> AskCreateDirectory;
  // ... and an existing output file may be replaced (false: the run ends).
  std::function<bool(const std::filesystem::path& file)> PrepareOutputFile;
  // Interactive: a script file outside the project's folder may be written
  // (false: the run ends); without one the prompter's confirm asks.
  std::function<bool(const std::filesystem::path& file)> ConfirmWriteOutsideProject;
  // Interactive: the generated files and the archived version's number.
  std::function<void(const TStringList& files, const std::string& versionNumber)> ShowGeneratedFiles;
  std::function<void()> RefreshUserInterface;
  // Where the log goes; the "logfilesdirectory" option.
  std::filesystem::path LogFolder;
  // Told when the run's log could not be written (after a Warning through
  // OnMessage, or the prompter's info box without one).
  std::function<void()> OnLogNotWritten;
};

enum class TVELGenerationResult { Cancelled, Failed, Generated };

inline constexpr const char* kModelHasErrorsMessage = "Model contains error(s). Please correct the errors first.";
inline constexpr const char* kGenerationFailedMessage =
    "Database generation was not successful. The errors can be found in the logfile.";
inline constexpr const char* kRepositoryTargetMessage =
    "The project's target DBMS is \"Local repository\", the store of the program's own repository, which is no "
    "target for models: nothing can be generated for it. Choose the project's database with Dictionary > Switch "
    "target DBMS...";
// True when the project targets the local repository's store (an old file
// may): it is told so on open, and generation refuses it.
bool TargetsLocalRepository(const TVELProject& project);
inline constexpr const char* kGenerationArchiveComment =
    "This version has been archived automatically after generating the database.";

// The copy a run generates from: the model, moved to the target the
// generation parameters name when it is database independent, with the
// options (completed by what the target lacks) and the directive applied.
void PrepareGenerationCopy(const TVELProject& project, const TVELDataDictionary& model, TVELDataDictionary& copy,
                           TVELSettingsList& options, const TVELMessageEvent& onMessage);

// The Errors of the model check on the copy a run of the project's
// generation settings would prepare; the model and the settings stay as
// they are.
struct TVELRunCheckErrors {
  // "object: text" for the objects the run writes: while one stands, the
  // run refuses and writes nothing, so going on is no choice to offer.
  TStringList Stopping;
  // Those of no object, as their text: told, and the run may go on.
  TStringList Other;
};
TVELRunCheckErrors ModelCheckErrorsForRun(const TVELProject& project, const TVELDataDictionary& model);

// The question the generate window asks before a run whose check finds
// only errors that do not stop it: the first ten of them, and whether to
// go on.
std::string GenerationCheckQuestion(const TStringList& errors, std::string_view target);
// Why a run writes nothing: the errors of the objects it would create.
std::string GenerationStoppedMessage(const TStringList& stopping);

// Raises, naming each object and its error, when the model check finds
// errors in the objects a run writes (the selected ones and their parts);
// the prepared copy is left as it is.
void RefuseErrorsInWrittenObjects(const TVELDataDictionary& prepared);

// Where a script file the project names is written: a relative name beside
// the project file, wherever the program runs from; an absolute name, or any
// name of a project that has no file yet, as it is; all in normal form.
std::filesystem::path ScriptFilePath(const TVELProject& project, std::string_view name);

// Today as "yyyy-mm-dd", the date in the labels of the versions runs archive.
std::string RunDateText();

// What every script of a run carries: the project's file, name and author in
// the header, the header and remarks unless the options exclude them, and
// the project's begin and end scripts of the keys (only where the target has
// them) with the options' conditional sections applied.
void PrepareGeneratorForRun(TDBRestructure& generator, const TVELProject& project, const TVELDataDictionary& model,
                            const TVELSettingsList& options, std::initializer_list<const char*> sectionKeys);

// The whole run on the project. Failed: the generator logged errors (its
// message was shown); Generated: scripts and log written. Exceptions (model
// errors, an unknown driver, a script that cannot be written) reach the
// caller after the clean-up. archivedVersion receives the number of the
// version the run archived, empty when none.
TVELGenerationResult GenerateDatabase(TVELProject& project, const TVELGenerationHost& host,
                                      std::string* archivedVersion = nullptr);

// Generation proper on the prepared copy: true when the generator logged no
// error. The produced files, folders and the log go to files. In batch mode a
// script file outside the project's folder, or an existing file that is not a
// script this program generated, raises an error naming it before anything
// is written.
bool GenerateDatabaseScripts(TVELProject& project, TVELDataDictionary& model, const TVELGenerationHost& host,
                             TStringList& files);

// The model check of the run: every finding to the handler (or the
// prompter), and the run's exception when any was an error.
void CheckModelForGeneration(TVELDataDictionary& model, const TVELMessageEvent& onMessage);

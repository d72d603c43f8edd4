/*
 * Generates a project's database on a prepared copy of its model, so target conversion and model
 * checks leave the project's own model alone. GenerateDatabase drives the run: it lets the user or
 * batch mode settle the selection, prepares the copy, stops on model errors, settles where output
 * may go, and then hands the copy to GenerateDatabaseScripts. That step writes the log and the
 * scripts, or works through the target's driver, and fills the list of files that is stored with
 * the project afterwards. The settings lists GenDB_DBParams and GenDB_Options feed nearly every
 * step. Batch mode asks nothing and raises an error where the interactive run would ask.
 */
#include "project/zGenerationRun.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <system_error>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zImportFixups.h"
#include "generation/zDBRestructure.h"
#include "model/zDataDictionary.h"
#include "model/zPrepareOptions.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace fs = std::filesystem;

namespace {

// The script files a generation run writes.
constexpr const char* kScriptFileKeys[] = {"SQLCREATEFILE", "SQLDROPFILE"};

// Only the exact text "1" switches an option on; an empty value or any other text counts as off.
bool IsOptionOne(const TVELSettingsList& options, std::string_view key) { return options.GetValue(key) == "1"; }

std::filesystem::path LogFolderOf(const TVELGenerationHost& host) {
  return host.LogFolder.empty() ? ProgramOptions().LogFilesDirectory : host.LogFolder;
}

// The Database Independent model goes to the target the dialog stored, its
// types and features converted; the project's own model keeps its target.
void MoveToChosenTarget(TVELDataDictionary& copy, const TVELSettingsList& params, const TVELMessageEvent& onMessage) {
  // A blank DBID is no error: the copy then stays database independent and is generated as it is.
  const std::string chosen = params.GetValue("DBID");
  if (IsBlankText(chosen)) return;
  // Taken before SetTargetDBMS runs, because ChangeTargetDBMS is handed the id the copy is coming
  // from.
  const std::string previous = copy.GetTargetDBMSId();
  copy.SetTargetDBMS(chosen);
  copy.ChangeTargetDBMS(previous);
  const TVELMessageEvent saved = copy.OnMessage;
  // The wrapper lets the conversion's findings reach the run's handler. With an empty handler, as
  // ModelCheckErrorsForRun passes, they are dropped. It refers to this call's parameter, so it
  // must not stay on the copy after the return; the scope exit puts the former handler back even
  // when validation raises.
  copy.OnMessage = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    if (onMessage) onMessage(sender, kind, text, object);
  };
  TScopeExit restore([&] { copy.OnMessage = saved; });
  copy.ValidateForTarget();
}

fs::path ProjectFolder(const TVELProject& project) {
  std::error_code ec;
  // A project that was never saved has no folder, so the current directory stands in for it.
  if (project.FileName().empty()) return fs::current_path(ec);
  return fs::absolute(project.FileName(), ec).parent_path();
}

// Where a write to file ends: the atomic save follows a symbolic link to its
// target, whether that exists or not, so a link beside the project may lead
// anywhere.
fs::path WrittenPath(const fs::path& file) {
  std::error_code ec;
  fs::path path = fs::absolute(file, ec);
  // Links are followed by hand because the last target may not exist yet. The limit of 128 hops
  // ends a cycle of links, which would otherwise loop forever.
  for (int hops = 0; hops < 128 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    // A relative link target counts from the folder that holds the link, not from the current
    // directory.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  // Resolves links in the parent folders too, while allowing the tail of the path to be missing.
  // If that fails, the path is only tidied as text.
  const fs::path real = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : real;
}

bool LiesInsideProjectFolder(const TVELProject& project, const fs::path& file) {
  // Both sides go through WrittenPath, so a link in either one cannot distort the comparison. With
  // the project in /work/p, /work/p/sql/a.sql gives "sql/a.sql" and lies inside, while
  // /work/q/a.sql gives "../q/a.sql" and does not. Paths on different roots give an empty result
  // and count as outside, and so does the folder itself, which gives ".".
  const fs::path relative = WrittenPath(file).lexically_relative(WrittenPath(ProjectFolder(project)));
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Without a user to ask, only a file this program generated (a line at the
// top of its header names the program) or an empty one is replaced: a project
// from elsewhere may name any file beside it.
bool MayReplaceWithoutAsking(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) return true;
  // A folder or device of that name is never replaced.
  if (!fs::is_regular_file(status)) return false;
  if (fs::file_size(file, ec) == 0 && !ec) return true;
  std::ifstream in(file, std::ios::binary);
  // The first 4096 bytes are enough, as only the top three lines are looked at. A file that cannot
  // be opened yields no bytes, so the loop does not run and the answer is no.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::size_t start = 0;
  for (int line = 0; line < 3 && start < head.size(); ++line) {
    std::size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    const std::string_view text = std::string_view(head).substr(start, end - start);
    const std::size_t label = text.find("Script generated with:");
    // The product name must follow the label on the same line; either one alone proves nothing.
    if (label != std::string_view::npos && text.find(kAppProductName, label) != std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

// The script names of the parameters as the run writes them.
void ResolveScriptFiles(const TVELProject& project, TVELSettingsList& params) {
  // Changes the list it is given, so callers pass a copy and the project keeps its names as typed.
  // An empty name stays empty, since resolving it would make an unused drop script look like a
  // file.
  for (const char* key : kScriptFileKeys) {
    const std::string name = params.GetValue(key);
    if (!name.empty()) params.SetValue(key, FromSystemPath(ScriptFilePath(project, name)));
  }
}

// Tests the place before the content, so a file outside the project's folder is refused without
// being opened.
void RefuseScriptFileInBatch(const TVELProject& project, const std::string& name) {
  const fs::path file = ScriptFilePath(project, name);
  if (!LiesInsideProjectFolder(project, file))
    throw EVELError(Fmt("Script file \"%s\" not written: it lies outside the project's folder \"%s\".", name,
                        PathForMessage(ProjectFolder(project))));
  if (!MayReplaceWithoutAsking(file))
    throw EVELError(
        Fmt("Script file \"%s\" not written: \"%s\" exists and its header does not show it was generated by %s.",
            name, PathForMessage(file), kAppProductName));
}

// The folder a file-based target (xBase, Paradox) makes its tables in, as its
// driver reads the parameter: like a script, only inside the project's folder.
// The drivers put a table's name right after the parameter's text, so the
// folder written to is the one a name appended to the text lands in.
void RefuseDatabaseFolderInBatch(const TVELProject& project, const std::string& folder) {
  if (IsBlankText(folder)) return;
  std::error_code ec;
  // The added "x" plays the part of a table name. "data/" becomes "data/x" and the folder is
  // "data", but "data/tab" becomes "data/tabx", so the folder is again "data" and "tab" is merely
  // a prefix of the file names.
  const fs::path path = fs::absolute(ToSystemPath(folder + "x"), ec).parent_path();
  // The project's folder itself is allowed here, which needs its own comparison because
  // LiesInsideProjectFolder answers no for it.
  if (WrittenPath(path) == WrittenPath(ProjectFolder(project)) || LiesInsideProjectFolder(project, path)) return;
  throw EVELError(Fmt("Database folder \"%s\" not written: it lies outside the project's folder \"%s\".", folder,
                      PathForMessage(ProjectFolder(project))));
}

}  // namespace

// Month and day are padded to two digits, so the text is ten characters long for a four-digit year
// and fits the buffer with its terminator.
std::string RunDateText() {
  const TVELDateTime now = ClockNow();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.Year, now.Month, now.Day);
  return text;
}

void PrepareGeneratorForRun(TDBRestructure& generator, const TVELProject& project, const TVELDataDictionary& model,
                            const TVELSettingsList& options, std::initializer_list<const char*> sectionKeys) {
  const TVELSettingsList& common = project.Settings.CommonSettings;
  // Without begin and end scripts in the target, the section templates are left untouched and the
  // directive plays no part here.
  if (model.DatabaseSettings && model.DatabaseSettings->enablebeginendscripts) {
    const std::string directive = options.GetValue("GENERATIONDIRECTIVE");
    for (const char* key : sectionKeys)
      generator.SectionTemplates.SetValue(key, ApplyConditionalSectionsByText(common.GetValue(key), directive));
  }
  // Only the file name goes into the header, so scripts do not reveal or depend on the folder the
  // project is in.
  generator.ProjectFile = FromSystemPath(project.FileName().filename());
  generator.ProjectName = common.GetValue("ProjectName");
  generator.Author = common.GetValue("Author");
  generator.ProductName = kAppProductName;
  generator.ProductVersion = kAppVersion;
  // These options exclude, so a project that never set them gets both header and remarks.
  generator.IncludeHeader = !IsOptionOne(options, "EXCLUDEHEADER");
  generator.IncludeComments = !IsOptionOne(options, "EXCLUDEREMARKS");
}

// Looks at the target of the project's own model; a DBID stored in the generation parameters is
// not considered.
bool TargetsLocalRepository(const TVELProject& project) {
  return SameText(project.DataDictionary.GetTargetDBMSId(), kBuiltinRepositoryId);
}

fs::path ScriptFilePath(const TVELProject& project, std::string_view name) {
  // Normal form: the file written is the one whose place was checked, and a
  // folder a name passes through on its way back ("sql/../x.sql") need not exist.
  const fs::path path = ToSystemPath(name);
  // An empty name stays an empty path instead of turning into the project's folder.
  if (path.empty() || path.is_absolute() || project.FileName().empty()) return path.lexically_normal();
  return (ProjectFolder(project) / path).lexically_normal();
}

namespace {

// A run writes the selected objects with their parts: a column's error
// counts when its table is written, whatever the column's own mark says.
bool WrittenByRun(const TVELNamedObject* object) {
  // Climbs the owner chain and remembers the last database object met, so the outermost one
  // decides. For a column inside a table that is the table's mark. The climb ends at an owner that
  // is no named object, and a chain without any database object counts as not written.
  const TVELNamedObject* outermost = nullptr;
  for (const TVELNamedObject* at = object; at != nullptr;
       at = at->Owner != nullptr ? at->Owner->AsNamedObject() : nullptr)
    if (dynamic_cast<const TVELDatabaseObject*>(at) != nullptr) outermost = at;
  return outermost != nullptr && outermost->Selected;
}

}  // namespace

// The steps build on each other: the copy must have its final target before the unsupported
// features are worked out, and the options must be complete before PrepareForGeneration reads
// them. The options list is changed in place, so a caller that wants its settings kept must pass a
// copy.
void PrepareGenerationCopy(const TVELProject& project, const TVELDataDictionary& model, TVELDataDictionary& copy,
                           TVELSettingsList& options, const TVELMessageEvent& onMessage) {
  copy.Assign(model);
  if (TargetTypeFromName(copy.DatabaseSettings->targettype) == TTargetType::DatabaseIndependent)
    MoveToChosenTarget(copy, project.Settings.GenDB_DBParams, onMessage);
  AddUnsupportedFeatureOptions(options, *copy.DatabaseSettings);
  ApplyGenerationDirectives(copy, options.GetValue("GENERATIONDIRECTIVE"));
  copy.PrepareForGeneration(&options, AppContext().Relationships);
}

// Works on copies of both the model and the options, because PrepareGenerationCopy adds to the
// options and the check may alter the model.
TVELRunCheckErrors ModelCheckErrorsForRun(const TVELProject& project, const TVELDataDictionary& model) {
  auto copy = std::make_unique<TVELDataDictionary>();
  // Declared after the copy, so it empties the dictionary before the pointer deletes it, also when
  // preparation raises.
  TScopeExit clear([&] { copy->Clear(); });
  TVELSettingsList options;
  options.Assign(project.Settings.GenDB_Options);
  PrepareGenerationCopy(project, model, *copy, options, nullptr);
  TVELRunCheckErrors errors;
  copy->OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    if (kind != TVELMessageKind::Error) return;
    // An error on an object the run does not write lands in neither list, so it neither stops the
    // run nor gets mentioned.
    if (object == nullptr)
      errors.Other.push_back(text);
    else if (WrittenByRun(object))
      errors.Stopping.push_back(object->GetDisplayName() + ": " + text);
  };
  copy->ValidateForTarget();
  return errors;
}

// The count in the question is the full one even when the list is cut. With 13 errors it says 13,
// shows ten lines and ends with "... and 3 more."; with exactly ten there is no such line.
std::string GenerationCheckQuestion(const TStringList& errors, std::string_view target) {
  constexpr std::size_t kShown = 10;
  std::string list;
  for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) list += errors[i] + "\r\n";
  if (errors.size() > kShown) list += Fmt("... and %d more.\r\n", static_cast<int>(errors.size() - kShown));
  return Fmt("The model check finds %d error(s) in what would be generated for %s:\r\n%sGo on with the "
             "generation? No returns to this window.",
             static_cast<int>(errors.size()), target, list);
}

// Lists every stopping error, without the limit of ten that the question has.
std::string GenerationStoppedMessage(const TStringList& stopping) {
  return "No script was written: the model check finds errors in the objects it would create.\r\n" +
         JoinStrings(stopping, "\r\n");
}

void RefuseErrorsInWrittenObjects(const TVELDataDictionary& prepared) {
  // On a copy of its own: the check fixes and removes what it finds, and a
  // run without the check writes the model as it stands.
  auto checked = std::make_unique<TVELDataDictionary>();
  TScopeExit clear([&] { checked->Clear(); });
  checked->Assign(prepared);
  TStringList lines;
  checked->OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    // Errors tied to no object, or to one left unselected, are passed over, as they do not touch
    // what gets written.
    if (kind == TVELMessageKind::Error && object != nullptr && WrittenByRun(object))
      lines.push_back(object->GetDisplayName() + ": " + text);
  };
  checked->ValidateForTarget();
  if (lines.empty()) return;
  throw EVELError(GenerationStoppedMessage(lines));
}

// Checks the given model in place, so what the check repairs or removes carries over into the
// generation that follows. Any error stops the run, even one on an object that is not selected,
// which makes this stricter than RefuseErrorsInWrittenObjects.
void CheckModelForGeneration(TVELDataDictionary& model, const TVELMessageEvent& onMessage) {
  int errors = 0;
  TStringList lines;
  const TVELMessageEvent saved = model.OnMessage;
  model.OnMessage = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    if (kind == TVELMessageKind::Error) ++errors;
    if (onMessage) {
      onMessage(sender, kind, text, object);
    } else {
      // Without a handler the findings are gathered and shown in one box, instead of one box for
      // each.
      lines.push_back(MessageKindName(kind) + ": " + text);
    }
  };
  {
    // The inner block puts the old handler back before anything is shown or raised, since the
    // temporary one refers to local variables.
    TScopeExit restore([&] { model.OnMessage = saved; });
    model.ValidateForTarget();
  }
  if (!lines.empty()) ShowInfo(JoinStrings(lines, "\r\n"));
  if (errors > 0) throw EVELError(kModelHasErrorsMessage);
}

bool GenerateDatabaseScripts(TVELProject& project, TVELDataDictionary& model, const TVELGenerationHost& host,
                             TStringList& files) {
  const TVELSettingsList& params = project.Settings.GenDB_DBParams;
  const TVELSettingsList& options = project.Settings.GenDB_Options;
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  // The target decides the mode: if its parameters include a create file, the run produces
  // scripts; otherwise the generator works through the connection.
  const bool scriptMode = target.ForwardEngineeringParameters.IndexOf("SQLCREATEFILE") >= 0;
  const std::string createFile = params.GetValue("SQLCREATEFILE");
  const std::string dropFile = params.GetValue("SQLDROPFILE");
  if (scriptMode) {
    if (IsBlankText(createFile))
      throw EVELError(Fmt("The project \"%s\" names no file for the create script.",
                          PathForMessage(project.FileName().filename())));
    if (host.Batch) {
      RefuseScriptFileInBatch(project, createFile);
      if (!dropFile.empty()) RefuseScriptFileInBatch(project, dropFile);
    }
  }
  if (host.Batch && !scriptMode) RefuseDatabaseFolderInBatch(project, params.GetValue("DATABASEDIRECTORY"));
  // This second list holds the resolved script names and serves only to report the produced files;
  // the connection gets the parameters as stored.
  TVELSettingsList written;
  written.Assign(params);
  ResolveScriptFiles(project, written);

  std::unique_ptr<TDBConnection> connection = CreateDBConnection(target.drivername);
  connection->Parameters.Assign(params);
  connection->SetDBID(model.GetTargetDBMSId());
  TDBRestructure& generator = *connection->Restructure;

  PrepareGeneratorForRun(generator, project, model, options,
                         {"BEGINDATABASESCRIPT", "ENDDATABASESCRIPT", "BEGINDROPDATABASESCRIPT", "ENDDROPDATABASESCRIPT"});
  // Batch mode can use the same filter because GenerateDatabase marks all objects before the copy
  // is made.
  generator.OnlySelected = true;

  const bool generated = generator.GenerateCreateScript(&model, scriptMode);
  std::filesystem::path log;
  // A log that cannot be written (a full or missing log folder) is said, never
  // passed over: it is the only record of what the run did.
  const auto saveLog = [&] {
    std::string reason;
    // An empty path back means the log was not saved, and the reason then goes into the warning.
    // The run itself continues, and the log is left out of the file list.
    log = generator.SaveToFile(LogFolderOf(host), "CreateDBLog", &reason);
    if (!log.empty()) return;
    const std::string text =
        Fmt("The generation log was not written to the folder \"%s\". %s", PathForMessage(LogFolderOf(host)), reason);
    if (host.OnMessage) host.OnMessage(nullptr, TVELMessageKind::Warning, text, nullptr);
    else ShowInfo("Warning: " + text);
    if (host.OnLogNotWritten) host.OnLogNotWritten();
  };
  if (generated) {
    GetConnectionFiles(target.ForwardEngineeringParameters, written, files);
    GetConnectionDirectories(target.ForwardEngineeringParameters, written, files);
    // The log is saved before the scripts, so it is already there if saving a script raises.
    saveLog();
    if (scriptMode) {
      // The create script must be saved before GenerateDropScript runs, because both scripts are
      // taken from the generator's one Script member.
      SaveScriptToFile(generator.Script, ScriptFilePath(project, createFile));
      if (!dropFile.empty()) {
        generator.GenerateDropScript(&model);
        SaveScriptToFile(generator.Script, ScriptFilePath(project, dropFile));
      }
    }
  } else {
    // After a failed generation no script is saved, not even a partial one, and the log is the
    // only file that can be listed.
    saveLog();
  }
  if (!log.empty()) files.push_back(PathForMessage(log));
  return generated;
}

TVELGenerationResult GenerateDatabase(TVELProject& project, const TVELGenerationHost& host,
                                      std::string* archivedVersion) {
  auto copy = std::make_unique<TVELDataDictionary>();
  TStringList files;
  std::string versionNumber;
  // Set up before the first check that can raise, so refusals, cancellations and failures alike
  // empty the copy and refresh the window.
  TScopeExit cleanUp([&] {
    copy->Clear();
    if (host.RefreshUserInterface) host.RefreshUserInterface();
  });
  if (TargetsLocalRepository(project)) throw EVELError(kRepositoryTargetMessage);
  TVELDataDictionary& model = project.DataDictionary;
  TVELSettingsList& params = project.Settings.GenDB_DBParams;
  TVELSettingsList& options = project.Settings.GenDB_Options;

  if (host.Batch) {
    // Marks the project's own model; the copy made later takes its selection from there, as it
    // does after the dialog.
    model.SelectAllObjects();
  } else if (host.ShowGenerateDialog && !host.ShowGenerateDialog(model)) {
    return TVELGenerationResult::Cancelled;
  }

  {
    ShowProgress("Applying database generation options to database objects. Please wait.");
    TScopeExit hide([] { HideProgress(); });
    // The project's own options list is passed here, so the options added for the target stay in
    // its settings.
    PrepareGenerationCopy(project, model, *copy, options, host.OnMessage);
  }

  // Turning CHECKMODEL off does not remove all checking: errors in the objects to be written still
  // stop the run.
  if (IsOptionOne(options, "CHECKMODEL")) {
    if (host.CheckModel)
      host.CheckModel(*copy);
    else
      CheckModelForGeneration(*copy, host.OnMessage);
  } else {
    RefuseErrorsInWrittenObjects(*copy);
  }

  // All questions come before generation starts, so answering no leaves nothing half written.
  // Batch mode skips them and relies on the refusals in GenerateDatabaseScripts.
  if (!host.Batch) {
    const TVELSettingsList& definitions = copy->DatabaseSettings->ForwardEngineeringParameters;
    TVELSettingsList written;
    written.Assign(params);
    // An unsaved project has no folder of its own to compare with, so this question is not asked
    // for it.
    if (definitions.IndexOf("SQLCREATEFILE") >= 0 && !project.FileName().empty()) {
      for (const char* key : kScriptFileKeys) {
        const std::string name = params.GetValue(key);
        if (name.empty()) continue;
        const fs::path file = ScriptFilePath(project, name);
        if (LiesInsideProjectFolder(project, file)) continue;
        const bool write =
            host.ConfirmWriteOutsideProject
                ? host.ConfirmWriteOutsideProject(file)
                : Confirm(Fmt("Script file \"%s\" would be written to the folder \"%s\", outside the project's "
                              "folder \"%s\".\r\nYes writes it there; No stops the generation and writes nothing.",
                              name, PathForMessage(file.parent_path()), PathForMessage(ProjectFolder(project))));
        if (!write) return TVELGenerationResult::Cancelled;
      }
    }
    // Resolved first, so the folder and file questions below name the places that will really be
    // written to.
    ResolveScriptFiles(project, written);
    TStringList folders;
    GetConnectionDirectories(definitions, written, folders);
    for (const std::string& folder : folders)
      if (host.AskCreateDirectory && !host.AskCreateDirectory(ToSystemPath(folder)))
        return TVELGenerationResult::Cancelled;
    TStringList outputs;
    GetConnectionFiles(definitions, written, outputs);
    for (const std::string& file : outputs)
      if (host.PrepareOutputFile && !host.PrepareOutputFile(ToSystemPath(file)))
        return TVELGenerationResult::Cancelled;
  }

  TVELGenerationResult result = TVELGenerationResult::Generated;
  {
    ShowProgress("Generating database. Please wait.");
    TScopeExit hide([] { HideProgress(); });
    if (!GenerateDatabaseScripts(project, *copy, host, files)) {
      // Takes the progress display away before the error box appears; the scope exit still hides
      // it on the other ways out.
      HideProgress();
      ShowError(kGenerationFailedMessage);
      result = TVELGenerationResult::Failed;
    } else if (IsOptionOne(options, "ARCHIVEMODEL")) {
      ShowProgress("Archiving model. Please wait.");
      try {
        // Archives the project's own model, not the prepared copy with its converted target and
        // applied options.
        const TVELVersionInfo* version =
            project.ArchiveCurrentModel(0, "Archived generated model " + RunDateText(), kGenerationArchiveComment);
        versionNumber = version->VersionNumber;
      } catch (const EVELError& e) {
        // The scripts are written and stay listed with the project; the run
        // fails for the archive alone, and the project is as before it.
        HideProgress();
        ShowError(e.what());
        result = TVELGenerationResult::Failed;
      }
    }
  }

  // Also reached after a failure, so the project remembers the log of a failed run, or the scripts
  // of one where only the archiving failed.
  if (!files.empty()) {
    project.SetLastGeneratedFiles(JoinStrings(files, ";"));
    if (!host.Batch && host.ShowGeneratedFiles) host.ShowGeneratedFiles(files, versionNumber);
  }
  // Stays empty unless archiving succeeded. Runs that are cancelled or raise never get here and
  // leave the caller's text as it was.
  if (archivedVersion) *archivedVersion = versionNumber;
  return result;
}

#include "project/zGenerationRun.h"

#include <cstdio>
#include <exception>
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
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace {

bool IsOptionOne(const TVELSettingsList& options, std::string_view key) { return options.GetValue(key) == "1"; }

std::string GenerationRunDate() {
  const TVELDateTime now = ClockNow();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.Year, now.Month, now.Day);
  return text;
}

std::filesystem::path LogFolderOf(const TVELGenerationHost& host) {
  return host.LogFolder.empty() ? ProgramOptions().LogFilesDirectory : host.LogFolder;
}

// The Database Independent model goes to the target the dialog stored, its
// types and features converted; the project's own model keeps its target.
void MoveToChosenTarget(TVELDataDictionary& copy, const TVELSettingsList& params, const TVELMessageEvent& onMessage) {
  const std::string chosen = params.GetValue("DBID");
  if (IsBlankText(chosen)) return;
  const std::string previous = copy.GetTargetDBMSId();
  copy.SetTargetDBMS(chosen);
  copy.ChangeTargetDBMS(previous);
  const TVELMessageEvent saved = copy.OnMessage;
  copy.OnMessage = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    if (onMessage) onMessage(sender, kind, text, object);
  };
  TScopeExit restore([&] { copy.OnMessage = saved; });
  copy.ValidateForTarget();
}

}  // namespace

void CheckModelForGeneration(TVELDataDictionary& model, const TVELMessageEvent& onMessage) {
  int errors = 0;
  TStringList lines;
  const TVELMessageEvent saved = model.OnMessage;
  model.OnMessage = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    if (kind == TVELMessageKind::Error) ++errors;
    if (onMessage) {
      onMessage(sender, kind, text, object);
    } else {
      lines.push_back(MessageKindName(kind) + ": " + text);
    }
  };
  {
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
  const TVELSettingsList& common = project.Settings.CommonSettings;
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  const bool scriptMode = target.ForwardEngineeringParameters.IndexOf("SQLCREATEFILE") >= 0;
  const std::string createFile = params.GetValue("SQLCREATEFILE");
  const std::string dropFile = params.GetValue("SQLDROPFILE");

  std::unique_ptr<TDBConnection> connection = CreateDBConnection(target.drivername);
  connection->Parameters.Assign(params);
  connection->SetDBID(model.GetTargetDBMSId());
  TDBRestructure& generator = *connection->Restructure;

  if (target.enablebeginendscripts) {
    const std::string directive = options.GetValue("GENERATIONDIRECTIVE");
    for (const char* key :
         {"BEGINDATABASESCRIPT", "ENDDATABASESCRIPT", "BEGINDROPDATABASESCRIPT", "ENDDROPDATABASESCRIPT"})
      generator.SectionTemplates.SetValue(key, ApplyConditionalSectionsByText(common.GetValue(key), directive));
  }
  generator.ProjectFile = FromSystemPath(project.FileName().filename());
  generator.ProjectName = common.GetValue("ProjectName");
  generator.Author = common.GetValue("Author");
  generator.ProductName = kAppProductName;
  generator.ProductVersion = kAppVersion;
  generator.IncludeHeader = !IsOptionOne(options, "EXCLUDEHEADER");
  generator.IncludeComments = !IsOptionOne(options, "EXCLUDEREMARKS");
  generator.OnlySelected = true;

  const bool generated = generator.GenerateCreateScript(&model, scriptMode);
  std::filesystem::path log;
  if (generated) {
    GetConnectionFiles(target.ForwardEngineeringParameters, params, files);
    GetConnectionDirectories(target.ForwardEngineeringParameters, params, files);
    log = generator.SaveToFile(LogFolderOf(host), "CreateDBLog");
    if (scriptMode) {
      SaveScriptToFile(generator.Script, ToSystemPath(createFile));
      if (!dropFile.empty()) {
        generator.GenerateDropScript(&model);
        SaveScriptToFile(generator.Script, ToSystemPath(dropFile));
      }
    }
  } else {
    log = generator.SaveToFile(LogFolderOf(host), "CreateDBLog");
  }
  if (!log.empty()) files.push_back(PathForMessage(log));
  return generated;
}

TVELGenerationResult GenerateDatabase(TVELProject& project, const TVELGenerationHost& host,
                                      std::string* archivedVersion) {
  auto copy = std::make_unique<TVELDataDictionary>();
  TStringList files;
  std::string versionNumber;
  TScopeExit cleanUp([&] {
    copy->Clear();
    if (host.RefreshUserInterface) host.RefreshUserInterface();
  });
  TVELDataDictionary& model = project.DataDictionary;
  TVELSettingsList& params = project.Settings.GenDB_DBParams;
  TVELSettingsList& options = project.Settings.GenDB_Options;

  if (host.Batch) {
    model.SelectAllObjects();
  } else if (host.ShowGenerateDialog && !host.ShowGenerateDialog(model)) {
    return TVELGenerationResult::Cancelled;
  }

  {
    ShowProgress("Applying database generation options to database objects. Please wait.");
    TScopeExit hide([] { HideProgress(); });
    copy->Assign(model);
    if (TargetTypeFromName(copy->DatabaseSettings->targettype) == TTargetType::DatabaseIndependent)
      MoveToChosenTarget(*copy, params, host.OnMessage);
    AddUnsupportedFeatureOptions(options, *copy->DatabaseSettings);
    ApplyGenerationDirectives(*copy, options.GetValue("GENERATIONDIRECTIVE"));
    copy->PrepareForGeneration(&options, AppContext().Relationships);
  }

  if (IsOptionOne(options, "CHECKMODEL")) CheckModelForGeneration(*copy, host.OnMessage);

  if (!host.Batch) {
    const TVELSettingsList& definitions = copy->DatabaseSettings->ForwardEngineeringParameters;
    TStringList folders;
    GetConnectionDirectories(definitions, params, folders);
    for (const std::string& folder : folders)
      if (host.AskCreateDirectory && !host.AskCreateDirectory(ToSystemPath(folder)))
        return TVELGenerationResult::Cancelled;
    TStringList outputs;
    GetConnectionFiles(definitions, params, outputs);
    for (const std::string& file : outputs)
      if (host.PrepareOutputFile && !host.PrepareOutputFile(ToSystemPath(file)))
        return TVELGenerationResult::Cancelled;
  }

  TVELGenerationResult result = TVELGenerationResult::Generated;
  {
    ShowProgress("Generating database. Please wait.");
    TScopeExit hide([] { HideProgress(); });
    if (!GenerateDatabaseScripts(project, *copy, host, files)) {
      HideProgress();
      ShowError(kGenerationFailedMessage);
      result = TVELGenerationResult::Failed;
    } else if (IsOptionOne(options, "ARCHIVEMODEL")) {
      ShowProgress("Archiving model. Please wait.");
      const TVELVersionInfo* version =
          project.ArchiveCurrentModel(0, "Archived generated model " + GenerationRunDate(), kGenerationArchiveComment);
      versionNumber = version->VersionNumber;
    }
  }

  if (!files.empty()) {
    project.SetLastGeneratedFiles(JoinStrings(files, ";"));
    if (!host.Batch && host.ShowGeneratedFiles) host.ShowGeneratedFiles(files, versionNumber);
  }
  if (archivedVersion) *archivedVersion = versionNumber;
  return result;
}

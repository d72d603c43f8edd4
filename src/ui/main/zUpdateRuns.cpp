/*
 * Compares the project's model with a database, a script or an archived version, lets the user
 * choose among the differences, and then either merges them into the model or alters the database.
 * Both database runs share CompareModelWithDatabase, which fills a TDatabaseComparison; both alter
 * runs end in RunAlterRoad. The left side is the model (or the "to" version) and the right side
 * the database (or the "from" version), and the action texts and scripts depend on that order. The
 * option windows write into the project's settings, so each settings list is read after its window
 * has closed. Changes are made on working copies until the reload or the alteration.
 */
#include "ui/main/zUpdateRuns.h"

#include <memory>

#include "compare/zDDComparer.h"
#include "compare/zDDMerger.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zImportFixups.h"
#include "drivers/zServerTextsFor.h"
#include "diagram/zDiagram.h"
#include "generation/zComparisonScripts.h"
#include "generation/zDBRestructure.h"
#include "layout/zAutoLayout.h"
#include "layout/zAutoLayoutUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zPrepareOptions.h"
#include "project/zGenerationRun.h"
#include "project/zNamingTools.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zDialogs.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kModelSideName = "data model";
constexpr const char* kAlterCaption = "Alter database/update database...";

// Every run hides the one progress window however it ends; a step that shows
// a new text only replaces the message.
struct TUpdateRunProgress {
  // Not copyable, since the destructor of a copy would hide the progress while the run still goes
  // on.
  TUpdateRunProgress() = default;
  TUpdateRunProgress(const TUpdateRunProgress&) = delete;
  TUpdateRunProgress& operator=(const TUpdateRunProgress&) = delete;
  ~TUpdateRunProgress() { HideProgress(); }
  void Show(std::string_view text) { ShowProgress(text); }
};

// Working models are cleared before they are freed: a cleared container
// tells nobody of its objects one by one.
struct TUpdateRunModel {
  std::unique_ptr<TVELDataDictionary> Model = std::make_unique<TVELDataDictionary>();
  TUpdateRunModel() = default;
  TUpdateRunModel(const TUpdateRunModel&) = delete;
  TUpdateRunModel& operator=(const TUpdateRunModel&) = delete;
  ~TUpdateRunModel() { Model->Clear(); }
  TVELDataDictionary& operator*() const { return *Model; }
  TVELDataDictionary* operator->() const { return Model.get(); }
};

// What the two database runs compare: the model copy (left) and the
// database's model (right), with the mapping and the working options.
struct TDatabaseComparison {
  // Members are destroyed in reverse order, so the differences go before the two models they were
  // built from. CompareVersionsAndUpdateDatabase declares its locals in the same order.
  TVELStringMappingList Mapping;
  TUpdateRunModel Database;
  TUpdateRunModel Copy;
  TVELDifferences Differences;
  TVELSettingsList Working;
  std::string RightName;
};

// The old target has to be read first: ChangeTargetDBMS is told which target the model comes from,
// and after SetTargetDBMS the model already carries the new one.
void ConvertUpdateRunModel(TVELDataDictionary& model, const std::string& targetId) {
  const std::string previous = model.GetTargetDBMSId();
  model.SetTargetDBMS(targetId);
  model.ChangeTargetDBMS(previous);
  model.ValidateForTarget();
}

bool UpdateRunTargetsDiffer(const TVELDataDictionary& one, const std::string& otherId) {
  return !SameText(one.GetTargetDBMSId(), otherId);
}

// Has to run before the results window, which shows these descriptions as its action column. The
// cast is unchecked, so the list may hold nothing but TVELDifference objects.
void WriteUpdateRunActions(TVELDifferences& differences, bool updateModel) {
  for (TVELNamedObject* object : differences) {
    auto* difference = static_cast<TVELDifference*>(object);
    difference->Description = UpdateRunActionText(updateModel, static_cast<int>(difference->Status));
  }
}

// Steps C2 to C8 of both database runs; false when the options were cancelled.
bool CompareModelWithDatabase(TVELProject& project, bool updateModel, bool fromScript, const TVELUpdateRunHost& host,
                         TDatabaseComparison& c, TUpdateRunProgress& progress) {
  // These are references into the project's settings, so what the window stores on OK is seen here
  // without fetching the lists again.
  TVELSettingsList& params = updateModel ? project.Settings.UpdModel_DBParams : project.Settings.UpdDB_DBParams;
  TVELSettingsList& options = updateModel ? project.Settings.UpdModel_Options : project.Settings.UpdDB_Options;
  const auto mode = updateModel ? TVELUpdateRunMode::UpdateModel : TVELUpdateRunMode::UpdateDatabase;
  if (!host.Windows->ShowCompareOptions(mode, fromScript)) return false;
  // Read after the window has closed; earlier it would be the choice of the previous run.
  const bool ignoreCase = TextToBool(options.GetValue("DONOTUSECASE"));

  progress.Show(fromScript ? "Loading and parsing SQL File. Please wait..."
                           : "Connecting to the database. Please wait...");
  // The target is set before the import, and the database's settings later supply the driver name
  // for both the label and the second connection.
  c.Database->SetTargetDBMS(params.GetValue("DBID"));
  if (fromScript) {
    const std::string file = params.GetValue("SQLFILE");
    ImportSQLFile(*c.Database, &params, file, host.OnObjectAdded, nullptr);
    if (host.ApplyRelationshipNameTemplates) host.ApplyRelationshipNameTemplates(*c.Database);
    c.RightName = file;
  } else {
    TVELSettingsList checkImport;
    checkImport.SetValue("CheckWhetherImportWasSuccessFul", "1");
    // The import check is asked for in the update-model run alone. There an object missing on the
    // database side is listed as "Delete from model", so an incomplete import would offer
    // deletions.
    ImportDatabase(*c.Database, params, updateModel ? &checkImport : nullptr, host.OnObjectAdded, nullptr, nullptr);
    c.RightName = DescribeConnection(c.Database->DatabaseSettings->drivername, params);
  }
  HideProgress();

  progress.Show("Comparing database objects...");
  // The directives, the conversion and the preparation below all change the model they are given,
  // so they work on a copy and leave the project's own model as it was.
  c.Copy->Assign(project.DataDictionary);
  ApplyGenerationDirectives(*c.Copy, options.GetValue("GENERATIONDIRECTIVE"));
  // The side to be changed sets the target: update model converts the imported model to the
  // project's target, update database converts the copy to the database's. Without this, data
  // types of two systems would be compared with each other.
  if (UpdateRunTargetsDiffer(*c.Copy, c.Database->GetTargetDBMSId())) {
    if (updateModel)
      ConvertUpdateRunModel(*c.Database, c.Copy->GetTargetDBMSId());
    else
      ConvertUpdateRunModel(*c.Copy, c.Database->GetTargetDBMSId());
  }
  ParseStringMappings(options.GetValue("SCHEMAMAPPINGS"), c.Mapping);
  AddUnsupportedFeatureOptions(options, *c.Copy->DatabaseSettings);
  // Working is a copy, so blanking GLOBALPREFIX below does not reach the project's stored options.
  // It is taken after the unsupported features were added so that it holds them too, and the
  // model's copy is prepared before the prefix is blanked.
  c.Working.Assign(options);
  c.Copy->PrepareForGeneration(&c.Working, AppContext().Relationships);
  // The database's objects are what they are: no prefix of the model's.
  c.Working.SetValue("GLOBALPREFIX", "");
  c.Database->PrepareForGeneration(&c.Working, AppContext().Relationships);

  if (!fromScript) {
    // The server writes checks, defaults and view queries in its own form:
    // the model's are read in that form too, so only what they mean differs.
    std::unique_ptr<TDBConnection> server = CreateDBConnection(c.Database->DatabaseSettings->drivername);
    server->Parameters.Assign(params);
    server->SetDBID(c.Database->GetTargetDBMSId());
    server->Connect();
    // Declared after Connect, so a failed connection is not disconnected, while an exception in
    // the normalising still is. The texts object lives inside the if below and is gone before the
    // disconnect runs.
    const TScopeExit disconnect([&server] { server->Disconnect(); });
    // When there is no texts object for this server, both models keep their texts as they were
    // read.
    if (std::unique_ptr<TVELServerTexts> texts = CreateServerTexts(*server)) {
      NormaliseServerTexts(*c.Copy, *texts);
      NormaliseServerTexts(*c.Database, *texts);
      UseServerSequenceStarts(*c.Database, *texts);
    }
  }
  // Matching comes before filtering because ApplyObjectFiltering looks up the database's objects
  // by the identifiers of the project's model.
  MatchDictionaryIDs(*c.Copy, *c.Database, &c.Mapping);
  ApplyObjectFiltering(project.DataDictionary, *c.Copy, *c.Database, c.Mapping, options);
  TVELTemplateDDLSource statements;
  // Update database compares with Working, where GLOBALPREFIX is now empty, and update model with
  // the stored options.
  CompareDictionaries(c.Copy.Model.get(), c.Database.Model.get(), c.Differences, updateModel ? &options : &c.Working,
                      &c.Mapping, options.GetValue("COMPARISONRULES"), ignoreCase, false, true, &statements);
  HideProgress();
  return true;
}

bool UpdateRunHasRelationships(const TVELDataDictionary& model) {
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  return relationships.Count() > 0;
}

// Update model is undone as a whole by the archived version, not by the undo
// list: the list's texts and identifiers belong to the model the reload replaced.
void ClearUndoAfterReload() {
  if (TVELUndoList* undo = AppContext().UndoList) undo->Clear();
}

// Steps D3 to D10 of both alter roads: newModel is the project's side,
// oldModel the database's. The schema mapping renames the model's schemas
// to the database's in the script when given. Where newModel is a copy of
// the project's model (modelIsProject), the project's keys follow the names
// the server gives them when it renames their table.
TVELUpdateRunResult RunAlterRoad(TVELProject& project, TVELDataDictionary& newModel, TVELDataDictionary& oldModel,
                                  const TVELDifferences& differences, const TVELStringMappingList* schemaRenames,
                                  bool modelIsProject, const TVELUpdateRunHost& host, TUpdateRunProgress& progress) {
  // The alter has its own parameter and option lists, apart from those of the comparison.
  // ShowAlterDatabaseOptions fills them, so both callers show that window first.
  TVELSettingsList& params = project.Settings.AltDB_DBParams;
  TVELSettingsList& options = project.Settings.AltDB_Options;
  // Refers into newModel, so the generator, the driver and the file parameters follow the target
  // of the new side.
  const TVELDatabaseSettings& target = *newModel.DatabaseSettings;

  AddUnsupportedFeatureOptions(options, target);
  // Both sides get the same directives and options; preparing one of them differently would put
  // differences into the script that the user was not shown.
  for (TVELDataDictionary* model : {&newModel, &oldModel}) {
    ApplyGenerationDirectives(*model, options.GetValue("GENERATIONDIRECTIVE"));
    model->PrepareForGeneration(&options, AppContext().Relationships);
  }

  std::string versionNumber;
  // Archiving comes before the first change to the database. For a repository project, or with the
  // option off, versionNumber stays empty and is handed on that way to the generated-files window.
  if (!project.IsRepositoryProject() && options.GetValue("ARCHIVEMODEL") == "1") {
    progress.Show("Updating database. Archiving current data model...");
    const TVELVersionInfo* version = project.ArchiveCurrentModel(
        0, "Archived model before update database " + RunDateText(),
        "This version has been archived automatically before updating the database from the data model.");
    versionNumber = version->VersionNumber;
  }

  progress.Show("Updating database. Altering...");
  const std::string modifyFile = params.GetValue("SQLMODIFYFILE");
  // A file name means a script is written; an empty one means the database is altered live.
  const bool scriptMode = !modifyFile.empty();
  std::unique_ptr<TDBConnection> connection = CreateDBConnection(target.drivername);
  connection->Parameters.Assign(params);
  connection->SetDBID(newModel.GetTargetDBMSId());
  TDBRestructure& generator = *connection->Restructure;
  PrepareGeneratorForRun(generator, project, newModel, options,
                         {"BEGINALTERDATABASESCRIPT", "ENDALTERDATABASESCRIPT"});
  // Lefts and Rights run in parallel, one pair per index. A pair of sales and dbo turns sales into
  // dbo first on the objects of newModel and then inside their code, so that the script names the
  // schema the database has. This has to be done before the script is generated.
  if (schemaRenames != nullptr) {
    for (int i = 0; i < schemaRenames->Count(); ++i) {
      const std::string& modelSchema = schemaRenames->Lefts()[static_cast<std::size_t>(i)];
      const std::string& databaseSchema = schemaRenames->Rights()[static_cast<std::size_t>(i)];
      newModel.RenameSchema(modelSchema, databaseSchema);
      newModel.RenameSchemaInCode(modelSchema, databaseSchema);
    }
  }

  // A false result does not end the road: the script so far and the log are still saved and
  // listed, and the failure shows in the message and in the returned value.
  const bool altered = generator.GenerateAlterScript(&newModel, &oldModel, &differences, scriptMode);
  // A rename that was written or ran renames the server's own key names
  // with it (the server's DDL is not rolled back by a later failure).
  if (modelIsProject) FollowRenamedKeyNamesCommand(AppContext().UndoList, project.DataDictionary, generator.RenamedTables);
  if (!altered) {
    // A script the generator stopped on is as incomplete as a failed live
    // run: both are told, on every road.
    HideProgress();
    // The progress is hidden first so that it does not stay up behind the message box.
    ShowError(kUpdateDatabaseErrorMessage);
  }

  TStringList files;
  TVELSettingsList written;
  // The full script path goes into a copy, so the file list shows where the script really is while
  // the project keeps the name as the user entered it.
  written.Assign(params);
  if (scriptMode) written.SetValue("SQLMODIFYFILE", FromSystemPath(ScriptFilePath(project, modifyFile)));
  GetConnectionFiles(target.ModifyDatabaseParameters, written, files);
  GetConnectionDirectories(target.ModifyDatabaseParameters, written, files);
  if (scriptMode) SaveScriptToFile(generator.Script, ScriptFilePath(project, modifyFile));
  const fs::path log =
      generator.SaveToFile(host.LogFolder.empty() ? ProgramOptions().LogFilesDirectory : host.LogFolder, "UpdateDBLog");
  // An empty path means there is no log to list.
  if (!log.empty()) files.push_back(PathForMessage(log));
  HideProgress();

  // With nothing written, the project keeps its previous list of generated files and no window
  // opens. Otherwise the paths are stored as one text joined by semicolons.
  if (!files.empty()) {
    project.SetLastGeneratedFiles(JoinStrings(files, ";"));
    host.Windows->ShowGeneratedFiles(files, versionNumber);
  }
  return altered ? TVELUpdateRunResult::Done : TVELUpdateRunResult::Failed;
}

// Clears flags and sets none, so the caller has to select everything first. Objects that are not
// database objects keep their flag, and a schema of blanks counts as no schema, which
// withoutSchema alone decides.
void DeselectExcludedSchemas(TVELDataDictionary& model, const TStringList& schemas, bool withoutSchema) {
  for (TVELNamedObject* object : model) {
    auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object);
    if (databaseObject == nullptr) continue;
    const std::string_view schema = TrimView(databaseObject->Schema);
    if (schema.empty()) {
      if (withoutSchema) object->Selected = false;
      continue;
    }
    for (const std::string& excluded : schemas)
      if (SameText(excluded, schema)) object->Selected = false;
  }
}

}  // namespace

// The same status reads differently by direction. An object found on the left side alone is in the
// model but not in the database: update model would delete it, a database run would create it.
// Values outside the three cases give an empty text.
std::string UpdateRunActionText(bool updateModel, int status) {
  switch (static_cast<TVELDifferenceStatus>(status)) {
    case TVELDifferenceStatus::LeftOnly:
      return updateModel ? "Delete from model" : "Create in database";
    case TVELDifferenceStatus::Changed:
      return updateModel ? "Update in model" : "Alter in database";
    case TVELDifferenceStatus::RightOnly:
      return updateModel ? "Add to model" : "Drop from database";
    default:
      return {};
  }
}

void ApplyObjectFiltering(const TVELDataDictionary& active, TVELDataDictionary& left, TVELDataDictionary& right,
                          const TVELStringMappingList& mapping, const TVELSettingsList& options) {
  // The starting point for each filter: the branches below copy or clear flags, and an unknown or
  // empty OBJECTFILTERING leaves everything selected.
  left.SelectAllObjects();
  right.SelectAllObjects();
  const std::string filtering = options.GetValue("OBJECTFILTERING");
  if (filtering == "Select individual objects") {
    // Objects without a counterpart in the active model are not touched and stay selected, so a
    // table that exists in the database alone still shows up in the comparison.
    for (const TVELNamedObject* object : active) {
      const int32_t id = object->ID;
      if (TVELNamedObject* match = left.FindByID(id)) match->Selected = object->Selected;
      if (TVELNamedObject* match = right.FindByID(id)) match->Selected = object->Selected;
    }
    return;
  }
  if (filtering != "Select schemas") return;
  TStringList parts;
  SplitString(options.GetValue("SCHEMASTOEXCLUDE"), parts, ",");
  TStringList modelSchemas;
  TStringList databaseSchemas;
  for (const std::string& part : parts) {
    const std::string schema(TrimView(part));
    // Blank parts are dropped, so "sales,,hr" gives two schemas. An empty name must not get into
    // the lists, as objects without a schema have their own option.
    if (schema.empty()) continue;
    modelSchemas.push_back(schema);
    // The right side is filtered by its own names: with sales mapped to dbo, excluding "sales, hr"
    // clears sales and hr on the left and dbo and hr on the right. A schema without a mapping
    // keeps its name.
    const std::string mapped = mapping.GetRightIgnoreCase(schema);
    databaseSchemas.push_back(mapped.empty() ? schema : mapped);
  }
  const bool withoutSchema = TextToBool(options.GetValue("EXCLUDEOBJECTSWITHOUTSCHEMANAME"));
  if (modelSchemas.empty() && !withoutSchema) return;
  DeselectExcludedSchemas(left, modelSchemas, withoutSchema);
  DeselectExcludedSchemas(right, databaseSchemas, withoutSchema);
}

TVELUpdateRunResult CompareAndUpdateModel(TVELProject& project, bool fromScript, const TVELUpdateRunHost& host) {
  TUpdateRunProgress progress;
  TDatabaseComparison c;
  // Runs on every way out, a cancel included. Being declared last, it fires before the working
  // models are freed and the progress is hidden; the other two runs use the same order.
  TScopeExit refresh([&host] {
    if (host.RefreshUserInterface) host.RefreshUserInterface();
  });
  if (!CompareModelWithDatabase(project, true, fromScript, host, c, progress)) return TVELUpdateRunResult::Cancelled;

  WriteUpdateRunActions(c.Differences, true);
  if (!host.Windows->ShowComparisonResults(c.Differences, c.RightName, kModelSideName, "Update data model...",
                                           project.DataDictionary.DatabaseSettings.get()))
    return TVELUpdateRunResult::Cancelled;
  // With nothing selected the run stops before the option window and the archiving; otherwise the
  // confirmation names this number.
  const int selected = c.Differences.CountSelected();
  if (selected == 0) {
    ShowInfo("No objects to update selected. Data model will not be updated.");
    return TVELUpdateRunResult::Cancelled;
  }
  if (!host.Windows->ShowUpdateModelOptions()) return TVELUpdateRunResult::Cancelled;
  if (!Confirm(Fmt("You are about to add, delete or update %d object(s) in your data model. Continue?", selected)))
    return TVELUpdateRunResult::Cancelled;

  const TVELSettingsList& alter = project.Settings.AltModel_Options;
  bool maintainRelationships = TextToBool(alter.GetValue("MAINTAINRELATIONSHIPS"));
  // A database without relationships would make all those of the model look deleted. The question
  // stands last in the condition, so it is asked only if the option is off, the model has
  // relationships and the database has none. A yes holds for this run and is not stored.
  if (!maintainRelationships && UpdateRunHasRelationships(project.DataDictionary) && !UpdateRunHasRelationships(*c.Database) &&
      Confirm("You have no relationships defined in your database, but do have relationships in your model. Keep "
              "relationships in your model?"))
    maintainRelationships = true;

  // Comes after the last question, so a cancelled run leaves no archived version behind, and
  // before the merge, so the version holds the old model.
  if (!project.IsRepositoryProject()) {
    progress.Show("Updating data model. Archiving current data model...");
    project.ArchiveCurrentModel(0, "Archived model before update " + RunDateText(),
                                "This version has been archived automatically before updating the model from the "
                                "database.");
  }

  progress.Show("Updating data model for selected objects. Please wait...");
  // The merge works on a copy: if it throws, the project's model has not been touched, since it is
  // replaced only by the reload below.
  TUpdateRunModel merged;
  merged->Assign(project.DataDictionary);
  {
    TVELDDMerger merger;
    merger.KeepModelProperties = true;
    merger.KeepDomains = true;
    merger.KeepPreservedSections = true;
    // Set from the option or from the answer above; the merger then leaves the relationships out.
    merger.SkipRelationships = maintainRelationships;
    if (TextToBool(alter.GetValue("LABELNEWOBJECTS"))) merger.NewObjectsLabel = alter.GetValue("LABELFORNEWOBJECTS");
    if (TextToBool(alter.GetValue("LABELCHANGEDOBJECTS")))
      merger.ChangedObjectsLabel = alter.GetValue("LABELFORCHANGEDOBJECTS");
    merger.SchemaRenames.Assign(c.Mapping);
    merger.Target = merged.Model.get();
    merger.Source = c.Database.Model.get();
    merger.ApplyDifferences(c.Differences);
  }

  progress.Show("Refreshing data dictionary and diagram(s). Please wait...");
  {
    // Fires at the end of this block, also when a reload throws, because the undo list may already
    // refer to objects that are gone.
    const TScopeExit clearUndo([] { ClearUndoAfterReload(); });
    // The first reload brings the merged model into the project. Only then can the main diagram
    // receive shapes for the new objects, and the layout is given just the added identifiers, so
    // that shapes placed earlier are not part of it. The second reload passes the project's own
    // model, now with those shapes in its diagrams.
    host.ReloadActiveProject(*merged);
    merged->Clear();
    std::vector<int32_t> added;
    if (TVELDiagram* main = project.Diagrams.GetMainDiagram()) {
      project.AddMissingShapes(main, added);
      project.RefreshAllDiagrams();
      AutoLayoutObjectsByID(*main, static_cast<int>(TVELLayoutMethod::Linear), added);
    }
    host.ReloadActiveProject(project.DataDictionary);
    // Fetched again, because the reload rebuilds the diagrams and the earlier pointer may no
    // longer hold.
    if (TVELDiagram* main = project.Diagrams.GetMainDiagram()) project.Diagrams.SetActiveDiagram(main);
  }
  HideProgress();
  ShowInfo("Your data model has been updated.");
  return TVELUpdateRunResult::Done;
}

TVELUpdateRunResult CompareAndUpdateDatabase(TVELProject& project, bool fromScript, const TVELUpdateRunHost& host) {
  TUpdateRunProgress progress;
  TDatabaseComparison c;
  TScopeExit refresh([&host] {
    if (host.RefreshUserInterface) host.RefreshUserInterface();
  });
  if (!CompareModelWithDatabase(project, false, fromScript, host, c, progress)) return TVELUpdateRunResult::Cancelled;

  WriteUpdateRunActions(c.Differences, false);
  // The settings come from the copy and not from the project, as the copy may have been converted
  // to the database's target.
  if (!host.Windows->ShowComparisonResults(c.Differences, c.RightName, kModelSideName, kAlterCaption,
                                           c.Copy->DatabaseSettings.get()))
    return TVELUpdateRunResult::Cancelled;
  if (!host.Windows->ShowAlterDatabaseOptions()) return TVELUpdateRunResult::Cancelled;
  // Read after the alter window, which fills this list. A script file that cannot be prepared ends
  // the run here, before anything is archived or generated; a live alteration has no file to
  // prepare.
  const std::string modifyFile = project.Settings.AltDB_DBParams.GetValue("SQLMODIFYFILE");
  if (!modifyFile.empty() && !PrepareOutputFile(ScriptFilePath(project, modifyFile)))
    return TVELUpdateRunResult::Cancelled;
  // The alter reads the two models as the comparison read them.
  AlignComparedSpellings(*c.Copy, *c.Database);
  // The copy is the new state and the database the old one. The mapping is passed to rename
  // schemas in the script, and true lets the project's key names follow renamed tables.
  return RunAlterRoad(project, *c.Copy, *c.Database, c.Differences, &c.Mapping, true, host, progress);
}

TVELUpdateRunResult CompareVersionsAndUpdateDatabase(TVELProject& project, const TVELUpdateRunHost& host) {
  TUpdateRunProgress progress;
  TVELStringMappingList mapping;
  TUpdateRunModel from;
  TUpdateRunModel to;
  TVELDifferences differences;
  TScopeExit refresh([&host] {
    if (host.RefreshUserInterface) host.RefreshUserInterface();
  });
  if (!host.Windows->ShowCompareOptions(TVELUpdateRunMode::CompareVersions, false))
    return TVELUpdateRunResult::Cancelled;
  const TVELSettingsList& params = project.Settings.CompVer_DBParams;
  TVELSettingsList& options = project.Settings.CompVer_Options;
  const bool ignoreCase = TextToBool(options.GetValue("DONOTUSECASE"));
  // An empty number stands for the current model, as the label below shows. An empty TOVERSION
  // also tells RunAlterRoad that the new side is the project's own model, so its key names follow
  // renamed tables; an archived version must not do that to the project.
  const std::string fromNumber = params.GetValue("FROMVERSION");
  const std::string toNumber = params.GetValue("TOVERSION");

  progress.Show("Loading old version(s) of the data model. Please wait...");
  project.LoadVersionInto(fromNumber, *from);
  project.LoadVersionInto(toNumber, *to);
  const std::string targetId = params.GetValue("DBID");
  // With a blank DBID each version keeps the target it was saved with; otherwise each one with a
  // different target is converted.
  if (!IsBlankText(targetId)) {
    for (TVELDataDictionary* model : {from.Model.get(), to.Model.get()})
      if (UpdateRunTargetsDiffer(*model, targetId)) ConvertUpdateRunModel(*model, targetId);
  }

  progress.Show("Comparing database objects...");
  for (TVELDataDictionary* model : {to.Model.get(), from.Model.get()})
    ApplyGenerationDirectives(*model, options.GetValue("GENERATIONDIRECTIVE"));
  ParseStringMappings(options.GetValue("SCHEMAMAPPINGS"), mapping);
  AddUnsupportedFeatureOptions(options, *to->DatabaseSettings);
  // Two versions of one model: a renamed object keeps its identifier and
  // stays itself, so the script renames it instead of dropping it.
  MatchVersionIDs(*to, *from, &mapping);
  // The "to" version is the left side and "from" the right, so an object found only in "to" is
  // listed as "Create in database" and one found only in "from" as "Drop from database". Swapping
  // them would turn the script round.
  ApplyObjectFiltering(project.DataDictionary, *to, *from, mapping, options);
  TVELTemplateDDLSource statements;
  CompareDictionaries(to.Model.get(), from.Model.get(), differences, &options, &mapping,
                      options.GetValue("COMPARISONRULES"), ignoreCase, false, true, &statements);
  HideProgress();

  const auto sideName = [&project](const std::string& number) {
    return number.empty() ? std::string(kCurrentModelVersionName) : project.GetVersionLabelOf(number);
  };
  WriteUpdateRunActions(differences, false);
  // The window takes the name of the right side first, hence "from" before "to".
  if (!host.Windows->ShowComparisonResults(differences, sideName(fromNumber), sideName(toNumber), kAlterCaption,
                                           to->DatabaseSettings.get()))
    return TVELUpdateRunResult::Cancelled;
  if (!host.Windows->ShowAlterDatabaseOptions()) return TVELUpdateRunResult::Cancelled;
  // The archived-models road writes its script without asking and keeps the
  // versions' own schema names.
  return RunAlterRoad(project, *to, *from, differences, nullptr, toNumber.empty(), host, progress);
}

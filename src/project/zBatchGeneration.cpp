#include "project/zBatchGeneration.h"

#include <cstdio>
#include <exception>

#include "model/zDataDictionary.h"
#include "model/zPackages.h"
#include "project/zCommandLine.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace {

void WriteErrorLine(const std::string& text) {
  const std::string line = std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// The application context's catalogue for the length of the run.
class TBatchTargetsScope {
public:
  TBatchTargetsScope() : previous_(AppContext().TargetDatabases) { AppContext().TargetDatabases = &targets_; }
  ~TBatchTargetsScope() { AppContext().TargetDatabases = previous_; }
  TBatchTargetsScope(const TBatchTargetsScope&) = delete;
  TBatchTargetsScope& operator=(const TBatchTargetsScope&) = delete;

private:
  TTargetDatabases* previous_;
  TTargetDatabases targets_;
};

int GenerateProjectFile(const std::filesystem::path& fileName) {
  const TVELMessageEvent toStderr = [](TVELObject*, TVELMessageKind kind, const std::string& text,
                                       TVELNamedObject* object) { WriteErrorLine(MessageLine(kind, text, object)); };
  TBatchTargetsScope targets;
  TVELProjects projects;
  TVELProject* project = projects.NewProject();
  // A package copies this handler when it is loaded with the project.
  project->DataDictionary.Packages->OnMessage = toStderr;
  project->Open(fileName);
  PrepareOpenedProject(*project, toStderr, [] { return false; });

  TVELGenerationHost host;
  host.Batch = true;
  host.OnMessage = toStderr;
  bool logLost = false;
  host.OnLogNotWritten = [&logLost] { logLost = true; };
  std::string archived;
  if (GenerateDatabase(*project, host, &archived) != TVELGenerationResult::Generated) return kBatchFailed;
  // The archived version and the list of generated files live in the project
  // file; closing without saving would lose them.
  if (!archived.empty() && !project->Save()) {
    ShowError(Fmt("\"%s\" not saved.", PathForMessage(project->FileName())));
    return kBatchFailed;
  }
  // The scripts were written, but a file that could not be written fails the
  // run, the log among them.
  return logLost ? kBatchFailed : kBatchSucceeded;
}

}  // namespace

std::string MessageLine(TVELMessageKind kind, const std::string& text, const TVELNamedObject* object) {
  std::string line = MessageKindName(kind) + ": ";
  if (object != nullptr) line += object->GetDisplayName() + ": ";
  return line + text;
}

void PrepareOpenedProject(TVELProject& project, const TVELMessageEvent& onMessage,
                          const std::function<bool()>& askDeleteLinked) {
  TVELDataDictionary& model = project.DataDictionary;
  if (TVELDiagram* main = project.Diagrams.GetMainDiagram()) {
    // The call lists the entities and relationships that got a shape, not
    // the text areas: those without one are noted first.
    TVELObjectRefs areas;
    model.GetTextAreas(areas);
    std::vector<int32_t> added;
    for (int i = 0; i < areas.Count(); ++i)
      if (areas.GetObject(i)->DiagramShapes.empty()) added.push_back(areas.GetObject(i)->ID);
    project.AddMissingShapes(main, added);
    TVELOpenedModel::ReportAddedShapes(model, added, onMessage);
  }
  if (model.Packages) {
    TVELPackages& packages = *model.Packages;
    const TVELMessageEvent savedMessage = packages.OnMessage;
    const TVELConfirmEvent savedConfirm = packages.OnConfirmDelete;
    packages.OnMessage = onMessage;
    packages.OnConfirmDelete = [&](TVELObject*, bool& confirm) { confirm = askDeleteLinked && askDeleteLinked(); };
    TScopeExit restore([&] {
      packages.OnMessage = savedMessage;
      packages.OnConfirmDelete = savedConfirm;
    });
    packages.SynchronizeModel(nullptr, nullptr);
  }
  const TVELMessageEvent savedMessage = model.OnMessage;
  model.OnMessage = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    if (onMessage) onMessage(sender, kind, text, object);
  };
  TScopeExit restore([&] { model.OnMessage = savedMessage; });
  model.ValidateForTarget();
  project.OpenedModel.ReportChanges(model, onMessage);
  project.OpenedModel.Clear();
}

int RunBatchCommandLine(const std::vector<std::string>& arguments) {
  TVELHeadlessPrompter prompter;
  prompter.ConfirmAnswer = false;
  prompter.Echo = true;
  TVELPrompterScope prompterScope(prompter);
  if (AppContext().AppRegistryKey.empty()) AppContext().SetApplicationValues();

  const TCommandLineDecision decision = ProcessCommandLine(arguments);
  if (decision.Action != TCommandLineAction::Generate) {
    WriteErrorLine(decision.Action == TCommandLineAction::Error ? decision.ErrorText : kNoValidFileMessage);
    return kBatchCommandLineError;
  }

  ReadApplicationOptions();
  if (!CheckDefinitionsFolder()) return kBatchFailed;
  CreateApplicationDataFolders();
  RemoveAbandonedProjectWorkingFiles();
  CheckOptionFolders();
  int status = kBatchFailed;
  try {
    status = GenerateProjectFile(decision.FileName);
  } catch (const std::exception& error) {
    ShowError(error.what());
    status = kBatchFailed;
  }
  WriteApplicationOptions();
  return status;
}

// The report run and the layout dialog's launcher: a report of the active
// project's model with a picture (and for HTML an image map) of each chosen
// diagram, and a new layout tried and applied on the active diagram.
#include <QCoreApplication>

#include <algorithm>
#include <system_error>

#include "dbaccess/zImportFixups.h"
#include "diagram/dgImageExport.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "diagram/zImageMap.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/controls/zDialogs.h"
#include "ui/dialogs/frmAutoLayout.h"
#include "ui/dialogs/frmReport.h"
#include "ui/dialogs/frmResizeBitmap.h"
#include "ui/dialogs/zReportSetup.h"
#include "ui/dialogs/zTextWindows.h"
#include "ui/main/main.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace fs = std::filesystem;
using namespace ReportKeys;

namespace {

constexpr const char* kReportProgress = "Generating report. For large models this may take a few minutes. Please wait...";
constexpr const char* kReportImageExtension = ".PNG";

// The entities and relationships shown on the diagram become the report's
// object selections, as a report of the active diagram's objects reads them.
void SelectActiveDiagramObjects(const TVELDiagram& diagram, TVELReportLists& lists) {
  TVELObjectRefs objects;
  diagram.GetModelObjects(objects);
  for (int i = 0; i < objects.Count(); ++i) {
    TVELNamedObject* object = objects.GetObject(i);
    if (auto* entity = dynamic_cast<TVELEntity*>(object))
      lists.ObjectSelections[rosTables].push_back(entity->GetNonQuotedQualifiedName());
    else if (auto* relationship = dynamic_cast<TVELRelationship*>(object))
      lists.ObjectSelections[rosRelationships].push_back(relationship->GetNonQuotedQualifiedName());
  }
}

void OfferReport(const TVELSettingsList& settings) {
  const std::string type = UpperCase(settings.GetValue(OUTPUTTYPE));
  if (type == "HTML") {
    const std::string folder = settings.GetValue(OUTPUTPATHHTML);
    const fs::path index = fs::path(AddTrailingBackslash(folder)) / "index.html";
    const std::string text = Fmt("Report generated. You can find the generated file(s) in directory \"%s", folder);
    std::error_code ec;
    if (!fs::exists(index, ec)) {
      ShowInfo(text + "\".");
      return;
    }
    if (Confirm(text + "\". Do you want to view the report now?")) ShowWrittenFile(index, "The report");
    return;
  }
  if (!Confirm("Report generated. Do you want to view the report now?")) return;
  const fs::path file(settings.GetValue(type == "RTF" ? OUTPUTFILERTF : OUTPUTPATHPDF));
  if (OpenWithShell(file.parent_path(), file) > 32) return;
  ShowInfo(Fmt("No application found that can open files with a \"%s\" extension. Varlo will now use the internal "
               "viewer.",
               file.extension().string()));
  ShowFileInTextViewer(file);
}

// The last run's choices of a target, kept beside the program's data so
// that the next report of the target starts from them. One file a target:
// the property lists are the target's own.
fs::path LastReportChoicesFile(const std::string& targetId) {
  return GetApplicationDataFolder() / ("LastReport_" + targetId + ".vrt");
}

// The dialog opens on the last run's choices. The main diagram is pictured
// unless this project's diagrams were all taken out last time: a first run,
// or one whose list names only another project's diagrams, gets it.
// A file that cannot be read is named in the returned warning.
std::string PrepareReportChoices(TVELReportGenerator& generator, const TVELProject& project) {
  std::string warning;
  bool loaded = false;
  std::error_code ec;
  const fs::path last = LastReportChoicesFile(project.DataDictionary.GetTargetDBMSId());
  if (fs::exists(last, ec)) {
    try {
      TReportDialogFields kept;
      LoadTemplate(ReadReportTemplateFile(last), generator, kept);
      loaded = true;
    } catch (const std::exception& e) {
      warning = "The last report's choices were not read from \"" + PathForMessage(last) + "\": " + e.what();
    }
  }
  TVELSettingsList& settings = generator.DocumentSettings;
  TStringList names;
  SplitString(settings.GetValue(ERDIAGRAMNAMES), names, kListSeparator);
  const bool ours = std::any_of(names.begin(), names.end(),
                                [&](const std::string& name) { return project.Diagrams.FindByName(name) != nullptr; });
  if (ours || (loaded && names.empty())) return warning;
  if (const TVELDiagram* main = project.Diagrams.GetMainDiagram()) settings.SetValue(ERDIAGRAMNAMES, main->Name);
  return warning;
}

// Kept as the dialog closed, before the run adds its picture names; a file
// that cannot be written is named in the returned warning.
std::string KeepReportChoices(const TVELReportGenerator& generator, const TVELProject& project) {
  const fs::path last = LastReportChoicesFile(project.DataDictionary.GetTargetDBMSId());
  try {
    std::error_code ec;
    fs::create_directories(last.parent_path(), ec);
    WriteReportTemplateFile(last, generator, TReportDialogFields{});
  } catch (const std::exception& e) {
    return "The report's choices were not kept in \"" + PathForMessage(last) + "\": " + e.what();
  }
  return {};
}

}  // namespace

fs::path TFormMain::CreateReportDiagramImage(TVELDiagram& diagram, const fs::path& folder, bool askSize,
                                             const TVELSettingsList& documentSettings, std::string_view extension,
                                             int& height, int& width) {
  ShowProgress(kReportProgress);
  TVELProject* project = projects_->ActiveProject;
  const std::string name =
      ReportImageFileName(project != nullptr ? project->FileName() : fs::path(), diagram.Name, extension);
  LimitReportImageSize(ReportImageLimits(documentSettings), diagram.GetUsedWidth(false, true),
                       diagram.GetUsedHeight(false, true), width, height);
  HideProgress();
  if (askSize && !ShowResizeImageDialog(width, height, width, height)) return {};
  ShowProgress("Generating report. Exporting diagram as image...");
  TScopeExit hide([] { HideProgress(); });
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  fs::path file = fs::path(AddTrailingBackslash(folder.string())) / name;
  std::error_code ec;
  if (fs::exists(file, ec) && !fs::remove(file, ec))
    file = GetFreeNumberedFileName(folder, ExtractFileNameWithoutExt(name), extension);
  SaveDiagramImage(diagram, file, width, height, true, false, true, 100);
  return file;
}

void TFormMain::RunReport() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  auto generator = std::make_unique<TVELReportGenerator>();
  auto copy = std::make_unique<TVELDataDictionary>();
  TScopeExit cleanUp([&] {
    copy->Clear();
    HideProgress();
  });
  generator->SetDbId(project->DataDictionary.GetTargetDBMSId());
  const auto warn = [this](const std::string& warning) {
    if (!warning.empty()) AddEngineMessage(nullptr, TVELMessageKind::Warning, warning, nullptr);
  };
  warn(PrepareReportChoices(*generator, *project));
  if (!ShowReportDialog(*generator)) return;
  warn(KeepReportChoices(*generator, *project));
  TVELSettingsList& settings = generator->DocumentSettings;
  settings.SetValue(kReportHTMLTitleKey, generator->TitlePageSettings.GetValue("Title"));
  ShowProgress(kReportProgress);
  TVELDiagram* active = project->GetActiveDiagram();
  if (project->Settings.Rep_Settings.GetValue("OnlyObjectsInActiveDiagram") == "1" && active != nullptr)
    SelectActiveDiagramObjects(*active, generator->ReportLists);

  TStringList names;
  SplitString(settings.GetValue(ERDIAGRAMNAMES), names, kListSeparator);
  const bool html = SameText(settings.GetValue(OUTPUTTYPE), "HTML");
  TStringList pictured, maps, files, heights, widths;
  for (const std::string& name : names) {
    TVELDiagram* diagram = project->Diagrams.FindByName(name);
    if (diagram == nullptr) continue;
    int height = 0;
    int width = 0;
    const fs::path file = CreateReportDiagramImage(*diagram, generator->GetOutputFolder(), names.size() == 1,
                                                   settings, kReportImageExtension, height, width);
    if (file.empty()) return;
    ShowProgress(kReportProgress);
    settings.SetValue(ERDIAGRAMIMAGEFILENAME, file.filename().string());
    settings.SetValue(ERDIAGRAMIMAGEWIDTH, std::to_string(width));
    settings.SetValue(ERDIAGRAMIMAGEHEIGHT, std::to_string(height));
    pictured.push_back(name);
    files.push_back(file.filename().string());
    widths.push_back(std::to_string(width));
    heights.push_back(std::to_string(height));
    if (html) {
      ShowProgress(PadRight("Generating image map for diagram...", ' ', 45));
      maps.push_back(BuildImageMap(*diagram, width, TextToBool(settings.GetValue(INCLUDERELATIONSHIPDETAILS)),
                                   generator->ReportLists.ObjectSelections[rosTables],
                                   settings.GetValue(INCLUDETABLES), height));
      ShowProgress(kReportProgress);
    } else {
      settings.SetValue(ERIMAGEMAP, "");
    }
  }
  // The pages label the n-th picture with the n-th name: a name without a
  // diagram must not stay in the list, or every later heading names the
  // wrong diagram.
  settings.SetValue(ERDIAGRAMNAMES, JoinStrings(pictured, kListSeparator));
  settings.SetValue(ERDIAGRAMIMAGEFILENAMES, JoinStrings(files, kListSeparator));
  settings.SetValue(ERDIAGRAMIMAGEWIDTHS, JoinStrings(widths, kListSeparator));
  settings.SetValue(ERDIAGRAMIMAGEHEIGHTS, JoinStrings(heights, kListSeparator));
  settings.SetValue(ERIMAGEMAPS, JoinStrings(maps, kListSeparator));

  copy->Assign(project->DataDictionary);
  TVELSettingsList options;
  options.SetValue("DONOTUSECOMMENTSINCODE", BoolToDigit(TextToBool(settings.GetValue(IGNORECOMMENTSINCODE))));
  if (project->Settings.Rep_Settings.GetValue("IgnoreIndexesOnKeys") == "1")
    for (const char* key : {"DONOTUSEINDEXESONPK", "DONOTUSEINDEXESONFK", "DONOTUSEINDEXESONAK"})
      options.SetValue(key, "1");
  ApplyGenerationDirectives(*copy, settings.GetValue(GENERATIONDIRECTIVE));
  copy->PrepareForGeneration(&options, AppContext().Relationships);
  generator->GenerateReport(*copy);
  HideProgress();
  OfferReport(settings);
}

void TFormMain::LayoutActiveDiagram() {
  TVELDiagram* diagram = ActiveDiagram();
  if (diagram == nullptr) return;
  if (!ShowAutoLayoutDialog(*diagram)) return;
  // The layout moved every shape outside any action: older actions would
  // put shapes back into a diagram that no longer matches them.
  ClearUndoList();
  diagram->Repaint();
  RefreshUserInterface();
}

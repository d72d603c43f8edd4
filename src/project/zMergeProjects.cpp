/*
 * Reads a second project file, works out how its model and subdiagrams differ from the active
 * project's, and copies chosen subdiagrams across. LoadMergeSource comes first: it fills the other
 * model and the DIAGRAMS text that CompareForMerge and ListMergeDiagrams work on.
 * MergeProjectDiagrams takes its names from Merge_Settings and loads the other model again from
 * the version text, so it needs no result of those steps. What ties the steps together is
 * OriginalID: shape texts refer to objects by number and FindByOriginalID resolves that number, so
 * OriginalID must match the numbers in a text before the text is read.
 */
#include "project/zMergeProjects.h"

#include <system_error>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "diagram/zDiagrams.h"
#include "elements/zObjectTypes.h"
#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zVarloXMLUtils.h"
#include "project/zVersions.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zCommaText.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace fs = std::filesystem;

namespace {

// The kinds that have shapes, in the order their elements are walked.
std::vector<TVELObjectType> MergeShapeKinds() {
  // A kind with an empty shape tag is not drawn and drops out. The fixed order of the kinds makes
  // two shape texts comparable even if their elements were mixed differently.
  std::vector<TVELObjectType> kinds;
  for (int k = 0; k < kObjectTypeCount; ++k)
    if (!ObjectTypeShapeTag(static_cast<TVELObjectType>(k)).empty()) kinds.push_back(static_cast<TVELObjectType>(k));
  return kinds;
}

// Connection shapes stay in name form in ReplaceShapeNamesByIDs, since the lines are drawn by the
// main diagram rule after loading and not read from the text.
bool IsMergeConnectionKind(TVELObjectType type) {
  return type == TVELObjectType::Relationship || type == TVELObjectType::SubCategoryConnection;
}

// Rewrites every shape element of the text kind by kind; rewrite returns the new body.
template <class Rewrite>
std::string RewriteMergeShapes(std::string_view shapes, Rewrite rewrite) {
  // Only elements with a known shape tag reach the result; other text between them is dropped. Two
  // shapes of one kind with another kind's shape between them come out side by side, still in
  // their own order.
  std::string out;
  for (TVELObjectType kind : MergeShapeKinds()) {
    const std::string& tag = ObjectTypeShapeTag(kind);
    ForEachXMLElement(tag, shapes, [&](std::string_view element) {
      out += WrapInXMLTag(tag, rewrite(kind, std::string(element)));
      return true;
    });
  }
  return out;
}

// Makes FindByOriginalID answer to the identifiers the objects have now. The former OriginalID
// values are lost, so call this only when no text written with them is still to be resolved.
void SetMergeOriginalIDs(TVELDataDictionary& model) {
  for (TVELNamedObject* object : model)
    if (object != nullptr) object->OriginalID = object->ID;
}

// The setting holds the names in one string parted by semicolons: "A;B" gives A and B.
TStringList MergeSettingNames(const TVELSettingsList& settings, std::string_view key) {
  TStringList names;
  SplitString(settings.GetValue(key), names, ";");
  return names;
}

// The file system is asked first, so links and different spellings of one path count as the same
// file. If it says no or fails, for example because neither path exists, the normalised paths are
// compared, and if those cannot be formed, the paths as given.
bool IsSameMergeFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  // A successful call clears error, so a failure of the first test is not mistaken for one of this
  // step.
  const fs::path ca = fs::weakly_canonical(a, error);
  if (error) return a == b;
  const fs::path cb = fs::weakly_canonical(b, error);
  if (error) return a == b;
  return ca == cb;
}

// Gives the name shown in the error of LoadMergeSource, or the id when no name is set. The check
// itself compares the ids.
std::string MergeTargetName(const TVELDataDictionary& model) {
  const std::string& name = model.DatabaseSettings->dbmsname;
  return name.empty() ? model.GetTargetDBMSId() : name;
}

// "Add %d subdiagrams (%s) to the active project." or the line for none.
std::string MergeSubdiagramsLine(const TStringList& names, const char* verb, const char* where, const char* none) {
  if (names.empty()) return none;
  return std::string(verb) + " " + std::to_string(names.size()) + " subdiagrams (" + MakeCommaText(names) + ") " +
         where;
}

}  // namespace

// The number is replaced together with its tags, so equal digits elsewhere in the element stay
// untouched. ID 12 of an object named A&B becomes a NAME holding the escaped text A&amp;B. An ID
// that is no number, or that no object answers to, leaves the element as it was.
std::string ReplaceShapeIDsByNames(std::string_view shapes, const TVELDataDictionary& model) {
  return RewriteMergeShapes(shapes, [&](TVELObjectType, std::string element) {
    const std::string raw = ReadRawLeafFromXML("ID", element);
    int32_t id = 0;
    if (!TryStrToInt(raw, id)) return element;
    const TVELNamedObject* object = model.FindByOriginalID(id);
    if (object == nullptr) return element;
    return ReplaceAllIgnoringCase(element, "<ID>" + raw + "</ID>", "<NAME>" + EscapeXML(object->GetName()) + "</NAME>");
  });
}

std::string ReplaceShapeNamesByIDs(std::string_view shapes, const TVELDataDictionary& model) {
  return RewriteMergeShapes(shapes, [&](TVELObjectType kind, std::string element) {
    if (IsMergeConnectionKind(kind)) return element;
    const std::string raw = ReadRawLeafFromXML("NAME", element, "0");
    // The lookup needs the plain, trimmed name, but the replacement below must use raw, because
    // the element still holds the escaped and untrimmed form.
    const std::string name(TrimView(UnescapeXML(raw)));
    if (name.empty()) return element;
    const TVELNamedObject* object = model.FindByTypeAndName(kind, name);
    if (object == nullptr) return element;
    // This writes the current ID, so the text resolves only if OriginalID equals ID in the model
    // at loading time.
    return ReplaceAllIgnoringCase(element, "<NAME>" + raw + "</NAME>", "<ID>" + std::to_string(object->ID) + "</ID>");
  });
}

std::string DiagramShapesByName(std::string_view name, std::string_view diagramsText,
                                const TVELDataDictionary& model) {
  // Shapes are picked by the diagram's identifier, not its name. That identifier counts only
  // within its own DIAGRAMS text, so both lookups must use the same one.
  const std::string diagram = FindDiagramElementByName(name, diagramsText);
  if (diagram.empty()) return {};
  return ReplaceShapeIDsByNames(ExtractDiagramShapes(GetElementId(diagram), diagramsText), model);
}

// Compares the rewritten shape texts as a whole, so a difference in any other leaf of a shape
// makes the diagrams unequal too. A diagram missing on one side gives an empty text and would
// equal one without shapes; ListMergeDiagrams therefore asks only about names present on both
// sides.
bool DiagramsEqual(std::string_view name, std::string_view otherDiagramsText, std::string_view activeDiagramsText,
                   const TVELDataDictionary& otherModel, TVELDataDictionary& activeModel) {
  // Diagrams pair by name; their own identifiers may differ between the projects.
  const std::string other = RemoveElementsFromXML("DIAGRAMID", DiagramShapesByName(name, otherDiagramsText, otherModel));
  // The active text is expected to be freshly saved and so to carry current IDs, while OriginalID
  // may still hold older ones.
  SetMergeOriginalIDs(activeModel);
  return SameText(other,
                  RemoveElementsFromXML("DIAGRAMID", DiagramShapesByName(name, activeDiagramsText, activeModel)));
}

// Expects shapes in name form and their objects already in activeModel. No object may be
// renumbered between setting OriginalID and loading, as both rest on the ID of this moment.
void LoadShapesIntoDiagram(TVELDataDictionary& activeModel, TVELDiagrams& diagrams, TVELDiagram& diagram,
                           std::string_view shapes) {
  // The loader finds objects by the identifier they were read with; objects
  // merged in a moment ago still carry the other file's.
  SetMergeOriginalIDs(activeModel);
  diagrams.LoadShapes(ReplaceShapeNamesByIDs(shapes, activeModel), &diagram, false);
  diagrams.EnforceMainDiagramRule();
}

// Run this after the objects have been merged: names are resolved against the project's own model,
// so a shape whose object was not taken over does not appear. The scratch model serves only to
// turn the other file's identifiers into names.
void MergeProjectDiagrams(TVELProject& project, std::string_view otherText) {
  TVELDataDictionary scratch;
  LoadDictionaryFromVersionText(scratch, otherText);
  const std::string otherDiagrams = ReadRawLeafFromXML("DIAGRAMS", otherText);
  const TVELSettingsList& settings = project.Settings.Merge_Settings;
  TVELDiagrams& diagrams = project.Diagrams;

  for (const std::string& name : MergeSettingNames(settings, "DIAGRAMSTOADD")) {
    // An empty item would otherwise create a diagram nobody asked for.
    if (name.empty()) continue;
    const std::string shapes = DiagramShapesByName(name, otherDiagrams, scratch);
    TVELDiagram* diagram = diagrams.AddDiagram();
    // The shapes were looked up under the name used in the other file; the new diagram may need a
    // different one if that name is already taken here.
    diagram->SetName(diagrams.UniqueName(name, false));
    LoadShapesIntoDiagram(project.DataDictionary, diagrams, *diagram, shapes);
  }
  // An update keeps the diagram object and exchanges its contents. A listed name the active
  // project does not have is passed over, not added.
  for (const std::string& name : MergeSettingNames(settings, "DIAGRAMSTOUPDATE")) {
    TVELDiagram* diagram = diagrams.FindByName(name);
    if (diagram == nullptr) continue;
    const std::string shapes = DiagramShapesByName(name, otherDiagrams, scratch);
    // Deleting a box takes its lines along, so the counts are read anew.
    while (diagram->ConnectorCount() > 0) diagram->GetConnector(diagram->ConnectorCount() - 1)->Delete();
    while (diagram->ControlCount() > 0) diagram->GetControl(diagram->ControlCount() - 1)->Delete();
    LoadShapesIntoDiagram(project.DataDictionary, diagrams, *diagram, shapes);
  }
  for (const std::string& name : MergeSettingNames(settings, "DIAGRAMSTODELETE")) {
    TVELDiagram* diagram = diagrams.FindByName(name);
    // The main diagram holds every entity: a stored list naming it must not take it.
    if (diagram != nullptr && !diagram->IsMainDiagram) diagram->Release();
  }
  scratch.Clear();
}

// The target DBMS is known only after the model is read, so otherModel stays filled when that last
// check throws. Callers must not take a filled model as a sign of success.
TVELMergeSource LoadMergeSource(const fs::path& fileName, const fs::path& activeFile,
                                const TVELDataDictionary& activeModel, TVELDataDictionary& otherModel) {
  std::error_code error;
  if (fileName.empty() || !fs::is_regular_file(fileName, error))
    throw EVELError(Fmt("File \"%s\" does not exist.", fileName));
  if (!activeFile.empty() && IsSameMergeFile(fileName, activeFile))
    throw EVELError(Fmt("File \"%s\" may not be the active project.", fileName));
  // A format that is not a number counts as 0 and is refused like an old one; 60 itself passes.
  if (StrToIntDef(DetectProjectFileFormat(fileName), 0) < 60)
    throw EVELError(
        "Merging projects is only supported for projects saved in V6.0.0 or higher. Please convert/save the other "
        "project first.");
  TVELMergeSource source;
  try {
    // Keeps the objects of a previously chosen file out of the model when the step is repeated.
    otherModel.Clear();
    source.Text = ReadFirstVersionElement(fileName);
    LoadDictionaryFromVersionText(otherModel, source.Text);
    source.DiagramsText = ReadRawLeafFromXML("DIAGRAMS", source.Text);
    // The DIAGRAMS text keeps the file's identifiers. Storing them in OriginalID now lets shapes
    // still be resolved if ID is renumbered later, as when the models are matched.
    SetMergeOriginalIDs(otherModel);
  } catch (const std::exception& e) {
    throw EVELError(Fmt("Error loading project \"%s\". ", fileName) + e.what());
  }
  if (otherModel.GetTargetDBMSId() != activeModel.GetTargetDBMSId())
    throw EVELError(Fmt(
        "Target DBMS of active project (\"%s\") and the other project (\"%s\") are different. The target DBMS of both "
        "projects must be the same.",
        MergeTargetName(activeModel), MergeTargetName(otherModel)));
  return source;
}

// Left is the active model, so LeftOnly means deletion, the one action not ticked by default. The
// result reports differences, not ticks: a list with a single LeftOnly object gives true although
// nothing is selected.
bool PrepareMergeDifferences(TVELDifferences& differences) {
  bool anyDifferent = false;
  for (TVELNamedObject* object : differences) {
    auto* difference = dynamic_cast<TVELDifference*>(object);
    if (difference == nullptr) continue;
    switch (difference->Status) {
      case TVELDifferenceStatus::LeftOnly:
        difference->Selected = false;
        difference->Description = "Delete from project";
        anyDifferent = true;
        break;
      case TVELDifferenceStatus::Changed:
        difference->Selected = true;
        difference->Description = "Update in project";
        anyDifferent = true;
        break;
      case TVELDifferenceStatus::RightOnly:
        difference->Selected = true;
        difference->Description = "Add to project";
        anyDifferent = true;
        break;
      default:
        difference->Selected = false;
        difference->Description.clear();
        break;
    }
  }
  return anyDifferent;
}

// Matching and selecting change a model, so the active one is copied first and stays as it was;
// otherModel is changed in place. Identifiers are matched before the comparison, so that
// corresponding objects can be paired.
bool CompareForMerge(const TVELDataDictionary& activeModel, TVELDataDictionary& otherModel,
                     TVELDifferences& differences) {
  // Results of an earlier comparison go first, so that repeating the step does not add to them.
  differences.FreeAll();
  TVELDataDictionary copy;
  copy.Assign(activeModel);
  MatchDictionaryIDs(copy, otherModel, nullptr);
  copy.SelectAllObjects();
  otherModel.SelectAllObjects();
  TVELSettingsList options;
  CompareDictionaries(&copy, &otherModel, differences, &options, nullptr, "", false, true, false);
  copy.Clear();
  return PrepareMergeDifferences(differences);
}

// With subdiagrams A and B in the active project and b and C in the other, A goes to ToDelete, C
// to ToAdd, and B is compared and lands in Unchanged or ToUpdate.
TVELMergeDiagramLists ListMergeDiagrams(TVELProject& active, std::string_view otherDiagramsText,
                                        const TVELDataDictionary& otherModel) {
  TVELMergeDiagramLists lists;
  // Saved once for the whole loop; the text carries current IDs, which is what DiagramsEqual
  // relies on.
  const std::string activeText = active.Diagrams.SaveToText();
  TStringList otherNames;
  ListDiagramNames(otherNames, otherDiagramsText, true);
  for (int i = 0; i < active.Diagrams.Count(); ++i) {
    const TVELDiagram* diagram = active.Diagrams.Get(i);
    if (diagram->IsMainDiagram) continue;
    const bool inOther =
        std::any_of(otherNames.begin(), otherNames.end(), [&](const std::string& n) { return SameText(n, diagram->Name); });
    if (!inOther)
      lists.ToDelete.push_back(diagram->Name);
    else if (DiagramsEqual(diagram->Name, otherDiagramsText, activeText, otherModel, active.DataDictionary))
      lists.Unchanged.push_back(diagram->Name);
    else
      lists.ToUpdate.push_back(diagram->Name);
  }
  // This search also covers main diagrams, so a subdiagram bearing the name of the active main
  // diagram is not offered for adding.
  for (const std::string& name : otherNames)
    if (active.Diagrams.FindByName(name) == nullptr) lists.ToAdd.push_back(name);
  return lists;
}

std::string MergeSummaryText(std::string_view fileName, TVELDifferences& differences, const TStringList& toAdd,
                             const TStringList& toDelete, const TStringList& toUpdate) {
  // The three counters are read while the lines below are built, so they must be filled first.
  CountSelectedDifferenceStatuses(differences);
  const std::string dashes(46, '-');
  const TStringList lines = {
      "Varlo for Zavuradir project file to merge with:",
      std::string(fileName),
      "",
      dashes,
      "",
      "Database objects to add/delete or update:",
      "",
      Fmt("Add %d objects to the active project.", differences.SelectedRightOnlyCount),
      Fmt("Delete %d objects from the active project.", differences.SelectedLeftOnlyCount),
      Fmt("Update %d objects in the active project.", differences.SelectedChangedCount),
      "",
      dashes,
      "",
      "Subdiagrams to add/delete or update:",
      "",
      MergeSubdiagramsLine(toAdd, "Add", "to the active project.", "No subdiagrams will be added."),
      MergeSubdiagramsLine(toDelete, "Delete", "from the active project.", "No subdiagrams will be deleted."),
      MergeSubdiagramsLine(toUpdate, "Update", "in the active project.", "No subdiagrams will be updated."),
      "",
      dashes,
      "",
      "Archiving current model:",
      "Your current model will be archived prior to merging the projects.",
      "",
      dashes,
      "",
      "Click \"Finish\" to start merging the projects.",
  };
  return JoinStrings(lines, "\r\n");
}

/*
 * Carries an edited copy of the project's labels back into the project. Objects refer to labels by
 * name, so ApplyLabelChanges pairs old and new labels by ID, derives a map of renamed and removed
 * names, rewrites the label list of each object and only then replaces the project's labels. The
 * command variant also drops undo steps that hold the objects changed. The remaining functions
 * filter stale names and measure the label strip.
 */
#include "ui/editors/zLabelChanges.h"

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <optional>

#include "model/zDataDictionary.h"
#include "model/zLabels.h"
#include "model/zNamedObjectsList.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

// The target is emptied first, so source and target must be different lists.
void CopyLabels(const TVELLabels& source, TVELLabels& target) {
  target.FreeAll();
  for (const TVELNamedObject* label : source) {
    if (label == nullptr) continue;
    TVELLabel* copy = target.AddLabel();
    copy->AssignFrom(label, false);
  }
  // Labels added to the target later continue the source's numbering.
  target.LastID = source.LastID;
}

void CheckLabelNames(const TVELLabels& labels) {
  std::set<std::string> seen;
  for (const TVELNamedObject* label : labels) {
    if (label == nullptr) continue;
    const std::string name = label->GetName();
    if (TrimBlanksAndBreaks(name).empty()) throw EVELError("Label name may not be empty.");
    // Names are compared in folded form, the same form that keys the mapping in ApplyLabelChanges.
    if (!seen.insert(FoldedText(name)).second) throw EVELError("Label name \"" + name + "\" is not unique.");
  }
}

bool ApplyLabelChanges(TVELProject& project, const TVELLabels& working, std::vector<TVELNamedObject*>* changed) {
  // Checked before anything is touched, so a refused name leaves the project as it was.
  CheckLabelNames(working);
  // Folded old name -> new name; removals map to nothing.
  std::map<std::string, std::optional<std::string>> mapping;
  for (const TVELNamedObject* label : project.Labels) {
    if (label == nullptr) continue;
    const TVELNamedObject* kept = working.FindByID(label->ID);
    if (kept == nullptr)
      mapping[FoldedText(label->GetName())] = std::nullopt;
    else if (kept->GetName() != label->GetName())
      mapping[FoldedText(label->GetName())] = kept->GetName();
  }

  bool objectsChanged = false;
  if (!mapping.empty()) {
    TVELObjectRefs objects;
    project.DataDictionary.GetAllObjects(objects);
    for (int i = 0; i < objects.Count(); ++i) {
      TStringList& labels = objects.GetObject(i)->Labels;
      // Removals first, then every rename from the names as they were, so
      // a label renamed into a removed one's name keeps only its own objects
      // and two labels that trade names stay apart.
      TStringList result;
      std::set<std::string> present;
      // With A removed and B renamed to A, the list "A,B" becomes "A": the old A is skipped and B
      // turns into A. A list holding just the old A becomes empty.
      for (const std::string& name : labels) {
        auto it = mapping.find(FoldedText(name));
        std::string now = name;
        if (it != mapping.end()) {
          if (!it->second) continue;
          now = *it->second;
        }
        // Two names that end up equal are merged, and the first one's place is kept.
        if (present.insert(FoldedText(now)).second) result.push_back(now);
      }
      if (result != labels) {
        labels = std::move(result);
        objectsChanged = true;
        if (changed != nullptr) changed->push_back(objects.GetObject(i));
      }
    }
  }
  // Comes last because it frees the old labels, whose names the mapping was built from.
  CopyLabels(working, project.Labels);
  return objectsChanged;
}

bool ApplyLabelChangesCommand(TVELUndoList* undo, TVELProject& project, const TVELLabels& working) {
  std::vector<TVELNamedObject*> changed;
  const bool objectsChanged = ApplyLabelChanges(project, working, &changed);
  // The label changes are not recorded as a step of their own; instead, steps holding a changed
  // object are forgotten.
  if (undo != nullptr)
    for (TVELNamedObject* object : changed) undo->ForgetStepsHolding(object);
  return objectsChanged;
}

// Keeps the order of the names given; a name must match the label's current one exactly.
TStringList KeepExistingLabelNames(const TStringList& names, const TVELLabels& labels) {
  TStringList kept;
  for (const std::string& name : names) {
    const TVELNamedObject* label = labels.FindByName(name);
    // A label renamed meanwhile answers to its old name no more.
    if (label != nullptr && label->GetName() == name) kept.push_back(name);
  }
  return kept;
}

TLabelStripSize LabelStripSize(const std::vector<int>& textWidths, int textHeight) {
  // An empty list must return here, since size() - 1 below would wrap around.
  if (textWidths.empty()) return {};
  int width = 0;
  for (int w : textWidths) width += w + 4;
  // Each text gets 4 extra and each gap between two texts 2: widths 10 and 20 give 14 + 24 + 2 =
  // 40.
  width += 2 * static_cast<int>(textWidths.size() - 1);
  return {width, textHeight + 2};
}

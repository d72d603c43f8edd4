/*
 * Runs small edits of shapes, model objects and diagram folders through the value-change helpers.
 * Where the new value is known beforehand, a command pairs the value held now with the wanted one
 * and a setter; where the work is one call, such as a restacking or a folder move, it passes that
 * call as a write. Both go in with kWithUndo, which is false, and the helper's answer becomes the
 * command's result. SyncWithPackagesCommand stands apart: it compares entity texts before and
 * after a callback to find which undo steps to forget.
 */
#include "project/zSmallEditCommands.h"

#include <algorithm>
#include <map>
#include <utility>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"
#include "project/zUndo.h"
#include "diagram/zDiagrams.h"
#include "project/zValueChange.h"
#include "utils/zError.h"

namespace {

// None of these edits is an undo step of its own.
constexpr bool kWithUndo = false;

// The holder says what an edit touches. Here just the shape is set; the label and to-do commands
// set the first member to a model object instead, and the folder commands pass an empty holder.
TVELValueHolder ShapeHolder(TDGObject& shape) { return TVELValueHolder{nullptr, &shape, nullptr}; }

// Callers must spell out T, because the compiler cannot deduce it from a lambda passed as a
// std::function. The setters capture the shape by reference or pointer and do not own it.
template <class T>
bool ChangeShapeValue(TVELUndoList* undo, TDGObject& shape, T oldValue, T newValue,
                      std::function<void(const T&)> set, const char* description) {
  return ChangeValueCommand<T>(undo, {ShapeHolder(shape), std::move(oldValue), std::move(newValue), std::move(set)},
                               description, kWithUndo);
}

// Returns a copy, so the old value stays whole when the setter in SetHiddenAttributesCommand
// clears the box's own list.
std::vector<int32_t> HiddenAttributesOf(const TDGEntityControl& box) {
  return {box.HiddenAttributes.begin(), box.HiddenAttributes.end()};
}

}  // namespace

bool SetAutoSizeCommand(TVELUndoList* undo, TDGControl& box, bool autoSize) {
  return ChangeShapeValue<bool>(undo, box, box.AutoSize, autoSize, [&box](bool on) { box.SetAutoSize(on); },
                                "auto size");
}

bool SetTransparencyCommand(TVELUndoList* undo, const std::vector<TDGControl*>& boxes, bool transparent) {
  // The present state of the boxes is collected before one of them is written. Null entries are
  // skipped, so a list of nothing but nulls reaches the helper as an empty list.
  std::vector<TVELValueChange<bool>> changes;
  for (TDGControl* box : boxes)
    if (box != nullptr)
      changes.push_back({ShapeHolder(*box), box->GetTransparent(), transparent,
                         [box](bool on) { box->SetTransparent(on); }});
  return ChangeValuesCommand<bool>(undo, changes, "transparency", kWithUndo) > 0;
}

bool SetTextAlignmentCommand(TVELUndoList* undo, TDGTextAreaControl& area, uint8_t alignment) {
  return ChangeShapeValue<uint8_t>(undo, area, area.Alignment, alignment,
                                   [&area](uint8_t value) { area.SetAlignment(value); }, "alignment");
}

bool SetWordWrapCommand(TVELUndoList* undo, TDGObject& shape, bool wrap) {
  // The two classes hold word wrap separately, so the shape is tried as one and then the other. A
  // stored value other than 0 counts as on when it is compared with the wanted flag.
  if (auto* area = dynamic_cast<TDGTextAreaControl*>(&shape))
    return ChangeShapeValue<bool>(undo, shape, area->WordWrap != 0, wrap,
                                  [area](bool on) { area->SetWordWrap(on); }, "word wrap");
  if (auto* box = dynamic_cast<TDGGroupBoxControl*>(&shape))
    return ChangeShapeValue<bool>(undo, shape, box->WordWrap != 0, wrap, [box](bool on) { box->SetWordWrap(on); },
                                  "word wrap");
  // Reached for other shapes; the undo list has not been touched by then.
  return false;
}

bool SetPaddingCommand(TVELUndoList* undo, TVELDiagram& diagram, TDGTextAreaControl& area, int32_t padding) {
  // The write goes through SetTextAreasPadding, which needs the diagram as well as the area; the
  // old value is read from this one area.
  return ChangeShapeValue<int32_t>(undo, area, area.Padding, padding,
                                   [&diagram, &area](int32_t value) { SetTextAreasPadding(diagram, &area, value); },
                                   "padding");
}

bool SetCaptionPlaceCommand(TVELUndoList* undo, TDGGroupBoxControl& box, uint8_t position, uint8_t alignment) {
  using TPlace = std::pair<uint8_t, uint8_t>;
  // Position and alignment travel as one pair, so they make one change. Going from (0, 0) to (0,
  // 2) differs in the alignment alone, yet the setter writes both halves.
  return ChangeShapeValue<TPlace>(undo, box, TPlace{box.CaptionPosition, box.Alignment}, TPlace{position, alignment},
                                  [&box](const TPlace& place) {
                                    box.SetCaptionPosition(place.first);
                                    box.SetAlignment(place.second);
                                  },
                                  "caption alignment");
}

bool SetStackingCommand(TVELUndoList* undo, TVELDiagram& diagram, TDGControl& box, bool toFront) {
  // There is no old value to compare here: the restacking is passed as a plain write, and the
  // result rests on what RunValueWrites counts.
  return RunValueWrites(undo, {{ShapeHolder(box), [&] { SetShapesZOrder(diagram, &box, toFront); }}},
                        toFront ? "bring to front" : "send to back", kWithUndo) > 0;
}

namespace {

// Builds the change without running it. The line's present Hidden flag is read here, so this must
// be called before the line is written.
TVELValueChange<bool> LineHiddenChange(TDGConnector& line, bool hidden) {
  return {ShapeHolder(line), line.Hidden, hidden, [&line](bool on) {
            // Leaves the selection before the flag is set, so that a hidden line does not stay
            // selected. Showing a line, or hiding one that is on no panel, skips this.
            if (on && line.Panel != nullptr) line.Panel->Selection().Remove(&line);
            line.SetHidden(on);
          }};
}

}  // namespace

bool HideConnectorCommand(TVELUndoList* undo, TDGConnector& line) {
  return ChangeValueCommand<bool>(undo, LineHiddenChange(line, true), "hide relationship", kWithUndo);
}

bool SetLinesHiddenCommand(TVELUndoList* undo, const std::vector<std::pair<TDGConnector*, bool>>& lines) {
  std::vector<TVELValueChange<bool>> changes;
  // One call can hide some lines and show others, since the flag comes with the line. Null lines
  // are passed over.
  for (const auto& [line, hidden] : lines)
    if (line != nullptr) changes.push_back(LineHiddenChange(*line, hidden));
  return ChangeValuesCommand<bool>(undo, changes, "show/hide relationships", kWithUndo) > 0;
}

bool FitEntityWidthCommand(TVELUndoList* undo, TDGEntityControl& box) {
  // The fitted width is not known beforehand, so the result comes from comparing widths instead of
  // from RunValueWrites. A box 120 wide that is still 120 after FitWidth gives false, though the
  // write ran.
  const int32_t before = box.Width;
  RunValueWrites(undo, {{ShapeHolder(box), [&box] { box.FitWidth(); }}}, "recalculate size", kWithUndo);
  return box.Width != before;
}

bool SetHiddenAttributesCommand(TVELUndoList* undo, TDGEntityControl& box, const std::vector<int32_t>& hidden) {
  return ChangeShapeValue<std::vector<int32_t>>(undo, box, HiddenAttributesOf(box), hidden,
                                                [&box](const std::vector<int32_t>& ids) {
                                                  // The setter replaces the whole list, in the order
                                                  // of ids. Changed and Invalidate follow the last
                                                  // Add, so they run once and see the complete list.
                                                  box.HiddenAttributes.Clear();
                                                  for (int32_t id : ids) box.HiddenAttributes.Add(id);
                                                  box.Changed();
                                                  box.Invalidate();
                                                },
                                                "show/hide attributes");
}

bool ChangeLabelsCommand(TVELUndoList* undo, const std::vector<TVELNamedObject*>& objects, const TStringList& labels,
                         bool add) {
  std::vector<TVELValueChange<TStringList>> changes;
  for (TVELNamedObject* object : objects) {
    if (object == nullptr) continue;
    const TStringList before = object->Labels;
    // The model's own rules (no doubles, the spelling kept) decide the new list.
    TStringList after;
    {
      // A trial on the object itself: the labels are edited, the outcome is copied and the old
      // list is put back. With "A" held and "B" added, after becomes A, B while the object returns
      // to A, so the command below still finds the old value in place. An object listed twice
      // therefore starts both trials from the same labels.
      const TStringList kept = object->Labels;
      for (const std::string& label : labels) {
        if (add) object->AddLabel(label);
        else object->RemoveLabel(label);
      }
      after = object->Labels;
      object->Labels = kept;
    }
    changes.push_back({TVELValueHolder{object, nullptr, nullptr}, before, after,
                       [object](const TStringList& value) { object->Labels = value; }});
  }
  return ChangeValuesCommand<TStringList>(undo, changes, add ? "add labels" : "delete labels", kWithUndo) > 0;
}

bool SetToDoCommand(TVELUndoList* undo, TVELNamedObject& object, const std::string& toDo) {
  return ChangeValueCommand<std::string>(undo, {TVELValueHolder{&object, nullptr, nullptr}, object.ToDo, toDo,
                                                [&object](const std::string& text) { object.ToDo = text; }},
                                         "edit to-do", kWithUndo);
}

bool AddDiagramFolderCommand(TVELUndoList* undo, TVELDiagrams& diagrams, const std::string& name) {
  if (name.empty()) return false;
  // Checked before the write is run, so a name already taken raises with no folder added and no
  // step forgotten.
  if (!diagrams.IsFolderNameFree(name)) throw EVELError("Folder name is not unique.");
  return RunValueWrites(undo, {{{}, [&] { diagrams.AddFolder(name); }}}, "add diagram folder", kWithUndo) > 0;
}

bool RenameDiagramFolderCommand(TVELUndoList* undo, TVELDiagrams& diagrams, const std::string& oldName,
                                const std::string& newName) {
  // Renaming to the same name counts as no change and returns before RunValueWrites.
  if (oldName.empty() || newName.empty() || oldName == newName) return false;
  return RunValueWrites(undo, {{{}, [&] { diagrams.RenameFolder(oldName, newName); }}}, "rename diagram folder",
                        kWithUndo) > 0;
}

bool DeleteDiagramFolderCommand(TVELUndoList* undo, TVELDiagrams& diagrams, const std::string& name) {
  if (name.empty()) return false;
  return RunValueWrites(undo, {{{}, [&] { diagrams.DeleteFolder(name); }}}, "delete diagram folder", kWithUndo) > 0;
}

bool MoveDiagramInBrowserCommand(TVELUndoList* undo, TVELDiagrams& diagrams, TVELDiagram* moved, TVELDiagram* target,
                                 const std::string& movedFolder, const std::string& targetFolder) {
  // Null pointers pass this test, because a folder is given by its name and has no diagram.
  if ((moved != nullptr && moved->IsMainDiagram) || (target != nullptr && target->IsMainDiagram)) return false;
  return RunValueWrites(undo, {{{}, [&] { diagrams.MoveDiagram(moved, target, movedFolder, targetFolder); }}},
                        "move diagram", kWithUndo) > 0;
}

void SyncWithPackagesCommand(TVELUndoList* undo, TVELDataDictionary& model, const std::function<void()>& sync) {
  // Without an undo list there are no steps to forget, so the entity texts need not be built.
  if (undo == nullptr) {
    sync();
    return;
  }
  // The full text of the entities by identifier, taken before the sync because the callback does
  // not report what it changes.
  std::map<int32_t, std::string> before;
  for (TVELNamedObject* object : model)
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) before.emplace(entity->ID, entity->ToXML(""));
  auto forgetChanged = [&] {
    for (TVELNamedObject* object : model)
      if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
        const auto kept = before.find(entity->ID);
        // An entity that is not in the map appeared during the sync and is treated as changed. For
        // the rest, a difference in the text decides.
        if (kept == before.end() || kept->second != entity->ToXML("")) undo->ForgetStepsHolding(entity);
      }
  };
  try {
    sync();
  } catch (...) {
    // Entities changed before the failure keep their new state, so their steps have to go before
    // the exception travels on.
    forgetChanged();
    throw;
  }
  forgetChanged();
}

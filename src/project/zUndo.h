#pragma once
// The undo list of the program: the 30 most recent editing commands, each an
// action holding the old state of what it changed. Commands open an action,
// record each object just before they change it and close the action with a
// description; undo puts back the newest action's records and drops it.
//
// Records name objects by identifier, never by pointer: by the time an action
// is undone, a later action's undo may have re-created the object it names.
// Model objects are found in the bound container, diagrams and shapes in the
// diagrams of the project the caller passes in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zIntegersList.h"
#include "elements/zObjectTypes.h"
#include "utils/zGraphicUtils.h"

class TVELDataDictionary;
class TVELDiagram;
class TVELDiagrams;
class TVELProject;
class TVELNamedObject;
class TVELObject;
class TDGObject;
class TDGConnector;
class TDGSelection;

// What a record restores.
enum class TVELUndoKind : uint8_t {
  Created = 0,
  Modified = 1,
  Deleted = 2,
  Brush = 3,
  Font = 4,
  Pen = 5,
  AttributeColors = 6,
  Moved = 7,
  Renamed = 8,
  SchemaChanged = 9,
};

// One record: the state of one model object, shape or diagram before a change.
class TVELUndoObject {
public:
  TVELUndoKind Kind = TVELUndoKind::Created;
  // A shape's record.
  bool OnDiagram = false;
  // The model object's kind (for a shape: of the object it shows); Diagram
  // for a diagram's record.
  TVELObjectType ObjectType = TVELObjectType::None;
  // The model object's identifier (for a shape: of the object it shows; for a
  // diagram: its own).
  int32_t ObjectID = -1;
  // A renamed constraint's entity or relationship.
  int32_t OwnerID = -1;
  // A renamed column constraint's attribute.
  int32_t AttributeID = -1;
  uint8_t ConstraintKind = 0;
  uint8_t ConstraintLevel = 0;
  // The diagram a shape lies on, or the diagram itself.
  int32_t DiagramID = -1;
  // Element text, old name or old schema.
  std::string Text;
  TBrush Brush;
  TFont Font;
  TPen Pen;
  // A deleted model object's place in its container, so that an undo puts it
  // back where it stood and the project reads as before; -1 when unknown.
  int32_t Index = -1;
  // A control's place before a move.
  int32_t Left = 0;
  int32_t Top = 0;
};

// One user action.
class TVELUndoAction {
public:
  std::vector<std::unique_ptr<TVELUndoObject>> ModelRecords;
  std::vector<std::unique_ptr<TVELUndoObject>> DiagramRecords;
  std::string Description;

  TVELUndoAction() = default;
  // Model records first, then diagram records, each list last to first.
  ~TVELUndoAction();
  TVELUndoAction(const TVELUndoAction&) = delete;
  TVELUndoAction& operator=(const TVELUndoAction&) = delete;
};

class TVELUndoList {
public:
  using TNotifyEvent = std::function<void(TVELUndoList* sender)>;

  static constexpr int kMaxActions = 30;

  // An action is open.
  bool Recording = false;
  // Model objects already recorded as modified in the open action.
  TIntegersList RecordedIDs;
  // After an action was undone.
  TNotifyEvent OnUndo;
  // When an action was closed and kept, and when a failed undo emptied the list.
  TNotifyEvent OnChange;
  // The active project's model; not owned; none while no project is open.
  TVELDataDictionary* DataDictionary = nullptr;

  TVELUndoList() = default;
  ~TVELUndoList();
  TVELUndoList(const TVELUndoList&) = delete;
  TVELUndoList& operator=(const TVELUndoList&) = delete;

  int Count() const { return static_cast<int>(actions_.size()); }
  // 0 is the newest; raises EVELListIndexError outside the list.
  TVELUndoAction* GetAction(int index) const;

  // Frees every action, last first; Recording stays and no event fires.
  void Clear();
  // Opens a new newest action (on top of an open one, which then keeps no
  // description); the oldest beyond 30 goes.
  TVELUndoAction* BeginAction();
  // keep false drops the open action as CancelAction does.
  void EndAction(std::string_view description, bool keep);
  void CancelAction();
  // Withdraws an action a command closed already; nothing for one not listed.
  void DeleteAction(TVELUndoAction* action);
  // The action is still in the list.
  bool Holds(const TVELUndoAction* action) const;
  // After a change made without undo to the object (or shape): the newest
  // action whose records would put back a state of it, and every older one,
  // go. Undoing them would silently revert the change, and an older action
  // cannot be undone once a newer one it builds on is gone. A record of its
  // creation is no such state: undoing it removes the object with whatever it
  // has since. A sub-object counts as its top-level model object; a model
  // object outside the container holds no records and goes by its shapes'.
  // True when anything went.
  bool ForgetStepsHolding(TVELObject* object);
  bool ForgetStepsHolding(TDGObject* shape);
  bool ForgetStepsHolding(TVELDiagram* diagram);
  // After a connector drag: the newest action goes when its one diagram
  // record holds exactly the connector's text as it is now.
  void DropUnchangedConnectorAction(TDGObject* connector);

  // Each does nothing unless an action is open, and nothing for none. A model
  // object is a database object the model container owns; other model
  // classes are ignored (but for RecordRenamed).
  void RecordCreated(TVELObject* object);
  void RecordCreated(TDGObject* shape);
  void RecordCreated(TVELDiagram* diagram);
  void RecordDeleted(TVELObject* object);
  void RecordDeleted(TDGObject* shape);
  void RecordDeleted(TVELDiagram* diagram);
  // A model object once per action, with its first state; shapes and
  // diagrams at every call. A text, when given, stands for the element text.
  void RecordModified(TVELObject* object, std::string_view text = {});
  void RecordModified(TDGObject* shape, std::string_view text = {});
  void RecordModified(TVELDiagram* diagram, std::string_view text = {});
  // Any database object, wherever it lives; an empty old name takes the
  // current name (the name template of constraints and relationships).
  void RecordRenamed(TVELObject* object, std::string_view oldName = {});
  void RecordSchemaChange(TVELObject* object, std::string_view oldSchema);
  // Every shape of the selection: controls with their place, connectors
  // with their text, so that an undo gives them back their route too.
  void RecordMoved(const TDGSelection* selection);
  void RecordConnector(TDGObject* connector);
  void RecordBrush(TDGObject* shape);
  void RecordFont(TDGObject* shape);
  void RecordPen(TDGObject* shape);
  void RecordAttributeColors(TDGObject* shape);

  // Puts the newest action's records back and drops the action. Does nothing
  // while an action is open, with the list empty, with no model bound or
  // without a project. When a record cannot be restored the error goes on
  // to the caller and the whole list is emptied (OnChange tells it): the
  // model no longer has the state the older actions describe.
  void UndoLastAction(TVELProject* project);

private:
  TVELUndoObject* AddRecord(bool model, TVELUndoKind kind);
  void RecordModelObject(TVELObject* object, TVELUndoKind kind, std::string_view text);
  TVELUndoObject* RecordShape(TDGObject* shape, TVELUndoKind kind);
  void RecordDiagram(TVELDiagram* diagram, TVELUndoKind kind, std::string_view text);
  void RecordStyle(TDGObject* shape, TVELUndoKind kind);
  TVELUndoAction* Newest() const { return actions_.empty() ? nullptr : actions_.front().get(); }
  bool Accepting() const { return Recording && !actions_.empty(); }
  void RemoveNewest();
  // Drops the action at the index and every older one; fires OnChange.
  bool ForgetFrom(std::size_t index);
  // The action a command holds open is its own business.
  std::size_t FirstClosed() const { return Recording && !actions_.empty() ? 1 : 0; }

  void RestoreModelRecords(const TVELUndoAction& action);
  void RestoreModelRecord(const TVELUndoObject& record);
  void RestoreDeletedObject(const TVELUndoObject& record);
  void RestoreRenamedConstraint(const TVELUndoObject& record);
  static void RestoreDiagramRecords(const TVELUndoAction& action, TVELDiagrams& diagrams);
  void RestoreShapeRecords(const TVELUndoAction& action, TVELDiagrams& diagrams);
  void RestoreShapeRecord(const TVELUndoObject& record, TVELDiagrams& diagrams);

  // Newest first.
  std::vector<std::unique_ptr<TVELUndoAction>> actions_;
};

// What the main window does to undo, shared with the tests: the model's
// name-change, added and change events and the diagrams' shape-change event
// are off while the list undoes its newest action on the project, and back
// afterwards however the undo ends.
void UndoLastActionQuietly(TVELUndoList& list, TVELProject& project);

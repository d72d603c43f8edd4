/*
 * Keeps the undo steps, newest first, and plays the newest one back. BeginAction opens an action,
 * the Record methods add model and diagram records to it, and EndAction closes it or CancelAction
 * drops it; Recording and RecordedIDs carry the state between these calls. Records name objects by
 * identifier and hold old state as text or plain values, so they outlive the objects they
 * describe. UndoLastAction restores model objects, then diagrams, then shapes, as the later ones
 * look up the earlier. The ForgetStepsHolding overloads cut off steps whose old values no longer
 * fit after an edit made without undo.
 */
#include "project/zUndo.h"

#include <algorithm>
#include <utility>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zPropagationSwitch.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

using T = TVELObjectType;

// Parents before what refers to them: a re-created relationship finds its
// entities, a connector its boxes. The first eleven kinds have shapes.
constexpr TVELObjectType kUndoRestoreOrder[] = {
    T::Domain,    T::Entity,    T::SubCategory,  T::TextArea,        T::Groupbox,
    T::Sequence,  T::Procedure, T::View,         T::Relationship,    T::SubCategoryConnection,
    T::Stamp,     T::Rule,      T::Constraint,   T::TableConstraint, T::Diagram,
};
// Covers index 0 (Domain) to 10 (Stamp). RestoreShapeRecords stops there, so moving a kind across
// this border, or adding one before it, changes which shape records are played back.
constexpr int kUndoShapeKindCount = 11;

// A database object the model container itself holds (entity, domain,
// relationship ...): the only objects the model records restore by
// identifier from the container.
TVELDatabaseObject* AsModelObject(TVELObject* object) {
  // Null for a null object, for one that is no database object, and for one owned by something
  // else, such as an attribute, whose owner is its entity.
  auto* database = dynamic_cast<TVELDatabaseObject*>(object);
  if (database == nullptr || dynamic_cast<TVELDataDictionary*>(database->Owner) == nullptr) return nullptr;
  return database;
}

// None appears nowhere in kUndoRestoreOrder, so RestoreShapeRecords does not match a record of
// that type.
TVELObjectType ShownObjectType(const TDGObject& shape) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(shape.ModelObject);
  return database != nullptr ? database->ObjectType : T::None;
}

// One ATTRC element per row colour of the shape, in the shape's order.
std::string AttributeColorsText(const TDGEntityControl& shape) {
  // RestoreAttributeColors reads this format back. A shape without row colours gives an empty
  // text, which on undo means that the colours set since are cleared.
  std::string text;
  for (int i = 0; i < shape.AttrColorCount(); ++i) {
    const TAttrColorSetting* setting = shape.GetAttrColorAt(i);
    text += WrapInXMLTag("ATTRC", ValueToXML("ATTRID", IntToStr(setting->AttributeID)) +
                                      ValueToXML("COLOR", IntToStr(setting->Color)));
  }
  return text;
}

// Every number is read before the shape changes, so a text that does not
// read leaves the shape's colours as they are.
void RestoreAttributeColors(TDGEntityControl& shape, std::string_view text) {
  std::vector<TAttrColorSetting> settings;
  // Carried from one call to the next, so the loop walks through the ATTRC elements one after
  // another.
  long long position = 0;
  std::string element;
  while (GetNextElementFromXML("ATTRC", position, text, element))
    settings.emplace_back(StrToInt(ReadLeafFromXML("ATTRID", element)), StrToInt(ReadLeafFromXML("COLOR", element)));
  // Clearing first also removes colours given to rows that had none when the record was made.
  shape.ClearAttrColors();
  for (const TAttrColorSetting& setting : settings)
    shape.AddAttrColor(setting.AttributeID, std::make_unique<TAttrColorSetting>(setting));
}

// The identifier a recorded element text gives its object back, or why not:
// an object must not come back under an identifier another object holds or
// under one a file could not store.
void CheckRestoredID(const TVELDataDictionary& model, const TVELNamedObject& object, std::string_view text) {
  const std::string stored = ReadLeafFromXML("ID", text);
  int32_t id = 0;
  // The object has read its text by now, so its ID must equal the stored number. A stored "12"
  // passes when the object holds 12; an empty text, "0" or a number above kHighestObjectID raises.
  if (!TryStrToInt(stored, id) || id < 1 || id > kHighestObjectID || id != object.ID)
    throw EVELError(Fmt("The deleted object cannot be restored: its identifier \"%s\" does not read.", stored));
  if (!model.IsIDUnique(id, &object))
    throw EVELError(Fmt("The deleted object cannot be restored: another object has its identifier %d.", id));
}

}  // namespace

// ---------------------------------------------------------------- action

TVELUndoAction::~TVELUndoAction() {
  while (!ModelRecords.empty()) ModelRecords.pop_back();
  while (!DiagramRecords.empty()) DiagramRecords.pop_back();
}

// ---------------------------------------------------------------- list

TVELUndoList::~TVELUndoList() { Clear(); }

// Index 0 is the newest action. The list keeps ownership of what it returns.
TVELUndoAction* TVELUndoList::GetAction(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  return actions_[static_cast<std::size_t>(index)].get();
}

// Does not call OnChange; UndoLastAction does that itself when it clears the list after a failure.
void TVELUndoList::Clear() {
  while (!actions_.empty()) actions_.pop_back();
  RecordedIDs.Clear();
}

// The open action goes to the front and the oldest ones fall off the back beyond kMaxActions.
// RecordedIDs is emptied so that an object recorded in an earlier action can be recorded again in
// this one. The returned pointer belongs to the list and ends with the action.
TVELUndoAction* TVELUndoList::BeginAction() {
  Recording = true;
  RecordedIDs.Clear();
  actions_.insert(actions_.begin(), std::make_unique<TVELUndoAction>());
  TVELUndoAction* action = actions_.front().get();
  while (Count() > kMaxActions) actions_.pop_back();
  return action;
}

void TVELUndoList::EndAction(std::string_view description, bool keep) {
  if (!keep) {
    CancelAction();
    return;
  }
  // With no action open, the newest one is a finished step, and its description must not be
  // overwritten.
  if (!Recording) return;
  // Recording ends before OnChange is called, so a handler finds the action closed;
  // UndoLastAction, for one, refuses to run while recording.
  Recording = false;
  RecordedIDs.Clear();
  if (TVELUndoAction* action = Newest()) action->Description = std::string(description);
  if (OnChange) OnChange(this);
}

void TVELUndoList::CancelAction() {
  // Unless an action is open, the front of the list is a finished step that has to stay.
  if (!Recording || actions_.empty()) return;
  RemoveNewest();
  Recording = false;
}

void TVELUndoList::RemoveNewest() { actions_.erase(actions_.begin()); }

void TVELUndoList::DeleteAction(TVELUndoAction* action) {
  // The pointer is compared and not followed, so one whose action has already left the list simply
  // finds nothing.
  const auto at =
      std::find_if(actions_.begin(), actions_.end(), [&](const auto& listed) { return listed.get() == action; });
  if (at != actions_.end()) actions_.erase(at);
}

bool TVELUndoList::Holds(const TVELUndoAction* action) const {
  return std::any_of(actions_.begin(), actions_.end(), [&](const auto& listed) { return listed.get() == action; });
}

// Removes the action at index together with the older ones behind it. Undo works from the newest
// back, so steps older than a gap would meet a state they do not describe. With five actions and
// index 2, actions 0 and 1 remain.
bool TVELUndoList::ForgetFrom(std::size_t index) {
  if (index >= actions_.size()) return false;
  actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(index), actions_.end());
  if (OnChange) OnChange(this);
  return true;
}

bool TVELUndoList::ForgetStepsHolding(TVELObject* object) {
  TVELObject* top = object;
  // Climbs the owners until it meets an object the model container holds, since model records are
  // made for those. An attribute leads to its entity.
  while (top != nullptr && AsModelObject(top) == nullptr) {
    const TVELNamedObject* named = top->AsNamedObject();
    top = named != nullptr ? named->Owner : nullptr;
  }
  if (top == nullptr) {
    // Text areas, stamps and the like: their state lives in their shapes.
    bool forgot = false;
    // The shape list is copied before the loop. Inside it the call stands before "|| forgot", so
    // the remaining shapes are still tried after one has succeeded.
    if (const TVELNamedObject* named = object != nullptr ? object->AsNamedObject() : nullptr)
      for (TDGObject* shape : std::vector<TDGObject*>(named->DiagramShapes)) forgot = ForgetStepsHolding(shape) || forgot;
    return forgot;
  }
  const int32_t id = AsModelObject(top)->ID;
  // The search runs from newer to older, and the first hit takes the older steps with it, so it
  // can return at once; it must, because ForgetFrom erases the records being walked. Created
  // records are passed over: undoing a creation removes the object and puts no old value back.
  for (std::size_t i = FirstClosed(); i < actions_.size(); ++i)
    for (const auto& record : actions_[i]->ModelRecords)
      if (record->ObjectID == id && record->Kind != TVELUndoKind::Created) return ForgetFrom(i);
  return false;
}

bool TVELUndoList::ForgetStepsHolding(TDGObject* shape) {
  // A shape on no panel belongs to no diagram, so no record could be matched to it.
  if (shape == nullptr || shape->Panel == nullptr) return false;
  const int32_t id = shape->GetModelID();
  const int32_t diagramID = shape->Panel->DiagramID;
  for (std::size_t i = FirstClosed(); i < actions_.size(); ++i)
    for (const auto& record : actions_[i]->DiagramRecords)
      if (record->OnDiagram && record->ObjectID == id && record->DiagramID == diagramID &&
          record->Kind != TVELUndoKind::Created)
        return ForgetFrom(i);
  return false;
}

bool TVELUndoList::ForgetStepsHolding(TVELDiagram* diagram) {
  if (diagram == nullptr) return false;
  // Records of diagrams and of shapes share one list; OnDiagram is what tells them apart.
  for (std::size_t i = FirstClosed(); i < actions_.size(); ++i)
    for (const auto& record : actions_[i]->DiagramRecords)
      if (!record->OnDiagram && record->ObjectType == T::Diagram && record->ObjectID == diagram->DiagramID &&
          record->Kind != TVELUndoKind::Created)
        return ForgetFrom(i);
  return false;
}

void TVELUndoList::DropUnchangedConnectorAction(TDGObject* connector) {
  // The action must be closed before this is called; while recording, nothing is dropped.
  if (dynamic_cast<TDGConnector*>(connector) == nullptr || Recording || actions_.empty()) return;
  const TVELUndoAction& newest = *Newest();
  // RecordConnector stores the connector's text before the change. If the sole diagram record
  // still equals the present text, the step would restore what is already there.
  if (newest.DiagramRecords.size() == 1 && newest.DiagramRecords.front()->Text == connector->GetText())
    RemoveNewest();
}

// ---------------------------------------------------------------- recording

TVELUndoObject* TVELUndoList::AddRecord(bool model, TVELUndoKind kind) {
  // Needs an action at the front, which is why the recording methods test Accepting() before they
  // come here. The records are held by pointer, so the returned address stays good when the list
  // grows.
  TVELUndoAction* action = Newest();
  auto& records = model ? action->ModelRecords : action->DiagramRecords;
  records.push_back(std::make_unique<TVELUndoObject>());
  records.back()->Kind = kind;
  return records.back().get();
}

void TVELUndoList::RecordModelObject(TVELObject* object, TVELUndoKind kind, std::string_view text) {
  TVELDatabaseObject* model = Accepting() ? AsModelObject(object) : nullptr;
  if (model == nullptr) return;
  // The first record of an object in an action holds its state from before the action; a later one
  // would hold a half-way state. If object 7 is recorded as modified twice, the second call ends
  // here.
  if (kind == TVELUndoKind::Modified) {
    if (RecordedIDs.IndexOf(model->ID) >= 0) return;
    RecordedIDs.Add(model->ID);
  }
  TVELUndoObject* record = AddRecord(true, kind);
  record->ObjectType = model->ObjectType;
  record->ObjectID = model->ID;
  // A caller that has already changed the object passes the old text; with an empty one, the state
  // at this moment is taken. A created object needs no text, as undo just deletes it by
  // identifier.
  if (kind != TVELUndoKind::Created) record->Text = text.empty() ? model->ToXML("") : std::string(text);
  // The position must be read while the object is still in the model, so a deletion has to be
  // recorded before it is carried out.
  if (kind == TVELUndoKind::Deleted && DataDictionary != nullptr) record->Index = DataDictionary->IndexOf(model);
}

TVELUndoObject* TVELUndoList::RecordShape(TDGObject* shape, TVELUndoKind kind) {
  if (!Accepting() || shape == nullptr) return nullptr;
  TVELUndoObject* record = AddRecord(false, kind);
  record->OnDiagram = true;
  record->ObjectType = ShownObjectType(*shape);
  record->ObjectID = shape->GetModelID();
  // The shape must still be on its panel, for the diagram's identifier and the control's position
  // both come from there.
  record->DiagramID = shape->Panel->DiagramID;
  if (auto* control = dynamic_cast<TDGControl*>(shape); control && kind == TVELUndoKind::Deleted)
    record->Index = shape->Panel->IndexOfControl(control);
  return record;
}

void TVELUndoList::RecordDiagram(TVELDiagram* diagram, TVELUndoKind kind, std::string_view text) {
  if (!Accepting() || diagram == nullptr) return;
  TVELUndoObject* record = AddRecord(false, kind);
  record->ObjectType = T::Diagram;
  record->ObjectID = diagram->DiagramID;
  record->DiagramID = diagram->DiagramID;
  // The same rule as for model objects: the given text wins, an empty one means the properties as
  // they are now, and a creation stores none.
  if (kind != TVELUndoKind::Created) record->Text = text.empty() ? diagram->SaveProperties() : std::string(text);
}

void TVELUndoList::RecordCreated(TVELObject* object) { RecordModelObject(object, TVELUndoKind::Created, {}); }

void TVELUndoList::RecordCreated(TDGObject* shape) { RecordShape(shape, TVELUndoKind::Created); }

void TVELUndoList::RecordCreated(TVELDiagram* diagram) { RecordDiagram(diagram, TVELUndoKind::Created, {}); }

void TVELUndoList::RecordDeleted(TVELObject* object) { RecordModelObject(object, TVELUndoKind::Deleted, {}); }

void TVELUndoList::RecordDeleted(TDGObject* shape) {
  if (TVELUndoObject* record = RecordShape(shape, TVELUndoKind::Deleted)) record->Text = shape->GetText();
}

void TVELUndoList::RecordDeleted(TVELDiagram* diagram) { RecordDiagram(diagram, TVELUndoKind::Deleted, {}); }

void TVELUndoList::RecordModified(TVELObject* object, std::string_view text) {
  RecordModelObject(object, TVELUndoKind::Modified, text);
}

// Unlike model objects, a shape may be recorded more than once in an action. Shape records are
// played back in reverse, so the oldest state is written last and stays.
void TVELUndoList::RecordModified(TDGObject* shape, std::string_view text) {
  if (TVELUndoObject* record = RecordShape(shape, TVELUndoKind::Modified))
    record->Text = text.empty() ? shape->GetText() : std::string(text);
}

void TVELUndoList::RecordModified(TVELDiagram* diagram, std::string_view text) {
  RecordDiagram(diagram, TVELUndoKind::Modified, text);
}

void TVELUndoList::RecordRenamed(TVELObject* object, std::string_view oldName) {
  // AsModelObject would refuse a constraint, whose owner is an entity, attribute or relationship,
  // so a database object of whatever owner is accepted here.
  auto* database = dynamic_cast<TVELDatabaseObject*>(object);
  if (!Accepting() || database == nullptr) return;
  TVELUndoObject* record = AddRecord(true, TVELUndoKind::Renamed);
  record->ObjectType = database->ObjectType;
  record->ObjectID = database->ID;
  if (auto* constraint = dynamic_cast<TVELConstraint*>(database)) {
    record->ConstraintKind = static_cast<uint8_t>(constraint->Kind);
    record->ConstraintLevel = static_cast<uint8_t>(constraint->Level);
    const TVELNamedObject* owner = constraint->Owner != nullptr ? constraint->Owner->AsNamedObject() : nullptr;
    // A column constraint is found again through two owners: for one on attribute 12 of entity 5,
    // AttributeID is 12 and OwnerID is 5. Other constraints need just their direct owner.
    if (constraint->Level == TVELConstraintLevel::ColumnConstraint && owner != nullptr) {
      record->AttributeID = owner->ID;
      if (const TVELNamedObject* entity = owner->Owner != nullptr ? owner->Owner->AsNamedObject() : nullptr)
        record->OwnerID = entity->ID;
    } else if (owner != nullptr) {
      record->OwnerID = owner->ID;
    }
    // Constraints and relationships are restored with SetNameTemplate, so the template is kept;
    // the other kinds keep their name for SetName.
    record->Text = constraint->NameTemplate;
  } else if (dynamic_cast<TVELRelationship*>(database) != nullptr) {
    record->Text = database->NameTemplate;
  } else {
    record->Text = database->GetName();
  }
  // For calls made after the rename, when the object already carries its new name.
  if (!oldName.empty()) record->Text = std::string(oldName);
}

void TVELUndoList::RecordSchemaChange(TVELObject* object, std::string_view oldSchema) {
  TVELDatabaseObject* model = Accepting() ? AsModelObject(object) : nullptr;
  if (model == nullptr) return;
  TVELUndoObject* record = AddRecord(true, TVELUndoKind::SchemaChanged);
  record->ObjectType = model->ObjectType;
  record->ObjectID = model->ID;
  // An empty old schema is stored as it is and restored as empty; it does not stand for the
  // present schema.
  record->Text = std::string(oldSchema);
}

void TVELUndoList::RecordMoved(const TDGSelection* selection) {
  if (!Accepting() || selection == nullptr) return;
  for (TDGObject* shape : selection->Items()) {
    TVELUndoObject* record = RecordShape(shape, TVELUndoKind::Moved);
    if (record == nullptr) continue;
    // A control needs just its corner to go back. Other shapes, such as connectors, store their
    // whole text instead.
    if (const auto* control = dynamic_cast<const TDGControl*>(shape)) {
      record->Left = control->Left;
      record->Top = control->Top;
    } else {
      record->Text = shape->GetText();
    }
  }
}

void TVELUndoList::RecordConnector(TDGObject* connector) {
  if (dynamic_cast<TDGConnector*>(connector) == nullptr) return;
  // Recorded as Moved: when such a record is undone, a shape that is no control loads its stored
  // text.
  if (TVELUndoObject* record = RecordShape(connector, TVELUndoKind::Moved)) record->Text = connector->GetText();
}

void TVELUndoList::RecordStyle(TDGObject* shape, TVELUndoKind kind) {
  TVELUndoObject* record = RecordShape(shape, kind);
  if (record == nullptr) return;
  // The kind picks the one style value that is stored, and a kind other than Brush or Font stores
  // the pen. A shape that is no control gets a Brush record without its brush, which undo then
  // leaves unapplied.
  if (kind == TVELUndoKind::Brush) {
    if (const auto* control = dynamic_cast<const TDGControl*>(shape)) record->Brush = control->Brush;
  } else if (kind == TVELUndoKind::Font) {
    record->Font = shape->Font;
  } else {
    record->Pen = shape->Pen;
  }
}

void TVELUndoList::RecordBrush(TDGObject* shape) { RecordStyle(shape, TVELUndoKind::Brush); }

void TVELUndoList::RecordFont(TDGObject* shape) { RecordStyle(shape, TVELUndoKind::Font); }

void TVELUndoList::RecordPen(TDGObject* shape) { RecordStyle(shape, TVELUndoKind::Pen); }

void TVELUndoList::RecordAttributeColors(TDGObject* shape) {
  auto* entityShape = dynamic_cast<TDGEntityControl*>(shape);
  if (entityShape == nullptr) return;
  if (TVELUndoObject* record = RecordShape(shape, TVELUndoKind::AttributeColors)) {
    // Set to Entity whatever the shape's model object gave, so that RestoreShapeRecords finds the
    // record in the entity round.
    record->ObjectType = T::Entity;
    record->Text = AttributeColorsText(*entityShape);
  }
}

// ---------------------------------------------------------------- undo

void TVELUndoList::UndoLastAction(TVELProject* project) {
  if (Recording || actions_.empty() || DataDictionary == nullptr || project == nullptr) return;
  const TVELUndoAction& action = *Newest();
  // Re-creating a deleted object first gives it a new number, which moves LastID, so the value is
  // saved before the first record is played.
  const int32_t lastID = DataDictionary->LastID;
  try {
    // Shapes look up their model object and their diagram by identifier, so both must exist again
    // before the shape records run.
    RestoreModelRecords(action);
    RestoreDiagramRecords(action, project->Diagrams);
    RestoreShapeRecords(action, project->Diagrams);
  } catch (...) {
    // Undoing the action again would re-create what it already re-created,
    // and the older actions describe a model that is no longer there.
    Clear();
    if (OnChange) OnChange(this);
    throw;
  }
  // The step leaves the list before OnUndo is called, so a handler sees the next older one as the
  // newest.
  std::unique_ptr<TVELUndoAction> done = std::move(actions_.front());
  actions_.erase(actions_.begin());
  // With LastID at 40, bringing back object 12 can use a higher number for a moment; afterwards 40
  // is set again.
  DataDictionary->LastID = lastID;
  // Never below an identifier in use, whatever a record gave back.
  DataDictionary->UpdateLastID();
  if (OnUndo) OnUndo(this);
}

void TVELUndoList::RestoreModelRecords(const TVELUndoAction& action) {
  // Kinds are taken in the restore order and, within a kind, records from last to first, so later
  // changes are taken back before earlier ones. A kind missing from the order would not be
  // restored.
  for (TVELObjectType type : kUndoRestoreOrder)
    for (auto it = action.ModelRecords.rbegin(); it != action.ModelRecords.rend(); ++it)
      if ((*it)->ObjectType == type) RestoreModelRecord(**it);
}

void TVELUndoList::RestoreModelRecord(const TVELUndoObject& record) {
  TVELDataDictionary& model = *DataDictionary;
  switch (record.Kind) {
    case TVELUndoKind::Created:
      if (record.ObjectID != -1) {
        // The child keeps its foreign-key attributes: the entity's own
        // records, restored before, describe them.
        TPropagationSwitch propagation(model);
        model.DeleteByID(record.ObjectID);
      }
      break;
    case TVELUndoKind::Modified:
      // An object that is no longer in the model is passed over without an error.
      if (TVELNamedObject* object = model.FindByID(record.ObjectID)) object->LoadFromXML(record.Text);
      break;
    case TVELUndoKind::Deleted:
      RestoreDeletedObject(record);
      break;
    case TVELUndoKind::Renamed:
      // Constraints sit inside entities, attributes and relationships, so they are reached through
      // the owner identifiers in the record.
      if (record.ObjectType == T::Constraint || record.ObjectType == T::TableConstraint) {
        RestoreRenamedConstraint(record);
      } else if (TVELNamedObject* object = model.FindByID(record.ObjectID)) {
        if (dynamic_cast<TVELRelationship*>(object) != nullptr) object->SetNameTemplate(record.Text);
        else object->SetName(record.Text);
      }
      break;
    case TVELUndoKind::SchemaChanged:
      if (auto* object = dynamic_cast<TVELDatabaseObject*>(model.FindByID(record.ObjectID)))
        object->Schema = record.Text;
      break;
    default:
      break;
  }
}

void TVELUndoList::RestoreDeletedObject(const TVELUndoObject& record) {
  TVELDataDictionary& model = *DataDictionary;
  // Named and numbered like a new object first; reading the text gives it
  // back its old name and identifier, and LastID comes back at the end.
  TVELNamedObject* object = model.AddObject(record.ObjectType, true);
  try {
    // Reading the body gives the object its old identifier, so the check can run only after it.
    // The move comes last, when the object is known to be acceptable.
    object->ReadXMLBody(record.Text);
    CheckRestoredID(model, *object, record.Text);
    const int index = model.IndexOf(object);
    // Puts the object back at its recorded place: one re-created at index 9 and recorded at 3
    // moves from 9 to 3. If the model is now too short for the recorded index, the object stays
    // where it was added.
    if (record.Index >= 0 && record.Index < model.Count() && index >= 0) model.Move(index, record.Index);
  } catch (...) {
    // Taken out without a cascade: its identifier may be another object's.
    model.Extract(object);
    throw;
  }
}

void TVELUndoList::RestoreRenamedConstraint(const TVELUndoObject& record) {
  TVELNamedObject* owner = DataDictionary->FindByID(record.OwnerID);
  // An owner that is a relationship can mean just its foreign key constraint, so kind and level
  // are not looked at.
  if (auto* relationship = dynamic_cast<TVELRelationship*>(owner)) {
    relationship->FKConstraint->SetNameTemplate(record.Text);
    return;
  }
  auto* entity = dynamic_cast<TVELEntity*>(owner);
  if (entity == nullptr) return;
  const auto kind = static_cast<TVELConstraintKind>(record.ConstraintKind);
  TVELConstraint* constraint = nullptr;
  if (record.ConstraintLevel == static_cast<uint8_t>(TVELConstraintLevel::ColumnConstraint)) {
    auto* attribute = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByID(record.AttributeID));
    if (attribute == nullptr) return;
    // The attribute holds these three constraints as separate members, so the recorded kind
    // chooses between them; another kind leaves the pointer null and nothing is renamed.
    if (kind == TVELConstraintKind::Check) constraint = attribute->CheckConstraint.get();
    else if (kind == TVELConstraintKind::NotNull) constraint = attribute->NotNullConstraint.get();
    else if (kind == TVELConstraintKind::Default) constraint = attribute->DefaultConstraint.get();
  } else {
    constraint = dynamic_cast<TVELConstraint*>(entity->TableConstraints.FindByID(record.ObjectID));
    // The key is no member of the table constraints, yet it is renamed the same way.
    if (constraint == nullptr && kind == TVELConstraintKind::PrimaryKey && entity->PKConstraint->ID == record.ObjectID)
      constraint = entity->PKConstraint.get();
  }
  // Null when the constraint no longer exists or its kind does not fit its level; the name then
  // stays as it is.
  if (constraint != nullptr) constraint->SetNameTemplate(record.Text);
}

void TVELUndoList::RestoreDiagramRecords(const TVELUndoAction& action, TVELDiagrams& diagrams) {
  for (const auto& owned : action.DiagramRecords) {
    const TVELUndoObject& record = *owned;
    // Passes over the shape records, which lie in the same list and are restored afterwards.
    if (record.ObjectType != T::Diagram || record.ObjectID == -1) continue;
    if (record.Kind == TVELUndoKind::Created) {
      if (TVELDiagram* diagram = diagrams.FindByID(record.DiagramID)) diagram->Release();
    } else if (record.Kind == TVELUndoKind::Modified) {
      if (TVELDiagram* diagram = diagrams.FindByID(record.DiagramID)) {
        diagram->LoadProperties(record.Text);
        ApplyDiagramDisplaySettings(*diagram);
      }
    } else if (record.Kind == TVELUndoKind::Deleted) {
      // Read as the file reader does: the stored name and identifier without
      // a rename, which would rewrite the hiding rules of another diagram.
      diagrams.ReadDiagram(record.Text);
    }
  }
}

void TVELUndoList::RestoreShapeRecords(const TVELUndoAction& action, TVELDiagrams& diagrams) {
  // Ends before T::Diagram, so diagram records are not mistaken for shapes. Boxes come before
  // relationships, so connectors find both ends.
  for (int k = 0; k < kUndoShapeKindCount; ++k)
    for (auto it = action.DiagramRecords.rbegin(); it != action.DiagramRecords.rend(); ++it)
      if ((*it)->ObjectType == kUndoRestoreOrder[k] && (*it)->ObjectID != -1) RestoreShapeRecord(**it, diagrams);
}

void TVELUndoList::RestoreShapeRecord(const TVELUndoObject& record, TVELDiagrams& diagrams) {
  TVELDiagram* diagram = diagrams.FindByID(record.DiagramID);
  if (diagram == nullptr) return;
  if (record.Kind == TVELUndoKind::Deleted) {
    // Found again only because the model records were restored first.
    TVELNamedObject* object = DataDictionary->FindByID(record.ObjectID);
    TDGObject* shape = diagrams.CreateShapeIfMissing(object, diagram);
    if (shape == nullptr) return;
    try {
      shape->LoadProperties(record.Text);
    } catch (...) {
      // A shape whose text fails to load is taken off the diagram before the exception goes on, so
      // no half-read shape remains.
      shape->Delete();
      throw;
    }
    // Returns the control to its recorded position among the panel's controls; connectors have no
    // such index.
    if (auto* control = dynamic_cast<TDGControl*>(shape); control && record.Index >= 0)
      diagram->MoveControlTo(control, record.Index);
    if (diagram->IsMainDiagram) {
      // The main diagram's shape stands first among the object's shapes.
      auto& shapes = object->DiagramShapes;
      // The shape is taken out of the list before it is put in front, so it is not listed twice.
      shapes.erase(std::remove(shapes.begin(), shapes.end(), shape), shapes.end());
      shapes.insert(shapes.begin(), shape);
    }
    return;
  }
  TDGObject* shape = diagram->FindObjectByID(record.ObjectID);
  if (shape == nullptr) return;
  auto* control = dynamic_cast<TDGControl*>(shape);
  switch (record.Kind) {
    case TVELUndoKind::Created:
      shape->Delete();
      diagrams.EnforceMainDiagramRule();
      break;
    case TVELUndoKind::Modified:
      shape->LoadProperties(record.Text);
      break;
    case TVELUndoKind::Brush:
      if (control != nullptr) control->SetBrush(record.Brush);
      break;
    case TVELUndoKind::Font:
      if (control != nullptr) control->SetFont(record.Font);
      break;
    case TVELUndoKind::Pen:
      shape->SetPen(record.Pen);
      break;
    case TVELUndoKind::AttributeColors:
      // Row colours exist on entity boxes alone, so the cast guards against another shape found
      // under the same identifier.
      if (auto* entityShape = dynamic_cast<TDGEntityControl*>(shape))
        RestoreAttributeColors(*entityShape, record.Text);
      break;
    case TVELUndoKind::Moved:
      // Just the corner is restored; the control keeps its present width and height. A connector
      // has no corner and reads its whole text back.
      if (control != nullptr) control->SetBounds(record.Left, record.Top, control->Width, control->Height);
      else if (!record.Text.empty()) shape->LoadProperties(record.Text);
      diagram->Selection().Clear();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- caller

void UndoLastActionQuietly(TVELUndoList& list, TVELProject& project) {
  // Lives until the function returns or throws, so it spans the whole undo, including the handlers
  // the list calls.
  TVELProjectEventsPause paused(project);
  list.UndoLastAction(&project);
}

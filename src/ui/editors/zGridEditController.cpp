/*
 * Supplies the per-kind layout of the grid window and carries out its edits on a private model of
 * copies. A copy and its source are paired by equal identifiers, so the constructor, the row
 * methods and WriteBack all depend on copies keeping their source's ID. WriteBack compares the XML
 * text of each pair to find what changed, then updates, deletes and adds objects in the edited
 * model. For domains it also carries the change on to the attributes that use them, through
 * DomainStep and a final pass over the identifiers collected there.
 */
#include "ui/editors/zGridEditController.h"

#include <algorithm>
#include <exception>

#include "generation/zComparisonScripts.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "elements/zSettingsList.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zAppContext.h"
#include "sqltext/zSQLCommentScanner.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

using T = TVELObjectType;

// Null is accepted and gives false, so results of FindByID can be passed in unchecked.
bool IsOfGridKind(const TVELNamedObject* object, TVELObjectType kind) {
  const auto* typed = dynamic_cast<const TVELDatabaseObject*>(object);
  return typed != nullptr && typed->ObjectType == kind;
}

// The list is taken by value, so sorting does not reorder the caller's items.
std::string GridCommaJoined(TStringList items, bool sorted) {
  if (sorted) std::stable_sort(items.begin(), items.end(), TTextLess());
  return JoinStrings(items, ",");
}

std::string GridChoicesOf(const TStringList& codes) { return JoinStrings(codes, ","); }

std::string GridSequenceLabel(const TVELDatabaseSettings& s) {
  return s.seqlabel.empty() ? std::string("Sequence") : s.seqlabel;
}

// Letters, digits and the characters names may hold, any byte of a UTF-8
// sequence included: "AS" inside such a run is part of a longer word.
bool IsViewCodeWordByte(char c) {
  // Plain char may be signed, in which case bytes from 0x80 up would compare as negative numbers.
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' ||
         c == '$' || c == '#' || c == '@' || c == '%';
}

}  // namespace

// The model must have its database settings, which are dereferenced at once. Kinds other than the
// five listed raise an error instead of giving an empty layout.
TGridKindLayout GridKindLayout(TVELObjectType kind, const TVELDataDictionary& model) {
  const TVELDatabaseSettings& s = *model.DatabaseSettings;
  TGridKindLayout layout;
  std::string word;  // the singular in hints
  switch (kind) {
    case T::Domain:
      layout = {"frmDomains", "Domains", "Domains", "grids\\domains", 4 | 16, {}, {}, {}, {}, {}, {}, 227, false};
      layout.Columns.push_back({"Domain name", "ObjectName", 240, 1, {}});
      {
        TStringList types;
        model.DataTypes->GetListNames(types);
        layout.Columns.push_back({"Data type", "DataType", 160, 3, GridCommaJoined(types, true)});
      }
      word = "domain";
      break;
    case T::Sequence:
      layout = {"frmSequences", s.seqslabel.empty() ? std::string("Sequences") : s.seqslabel, "Sequences",
                "grids\\sequences", 1 | 2 | 4 | 16, {}, {}, {}, {}, {}, {}, 227, false};
      layout.Columns.push_back({GridSequenceLabel(s) + " name", "ObjectName", 240, 1, {}});
      word = GridSequenceLabel(s);
      break;
    case T::Procedure:
      layout = {"frmProcedures", "Procedures", "Procedures", "grids\\procedures", 4 | 16, {}, {}, {}, {}, {}, {}, 300, true};
      layout.Columns.push_back({"Procedure name", "ObjectName", 240, 1, {}});
      layout.Columns.push_back({"Pos", "Pos", 40, 4, {}});
      word = "procedure";
      break;
    case T::View:
      layout = {"frmViews", "Views", "Views", "grids\\views", 4 | 16, {}, {}, {}, {}, {}, {}, 300, true};
      layout.Columns.push_back({"View name", "ObjectName", 240, 1, {}});
      layout.Columns.push_back({"Pos", "Pos", 40, 4, {}});
      word = "view";
      break;
    case T::Rule:
      layout = {"frmRules", "Rules", "", "grids\\rules", 4 | 16, {}, {}, {}, {}, {}, {}, 300, true};
      layout.Columns.push_back({"Rule name", "ObjectName", 240, 1, {}});
      layout.Columns.push_back({"Rule type", "RuleType", 130, 3, GridChoicesOf(s.RuleTypes)});
      layout.Columns.push_back({"Pos", "Pos", 40, 4, {}});
      word = "rule";
      break;
    default:
      throw EVELError("The grid editor does not edit objects of this kind.");
  }
  // Added after the switch, so the schema column comes last for each kind.
  if (s.enableschemas) {
    TStringList schemas;
    model.GetSchemaNames(schemas);
    layout.Columns.push_back({"Schema name", "Schemaname", 160, 2, GridCommaJoined(schemas, true)});
  }
  layout.AddHint = "Add " + word + " (CTRL-Insert)";
  layout.DeleteHint = "Delete " + word + " (CTRL-Del)";
  layout.UpHint = "Move " + word + " upwards";
  layout.DownHint = "Move " + word + " downwards";

  // Each entry starts with its column and row, and two entries may share a place: Seed and
  // Increment both stand at column 1, row 10.
  if (kind == T::Domain) {
    layout.Properties = {
        {1, 1, "Length", "Length", 1, {}},          {1, 1, "Precision", "Precision", 1, {}},
        {1, 2, "Items", "Items", 1, {}},            {1, 3, "Expression", "Expression", 1, {}},
        {1, 4, "Characterset", "Characterset", 1, {}}, {1, 5, "Subtype", "Subtype", 1, {}},
        {1, 6, "Segment size", "SegmentSize", 1, {}}, {1, 7, "Zerofill", "Zerofill", 3, "Yes,No"},
        {1, 8, "Unsigned", "Unsigned", 3, "Yes,No"},  {1, 9, "Autoincrement", "Autonumber", 3, "Yes,No"},
        {1, 10, "Seed", "Seed", 1, {}},             {1, 10, "Increment", "Increment", 1, {}},
        {1, 11, "Extra options", "DTOptions", 1, {}}, {1, 12, "Array options", "ArrayOptions", 1, {}},
        {2, 1, "Collate", "Collate", 1, {}},        {2, 2, "Check constraint", "CheckConstraint", 1, {}},
        {2, 3, "Default value", "DefaultValue", 1, {}},
    };
  } else if (kind == T::Sequence) {
    // The cache choice and its value share column 2, row 2; the second has no caption of its own.
    layout.Properties = {
        {1, 1, "Seed", "Seed", 1, {}},
        {1, 2, "Increment", "Increment", 1, {}},
        {1, 3, "Max value", "Max", 1, {}},
        {1, 4, "Min value", "Min", 1, {}},
        {2, 1, "Cycle", "Cycle", 3, GridChoicesOf(s.SeqCycleCodes)},
        {2, 2, "Cache", "CacheCode", 3, GridChoicesOf(s.SeqCacheCodes)},
        {2, 2, "", "Cache", 1, {}},
        {2, 3, "Order", "Order", 3, GridChoicesOf(s.SeqOrderCodes)},
        {2, 4, "Integer type", "IntegerType", 3, GridChoicesOf(s.SeqIntegerTypes)},
    };
  }
  return layout;
}

// For "CREATE VIEW V AS SELECT 1" and the query "SELECT 2", the match is at offset 14, so the
// result is "CREATE VIEW V AS", a line break and "SELECT 2". The old query is dropped.
std::string InsertQueryIntoViewCode(std::string_view code, std::string_view query) {
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  TSQLCommentScanner scanner(code, SQLLiteralKinds(), syntax);
  TSQLSpan span;
  while (scanner.Next(span)) {
    if (span.Kind != TSQLSpanKind::Code) continue;
    const std::size_t end = span.Begin + span.Length;
    // Adding to i instead of subtracting from end keeps the unsigned arithmetic from wrapping on a
    // span shorter than two bytes.
    for (std::size_t i = span.Begin; i + 2 <= end; ++i) {
      if (!SameText(code.substr(i, 2), "AS")) continue;
      // Rejects the AS inside CAST, where C comes before it. Neighbours outside the span are not
      // looked at, so a comment or quoted name touching AS also ends the word.
      if (i > span.Begin && IsViewCodeWordByte(code[i - 1])) continue;
      if (i + 2 < end && IsViewCodeWordByte(code[i + 2])) continue;
      return std::string(code.substr(0, i + 2)) + "\r\n" + std::string(query);
    }
  }
  return std::string(query);
}

// ---------------------------------------------------------------- controller

TGridEditController::TGridEditController(TVELDataDictionary& edited, TVELObjectType kind,
                                         const TVELSettingsList* nameTemplates)
    : edited_(edited), kind_(kind), nameTemplates_(nameTemplates), working_(std::make_unique<TVELDataDictionary>()) {
  working_->SetTargetDBMS(edited.GetTargetDBMSId());
  for (TVELNamedObject* source : edited) {
    if (!IsOfGridKind(source, kind)) continue;
    // Also tells existing rows from new ones later: WriteBack treats a copy whose ID is not in
    // this list as new.
    sourceIDs_.push_back(source->ID);
    TVELNamedObject* copy = working_->AddObject(kind, true);
    copy->AssignFrom(source, false);
  }
  // New rows then count on from the edited model's last identifier and do not take one it already
  // uses.
  working_->LastID = edited.LastID;
  // The order matters beyond display, because WriteBack turns a copy's index into its position
  // number.
  working_->SortByPosNR();
}

TGridEditController::~TGridEditController() = default;

bool TGridEditController::IsCodeKind() const { return kind_ == T::View || kind_ == T::Procedure || kind_ == T::Rule; }

TVELNamedObject* TGridEditController::NewRowObject() {
  TVELNamedObject* copy = working_->AddObject(kind_, true);
  // The project's handler that gives new objects their default schema never
  // sees this private model, so the schema is set here.
  if (working_->DatabaseSettings->enableschemas && nameTemplates_ != nullptr)
    if (auto* typed = dynamic_cast<TVELDatabaseObject*>(copy)) typed->Schema = nameTemplates_->GetValue("DEFAULTSCHEMANAME");
  // The text is taken after the schema is set, so the default schema alone does not count as work
  // in NewRowsWithWork.
  newRows_.emplace_back(copy->ID, copy->ToXML(""));
  return copy;
}

// Rows deleted meanwhile are no longer found by ID and are left out. A value typed and then
// restored gives the same text again and does not count either.
TStringList TGridEditController::NewRowsWithWork() const {
  TStringList names;
  for (const auto& [id, made] : newRows_)
    if (const TVELNamedObject* copy = working_->FindByID(id); copy != nullptr && copy->ToXML("") != made)
      names.push_back(copy->GetName());
  return names;
}

// Only the copy goes; the source is deleted when WriteBack finds its identifier without a copy.
// Null or an object that is not in the private model gives false.
bool TGridEditController::DeleteRowObject(TVELNamedObject* copy) {
  if (copy == nullptr || working_->IndexOf(copy) < 0) return false;
  working_->DeleteObject(copy);
  return true;
}

std::string TGridEditController::DeleteDescription(const TVELNamedObject& copy) {
  return "object \"" + copy.GetName() + "\"";
}

// The search runs on the edited model with the copy's ID, which is also the source's. An attribute
// without an entity is listed with nothing before the dot.
TStringList TGridEditController::DomainUsage(const TVELNamedObject& copy) const {
  TVELObjectRefs attributes;
  CollectAttributesOfDomain(copy.ID, edited_, attributes);
  TStringList names;
  for (TVELNamedObject* object : attributes) {
    const auto* attribute = static_cast<const TVELAttribute*>(object);
    const TVELEntity* entity = attribute->GetEntity();
    names.push_back((entity ? entity->GetName() : std::string()) + "." + attribute->GetName());
  }
  return names;
}

// The statement is generated from the copy itself, so it shows edits that have not been written
// back yet.
std::string TGridEditController::PreviewSQL(TVELNamedObject* copy) const {
  if (copy == nullptr) return {};
  TVELTemplateDDLSource source;
  return source.GetDDLText(*copy);
}

// Has to run before the source is overwritten or deleted, since it compares the domain's old
// values with the copy's. A null copy means the domain is being deleted: its attributes are then
// collected, but no value is cleared here.
void TGridEditController::DomainStep(TVELNamedObject& source, const TVELNamedObject* copy, TVELUndoList& undo) {
  const auto& domain = static_cast<const TVELDomain&>(source);
  const auto* changed = static_cast<const TVELDomain*>(copy);
  TVELObjectRefs attributes;
  CollectAttributesOfDomain(source.ID, edited_, attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    TVELEntity* entity = attribute->GetEntity();
    if (entity == nullptr) continue;
    // An entity with several attributes on the domain is listed once, so WriteBack notifies it
    // once.
    if (std::find(collectedEntities_.begin(), collectedEntities_.end(), entity->ID) == collectedEntities_.end())
      collectedEntities_.push_back(entity->ID);
    // Identifiers are kept rather than pointers, and WriteBack looks the attributes up again after
    // the domains have been written.
    collectedAttributes_.emplace_back(entity->ID, attribute->ID);
    // Every entity whose attributes the domain reaches is recorded, so that
    // an undo gives back their types and values too, not only the domain.
    undo.RecordModified(entity);
    if (changed == nullptr) continue;
    // Only a value that the edit empties is cleared in the attribute: a default going from "0" to
    // "" is removed here, while one going from "0" to "1" is not touched in this step.
    if (changed->GetCheckConstraint().empty() && !domain.GetCheckConstraint().empty())
      attribute->SetCheckConstraint("");
    if (changed->GetDefaultValue().empty() && !domain.GetDefaultValue().empty()) attribute->SetDefaultValue("");
  }
}

// The order is fixed: existing objects are updated or deleted, new ones added, positions set and
// LastID raised, and only then is ApplyDomain called, so that it runs when the domains already
// hold their new values.
void TGridEditController::WriteBack(TVELUndoList& undo) {
  collectedEntities_.clear();
  collectedAttributes_.clear();
  const std::string tag = ObjectTypeTag(kind_);
  // An OK that changed nothing records nothing and leaves no action behind.
  TVELUndoTransaction action(undo, "edit " + LowerCase(ObjectTypeDisplayName(kind_)));
  for (auto it = sourceIDs_.rbegin(); it != sourceIDs_.rend(); ++it) {
    TVELNamedObject* source = edited_.FindByID(*it);
    if (!IsOfGridKind(source, kind_)) continue;
    TVELNamedObject* copy = working_->FindByID(*it);
    if (copy != nullptr && IsOfGridKind(copy, kind_)) {
      const std::string copyText = copy->ToXML(tag);
      // Equal text means the row was not edited; it is neither recorded nor rewritten.
      if (copyText == source->ToXML(tag)) continue;
      if (kind_ == T::Domain) DomainStep(*source, copy, undo);
      // Recorded before the body is replaced, while the object still holds the state an undo must
      // bring back.
      undo.RecordModified(source);
      source->ReadXMLBody(copyText);
      source->DoNameChange();
    } else {
      if (kind_ == T::Domain) DomainStep(*source, nullptr, undo);
      // Recorded first, because the pointer is no longer valid after the deletion.
      undo.RecordDeleted(source);
      edited_.DeleteObject(source);
    }
  }
  for (TVELNamedObject* copy : *working_) {
    if (std::find(sourceIDs_.begin(), sourceIDs_.end(), copy->ID) != sourceIDs_.end()) continue;
    TVELNamedObject* added = edited_.AddObject(kind_, true);
    added->ReadXMLBody(copy->ToXML(tag));
    // Reading the body changed the object after it was added, so an index built before that must
    // not serve later lookups.
    edited_.InvalidateIndex();
    undo.RecordCreated(added);
    added->DoNameChange();
  }
  edited_.InvalidateIndex();
  // Position numbers become the zero-based order of the copies. If A, B and C had 0, 1 and 2 and
  // the copies now stand as C, A, B, they get 1, 2 and 0, and all three are recorded. Domains keep
  // their numbers out of this pass.
  if (kind_ != T::Domain) {
    for (TVELNamedObject* object : edited_) {
      if (!IsOfGridKind(object, kind_)) continue;
      const TVELNamedObject* copy = working_->FindByID(object->ID);
      const int32_t position = copy != nullptr ? working_->IndexOf(copy) : -1;
      if (object->PosNR == position) continue;
      // A copy moved but otherwise unchanged was not recorded above; a
      // new one goes with its creation record.
      if (std::find(sourceIDs_.begin(), sourceIDs_.end(), object->ID) != sourceIDs_.end())
        undo.RecordModified(object);
      object->PosNR = position;
    }
  }
  // Never lowered, so an identifier given to a new row is not handed out again even if that row
  // was deleted.
  edited_.LastID = std::max(edited_.LastID, working_->LastID);
  if (kind_ == T::Domain) {
    // Runs for attributes of changed and deleted domains alike; an entity or attribute no longer
    // found is skipped.
    for (const auto& [entityID, attributeID] : collectedAttributes_)
      if (auto* entity = dynamic_cast<TVELEntity*>(edited_.FindByID(entityID)))
        if (auto* attribute = dynamic_cast<TVELAttribute*>(entity->Attributes.FindByID(attributeID)))
          attribute->ApplyDomain();
    // Entities are notified only after all collected attributes have been brought up to date.
    for (int32_t entityID : collectedEntities_)
      if (TVELNamedObject* entity = edited_.FindByID(entityID)) entity->DoChange();
  }
}

void TGridEditController::WriteBack() {
  if (TVELUndoList* undo = AppContext().UndoList) return WriteBack(*undo);
  // The steps need a list to record on; this one is discarded on return, so the changes stay but
  // cannot be undone.
  TVELUndoList scratch;
  scratch.DataDictionary = &edited_;
  WriteBack(scratch);
}

/*
 * Carries one entity at a time through an edit: Load opens an undo action and remembers the
 * entity's XML text, Apply checks and writes the values and compares that text again to decide
 * what becomes of the action, and Cancel puts the children back. SwitchTo and NewEntity run Apply
 * first, so a refusal stops them before another entity is loaded. The preview shares
 * WriteEntityValues with Apply, so both store values by the same rules. The free functions keep no
 * state: they work on the model objects, settings or strings handed to them.
 */
#include "ui/editors/zEntityEditController.h"

#include <algorithm>
#include <memory>
#include <regex>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "generation/zModelScripts.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zGraphicUtils.h"

namespace {

// Either the type's own flag or its type group makes an attribute an identity; an attribute
// without a data type is not one.
bool IsIdentity(const TVELAttribute& attribute) {
  const TVELDataType* type = attribute.GetDataType();
  return type != nullptr && (type->AutoNumber || type->GetTypeGroup() == TTypeGroup::Autonumber);
}

// The fingerprint for change tests: an edit counts as a change only if it shows in this XML. Load
// stores it, Apply and CancelLosesNewWork compare against it, so all three must build it the same
// way.
std::string EntityText(const TVELEntity& entity) { return entity.ToXML(""); }

}  // namespace

// All three are held by reference and must outlive the controller.
TEntityEditController::TEntityEditController(TVELProject& project, TVELUndoList& undo,
                                             std::vector<TVELEntity*>& changed)
    : project_(project), undo_(undo), changed_(changed) {}

TEntityEditController::~TEntityEditController() = default;

TEntityGeneralValues TEntityEditController::ReadValues() const {
  TEntityGeneralValues v;
  if (entity_ == nullptr) return v;
  v.Name = entity_->GetName();
  v.Schema = entity_->Schema;
  v.Abbreviation = entity_->Abbreviation;
  v.Comment = entity_->Comment;
  v.Note = entity_->Note;
  v.ToDo = entity_->ToDo;
  // An entity without a key constraint leaves the three key values empty, the same as when nothing
  // is loaded.
  if (entity_->PKConstraint) {
    v.PKNameTemplate = entity_->PKConstraint->NameTemplate;
    v.PKOptions = entity_->PKConstraint->Options;
    v.PKClustering = entity_->PKConstraint->PKClustering;
  }
  v.BeginTableScript = entity_->BeginTableScript;
  v.EndTableScript = entity_->EndTableScript;
  v.TableOptions = entity_->TableOptions;
  v.Labels = entity_->Labels;
  return v;
}

// Null is allowed: it leaves nothing loaded and opens no action, and the other methods then return
// early or give empty values.
void TEntityEditController::Load(TVELEntity* entity) {
  entity_ = entity;
  lastRefusal_ = TEntityApplyRefusal::None;
  if (entity_ == nullptr) return;
  // Stays on while the entity is loaded; WriteEntityValues and Cancel each switch it off again.
  entity_->SetTrackKeyChanges(true);
  action_.emplace(undo_, "edit entity");
  // The entity is recorded and its text taken before the caller gets to edit it, because the grids
  // write into the children as the user types.
  undo_.RecordModified(entity_);
  loadedText_ = EntityText(*entity_);
  entity_->SaveChildrenSnapshot();
}

// Needs a loaded entity. The refusal reason is set ahead of each group of checks, so whichever one
// throws leaves the right reason behind; only a run through to the end resets it to None.
void TEntityEditController::CheckValues(const TEntityGeneralValues& values) {
  TVELDatabaseSettings* settings = entity_->GetDatabaseSettings();
  const std::string name = TrimBlanksAndBreaks(values.Name);
  const std::string schema = TrimBlanksAndBreaks(values.Schema);
  lastRefusal_ = TEntityApplyRefusal::Name;
  // A schema alone would pass as "hr." under the emptiness test.
  if (name.empty()) throw EVELError("Entity name may not be empty.");
  // The name is checked as it will be stored: under the schema the combo
  // names, which the write-back puts on the entity. The entity carries that
  // schema for the check so the name's own part is told apart right.
  const std::string qualified = schema.empty() ? values.Name : schema + "." + values.Name;
  // The swap is temporary and undone on both paths, so a refused name leaves the entity's schema
  // as it was. With schema "hr" and name "EMP" the text checked is "hr.EMP".
  const std::string storedSchema = entity_->Schema;
  entity_->Schema = schema;
  try {
    entity_->CheckQualifiedName(qualified, "Entity name", false, false, nullptr,
                                settings ? settings->maxtablenamelength : -1, &project_.DataDictionary);
  } catch (...) {
    entity_->Schema = storedSchema;
    throw;
  }
  entity_->Schema = storedSchema;

  lastRefusal_ = TEntityApplyRefusal::Other;
  // The children already hold the user's edits, so these checks look at the entity itself and not
  // at the values. None or one identity passes, two are refused.
  int identities = 0;
  for (const TVELAttribute* attribute : entity_->Attributes)
    if (IsIdentity(*attribute)) ++identities;
  if (identities > 1) throw EVELError("Entity has more than one identity attribute.");
  if (settings != nullptr && settings->pkontop && !entity_->ArePKAttributesOnTop())
    throw EVELError("Entity's primary key attributes not on top.");
  lastRefusal_ = TEntityApplyRefusal::None;
}

// Besides writing the values this closes the editing state: key order synchronised, key tracking
// off, snapshot text dropped. It checks nothing, so Apply runs CheckValues before it.
void WriteEntityValues(TVELEntity& entity, const TEntityGeneralValues& values, bool withLabels) {
  TVELDatabaseSettings* settings = entity.GetDatabaseSettings();
  entity.SetName(values.Name);
  entity.Schema = values.Schema;
  entity.SetAbbreviation(values.Abbreviation);
  entity.Comment = values.Comment;
  entity.Note = values.Note;
  entity.ToDo = values.ToDo;
  // Without settings neither the key name nor the key options are touched, as no switch says that
  // they apply.
  if (entity.PKConstraint && settings != nullptr) {
    if (settings->enablepkconstraintnames) entity.PKConstraint->SetNameTemplate(values.PKNameTemplate);
    // Options follow their own memo's switch, so options typed on a target
    // without key names are kept.
    if (settings->enablepkconstraintoptions) entity.PKConstraint->Options = values.PKOptions;
  }
  // Written whatever the settings say, so an empty value replaces the stored one.
  if (entity.PKConstraint) entity.PKConstraint->PKClustering = values.PKClustering;
  entity.BeginTableScript = values.BeginTableScript;
  entity.EndTableScript = values.EndTableScript;
  entity.TableOptions = values.TableOptions;
  if (withLabels) entity.Labels = values.Labels;
  entity.SyncPKAttributeOrder();
  entity.SetTrackKeyChanges(false);
  entity.SnapshotText.clear();
}

// A refusal throws before the first write, which is what keeps the entity loaded and its action
// open for another try.
void TEntityEditController::Apply(const TEntityGeneralValues& values) {
  if (entity_ == nullptr) return;
  CheckValues(values);
  WriteEntityValues(*entity_, values, true);
  const bool created = std::find(created_.begin(), created_.end(), entity_) != created_.end();
  // One made just before its editor opened counts as changed once accepted,
  // so that its maker keeps it; the maker's own step undoes it whole.
  const bool newlyAdded = entity_->NewlyAdded;
  // Compared after the write, so it covers both the values just stored and the children edited
  // earlier. A new entity is accepted even when its text is unchanged.
  if (newlyAdded || EntityText(*entity_) != loadedText_ || created) {
    if (newlyAdded) {
      action_->Cancel();
    } else {
      // Described after the write, so the step carries the new name: renaming EMP to STAFF gives
      // "edit entity STAFF".
      action_->Describe("edit entity " + entity_->GetName());
      action_->Keep();
    }
    entity_->DoChange();
    // An entity can be loaded and applied several times in one session, but is listed once.
    if (std::find(changed_.begin(), changed_.end(), entity_) == changed_.end()) changed_.push_back(entity_);
  } else {
    action_->Cancel();
  }
  // Cleared last; a further Apply or Cancel then finds nothing loaded and returns at once.
  entity_ = nullptr;
}

// Only the children need restoring, since the General page's values reach the entity through Apply
// alone.
void TEntityEditController::Cancel() {
  if (entity_ == nullptr) return;
  entity_->RestoreChildrenSnapshot();
  entity_->SnapshotText.clear();
  entity_->SetTrackKeyChanges(false);
  action_->Cancel();
  entity_ = nullptr;
}

bool TEntityEditController::CancelLosesNewWork(const TEntityGeneralValues& values) const {
  if (entity_ == nullptr) return false;
  const bool isNew = entity_->NewlyAdded || std::find(created_.begin(), created_.end(), entity_) != created_.end();
  // Two tests are needed: the text shows edits already made to the children, the comparison shows
  // typed values not yet written to the entity.
  return isNew && (EntityText(*entity_) != loadedText_ || !(values == ReadValues()));
}

// Choosing the loaded entity again applies nothing and its edits stay pending. Passing null
// applies the current entity and leaves none loaded.
void TEntityEditController::SwitchTo(TVELEntity* entity, const TEntityGeneralValues& currentValues) {
  if (entity == entity_) return;
  if (entity_ != nullptr) Apply(currentValues);
  Load(entity);
}

TVELEntity* TEntityEditController::NewEntity(const TEntityGeneralValues& currentValues, TVELDiagram& diagram) {
  if (entity_ != nullptr) Apply(currentValues);
  diagram.PressPoint = diagram.GetViewCenter();
  // Zoom is a percentage, and zero or less counts as 100. The view position is scaled back to
  // diagram units: at zoom 200 an X of 600 becomes 600 * 100 / 200 = 300.
  const int32_t zoom = diagram.Zoom > 0 ? diagram.Zoom : 100;
  const int32_t left = MulDiv(diagram.PressPoint.X, 100, zoom);
  const int32_t top = MulDiv(diagram.PressPoint.Y, 100, zoom);
  auto* entity = dynamic_cast<TVELEntity*>(
      project_.AddObjectToDiagram(TVELObjectType::Entity, &diagram, left, top, -1, -1));
  if (entity == nullptr) throw EVELError("The entity could not be created.");
  // Listed before loading, so that Apply accepts the entity, and CancelLosesNewWork treats it as
  // new, from the start.
  created_.push_back(entity);
  Load(entity);
  return entity;
}

// The values are not checked here, so a preview can be made from ones that Apply would refuse. The
// copy lives only for this call; what is returned is plain text.
std::string TEntityEditController::PreviewSQL(const TEntityGeneralValues& values) const {
  if (entity_ == nullptr) return {};
  auto copy = std::make_unique<TVELDataDictionary>();
  copy->Assign(project_.DataDictionary);
  copy->SelectAllObjects();
  // Looked up by ID because entity_ points into the real model; writing through it would change
  // what the user is editing.
  auto* entity = dynamic_cast<TVELEntity*>(copy->FindByID(entity_->ID));
  if (entity == nullptr) return {};
  WriteEntityValues(*entity, values, false);
  return GetFullCreateScript(*entity, copy->DatabaseSettings.get(), false);
}

// ---- the edit command around the window

TVELEntity* EntityOfEditedObject(TVELNamedObject* object) {
  // The casts also settle a null object: each one fails and the result is null.
  if (auto* entity = dynamic_cast<TVELEntity*>(object)) return entity;
  if (auto* attribute = dynamic_cast<TVELAttribute*>(object)) return attribute->GetEntity();
  if (auto* index = dynamic_cast<TVELIndex*>(object)) return index->GetEntity();
  if (auto* trigger = dynamic_cast<TVELTrigger*>(object)) return trigger->GetEntity();
  if (auto* constraint = dynamic_cast<TVELConstraint*>(object))
    return constraint->Kind == TVELConstraintKind::ForeignKey ? nullptr : constraint->GetEntity();
  return nullptr;
}

// An entity is not tied to a page of its own, so it gives -1, as null does.
int PageOfFocusObject(const TVELNamedObject* object) {
  if (dynamic_cast<const TVELAttribute*>(object) != nullptr) return 1;
  if (dynamic_cast<const TVELIndex*>(object) != nullptr) return 2;
  if (dynamic_cast<const TVELConstraint*>(object) != nullptr) return 4;
  if (dynamic_cast<const TVELTrigger*>(object) != nullptr) return 3;
  return -1;
}

void FinishEntityEdits(TVELDataDictionary& model, const std::vector<TVELEntity*>& changed,
                       const std::vector<TVELEntity*>& created, bool autoSize) {
  // With no changed entity even the repair of relationships is skipped.
  if (changed.empty()) return;
  // Repaired once for the whole model and before the loop, so shapes are fitted to the repaired
  // contents and changes are reported last.
  model.RepairRelationships();
  for (TVELEntity* entity : changed) {
    if (autoSize || std::find(created.begin(), created.end(), entity) != created.end()) FitEntityShapes(*entity);
    entity->DoChange();
  }
}

// ---- pure rules of the window

std::optional<TEntityCompletion> CompleteEntityName(std::string_view text, int caret, const TStringList& items) {
  if (caret <= 0) return std::nullopt;
  // A caret past the end is pulled back to the text's length. For "emp" with the caret at 2, "em"
  // is compared: "DEPT" fails, "Employee" matches and is returned with SelStart 2.
  const std::size_t p = std::min<std::size_t>(static_cast<std::size_t>(caret), text.size());
  const std::string_view typed = text.substr(0, p);
  for (const std::string& item : items) {
    // Shorter items cannot match; one of exactly the typed length still can.
    if (item.size() < p) continue;
    if (!SameText(std::string_view(item).substr(0, p), typed)) continue;
    return TEntityCompletion{item, static_cast<int>(p), 255};
  }
  return std::nullopt;
}

// Captions beyond the end of visible count as hidden. "General", "Indexes", "Note" with the middle
// one hidden become "&1. General", "Indexes", "&2. Note".
TStringList NumberVisibleTabs(const TStringList& captions, const std::vector<bool>& visible) {
  TStringList out = captions;
  int number = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (i < visible.size() && visible[i]) out[i] = "&" + std::to_string(++number) + ". " + out[i];
  return out;
}

int AttributePanelHeight(int capabilitiesUsed, int headerHeight, int tabHeight) {
  // Each row takes 24 and 20 is added once. With 3 capabilities, header 30 and tab 25 this gives
  // (5 + 1) * 24 + 20 + 30 + 25 = 219; with 8 it gives 291.
  return (std::max(capabilitiesUsed, 5) + 1) * 24 + 20 + headerHeight + tabHeight;
}

int CountAttributeCapabilities(uint32_t capabilities) {
  constexpr uint32_t counted[] = {tcItems,     tcExpression, tcCharacterSet, tcCollation,    tcZeroFill,    tcUnsigned,
                                  tcSeed,      tcIncrement,  tcAutoNumber,   tcSubType,      tcSegmentSize, tcDTOptions};
  int n = 0;
  // Bits outside the table are ignored, so a new capability that should give the panel a row must
  // be added to it.
  for (uint32_t bit : counted)
    if ((capabilities & bit) != 0) ++n;
  return n;
}

std::vector<bool> AttributeSubPagesShown(const TVELDatabaseSettings& settings) {
  // Every page starts as shown and only three depend on the target; General, Note and To do always
  // stay. One of the three constraint switches is enough for the constraint options.
  std::vector<bool> shown(aspCount, true);
  shown[aspAttributeOptions] = settings.enableattributeoptions;
  shown[aspConstraintOptions] = settings.enablenotnullconstraintoptions ||
                                settings.enablecheckcolumnconstraintoptions || settings.enabledefaultconstraintoptions;
  shown[aspAdvanced] = settings.simulateautonumber != 0;
  return shown;
}

std::string AttributeSubPageEmptyText(int subPage, bool hasAttribute) {
  if (hasAttribute) return {};
  return subPage == aspAttributeOptions ? "No attribute selected" : "No attribute selected.";
}

std::string AttributePackageCaption(const TVELAttribute* attribute) {
  if (attribute == nullptr || attribute->GetPackageName().empty()) return {};
  return "Inherits from package \"" + attribute->GetPackageName() + "." + attribute->GetPackageItemName() + "\"";
}

std::vector<TAttributePropertyItem> AttributeGeneralItems(int capabilitiesUsed, const std::string& notNullTemplate,
                                                          const std::string& checkTemplate,
                                                          const std::string& defaultTemplate) {
  // The fields follow TAttributePropertyItem: column, row, caption, property, editor, choices. The
  // property name is what gets edited and may differ from the caption, as "Autoincrement" edits
  // Autonumber.
  std::vector<TAttributePropertyItem> items = {
      {1, 1, "Items", "Items", 1, ""},
      {1, 2, "Expression", "Expression", 1, ""},
      {1, 3, "Characterset", "Characterset", 1, ""},
      {1, 4, "Subtype", "Subtype", 1, ""},
      {1, 5, "Segment size", "SegmentSize", 1, ""},
      {1, 6, "Zerofill", "Zerofill", 3, "Yes,No"},
      {1, 7, "Unsigned", "Unsigned", 3, "Yes,No"},
      {1, 8, "Autoincrement", "Autonumber", 3, "Yes,No"},
      {1, 9, "Seed", "Seed", 1, ""},
      {1, 9, "Increment", "Increment", 1, ""},
      {1, 10, "Extra options", "DTOptions", 1, ""},
  };
  // Without any capability no type item applies, so the constraint items
  // can share column 1's rows: the panel leaves out what does not apply.
  const int c = capabilitiesUsed > 0 ? 2 : 1;
  const std::vector<TAttributePropertyItem> constraintItems = {
      {c, 1, "Collation", "Collation", 1, ""},
      {c, 1, "Collate", "Collate", 1, ""},
      {c, 2, "Not null con. name", "NotNullConstraintNameTemplate", 2, notNullTemplate},
      {c, 3, "Check constraint", "CheckConstraint", 16, ""},
      {c, 4, "Check con. name", "CheckConstraintNameTemplate", 2, checkTemplate},
      {c, 5, "Default value", "DefaultValue", 1, ""},
      {c, 6, "Default con. name", "DefaultConstraintNameTemplate", 2, defaultTemplate},
      {c, 7, "Array options", "ArrayOptions", 1, ""},
  };
  items.insert(items.end(), constraintItems.begin(), constraintItems.end());
  return items;
}

std::vector<TAttributePropertyItem> AttributeAdvancedItems(const TStringList& sequenceNames) {
  std::string sequences;
  // The comma goes before each name, so the list starts with an empty choice that stands for no
  // sequence: S1 and S2 give ",S1,S2".
  for (const std::string& name : sequenceNames) sequences += "," + name;
  return {{1, 1, "Apply sequence on attribute", "AttributeSequence", 3, sequences},
          {1, 2, "AutoNumberTrigger", "AutoNumberTrigger", 3, "Yes,No"}};
}

std::vector<TAttributePropertyItem> AttributeConstraintOptionItems() {
  return {{1, 1, "Not null constraint option(s)", "notnullconstraintoptions", 1, ""},
          {1, 2, "Check constraint option(s)", "checkconstraintoptions", 1, ""},
          {1, 3, "Default constraint option(s)", "defaultconstraintoptions", 1, ""}};
}

TVELAttribute* AddEntityAttribute(TVELEntity& entity, int insertAt) {
  TVELAttribute* attribute = entity.AddChild<TVELAttribute>(true);
  // The new attribute is last in the list. Moving it up by neighbour swaps keeps the others in
  // order: from position 4 to 1 it changes places with 3, 2 and 1. A negative or too large
  // insertAt leaves it at the end.
  int at = entity.Attributes.Count() - 1;
  if (insertAt >= 0 && insertAt < at) {
    while (at > insertAt) {
      entity.Attributes.Exchange(at, at - 1);
      --at;
    }
  }
  return attribute;
}

bool DeleteEntityAttribute(TVELEntity& entity, TVELAttribute& attribute,
                           const std::function<bool(const std::string& question)>& confirm) {
  if (!attribute.GetPackageName().empty()) {
    const std::string names = entity.GetAttributeNamesOfPackage(attribute.GetPackageName());
    // When the package's name list is just this attribute's name, nothing else would go with it,
    // so it is deleted below without a question.
    if (names != attribute.GetName()) {
      if (!confirm("Attribute is part of a package. When you delete this attribute, the following attributes will "
                   "deleted: " +
                   names + ".\r\n\r\n Delete attributes?"))
        return false;
      std::vector<TVELAttribute*> package;
      // The package's attributes are gathered first and then deleted from the last to the first,
      // so the entity's list is not walked while it shrinks.
      entity.GetAttributesOfPackage(attribute.GetPackageName(), package);
      for (auto it = package.rbegin(); it != package.rend(); ++it) entity.Attributes.DeleteObject(*it);
      return true;
    }
  }
  entity.Attributes.DeleteObject(&attribute);
  return true;
}

// Call it after the delete, since it tests against the new count. Deleting row 1 of 3 selects row
// 1, the attribute that moved up; deleting row 2 gives -1.
int RowAfterDelete(const TVELEntity& entity, int deletedIndex) {
  return deletedIndex >= 0 && deletedIndex < entity.Attributes.Count() ? deletedIndex : -1;
}

// ---- the indexes page

std::string CodeListChoices(std::string_view codes) {
  TStringList items;
  // "A;;B" becomes "A,,B".
  SplitString(codes, items, ";");
  return JoinStrings(items, ",");
}

bool HasIndexCodeLists(const TVELDatabaseSettings& settings) {
  for (const std::string* codes :
       {&settings.idxordercodes, &settings.idxcasecodes, &settings.idxcompressioncodes, &settings.idxclustering})
    if (!codes->empty()) return true;
  return false;
}

uint8_t IndexColumnButtonMask(const TVELDatabaseSettings* settings) {
  // The masks differ by one bit: 28 is 16 + 8 + 4 and 20 is 16 + 4, so 8 is the second add button.
  // Without settings that button is left out.
  return settings != nullptr && settings->enableindexexpressions ? 28 : 20;
}

std::vector<TVELIndexColumn*> AddIndexAttributeColumns(TVELIndex& index, const TVELEntity& entity,
                                                       const TStringList& names) {
  std::vector<TVELIndexColumn*> added;
  for (const std::string& name : names) {
    const TVELAttribute* attribute = nullptr;
    // The loop ends at the first match. For names "id", "ID" and "foo" on an entity with only ID,
    // the first adds a column, the second finds it already there and the third finds no attribute.
    for (int i = 0; i < entity.Attributes.Count() && attribute == nullptr; ++i)
      if (SameText(entity.GetAttribute(i)->GetName(), name)) attribute = entity.GetAttribute(i);
    // Also a name chosen twice in one pick gives one column.
    if (attribute == nullptr || index.IndexOfAttribute(attribute->ID) >= 0) continue;
    added.push_back(index.AddColumn(attribute, {}));
  }
  return added;
}

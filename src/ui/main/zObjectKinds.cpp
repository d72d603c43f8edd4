#include "ui/main/zObjectKinds.h"

#include <array>
#include <cstddef>

#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/frmGroupBox.h"
#include "ui/editors/frmRelationship.h"
#include "ui/editors/frmStampProperties.h"
#include "ui/editors/frmSubCategory.h"
#include "ui/editors/frmTextArea.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zRelationshipCommands.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zObjectCommands.h"
#include "utils/zAppContext.h"

namespace {

// ---- the editors

bool EditRelationshipOf(TVELRelationship& relationship, int startPage) {
  TVELProject* project = AppContext().ActiveProject;
  TVELUndoList* undo = AppContext().UndoList;
  if (project == nullptr || undo == nullptr) return false;
  const auto editor = [](TVELRelationship& edited, int page) { return EditRelationship(&edited, page, false); };
  if (!EditRelationshipCommand(*project, *undo, relationship, startPage, editor)) return false;
  CheckOrphanedRelationshipsCommand(*project, *undo);
  return true;
}

bool EditRelationshipObject(TVELDatabaseObject& object, int startPage, int) {
  auto* relationship = dynamic_cast<TVELRelationship*>(&object);
  return relationship != nullptr && EditRelationshipOf(*relationship, startPage);
}

// The entity editor on the object's entity, focused on the object when it
// is one of the entity's parts.
bool EditEntityObject(TVELDatabaseObject& object, int startPage, int flags) {
  TVELEntity* entity = EntityOfEditedObject(&object);
  TVELProject* project = AppContext().ActiveProject;
  if (entity == nullptr || project == nullptr) return false;
  std::vector<TVELEntity*> changed;
  std::vector<TVELEntity*> created;
  TVELNamedObject* focus = &object == entity ? nullptr : &object;
  const bool result = EditEntity(entity, focus, changed, flags, startPage, &created);
  FinishEntityEdits(project->DataDictionary, changed, created, AppContext().Options.AutoSizeEntities);
  if (!changed.empty() && AppContext().UndoList != nullptr)
    CheckOrphanedRelationshipsCommand(*project, *AppContext().UndoList);
  return result;
}

// A relationship's constraint opens the relationship editor, an entity's the
// entity editor.
bool EditConstraintObject(TVELDatabaseObject& object, int startPage, int flags) {
  if (auto* relationship = dynamic_cast<TVELRelationship*>(object.Owner))
    return EditRelationshipOf(*relationship, startPage);
  return EditEntityObject(object, startPage, flags);
}

bool EditTextAreaObject(TVELDatabaseObject& object, int, int) {
  auto* area = dynamic_cast<TVELTextArea*>(&object);
  if (area == nullptr || !EditTextArea(area)) return false;
  area->DoChange();
  return true;
}

bool EditSubCategoryObject(TVELDatabaseObject& object, int, int) {
  auto* subCategory = dynamic_cast<TVELSubCategory*>(&object);
  return subCategory != nullptr && EditSubCategory(subCategory);
}

// A sub-category's line edits the sub-category it leads to.
bool EditSubCategoryLineObject(TVELDatabaseObject& object, int startPage, int flags) {
  auto* connection = dynamic_cast<TVELSubCategoryConnection*>(&object);
  TVELProject* project = AppContext().ActiveProject;
  if (connection == nullptr || project == nullptr) return false;
  auto* child = dynamic_cast<TVELSubCategory*>(project->DataDictionary.FindByID(connection->GetChildObjectID()));
  return child != nullptr && EditSubCategoryObject(*child, startPage, flags);
}

bool EditGroupBoxObject(TVELDatabaseObject& object, int, int) {
  auto* box = dynamic_cast<TVELGroupbox*>(&object);
  if (box == nullptr || !EditGroupBox(box)) return false;
  box->DoChange();
  return true;
}

bool EditStampObject(TVELDatabaseObject& object, int, int) {
  auto* stamp = dynamic_cast<TVELStamp*>(&object);
  if (stamp == nullptr || !EditStampProperties(stamp)) return false;
  stamp->DoChange();
  return true;
}

// Domains, sequences, procedures, views and rules: the grid editor of the
// kind, positioned on the object.
bool EditInGridObject(TVELDatabaseObject& object, int, int) {
  return AppContext().ActiveProject != nullptr && EditGridObjects(object.ObjectType, object.ID, false);
}

// ---- the shape popups

const std::vector<const char*> kCommonItems = {"Copy", "Copy as image", "Delete", "Duplicate", "Format"};
const std::vector<const char*> kCommonFormat = {"Auto size",  "Color...", "Line color...", "Line style",
                                                "Line width", "Font...",  "Transparency"};

std::vector<const char*> Joined(std::vector<const char*> first, const std::vector<const char*>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const TShapePopupItems kEntityPopup{{"Properties...", "Attributes...", "Indexes...", "puSeperator1", "Copy",
                                     "Copy as image", "Delete", "Duplicate", "Copy attributes...", "puSeperator2",
                                     "Table SQL", "puSeperator3", "Format", "Show/hide attributes...", "Select",
                                     "Highlight", "puSeparator4", "Related objects", "In diagrams"},
                                    {"Color...", "Line color...", "Attribute color settings..."}};
const TShapePopupItems kTextAreaPopup{
    Joined({"Edit text...", "Word wrap", "Padding", "Alignment", "puSeperator1", "puSeperator3"}, kCommonItems),
    kCommonFormat};
const TShapePopupItems kGroupBoxPopup{
    {"Edit text...", "puSeperator1", "Copy", "Copy as image", "Delete", "Duplicate", "puSeperator3", "Format"},
    {"Color...", "Line color...", "Line style", "Line width", "Font...", "Alignment"}};
const TShapePopupItems kStampPopup{Joined({"Properties...", "puSeperator1", "puSeperator3"}, kCommonItems),
                                   kCommonFormat};
const TShapePopupItems kPlainPopup{{"Properties...", "puSeperator1", "Delete", "puSeperator3", "Format"},
                                   {"Line color..."}};
const TShapePopupItems kLinePopup{Joined(kPlainPopup.Items, {"Hide relationship", "Straighten", "Routing"}),
                                  kPlainPopup.FormatItems};

// ---- the browser popups

const std::vector<const char*> kEntityBrowserPopup = {"New attribute...", "New index...", "New trigger...",
                                                      "New...", "Properties...", "Delete", "-1",
                                                      "Related objects", "In diagrams"};
const std::vector<const char*> kObjectBrowserPopup = {"New...", "Properties...", "Delete"};

// ---- the table

struct TObjectKindRow {
  TVELObjectType Type;
  TObjectKindUi Ui;
};

const std::array<TObjectKindUi, kObjectTypeCount>& KindTable() {
  static const std::array<TObjectKindUi, kObjectTypeCount> table = [] {
    const TObjectKindRow rows[] = {
        {TVELObjectType::Entity, {EditEntityObject, kImageEntity, &kEntityPopup, &kEntityBrowserPopup}},
        {TVELObjectType::Attribute, {EditEntityObject, kImageAttribute, nullptr}},
        {TVELObjectType::Index, {EditEntityObject, kImageIndex, nullptr}},
        {TVELObjectType::Trigger, {EditEntityObject, kImageTrigger, nullptr}},
        {TVELObjectType::Constraint, {EditConstraintObject, -1, nullptr}},
        {TVELObjectType::Relationship, {EditRelationshipObject, kImageRelationship, &kLinePopup}},
        {TVELObjectType::SubCategory, {EditSubCategoryObject, -1, &kPlainPopup}},
        {TVELObjectType::SubCategoryConnection, {EditSubCategoryLineObject, -1, &kLinePopup}},
        {TVELObjectType::TextArea, {EditTextAreaObject, -1, &kTextAreaPopup}},
        {TVELObjectType::Groupbox, {EditGroupBoxObject, -1, &kGroupBoxPopup}},
        {TVELObjectType::Stamp, {EditStampObject, -1, &kStampPopup}},
        {TVELObjectType::Domain, {EditInGridObject, kImageDomain, nullptr}},
        {TVELObjectType::Sequence, {EditInGridObject, kImageSequence, nullptr}},
        {TVELObjectType::Procedure, {EditInGridObject, kImageProcedure, nullptr}},
        {TVELObjectType::View, {EditInGridObject, kImageView, nullptr}},
        {TVELObjectType::Rule, {EditInGridObject, kImageRule, nullptr}},
    };
    std::array<TObjectKindUi, kObjectTypeCount> byType{};
    for (const TObjectKindRow& row : rows) byType[static_cast<std::size_t>(row.Type)] = row.Ui;
    for (TObjectKindUi& kind : byType) {
      if (kind.Popup == nullptr) kind.Popup = &kPlainPopup;
      if (kind.BrowserPopup == nullptr) kind.BrowserPopup = &kObjectBrowserPopup;
    }
    return byType;
  }();
  return table;
}

}  // namespace

TVELObjectType ObjectTypeOf(const TVELNamedObject* object) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(object);
  return database != nullptr ? database->ObjectType : TVELObjectType::None;
}

const TObjectKindUi& ObjectKindUi(TVELObjectType type) {
  const auto i = static_cast<std::size_t>(type);
  return KindTable()[i < KindTable().size() ? i : 0];
}

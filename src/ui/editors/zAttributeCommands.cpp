#include "ui/editors/zAttributeCommands.h"

#include <algorithm>
#include <set>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

// ------------------------------------------------------------ copy attributes

std::vector<TCopyTargetChoice> CopyTargetChoices(const TVELDataDictionary& model) {
  std::vector<TCopyTargetChoice> choices;
  for (const TVELNamedObject* object : model)
    if (auto* entity = dynamic_cast<TVELEntity*>(const_cast<TVELNamedObject*>(object)))
      choices.push_back({entity->GetName(), entity});
  for (TCopyTargetChoice& choice : choices) {
    const bool shared = std::count_if(choices.begin(), choices.end(), [&](const TCopyTargetChoice& other) {
                          return SameText(other.Entity->GetName(), choice.Entity->GetName());
                        }) > 1;
    if (shared && !choice.Entity->Schema.empty()) choice.Name += " (" + choice.Entity->Schema + ")";
  }
  return choices;
}

namespace {

// The copies read back under the names they had; one that its entity
// already holds is numbered on, as a duplicated attribute is.
void MakeCopiesUnique(TVELEntity& entity, const std::vector<TVELAttribute*>& copies) {
  const TVELDatabaseSettings* settings = entity.GetDatabaseSettings();
  const int limit = settings ? settings->maxcolumnnamelength : 0;
  const TNameLengthUnit unit = settings ? settings->namelengthunit : TNameLengthUnit::Characters;
  for (TVELAttribute* copy : copies) {
    const std::string name = copy->GetName();
    if (entity.Attributes.IsNameUnique(name, copy)) continue;
    copy->SetName(entity.Attributes.GetUniqueNameMaxLength(name, limit, copy, true, unit));
  }
}

}  // namespace

int CopyAttributes(TVELEntity& source, const TStringList& names, const std::vector<TVELEntity*>& targets,
                   TVELDataDictionary& model, TVELUndoList* undo) {
  if (names.empty()) throw EVELError("No attributes selected.");
  std::string body;
  for (const std::string& name : names)
    if (const auto* attribute = dynamic_cast<const TVELAttribute*>(source.Attributes.FindByName(name)))
      body += attribute->ToXML("ATTR");
  const std::string text = WrapInXMLTag("ATTRIBUTES", body);

  int copied = 0;
  TVELUndoTransaction action(undo, "copy attributes");
  action.KeepIf(!targets.empty());
  try {
    for (TVELEntity* target : targets) {
      if (target == nullptr) continue;
      if (undo != nullptr) undo->RecordModified(target);
      const std::set<const TVELNamedObject*> before(target->Attributes.begin(), target->Attributes.end());
      target->ReadChildObjects(text, true);
      std::vector<TVELAttribute*> copies;
      for (TVELNamedObject* object : target->Attributes)
        if (!before.contains(object))
          if (auto* attribute = dynamic_cast<TVELAttribute*>(object)) {
            attribute->SetPackageName("");
            attribute->PackageItem = -1;
            copies.push_back(attribute);
          }
      MakeCopiesUnique(*target, copies);
      copied += static_cast<int>(copies.size());
    }
  } catch (...) {
    model.RepairRelationships();
    throw;
  }
  model.RepairRelationships();
  return copied;
}

// ------------------------------------------------------------ sort attributes

TStringList SortOptionItems(std::string_view option) {
  TStringList items;
  const std::string_view head = option.substr(0, std::min<std::size_t>(3, option.size()));
  auto add = [&](std::string_view item) {
    if (std::find(items.begin(), items.end(), item) == items.end()) items.emplace_back(item);
  };
  for (const char letter : head) {
    if (letter == 'P') add(kSortPrimaryKey);
    else if (letter == 'R') add(kSortRequired);
  }
  add(kSortPrimaryKey);
  add(kSortRequired);
  return items;
}

std::string SortOptionFromItems(const TStringList& items) {
  std::string option;
  for (const std::string& item : items)
    if (!item.empty()) option += item.front();
  return option;
}

bool SortModelAttributes(TVELDataDictionary& model, std::string_view option, TVELUndoList* undo) {
  bool changed = false;
  TVELUndoTransaction action(undo, "sorting attributes");
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    const std::string before = entity->ToXML("");
    if (!entity->SortAttributes(option)) continue;
    changed = true;
    if (undo != nullptr) undo->RecordModified(entity, before);
  }
  action.KeepIf(changed);
  return changed;
}

// ------------------------------------------------------------ attribute colours

TColor AttributeColorButtonColor(int n) {
  static constexpr int kRGB[16][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
      {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0},   {255, 255, 0},
      {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {166, 202, 240}};
  if (n < 0 || n >= 16) return clBlack;
  return RGBColor(kRGB[n][0], kRGB[n][1], kRGB[n][2]);
}

TAttributeColorWorkingSet::TAttributeColorWorkingSet(const TDGEntityControl& shape) : BackgroundColor(shape.Brush.Color) {
  const TVELEntity* entity = shape.Entity();
  if (entity == nullptr) return;
  for (const TVELNamedObject* object : entity->Attributes) {
    if (object == nullptr) continue;
    TItem item;
    item.AttributeID = object->ID;
    item.Name = object->GetName();
    if (const TAttrColorSetting* own = shape.FindAttrColor(object->ID)) {
      item.Setting = std::make_unique<TAttrColorSetting>();
      item.Setting->Assign(*own);
    }
    Items.push_back(std::move(item));
  }
}

bool TAttributeColorWorkingSet::HasColor(int row) const {
  return row >= 0 && row < Count() && Items[static_cast<std::size_t>(row)].Setting != nullptr;
}

TColor TAttributeColorWorkingSet::ShownColor(int row) const {
  return HasColor(row) ? Items[static_cast<std::size_t>(row)].Setting->Color : BackgroundColor;
}

void TAttributeColorWorkingSet::SetColor(const std::vector<int>& rows, TColor color) {
  for (const int row : rows) {
    if (row < 0 || row >= Count()) continue;
    TItem& item = Items[static_cast<std::size_t>(row)];
    if (!item.Setting) item.Setting = std::make_unique<TAttrColorSetting>(item.AttributeID, color);
    item.Setting->Color = color;
  }
}

void TAttributeColorWorkingSet::ClearColor(const std::vector<int>& rows) {
  for (const int row : rows)
    if (row >= 0 && row < Count()) Items[static_cast<std::size_t>(row)].Setting.reset();
}

void TAttributeColorWorkingSet::Apply(TDGEntityControl& shape, TVELUndoList* undo) {
  if (undo != nullptr) undo->RecordAttributeColors(&shape);
  shape.ClearAttrColors();
  for (TItem& item : Items) {
    if (!item.Setting) continue;
    item.Setting->AttributeID = item.AttributeID;
    shape.AddAttrColor(item.AttributeID, std::make_unique<TAttrColorSetting>(item.AttributeID, item.Setting->Color));
    shape.SetAttrColorAt(shape.IndexOfAttrColor(item.AttributeID), std::move(item.Setting));
  }
  shape.Changed();
}

bool InAttributeColorsAction(TVELUndoList* undo, const std::function<bool()>& edit) {
  TVELUndoTransaction action(undo, "change attribute colors");
  const bool keep = edit();
  action.KeepIf(keep);
  return keep;
}

int CopyAttributesCommand(TVELEntity& source, const TStringList& names, const std::vector<TVELEntity*>& targets,
                          TVELDataDictionary& model) {
  return CopyAttributes(source, names, targets, model, AppContext().UndoList);
}

bool SortAttributesCommand(TVELDataDictionary& model, std::string_view option) {
  return SortModelAttributes(model, option, AppContext().UndoList);
}

void ApplyAttributeColorsCommand(TAttributeColorWorkingSet& working, TDGEntityControl& shape) {
  working.Apply(shape, AppContext().UndoList);
}

bool AttributeColorsCommand(const std::function<bool()>& edit) {
  return InAttributeColorsAction(AppContext().UndoList, edit);
}

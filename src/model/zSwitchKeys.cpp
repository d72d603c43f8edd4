#include "model/zSwitchKeys.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTypeSwitch.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

bool ListedType(const TStringList& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameText(TrimView(item), name); });
}

// A key of a table as the server makes it: its columns, and whether a key
// prefix could stand in for a whole column (a plain index only: a prefix
// of a unique key would make it another rule).
struct TTableKey {
  std::string What;
  bool PrefixAllowed = false;
  std::vector<TVELAttribute*> Columns;
  TVELIndex* Index = nullptr;  // where the key is an index
};

std::vector<TTableKey> KeysOf(TVELEntity& entity, const TVELDatabaseSettings& target) {
  std::vector<TTableKey> keys;
  auto columnsOf = [&](const TVELConstraint& constraint) {
    std::vector<TVELAttribute*> columns;
    for (const std::string& id : constraint.AttributeIDs.Items())
      if (auto* attribute = dynamic_cast<TVELAttribute*>(entity.Attributes.FindByID(StrToIntDef(id, -1))))
        columns.push_back(attribute);
    return columns;
  };
  if (entity.PKConstraint != nullptr && entity.PKConstraint->AttributeIDs.Count() > 0)
    keys.push_back({Fmt("the primary key of table \"%s\"", entity.GetName()), false, columnsOf(*entity.PKConstraint)});
  for (TVELConstraint* constraint : entity.TableConstraints)
    if (constraint->Kind == TVELConstraintKind::Unique)
      keys.push_back({constraint->GetName().empty()
                          ? Fmt("a unique key of table \"%s\"", entity.GetName())
                          : Fmt("the unique key \"%s\" of table \"%s\"", constraint->GetName(), entity.GetName()),
                      false, columnsOf(*constraint)});
  for (TVELIndex* index : entity.Indexes) {
    if (index->IsPrimaryKeyIndex() && entity.PKConstraint->AttributeIDs.Count() > 0) continue;
    if (!IsBlankText(index->IndexType) && ListedType(target.UnboundIndexTypes, index->IndexType)) continue;
    // A kind the target has not goes with the move's own word on it.
    if (!IsBlankText(index->IndexType) && !ListedType(target.IdxTypeCodes, index->IndexType)) continue;
    TTableKey key{Fmt("the index \"%s\" of table \"%s\"", index->GetName(), entity.GetName()),
                  FindTextFrom("UNIQUE", index->IndexType, 1) == 0, {}, index};
    for (int i = 0; i < index->Columns.Count(); ++i)
      if (TVELAttribute* attribute = index->GetColumn(i)->IsExpression ? nullptr : index->GetColumn(i)->GetAttribute())
        key.Columns.push_back(attribute);
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace

int64_t KeyBudget(const TVELDatabaseSettings& target, std::size_t columns) {
  const int64_t chunk = target.compoundkeychunkbytes;
  return columns > 1 && chunk > 0 ? target.maxindexkeylength * chunk / (chunk + 1) : target.maxindexkeylength;
}

void BoundTextKeyColumns(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (IsBlankText(target.keytexttype) || target.maxindexkeylength <= 0) return;
  const int64_t charBytes = target.indexkeycharbytes > 0 ? target.indexkeycharbytes : 1;
  auto groupOf = [&](const TVELAttribute& attribute) {
    const TDefRec* record = model.DataTypes->FindListName(attribute.DataType->DataType);
    return record != nullptr ? record->TypeGroup : std::string();
  };
  const std::string text = TypeGroupName(TTypeGroup::String), binary = TypeGroupName(TTypeGroup::Binary);
  // What a column of a declared length takes of a key; any other at most
  // the eight bytes of a number or a date.
  auto FixedKeyBytes = [&](const TVELAttribute& attribute) -> int64_t {
    const std::string group = groupOf(attribute);
    const int64_t length = StrToIntDef(attribute.DataType->Length, 0);
    return length <= 0 ? 8 : group == text ? length * charBytes : group == binary ? length : 8;
  };
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    // Each column the server cannot key as it is, with the fewest bytes a
    // key it is in leaves it, and that key.
    struct TBound {
      int64_t Bytes;
      std::string Key;
      int64_t KeyBytes;
    };
    std::map<TVELAttribute*, TBound> bound;
    std::vector<TVELAttribute*> order;  // of the columns in bound, as the keys name them
    const std::vector<TTableKey> keys = KeysOf(*entity, target);
    for (const TTableKey& key : keys) {
      if (key.Index != nullptr && key.PrefixAllowed) continue;
      std::vector<TVELAttribute*> open;
      int64_t fixed = 0;
      for (TVELAttribute* attribute : key.Columns) {
        const std::string& type = attribute->DataType->DataType;
        const std::string group = groupOf(*attribute);
        if ((group == text || group == binary) &&
            (ListedType(target.UnindexableTypes, type) || (!key.PrefixAllowed && ListedType(target.PrefixIndexTypes, type)))) {
          open.push_back(attribute);
          continue;
        }
        fixed += FixedKeyBytes(*attribute);
      }
      if (open.empty()) continue;
      const int64_t share = (KeyBudget(target, key.Columns.size()) - fixed) / static_cast<int64_t>(open.size());
      if (share < charBytes) continue;  // left for the model check to name
      for (TVELAttribute* attribute : open)
        if (auto it = bound.find(attribute); it == bound.end() || it->second.Bytes > share) {
          if (it == bound.end()) order.push_back(attribute);
          bound[attribute] = {share, key.What, KeyBudget(target, key.Columns.size())};
        }
    }
    // A plain index speeds up reads and holds no rule: rather than bound a
    // column for it, a target without key prefixes goes without the index,
    // and so it does where the index's columns take more than a key holds.
    for (const TTableKey& key : keys) {
      if (key.Index == nullptr || !key.PrefixAllowed || !target.PrefixIndexTypes.empty()) continue;
      std::vector<std::string> unkeyable;
      int64_t bytes = 0;
      for (const TVELAttribute* attribute : key.Columns) {
        if (!bound.contains(const_cast<TVELAttribute*>(attribute)) &&
            ListedType(target.UnindexableTypes, attribute->DataType->DataType))
          unkeyable.push_back(Fmt("\"%s\" (%s)", attribute->GetName(), attribute->DataType->DataType));
        const auto it = bound.find(const_cast<TVELAttribute*>(attribute));
        bytes += it != bound.end() ? it->second.Bytes : FixedKeyBytes(*attribute);
      }
      std::string why;
      if (!unkeyable.empty())
        why = Fmt("%s indexes no %s", target.dbmsname, JoinStrings(unkeyable, ", "));
      else if (bytes > KeyBudget(target, key.Columns.size()))
        why = Fmt("its columns take up to %d bytes at %d bytes a character, over the %d bytes a key holds in %s",
                  static_cast<int>(bytes), static_cast<int>(charBytes),
                  static_cast<int>(KeyBudget(target, key.Columns.size())),
                  target.dbmsname);
      else
        continue;
      // Its access method of the old engine goes with it, named.
      const std::string method(TrimView(key.Index->ExtraProps.GetValue("ep_indexmethod")));
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Index \"%s\" of table \"%s\"%s: %s; the index was left out, its columns keeping every "
                          "value.",
                          key.Index->GetName(), entity->GetName(),
                          method.empty() || SameText(method, "btree") ? std::string() : Fmt(" (%s)", method), why),
                      entity);
      entity->Indexes.DeleteObject(key.Index);
    }
    for (TVELAttribute* attribute : order) {
      const TBound& limit = bound.at(attribute);
      TVELDataType& dataType = *attribute->DataType;
      const std::string before = dataType.DataType;
      const bool isText = groupOf(*attribute) == text;
      const std::string& type = isText || IsBlankText(target.keybinarytype) ? target.keytexttype : target.keybinarytype;
      const int64_t length = isText ? limit.Bytes / charBytes : limit.Bytes;
      dataType.SetDataType(type);
      dataType.SetLength(std::to_string(length));
      if (!isText && !IsBlankText(target.keybinarycharset)) dataType.SetCharacterSet(target.keybinarycharset);
      dataType.DoChange();
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Column \"%s\": %s keys no %s, and %s holds it; it is now \"%s\", the longest the key's "
                          "%d bytes hold%s: a longer value no longer fits.",
                          ColumnTitle(*attribute), target.dbmsname, before, limit.Key, dataType.GetPhysicalText(),
                          static_cast<int>(limit.KeyBytes),
                          isText ? Fmt(" at %d bytes a character", static_cast<int>(charBytes)) : std::string()),
                      attribute);
    }
  }
}

void MatchForeignKeyTypes(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (!target.foreignkeytypesmatch) return;
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  for (TVELNamedObject* object : relationships) {
    auto* relationship = static_cast<TVELRelationship*>(object);
    for (int i = 0; i < relationship->PairCount(); ++i) {
      const TVELPair* pair = relationship->GetPair(i);
      const TVELAttribute* key = relationship->GetParentAttribute(pair->KeyID);
      TVELAttribute* column = relationship->GetChildAttribute(pair->ForeignKeyID);
      if (key == nullptr || column == nullptr || key == column) continue;
      const TVELDataType& keyType = *key->DataType;
      TVELDataType& type = *column->DataType;
      if (SameText(keyType.DataType, type.DataType) && keyType.Length == type.Length &&
          keyType.Precision == type.Precision && keyType.Unsigned == type.Unsigned)
        continue;
      const TDefRec* keyRecord = model.DataTypes->FindListName(keyType.DataType);
      const TDefRec* record = model.DataTypes->FindListName(type.DataType);
      if (keyRecord == nullptr || record == nullptr || keyRecord->TypeGroup != record->TypeGroup) continue;
      // Texts of one type but another length join on every engine.
      if (SameText(keyType.DataType, type.DataType) && keyRecord->TypeGroup == TypeGroupName(TTypeGroup::String))
        continue;
      const std::string before = type.GetPhysicalText();
      const bool numbered = type.AutoNumber;
      type.SetDataType(keyType.DataType);
      type.SetLength(keyType.Length);
      type.SetPrecision(keyType.Precision);
      type.SetUnsigned(keyType.Unsigned);
      type.SetCharacterSet(keyType.CharacterSet.Str());
      type.SetAutoNumber(numbered && record->EnableAutoNumber);
      type.DoChange();
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Column \"%s\" was %s and refers to \"%s\", which is \"%s\": %s joins a foreign key only "
                          "to a column of its own type, so it is now \"%s\" too; it held no value the key could not.",
                          ColumnTitle(*column), before, ColumnTitle(*key), keyType.GetPhysicalText(), target.dbmsname,
                          type.GetPhysicalText()),
                      column);
    }
  }
}

void DropUniqueKeysThePrimaryKeyRepeats(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (!target.onekeypercolumns) return;
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr || entity->PKConstraint == nullptr || entity->PKConstraint->AttributeIDs.Count() == 0)
      continue;
    std::vector<std::string> primary = entity->PKConstraint->AttributeIDs.Items();
    std::sort(primary.begin(), primary.end());
    std::vector<TVELConstraint*> repeats;
    for (TVELConstraint* constraint : entity->TableConstraints) {
      if (constraint->Kind != TVELConstraintKind::Unique) continue;
      std::vector<std::string> columns = constraint->AttributeIDs.Items();
      std::sort(columns.begin(), columns.end());
      if (columns == primary) repeats.push_back(constraint);
    }
    for (TVELConstraint* constraint : repeats) {
      const std::string name = constraint->GetName();
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("%s of table \"%s\" is on the columns of its primary key: %s takes one key on a set of "
                          "columns, and the primary key is unique already; the unique key was left out.",
                          name.empty() ? std::string("A unique key") : Fmt("The unique key \"%s\"", name),
                          entity->GetName(), target.dbmsname),
                      entity);
      entity->TableConstraints.DeleteObject(constraint);
    }
  }
}

void KeyUniqueIndexesForeignKeysReferTo(TVELDataDictionary& model) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  if (!target.foreignkeysneedkeyconstraint) return;
  auto sorted = [](std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  for (TVELNamedObject* object : relationships) {
    auto* relationship = static_cast<TVELRelationship*>(object);
    TVELEntity* parent = relationship->GetParentEntity();
    if (parent == nullptr || relationship->PairCount() == 0) continue;
    std::vector<std::string> referred;
    for (int i = 0; i < relationship->PairCount(); ++i)
      referred.push_back(std::to_string(relationship->GetPair(i)->KeyID));
    referred = sorted(referred);
    if (sorted(parent->PKConstraint->AttributeIDs.Items()) == referred) continue;
    if (std::any_of(parent->TableConstraints.begin(), parent->TableConstraints.end(), [&](const TVELConstraint* c) {
          return c->Kind == TVELConstraintKind::Unique && sorted(c->AttributeIDs.Items()) == referred;
        }))
      continue;
    for (TVELIndex* index : parent->Indexes) {
      if (FindTextFrom("UNIQUE", index->IndexType, 1) == 0) continue;
      std::vector<std::string> columns;
      for (int i = 0; i < index->Columns.Count(); ++i)
        columns.push_back(index->GetColumn(i)->IsExpression ? std::string()
                                                            : std::to_string(index->GetColumn(i)->AttributeID));
      if (sorted(columns) != referred) continue;
      TVELConstraint* key = parent->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
      key->UseNameTemplate = false;
      key->SetName(index->GetName());
      for (int i = 0; i < index->Columns.Count(); ++i) key->AttributeIDs.Add(std::to_string(index->GetColumn(i)->AttributeID));
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("The unique index \"%s\" of table \"%s\" is what the foreign key \"%s\" refers to: %s "
                          "refers only to a primary or unique key, so it is the unique key \"%s\" now.",
                          index->GetName(), parent->GetName(), relationship->FKConstraint->GetName(), target.dbmsname,
                          index->GetName()),
                      parent);
      parent->Indexes.DeleteObject(index);
      break;
    }
  }
}

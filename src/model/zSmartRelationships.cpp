#include "model/zSmartRelationships.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zTextSimilarity.h"

namespace {

std::string JoinAttributeNames(const std::vector<TVELAttribute*>& attributes) {
  std::string text;
  for (const TVELAttribute* attribute : attributes) {
    if (!text.empty()) text += ", ";
    text += attribute->GetName();
  }
  return text;
}

TVELEntity* OwnerOfFirstAttribute(const std::vector<TVELAttribute*>& attributes) {
  return attributes.empty() ? nullptr : attributes.front()->GetEntity();
}

bool NameStartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool NameEndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
bool NameContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Columns that carry these words are descriptive, never references, however
// close their names come to a key.
bool IsDescriptiveName(std::string_view name) {
  static constexpr std::array<std::string_view, 3> kWhole = {"NAME", "DESCRIPTION", "DESC"};
  static constexpr std::array<std::string_view, 6> kParts = {"DATE", "ADDED", "CITY", "STATE", "STREET", "ADDRESS"};
  for (std::string_view whole : kWhole)
    if (name == whole) return true;
  for (std::string_view part : kParts)
    if (NameContains(name, part)) return true;
  return false;
}

std::size_t PrimaryKeySize(const TVELEntity& entity) {
  std::vector<TVELAttribute*> key;
  entity.GetPKAttributes(key);
  return key.size();
}

using TForeignKeyColumns = std::set<std::pair<int32_t, int32_t>>;  // (child entity, attribute)

TForeignKeyColumns CollectForeignKeyColumns(const TVELDataDictionary& model) {
  TForeignKeyColumns columns;
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  for (auto* relationship : relationships.Items<TVELRelationship>()) {
    const TVELEntity* child = relationship->GetChildEntity();
    if (child == nullptr) continue;
    for (int i = 0; i < relationship->PairCount(); ++i)
      columns.emplace(child->ID, relationship->GetPair(i)->ForeignKeyID);
  }
  return columns;
}

class TCandidateFinder {
public:
  explicit TCandidateFinder(const TVELDataDictionary& model) : foreignKeys_(CollectForeignKeyColumns(model)) {}

  bool Matches(const TVELEntity& parent, const TVELAttribute& key, const TVELEntity& child,
               const TVELAttribute& candidate) const {
    return IsPotentialKeyMatch(parent, key, child, candidate) && !foreignKeys_.contains({child.ID, candidate.ID});
  }

  // The pairing by attribute order, then one per index over as many columns
  // as the key.
  void AddCandidates(const TVELEntity& parent, const std::vector<TVELAttribute*>& key, const TVELEntity& child,
                     TPotentialRelationships& result) const {
    std::vector<TVELAttribute*> taken;
    for (TVELAttribute* keyAttribute : key) {
      TVELAttribute* found = nullptr;
      for (auto* attribute : child.Attributes.Items<TVELAttribute>())
        if (Matches(parent, *keyAttribute, child, *attribute)) {
          found = attribute;
          break;
        }
      if (found == nullptr) break;
      taken.push_back(found);
    }
    if (taken.size() == key.size() && std::set<TVELAttribute*>(taken.begin(), taken.end()).size() == taken.size())
      Append(key, taken, result);

    for (auto* index : child.Indexes.Items<TVELIndex>()) {
      std::vector<TVELAttribute*> columns;
      index->GetColumnAttributes(columns);
      if (columns.size() != key.size() || index->Columns.Count() != static_cast<int>(key.size())) continue;
      bool all = true;
      for (std::size_t i = 0; i < key.size() && all; ++i)
        all = columns[i] != nullptr && Matches(parent, *key[i], child, *columns[i]);
      if (all) Append(key, columns, result);
    }
  }

private:
  static void Append(const std::vector<TVELAttribute*>& key, const std::vector<TVELAttribute*>& children,
                     TPotentialRelationships& result) {
    auto candidate = std::make_unique<TPotentialRelationship>();
    candidate->ParentAttributes = key;
    candidate->ChildAttributes = children;
    result.push_back(std::move(candidate));
  }

  TForeignKeyColumns foreignKeys_;
};

bool IsSameCandidate(const TPotentialRelationship& a, const TPotentialRelationship& b) {
  return a.ParentEntity() == b.ParentEntity() && a.ChildEntity() == b.ChildEntity() &&
         a.ParentAttributesText() == b.ParentAttributesText() && a.ChildAttributesText() == b.ChildAttributesText();
}

}  // namespace

TVELEntity* TPotentialRelationship::ParentEntity() const { return OwnerOfFirstAttribute(ParentAttributes); }
TVELEntity* TPotentialRelationship::ChildEntity() const { return OwnerOfFirstAttribute(ChildAttributes); }
std::string TPotentialRelationship::ParentAttributesText() const { return JoinAttributeNames(ParentAttributes); }
std::string TPotentialRelationship::ChildAttributesText() const { return JoinAttributeNames(ChildAttributes); }

bool IsPotentialKeyMatch(const TVELEntity& parent, const TVELAttribute& key, const TVELEntity& child,
                         const TVELAttribute& candidate) {
  if (!key.IsPrimaryKey()) return false;
  if (candidate.IsPrimaryKey() && PrimaryKeySize(parent) >= PrimaryKeySize(child)) return false;
  const TVELDataType* keyType = key.GetDataType();
  const TVELDataType* candidateType = candidate.GetDataType();
  if (keyType == nullptr || candidateType == nullptr || keyType->DataType != candidateType->DataType) return false;

  const std::string c = UpperCase(candidate.GetName());
  if (IsDescriptiveName(c)) return false;
  const std::string p = UpperCase(key.GetName());
  const std::string pe = UpperCase(parent.GetName());
  const std::size_t pLength = Utf8Length(p);
  const std::size_t peLength = Utf8Length(pe);

  if (pLength >= 4 && c == p) return true;                                                    // a
  if (peLength >= 6 && NameContains(c, pe)) return true;                                          // b
  if (pLength >= 6 && (NameStartsWith(c, p) || NameEndsWith(c, p))) return true;                      // c
  if (NameStartsWith(c, pe) && NameEndsWith(c, p)) return true;                                       // d
  if (NameEndsWith(pe, "S") && NameStartsWith(c, pe.substr(0, pe.size() - 1)) && NameEndsWith(c, p)) return true;  // e
  return Utf8Length(c) > 6 && pLength > 6 && TextSimilarityPercent(c, p) >= 80;               // f
}

void FindPotentialRelationships(const TVELDataDictionary& model, TPotentialRelationships& result) {
  result.clear();
  TVELObjectRefs entities;
  model.GetEntities(entities);
  const TCandidateFinder finder(model);
  for (auto* parent : entities.Items<TVELEntity>()) {
    std::vector<TVELAttribute*> key;
    parent->GetPKAttributesInKeyOrder(key);
    if (key.empty()) continue;
    for (auto* child : entities.Items<TVELEntity>())
      if (child != parent) finder.AddCandidates(*parent, key, *child, result);
  }

  // Of equal candidates the last one stays.
  TPotentialRelationships unique;
  for (std::size_t i = 0; i < result.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < result.size() && !later; ++j) later = IsSameCandidate(*result[i], *result[j]);
    if (!later) unique.push_back(std::move(result[i]));
  }
  result = std::move(unique);

  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  for (auto* relationship : relationships.Items<TVELRelationship>()) {
    const int32_t a = relationship->GetParentObjectID();
    const int32_t b = relationship->GetChildObjectID();
    std::erase_if(result, [a, b](const std::unique_ptr<TPotentialRelationship>& candidate) {
      const int32_t parent = candidate->ParentEntity()->ID;
      const int32_t child = candidate->ChildEntity()->ID;
      return (parent == a && child == b) || (parent == b && child == a);
    });
  }
}

int CreatePotentialRelationships(TVELDataDictionary& model, const TPotentialRelationships& candidates,
                                 std::string_view relationshipTemplate, std::string_view fkConstraintTemplate) {
  int added = 0;
  for (const auto& candidate : candidates) {
    if (!candidate->Add || candidate->ParentEntity() == nullptr || candidate->ChildEntity() == nullptr) continue;
    auto* relationship = model.AddObject<TVELRelationship>(true);
    relationship->SetParentObjectID(candidate->ParentEntity()->ID);
    relationship->SetChildObjectID(candidate->ChildEntity()->ID);
    if (!relationshipTemplate.empty()) relationship->SetNameTemplate(relationshipTemplate);
    if (!fkConstraintTemplate.empty()) relationship->FKConstraint->SetNameTemplate(fkConstraintTemplate);
    for (std::size_t i = 0; i < candidate->ParentAttributes.size(); ++i)
      relationship->AddPair(candidate->ParentAttributes[i]->ID, candidate->ChildAttributes[i]->ID);
    ++added;
  }
  return added;
}

// The statements model objects give of themselves: the column definition,
// the index's and the constraint's statements, the table script, the domain's
// and the sequence's create statements. They live beside the template filler
// rather than in the model units, which must not depend on it.
//
// Previews and comparisons call these at any time, also between the steps of
// a generation run, so each leaves the generation and comment marks of every
// object it touches as it found them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTemplateFiller.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Notes the two marks of objects and puts them back when it goes, also when
// a fill raises.
class TMarksSnapshot {
public:
  TMarksSnapshot() = default;
  TMarksSnapshot(const TMarksSnapshot&) = delete;
  TMarksSnapshot& operator=(const TMarksSnapshot&) = delete;
  ~TMarksSnapshot() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (it->RestoreGeneration) it->Object->GenerationState = it->Generation;
      it->Object->CommentState = it->Comment;
    }
  }

  void Add(TVELDatabaseObject* object, bool restoreGeneration = true) {
    if (object != nullptr)
      items_.push_back({object, object->GenerationState, object->CommentState, restoreGeneration});
  }
  void AddColumn(TVELAttribute& column) {
    Add(&column);
    Add(column.NotNullConstraint.get());
    Add(column.DefaultConstraint.get());
    Add(column.CheckConstraint.get());
  }
  // Everything a fill for the table or its children can mark; the foreign
  // keys' generation marks only when asked.
  void AddTable(TVELEntity& table, bool foreignKeyGeneration) {
    Add(&table);
    Add(table.PKConstraint.get());
    for (int i = 0; i < table.Attributes.Count(); ++i) AddColumn(*table.GetAttribute(i));
    for (int i = 0; i < table.TableConstraints.Count(); ++i) Add(table.GetTableConstraint(i));
    for (TVELConstraint* foreignKey : table.GetFKConstraints()) Add(foreignKey, foreignKeyGeneration);
    for (int i = 0; i < table.Indexes.Count(); ++i) Add(table.GetIndex(i));
    for (int i = 0; i < table.Triggers.Count(); ++i) {
      TVELTrigger* trigger = table.GetTrigger(i);
      Add(trigger);
      Add(trigger->FindSequence());
    }
  }

private:
  struct TItem {
    TVELDatabaseObject* Object;
    uint8_t Generation;
    uint8_t Comment;
    bool RestoreGeneration;
  };
  std::vector<TItem> items_;
};

// Appends a block of statements after a line break; an empty block adds nothing.
void AppendBlock(std::string& result, const std::string& block) {
  if (block.empty()) return;
  result += kLineBreak;
  result += block;
}

// Whether two matched top-level objects differ. Only tables, domains,
// sequences, procedures and views are compared; any other kind counts as equal.
bool Differ(TVELNamedObject& newer, TVELNamedObject& older) {
  if (auto* table = dynamic_cast<TVELEntity*>(&newer))
    return table->GetCreateTableScript(true, false) != static_cast<TVELEntity&>(older).GetCreateTableScript(true, false);
  if (auto* domain = dynamic_cast<TVELDomain*>(&newer))
    return domain->GetCreateScript() != static_cast<TVELDomain&>(older).GetCreateScript();
  if (auto* sequence = dynamic_cast<TVELSequence*>(&newer))
    return sequence->GetCreateSQL() != static_cast<TVELSequence&>(older).GetCreateSQL();
  if (dynamic_cast<TVELProcedure*>(&newer) != nullptr || dynamic_cast<TVELView*>(&newer) != nullptr) {
    const auto& a = static_cast<TVELCodeObject&>(newer);
    const auto& b = static_cast<TVELCodeObject&>(older);
    return a.Code != b.Code || a.GetNonQuotedQualifiedName() != b.GetNonQuotedQualifiedName();
  }
  return false;
}

}  // namespace

std::string TVELAttribute::GetColumnDefinitionSQL() {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.AddColumn(*this);
  if (TVELEntity* table = GetEntity()) marks.Add(table->PKConstraint.get());
  return TVELTemplateFiller(settings).FillColumn(*this, settings->SQLCreateColumn);
}

std::string TVELIndex::GetCreateScript() {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.Add(this);
  return TVELTemplateFiller(settings).FillIndex(*this, settings->SQLCreateIndex);
}

std::string TVELConstraint::GetAddConstraintTemplate() const {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s == nullptr) return "";
  switch (Kind) {
    case TVELConstraintKind::Check: return s->SQLAddCheckConstraint;
    case TVELConstraintKind::Unique: return s->SQLAddUniqueConstraint;
    case TVELConstraintKind::PrimaryKey: return s->SQLAddPKConstraint;
    case TVELConstraintKind::ForeignKey: return s->SQLAddFKConstraint;
    case TVELConstraintKind::NotNull: return s->SQLAddNotNullConstraint;
    case TVELConstraintKind::Default: return s->SQLAddDefaultConstraint;
    default: return "";
  }
}

std::string TVELConstraint::GetAddConstraintSQL() {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  return TVELTemplateFiller(settings).FillConstraint(*this, GetAddConstraintTemplate());
}

std::string TVELEntity::GetCreateTableScript(bool honourDisabled, bool withoutTriggers) {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.AddTable(*this, true);
  std::vector<TVELConstraint*> constraints = GetAllConstraints();
  SortConstraintsForScript(constraints);
  TVELTemplateFiller filler(settings, honourDisabled);

  std::string result = filler.FillTable(*this, settings->SQLCreateTable);
  std::string block;
  for (TVELConstraint* constraint : constraints) {
    if (constraint->Kind == TVELConstraintKind::ForeignKey || constraint->GenerationState == 2) continue;
    // The add statement is filled here once: filling an already filled text
    // a second time would decode the model's own "<#" and "#>" into braces.
    std::string templ = constraint->GetAddConstraintTemplate();
    if (!templ.empty() && templ.front() == '*') templ.clear();
    block += kLineBreak;
    block += filler.EmitConstraint(*constraint, templ);
  }
  AppendBlock(result, block);

  TVELDatabaseObjectsList indexes(TVELListOwnership::Referring);
  for (int i = 0; i < Indexes.Count(); ++i) indexes.Add(GetIndex(i));
  indexes.SelectionSortByName();
  block.clear();
  for (TVELNamedObject* object : indexes) {
    auto* index = static_cast<TVELIndex*>(object);
    if (index->GenerationState == 2) continue;
    block += kLineBreak;
    block += filler.EmitIndex(*index, settings->SQLCreateIndex);
  }
  AppendBlock(result, block);

  if (!withoutTriggers) {
    block.clear();
    for (int i = 0; i < Triggers.Count(); ++i) {
      TVELTrigger* trigger = GetTrigger(i);
      if (trigger->GenerationState == 2) continue;
      block += kLineBreak;
      block += filler.FillTrigger(*trigger, settings->SQLCreateTrigger);
    }
    AppendBlock(result, block);
  }
  return result;
}

std::string TVELEntity::GetFullCreateScript(bool honourDisabled) {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  std::string result = GetCreateTableScript(honourDisabled, false);
  // The foreign keys emitted here stay marked: the caller's next table
  // script must not emit them again.
  TMarksSnapshot marks;
  marks.AddTable(*this, false);
  TVELTemplateFiller filler(settings, honourDisabled);

  std::vector<TVELConstraint*> foreignKeys;
  for (TVELConstraint* constraint : GetFKConstraints())
    if (constraint->Selected) foreignKeys.push_back(constraint);
  std::stable_sort(foreignKeys.begin(), foreignKeys.end(), [](const TVELConstraint* a, const TVELConstraint* b) {
    const auto* ownerA = dynamic_cast<const TVELNamedObject*>(a->Owner);
    const auto* ownerB = dynamic_cast<const TVELNamedObject*>(b->Owner);
    return (ownerA ? ownerA->ID : 0) < (ownerB ? ownerB->ID : 0);
  });
  std::string block;
  for (TVELConstraint* constraint : foreignKeys) {
    block += kLineBreak;
    block += filler.EmitConstraint(*constraint, settings->SQLAddFKConstraint);
  }
  AppendBlock(result, block);

  if (!settings->SQLAddTableComment.empty() && settings->SQLCreateTable.find("%tablecomment%") == std::string::npos &&
      !Comment.empty()) {
    result += kLineBreak;
    result += filler.FillTable(*this, settings->SQLAddTableComment);
  }
  if (!settings->SQLAddColumnComment.empty() && settings->SQLCreateColumn.find("%columncomment%") == std::string::npos)
    for (int i = 0; i < Attributes.Count(); ++i) {
      TVELAttribute* column = GetAttribute(i);
      if (column->Comment.empty()) continue;
      result += kLineBreak;
      result += filler.FillColumn(*column, settings->SQLAddColumnComment);
    }
  return result;
}

std::string TVELDomain::GetCreateScript() {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.Add(this);
  return TVELTemplateFiller(settings).FillDomain(*this, IsCreatedAsType() ? settings->SQLCreateType
                                                                         : settings->SQLCreateDomain);
}

std::string TVELSequence::GetCreateSQL() {
  TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.Add(this);
  return TVELTemplateFiller(settings).FillSequence(*this, settings->SQLCreateSequence);
}

void TVELDataDictionary::MarkDifferences(TVELDataDictionary& other) {
  ResetChangeFlags();
  other.ResetChangeFlags();
  for (TVELNamedObject* older : other) {
    auto* olderObject = dynamic_cast<TVELDatabaseObject*>(older);
    if (olderObject == nullptr) continue;
    auto* newerObject = dynamic_cast<TVELDatabaseObject*>(FindMatching(older));
    if (newerObject == nullptr) {
      olderObject->Removed = true;
    } else if (Differ(*newerObject, *olderObject)) {
      newerObject->Changed = true;
      olderObject->Changed = true;
    }
  }
  for (TVELNamedObject* newer : *this) {
    auto* newerObject = dynamic_cast<TVELDatabaseObject*>(newer);
    if (newerObject != nullptr && !newerObject->Changed && other.FindMatching(newer) == nullptr)
      newerObject->Added = true;
  }
}

/*
 * Turns model objects into the SQL text a target wants, and compares two models by that text.
 * Statements come from target templates run through TVELTemplateFiller; as a fill can set marks on
 * the objects, a TMarksSnapshot usually notes them first and puts them back at scope end. The
 * table script relies on those marks in between: the table is filled first, then constraints,
 * indexes and triggers follow unless their GenerationState is already 2. The full script adds
 * foreign keys and comments behind it. MarkDifferences pairs the objects of two models and lets
 * Differ hold their scripts or code against each other.
 */
#include "generation/zModelScripts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/zPartitions.h"
#include "generation/zTemplateFiller.h"
#include "generation/zVirtualTables.h"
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
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Notes the two marks of objects and puts them back when it goes, also when
// a fill raises.
class TMarksSnapshot {
public:
  TMarksSnapshot() = default;
  TMarksSnapshot(const TMarksSnapshot&) = delete;
  TMarksSnapshot& operator=(const TMarksSnapshot&) = delete;
  // Walks backwards so that an object added twice ends with the marks of its first Add: noted as 0
  // and later as 2, it gets 2 back and then 0.
  ~TMarksSnapshot() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (it->RestoreGeneration) it->Object->GenerationState = it->Generation;
      it->Object->CommentState = it->Comment;
    }
  }

  // Reads the marks at the moment of the call, so it has to come before the fill that changes
  // them. Null is passed over, which lets callers hand in optional constraints and sequences
  // unchecked. With restoreGeneration false the comment mark still goes back.
  void Add(TVELDatabaseObject* object, bool restoreGeneration = true) {
    if (object != nullptr)
      items_.push_back({object, object->GenerationState, object->CommentState, restoreGeneration});
  }
  // A check or not null not made yet has no mark to keep, and the fills
  // leave it unmade.
  void AddColumn(TVELAttribute& column) {
    Add(&column);
    Add(column.NotNullConstraint.Made());
    Add(column.DefaultConstraint.get());
    Add(column.CheckConstraint.Made());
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
bool Differ(TVELNamedObject& newer, TVELNamedObject& older, TVELDatabaseSettings* settings) {
  // Both sides are scripted with triggers and with inherited columns. Without settings both
  // scripts are empty, so tables, domains and sequences then count as equal. The cast of older is
  // unchecked: the two must be of the same kind.
  if (auto* table = dynamic_cast<TVELEntity*>(&newer))
    return GetCreateTableScript(*table, settings, true, false, true) !=
           GetCreateTableScript(static_cast<TVELEntity&>(older), settings, true, false, true);
  if (auto* domain = dynamic_cast<TVELDomain*>(&newer))
    return GetCreateScript(*domain, settings) != GetCreateScript(static_cast<TVELDomain&>(older), settings);
  if (auto* sequence = dynamic_cast<TVELSequence*>(&newer))
    return GetCreateSQL(*sequence, settings) != GetCreateSQL(static_cast<TVELSequence&>(older), settings);
  if (dynamic_cast<TVELProcedure*>(&newer) != nullptr || dynamic_cast<TVELView*>(&newer) != nullptr) {
    const auto& a = static_cast<TVELCodeObject&>(newer);
    const auto& b = static_cast<TVELCodeObject&>(older);
    return a.Code != b.Code || a.GetNonQuotedQualifiedName() != b.GetNonQuotedQualifiedName();
  }
  return false;
}

}  // namespace

std::string GetColumnDefinitionSQL(TVELAttribute& column, TVELDatabaseSettings* settings) {
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.AddColumn(column);
  if (TVELEntity* table = column.GetEntity()) marks.Add(table->PKConstraint.get());
  return TVELTemplateFiller(settings).FillColumn(column, settings->SQLCreateColumn);
}

std::string GetCreateScript(TVELIndex& index, TVELDatabaseSettings* settings) {
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.Add(&index);
  return TVELTemplateFiller(settings).FillIndex(index, settings->SQLCreateIndex);
}

std::string GetAddConstraintSQL(TVELConstraint& constraint, TVELDatabaseSettings* settings) {
  if (settings == nullptr) return "";
  return TVELTemplateFiller(settings).FillConstraint(constraint, constraint.GetAddConstraintTemplate(settings));
}

std::string GetCreateTableScript(TVELEntity& table, TVELDatabaseSettings* settings, bool honourDisabled,
                                 bool withoutTriggers, bool writesInheritedColumns) {
  if (settings == nullptr) return "";
  // Has to be taken before MarkInheritedKeys below, which sets marks of its own: a later snapshot
  // would note those and leave a partition's keys at 2 after the call.
  TMarksSnapshot marks;
  marks.AddTable(table, true);
  std::vector<TVELConstraint*> constraints = table.GetAllConstraints();
  TVELEntity::SortConstraintsForScript(constraints);
  TVELTemplateFiller filler(settings, honourDisabled);
  filler.WritesInheritedColumns = writesInheritedColumns;

  // Runs before the fill, so that a key the parent already gives stands at 2 by the time the
  // constraint loop tests it and is left out of the partition's script.
  if (IsPartition(table)) MarkInheritedKeys(table);
  MarkVirtualTableParts(table, *settings);
  std::string result = filler.FillTable(table, CreateTableTemplate(table, *settings));
  std::string block;
  for (TVELConstraint* constraint : constraints) {
    // Read after the table fill: a constraint that the fill marked 2 is not added a second time.
    // Foreign keys are left to GetFullCreateScript, which appends them behind the whole table
    // script.
    if (constraint->Kind == TVELConstraintKind::ForeignKey || constraint->GenerationState == 2) continue;
    // The add statement is filled here once: filling an already filled text
    // a second time would decode the model's own "<#" and "#>" into braces.
    std::string templ = constraint->GetAddConstraintTemplate(settings);
    if (!templ.empty() && templ.front() == '*') templ.clear();
    block += kLineBreak;
    block += filler.EmitConstraint(*constraint, templ);
  }
  AppendBlock(result, block);

  TVELObjectRefs indexes;
  for (int i = 0; i < table.Indexes.Count(); ++i) indexes.Add(table.GetIndex(i));
  // Sorts the list of references only; the table keeps its own order. Two models that hold the
  // same indexes in a different order therefore give the same index block, which keeps Differ from
  // reporting a change.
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
    for (int i = 0; i < table.Triggers.Count(); ++i) {
      TVELTrigger* trigger = table.GetTrigger(i);
      if (trigger->GenerationState == 2) continue;
      block += kLineBreak;
      block += filler.FillTrigger(*trigger, settings->SQLCreateTrigger);
    }
    AppendBlock(result, block);
  }
  return result;
}

std::string GetFullCreateScript(TVELEntity& table, TVELDatabaseSettings* settings, bool honourDisabled,
                                bool writesInheritedColumns) {
  if (settings == nullptr) return "";
  // The call puts back its own marks before it returns, so the snapshot below notes the states
  // from before the whole script, not those the table fill left behind.
  std::string result = GetCreateTableScript(table, settings, honourDisabled, false, writesInheritedColumns);
  // The foreign keys emitted here stay marked: the caller's next table
  // script must not emit them again.
  TMarksSnapshot marks;
  marks.AddTable(table, false);
  TVELTemplateFiller filler(settings, honourDisabled);

  std::vector<TVELConstraint*> foreignKeys;
  for (TVELConstraint* constraint : table.GetFKConstraints())
    if (constraint->Selected) foreignKeys.push_back(constraint);
  // Orders by the owner's ID, with 0 for a key whose owner is no named object: owners 7, none and
  // 3 come out as none, 3, 7. The stable sort keeps keys of equal ID in the table's order.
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

  // A target whose create template holds %tablecomment% has the comment within the table
  // statement, so a statement of its own would write it twice. The columns below go by the same
  // rule with %columncomment%, and empty comments give no statement.
  if (!settings->SQLAddTableComment.empty() && settings->SQLCreateTable.find("%tablecomment%") == std::string::npos &&
      !table.Comment.empty()) {
    result += kLineBreak;
    result += filler.FillTable(table, settings->SQLAddTableComment);
  }
  if (!settings->SQLAddColumnComment.empty() && settings->SQLCreateColumn.find("%columncomment%") == std::string::npos)
    for (int i = 0; i < table.Attributes.Count(); ++i) {
      TVELAttribute* column = table.GetAttribute(i);
      if (column->Comment.empty()) continue;
      result += kLineBreak;
      result += filler.FillColumn(*column, settings->SQLAddColumnComment);
    }
  return result;
}

std::string GetCreateScript(TVELDomain& domain, TVELDatabaseSettings* settings) {
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.Add(&domain);
  return TVELTemplateFiller(settings).FillDomain(domain, domain.IsCreatedAsType() ? settings->SQLCreateType
                                                                                 : settings->SQLCreateDomain);
}

std::string GetCreateSQL(TVELSequence& sequence, TVELDatabaseSettings* settings) {
  if (settings == nullptr) return "";
  TMarksSnapshot marks;
  marks.Add(&sequence);
  return TVELTemplateFiller(settings).FillSequence(sequence, CreateSequenceTemplate(sequence, *settings));
}

// On PostgreSQL and Oracle, seed 0 without a minimum is how a sequence made
// without START WITH reads back; the server's default minimum of 1 refuses
// START WITH 0, so the optional part naming the seed goes and the start is
// left to the server rather than inventing a minimum. So it goes wherever
// the bounds leave 0 out (a descending sequence's default maximum is -1):
// such a seed was never given.
std::string CreateSequenceTemplate(const TVELSequence& sequence, const TVELDatabaseSettings& settings) {
  std::string templ = settings.SQLCreateSequence;
  const bool oracle = StartsWithText(settings.DBID, "oracle");
  const bool minimumOfOne = StartsWithText(settings.DBID, "postgresql") || oracle;
  auto unset = [&](const std::string& bound, std::string_view none) {
    return bound.empty() || (oracle && SameText(TrimView(bound), none));
  };
  int64_t low = 0, high = 0;
  const bool ascending = sequence.Increment > 0;
  // Whether 0 lies below the range. Increment 1 with no minimum gives true, as does a minimum of
  // 5; a minimum of 0 or -10 gives false. A descending sequence without a minimum gives false too,
  // as its range reaches down past 0.
  const bool zeroOutside =
      unset(sequence.MinValue, "NOMINVALUE") ? ascending : (TryStrToInt64(sequence.MinValue, low) && low > 0);
  // The mirror case at the upper end: increment -1 without a maximum gives true, and so does a
  // maximum of -5, while a maximum of 100 gives false. An increment of 0 is taken as descending.
  const bool zeroAbove =
      unset(sequence.MaxValue, "NOMAXVALUE") ? !ascending : (TryStrToInt64(sequence.MaxValue, high) && high < 0);
  if (sequence.Seed != 0 || !(zeroOutside || zeroAbove) || !minimumOfOne) return templ;
  const std::size_t seed = templ.find("%seqseed%");
  if (seed == std::string::npos) return templ;
  const std::size_t open = templ.rfind('{', seed);
  const std::size_t close = templ.find('}', seed);
  // Cuts only when the braces really enclose the seed, that is when no '}' stands between the '{'
  // found and %seqseed%. So "a{ b %seqseed%}c" becomes "ac", while in "{a} %seqseed% {b}" the two
  // braces found belong to different parts and the template stays whole.
  if (open != std::string::npos && close != std::string::npos && templ.find('}', open) == close)
    templ.erase(open, close - open + 1);
  return templ;
}

void MarkDifferences(TVELDataDictionary& newer, TVELDataDictionary& other, TVELDatabaseSettings* settings) {
  // The loops below only set marks, so without the reset those of an earlier comparison could
  // remain.
  newer.ResetChangeFlags();
  other.ResetChangeFlags();
  for (TVELNamedObject* older : other) {
    auto* olderObject = dynamic_cast<TVELDatabaseObject*>(older);
    if (olderObject == nullptr) continue;
    auto* newerObject = dynamic_cast<TVELDatabaseObject*>(newer.FindMatching(older));
    if (newerObject == nullptr) {
      olderObject->Removed = true;
    } else if (Differ(*newerObject, *olderObject, settings)) {
      newerObject->Changed = true;
      olderObject->Changed = true;
    }
  }
  for (TVELNamedObject* object : newer) {
    auto* newerObject = dynamic_cast<TVELDatabaseObject*>(object);
    if (newerObject != nullptr && !newerObject->Changed && other.FindMatching(object) == nullptr)
      newerObject->Added = true;
  }
}

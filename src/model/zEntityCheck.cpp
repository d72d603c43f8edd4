// What an entity works out over its children: its model check, the
// collections of all its constraints, the clipboard statements, the order of
// its attributes and the indexes on its keys.
#include <algorithm>

#include "model/zAttribute.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The cast is unchecked, so the list must hold nothing but constraints. The caller gets its own
// vector of borrowed pointers, which a later refill of the work list leaves untouched.
std::vector<TVELConstraint*> CopyOf(const TVELObjectRefs& list) {
  std::vector<TVELConstraint*> copy;
  copy.reserve(list.Count());
  for (TVELNamedObject* object : list) copy.push_back(static_cast<TVELConstraint*>(object));
  return copy;
}

// Replaces whatever IDs the constraint carried, so a column-level constraint ends up naming
// exactly the attribute it was collected from.
void BindToAttribute(TVELConstraint& constraint, const TVELAttribute& attribute) {
  constraint.AttributeIDs.Clear();
  constraint.AttributeIDs.AddAttribute(attribute);
}

// Names of a work list compared as the list's uniqueness rule does (an empty
// name is always unique).
bool IsNameUniqueAmong(const std::vector<TVELConstraint*>& constraints, std::string_view name,
                       const TVELNamedObject* except) {
  // The exception below goes by object and not by name: a constraint tested against a list that
  // contains it does not clash with itself, while another object with the same name does.
  if (name.empty()) return true;
  return std::none_of(constraints.begin(), constraints.end(), [&](const TVELConstraint* c) {
    return c != except && SameText(c->GetName(), name);
  });
}

// An attribute without a resolved data type counts as not auto-numbering. This looks at the type's
// flag alone, whereas HasAutoNumberAttribute also accepts the type group.
bool IsAutoNumberType(const TVELAttribute& attribute) {
  const TVELDataType* type = attribute.GetDataType();
  return type != nullptr && type->AutoNumber;
}

}  // namespace

// ---------------------------------------------------------------- check

bool TVELEntity::Check(bool fix, const TVELMessageEvent& callback) {
  // May be null. The tests on s below then report nothing and remove nothing, and triggers are
  // checked as if the target supported them.
  TVELDatabaseSettings* s = GetDatabaseSettings();
  auto report = [&](TVELMessageKind kind, const std::string& text) { ReportMessage(kind, text, callback); };

  // Comes first so that the table check constraints are examined further down with the columns of
  // their present expressions. GetAllConstraints would refresh them too, but it is called here
  // only when the entity has a key.
  RefreshCheckConstraintColumns();
  CheckQualifiedName(GetNonQuotedQualifiedName(), "Entity name", true, false, callback,
                     s ? s->maxtablenamelength : -1, nullptr);
  Attributes.CheckQualifiedNamesUnique("Attribute name", callback);
  if (s != nullptr && s->pkontop && !ArePKAttributesOnTop())
    report(TVELMessageKind::Error, "Entity's primary key attributes not on top.");
  // This removal and those of the scripts and triggers below do not depend on fix: a plain check
  // changes the entity as well.
  if (s != nullptr && !s->enabletableoptions && !TableOptions.empty()) {
    TableOptions.clear();
    report(TVELMessageKind::Warning, "Table options are not supported by the target DBMS. Table options made empty.");
  }
  if (s != nullptr && !s->enablebeginendtablescripts && !BeginTableScript.empty()) {
    BeginTableScript.clear();
    report(TVELMessageKind::Warning,
           "Pre table scripts are not supported by the target DBMS. Pre table scripts made empty.");
  }
  if (s != nullptr && !s->enablebeginendtablescripts && !EndTableScript.empty()) {
    EndTableScript.clear();
    report(TVELMessageKind::Warning,
           "Post table scripts are not supported by the target DBMS. Post table scripts made empty.");
  }

  if (PKConstraint->AttributeIDs.Count() == 0) {
    report(TVELMessageKind::Warning, "Entity has no primary key.");
  } else {
    const std::string keyName = PKConstraint->GetName();
    // The collection includes foreign-key constraints owned by relationships, so a clash with one
    // of those names is found too. The call also refills both work lists and rebinds the attribute
    // IDs of the collected column and foreign-key constraints.
    if (!IsNameUniqueAmong(GetAllConstraints(), keyName, PKConstraint.get()))
      report(TVELMessageKind::Error, Fmt("%s constraint name \"%s\" is not unique.",
                                         ConstraintKindName(TVELConstraintKind::PrimaryKey), keyName));
    PKConstraint->Check(fix, callback);
  }
  if (Attributes.Count() == 0) report(TVELMessageKind::Warning, "Entity has no attributes.");

  // Matters for a one-column key only. With key {7}, a unique constraint on {7} is reported, while
  // one on {7, 8} passes because its count is not 1.
  if (s != nullptr && s->pkimplicitunique && PKConstraint->AttributeIDs.Count() == 1) {
    const std::string& keyID = PKConstraint->AttributeIDs.Get(0);
    for (int i = 0; i < TableConstraints.Count(); ++i) {
      const TVELConstraint* constraint = GetTableConstraint(i);
      if (constraint->Kind != TVELConstraintKind::Unique || constraint->AttributeIDs.Count() != 1 ||
          !SameText(constraint->AttributeIDs.Get(0), keyID))
        continue;
      report(TVELMessageKind::Error,
             Fmt("Unique constraint \"%s\" not allowed because the constraint's attribute is the only attribute in the "
                 "primary key. Primary key is already unique.",
                 constraint->GetName()));
    }
  }

  // Counted across the whole loop and judged after it, so several identity attributes give one
  // message for the entity rather than one per attribute.
  int identities = 0;
  for (int i = 0; i < Attributes.Count(); ++i) {
    TVELAttribute* attribute = GetAttribute(i);
    attribute->Check(fix, callback);
    if (IsAutoNumberType(*attribute)) ++identities;
  }
  if (identities > 1) report(TVELMessageKind::Error, "Entity has more than one identity attribute.");

  for (int i = 0; i < Indexes.Count(); ++i) GetIndex(i)->Check(fix, callback);
  for (int i = 0; i < TableConstraints.Count(); ++i) GetTableConstraint(i)->Check(fix, callback);

  // A deletion may take more than the trigger with it, so the position is
  // brought back inside the list after each one.
  for (int i = Triggers.Count() - 1; i >= 0; --i) {
    // Setting i to the count and continuing lets the loop's own decrement land on the last
    // trigger. If deleting position 4 of five leaves two triggers, i comes round as 3, is set to 2
    // and goes on at 1. With none left it becomes 0, then -1, and the loop ends.
    if (i >= Triggers.Count()) {
      i = Triggers.Count();
      continue;
    }
    TVELTrigger* trigger = GetTrigger(i);
    if (s == nullptr || s->enabletriggers) {
      trigger->Check(fix, callback);
    } else {
      report(TVELMessageKind::Error, "Target DBMS does not support triggers. Trigger will be removed.");
      // The pointer must not be used after this call, since the trigger is freed. That is why the
      // message is reported first.
      Triggers.DeleteObject(trigger);
    }
  }
  // The result says nothing about what was found; errors and warnings reach the caller through the
  // callback alone.
  return true;
}

// ---------------------------------------------------------------- constraint collections

void TVELEntity::RefreshCheckConstraintColumns() {
  for (int i = 0; i < TableConstraints.Count(); ++i) {
    TVELConstraint* constraint = GetTableConstraint(i);
    if (constraint->Kind != TVELConstraintKind::Check) continue;
    // Emptied first so that the IDs come from the current Value alone and a column dropped from
    // the expression does not linger.
    constraint->AttributeIDs.Clear();
    constraint->GetAttributesInExpression(constraint->Value, constraint->AttributeIDs);
  }
}

void TVELEntity::CollectConstraints(TVELObjectRefs& list) {
  list.Clear();
  for (int i = 0; i < Attributes.Count(); ++i) {
    TVELAttribute* attribute = GetAttribute(i);
    // An unmade constraint defines nothing.
    for (TVELConstraint* constraint : {attribute->NotNullConstraint.Made(), attribute->DefaultConstraint.Made()})
      if (constraint != nullptr && constraint->IsDefined()) {
        // Rebinding happens on collection, so the IDs of a column constraint can be relied on only
        // after a collecting call, not merely because the constraint exists.
        BindToAttribute(*constraint, *attribute);
        list.Add(constraint);
      }
  }
  if (PKConstraint->IsDefined()) list.Add(PKConstraint.get());

  // Table constraints of whatever kind go in here, unique ones included, and without the IsDefined
  // test that column constraints have to pass.
  TVELObjectRefs byName;
  for (int i = 0; i < TableConstraints.Count(); ++i) byName.Add(GetTableConstraint(i));
  for (int i = 0; i < Attributes.Count(); ++i) {
    TVELAttribute* attribute = GetAttribute(i);
    // Made() is asked before the constraint is reached through the member itself, so an attribute
    // without a check constraint is skipped without touching one.
    if (attribute->CheckConstraint.Made() == nullptr || !attribute->CheckConstraint->IsDefined()) continue;
    BindToAttribute(*attribute->CheckConstraint, *attribute);
    byName.Add(attribute->CheckConstraint.get());
  }
  byName.SelectionSortByName();
  for (int i = 0; i < byName.Count(); ++i) {
    auto* constraint = static_cast<TVELConstraint*>(byName.GetObject(i));
    // Both levels are mixed in this list, so the level has to be tested: a column check keeps the
    // single attribute bound above, and a unique constraint keeps its own stored IDs.
    if (constraint->Kind == TVELConstraintKind::Check && constraint->Level == TVELConstraintLevel::TableConstraint) {
      constraint->AttributeIDs.Clear();
      constraint->GetAttributesInExpression(constraint->Value, constraint->AttributeIDs);
    }
    list.Add(constraint);
  }
}

std::vector<TVELConstraint*> TVELEntity::GetFKConstraints() {
  // Cleared before the owner is looked at, so an entity outside a model container leaves an empty
  // work list and not the result of an earlier call.
  FKConstraints.Clear();
  const auto* model = dynamic_cast<const TVELNamedObjectsList*>(Owner);
  if (model == nullptr) return {};
  TVELObjectRefs toChild;
  CollectRelationshipsToChild(ID, *model, toChild);
  for (TVELNamedObject* object : toChild) {
    auto* relationship = static_cast<TVELRelationship*>(object);
    // Without a pair there are no foreign-key columns to list, so the relationship contributes no
    // constraint.
    if (relationship->PairCount() == 0) continue;
    // The constraint stays the property of its relationship; the work list and the returned copy
    // merely point at it and must not outlive it.
    TVELConstraint& constraint = *relationship->FKConstraint;
    constraint.AttributeIDs.Clear();
    // The IDs are rebuilt from the relationship's current pairs, with the child entity set before
    // they are added. Whatever the constraint held before is discarded.
    constraint.AttributeIDs.Entity = relationship->GetChildEntity();
    std::vector<TVELAttribute*> foreignKey;
    relationship->GetFKAttributes(foreignKey);
    for (const TVELAttribute* attribute : foreignKey) constraint.AttributeIDs.AddAttribute(*attribute);
    FKConstraints.Add(&constraint);
  }
  return CopyOf(FKConstraints);
}

std::vector<TVELConstraint*> TVELEntity::GetAllConstraints() {
  // This clears and refills the list, so it has to run before the foreign keys are appended; the
  // other way round they would be lost.
  CollectConstraints(AllConstraints);
  for (TVELConstraint* constraint : GetFKConstraints()) AllConstraints.Add(constraint);
  return CopyOf(AllConstraints);
}

void TVELEntity::SortConstraintsForScript(std::vector<TVELConstraint*>& list) {
  auto outOfOrder = [](const TVELConstraint* a, const TVELConstraint* b) {
    // Kinds follow the order of their enumerators. Name and then value decide only between
    // constraints of the same kind.
    if (b->Kind != a->Kind) return b->Kind < a->Kind;
    // std::string orders bytes as unsigned characters: the exact text order.
    const std::string nameA = a->GetName(), nameB = b->GetName();
    if (nameA != nameB) return nameA > nameB;
    return a->Value > b->Value;
  };
  // Neighbours are exchanged until a pass changes nothing. The comparison must stay strict: full
  // equals then keep their order, whereas exchanging them would make the loop run for ever.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
      if (outOfOrder(list[i], list[i + 1])) {
        std::swap(list[i], list[i + 1]);
        exchanged = true;
      }
  }
}

// ---------------------------------------------------------------- clipboard statements

std::string TVELEntity::GetColumnListText(std::string_view prefix) const {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const std::string begin = s ? s->DELIMITERDMLBEGIN : std::string();
  const std::string end = s ? s->DELIMITERDMLEND : std::string();
  std::string text;
  for (int i = 0; i < Attributes.Count(); ++i) {
    // The break precedes each column, so the text starts on a new line and callers add none before
    // it. Without delimiters, columns a and b with a prefix of four spaces give a break, "    a,",
    // a break and "    b".
    text += kLineBreak;
    text += prefix;
    text += begin + GetAttribute(i)->GetName() + end + ",";
  }
  // Takes away the comma after the last column. An entity without attributes yields an empty text,
  // on which pop_back would be undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

std::string TVELEntity::GetStatementText(int kind) const {
  const std::string name = GetQuotedQualifiedName();
  const std::string br(kLineBreak);
  switch (kind) {
    // No space is needed after SELECT because the column list opens with its own line break.
    case 0: return "SELECT" + GetColumnListText("    ") + br + "FROM " + name;
    case 1:
      // The same list is written twice, first as columns and then as parameters. The prefix stands
      // outside the delimiters, so the colon comes before the opening one.
      return "INSERT INTO " + name + br + "(" + GetColumnListText("    ") + br + ")" + "VALUES" + br + "(" +
             GetColumnListText("    :") + br + ")";
    case 2: {
      const TVELDatabaseSettings* s = GetDatabaseSettings();
      const std::string begin = s ? s->DELIMITERDMLBEGIN : std::string();
      const std::string end = s ? s->DELIMITERDMLEND : std::string();
      std::string text = "UPDATE " + name + br + "SET";
      for (int i = 0; i < Attributes.Count(); ++i) {
        const std::string column = begin + GetAttribute(i)->GetName() + end;
        // Column and parameter share the delimited name: without delimiters, a column qty becomes
        // "qty = :qty,".
        text += br + "    " + column + " = :" + column + ",";
      }
      // Without attributes there is no "," to take away, and SET stays whole.
      if (Attributes.Count() > 0) text.pop_back();
      // The condition is literal placeholder text, so the statement cannot run until it is
      // replaced.
      return text + br + "WHERE <condition>";
    }
    default: return "";
  }
}

// ---------------------------------------------------------------- attribute order

bool TVELEntity::SortAttributes(std::string_view orderCode) {
  const int n = Attributes.Count();
  // The letter at the first, second and third place of the code weighs most
  // to least; any key or required attribute outranks every plain one.
  const int weights[3] = {2 * n + 4, 2 * n + 2, 2 * n + 1};
  std::vector<int> scores(n);
  for (int i = 0; i < n; ++i) {
    const TVELAttribute* attribute = GetAttribute(i);
    const bool key = attribute->IsPrimaryKey();
    const bool required = attribute->IsNotNull();
    // The starting score falls with the position, which keeps attributes with the same flags in
    // their present relative order. For three attributes it is 3, 2 and 1.
    scores[i] = n - i;
    // Letters are matched in upper case, others add nothing, and places after the third are
    // ignored. With three attributes and "PR", a required key column in last place scores 1 + 10 +
    // 8 = 19.
    for (std::size_t place = 0; place < orderCode.size() && place < 3; ++place) {
      if (orderCode[place] == 'P' && key) scores[i] += weights[place];
      if (orderCode[place] == 'R' && required) scores[i] += weights[place];
    }
  }
  bool changed = false;
  for (int k = 0; k < n; ++k) {
    int best = k;
    for (int j = k + 1; j < n; ++j)
      if (scores[j] >= scores[best]) best = j;
    if (best == k) continue;
    // Scores are exchanged along with the attributes, otherwise later rounds would judge by the
    // wrong ones. Scores 3, 2, 19 for a, b, c become 19, 2, 3 (c, b, a) and then 19, 3, 2 (c, a,
    // b), so a is back ahead of b.
    Attributes.Exchange(k, best);
    std::swap(scores[k], scores[best]);
    changed = true;
  }
  // Runs even when the order stayed the same; callers that need to know whether anything moved
  // must use the result.
  DoChange();
  return changed;
}

// ---------------------------------------------------------------- key indexes

void TVELEntity::GetIndexesOfKind(TVELGeneratedIndexKind kind, std::vector<TVELIndex*>& result) const {
  // Matches are appended in list order and result is not emptied first, so a caller that reuses a
  // vector has to clear it. GetIndexesUsingAttribute works the same way.
  for (int i = 0; i < Indexes.Count(); ++i)
    if (GetIndex(i)->GeneratedKind == kind) result.push_back(GetIndex(i));
}

void TVELEntity::GetIndexesUsingAttribute(const TVELAttribute& attribute, std::vector<TVELIndex*>& result) const {
  for (int i = 0; i < Indexes.Count(); ++i)
    if (GetIndex(i)->IndexOfAttribute(attribute.ID) >= 0) result.push_back(GetIndex(i));
}

TVELIndex* TVELEntity::CreatePKIndex() {
  std::vector<TVELAttribute*> key;
  // The order is read before the new index joins the list, so it comes from the indexes already
  // present or from column order.
  GetPKAttributesInKeyOrder(key);
  return CreatePKIndex(key);
}

TVELIndex* TVELEntity::CreatePKIndex(const std::vector<TVELAttribute*>& key) {
  if (PKConstraint->AttributeIDs.Count() == 0 || key.empty()) return nullptr;
  // The entity owns the new index and the caller gets a borrowed pointer. The child is registered
  // before its kind and columns are set, so whatever reacts to the registration meets an index
  // still without them.
  TVELIndex* index = AddChild<TVELIndex>(false);
  index->IndexType = "UNIQUE";
  index->GeneratedKind = TVELGeneratedIndexKind::PrimaryKey;
  for (const TVELAttribute* attribute : key) index->AddColumn(attribute, "");
  return index;
}

TVELIndex* TVELEntity::CreateFKIndex(const TVELConstraint& fkConstraint) {
  // A constraint whose owner is not a relationship, such as one of the entity's own, gives no
  // index.
  const auto* relationship = dynamic_cast<const TVELRelationship*>(fkConstraint.Owner);
  if (relationship == nullptr || relationship->PairCount() == 0) return nullptr;
  std::vector<TVELAttribute*> foreignKey;
  relationship->GetFKAttributes(foreignKey);
  // The pairs are what the constraint's IDs are rebound from; a constraint
  // not yet collected would otherwise carry stale or no IDs.
  const TStringList& key = PKConstraint->AttributeIDs.Items();
  // The comparison goes place by place: key 3, 5 equals foreign key 3, 5 but not 5, 3, which still
  // gets an index. Sizes are compared first because this form of std::equal reads as many elements
  // from the second range as the first one has.
  const bool isKey =
      !key.empty() && key.size() == foreignKey.size() &&
      std::equal(key.begin(), key.end(), foreignKey.begin(),
                 [](const std::string& id, const TVELAttribute* a) { return SameText(id, IntToStr(a->ID)); });
  if (isKey) return nullptr;
  TVELIndex* index = AddChild<TVELIndex>(false);
  index->IndexType.clear();
  index->GeneratedKind = TVELGeneratedIndexKind::ForeignKey;
  // Ties the index to the relationship by ID, which the columns alone could not do when two
  // relationships share them.
  index->RelationshipID = relationship->ID;
  for (const TVELAttribute* attribute : foreignKey) index->AddColumn(attribute, "");
  return index;
}

bool TVELEntity::HasAutoNumberAttribute() const {
  for (int i = 0; i < Attributes.Count(); ++i) {
    const TVELDataType* type = GetAttribute(i)->GetDataType();
    // Either sign is enough: the type's own flag or its group. An attribute whose type is not
    // resolved is passed over.
    if (type != nullptr && (type->AutoNumber || type->GetTypeGroup() == TTypeGroup::Autonumber)) return true;
  }
  return false;
}

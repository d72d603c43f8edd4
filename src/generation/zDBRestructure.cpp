/*
 * Turns a model into the statements that create or drop it, and either collects them in Script or
 * runs them over Connection. GenerateCreateScript and GenerateDropScript call StartRun first,
 * gather objects into lists, put the lists in dependency order and hand them to the step methods.
 * A step reaches AddObject or DropObject, which look up the operation in the kind table; that
 * operation fills a target template, and the text ends in ExecuteStatement. GenerationState (1
 * dropped, 2 added) and CommentState on the model objects keep a statement from being written
 * twice in a run.
 */
#include "generation/zDBRestructure.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "generation/zCodeObjectOrder.h"
#include "generation/zModelScripts.h"
#include "generation/zPartitions.h"
#include "generation/zTemplateFiller.h"
#include "generation/zVirtualTables.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zNameTemplates.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zDBUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// The length is part of the type: a list shorter than 26 pairs would still compile and leave null
// pointers at the end, which the constructor would pass on as captions. Change the number together
// with the list. Captions with a placeholder need an object when StepCaption is called, otherwise
// the placeholder stays in the title.
constexpr std::array<std::pair<const char*, const char*>, 26> kDefaultStepCaptions{{
    {"ADDSEQUENCES", "Add sequences"},
    {"ADDRULES", "Add rules"},
    {"ADDPROCEDURES", "Add procedures"},
    {"ADDVIEWS", "Add views"},
    {"ADDTRIGGERS", "Add triggers"},
    {"ADDDOMAINS", "Add domains"},
    {"ADDTABLES", "Add tables"},
    {"ADDFOREIGNKEYCONSTRAINTS", "Add foreign key constraints"},
    {"DROPSEQUENCES", "Drop sequences"},
    {"DROPRULES", "Drop rules"},
    {"DROPPROCEDURES", "Drop procedures"},
    {"DROPVIEWS", "Drop views"},
    {"DROPTRIGGERS", "Drop triggers"},
    {"DROPDOMAINS", "Drop domains"},
    {"DROPFOREIGNKEYCONSTRAINTS", "Drop foreign key constraints"},
    {"DROPCONSTRAINTS", "Drop constraints"},
    {"DROPINDEXES", "Drop indexes"},
    {"REPAIRVIEWS", "Repair/add views"},
    {"REPAIRPROCEDURES", "Repair/add procedures"},
    {"REPAIRTRIGGERS", "Repair/add triggers"},
    {"REPAIRRULES", "Repair/add rules"},
    {"ALTERTABLE", "Alter table \"%nonquotedqualifiedtablename%\""},
    {"ADDTABLE", "Add table \"%nonquotedqualifiedtablename%\""},
    {"DROPTABLE", "Drop table \"%nonquotedqualifiedtablename%\""},
    {"DROPANDRECREATETABLE", "Drop and recreate table \"%nonquotedqualifiedtablename%\""},
    {"ALTERDOMAIN", "Alter domain \"%nonquotedqualifieddomainname%\""},
}};

// The three widths belong together. A rule line holds a blank, 70 dashes and a blank between the
// comment marks, 72 characters; a row holds a blank, 23 for the label and 48 for the value, also
// 72. Changing one alone moves the closing marks out of line. The longest label, "Script generated
// with:", has 22 characters and so keeps one blank before its value.
constexpr int kHeaderRuleWidth = 70;
constexpr int kHeaderLabelWidth = 23;
constexpr int kHeaderValueWidth = 48;

// The search goes on behind the inserted value, so a value that contains the search text is not
// replaced again and the loop ends. An empty search text would match at every position, hence the
// early return.
std::string ReplaceAllExact(std::string text, std::string_view search, std::string_view value) {
  if (search.empty()) return text;
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + value.size()))
    text.replace(at, search.size(), value);
  return text;
}

// "#13#10" in definitions and section texts stands for a line break.
std::string DecodeLineBreaks(std::string_view text) { return ReplaceAllExact(std::string(text), "#13#10", "\r\n"); }

// A four-digit year gives 16 characters and the closing NUL, well within the buffer; snprintf cuts
// off anything longer.
std::string DateTimeToMinutes(const TVELDateTime& d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", d.Year, d.Month, d.Day, d.Hour, d.Minute);
  return buffer;
}

// Asking for Constraint also accepts table and column constraints, which carry object types of
// their own. Asking for one of those two matches just that type. An object that is no database
// object, or a null pointer, matches nothing.
bool IsOfKind(const TVELNamedObject* object, TVELObjectType kind) {
  const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
  if (db == nullptr) return false;
  if (kind == TVELObjectType::Constraint)
    return db->ObjectType == TVELObjectType::Constraint || db->ObjectType == TVELObjectType::TableConstraint ||
           db->ObjectType == TVELObjectType::ColumnConstraint;
  return db->ObjectType == kind;
}

// Steps take their objects in list order, except these kinds, which the user
// orders by position (a view may read another view).
bool IsOrderedByPosition(TVELObjectType kind) {
  return kind == TVELObjectType::View || kind == TVELObjectType::Procedure || kind == TVELObjectType::Sequence;
}

// Appends to result without clearing it, and the sort then covers whatever result held before, so
// callers pass an empty list. Kinds not ordered by position keep the order of the source list.
void CollectForStep(const TVELNamedObjectsBase& list, TVELObjectType kind, TVELObjectRefs& result) {
  for (TVELNamedObject* object : list)
    if (IsOfKind(object, kind)) result.Add(object);
  if (IsOrderedByPosition(kind)) result.SortByPosNR();
}

// Fills and runs call back into model code that refills an entity's work
// lists (AllConstraints, FKConstraints), so steps walk a copy.
void CopyAllConstraints(TVELEntity& table, TVELObjectRefs& result) {
  for (TVELConstraint* c : table.GetAllConstraints()) result.Add(c);
}

// Copies the pointers, not the objects: a change of state made through the copy is seen in the
// model.
void CopyList(const TVELNamedObjectsBase& list, TVELObjectRefs& result) {
  for (TVELNamedObject* object : list) result.Add(object);
}


// The constraint-name placeholders that may close an optional group; a
// template ending a group with one of them can drop a constraint without a name.
constexpr std::array<const char*, 5> kNameAtGroupEnd{
    "%quotedqualifiedconstraintname%}", "%nonquotedqualifiedconstraintname%}", "%quotedsimpleconstraintname%}",
    "%nonquotedsimpleconstraintname%}", "%constraintname%}"};

// FindTextFrom counts from 1 and gives 0 for no match. The percent sign and the closing brace are
// part of the search text, so "{ CONSTRAINT %constraintname%}" qualifies, while a template with
// the name in the middle of its group does not.
bool NameClosesGroup(std::string_view templ) {
  for (const char* placeholder : kNameAtGroupEnd)
    if (FindTextFrom(placeholder, templ, 1) != 0) return true;
  return false;
}

}  // namespace

// ---- Construction -----------------------------------------------------------

TDBRestructure::TDBRestructure(TDBConnection* connection) : Connection(connection) {
  // The captions go in first as defaults; a caller can replace one under the same key afterwards.
  for (const auto& [key, caption] : kDefaultStepCaptions) StepCaptions.AddOrReplace(key, caption);
  // Target() dereferences noTarget_ when there is no connection, so the stand-alone settings must
  // exist before the filler is made on the next line.
  if (connection == nullptr) noTarget_ = std::make_unique<TVELDatabaseSettings>();
  Filler = std::make_unique<TVELTemplateFiller>(&Target());
}

TDBRestructure::~TDBRestructure() = default;

// Answers null without a connection, unlike Target(), which then falls back on the engine's own
// empty settings. Use this one where the absence of a real target matters.
TVELDatabaseSettings* TDBRestructure::GetDatabaseSettings() const {
  return Connection != nullptr ? &Connection->Settings : nullptr;
}

TVELDatabaseSettings& TDBRestructure::Target() const {
  return Connection != nullptr ? Connection->Settings : *noTarget_;
}

void TDBRestructure::StartRun(TVELDataDictionary* model, TVELDataDictionary* oldModel, bool scriptMode) {
  // Checked before anything is reset, so a refused start leaves the script and the results of the
  // previous run as they were.
  if (!scriptMode && Connection == nullptr) throw EVELError("The script generator has no connection.");
  Script.clear();
  Clear();
  StatementsWritten = 0;
  // Four separate flags of one run: whether it is inside a transaction, whether it has failed,
  // whether the script holds a transaction, and whether the first failure ends it. All begin as
  // false, so a caller that wants one of them has to set it after StartRun.
  runTransaction_ = runFailed_ = scriptTransaction_ = stopAtFailure_ = false;
  remadeViews_.clear();
  ran_.clear();
  notRun_.clear();
  withheld_ = 0;
  failed_.clear();
  refusals_ = 0;
  RenamedTables.clear();
  Model = model;
  OldModel = oldModel;
  ScriptMode = scriptMode;
  // Made anew for each run, so nothing the old filler held about another model carries over.
  // OldModel and OnlySelected are copied into it here; changing the engine's members later in the
  // run does not reach the filler.
  Filler = std::make_unique<TVELTemplateFiller>(&Target());
  Filler->OldModel = oldModel;
  Filler->OnlySelected = OnlySelected;
}

TDBRestructure::TLiveConnection::~TLiveConnection() {
  // Null in a script run and after Finish, when there is nothing left to close. Errors of the
  // disconnect are swallowed because this may run while another exception is on its way, and a
  // second one leaving a destructor would end the program.
  if (connection_ == nullptr) return;
  try {
    connection_->Disconnect();
  } catch (...) {
  }
}

void TDBRestructure::TLiveConnection::Finish() {
  // The pointer is cleared before the disconnect, so the destructor does not try a second time
  // even if this call throws. Here an error does reach the caller, as the run has otherwise come
  // to its end.
  TDBConnection* connection = std::exchange(connection_, nullptr);
  if (connection != nullptr) connection->Disconnect();
}

void TDBRestructure::LogRunStart(const std::string& caption) {
  Log(TVELMessageKind::Info, nullptr, caption);
  Log(TVELMessageKind::Info, nullptr, "Date/time: " + DateTimeToMinutes(ClockNow()));
}

// ---- One table of object kinds ------------------------------------------------

namespace {

using TKindOperation = bool (*)(TDBRestructure&, TVELDatabaseObject&);

// The operation of a class, reached through the engine's virtual slot, so a
// driver's override runs.
template <class T, bool (TDBRestructure::*Operation)(T&)>
bool RunOf(TDBRestructure& engine, TVELDatabaseObject& object) {
  // The table is indexed by object type, but the call needs the class. An object whose class does
  // not fit its type gives false, the same answer as a statement that was not written.
  auto* typed = dynamic_cast<T*>(&object);
  return typed != nullptr && (engine.*Operation)(*typed);
}

// What the engine can do with one kind of object. A null entry means that the kind has no such
// step, and RunKindStep then answers false without writing anything. Drop comments, for example,
// exist for tables and columns, but not for views, routines, rules or sequences.
struct TKindOperations {
  TKindOperation Add = nullptr, Drop = nullptr, Rename = nullptr;
  TKindOperation AddComment = nullptr, ModifyComment = nullptr, DropComment = nullptr;
  // Left alone by a run of the selected objects when not selected itself.
  bool FollowsSelection = false;
  // Gets its comment right after its create statement, whatever that gave.
  bool CommentWithCreate = false;
};

using TEngine = TDBRestructure;

const std::array<TKindOperations, kObjectTypeCount>& KindTable() {
  // Built once, at the first call, and constant from then on. Designated initialisers leave the
  // entries not named at null or false, so a new kind needs only the operations it has.
  static const std::array<TKindOperations, kObjectTypeCount> table = [] {
    std::array<TKindOperations, kObjectTypeCount> t{};
    const auto at = [&t](TVELObjectType type) -> TKindOperations& { return t[static_cast<std::size_t>(type)]; };
    at(TVELObjectType::Entity) = {.Add = RunOf<TVELEntity, &TEngine::CreateTable>,
                                  .Drop = RunOf<TVELEntity, &TEngine::DropTable>,
                                  .Rename = RunOf<TVELEntity, &TEngine::RenameTable>,
                                  .AddComment = RunOf<TVELEntity, &TEngine::AddTableComment>,
                                  .ModifyComment = RunOf<TVELEntity, &TEngine::ModifyTableComment>,
                                  .DropComment = RunOf<TVELEntity, &TEngine::DropTableComment>,
                                  .FollowsSelection = true};
    at(TVELObjectType::Attribute) = {.Add = RunOf<TVELAttribute, &TEngine::AddColumn>,
                                     .Drop = RunOf<TVELAttribute, &TEngine::DropColumn>,
                                     .Rename = RunOf<TVELAttribute, &TEngine::RenameColumn>,
                                     .AddComment = RunOf<TVELAttribute, &TEngine::AddColumnComment>,
                                     .ModifyComment = RunOf<TVELAttribute, &TEngine::ModifyColumnComment>,
                                     .DropComment = RunOf<TVELAttribute, &TEngine::DropColumnComment>};
    at(TVELObjectType::Index) = {.Add = RunOf<TVELIndex, &TEngine::CreateIndex>,
                                 .Drop = RunOf<TVELIndex, &TEngine::DropIndex>};
    const TKindOperations constraint{.Add = RunOf<TVELConstraint, &TEngine::AddConstraintByKind>,
                                     .Drop = RunOf<TVELConstraint, &TEngine::DropConstraintByKind>};
    // The three constraint types share one pair of operations, which choose the statement by the
    // constraint's Kind rather than by its object type.
    at(TVELObjectType::Constraint) = constraint;
    at(TVELObjectType::TableConstraint) = constraint;
    at(TVELObjectType::ColumnConstraint) = constraint;
    at(TVELObjectType::Domain) = {.Add = RunOf<TVELDomain, &TEngine::CreateDomain>,
                                  .Drop = RunOf<TVELDomain, &TEngine::DropDomain>,
                                  .FollowsSelection = true};
    at(TVELObjectType::Trigger) = {.Add = RunOf<TVELTrigger, &TEngine::CreateTrigger>,
                                   .Drop = RunOf<TVELTrigger, &TEngine::DropTrigger>};
    at(TVELObjectType::Sequence) = {.Add = RunOf<TVELSequence, &TEngine::CreateSequence>,
                                    .Drop = RunOf<TVELSequence, &TEngine::DropSequence>,
                                    .AddComment = RunOf<TVELSequence, &TEngine::AddSequenceComment>,
                                    .ModifyComment = RunOf<TVELSequence, &TEngine::ModifySequenceComment>,
                                    .FollowsSelection = true,
                                    .CommentWithCreate = true};
    at(TVELObjectType::Procedure) = {.Add = RunOf<TVELProcedure, &TEngine::CreateProcedure>,
                                     .Drop = RunOf<TVELProcedure, &TEngine::DropProcedure>,
                                     .AddComment = RunOf<TVELProcedure, &TEngine::AddProcedureComment>,
                                     .ModifyComment = RunOf<TVELProcedure, &TEngine::ModifyProcedureComment>,
                                     .FollowsSelection = true,
                                     .CommentWithCreate = true};
    at(TVELObjectType::View) = {.Add = RunOf<TVELView, &TEngine::CreateView>,
                                .Drop = RunOf<TVELView, &TEngine::DropView>,
                                .AddComment = RunOf<TVELView, &TEngine::AddViewComment>,
                                .ModifyComment = RunOf<TVELView, &TEngine::ModifyViewComment>,
                                .FollowsSelection = true,
                                .CommentWithCreate = true};
    at(TVELObjectType::Rule) = {.Add = RunOf<TVELRule, &TEngine::CreateRule>,
                                .Drop = RunOf<TVELRule, &TEngine::DropRule>,
                                .AddComment = RunOf<TVELRule, &TEngine::AddRuleComment>,
                                .ModifyComment = RunOf<TVELRule, &TEngine::ModifyRuleComment>,
                                .FollowsSelection = true,
                                .CommentWithCreate = true};
    return t;
  }();
  return table;
}

const TKindOperations& KindOperations(const TVELDatabaseObject& object) {
  // Stands in for an object type beyond the table: all its operations are null, so such an object
  // passes through the steps without a statement.
  static const TKindOperations none;
  const auto kind = static_cast<std::size_t>(object.ObjectType);
  return kind < KindTable().size() ? KindTable()[kind] : none;
}

}  // namespace

// The one door from a step to an operation. True means that a statement was written or executed;
// false covers a kind without the step, a template that is switched off or empty, and a statement
// the server refused. Callers set GenerationState or CommentState only on true. Exceptions of the
// operation pass through to them.
bool TDBRestructure::RunKindStep(TKindStep step, TVELDatabaseObject& object) {
  const TKindOperations& kind = KindOperations(object);
  TKindOperation operation = nullptr;
  switch (step) {
    case TKindStep::Add: operation = kind.Add; break;
    case TKindStep::Drop: operation = kind.Drop; break;
    case TKindStep::Rename: operation = kind.Rename; break;
    case TKindStep::AddComment: operation = kind.AddComment; break;
    case TKindStep::ModifyComment: operation = kind.ModifyComment; break;
    case TKindStep::DropComment: operation = kind.DropComment; break;
  }
  if (operation == nullptr || !operation(*this, object)) return false;
  // A rename by the road itself (not a rebuild's copy taking the name).
  if (step == TKindStep::Rename && OldModel != nullptr)
    if (auto* table = dynamic_cast<TVELEntity*>(&object))
      if (const TVELNamedObject* old = OldModel->FindMatching(table))
        RenamedTables.push_back({table->ID, old->GetName(), table->GetName()});
  return true;
}

std::string TDBRestructure::StepCaption(std::string_view key, const TVELNamedObject* object) const {
  // Without an object the caption is returned unexpanded, which suits titles such as "Add views"
  // that have no placeholder.
  const std::string caption = StepCaptions.GetValue(key);
  return object != nullptr ? ExpandNameTemplate(object, caption) : caption;
}

// ---- Base behaviour of the virtual operations ---------------------------------

// The collectors of the alter road live in zDBRestructureAlter.cpp.

bool TDBRestructure::CreateTable(TVELEntity& table) {
  // The operations from here on share one shape: a target template is filled for the object and
  // handed to ExecuteStatement, whose answer is passed back. A target without such a statement
  // leaves its template blank or starts it with "*", and the operation then gives false without an
  // error. A driver that needs more than one template overrides the method.
  return ExecuteStatement(Filler->FillTable(table, CreateTableTemplate(table, Target())), &table);
}
bool TDBRestructure::AddColumn(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLAddColumn), &column);
}
bool TDBRestructure::CreateIndex(TVELIndex& index) {
  return ExecuteStatement(Filler->FillIndex(index, Target().SQLCreateIndex), &index);
}
bool TDBRestructure::CreateDomain(TVELDomain& domain) {
  // DropDomain makes the same choice, so an object created as a type is also dropped as one. Both
  // must keep using this test.
  const std::string& templ = domain.IsCreatedAsType() ? Target().SQLCreateType : Target().SQLCreateDomain;
  return ExecuteStatement(Filler->FillDomain(domain, templ), &domain);
}
bool TDBRestructure::CreateTrigger(TVELTrigger& trigger) {
  return ExecuteStatement(Filler->FillTrigger(trigger, Target().SQLCreateTrigger), &trigger);
}
bool TDBRestructure::CreateView(TVELView& view) {
  return ExecuteStatement(Filler->FillView(view, Target().SQLCreateView), &view);
}
bool TDBRestructure::CreateSequence(TVELSequence& sequence) {
  // The template is chosen per sequence by CreateSequenceTemplate, as the comparison does, instead
  // of being read straight from the settings.
  return ExecuteStatement(Filler->FillSequence(sequence, CreateSequenceTemplate(sequence, Target())), &sequence);
}
bool TDBRestructure::CreateProcedure(TVELProcedure& procedure) {
  return ExecuteStatement(Filler->FillProcedure(procedure, Target().SQLCreateProcedure), &procedure);
}
bool TDBRestructure::CreateRule(TVELRule& rule) {
  return ExecuteStatement(Filler->FillRule(rule, Target().SQLCreateRule), &rule);
}
bool TDBRestructure::AddPKConstraint(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->EmitConstraint(constraint, Target().SQLAddPKConstraint), &constraint);
}
bool TDBRestructure::AddFKConstraint(TVELConstraint& constraint) {
  // Looks for delete and update rules the target does not list. This only warns: the key is
  // emitted below in any case, since a reference with the server's default rule is worth more than
  // none.
  if (const auto* key = dynamic_cast<const TVELRelationship*>(constraint.Owner)) {
    const std::pair<const char*, TVELReferentialAction> rules[] = {{"delete", key->DeleteRule},
                                                                   {"update", key->UpdateRule}};
    for (const auto& [what, rule] : rules) {
      // The first letter tells the two rows apart: "delete" reads the list of delete rules,
      // "update" that of update rules. A rule of None asks for nothing and so cannot be missing.
      const TVELReferentialActions& listed = *what == 'd' ? Target().RefIntOnDelete : Target().RefIntOnUpdate;
      if (rule == TVELReferentialAction::None || listed.Contains(rule)) continue;
      Log(TVELMessageKind::Warning, &constraint,
          "Foreign key " + Quoted(constraint.GetName()) + ": " + Target().dbmsname + " has no " + what + " rule " +
              UpperCase(ReferentialActionName(rule)) + "; the key is written without it and the server's default applies.");
    }
  }
  return ExecuteStatement(Filler->EmitConstraint(constraint, Target().SQLAddFKConstraint), &constraint);
}
bool TDBRestructure::AddNotNullConstraint(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->EmitConstraint(constraint, Target().SQLAddNotNullConstraint), &constraint);
}
bool TDBRestructure::AddUniqueConstraint(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->EmitConstraint(constraint, Target().SQLAddUniqueConstraint), &constraint);
}
bool TDBRestructure::AddCheckConstraint(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->EmitConstraint(constraint, Target().SQLAddCheckConstraint), &constraint);
}
bool TDBRestructure::AddDefaultConstraint(TVELConstraint& constraint) {
  return ExecuteStatement(Filler->EmitConstraint(constraint, Target().SQLAddDefaultConstraint), &constraint);
}
bool TDBRestructure::AddTableComment(TVELEntity& table) {
  return ExecuteStatement(Filler->FillTable(table, Target().SQLAddTableComment), &table);
}
bool TDBRestructure::AddColumnComment(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLAddColumnComment), &column);
}
bool TDBRestructure::AddViewComment(TVELView& view) {
  return ExecuteStatement(Filler->FillView(view, Target().SQLAddViewComment), &view);
}
bool TDBRestructure::AddProcedureComment(TVELProcedure& procedure) {
  return ExecuteStatement(Filler->FillProcedure(procedure, Target().SQLAddProcedureComment), &procedure);
}
bool TDBRestructure::AddRuleComment(TVELRule& rule) {
  return ExecuteStatement(Filler->FillRule(rule, Target().SQLAddRuleComment), &rule);
}
bool TDBRestructure::AddSequenceComment(TVELSequence& sequence) {
  return ExecuteStatement(Filler->FillSequence(sequence, Target().SQLAddSequenceComment), &sequence);
}
bool TDBRestructure::DropTable(TVELEntity& table) {
  return ExecuteStatement(Filler->FillTable(table, Target().SQLDropTable), &table);
}

// False here is silent: no message is logged and GenerationState stays as it was. With a named
// constraint the template is filled as it is. Without a name, a template such as "DROP CONSTRAINT
// %constraintname%" would lose its operand and is not used.
bool TDBRestructure::DropConstraint(TVELConstraint& constraint, std::string_view templ) {
  // Without a name most drop statements would name nothing; only a template
  // that keeps the name in an optional group at its end can do without it.
  if (IsBlankText(constraint.GetName()) && !NameClosesGroup(templ)) return false;
  return ExecuteStatement(Filler->FillConstraint(constraint, templ), &constraint);
}

namespace {

// The model holds no name, the server gave one: the target's look-up finds
// it in the catalogue. A named key keeps the plain drop.
bool DropsByLookUp(TVELConstraint& constraint, const std::string& templ) {
  // Both halves are needed: a target without a look-up statement leaves the template blank, and
  // the caller then goes on to its ordinary drop.
  return IsBlankText(constraint.GetName()) && !IsBlankText(templ);
}

}  // namespace

bool TDBRestructure::DropPKConstraint(TVELConstraint& constraint) {
  // Three ways in order of preference. An unnamed key uses the catalogue look-up if the target has
  // one; an unnamed key whose drop statement mentions no constraint name uses that statement
  // directly; anything else goes through DropConstraint, which refuses a missing name.
  if (const std::string& lookUp = Target().SQLDropUnnamedPKConstraint; DropsByLookUp(constraint, lookUp))
    return ExecuteStatement(Filler->FillConstraint(constraint, lookUp), &constraint);
  // A server that drops the primary key by its table ("DROP PRIMARY KEY")
  // needs no name for it.
  const std::string& templ = Target().SQLDropPKConstraint;
  // The text searched for lacks its leading percent sign on purpose: "constraintname%" is the tail
  // of the quoted, non-quoted, qualified and simple forms alike, so one search finds them all. The
  // result 0 means none is there.
  if (IsBlankText(constraint.GetName()) && FindTextFrom("constraintname%", templ, 1) == 0)
    return ExecuteStatement(Filler->FillConstraint(constraint, templ), &constraint);
  return DropConstraint(constraint, templ);
}
bool TDBRestructure::DropFKConstraint(TVELConstraint& constraint) {
  return DropConstraint(constraint, Target().SQLDropFKConstraint);
}
bool TDBRestructure::DropNotNullConstraint(TVELConstraint& constraint) {
  return DropConstraint(constraint, Target().SQLDropNotNullConstraint);
}
bool TDBRestructure::DropUniqueConstraint(TVELConstraint& constraint) {
  return DropConstraint(constraint, Target().SQLDropUniqueConstraint);
}
bool TDBRestructure::DropCheckConstraint(TVELConstraint& constraint) {
  // As for primary keys, an unnamed check is first sought through the catalogue. Foreign keys,
  // unique, not-null and default constraints have no look-up and go straight to DropConstraint.
  if (const std::string& lookUp = Target().SQLDropUnnamedCheckConstraint; DropsByLookUp(constraint, lookUp))
    return ExecuteStatement(Filler->FillConstraint(constraint, lookUp), &constraint);
  return DropConstraint(constraint, Target().SQLDropCheckConstraint);
}
bool TDBRestructure::DropDefaultConstraint(TVELConstraint& constraint) {
  return DropConstraint(constraint, Target().SQLDropDefaultConstraint);
}
bool TDBRestructure::DropIndex(TVELIndex& index) {
  return ExecuteStatement(Filler->FillIndex(index, Target().SQLDropIndex), &index);
}
bool TDBRestructure::DropColumn(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLDropColumn), &column);
}
bool TDBRestructure::DropDomain(TVELDomain& domain) {
  // Mirrors the choice in CreateDomain.
  const std::string& templ = domain.IsCreatedAsType() ? Target().SQLDropType : Target().SQLDropDomain;
  return ExecuteStatement(Filler->FillDomain(domain, templ), &domain);
}
bool TDBRestructure::DropTrigger(TVELTrigger& trigger) {
  return ExecuteStatement(Filler->FillTrigger(trigger, Target().SQLDropTrigger), &trigger);
}
bool TDBRestructure::DropView(TVELView& view) {
  // A view listed in remadeViews_ may be gone by the time its drop is reached, so the "if exists"
  // form is used for it where the target has one. Other views keep the plain drop, which reports a
  // view that is unexpectedly missing.
  const std::string& tolerant = Target().SQLDropViewIfExists;
  const bool remade = remadeViews_.count(&view) > 0 && !tolerant.empty();
  return ExecuteStatement(Filler->FillView(view, remade ? tolerant : Target().SQLDropView), &view);
}
bool TDBRestructure::DropSequence(TVELSequence& sequence) {
  return ExecuteStatement(Filler->FillSequence(sequence, Target().SQLDropSequence), &sequence);
}
bool TDBRestructure::DropProcedure(TVELProcedure& procedure) {
  return ExecuteStatement(Filler->FillProcedure(procedure, Target().SQLDropProcedure), &procedure);
}
bool TDBRestructure::DropRule(TVELRule& rule) {
  return ExecuteStatement(Filler->FillRule(rule, Target().SQLDropRule), &rule);
}
bool TDBRestructure::DropTableComment(TVELEntity& table) {
  return ExecuteStatement(Filler->FillTable(table, Target().SQLDropTableComment), &table);
}
bool TDBRestructure::DropColumnComment(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLDropColumnComment), &column);
}
bool TDBRestructure::ModifyColumn(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLModifyColumn), &column);
}
bool TDBRestructure::ModifyColumnDataType(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLModifyColumnDataType), &column);
}
bool TDBRestructure::ModifyColumnPosition(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLModifyPosition), &column);
}
bool TDBRestructure::ModifyTableComment(TVELEntity& table) {
  return ExecuteStatement(Filler->FillTable(table, Target().SQLModifyTableComment), &table);
}
bool TDBRestructure::ModifyColumnComment(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLModifyColumnComment), &column);
}
bool TDBRestructure::ModifyViewComment(TVELView& view) {
  return ExecuteStatement(Filler->FillView(view, Target().SQLModifyViewComment), &view);
}
bool TDBRestructure::ModifyProcedureComment(TVELProcedure& procedure) {
  return ExecuteStatement(Filler->FillProcedure(procedure, Target().SQLModifyProcedureComment), &procedure);
}
bool TDBRestructure::ModifySequenceComment(TVELSequence& sequence) {
  return ExecuteStatement(Filler->FillSequence(sequence, Target().SQLModifySequenceComment), &sequence);
}
bool TDBRestructure::ModifyRuleComment(TVELRule& rule) {
  return ExecuteStatement(Filler->FillRule(rule, Target().SQLModifyRuleComment), &rule);
}
// Fills the template for the new table. The bookkeeping of renames happens in RunKindStep, so a
// direct call of this method leaves RenamedTables unchanged.
bool TDBRestructure::RenameTable(TVELEntity& table) {
  return ExecuteStatement(Filler->FillTable(table, Target().SQLRenameTable), &table);
}
bool TDBRestructure::RenameColumn(TVELAttribute& column) {
  return ExecuteStatement(Filler->FillColumn(column, Target().SQLRenameColumn), &column);
}

// There is nothing to prepare by default. The answer has to be true, because CreateDatabaseStep
// treats false as a failure and ends the run.
bool TDBRestructure::CreateDatabase() { return true; }
bool TDBRestructure::MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  // A change between a temporary and an ordinary table forces a rebuild on any target; drivers add
  // their own cases by overriding this.
  return TemporaryKindDiffers(newTable, oldTable);
}
bool TDBRestructure::UseInsertDataCommands(TVELEntity&, TVELEntity&) { return true; }
bool TDBRestructure::BeforeInsertData(TVELEntity& table) {
  // False also comes back when the target has no such statement, so it does not by itself mean
  // that the insert must not go on. The same holds for AfterInsertData.
  return ExecuteStatement(Filler->FillTable(table, Target().SQLBeforeInsertData), &table);
}
bool TDBRestructure::AfterInsertData(TVELEntity& table) {
  return ExecuteStatement(Filler->FillTable(table, Target().SQLAfterInsertData), &table);
}
bool TDBRestructure::RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  // When the data could not be carried over, nothing is added afterwards: keys and indexes would
  // otherwise be built on a table in an unknown state.
  if (!RebuildTableData(newTable, oldTable)) return false;
  TVELObjectRefs constraints;
  CopyAllConstraints(newTable, constraints);
  // Foreign keys are left out, since they also depend on other tables. AddObject skips constraints
  // already in state 2, so one written within the table statement and marked so is not repeated.
  for (TVELNamedObject* object : constraints)
    if (static_cast<TVELConstraint*>(object)->Kind != TVELConstraintKind::ForeignKey) AddObject(object);
  AddObjects(newTable.Indexes);
  // The drop took every comment with it, also those the new model kept.
  AddObjectComment(&newTable, false);
  TVELObjectRefs columns;
  CopyList(newTable.Attributes, columns);
  // The false switches off the comparison with the old model: a comment equal to the old one is
  // written again, and a blank one is still skipped.
  for (TVELNamedObject* column : columns) AddObjectComment(static_cast<TVELDatabaseObject*>(column), false);
  return true;
}
// The next few answers are neutral defaults for hooks that drivers override; they write no
// statement. DropTableStep calls this one for its effect and ignores the result.
bool TDBRestructure::BeforeDropPrimaryKey(TVELEntity&) { return false; }
bool TDBRestructure::ModifyColumnWithoutAutoIncrement(TVELAttribute&) { return false; }
void TDBRestructure::AfterAddPrimaryKey(TVELEntity&) {}
bool TDBRestructure::CopiesColumn(const TVELAttribute& newColumn, const TVELAttribute&) {
  // A generated column gets its values from the server, which does not accept them from an insert,
  // so it is left out of the copy. Only the new column decides: a column generated before and
  // ordinary now is copied.
  return newColumn.ExtraProps.GetValue("ep_generated").empty();
}
bool TDBRestructure::AltersInOneTransaction() { return false; }
void TDBRestructure::CheckBeforeLiveAlter(const TVELDifferences*) {}

void TDBRestructure::CheckBeforeAlterScript(const TVELDifferences*) {}
void TDBRestructure::BeforeAlterTransaction() {}
void TDBRestructure::AfterAlterTransaction() {}
// False says that no driver-specific statements were supplied for the change, and the list is left
// as it was passed in.
bool TDBRestructure::AlterSequenceStatements(TVELSequence&, TVELSequence&, TStringList&) { return false; }
bool TDBRestructure::MoveTableToSchema(TVELEntity&, TVELEntity&) { return false; }

// ---- Statements and script layout --------------------------------------------

namespace {

// A missing table is not an unnamed one: null gives false, and the callers go on.
bool IsUnnamedTable(const TVELEntity* table) { return table != nullptr && IsBlankText(table->GetName()); }

// What keeps an object's statement from naming everything it must: the
// object itself without a name, its table, a column of the table it creates,
// or the table a key refers to. A constraint may go without a name of its own.
TVELDatabaseObject* FindUnnamed(TVELDatabaseObject& object) {
  // For a constraint the tables on both ends count: the one it belongs to, and for a foreign key
  // also the parent it refers to. Its own missing name is accepted here, and the return of null
  // ends the search before the name test below.
  if (auto* constraint = dynamic_cast<TVELConstraint*>(&object)) {
    if (IsUnnamedTable(constraint->GetEntity())) return constraint->GetEntity();
    if (const auto* key = dynamic_cast<const TVELRelationship*>(constraint->Owner))
      if (IsUnnamedTable(key->GetParentEntity())) return key->GetParentEntity();
    return nullptr;
  }
  // The object itself is tested first, then for a table its columns in order, so the first gap
  // found is the one reported.
  if (IsBlankText(object.GetName())) return &object;
  // Both tests are needed, as an object can be of an entity class and still have another object
  // type. Only a real table writes its columns within its own statement.
  if (auto* table = dynamic_cast<TVELEntity*>(&object); table && object.ObjectType == TVELObjectType::Entity) {
    for (int i = 0; i < table->Attributes.Count(); ++i)
      if (IsBlankText(table->GetAttribute(i)->GetName())) return table->GetAttribute(i);
    return nullptr;
  }
  // Reached by columns, indexes and triggers, whose statements name the table that owns them. An
  // object without an owning table passes.
  if (auto* table = dynamic_cast<TVELEntity*>(object.Owner); IsUnnamedTable(table)) return table;
  return nullptr;
}

std::string KindText(const TVELDatabaseObject& object) {
  // Table and column constraints are both called constraints in messages, as the user knows them.
  return ObjectTypePhysicalDescription(IsOfKind(&object, TVELObjectType::Constraint) ? TVELObjectType::Constraint
                                                                                      : object.ObjectType);
}

}  // namespace

bool TDBRestructure::RefuseUnnamed(TVELDatabaseObject* object) {
  // Called before a statement is built. True means that the object was refused and the reason
  // logged, so the caller just returns. A null object is not refused here.
  TVELDatabaseObject* unnamed = object != nullptr ? FindUnnamed(*object) : nullptr;
  if (unnamed == nullptr) return false;
  // Without a name the object can only be told by its kind, identifier and table.
  std::string text = CapitalizeFirst(KindText(*unnamed)) + " with identifier " + IntToStr(unnamed->ID);
  if (const auto* table = dynamic_cast<const TVELEntity*>(unnamed->Owner))
    text += " of table " + Quoted(table->GetName());
  text += " has no name; no statement is written for ";
  // The message separates cause and effect. If a column with identifier 12 lacks its name while
  // its table is being added, the column is named as the cause and the table as what is not
  // written. If both are the same object, the text ends in "it".
  if (unnamed == object) {
    text += "it.";
  } else {
    text += KindText(*object);
    if (!IsBlankText(object->GetName())) text += " " + Quoted(object->GetName());
    text += ".";
  }
  // Logged on the object without a name and not on the one being written, so the entry leads to
  // the place that needs a name.
  Log(TVELMessageKind::Error, unnamed, text);
  return true;
}

bool TDBRestructure::ExecuteStatement(const std::string& text, TVELNamedObject* object) {
  // The single gate through which statements leave the engine, and the source of the true or false
  // that the operations return. A leading "*" marks a template as switched off; only the first
  // character counts, so a star further on, as in "SELECT *", does no harm.
  if (!text.empty() && text.front() == '*') return false;
  if (IsBlankText(text)) return false;
  if (ScriptMode) {
    // An empty line goes in front of each statement, so one statement takes two entries of Script.
    // StatementsWritten is the count to use, not the size of Script. The text is one entry even if
    // it spans several lines.
    Script.emplace_back();
    Script.push_back(text);
    ++StatementsWritten;
    return true;
  }
  if (Connection == nullptr) throw EVELError("The script generator has no connection.");
  // The transaction is lost already, or the run stops at its first failure.
  if (runFailed_) {
    // After a failure that ends the run, later statements are counted but not sent. Their texts
    // are kept only in a run that stops at its first failure, where notRun_ can show what was
    // left. The false keeps the objects from being marked as added or dropped.
    ++withheld_;
    if (stopAtFailure_) notRun_.push_back(text);
    return false;
  }
  try {
    // Only EVELError is caught here. Any other exception leaves the method and the run.
    Connection->ExecSQL(text);
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, object, e.Message() + "\r\n" + text);
    // Inside a transaction, or in a run that stops at its first failure, one refusal ends the
    // sending. In other live runs the error is logged and the next statement still gets its
    // chance.
    if (runTransaction_ || stopAtFailure_) runFailed_ = true;
    if (stopAtFailure_) failed_ = text;
    return false;
  }
  // Counted and recorded after the server accepted the text, so ran_ and failed_ together tell how
  // far the run came.
  ++StatementsWritten;
  if (stopAtFailure_) ran_.push_back(text);
  Log(TVELMessageKind::Info, object, "SQL executed: \r\n" + text);
  return true;
}

void TDBRestructure::WriteScriptHeader(std::string_view scriptType) {
  // The header lines go directly into Script and are not counted in StatementsWritten, so a script
  // with nothing but a header still counts as having no statements.
  if (!IncludeHeader) return;
  const TVELDatabaseSettings& target = Target();
  const std::string& b = target.BLOCKCOMMENTBEGIN;
  const std::string& e = target.BLOCKCOMMENTEND;
  const std::string rule = b + " " + std::string(kHeaderRuleWidth, '-') + " " + e;
  // The name comes from the model's own settings, while the comment marks around it come from
  // Target(). A model without settings leaves the value empty instead of failing.
  const std::string dbmsName =
      Model != nullptr && Model->DatabaseSettings != nullptr ? Model->DatabaseSettings->dbmsname : std::string();
  const std::pair<const char*, std::string> rows[] = {
      {"Script generated with:", ProductName + " " + ProductVersion},
      {"Target DBMS:", dbmsName},
      {"Project file:", ProjectFile},
      {"Project name:", ProjectName},
      {"Author:", Author},
      {"Script type:", std::string(scriptType)},
      {"Created on:", DateTimeToMinutes(ClockNow())},
  };
  Script.push_back(rule);
  for (const auto& [label, value] : rows)
    Script.push_back(b + " " + PadRight(label, ' ', kHeaderLabelWidth) + PadRight(value, ' ', kHeaderValueWidth) + e);
  Script.push_back(rule);
  Script.emplace_back();
}

void TDBRestructure::WriteStepTitle(std::string_view caption) {
  // IncludeComments governs just the script; the caption is logged in any case, so the log shows
  // the steps of a run even when the script has no comments.
  if (IncludeComments) {
    const TVELDatabaseSettings& target = Target();
    Script.push_back(FormatCommentBlock(caption, target.BLOCKCOMMENTBEGIN, target.BLOCKCOMMENTEND));
    // Some clients run a script only up to a terminator, comment blocks included.
    if (target.AddTerminatorAfterBlockComment) Script.push_back(DecodeLineBreaks(target.TERMINATOR));
  }
  Log(TVELMessageKind::Info, nullptr, std::string(caption));
}

void TDBRestructure::WriteStepComment(std::string_view caption) {
  // The one-line form for steps inside a table, such as its dropped constraints and indexes. It
  // adds no terminator, unlike the block form.
  if (IncludeComments) {
    const TVELDatabaseSettings& target = Target();
    Script.push_back(FormatCommentLine(caption, target.BLOCKCOMMENTBEGIN, target.BLOCKCOMMENTEND));
  }
  Log(TVELMessageKind::Info, nullptr, std::string(caption));
}

void TDBRestructure::WriteSectionTemplate(std::string_view key) {
  // The user's braces are text, not optional groups: they are hidden while
  // the terminator goes in and come back afterwards.
  std::string text = SectionTemplates.GetValue(key);
  text = ReplaceAllExact(ReplaceAllExact(std::move(text), "{", "<#"), "}", "#>");
  // The model's settings take precedence over Target() for the terminator. As a trace,
  // "{x}%terminator%" with the terminator ";" becomes "<#x#>%terminator%", then "<#x#>;", then
  // "{x};".
  const TVELDatabaseSettings* modelTarget = Model != nullptr ? Model->DatabaseSettings.get() : nullptr;
  const std::string& terminator = modelTarget != nullptr ? modelTarget->TERMINATOR : Target().TERMINATOR;
  text = ReplaceTemplatePlaceholder(text, "%terminator%", terminator);
  // Line breaks are decoded after the terminator has gone in, so a terminator written with
  // "#13#10" is turned into real breaks as well.
  text = ReplaceAllExact(ReplaceAllExact(DecodeLineBreaks(text), "<#", "{"), "#>", "}");
  // An undefined or empty section leaves a blank text, which ExecuteStatement drops without adding
  // a line.
  ExecuteStatement(text, nullptr);
}

// ---- The create road ----------------------------------------------------------

void TDBRestructure::RunAddStep(const TVELNamedObjectsBase& list, TVELObjectType kind, bool titled,
                                std::string_view caption) {
  // The list may hold other kinds as well; only those of the given kind are taken. With none left
  // the method returns before any title, so a script has no empty steps.
  TVELObjectRefs objects;
  CollectForStep(list, kind, objects);
  if (objects.Count() == 0) return;
  // A server checks what a view or routine reads when it is made.
  if (kind == TVELObjectType::View || kind == TVELObjectType::Procedure) {
    // Runs on the local copy, so the caller's list keeps its order. A cycle is no reason to stop:
    // its members follow the others in the order they had, and the warning names them because the
    // server may refuse some.
    const std::vector<std::string> cycle = OrderByCodeDependencies(objects);
    if (!cycle.empty())
      Log(TVELMessageKind::Warning, nullptr,
          "These objects name each other in a cycle and are written in model order: " + JoinStrings(cycle, ", ") +
              ".");
  }
  if (titled)
    WriteStepTitle(caption);
  else
    WriteStepComment(caption);
  // Adding marks each finished object, so an object that turns up in a later step again is passed
  // over there.
  AddObjects(objects);
}

void TDBRestructure::RunCodeObjectSteps(const TVELNamedObjectsBase& views, const TVELNamedObjectsBase& procedures) {
  TVELObjectRefs viewList, routineList;
  CollectForStep(views, TVELObjectType::View, viewList);
  CollectForStep(procedures, TVELObjectType::Procedure, routineList);
  // One view that names a routine is enough to give up the two simple steps. A routine that reads
  // a view needs no such care, since views come first in the simple order.
  const bool viewCallsRoutine = std::any_of(viewList.begin(), viewList.end(), [&](TVELNamedObject* view) {
    return NamesAnyOf(*view, routineList);
  });
  if (!viewCallsRoutine) {
    // RunAddStep collects and orders each list again by itself, so the copies made above serve
    // only for the test.
    RunAddStep(views, TVELObjectType::View, true, StepCaption("ADDVIEWS"));
    RunAddStep(procedures, TVELObjectType::Procedure, true, StepCaption("ADDPROCEDURES"));
    return;
  }
  TVELObjectRefs both;
  for (TVELNamedObject* object : viewList) both.Add(object);
  for (TVELNamedObject* object : routineList) both.Add(object);
  // Take views v and w and routine f, where v calls f and f reads w. v must wait, so w is placed
  // first, then f, then v. WriteCodeObjectRuns turns this into three steps: views, procedures,
  // views.
  const std::vector<std::string> cycle = OrderByCodeDependencies(both);
  if (!cycle.empty())
    Log(TVELMessageKind::Warning, nullptr,
        "These objects name each other in a cycle and are written in model order: " + JoinStrings(cycle, ", ") + ".");
  WriteCodeObjectRuns(both, false);
}

namespace {

// A schema's own name: a pair of delimiters around it goes (a doubled
// double quote inside that pair is one), a double quote inside a bare name
// is the name's own (we"ird), which StripNameQuotes would drop.
std::string SchemaOwnName(std::string_view schema) {
  // At least two characters are required, so that a lone quote is not taken for both ends of a
  // pair. A text that opens with one kind of delimiter and closes with another counts as a bare
  // name.
  if (schema.size() >= 2 && ((schema.front() == '"' && schema.back() == '"') ||
                             (schema.front() == '[' && schema.back() == ']') ||
                             (schema.front() == '`' && schema.back() == '`'))) {
    // The closing mark is the one that may be doubled, which matters for brackets, where it
    // differs from the opening one.
    const char quote = schema.back();
    std::string inner;
    for (std::size_t i = 1; i + 1 < schema.size(); ++i) {
      inner += schema[i];
      // Skips the second half of a doubled mark. For "a""b" in its quotes the loop takes a, then
      // one quote while stepping over the next, then b, giving a"b. The bound i + 2 keeps the
      // outer closing mark from being read as a second half.
      if (schema[i] == quote && i + 2 < schema.size() && schema[i + 1] == quote) ++i;
    }
    return inner;
  }
  return std::string(schema);
}

}  // namespace

void TDBRestructure::AddSchemas() {
  const TVELDatabaseSettings& target = Target();
  // A target without a statement for schemas leaves the template blank, and the step then
  // disappears, title included.
  if (Model == nullptr || IsBlankText(target.SQLAddSchema)) return;
  std::vector<std::string> schemas;
  // The target's default schema exists in every new database.
  const auto note = [&](const TVELNamedObject* object) {
    const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
    // In a run of selected objects, a schema used only by unselected ones is not created. An
    // object without a schema lives in the default one.
    if (db == nullptr || (OnlySelected && !db->Selected) || IsBlankText(db->Schema)) return;
    const std::string name = SchemaOwnName(db->Schema);
    if (name == StripNameQuotes(target.defaultschema)) return;
    // Names are compared exactly, so two spellings that differ in case count as two schemas. The
    // search in the vector keeps duplicates out.
    if (std::find(schemas.begin(), schemas.end(), name) == schemas.end()) schemas.push_back(name);
  };
  // Only these kinds are asked for their schema. Indexes, constraints and triggers belong to a
  // table, whose schema is already noted.
  constexpr TVELObjectType kKinds[] = {TVELObjectType::Sequence, TVELObjectType::Domain, TVELObjectType::Entity,
                                       TVELObjectType::View, TVELObjectType::Procedure};
  for (TVELObjectType type : kKinds) {
    TVELObjectRefs found;
    Model->GetObjectsOfType(type, found);
    for (TVELNamedObject* object : found) note(object);
  }
  // On the alter road the schemas the database has already are left alone.
  if (OldModel != nullptr)
    for (TVELObjectType type : kKinds) {
      TVELObjectRefs found;
      OldModel->GetObjectsOfType(type, found);
      for (TVELNamedObject* object : found) {
        const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
        if (db == nullptr || IsBlankText(db->Schema)) continue;
        // Selection plays no part here: a schema seen anywhere in the old model exists in the
        // database. Both sides go through SchemaOwnName, so [sales] in one model and sales in the
        // other are the same schema.
        std::erase(schemas, SchemaOwnName(db->Schema));
      }
    }
  if (schemas.empty()) return;
  // Sorting makes the script independent of the order in which the objects were collected, so the
  // same model gives the same text.
  std::sort(schemas.begin(), schemas.end());
  WriteStepTitle("Add schemas");
  for (const std::string& schema : schemas) {
    // The schema's bare name is quoted again in the way the target writes names in DDL; whatever
    // delimiters the model used are gone by then.
    std::string text = ReplaceTemplatePlaceholder(target.SQLAddSchema, "%schemaname%", target.QuoteDDLName(schema));
    text = ReplaceTemplatePlaceholder(text, "%terminator%", target.TERMINATOR);
    ExecuteStatement(DecodeLineBreaks(text), nullptr);
  }
}

void TDBRestructure::AddObjects(const TVELNamedObjectsBase& list) {
  TVELObjectRefs objects;
  // Adding an object can refill the very list that was passed in, so the loop walks a copy of the
  // pointers.
  CopyList(list, objects);
  for (TVELNamedObject* object : objects) {
    const auto* db = dynamic_cast<const TVELDatabaseObject*>(object);
    // Objects that are not database objects are skipped, as are those already added. State 1 is
    // let through: an object dropped earlier in the run can be created again.
    if (db != nullptr && db->GenerationState != 2) AddObject(object);
  }
}

namespace {

// An index or key over no column is refused by every server; a model can
// hold one after its columns went (a deleted table took its child's key
// columns). The text names it, "" when it has columns.
std::string ColumnlessText(const TVELDatabaseObject& object) {
  std::string kind;
  const TVELEntity* table = nullptr;
  if (const auto* index = dynamic_cast<const TVELIndex*>(&object)) {
    // kind is set only when something is wrong, and an empty kind at the end means that there is
    // nothing to report. The table is noted either way, because the message needs it.
    if (index->Columns.Count() == 0) kind = "Index";
    table = index->GetEntity();
  } else if (const auto* key = dynamic_cast<const TVELConstraint*>(&object)) {
    // Only unique constraints are tested, by the number of their column identifiers.
    if (key->Kind == TVELConstraintKind::Unique && key->AttributeIDs.Count() == 0) kind = "Unique constraint";
    table = key->GetEntity();
  }
  if (const auto* entity = dynamic_cast<const TVELEntity*>(&object)) {
    // The table statement writes its keys inside itself.
    for (TVELConstraint* key : const_cast<TVELEntity*>(entity)->GetAllConstraints())
      if (key->Kind == TVELConstraintKind::Unique && key->AttributeIDs.Count() == 0)
        return "Unique constraint " + Quoted(key->GetName()) + " of table " + Quoted(entity->GetName()) +
               " has no columns; no statement is written for the table.";
  }
  if (kind.empty()) return "";
  std::string text = kind + " " + Quoted(object.GetName());
  if (table != nullptr) text += " of table " + Quoted(table->GetName());
  return text + " has no columns; no statement is written for it.";
}

// The checks of a table whose double quotes the target turns into string
// quotes (its names are not delimited by them): "qty" > 0 would then compare
// a literal and refuse or pass every row.
std::vector<std::string> ChecksReadAsLiterals(TVELEntity& table, const TVELDatabaseSettings& settings) {
  std::vector<std::string> names;
  // Both conditions must hold for the problem to arise: strings are written in single quotes, and
  // names are not delimited by double quotes. For other targets the list stays empty.
  if (settings.QUOTE != "'" || settings.DELIMITERDDLBEGIN == "\"") return names;
  for (TVELAttribute* column : table.Attributes)
    if (column->GetCheckConstraint().find('"') != std::string::npos) names.push_back(column->GetName());
  // Just the checks at table level are looked at here. Those at column level are covered by the
  // loop above, which reads the check of each column.
  for (TVELConstraint* key : table.GetAllConstraints())
    if (key->Kind == TVELConstraintKind::Check && key->Level == TVELConstraintLevel::TableConstraint &&
        key->Value.find('"') != std::string::npos)
      names.push_back(key->GetName());
  return names;
}

}  // namespace

void TDBRestructure::AddObject(TVELNamedObject* object) {
  auto* db = dynamic_cast<TVELDatabaseObject*>(object);
  // The tests run from silent to loud: already added and not selected are normal and give no
  // message, while a missing name or missing columns is logged as an error. All of them stand
  // before the first statement, so a refused object leaves nothing behind in the script.
  if (db == nullptr || db->GenerationState == 2) return;
  const TKindOperations& kind = KindOperations(*db);
  // Kinds without FollowsSelection, such as columns, indexes, constraints and triggers, are not
  // tested here; whoever collects them decides by their table or by their own flag.
  if (OnlySelected && kind.FollowsSelection && !db->Selected) return;
  if (RefuseUnnamed(db)) return;
  if (const std::string columnless = ColumnlessText(*db); !columnless.empty()) {
    Log(TVELMessageKind::Error, db, columnless);
    return;
  }
  // Only a warning: the table is still written, since the text of the check belongs to the user
  // and cannot be rewritten with certainty.
  if (auto* table = dynamic_cast<TVELEntity*>(db))
    for (const std::string& check : ChecksReadAsLiterals(*table, Target()))
      Log(TVELMessageKind::Warning, table,
          "The check " + Quoted(check) + " of table " + Quoted(table->GetName()) + " quotes names with double quotes, which " +
              Target().dbmsname + " reads as string literals; the check is written with them as literals.");
  const std::string& description = ObjectTypePhysicalDescription(IsOfKind(db, TVELObjectType::Constraint)
                                                                     ? TVELObjectType::Constraint
                                                                     : db->ObjectType);
  try {
    const bool done = RunKindStep(TKindStep::Add, *db);
    // Runs even if the create gave false, because an object whose create statement is switched off
    // can still take its comment. Other kinds get theirs from AddTable.
    if (kind.CommentWithCreate) AddObjectComment(db);
    if (done) {
      // Set only on success, so a statement that failed or was switched off does not count as an
      // added object. Later steps rely on this mark to avoid writing the object again.
      db->GenerationState = 2;
      Log(TVELMessageKind::Info, db, CapitalizeFirst(description) + " " + Quoted(db->GetDisplayName()) + " added.");
    }
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, db,
        "Problem adding " + description + " " + Quoted(db->GetDisplayName()) + ". \r\n" + e.Message());
  }
}

bool TDBRestructure::AddConstraintByKind(TVELConstraint& constraint) {
  // Repeats the test of AddObject for calls that come here directly. It matters for keys that were
  // written within the table statement and marked there.
  if (constraint.GenerationState == 2) return false;
  switch (constraint.Kind) {
    case TVELConstraintKind::Check: return AddCheckConstraint(constraint);
    case TVELConstraintKind::Unique: return AddUniqueConstraint(constraint);
    case TVELConstraintKind::PrimaryKey: return AddPKConstraint(constraint);
    case TVELConstraintKind::ForeignKey: return AddFKConstraint(constraint);
    case TVELConstraintKind::NotNull: return AddNotNullConstraint(constraint);
    case TVELConstraintKind::Default: return AddDefaultConstraint(constraint);
    // A kind without a statement of its own is passed over without a message.
    default: return false;
  }
}

void TDBRestructure::AddTable(TVELEntity& table) {
  // Lists from GetTablesInCreationOrder hold unselected tables too, for the sake of the order, so
  // the selection has to be tested here.
  if (OnlySelected && !table.Selected) return;
  // The warning comes before the test that may leave the table out, so the user is told about a
  // partition the target does not get.
  if (const std::string partition = PartitionWarning(table, Target()); !partition.empty())
    Log(TVELMessageKind::Warning, &table, partition);
  if (SkipsPartition(table, Target())) return;
  // A column the target has no type for would be written as its bare name;
  // one declared without a type, where the target keeps that, is meant so.
  bool typeMissing = false;
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    TVELAttribute* column = table.GetAttribute(i);
    // Two kinds of column pass: one whose type has a text for the target, and one that was
    // declared without a type. For any other the loop logs an error and goes on, so all the
    // columns concerned are reported at once.
    if (!IsBlankText(column->GetScriptDataType()) || column->HasUndeclaredType()) continue;
    Log(TVELMessageKind::Error, column,
        "Column " + Quoted(table.GetName() + "." + column->GetName()) + " has the data type " +
            Quoted(column->DataType->DataType) + ", which " + Target().dbmsname +
            " does not know; no statement is written for the table.");
    typeMissing = true;
  }
  // Nothing has been written yet, not even the title, so the table is missing from the script as a
  // whole.
  if (typeMissing) return;
  if (IsPartition(table)) MarkInheritedKeys(table);
  MarkVirtualTableParts(table, Target());
  WriteStepTitle(StepCaption("ADDTABLE", &table));
  // The table comes first because the statements after it name it. If its statement failed or was
  // switched off, the indexes, keys and comments are still attempted.
  AddObject(&table);
  AddObjects(table.Indexes);
  // Foreign keys wait for their own step, when every table exists.
  TVELObjectRefs constraints;
  // Keys already written within the table statement are told by their state and skipped in
  // AddObject.
  CopyAllConstraints(table, constraints);
  for (TVELNamedObject* object : constraints)
    if (static_cast<TVELConstraint*>(object)->Kind != TVELConstraintKind::ForeignKey) AddObject(object);
  AddObjectComment(&table);
  // Column comments follow the table's own, in column order, and each depends on the column's
  // Comment and CommentState.
  TVELObjectRefs columns;
  CopyList(table.Attributes, columns);
  for (TVELNamedObject* column : columns) AddObjectComment(static_cast<TVELDatabaseObject*>(column));
}

void TDBRestructure::AddObjectComment(TVELDatabaseObject* object, bool againstOld) {
  if (object == nullptr) return;
  const bool blank = IsBlankText(object->Comment);
  const bool compare = againstOld && OldModel != nullptr;
  // Without a comparison a blank comment means that there is nothing to write. With one it may
  // still matter, since the old object can have a comment that has to go.
  if (!compare && blank) return;
  if (object->CommentState == 2) return;
  if (compare) {
    // Three outcomes remain. Equal texts, blanks at the ends aside, write nothing: "Orders " and
    // "Orders" count as equal. A new object with a blank comment writes nothing. Otherwise the
    // comment is written, even a blank one, which replaces the old text.
    const auto* match = dynamic_cast<const TVELDatabaseObject*>(OldModel->FindMatching(object));
    // An old object dropped in this run took its comment with it: the object
    // created again has nothing to compare with.
    if (match != nullptr && match->GenerationState == 1) match = nullptr;
    if (match != nullptr && TrimView(match->Comment) == TrimView(object->Comment)) return;
    if (match == nullptr && blank) return;
  }
  // The add form is used for replacing a comment too.
  WriteObjectComment(object, false);
}

void TDBRestructure::WriteObjectComment(TVELDatabaseObject* object, bool modify) {
  try {
    // CommentState 2 is set only when a statement went out. A target without comments for this
    // kind gives false, and neither the log nor the state then claims a comment.
    if (RunKindStep(modify ? TKindStep::ModifyComment : TKindStep::AddComment, *object)) {
      Log(TVELMessageKind::Info, object, "Added/modified comment for object " + Quoted(object->GetName()) + ".");
      object->CommentState = 2;
    }
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, object,
        "Problem adding/modifying comment for object " + Quoted(object->GetName()) + ". \r\n" + e.Message());
  }
}

bool TDBRestructure::CreateDatabaseStep() {
  bool created = false;
  // Failure can come in two forms, an exception or a plain false from the driver. Both are logged
  // as errors and answered with false, on which GenerateCreateScript ends before it connects.
  try {
    created = CreateDatabase();
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, nullptr, "Problem creating database.\r\n" + e.Message());
    return false;
  }
  if (!created) {
    // A database that was not prepared must not look like a successful run.
    Log(TVELMessageKind::Error, nullptr, "Problem creating database.");
    return false;
  }
  Log(TVELMessageKind::Info, nullptr, "Database created.");
  return true;
}

// ---- Collectors ------------------------------------------------------------------

namespace {

void CollectModelObjects(const TVELDataDictionary* model, TVELObjectType type, bool onlySelected,
                         TVELObjectRefs& list) {
  // A null model gives an empty list, so the collectors can be called without a test. Sorting by
  // identifier gives a fixed order from run to run; steps ordered by position sort again later.
  if (model == nullptr) return;
  TVELObjectRefs found;
  model->GetObjectsOfType(type, found);
  found.SortByID();
  for (TVELNamedObject* object : found)
    if (!onlySelected || object->Selected) list.Add(object);
}

}  // namespace

void TDBRestructure::GetSequencesToGenerate(TVELObjectRefs& list) const {
  CollectModelObjects(Model, TVELObjectType::Sequence, OnlySelected, list);
}
void TDBRestructure::GetDomainsToGenerate(TVELObjectRefs& list) const {
  CollectModelObjects(Model, TVELObjectType::Domain, OnlySelected, list);
}
void TDBRestructure::GetViewsToGenerate(TVELObjectRefs& list) const {
  CollectModelObjects(Model, TVELObjectType::View, OnlySelected, list);
}
void TDBRestructure::GetProceduresToGenerate(TVELObjectRefs& list) const {
  CollectModelObjects(Model, TVELObjectType::Procedure, OnlySelected, list);
}
void TDBRestructure::GetRulesToGenerate(TVELObjectRefs& list) const {
  CollectModelObjects(Model, TVELObjectType::Rule, OnlySelected, list);
}

void TDBRestructure::GetTriggersToGenerate(TVELObjectRefs& list) const {
  TVELObjectRefs tables;
  // All tables are fetched and the selection is tested on the table: a trigger goes with its
  // table, and its own Selected flag is not looked at.
  CollectModelObjects(Model, TVELObjectType::Entity, false, tables);
  for (TVELNamedObject* object : tables) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || (OnlySelected && !table->Selected)) continue;
    for (TVELNamedObject* trigger : table->Triggers) list.Add(trigger);
  }
}

void TDBRestructure::GetTablesInCreationOrder(TVELObjectRefs& list) const {
  TVELObjectRefs tables;
  // The selection is deliberately left aside, because the order has to be worked out over the
  // complete set of tables. AddTable and DropTableStep skip the unselected ones.
  CollectModelObjects(Model, TVELObjectType::Entity, false, tables);
  SortEntitiesByDependency(tables);
  // Comes after the sort by dependency, which would otherwise be free to move a partition ahead of
  // its parent again.
  PlacePartitionsAfterParents(tables);
  CopyList(tables, list);
}

void TDBRestructure::GetForeignKeysToGenerate(TVELObjectRefs& list) const {
  if (Model == nullptr) return;
  TVELObjectRefs keys;
  Model->GetFKTableConstraints(keys);
  for (TVELNamedObject* key : keys)
    if (!OnlySelected || key->Selected) list.Add(key);
}

// ---- The create road ---------------------------------------------------------------

namespace {

// What a server reads of a table or a domain when it makes it: checks,
// defaults, generated expressions and index expressions, and the types of
// columns and domains (a type kept as a routine whose code makes it, such
// as a composite type, must be there before the first column of it).
std::vector<std::string> TextsReadAtCreation(const TVELObjectRefs& domains, const TVELObjectRefs& tables) {
  std::vector<std::string> texts;
  // The texts are later searched for routine names as plain code, so empty ones do no harm: they
  // hold no words.
  for (TVELNamedObject* object : domains)
    if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
      texts.push_back(domain->GetCheckConstraint());
      texts.push_back(domain->GetDefaultValue());
      texts.push_back(domain->DataType->DataType);
    }
  for (TVELNamedObject* object : tables) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr) continue;
    for (TVELAttribute* column : table->Attributes) {
      texts.push_back(column->GetCheckConstraint());
      texts.push_back(column->GetDefaultValue());
      texts.push_back(column->ExtraProps.GetValue("ep_generated"));
      texts.push_back(column->DataType->DataType);
    }
    // Only checks are taken here. Keys list columns and hold no expression that could call a
    // routine.
    for (TVELConstraint* constraint : table->GetAllConstraints())
      if (constraint->Kind == TVELConstraintKind::Check) texts.push_back(constraint->Value);
    for (TVELIndex* index : table->Indexes)
      for (TVELIndexColumn* column : index->Columns)
        if (column->IsExpression) texts.push_back(column->Expression);
  }
  return texts;
}

}  // namespace

// Where routines needed at creation are placed: ahead of the domains, between domains and tables,
// or interleaved with the tables. A routine is in at most one of the lists; one in none of them
// keeps its ordinary place after the tables.
struct TDBRestructure::TCalledRoutines {
  TVELObjectRefs BeforeDomains, BeforeTables, AmongTables;
};

// Splits off the routines that a table or domain calls while it is being made, and removes them
// from procedures so the later step does not write them again. The first loop sorts out those that
// must stay or go among the tables; what remains is then divided by whether it needs a domain. The
// caller's list is changed only at the end.
TDBRestructure::TCalledRoutines TDBRestructure::TakeRoutinesCalledAtCreation(const TVELObjectRefs& domains,
                                                                              const TVELObjectRefs& tables,
                                                                              const TVELObjectRefs& views,
                                                                              TVELObjectRefs& procedures) const {
  // Without routines nothing is called, and reading every column's texts
  // of a large model would cost as much as writing a good share of it.
  if (procedures.Count() == 0) return {};
  TCalledRoutines taken;
  TVELObjectRefs stay;
  // RoutinesNamedBy follows calls from routine to routine, so a function used only by a called
  // function is in the list too.
  std::vector<TVELNamedObject*> called = RoutinesNamedBy(TextsReadAtCreation(domains, tables), procedures);
  if (called.empty()) return {};
  for (TVELNamedObject* routine : procedures)
    if (std::find(called.begin(), called.end(), routine) == called.end()) stay.Add(routine);
  // One that reads a view, or calls a routine that keeps its place, keeps
  // its place too; one that reads a table goes among the tables, and so does
  // one that calls such a routine.
  for (bool moved = true; moved;) {
    // Repeated until a pass changes nothing, because each move can affect a routine already looked
    // at. It ends, since a routine moves in one direction only: to AmongTables, and from either
    // place to stay. If a check calls f, f calls g and g reads a table, g goes among the tables
    // first and f follows.
    moved = false;
    for (auto it = called.begin(); it != called.end();) {
      // Staying wins over everything else. A routine put among the tables earlier is taken out
      // again when something it calls turns out to stay, as it would otherwise be created before
      // that.
      if (NamesAnyOf(**it, views, true) || NamesAnyOf(**it, stay, true)) {
        stay.Add(*it);
        if (taken.AmongTables.IndexOf(*it) >= 0) taken.AmongTables.Remove(*it);
        it = called.erase(it);
        moved = true;
        continue;
      }
      if (taken.AmongTables.IndexOf(*it) < 0 &&
          (NamesAnyOf(**it, tables, true) || NamesAnyOf(**it, taken.AmongTables, true))) {
        taken.AmongTables.Add(*it);
        moved = true;
      }
      ++it;
    }
  }
  // What neither stays nor reads a table starts at the earliest place, ahead of the domains.
  for (TVELNamedObject* routine : called)
    if (taken.AmongTables.IndexOf(routine) < 0) taken.BeforeDomains.Add(routine);
  for (bool moved = true; moved;) {
    // The same kind of repetition: a routine that names a domain waits for the domains, and so
    // does one that calls a routine already moved.
    moved = false;
    for (TVELNamedObject* routine : taken.BeforeDomains.Items())
      if (NamesAnyOf(*routine, domains, true) || NamesAnyOf(*routine, taken.BeforeTables, true)) {
        taken.BeforeDomains.Remove(routine);
        taken.BeforeTables.Add(routine);
        moved = true;
      }
  }
  // By now called holds just the routines that were placed; those sent back to stay were erased
  // from it and remain in procedures.
  for (TVELNamedObject* routine : called) procedures.Remove(routine);
  return taken;
}

void TDBRestructure::AddTablesAndTheirRoutines(const TVELObjectRefs& tables, const TVELObjectRefs& routines,
                                               TVELObjectRefs& procedures) {
  WriteStepTitle(StepCaption("ADDTABLES"));
  // The usual case, in which no table depends on a routine that reads a table: the given order is
  // used as it stands.
  if (routines.Count() == 0) {
    for (TVELNamedObject* table : tables) AddTable(*static_cast<TVELEntity*>(table));
    return;
  }
  TVELObjectRefs waitingRoutines, waitingTables, written;
  CopyList(routines, waitingRoutines);
  OrderByCodeDependencies(waitingRoutines);
  // Builds the part of a list that is still to come. Readiness is tested against this remainder,
  // so an object becomes ready as soon as the last thing it names has been written.
  auto notWritten = [&](const TVELObjectRefs& among) {
    TVELObjectRefs left;
    for (TVELNamedObject* object : among)
      if (written.IndexOf(object) < 0) left.Add(object);
    return left;
  };
  // A routine waits for the tables it reads and the routines it calls.
  auto routineReady = [&](TVELNamedObject* routine) {
    return !NamesAnyOf(*routine, notWritten(tables), true) && !NamesAnyOf(*routine, notWritten(routines), true);
  };
  auto tableReady = [&](TVELNamedObject* table) {
    // RoutinesNamedBy takes lists of texts, so the one table is put in a list of its own. The
    // result includes routines called indirectly, and all of them have to be written before the
    // table.
    TVELObjectRefs one;
    one.Add(table);
    for (TVELNamedObject* routine : RoutinesNamedBy(TextsReadAtCreation({}, one), routines))
      if (written.IndexOf(routine) < 0) return false;
    return true;
  };
  auto write = [&](TVELNamedObject* object, bool table) {
    if (table) {
      AddTable(*static_cast<TVELEntity*>(object));
    } else {
      TVELObjectRefs one;
      one.Add(object);
      // A routine among the tables gets its own step title, and the title for tables is written
      // again after it, so that the tables that follow are not listed under procedures.
      WriteStepTitle(StepCaption("ADDPROCEDURES"));
      AddObjects(one);
      WriteStepTitle(StepCaption("ADDTABLES"));
    }
    // Noted even if AddTable or AddObjects left the object out, for example because it is not
    // selected. Otherwise everything that names it would wait to the end.
    written.Add(object);
  };
  auto catchUp = [&] {
    // A routine can free a table and a table another routine, so both lists are tried in turn
    // until neither moves. A waiting table is thus written as soon as possible, not at the end of
    // the list.
    for (bool moved = true; moved;) {
      moved = false;
      for (TVELNamedObject* routine : waitingRoutines.Items())
        if (routineReady(routine)) {
          waitingRoutines.Remove(routine);
          write(routine, false);
          moved = true;
        }
      for (TVELNamedObject* table : waitingTables.Items())
        if (tableReady(table)) {
          waitingTables.Remove(table);
          write(table, true);
          moved = true;
        }
    }
  };
  catchUp();
  for (TVELNamedObject* table : tables) {
    // Say table b has a check calling f, f reads table a, and the order is b, a. b has to wait, a
    // is written, catchUp then writes f, and after it b. Where nothing is called, the tables keep
    // their order.
    if (tableReady(table)) {
      write(table, true);
      catchUp();
    } else {
      waitingTables.Add(table);
    }
  }
  // A cycle: the tables as they are, their routines after them.
  for (TVELNamedObject* table : waitingTables) write(table, true);
  // These go back to the caller's list and are written with the other routines in
  // RunCodeObjectSteps, so none is lost.
  for (TVELNamedObject* routine : waitingRoutines) procedures.Add(routine);
}

// Writes or runs the whole creation. The steps follow what a server needs to find: schemas,
// sequences, domains, tables, foreign keys, then views and routines, triggers and rules. True
// means that no error was counted, not that anything was written. A failed preparation of the
// database ends the run with false.
bool TDBRestructure::GenerateCreateScript(TVELDataDictionary* model, bool scriptMode) {
  if (model == nullptr) throw EVELError("No data model to generate.");
  const TNameUseScope nameUses(model);
  StartRun(model, nullptr, scriptMode);
  // Comes after StartRun, which sets Model. Marks left by an earlier run would make AddObject pass
  // over objects that this run has to write.
  Model->ResetGenerationFlags();
  LogRunStart("Generate a " + Target().dbmsname + " database.");

  // Holds null in a script run and then does nothing. In a live run it closes the connection on
  // every way out, including the early return and an exception.
  TLiveConnection live(ScriptMode ? nullptr : Connection);
  if (ScriptMode) {
    // Preparing a database acts on files and servers; a script run must leave
    // them alone, so it never asks for one.
    WriteScriptHeader("Database creation script");
    WriteSectionTemplate("BEGINDATABASESCRIPT");
  } else {
    // A live run stops here if the database could not be prepared, since the statements would
    // otherwise reach whatever database the connection has open.
    if (!CreateDatabaseStep()) return false;
    // Opens the database that CreateDatabase may just have made.
    Connection->Disconnect();
    Connection->Connect();
  }
  // The session settings the target's scripts begin with (on PostgreSQL a
  // routine's body is read when it is called, not when it is made: it may
  // call routines made after it or found by the search path then).
  if (const std::string head = TargetText(Target().SQLCreateScriptHead); !head.empty())
    ExecuteStatement(head, nullptr);

  // Schemas come first because any later statement may name an object with its schema, and
  // sequences next because column defaults can draw on them.
  AddSchemas();
  TVELObjectRefs list;
  GetSequencesToGenerate(list);
  RunAddStep(list, TVELObjectType::Sequence, true, StepCaption("ADDSEQUENCES"));
  TVELObjectRefs domains, tables, views, procedures;
  GetDomainsToGenerate(domains);
  GetTablesInCreationOrder(tables);
  GetViewsToGenerate(views);
  GetProceduresToGenerate(procedures);
  // Must run before OrderDomainsByType, which takes the domains over row types out of the list: a
  // check of such a domain may also call a routine. It also shortens procedures, so the steps
  // below see only what is left.
  const TCalledRoutines called = TakeRoutinesCalledAtCreation(domains, tables, views, procedures);
  TVELObjectRefs rowTypeDomains;
  OrderDomainsByType(domains, tables, rowTypeDomains);
  // The order from here is: routines that need nothing, domains, routines that need a domain,
  // tables with the routines among them, and last the domains built on a table's row type.
  // Exchanging two of these steps would create something before what it names.
  RunAddStep(called.BeforeDomains, TVELObjectType::Procedure, true, StepCaption("ADDPROCEDURES"));
  RunAddStep(domains, TVELObjectType::Domain, true, StepCaption("ADDDOMAINS"));
  RunAddStep(called.BeforeTables, TVELObjectType::Procedure, true, StepCaption("ADDPROCEDURES"));
  AddTablesAndTheirRoutines(tables, called.AmongTables, procedures);
  RunAddStep(rowTypeDomains, TVELObjectType::Domain, true, StepCaption("ADDDOMAINS"));

  list.Clear();
  GetForeignKeysToGenerate(list);
  // By now all tables exist, so keys may refer to each other's tables in any direction, circles
  // included.
  RunAddStep(list, TVELObjectType::Constraint, true, StepCaption("ADDFOREIGNKEYCONSTRAINTS"));

  // procedures now holds the routines not placed earlier, along with any that
  // AddTablesAndTheirRoutines handed back.
  RunCodeObjectSteps(views, procedures);
  list.Clear();
  GetTriggersToGenerate(list);
  // Triggers follow the routines, which they may call, and the tables they are attached to.
  RunAddStep(list, TVELObjectType::Trigger, true, StepCaption("ADDTRIGGERS"));
  list.Clear();
  GetRulesToGenerate(list);
  RunAddStep(list, TVELObjectType::Rule, true, StepCaption("ADDRULES"));

  if (ScriptMode) WriteSectionTemplate("ENDDATABASESCRIPT");
  // Closes the connection explicitly, so an error while disconnecting reaches the caller. Left to
  // the destructor it would be lost.
  live.Finish();
  return ErrorCount == 0;
}

// ---- The drop road ------------------------------------------------------------------

void TDBRestructure::RunDropStep(const TVELNamedObjectsBase& list, TVELObjectType kind, bool titled,
                                 std::string_view caption) {
  // The counterpart of RunAddStep, but without ordering by code: whoever needs dependents first
  // arranges the list before it comes here. For kinds ordered by position, the collecting step
  // would sort the list again and undo that order.
  TVELObjectRefs objects;
  CollectForStep(list, kind, objects);
  if (objects.Count() == 0) return;
  if (titled)
    WriteStepTitle(caption);
  else
    WriteStepComment(caption);
  DropObjects(objects);
}

namespace {

// Each object before those its code names; objects that name nothing keep
// their order. Answers the names left in a cycle.
std::vector<std::string> OrderDependentsFirst(TVELObjectRefs& objects) {
  const auto reverse = [](TVELObjectRefs& list) {
    std::vector<TVELNamedObject*> items = list.Items();
    list.Clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it) list.Add(*it);
  };
  // Reversing twice turns "after what it names" into "before what it names". With v2 reading v1,
  // the list v1, v2 becomes v2, v1, is ordered to v1, v2 and ends as v2, v1. Two objects that do
  // not name each other are swapped twice and so keep their order.
  reverse(objects);
  std::vector<std::string> cycle = OrderByCodeDependencies(objects);
  reverse(objects);
  return cycle;
}

}  // namespace

void TDBRestructure::DropCodeObjectSteps(const TVELNamedObjectsBase& views, const TVELNamedObjectsBase& procedures) {
  TVELObjectRefs viewList, routineList;
  CollectForStep(views, TVELObjectType::View, viewList);
  CollectForStep(procedures, TVELObjectType::Procedure, routineList);
  const auto order = [&](TVELObjectRefs& objects) {
    // Changes the order of the list passed in. Members of a cycle stand at the front afterwards,
    // and the warning says that the server may meet them in an order it does not like.
    const std::vector<std::string> cycle = OrderDependentsFirst(objects);
    if (!cycle.empty())
      Log(TVELMessageKind::Warning, nullptr,
          "These objects name each other in a cycle and are dropped in model order: " + JoinStrings(cycle, ", ") +
              ".");
  };
  // The mirror of RunCodeObjectSteps: when no view calls a routine, routines go first, because
  // they may read views that are dropped after them.
  const bool viewCallsRoutine = std::any_of(viewList.begin(), viewList.end(), [&](TVELNamedObject* view) {
    return NamesAnyOf(*view, routineList);
  });
  if (!viewCallsRoutine) {
    for (auto [objects, caption] : {std::pair{&routineList, "DROPPROCEDURES"}, std::pair{&viewList, "DROPVIEWS"}}) {
      if (objects->Count() == 0) continue;
      // DropObjects is called directly and not through RunDropStep, whose sort by position would
      // undo this order.
      order(*objects);
      WriteStepTitle(StepCaption(caption));
      DropObjects(*objects);
    }
    return;
  }
  TVELObjectRefs both;
  for (TVELNamedObject* object : viewList) both.Add(object);
  for (TVELNamedObject* object : routineList) both.Add(object);
  // Views and routines share one list here, so a view that calls a function is dropped before the
  // function, and a function that reads a view before that view.
  order(both);
  WriteCodeObjectRuns(both, true);
}

void TDBRestructure::WriteCodeObjectRuns(const TVELObjectRefs& ordered, bool drop) {
  // Views and routines that read each other interleave: each run of one
  // kind gets its own step, in the order given.
  const std::vector<TVELNamedObject*>& items = ordered.Items();
  for (std::size_t start = 0; start < items.size();) {
    // The first object decides the kind of the run. The inner loop accepts that object at once, so
    // end moves on by at least one and the outer loop comes to an end.
    const bool isView = IsOfKind(items[start], TVELObjectType::View);
    TVELObjectRefs run;
    std::size_t end = start;
    for (; end < items.size() && IsOfKind(items[end], TVELObjectType::View) == isView; ++end) run.Add(items[end]);
    if (drop) {
      WriteStepTitle(StepCaption(isView ? "DROPVIEWS" : "DROPPROCEDURES"));
      DropObjects(run);
    } else {
      WriteStepTitle(StepCaption(isView ? "ADDVIEWS" : "ADDPROCEDURES"));
      AddObjects(run);
    }
    start = end;
  }
}

void TDBRestructure::DropObjects(const TVELNamedObjectsBase& list) {
  TVELObjectRefs objects;
  // A copy, for the same reason as in AddObjects: a drop can refill the list it is working from.
  CopyList(list, objects);
  for (TVELNamedObject* object : objects) DropObject(object);
}

void TDBRestructure::DropObject(TVELNamedObject* object) {
  auto* db = dynamic_cast<TVELDatabaseObject*>(object);
  // Selection is not tested here, in contrast to AddObject, so callers must pass only objects that
  // are really to go. An object already dropped in this run is skipped.
  if (db == nullptr || db->GenerationState == 1) return;
  if (RefuseUnnamed(db)) return;
  const std::string& description = ObjectTypePhysicalDescription(IsOfKind(db, TVELObjectType::Constraint)
                                                                     ? TVELObjectType::Constraint
                                                                     : db->ObjectType);
  try {
    // State 1 is set on success only. AddObjectComment also reads it from the old model: an object
    // dropped in the run no longer has its comment.
    if (RunKindStep(TKindStep::Drop, *db)) {
      Log(TVELMessageKind::Info, db, CapitalizeFirst(description) + " " + Quoted(db->GetDisplayName()) + " dropped.");
      db->GenerationState = 1;
    }
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, db,
        "Problem dropping " + description + " " + Quoted(db->GetDisplayName()) + ".\r\n" + e.Message());
  }
}

bool TDBRestructure::DropConstraintByKind(TVELConstraint& constraint) {
  // Keys dropped in the foreign key step are met again when their table's constraints are walked,
  // and end here at the latest.
  if (constraint.GenerationState == 1) return false;
  switch (constraint.Kind) {
    case TVELConstraintKind::Check: return DropCheckConstraint(constraint);
    case TVELConstraintKind::Unique: return DropUniqueConstraint(constraint);
    case TVELConstraintKind::PrimaryKey: return DropPKConstraint(constraint);
    case TVELConstraintKind::ForeignKey: return DropFKConstraint(constraint);
    case TVELConstraintKind::NotNull: return DropNotNullConstraint(constraint);
    case TVELConstraintKind::Default: return DropDefaultConstraint(constraint);
    default: return false;
  }
}

void TDBRestructure::DropObjectComment(TVELDatabaseObject* object, bool always) {
  if (object == nullptr) return;
  // A blank comment usually needs no statement. With always set, the drop is written even if the
  // model has no comment, for callers that know the database may hold one.
  if (!always && IsBlankText(object->Comment)) return;
  if (object->CommentState == 1) return;
  try {
    // Kinds without a drop for comments give false and keep their state. Nothing is logged on
    // success, as this is a detail of a larger step.
    if (RunKindStep(TKindStep::DropComment, *object)) object->CommentState = 1;
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, object,
        "Problem dropping comment for object " + Quoted(object->GetName()) + ". \r\n" + e.Message());
  }
}

void TDBRestructure::DropTableStep(TVELEntity& table) {
  // As in AddTable, the ordered list includes unselected tables.
  if (OnlySelected && !table.Selected) return;
  WriteStepTitle(StepCaption("DROPTABLE", &table));
  // Gives a driver the chance to write what has to precede the loss of the primary key. The base
  // does nothing.
  BeforeDropPrimaryKey(table);
  // Foreign keys dropped in their own step are state 1 by now and stay alone.
  // A key the server named itself goes with its table: a catalogue look-up
  // to drop it first would only lengthen the script.
  TVELObjectRefs constraints;
  for (TVELConstraint* c : table.GetAllConstraints()) {
    // True only for an unnamed primary key or check on a target with a look-up statement. Named
    // keys and keys of other kinds stay in the list and are dropped before the table.
    const bool lookUp =
        (c->Kind == TVELConstraintKind::PrimaryKey && DropsByLookUp(*c, Target().SQLDropUnnamedPKConstraint)) ||
        (c->Kind == TVELConstraintKind::Check && DropsByLookUp(*c, Target().SQLDropUnnamedCheckConstraint));
    if (!lookUp) constraints.Add(c);
  }
  // Constraints come before indexes, since a server can refuse to drop an index that a key still
  // uses.
  RunDropStep(constraints, TVELObjectType::Constraint, false, StepCaption("DROPCONSTRAINTS"));
  RunDropStep(table.Indexes, TVELObjectType::Index, false, StepCaption("DROPINDEXES"));
  TVELObjectRefs columns;
  CopyList(table.Attributes, columns);
  // Comments go while the column and the table still exist; after the drop of the table their
  // statements would name nothing.
  for (TVELNamedObject* column : columns) DropObjectComment(static_cast<TVELDatabaseObject*>(column), false);
  DropObjectComment(&table, false);
  DropObject(&table);
}

// Takes the model down in roughly the reverse of the create order. It always works in script mode,
// so it needs no connection and sends nothing to a server. The result tells whether errors were
// counted.
bool TDBRestructure::GenerateDropScript(TVELDataDictionary* model) {
  if (model == nullptr) throw EVELError("No data model to generate.");
  const TNameUseScope nameUses(model);
  StartRun(model, nullptr, true);
  Model->ResetGenerationFlags();
  WriteScriptHeader("Database drop script");
  WriteSectionTemplate("BEGINDROPDATABASESCRIPT");

  TVELObjectRefs list;
  // Takes the collector as a pointer to a member, so one helper serves all the plain kinds. It
  // reuses one list and clears it before each step.
  const auto dropStep = [&](void (TDBRestructure::*collect)(TVELObjectRefs&) const, TVELObjectType kind,
                            const char* captionKey) {
    list.Clear();
    (this->*collect)(list);
    if (list.Count() > 0) RunDropStep(list, kind, true, StepCaption(captionKey));
  };
  dropStep(&TDBRestructure::GetRulesToGenerate, TVELObjectType::Rule, "DROPRULES");
  dropStep(&TDBRestructure::GetTriggersToGenerate, TVELObjectType::Trigger, "DROPTRIGGERS");
  TVELObjectRefs views, procedures;
  GetViewsToGenerate(views);
  GetProceduresToGenerate(procedures);
  // Views and routines need an order between the two kinds, so they do not go through dropStep.
  // They leave before the tables they read.
  DropCodeObjectSteps(views, procedures);
  // All foreign keys go before the first table, so that tables referring to each other in a circle
  // can be dropped. The keys are then in state 1 and DropTableStep does not write them again.
  dropStep(&TDBRestructure::GetForeignKeysToGenerate, TVELObjectType::Constraint, "DROPFOREIGNKEYCONSTRAINTS");

  // Children before their parents: the creation order walked backwards.
  list.Clear();
  GetTablesInCreationOrder(list);
  for (int i = list.Count() - 1; i >= 0; --i) DropTableStep(*static_cast<TVELEntity*>(list.GetObject(i)));

  // Domains can go only when no column uses them any more, and sequences only when no default
  // draws on them, so both come after the tables.
  dropStep(&TDBRestructure::GetDomainsToGenerate, TVELObjectType::Domain, "DROPDOMAINS");
  dropStep(&TDBRestructure::GetSequencesToGenerate, TVELObjectType::Sequence, "DROPSEQUENCES");
  WriteSectionTemplate("ENDDROPDATABASESCRIPT");
  return ErrorCount == 0;
}

// ---- Script files ------------------------------------------------------------------

void SaveScriptToFile(const TStringList& script, const std::filesystem::path& fileName) {
  // An empty script still produces a file, so an older script under the same name does not stay
  // behind looking like the result of this run.
  if (script.empty()) {
    CreateEmptyFile(fileName);
    return;
  }
  SaveTextToFile(std::string(JoinLines(script, false)), fileName);
}

std::vector<std::pair<TVELConstraint*, std::string>> KeysRenamedWithTables(
    TVELDataDictionary& model, const std::vector<TDBRestructure::TRenamedTable>& renamed) {
  // Collects the keys and their new names without changing either; applying them is up to the
  // caller. The pointers belong to the model's relationships and are valid as long as those are.
  std::vector<std::pair<TVELConstraint*, std::string>> keys;
  // A target without a pattern for renamed keys gives an empty answer, as does a model without
  // settings.
  if (!model.DatabaseSettings || model.DatabaseSettings->renamedfkname.empty()) return keys;
  for (const TDBRestructure::TRenamedTable& rename : renamed) {
    // The table is sought by identifier, because its name is the very thing that changed. One no
    // longer in the model is passed over.
    auto* table = dynamic_cast<TVELEntity*>(model.FindByID(rename.ID));
    if (table == nullptr) continue;
    // Through the relationships: the table's key list would be rebuilt, and
    // the model's text with it.
    for (TVELNamedObject* object : model) {
      auto* relationship = dynamic_cast<TVELRelationship*>(object);
      // Only relationships in which the table is the child count, since the key belongs to the
      // child's side. One without a constraint object has no name to change.
      if (relationship == nullptr || relationship->GetChildEntity() != table || !relationship->FKConstraint) continue;
      TVELConstraint* key = relationship->FKConstraint.get();
      std::string name = model.DatabaseSettings->FKNameAfterTableRename(key->GetName(), rename.OldName, rename.NewName);
      // An empty result means that the name does not follow the table, and an unchanged one needs
      // no statement. Either way the key is left out, so each pair in the answer is a real change.
      if (!name.empty() && name != key->GetName()) keys.emplace_back(key, std::move(name));
    }
  }
  return keys;
}

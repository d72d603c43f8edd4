// A script's DROP statements and ALTER TABLE ... DROP clauses change the
// model in the order the script runs them: a column a later statement drops
// must not come back in the create script, nor a routine dropped and left
// out on purpose.
#include <algorithm>
#include <functional>

#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "dbaccess/zRoutineSignature.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// Names compare as the server compares them once bare names are folded:
// exactly where it folds them (the import folded them already), else
// without regard to case.
bool SameName(const TVELDataDictionary& model, std::string_view a, std::string_view b) {
  return model.DatabaseSettings->foldsunquotednamestolower ? a == b : SameText(a, b);
}

// The name the script gave a constraint, also where the target writes
// none for its kind: later statements of the script name it so.
std::string OwnName(const TVELConstraint& constraint) { return constraint.TVELDatabaseObject::GetName(); }

// The words after DROP that name the kind of object, and the kind's name in
// the log; an empty kind where the statement drops nothing the model holds.
struct TDropKind {
  std::string_view Words;
  std::string_view Shown;
};
// ApplyDrop branches on Shown as well as logging it, so a label changed here must change in its
// comparisons too. The order of the entries is free, since the entry with the most matching words
// is taken.
constexpr TDropKind kDropKinds[] = {
    {"TABLE", "Table"},         {"FOREIGN TABLE", "Table"},       {"VIEW", "View"},
    {"MATERIALIZED VIEW", "View"}, {"FUNCTION", "Procedure"},     {"PROCEDURE", "Procedure"},
    {"PROC", "Procedure"},      {"ROUTINE", "Procedure"},         {"AGGREGATE", "Procedure"},
    {"SEQUENCE", "Sequence"},   {"GENERATOR", "Sequence"},        {"INDEX", "Index"},
    {"DOMAIN", "Domain"},       {"TYPE", "Domain"},               {"TRIGGER", "Trigger"}};

}  // namespace

// Works name by name: finds the model objects a name means, then deletes them. Returns true if at
// least one name dropped something or drew a "not applied" warning, and false if the statement is
// no DROP of a listed kind, holds no name, or meets nothing in the model and gives no warning.
bool TVELSQLParser::ApplyDrop(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  // With the blanks gone, consecutive words sit at consecutive indexes, which the matching of
  // kinds below counts on.
  std::erase_if(tokens, [](const std::string& token) { return IsBlankToken(token); });
  if (tokens.size() < 3 || !SameText(tokens[0], "DROP")) return false;
  // The kind: the longest run of words that names one.
  const TDropKind* kind = nullptr;
  std::size_t at = 1;
  for (const TDropKind& candidate : kDropKinds) {
    TStringList words;
    SplitString(std::string(candidate.Words), words, " ");
    // At least one token must follow the kind's words, which also keeps tokens[1 + i] in range:
    // DROP MATERIALIZED VIEW v has 4 tokens for 2 words, so it passes, while the same without v
    // has 3 and is skipped.
    if (tokens.size() <= words.size() + 1) continue;
    bool same = true;
    for (std::size_t i = 0; i < words.size() && same; ++i) same = SameText(tokens[1 + i], words[i]);
    if (same && (kind == nullptr || 1 + words.size() > at)) {
      kind = &candidate;
      // Index of the first token behind the kind, 3 for DROP MATERIALIZED VIEW v.
      at = 1 + words.size();
    }
  }
  if (kind == nullptr) return false;
  // PostgreSQL writes CONCURRENTLY ahead of IF EXISTS, so it has to be stepped over first.
  if (at < tokens.size() && SameText(tokens[at], "CONCURRENTLY")) ++at;
  bool ifExists = false;
  if (at + 1 < tokens.size() && SameText(tokens[at], "IF") && SameText(tokens[at + 1], "EXISTS")) {
    at += 2;
    ifExists = true;
  }

  // The names, at the commas outside parentheses; a routine's argument list
  // stays with its name.
  struct TDropped {
    std::string Written;
    // Tells f() from a bare f: both leave Arguments empty, but the first asks for the routine
    // without arguments and the second for whichever routine has the name.
    bool WithArguments = false;
    std::string Arguments;
  };
  std::vector<TDropped> names;
  std::string onTable;
  // DROP FUNCTION a(int, numeric(10, 2)), b gives a with the arguments " int , numeric ( 10 , 2 )"
  // and then b. The outermost parentheses are left out, inner ones are kept, and a comma inside
  // them belongs to the arguments because the depth test comes before the comma test.
  int depth = 0;
  bool expectName = true;
  for (std::size_t i = at; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == "(") {
      if (depth++ == 0) {
        if (!names.empty()) names.back().WithArguments = true;
      } else if (!names.empty()) {
        names.back().Arguments += " (";
      }
      continue;
    }
    if (token == ")") {
      // The decrement happens inside the condition: the parenthesis that brings depth to 0 closes
      // the list and is not copied, and a stray one at depth 0 cannot make the count negative.
      if (depth > 0 && --depth > 0 && !names.empty()) names.back().Arguments += " )";
      continue;
    }
    if (depth > 0) {
      if (!names.empty()) names.back().Arguments += " " + ExpandStringRefs(token);
      continue;
    }
    if (token == ",") {
      expectName = true;
      continue;
    }
    // The table behind ON limits the search for indexes and triggers further down; the list of
    // names ends here.
    if (SameText(token, "ON") && i + 1 < tokens.size()) {
      onTable = tokens[i + 1];
      break;
    }
    if (SameText(token, "CASCADE") || SameText(token, "RESTRICT")) break;
    // A name is taken at the start and after a top-level comma; other words that follow a name are
    // passed over.
    if (expectName) {
      std::string name = token;
      if (const std::size_t paren = name.find('('); paren != std::string::npos) name.resize(paren);
      names.push_back({name});
      expectName = false;
    }
  }
  if (names.empty()) return false;

  const TBareNameFold fold = [this](std::string word) { return FoldBareName(std::move(word)); };
  bool applied = false;
  for (const TDropped& dropped : names) {
    const std::string& written = dropped.Written;
    std::string schema, name;
    SplitObjectName(written, schema, name);
    // An object of the default schema is kept without one.
    const std::string& defaultSchema = Model->DatabaseSettings->defaultschema;
    // A name written without a schema matches in whatever schema the object lies. With one, app.v
    // needs an object in app, while an object kept with an empty schema answers to the default
    // schema's name, say public.v where that is public.
    auto matches = [&](const TVELNamedObject& object, std::string_view objectSchema) {
      return SameName(*Model, object.GetName(), name) &&
             (schema.empty() || SameName(*Model, objectSchema, schema) ||
              (objectSchema.empty() && SameText(schema, defaultSchema)));
    };
    // Matches are gathered first and deleted after the searches, so the loops over the model and
    // the tables' lists don't run over containers that are changing.
    std::vector<TVELNamedObject*> found;
    const std::string_view shown = kind->Shown;
    if (shown == "Table") {
      if (TVELEntity* table = FindTable(NameOf(written)); table != nullptr && matches(*table, table->Schema))
        found.push_back(table);
    } else if (shown == "Index" || shown == "Trigger") {
      for (TVELNamedObject* object : *Model) {
        auto* table = dynamic_cast<TVELEntity*>(object);
        // Without ON the indexes or triggers of every table are compared. With ON, a table that
        // FindTable doesn't know leaves nothing to find, as no entity equals the null pointer.
        if (table == nullptr || (!onTable.empty() && FindTable(NameOf(onTable)) != table)) continue;
        if (shown == "Index") {
          for (int i = 0; i < table->Indexes.Count(); ++i)
            if (matches(*table->GetIndex(i), table->Schema)) found.push_back(table->GetIndex(i));
        } else {
          for (int i = 0; i < table->Triggers.Count(); ++i)
            if (matches(*table->GetTrigger(i), table->Schema)) found.push_back(table->GetTrigger(i));
        }
      }
    } else {
      for (TVELNamedObject* object : *Model) {
        auto* owned = dynamic_cast<TVELDatabaseObject*>(object);
        if (owned == nullptr || !matches(*owned, owned->Schema)) continue;
        // DROP TYPE reaches a domain, or a routine whose Code contains TYPE; DROP DOMAIN reaches
        // domains alone. FindTextFrom counts from 1, and 0 means not found.
        const bool kindFits =
            (shown == "View" && dynamic_cast<TVELView*>(object) != nullptr) ||
            (shown == "Procedure" && dynamic_cast<TVELProcedure*>(object) != nullptr) ||
            (shown == "Sequence" && dynamic_cast<TVELSequence*>(object) != nullptr) ||
            // A type the model has no kind for is kept as a routine that makes it.
            (shown == "Domain" && (dynamic_cast<TVELDomain*>(object) != nullptr ||
                                   (dynamic_cast<TVELProcedure*>(object) != nullptr && SameText(kind->Words, "TYPE") &&
                                    FindTextFrom("TYPE", static_cast<TVELProcedure*>(object)->Code, 1) != 0)));
        if (kindFits) found.push_back(object);
      }
    }
    if (shown == "Procedure") {
      // Routines of one name differ by their input arguments' types: the
      // statement names them, or the name alone names one routine (which a
      // CREATE OR REPLACE of the same arguments may have restated).
      auto signature = [&](const TVELNamedObject* object) {
        // The static_cast holds because the search for this kind put nothing but TVELProcedure
        // objects into found.
        return InputArgumentTypes(RoutineArgumentList(static_cast<const TVELProcedure*>(object)->Code),
                                  Model->DataTypes.get(), fold);
      };
      // Text for the warnings: arguments gathered as " int , text" are trimmed and shown as
      // FUNCTION f(int , text).
      const std::string statement =
          std::string(kind->Words) + " " + ExpandStringRefs(written) +
          (dropped.WithArguments ? "(" + std::string(TrimView(dropped.Arguments)) + ")" : std::string());
      if (dropped.WithArguments) {
        const std::vector<std::string> arguments = InputArgumentTypes(dropped.Arguments, Model->DataTypes.get(), fold);
        // The lists must agree in length and order: DROP FUNCTION f(int) leaves f(int, text) in
        // the model. This may empty found although routines of that name exist, which then counts
        // as no such routine.
        std::erase_if(found, [&](const TVELNamedObject* object) { return signature(object) != arguments; });
      } else if (found.size() > 1) {
        const std::vector<std::string> first = signature(found.front());
        // Two entries f(int) and f(int) count as one routine restated, and both go. f(int) beside
        // f(text) makes the bare name ambiguous, so neither is dropped and a warning says so.
        if (!std::all_of(found.begin(), found.end(),
                         [&](const TVELNamedObject* object) { return signature(object) == first; })) {
          AddMessage(nullptr, TVELMessageKind::Warning,
                     Fmt("not applied: DROP %s: the model holds %d routines of that name.", statement,
                         static_cast<int>(found.size())),
                     nullptr);
          // A warning settles this name, so the statement counts as handled even though the model
          // is unchanged; the other names still get their turn.
          applied = true;
          continue;
        }
      }
      // Without IF EXISTS the server refuses the statement, and so the whole
      // script: the model goes on without it, and says so.
      if (found.empty() && !ifExists && !OptionOff("RevEngProcedures")) {
        AddMessage(nullptr, TVELMessageKind::Warning,
                   Fmt("not applied: DROP %s: the model holds no such routine.", statement), nullptr);
        applied = true;
        continue;
      }
    }
    // For the other kinds a name that matches nothing passes silently and does not set applied, so
    // a DROP TABLE of an unknown table returns false.
    if (found.empty()) continue;
    for (TVELNamedObject* object : found) {
      // Copied before the deletion, because the log line is written when the object is already
      // gone.
      const std::string objectName = object->GetName();
      // Indexes and triggers sit in lists of their table and have to be deleted there; the
      // remaining kinds are deleted through the model.
      if (auto* index = dynamic_cast<TVELIndex*>(object)) {
        if (auto* table = dynamic_cast<TVELEntity*>(index->Owner)) table->Indexes.DeleteObject(index);
      } else if (auto* trigger = dynamic_cast<TVELTrigger*>(object)) {
        if (auto* table = dynamic_cast<TVELEntity*>(trigger->Owner)) table->Triggers.DeleteObject(trigger);
      } else {
        Model->DeleteObject(object);
      }
      // Reset right after each deletion, so that what names_ held before it is not used for the
      // next name's lookup.
      names_.reset();
      AddMessage(nullptr, TVELMessageKind::Info,
                 Fmt("%s \"%s\" dropped, as the script's DROP statement does.", std::string(shown), objectName),
                 nullptr);
    }
    applied = true;
  }
  // Counts the statement once, however many objects it dropped or warnings it gave.
  if (applied) ++objectsAdded_;
  return applied;
}

// Finds the routine that a definition in code replaces: same name, same schema and same input
// argument types. If the model holds f(int) and code declares f(text), the result is null, since
// that is another routine beside the first. The first match in model order is returned.
TVELProcedure* TVELSQLParser::FindRestatedRoutine(const std::string& nameToken, std::string_view code) const {
  std::string schema, name;
  SplitObjectName(nameToken, schema, name);
  name = ServerCaseName(nameToken, name);
  // A bare name belongs to the schema the script's search path has set, if there is one.
  if (schema.empty()) schema = searchPathSchema_;
  const TBareNameFold fold = [this](std::string word) { return FoldBareName(std::move(word)); };
  const std::vector<std::string> arguments =
      InputArgumentTypes(RoutineArgumentList(code), Model->DataTypes.get(), fold);
  for (TVELNamedObject* object : *Model) {
    auto* routine = dynamic_cast<TVELProcedure*>(object);
    // An empty schema and the default schema's name stand for each other in both directions: a
    // routine kept without a schema meets one written public.f, and one kept in public meets a
    // bare f, where public is the default.
    if (routine == nullptr || !SameName(*Model, routine->GetName(), name) ||
        !(SameName(*Model, routine->Schema, schema) ||
          (routine->Schema.empty() && SameText(schema, Model->DatabaseSettings->defaultschema)) ||
          (schema.empty() && SameText(routine->Schema, Model->DatabaseSettings->defaultschema))))
      continue;
    if (InputArgumentTypes(RoutineArgumentList(routine->Code), Model->DataTypes.get(), fold) == arguments)
      return routine;
  }
  return nullptr;
}

// Pairs each defined but unnamed primary key, unique, foreign key or check constraint with the
// name PostgreSQL would give it, so that a later DROP CONSTRAINT orders_pkey can be resolved. The
// names are returned, not written into the model. For other targets the list is empty.
std::vector<std::pair<std::string, TVELConstraint*>> TVELSQLParser::ServerNamedConstraints(TVELEntity& entity) const {
  std::vector<std::pair<std::string, TVELConstraint*>> named;
  if (!StartsWithText(Model->DatabaseSettings->DBID, "postgresql")) return named;
  const std::vector<TVELConstraint*> constraints = entity.GetAllConstraints();
  // The server numbers a name it finds in use; the table's own names are
  // the ones a script's later statements can meet.
  std::vector<std::string> taken;
  for (const TVELConstraint* item : constraints)
    if (!OwnName(*item).empty()) taken.push_back(OwnName(*item));
  // Indexes count too, because in PostgreSQL a unique or primary key constraint's index shares
  // their name space.
  for (const TVELIndex* index : entity.Indexes) taken.push_back(index->GetName());
  auto isTaken = [&taken](const std::string& name) { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
  // The order of the constraints matters: a name given to one is taken for those after it, so
  // another order could number them differently.
  for (TVELConstraint* item : constraints) {
    if (!OwnName(*item).empty() || !item->IsDefined()) continue;
    std::string columns, label;
    // Joins the column names with underscores: columns a and b give a_b, so PostgreSQL calls a
    // unique constraint over them on table orders orders_a_b_key. Entries that resolve to no
    // attribute are left out.
    auto columnsOf = [&](TVELAttributeIDs& ids) {
      for (int i = 0; i < ids.Count(); ++i)
        if (const TVELAttribute* column = ids.GetAttribute(i))
          columns += (columns.empty() ? "" : "_") + column->GetName();
    };
    switch (item->Kind) {
      // A primary key's name carries no columns: orders_pkey, however many columns the key has.
      case TVELConstraintKind::PrimaryKey: label = "pkey"; break;
      case TVELConstraintKind::Unique: label = "key"; columnsOf(item->GetAttributeIDs()); break;
      case TVELConstraintKind::ForeignKey: label = "fkey"; columnsOf(item->GetAttributeIDs()); break;
      case TVELConstraintKind::Check: {
        label = "check";
        // A check takes the name of its column when it reads that one alone.
        if (const auto* column = dynamic_cast<const TVELAttribute*>(item->Owner)) {
          columns = column->GetName();
        } else {
          TVELAttributeIDs read;
          read.Entity = &entity;
          // On table orders, CHECK (price > 0) becomes orders_price_check, whereas a check that
          // reads two columns leaves columns empty and becomes orders_check.
          if (item->GetAttributesInExpression(item->Value, read) && read.Count() == 1) columnsOf(read);
        }
        break;
      }
      // This continues the loop over the constraints, so other kinds get no name and take none
      // from the pool.
      default: continue;
    }
    std::string name = FreeServerObjectName(entity.GetName(), columns, label, isTaken);
    // Has to stay ahead of the next line, which moves the string out of name.
    taken.push_back(name);
    named.emplace_back(std::move(name), item);
  }
  return named;
}

// Names the script wrote win over derived ones, which are tried last. The name must not be empty,
// as it would equal the own name of an unnamed constraint; DropFromTable returns before calling
// with an empty one.
TVELConstraint* TVELSQLParser::FindConstraint(TVELEntity& entity, const std::string& name) {
  auto same = [&](const std::string& a, const std::string& b) { return SameName(*Model, a, b); };
  if (entity.PKConstraint != nullptr && same(OwnName(*entity.PKConstraint), name)) return entity.PKConstraint.get();
  for (TVELConstraint* item : entity.GetAllConstraints())
    if (same(OwnName(*item), name)) return item;
  for (const auto& [serverName, item] : ServerNamedConstraints(entity))
    if (same(serverName, name)) return item;
  return nullptr;
}

// Tells a clause that removes a column, constraint, key or index from one that changes something
// else about the table, so DROP COLUMN c gives true and DROP PARTITION p gives false.
bool TVELSQLParser::DropsModelledPart(TTokenView clause) {
  const int drop = NextNonBlankAfter(-1, clause);
  if (!TokenIs(clause, drop, "DROP")) return false;
  const int what = NextNonBlankAfter(drop, clause);
  if (what < 0) return false;
  for (std::string_view word : {"DEFAULT", "PARTITION", "SYSTEM", "PERIOD", "EXPRESSION", "IDENTITY", "ROW"})
    if (TokenIs(clause, what, word)) return false;
  return true;
}

// Expects a clause that opens with DROP. The primary key is tried first, then a constraint or
// index by name, and what is left is read as a column, since the word COLUMN may be missing.
void TVELSQLParser::DropFromTable(TVELEntity& entity, TTokenView clause) {
  const int drop = NextNonBlankAfter(-1, clause);
  int what = NextNonBlankAfter(drop, clause);
  const bool ifExists = FindToken("EXISTS", 0, clause) >= 0;
  auto nameAfter = [&](int at) {
    // Two non-blank tokens on from IF lies the name, past EXISTS. A clause that ends too early
    // gives an empty name, on which the callers return without a change.
    if (TokenIs(clause, at, "IF")) at = NonBlankAfter(at, 2, clause);
    return at < 0 ? std::string() : NameOf(clause[at]);
  };
  auto log = [&](std::string_view shown, const std::string& name) {
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("%s \"%s.%s\" dropped, as the script's ALTER TABLE does.", std::string(shown), entity.GetName(), name),
               nullptr);
  };
  auto same = [&](const std::string& a, const std::string& b) { return SameName(*Model, a, b); };

  if (TokenIs(clause, what, "PRIMARY")) {
    // The key's columns are copied into a list of their own first, since each removal changes the
    // key. The columns themselves stay in the table.
    std::vector<TVELAttribute*> key;
    entity.GetPKAttributes(key);
    for (TVELAttribute* column : key) entity.RemoveFromPrimaryKey(*column);
    log("Primary key", "");
    return;
  }
  const bool constraint = TokenIs(clause, what, "CONSTRAINT") || TokenIs(clause, what, "CHECK") ||
                          TokenIs(clause, what, "FOREIGN") || TokenIs(clause, what, "INDEX") ||
                          TokenIs(clause, what, "KEY") || TokenIs(clause, what, "UNIQUE");
  if (constraint) {
    // FOREIGN KEY and UNIQUE KEY are two words, so one more step is needed: in DROP FOREIGN KEY
    // fk, what moves from FOREIGN to KEY and the name is read behind it. After CONSTRAINT the
    // name, or IF EXISTS, follows at once.
    if (TokenIs(clause, what, "FOREIGN") || TokenIs(clause, what, "UNIQUE")) what = NextNonBlankAfter(what, clause);
    const std::string name = nameAfter(NextNonBlankAfter(what, clause));
    if (name.empty()) return;
    // Constraints are looked up before indexes, also for DROP INDEX, so a name that both carry
    // removes the constraint.
    if (TVELConstraint* item = FindConstraint(entity, name)) {
      // The key is emptied column by column, while the PKConstraint object stays with the entity.
      if (item == entity.PKConstraint.get()) {
        std::vector<TVELAttribute*> key;
        entity.GetPKAttributes(key);
        for (TVELAttribute* column : key) entity.RemoveFromPrimaryKey(*column);
        log("Primary key", name);
        return;
      }
      // A foreign key's constraint belongs to its relationship, so the relationship is what gets
      // deleted. The pairs go first, from the front until none is left, so that no columns are
      // tied to it by then.
      if (auto* relationship = dynamic_cast<TVELRelationship*>(item->Owner)) {
        // The key goes, its columns stay: the server keeps them.
        while (relationship->PairCount() > 0) relationship->Pairs.DeleteObject(relationship->GetPair(0));
        Model->DeleteObject(relationship);
      } else if (item->Owner == &entity) {
        entity.TableConstraints.DeleteObject(item);
      } else if (auto* column = dynamic_cast<TVELAttribute*>(item->Owner);
                 column != nullptr && item->Kind == TVELConstraintKind::Check) {
        // The check is a part of its column rather than an entry in a list, so its text and name
        // template are blanked instead of the object being deleted.
        column->SetCheckConstraint("");
        column->CheckConstraint->SetNameTemplate("");
      } else {
        AddMessage(nullptr, TVELMessageKind::Warning,
                   Fmt("not applied: ALTER TABLE \"%s\" DROP CONSTRAINT %s: it is a constraint of a column.",
                       entity.GetName(), name),
                   nullptr);
        return;
      }
      names_.reset();
      log("Constraint", name);
      return;
    }
    for (int i = 0; i < entity.Indexes.Count(); ++i)
      if (same(entity.GetIndex(i)->GetName(), name)) {
        // Returning straight after the deletion spares the loop from going on over a list whose
        // positions have shifted.
        entity.Indexes.DeleteObject(entity.GetIndex(i));
        log("Index", name);
        return;
      }
    if (!ifExists)
      AddMessage(nullptr, TVELMessageKind::Warning,
               Fmt("not applied: ALTER TABLE \"%s\" DROP %s: the model holds no such constraint.", entity.GetName(), name),
               nullptr);
    return;
  }
  // COLUMN is optional: DROP COLUMN c and DROP c both end with what on the name.
  if (TokenIs(clause, what, "COLUMN")) what = NextNonBlankAfter(what, clause);
  const std::string name = nameAfter(what);
  if (name.empty()) return;
  for (int i = 0; i < entity.Attributes.Count(); ++i) {
    TVELAttribute* column = entity.GetAttribute(i);
    if (!same(column->GetName(), name)) continue;
    // The server drops the indexes that read the column along with it.
    std::vector<TVELIndex*> indexes;
    entity.GetIndexesUsingAttribute(*column, indexes);
    // Deleted before the column, so no index is left reading an attribute that is gone. They were
    // collected into a separate vector because each deletion shortens entity.Indexes.
    for (TVELIndex* index : indexes) entity.Indexes.DeleteObject(index);
    entity.Attributes.DeleteObject(column);
    names_.reset();
    log("Column", name);
    return;
  }
  if (!ifExists)
    AddMessage(nullptr, TVELMessageKind::Warning,
             Fmt("not applied: ALTER TABLE \"%s\" DROP COLUMN %s: the table has no such column.", entity.GetName(), name),
             nullptr);
}

// Only notes the ownership; KeepSequenceOwners puts it into the model later. Returns false, with
// nothing noted, for OWNED BY NONE, for another form of the statement, and where the sequence or
// the column is not in the model.
bool TVELSQLParser::KeepSequenceOwner(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  std::erase_if(tokens, [](const std::string& token) { return IsBlankToken(token); });
  // ALTER SEQUENCE [IF EXISTS] s OWNED BY t.c
  std::size_t at = 2;
  if (at + 1 < tokens.size() && SameText(tokens[at], "IF")) at += 2;
  // For ALTER SEQUENCE s OWNED BY t.c, at is 2 and the owner is token 5 of 6, so the bound just
  // holds. The first two words are not checked here; the caller has to pass an ALTER SEQUENCE.
  if (at + 3 >= tokens.size() || !SameText(tokens[at + 1], "OWNED") || !SameText(tokens[at + 2], "BY")) return false;
  const std::string owner = ExpandStringRefs(tokens[at + 3]);
  if (SameText(owner, "NONE")) return false;
  std::string schema, sequenceName;
  SplitObjectName(tokens[at], schema, sequenceName);
  if (schema.empty()) schema = searchPathSchema_;
  TVELSequence* sequence = Model->FindSequence(schema.empty() ? sequenceName : schema + "." + sequenceName);
  // The column is the last part of t.c (or s.t.c); the table the rest.
  const std::size_t dot = owner.rfind('.');
  // app.orders.id splits at its last dot into table app.orders and column id. An owner without a
  // dot names no table, and the method then returns false.
  TVELEntity* table = dot == std::string::npos ? nullptr : FindTable(NameOf(owner.substr(0, dot)));
  std::string columnSchema, columnName;
  if (dot != std::string::npos) SplitObjectName(owner.substr(dot + 1), columnSchema, columnName);
  auto* column = table == nullptr ? nullptr : dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(columnName));
  if (sequence == nullptr || column == nullptr) return false;
  // Whether the column numbers itself by the sequence is known once the
  // script has given it its default (pg_dump does so later).
  sequenceOwners_.push_back({sequence->ID, table->ID, column->ID});
  ++objectsAdded_;
  return true;
}

// Has to run after the script's column defaults are in the model, since the choice below rests on
// column->SequenceID. Afterwards the notes are cleared, so a second call does nothing.
void TVELSQLParser::KeepSequenceOwners() {
  for (const TSequenceOwner& owner : sequenceOwners_) {
    auto* sequence = dynamic_cast<TVELSequence*>(Model->FindByID(owner.Sequence));
    auto* table = dynamic_cast<TVELEntity*>(Model->FindByID(owner.Table));
    TVELAttribute* column = nullptr;
    if (table != nullptr)
      for (TVELAttribute* candidate : table->Attributes)
        if (candidate->ID == owner.Column) column = candidate;
    // A column is found only through its table, so a non-null column also means a non-null table,
    // which the code below relies on.
    if (sequence == nullptr || column == nullptr) continue;
    if (column->SequenceID == sequence->ID) {
      // The create road writes the ownership after the table that numbers
      // itself by the sequence.
      sequence->ExtraProps.SetValue("ep_ownedby", "1");
    } else {
      const TVELDatabaseSettings& settings = *Model->DatabaseSettings;
      // A sequence the column does not number itself by gets its ownership as plain DDL in the
      // table's end script. For sequence s in schema app and column id that is ALTER SEQUENCE
      // app.s OWNED BY %tablename%.id; plus whatever quoting the names need. The table's name
      // stays a placeholder in the stored text.
      const std::string statement =
          "ALTER SEQUENCE " +
          (sequence->Schema.empty() ? std::string() : settings.QuoteDDLName(sequence->Schema) + ".") +
          settings.QuoteDDLName(sequence->GetName()) + " OWNED BY %tablename%." +
          settings.QuoteDDLName(column->GetName()) + ";";
      // The same ownership stated twice in a script is added once; further statements go on a new
      // line.
      if (table->EndTableScript.find(statement) == std::string::npos)
        table->EndTableScript += (table->EndTableScript.empty() ? "" : "\r\n") + statement;
    }
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("Sequence \"%s\" is owned by column \"%s.%s\".", sequence->GetName(), table->GetName(),
                   column->GetName()),
               nullptr);
  }
  sequenceOwners_.clear();
}

// For ALTER INDEX parent ATTACH PARTITION child, removes child from the partition that holds it,
// be it an index, the primary key or a table constraint. The first match ends the search; without
// one the result is false and the model is unchanged.
bool TVELSQLParser::AttachIndexPartition(const std::string& text) {
  TStringList tokens;
  SplitTokens(text, tokens);
  std::erase_if(tokens, [](const std::string& token) { return IsBlankToken(token); });
  std::size_t at = 2;
  if (at + 1 < tokens.size() && SameText(tokens[at], "IF")) at += 2;
  if (at + 3 >= tokens.size() || !SameText(tokens[at + 1], "ATTACH") || !SameText(tokens[at + 2], "PARTITION"))
    return false;
  std::string parentSchema, parentName, schema, name;
  SplitObjectName(tokens[at], parentSchema, parentName);
  SplitObjectName(tokens[at + 3], schema, name);
  const std::string& defaultSchema = Model->DatabaseSettings->defaultschema;
  // Compares the child's schema. The parent's name appears in the log alone, so the parent need
  // not be in the model.
  auto inSchema = [&](const TVELEntity& table) {
    return schema.empty() || SameName(*Model, table.Schema, schema) ||
           (table.Schema.empty() && SameText(schema, defaultSchema));
  };
  // Reports with the name from the statement, because the object has been deleted by then, and
  // returns true so that it can serve as the return value.
  auto copied = [&](std::string_view what, const TVELEntity& table) {
    AddMessage(nullptr, TVELMessageKind::Info,
               Fmt("%s \"%s\" of partition \"%s\" is the server's copy of \"%s\", made with the partition.",
                   std::string(what), name, table.GetName(), parentName),
               nullptr);
    ++objectsAdded_;
    return true;
  };
  for (TVELNamedObject* object : *Model) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    // Tables not marked as partitions are passed over, so an index of the same name on an ordinary
    // table stays.
    if (table == nullptr || table->ExtraProps.GetValue("ep_partitionof").empty() || !inSchema(*table)) continue;
    for (int i = 0; i < table->Indexes.Count(); ++i)
      if (SameName(*Model, table->GetIndex(i)->GetName(), name)) {
        table->Indexes.DeleteObject(table->GetIndex(i));
        return copied("Index", *table);
      }
    if (table->PKConstraint != nullptr && SameName(*Model, table->PKConstraint->GetName(), name)) {
      std::vector<TVELAttribute*> key;
      table->GetPKAttributes(key);
      for (TVELAttribute* column : key) table->RemoveFromPrimaryKey(*column);
      // Taking the columns out leaves the PKConstraint object in place, so its name has to be
      // cleared separately.
      table->PKConstraint->SetName("");
      return copied("Primary key", *table);
    }
    for (int i = 0; i < table->TableConstraints.Count(); ++i)
      if (SameName(*Model, table->GetTableConstraint(i)->GetName(), name)) {
        table->TableConstraints.DeleteObject(table->GetTableConstraint(i));
        return copied("Constraint", *table);
      }
  }
  return false;
}

// Recognises EXCLUDE with or without CONSTRAINT name in front of it. On true the element has been
// warned about and marked as applied; on false it is left as it was.
bool TVELSQLParser::WarnExcludeConstraint(const TVELEntity& table, TTokenView element) {
  int at = NextNonBlankAfter(-1, element);
  std::string name;
  if (TokenIs(element, at, "CONSTRAINT")) {
    const int nameAt = NextNonBlankAfter(at, element);
    if (nameAt < 0) return false;
    name = NameOf(element[static_cast<std::size_t>(nameAt)]);
    at = NextNonBlankAfter(nameAt, element);
  }
  if (!TokenIs(element, at, "EXCLUDE")) return false;
  AddMessage(nullptr, TVELMessageKind::Warning,
             Fmt("not imported: EXCLUDE constraint%s of table \"%s\": the model has no exclusion constraints.",
                 name.empty() ? std::string() : " \"" + name + "\"", table.GetName()),
             nullptr);
  MarkApplied(element);
  return true;
}

// first and second are compared exactly, so they must arrive in upper case. True means a warning
// was given. CREATE SCHEMA is marked as applied but still returns false, because whether it
// deserves a warning is not known until WarnEmptySchemas runs.
bool TVELSQLParser::WarnUnmodelledObject(const std::string& text, const std::string& first, const std::string& second) {
  if (first == "CREATE" && second == "SCHEMA") {
    TStringList tokens;
    SplitTokens(text, tokens);
    std::erase_if(tokens, [](const std::string& token) { return IsBlankToken(token); });
    std::size_t at = 2;
    // IF NOT EXISTS is three words: in CREATE SCHEMA IF NOT EXISTS app, at goes from 2 to 5, the
    // index of app.
    if (at + 2 < tokens.size() && SameText(tokens[at], "IF")) at += 3;
    // CREATE SCHEMA AUTHORIZATION writes no schema name, so there is none to remember.
    if (at < tokens.size() && !SameText(tokens[at], "AUTHORIZATION")) {
      std::string schema, name;
      SplitObjectName(tokens[at], schema, name);
      createdSchemas_.push_back(name);
    }
    // Its objects take the schema; one left empty is named at the end.
    MarkStatementApplied();
    return false;
  }
  std::string what;
  if (first == "CREATE" && (second == "POLICY" || second == "PUBLICATION" || second == "CAST")) {
    what = LowerCase(second);
  } else if (first == "ALTER" && second == "TABLE" && FindTextFrom("ROW LEVEL SECURITY", text, 1) != 0 &&
             (Model == nullptr || !StartsWithText(Model->DatabaseSettings->DBID, "postgresql"))) {
    // Reached where the target is not PostgreSQL; for PostgreSQL the statement gets no warning
    // here and the method returns false. A null Model is treated as another target, and being
    // tested first it is not dereferenced.
    what = "row-level security";
  } else {
    return false;
  }
  // The statement's opening names the object: up to its first line's end,
  // at most a line's length.
  std::string shown = ExpandStringRefs(TrimView(text));
  if (const std::size_t end = shown.find_first_of("\r\n"); end != std::string::npos) shown.resize(end);
  // 117 characters and three dots make exactly 120; an opening of 120 or fewer stays whole.
  if (shown.size() > 120) shown = shown.substr(0, 117) + "...";
  AddMessage(nullptr, TVELMessageKind::Warning,
             Fmt("not imported: %s (%s): the model has no place for it.", what, shown), nullptr);
  ++objectsAdded_;
  return true;
}

// Looks at the model as it stands when called, so it belongs after the last statement: a schema
// whose objects were all dropped again counts as empty.
void TVELSQLParser::WarnEmptySchemas() {
  for (const std::string& schema : createdSchemas_) {
    // Objects of the default schema may be kept with an empty Schema, so the search below could
    // miss them and report that schema wrongly.
    if (SameText(schema, Model->DatabaseSettings->defaultschema)) continue;
    bool holds = false;
    for (TVELNamedObject* object : *Model) {
      const auto* owned = dynamic_cast<const TVELDatabaseObject*>(object);
      if (owned != nullptr && SameName(*Model, owned->Schema, schema)) {
        holds = true;
        break;
      }
    }
    if (!holds)
      AddMessage(nullptr, TVELMessageKind::Warning,
                 Fmt("Schema \"%s\" holds no object the model keeps: the create script does not make it.", schema),
                 nullptr);
  }
  createdSchemas_.clear();
}

/*
 * Brings a freshly imported model into the form the rest of the program works with. FinishImport
 * runs the main passes in order: primary key order, removal of unwanted key indexes, then code,
 * data types and defaults, and last the model's own settling. Apart from that chain,
 * ApplyGenerationDirectives resolves conditional sections in the SQL texts, and
 * StoreCatalogueNames takes the quotes off names. The remaining functions record single facts,
 * such as a schema comment, a cluster index or row security, as code or as statements in a table's
 * end script. All of them change the model in place.
 */
#include "dbaccess/zImportFixups.h"

#include <algorithm>
#include <initializer_list>

#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// Bits of TSLDatatypes::GetCapabilities.
constexpr uint32_t kTakesLength = 1;
constexpr uint32_t kTakesPrecision = 2;

// The first header keyword found decides; its word is replaced only when the
// object-name part names the object. Procedures may glue their parameter
// list to the name, which stays in the code.
std::string ReplaceHeader(std::string_view code, std::initializer_list<std::string_view> keywords,
                          std::string_view objectName, std::string_view placeholder, bool parameterList,
                          bool keepBareNames = false) {
  // GetWordAfterKeyword gives 0 when the keyword is absent, otherwise the word's position counted
  // from 1. Any doubt, such as no keyword, no word or another object's name, returns the code
  // unchanged.
  std::string word;
  std::size_t after = 0;
  for (std::string_view keyword : keywords) {
    after = GetWordAfterKeyword(code, keyword, word);
    if (after != 0) break;
  }
  if (after == 0 || word.empty()) return std::string(code);
  std::string first, second, name;
  SplitQualifiedName(word, first, second, name, true, true);
  // Counts the characters of the word to overwrite. For "AddTax(rate" the name is cut to "AddTax"
  // for the comparison and the count becomes 6, so "(rate" and what follows stay in the code. The
  // whole qualified word before the parenthesis is replaced, a schema prefix included.
  std::size_t replaced = word.size();
  if (parameterList) {
    const std::size_t paren = name.find('(');
    if (paren != std::string::npos && paren >= 1) {
      name.resize(paren);
      const std::size_t wordParen = word.find('(');
      if (wordParen != std::string::npos) replaced = wordParen;
    }
  }
  if (!SameText(name, objectName)) return std::string(code);
  // On an engine that keeps the statement's text, a name written without
  // delimiters is written so again (while it needs none).
  const bool bare = word.find_first_of("\"`[") == std::string::npos;
  const std::size_t at = after - 1;
  std::string result(code.substr(0, at));
  // The insertion goes behind the opening percent sign: "%triggername%" becomes
  // "%quotedifneededtriggername%". Placeholders passed in must therefore begin with that sign.
  result += bare && keepBareNames ? std::string(placeholder).insert(1, "quotedifneeded") : std::string(placeholder);
  result += code.substr(at + replaced);
  return result;
}

// The code with CR LF between its lines and (unless keepLineEnds) no blanks
// ending them, its literals and bodies as they were read.
std::string CleanCode(std::string_view code, std::string_view terminator, bool keepLineEnds) {
  const std::string joined = CodeLinesToCRLF(TrimView(code), !keepLineEnds);
  std::string text(TrimView(joined));
  // One terminator is removed, and the text is not trimmed again: with ";" the code "END;;"
  // becomes "END;". An empty terminator leaves the end as it is, which callers use to keep it.
  if (!terminator.empty() && EndsWithText(text, terminator)) text.resize(text.size() - terminator.size());
  return text;
}

// Length and precision the list's type cannot take are dropped; a type the
// list does not know keeps both.
void FitToTypeList(TVELDataType& dataType, const TSLDatatypes* types) {
  // Without a type list nothing is changed. The record stays that of the type found here, as only
  // length and precision are set below.
  const TDefRec* type = types != nullptr ? types->FindListName(dataType.DataType) : nullptr;
  if (type == nullptr) return;
  const uint32_t capabilities = TSLDatatypes::RecordCapabilities(*type);
  if (dataType.Length != "0" && (capabilities & kTakesLength) == 0) dataType.SetLength("0");
  if (dataType.Precision != 0 && (capabilities & kTakesPrecision) == 0) dataType.SetPrecision(0);
}

// The entities are gathered into a separate list before the first call, so the callback works on
// each entity without holding an iterator of the model itself.
template <class F>
void ForEachEntityByID(const TVELDataDictionary& model, F&& f) {
  TVELObjectRefs entities;
  model.GetEntities(entities);
  for (TVELNamedObject* object : entities) f(*static_cast<TVELEntity*>(object));
}

// A target that ends a block with a line of its own (BLOCKTERMINATOR,
// SQL*Plus's "/") instead of the statement terminator reads the terminator
// at the block's end as part of the block: PL/SQL's final "END;" needs its
// semicolon. Such code keeps it wherever the create template writes the
// block's own end after the code rather than the terminator.
bool CodeKeepsTerminator(const TVELDatabaseSettings& settings, std::string_view templ, std::string_view placeholder) {
  // With no block terminator, or one equal to the statement terminator, the template supplies the
  // end itself and the code gives its own up. Otherwise the text right behind the placeholder
  // decides: "%triggercode%%terminator%" means strip, "%triggercode%" followed by a line break and
  // "/" means keep. A template without the placeholder also means strip.
  if (IsBlankText(settings.BLOCKTERMINATOR) || settings.BLOCKTERMINATOR == settings.TERMINATOR) return false;
  const std::size_t at = templ.find(placeholder);
  return at != std::string_view::npos && !StartsWithText(templ.substr(at + placeholder.size()), "%terminator%");
}

}  // namespace

void FixImportedEntities(TVELDataDictionary& model) {
  ForEachEntityByID(model, [](TVELEntity& entity) {
    entity.KeepDeclaredPKOrder();
    entity.SyncPKAttributeOrder();
  });
}

void RemoveKeyIndexes(TVELDataDictionary& model, const TVELSettingsList& options) {
  // An option must be exactly "0" for its indexes to be deleted; any other value keeps them. The
  // three are independent of each other.
  const bool pk = options.GetValue("RevEngIndexesOnPK") == "0";
  const bool fk = options.GetValue("RevEngIndexesOnFK") == "0";
  const bool ak = options.GetValue("RevEngIndexesOnAK") == "0";
  ForEachEntityByID(model, [&](TVELEntity& entity) {
    if (pk) DeletePKIndexes(entity);
    if (fk) DeleteFKIndexes(entity);
    if (ak) DeleteAKIndexes(entity);
  });
}

std::string ReplaceTriggerHeader(const TVELTrigger& trigger, std::string_view code, bool keepBareNames) {
  return ReplaceHeader(code, {"CREATE TRIGGER ", "CREATE OR REPLACE TRIGGER "}, trigger.GetName(),
                       "%triggername%", false, keepBareNames);
}

std::string ReplaceViewHeader(const TVELView& view, std::string_view code, bool keepBareNames) {
  return ReplaceHeader(code, {"CREATE VIEW ", "CREATE OR REPLACE VIEW "}, view.GetName(), "%viewname%", false,
                       keepBareNames);
}

// Unlike triggers and views, a routine is passed no keepBareNames, so its header gets the plain
// "%procname%" even where the name was written without delimiters.
std::string ReplaceProcedureHeader(const TVELProcedure& procedure, std::string_view code) {
  return ReplaceHeader(code,
                       {"CREATE PROCEDURE ", "CREATE FUNCTION ", "CREATE OR REPLACE PROCEDURE ",
                        "CREATE OR REPLACE FUNCTION "},
                       procedure.GetName(), "%procname%", true);
}

void FixImportedCode(TVELDataDictionary& model, const TVELSettingsList& options, bool keepLineEnds) {
  const TVELDatabaseSettings& settings = *model.DatabaseSettings;
  // A terminator of one character is stripped as it stands, and an empty one strips nothing. For
  // anything longer the text looked for at the end of the code is "GO".
  const std::string terminator = settings.TERMINATOR.size() < 2 ? settings.TERMINATOR : std::string("GO");
  const bool replaceNames = options.GetValue("DoNotReplaceNamesByParams") != "1";

  TVELObjectRefs codeObjects;
  model.GetCodeObjects(codeObjects);
  for (TVELNamedObject* object : codeObjects) {
    auto* codeObject = static_cast<TVELCodeObject*>(object);
    // The kind of code object picks the create template to ask. A code object of another kind gets
    // false, so its terminator is stripped.
    const bool keepTerminator =
        dynamic_cast<TVELTrigger*>(codeObject) != nullptr
            ? CodeKeepsTerminator(settings, settings.SQLCreateTrigger, "%triggercode%")
        : dynamic_cast<TVELProcedure*>(codeObject) != nullptr
            ? CodeKeepsTerminator(settings, settings.SQLCreateProcedure, "%proccode%")
        : dynamic_cast<TVELView*>(codeObject) != nullptr
            ? CodeKeepsTerminator(settings, settings.SQLCreateView, "%viewcode%")
            : false;
    // Cleaning comes before the header replacement, which then works on trimmed code. The empty
    // view tells CleanCode to leave the terminator.
    std::string code = CleanCode(codeObject->Code, keepTerminator ? std::string_view() : terminator, keepLineEnds);
    if (replaceNames) {
      if (auto* trigger = dynamic_cast<TVELTrigger*>(codeObject))
        code = ReplaceTriggerHeader(*trigger, code, settings.keepscodetext);
      else if (auto* view = dynamic_cast<TVELView*>(codeObject))
        code = ReplaceViewHeader(*view, code, settings.keepscodetext);
      else if (auto* procedure = dynamic_cast<TVELProcedure*>(codeObject))
        code = ReplaceProcedureHeader(*procedure, code);
    }
    codeObject->Code = code;
  }

  model.ConvertDataTypes("");

  // Read after ConvertDataTypes, so the lengths and precisions below are fitted to the types that
  // the conversion left.
  const TSLDatatypes* types = model.DataTypes.get();
  TVELObjectRefs domains;
  model.GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    auto* domain = static_cast<TVELDomain*>(object);
    FitToTypeList(*domain->DataType, types);
  }
  const std::string quote = settings.QUOTE;
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELAttribute* attribute : entity->Attributes) {
      FitToTypeList(*attribute->DataType, types);
      // A default is kept as the SQL text it was read as, quotes and all;
      // only a reader's bare blanks are made a literal.
      const std::string& value = attribute->GetDefaultValue();
      // With an apostrophe as QUOTE, a default of two blanks is stored as those blanks between
      // apostrophes. An empty default means none and stays empty.
      if (!value.empty() && value.find_first_not_of(' ') == std::string::npos)
        attribute->SetDefaultValue(quote + value + quote);
    }
  }
}

void ApplyGenerationDirectives(TVELDataDictionary& model, std::string_view definedNames) {
  TStringList names;
  // The names come as one list parted by semicolons, such as "A;B", and the same list decides
  // every section below.
  SplitString(definedNames, names, ";");
  auto resolve = [&](auto& text) { text = ApplyConditionalSections(text, names); };
  // For values reached by property name rather than as a field; reading and writing go through the
  // object's own property access.
  auto resolveProperty = [&](TVELNamedObject& object, std::string_view property) {
    object.SetPropertyValue(property, ApplyConditionalSections(object.GetPropertyValue(property), names));
  };

  for (int i = model.Count() - 1; i >= 0; --i) {
    TVELNamedObject* object = model.GetObject(i);
    // Triggers are not handled here: their code is resolved below, with the entity that holds
    // them.
    if (dynamic_cast<TVELView*>(object) != nullptr || dynamic_cast<TVELProcedure*>(object) != nullptr ||
        dynamic_cast<TVELRule*>(object) != nullptr) {
      resolve(static_cast<TVELCodeObject*>(object)->Code);
      continue;
    }
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    resolve(entity->BeginTableScript);
    resolve(entity->EndTableScript);
    resolve(entity->TableOptions);
    for (TVELAttribute* attribute : entity->Attributes) {
      for (std::string_view property : {"CheckConstraint", "Characterset", "Collate", "DefaultValue"})
        resolveProperty(*attribute, property);
      attribute->SetAttributeOptions(ApplyConditionalSections(attribute->GetAttributeOptions(), names));
      // An unmade constraint has no options to resolve.
      for (TVELColumnConstraint* c :
           {&attribute->NotNullConstraint, &attribute->DefaultConstraint, &attribute->CheckConstraint})
        if (TVELConstraint* made = c->Existing()) resolve(made->Options);
    }
    for (TVELNamedObject* child : entity->TableConstraints) {
      auto* constraint = static_cast<TVELConstraint*>(child);
      resolve(constraint->Options);
      // The value is resolved for check constraints alone; the other kinds have just their options
      // processed.
      if (constraint->Kind == TVELConstraintKind::Check) resolve(constraint->Value);
    }
    for (TVELIndex* index : entity->Indexes) resolve(index->IndexOptions);
    for (int t = entity->Triggers.Count() - 1; t >= 0; --t)
      resolve(entity->Triggers.GetItem(t)->Code);
    // Foreign key options are reached from the child entity, because the outer loop passes
    // relationship objects by.
    TVELObjectRefs relationships;
    CollectRelationshipsToChild(entity->ID, model, relationships);
    for (TVELNamedObject* relationship : relationships)
      resolve(static_cast<TVELRelationship*>(relationship)->FKConstraint->Options);
  }
}

namespace {

// The length test keeps a name that is a single quote character from counting as both its opening
// and closing quote.
bool NameInQuotes(std::string_view name) { return name.size() >= 2 && name.front() == '"' && name.back() == '"'; }

// Accepts null, since callers hand over constraints that may not have been made. Name and template
// are tested separately, so one can be in quotes and the other not; text without enclosing quotes
// is left alone.
void StoreCatalogueName(TVELNamedObject* object) {
  if (object == nullptr) return;
  if (NameInQuotes(object->Name)) object->SetName(NameAsStored(object->Name));
  if (const std::string nameTemplate = object->NameTemplate; NameInQuotes(nameTemplate))
    object->SetNameTemplate(NameAsStored(nameTemplate));
}

}  // namespace

// Handles the objects from index `from` on, so an import into a filled model can leave the earlier
// ones untouched. A negative index counts as 0, and one at or past the end does nothing.
void StoreCatalogueNames(TVELDataDictionary& model, int from) {
  for (int i = std::max(from, 0); i < model.Count(); ++i) {
    TVELNamedObject* object = model.GetObject(i);
    StoreCatalogueName(object);
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      StoreCatalogueName(entity->PKConstraint.get());
      for (TVELAttribute* attribute : entity->Attributes) {
        // Column names come as the model keeps them: a blank at an end
        // could not reach here otherwise (a name set loses it).
        StoreCatalogueName(attribute->NotNullConstraint.Existing());
        StoreCatalogueName(attribute->DefaultConstraint.Existing());
        StoreCatalogueName(attribute->CheckConstraint.Existing());
      }
      for (TVELIndex* index : entity->Indexes) StoreCatalogueName(index);
      for (TVELTrigger* trigger : entity->Triggers) StoreCatalogueName(trigger);
      for (int c = 0; c < entity->TableConstraints.Count(); ++c) StoreCatalogueName(entity->GetTableConstraint(c));
    } else if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) {
      StoreCatalogueName(relationship->FKConstraint.get());
    } else if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
      StoreCatalogueName(domain->CheckCon.get());
      StoreCatalogueName(domain->DefaultCon.get());
    }
  }
}

// Keeps one comment routine per schema: it is recognised by what its code does, not by its name,
// so a renamed one is still found and its code overwritten. Otherwise a routine is added, named
// "sales_comment" for the schema "sales".
TVELProcedure* KeepSchemaComment(TVELDataDictionary& model, const std::string& schema, const std::string& code) {
  TVELObjectRefs routines;
  model.GetProcedures(routines);
  for (TVELNamedObject* object : routines) {
    auto* routine = static_cast<TVELProcedure*>(object);
    if (SameText(routine->Schema, schema) && CodeSetsSchemaComment(routine->Code)) {
      routine->Code = code;
      return routine;
    }
  }
  auto* routine = model.AddObject<TVELProcedure>(true);
  routine->SetName(schema + "_comment");
  routine->Schema = schema;
  routine->Code = code;
  return routine;
}

void AppendEndTableStatement(TVELEntity& table, const std::string& statement) {
  // Makes repeated calls harmless. The test is for the text anywhere in the script, so a statement
  // contained in a longer one also counts as present.
  if (table.EndTableScript.find(statement) != std::string::npos) return;
  table.EndTableScript += (table.EndTableScript.empty() ? "" : "\r\n") + statement;
}

// False means just that no index name was given. An index in the table's list is flagged, its name
// compared with case; for any other name the clustering is kept as a statement in the end script.
bool KeepClusterIndex(TVELEntity& table, const std::string& indexName) {
  if (indexName.empty()) return false;
  for (TVELIndex* index : table.Indexes)
    if (index->GetName() == indexName) {
      index->ExtraProps.SetValue("ep_clustered", "1");
      return true;
    }
  const auto* model = dynamic_cast<const TVELDataDictionary*>(table.Owner);
  // A table whose owner is not a data dictionary has no settings to quote by, so the name goes in
  // as given.
  const std::string quoted = model != nullptr ? model->DatabaseSettings->QuoteDDLName(indexName) : indexName;
  AppendEndTableStatement(table, "ALTER TABLE %tablename% CLUSTER ON " + quoted + ";");
  return true;
}

// Switches one statement in the end script on or off. The mode is part of the statement, so
// "enable" and "force" are kept independently, and asking twice for the same state changes
// nothing.
void KeepRowSecurity(TVELEntity& table, std::string_view mode, bool on) {
  const std::string statement = "ALTER TABLE %tablename% " + UpperCase(mode) + " ROW LEVEL SECURITY;";
  std::string& script = table.EndTableScript;
  std::size_t at = script.find(statement);
  if (on) {
    if (at == std::string::npos) script += (script.empty() ? "" : "\r\n") + statement;
    return;
  }
  if (at == std::string::npos) return;
  std::size_t end = at + statement.size();
  // One line break goes with the statement, so no empty line stays behind: the one after it if
  // present, else the one before. From lines A, S, B removing S leaves A and B; from A, S it
  // leaves A without a trailing break. The test for 2 keeps the unsigned position from wrapping.
  if (script.compare(end, 2, "\r\n") == 0)
    end += 2;
  else if (at >= 2 && script.compare(at - 2, 2, "\r\n") == 0)
    at -= 2;
  script.erase(at, end - at);
}

void FinishImport(TVELDataDictionary& model, const TVELSettingsList& options, bool keepCodeLineEnds) {
  // Settling comes last because it has to see the final keys, indexes, code and types; changes
  // made to the model after it are not covered.
  FixImportedEntities(model);
  RemoveKeyIndexes(model, options);
  FixImportedCode(model, options, keepCodeLineEnds);
  // The model ends as the project reader would make it of its own text,
  // without writing and reading that text (a third of a large catalogue
  // import's time, and most of a large script import's peak memory).
  model.SettleAsRead();
}

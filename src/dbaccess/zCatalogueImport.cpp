// The catalogue import: the driver supplies one statement per kind of
// catalogue fact (GetRevEngSQL) with fixed RE_* result columns, and this base
// turns each row into model objects the same way for every driver. Drivers
// whose catalogue needs more than one statement override the reader of
// that kind.
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zImportFixups.h"
#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"

namespace {

// Copies the trimmed view into a string of its own, so the result may outlive the field text it
// came from.
std::string TrimmedText(std::string_view text) { return std::string(TrimView(text)); }

// The platform's right trim: blanks and control characters.
std::string TrimmedRight(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

// An empty schema gives the bare name: "" and "Orders" give "Orders", while "dbo" and "Orders"
// give "dbo.Orders". The readers compare this form with SelectedObjects, pass it to NameAccepted
// and look tables up by it, so it has to be built the same way everywhere.
std::string QualifiedName(const std::string& schema, const std::string& name) {
  return schema.empty() ? name : schema + "." + name;
}

std::string Column(const TDBQuery& query, std::string_view name) { return query.FieldAsStringByName(name); }

// A column that is there and not NULL.
bool HasValue(const TDBQuery& query, std::string_view name) {
  // A column missing from the result set gives a null field here, so a driver may leave out an
  // RE_* column without breaking the callers that ask first.
  const TDBField* field = query.FieldByName(name);
  return field != nullptr && !IsVariantNull(field->Value);
}

// Missing or NULL give the default.
int32_t IntColumn(const TDBQuery& query, std::string_view name, int32_t absent) {
  // Zero counts as a value: a row whose RE_SEED is 0 keeps 0, and the caller's default of 1
  // applies when the column is missing or NULL.
  const TDBField* field = query.FieldByName(name);
  if (field == nullptr || IsVariantNull(field->Value)) return absent;
  return static_cast<int32_t>(field->Value.AsInteger());
}

bool FlagColumn(const TDBQuery& query, std::string_view name) { return IsAffirmativeText(Column(query, name)); }

// Catalogues write defaults and checks in one pair of parentheses ("((1))"
// for the value (1)); a pair that does not enclose the whole text stays.
std::string WithoutOuterParens(const std::string& text) { return StripEnclosingParens(text); }

// A code text as the catalogue keeps it: one leading tab less per line, no
// blanks at line ends.
std::string NormalisedBody(std::string_view body) { return TrimLinesRight(RemoveLeadingTabs(body)); }

// The statement text with "%%" as one percent sign and, when given, each
// "%schemaobject" and "%s" as an SQL literal of the schema and table name.
// Quotes the statement already has around a placeholder give way to the
// literal's, so a name can neither end the literal nor change the statement.
std::string FillCatalogueStatement(std::string_view statement, const std::string* schema, const std::string* table) {
  static constexpr std::string_view kSchema = "%schemaobject";
  std::string out;
  out.reserve(statement.size() + 32);
  auto putLiteral = [&](std::size_t& i, std::size_t length, const std::string& value) {
    std::size_t end = i + length;
    // Quotes are swallowed when they stand directly on both sides of the placeholder. For '%s' and
    // the table T, the opening quote is already in out and is popped, the closing one is skipped
    // through end, and the literal 'T' brings its own pair, so the result is 'T' and not ''T''.
    if (!out.empty() && out.back() == '\'' && end < statement.size() && statement[end] == '\'') {
      out.pop_back();
      ++end;
    }
    out += QuoteSQLString(value);
    // The caller's index moves past the placeholder, and past the closing quote if that was
    // swallowed, which is why i is taken by reference.
    i = end;
  };
  for (std::size_t i = 0; i < statement.size();) {
    const std::string_view rest = statement.substr(i);
    // This test has to come before the one for "%s", as "%schemaobject" begins with the same two
    // characters and would otherwise turn into the table name followed by "chemaobject".
    if (schema != nullptr && rest.starts_with(kSchema)) {
      putLiteral(i, kSchema.size(), *schema);
    } else if (rest.starts_with("%%")) {
      // Both percent signs are consumed in one step, so "%%s" gives the text "%s" and no table
      // name is put there.
      out += '%';
      i += 2;
    } else if (table != nullptr && rest.starts_with("%s")) {
      putLiteral(i, 2, *table);
    } else {
      out += statement[i++];
    }
  }
  return out;
}

// For statements that belong to no single table: "%%" becomes "%", and "%s" or "%schemaobject"
// would stay in the text unfilled.
std::string ModelStatement(std::string_view statement) { return FillCatalogueStatement(statement, nullptr, nullptr); }

// Gives null when the object's root owner is not a model, so a caller has to check the result
// before using it.
TVELDataDictionary* ModelOf(const TVELObject* object) {
  return dynamic_cast<TVELDataDictionary*>(GetRootOwner(object));
}

// A code object of the model by qualified name without delimiters, any
// case (the folded form, as SameText compares), found through an index that
// the reader keeps up to date. Where the catalogue gives names as they are
// kept (exact), two names that differ only in case are two objects.
template <class T>
class TCodeObjectIndex {
public:
  TCodeObjectIndex(const TVELDataDictionary& model, bool exact) : exact_(exact) {
    // Objects already in the model are indexed too, not just those the reader adds later. Where
    // two names have the same key, try_emplace keeps the first one.
    for (TVELNamedObject* object : model)
      if (auto* typed = dynamic_cast<T*>(object)) byName_.try_emplace(Key(typed->GetNonQuotedQualifiedName()), typed);
  }
  T* Find(const std::string& qualifiedName) const {
    const auto it = byName_.find(Key(qualifiedName));
    return it == byName_.end() ? nullptr : it->second;
  }
  // A reader has to call this for an object it creates, or the next row of the same name would not
  // find it and would make a second object. A key that is already there keeps its old object.
  void Add(const std::string& qualifiedName, T* object) { byName_.try_emplace(Key(qualifiedName), object); }

private:
  // Find, Add and the constructor all build their keys here, so the three cannot disagree. With
  // exact set, "dbo.Items" and "dbo.items" are two keys; without it, both fold to one.
  std::string Key(const std::string& name) const { return exact_ ? name : FoldedText(name); }
  bool exact_;
  std::unordered_map<std::string, T*> byName_;
};

}  // namespace

// ---------------------------------------------------------------- helpers

std::unique_ptr<TDBQuery> TDBConnection::OpenCatalogue(const std::string& statement) {
  std::unique_ptr<TDBQuery> query = CreateQuery();
  if (!query) throw NoLiveDatabaseError();
  query->Close();
  if (TStringList* sql = query->GetSQL()) *sql = SplitLines(statement);
  query->Open();
  return query;
}

// The schema and name are copied into locals because FillCatalogueStatement takes pointers to
// strings, and these have to live until it returns.
std::string TDBConnection::PrepareTableSQL(std::string_view statement, const TVELEntity& entity) const {
  const std::string schema = entity.Schema;
  const std::string name = entity.GetName();
  return FillCatalogueStatement(statement, &schema, &name);
}

// The query kind is not used here; the statement alone decides what is read. ReadTableRows opens
// its per-table queries through this method.
std::unique_ptr<TDBQuery> TDBConnection::OpenTableCatalogue(TRevEngQueryKind, const TVELEntity& entity,
                                                           const std::string& statement) {
  return OpenCatalogue(PrepareTableSQL(statement, entity));
}

// Warns about kinds of object that the database holds but the import leaves out. An empty
// statement means there is nothing to ask. Failures are logged as a warning and do not go through
// LogImportError, so they cannot mark the import as aborted.
void TDBConnection::NameUnreadKinds() {
  const std::string statement = UnreadKindsStatement();
  if (statement.empty()) return;
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(statement);
    // The columns are read by position: the kind, its count, then the names joined with ", ". A
    // result with fewer than three columns is passed over without a message.
    if (query->Fields().size() < 3) return;
    for (; !query->Eof(); query->Next()) {
      const std::string kind = CapitalizeFirst(query->FieldAsString(query->Fields()[0].get()));
      const std::string count = TrimmedText(query->FieldAsString(query->Fields()[1].get()));
      const std::string names = query->FieldAsString(query->Fields()[2].get());
      if (count.empty() || count == "0") continue;
      // The statement may list fewer names than it counts. With the names "a, b" and the count 5,
      // one separator means two names, and as 2 is less than 5 an ellipsis follows the list. A
      // count that is not a number makes stoul throw, which ends in the warning below.
      const bool more = static_cast<std::size_t>(CountOccurrences(names, ", ") + 1) < std::stoul(count);
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("%s not imported: %s (%s%s); the import does not read them.", kind, count, names, more ? ", …" : ""));
    }
  } catch (const std::exception& e) {
    // The objects themselves were read: what goes unnamed is said so.
    Log(TVELMessageKind::Warning, nullptr,
        std::string("The kinds of object the import does not read could not be counted: ") + e.what());
  }
}

// Call this from inside a catch block only: the bare throw passes on the exception being handled,
// and without one the program would terminate.
void TDBConnection::LogImportError(const std::string& text, const std::exception& error) {
  // Once the import is marked as aborted, a further error is rethrown before anything is logged,
  // so the enclosing handlers that call this again pass it on without repeating the message.
  if (importAborted_) throw;
  importAborted_ = !ContinueOnError;
  // Appended, never read as a format: a "%" in a server message stays.
  Log(TVELMessageKind::Error, nullptr, text + error.what());
}

// Returns the target's own spelling of the type and not the catalogue's. With the codes
// "BTREE;HASH", the text "hash" gives "HASH". A type the target does not list gives an empty
// string.
std::string TDBConnection::TargetIndexType(std::string_view text) const {
  if (text.empty()) return {};
  TStringList codes;
  SplitString(Settings.idxtypecodes, codes, ";");
  for (const std::string& code : codes)
    if (!code.empty() && SameText(code, text)) return code;
  return {};
}

// Accepts the spellings with a blank and with an underscore, in any case. Whatever is not
// recognised, such as "NO ACTION" or an empty text, becomes None.
TVELReferentialAction TDBConnection::ReferentialRuleCode(std::string_view text) {
  if (SameText(text, "CASCADE")) return TVELReferentialAction::Cascade;
  if (SameText(text, "SET NULL") || SameText(text, "SET_NULL")) return TVELReferentialAction::SetNull;
  if (SameText(text, "RESTRICT")) return TVELReferentialAction::Restrict;
  if (SameText(text, "SET DEFAULT") || SameText(text, "SET_DEFAULT")) return TVELReferentialAction::SetDefault;
  return TVELReferentialAction::None;
}

// ---------------------------------------------------------------- the run

bool TDBConnection::ReverseEngineer(TVELDataDictionary* model) {
  if (DBID().empty()) throw EVELError("Please set DBID first before calling this procedure.");
  if (model == nullptr) return false;
  // State from an earlier run is dropped here. An abort flag left set would make the first error
  // of this run throw, and an old parser would still hold names indexed from another model.
  importAborted_ = false;
  typeParser_.reset();
  // Taken before the hook and the readers add anything, so StoreCatalogueNames is told where the
  // objects of this run begin in a model that already had some.
  const int firstObject = model->Count();
  BeforeReverseEngineer();
  Log(TVELMessageKind::Info, nullptr, "Reverse engineer/import " + Settings.dbmsname + " database.");
  const TVELDateTime now = ClockNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", now.Year, now.Month, now.Day, now.Hour, now.Minute);
  Log(TVELMessageKind::Info, nullptr, std::string("Date/time: ") + stamp);

  // Domains come before tables, which take a domain of their type's name;
  // relationships come last, as they only join tables already read.
  if (ImportOptionOn("RevEngRules")) RevEngRules(model);
  if (ImportOptionOn("RevEngSequences")) RevEngSequences(model);
  // Domains and tables are read whatever the import options say; the other kinds here each have an
  // option of their own.
  RevEngDomains(model);
  RevEngTables(model);
  if (ImportOptionOn("RevEngTriggers")) RevEngTriggers(model);
  if (ImportOptionOn("RevEngProcedures")) RevEngProcedures(model);
  if (ImportOptionOn("RevEngViews")) RevEngViews(model);
  if (ImportOptionOn("RevEngRelationships")) RevEngRelationships(model);
  NameUnreadKinds();
  AfterReverseEngineer();
  // Only now: the readers find tables and columns by the catalogue's text.
  if (CatalogueGivesNamesAsText()) StoreCatalogueNames(*model, firstObject);

  // Only now: relationships were resolved with the schema names.
  if (!Settings.enableschemas) model->ClearSchemaNames();
  // Runs after the schema names may have been cleared, so it sees the names the model will keep.
  FinishImport(*model, ImportOptions, KeepsCodeLineEnds());
  return true;
}

// ---------------------------------------------------------------- tables

TVELRelationship* TDBConnection::AddImportedRelationship(TVELDataDictionary* model, const TVELEntity& parent,
                                                        const TVELEntity& child, std::string_view name) {
  // Gives the relationship its two ends and its name, which the foreign key constraint shares. The
  // delete and update rules and the column pairs are left to the caller.
  auto* relationship = model->AddObject<TVELRelationship>(true);
  relationship->SetParentObjectID(parent.ID);
  relationship->SetChildObjectID(child.ID);
  relationship->FKConstraint->SetNameTemplate(name);
  relationship->SetNameTemplate(name);
  return relationship;
}

// An alternative to RevEngTables that takes the names from GetTableNames instead of a catalogue
// statement. The caller's readParts fills each accepted table. A failure in one table is logged
// and the loop goes on with the next, unless LogImportError rethrows; the table stays in the model
// with what was read.
void TDBConnection::RevEngNamedTables(TVELDataDictionary* model,
                                     const std::function<void(TVELEntity*, const std::string&)>& readParts,
                                     const std::function<bool(const std::string&)>& readable) {
  TStringList names;
  try {
    GetTableNames(names, false);
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving tables.", e);
    return;
  }
  std::unordered_set<std::string> selected;
  // Folding both sides makes the selection ignore case. An empty SelectedObjects selects nothing,
  // so no table is read.
  for (const std::string& name : SelectedObjects) selected.insert(FoldedText(name));
  for (const std::string& name : names) {
    if (!selected.contains(FoldedText(name))) continue;
    // An empty readable function accepts every selected name.
    if (readable && !readable(name)) continue;
    // Created before the try block, so the handler below can ask the entity for its name.
    auto* entity = model->AddObject<TVELEntity>(true);
    try {
      entity->SetName(name);
      Log(TVELMessageKind::Info, entity, Fmt("Adding table \"%s\".", entity->GetName()));
      DoObjectAdded(entity);
      readParts(entity, name);
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving table \"%s\".", entity->GetName()), e);
    }
  }
}

void TDBConnection::RevEngTables(TVELDataDictionary* model) {
  const std::string sql = GetRevEngSQL(rqTables);
  if (sql.empty()) return;
  std::unordered_set<std::string> selected;
  // The entries are compared with schema-qualified names further down: a table Orders in the
  // schema dbo is taken for "dbo.Orders" or "DBO.orders", but not for "Orders" alone.
  for (const std::string& name : SelectedObjects) selected.insert(FoldedText(name));
  try {
    // The statement runs as GetRevEngSQL returns it, without the "%%" step that the domain and
    // relationship readers take, so a percent sign in it has to be written once.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(sql);
    for (; !query->Eof(); query->Next()) {
      const std::string name = Column(*query, "RE_TABLENAME");
      const std::string schema = TrimmedText(Column(*query, "RE_SCHEMANAME"));
      const std::string qualified = QualifiedName(schema, name);
      if (!selected.contains(FoldedText(qualified)) || !NameAccepted(qualified)) continue;
      // Declared outside the inner try so that its handler can name the table. It is still null if
      // creating the object failed, and the handler then uses the name from the row.
      TVELEntity* entity = nullptr;
      try {
        entity = model->AddObject<TVELEntity>(true);
        entity->SetName(name);
        entity->Schema = schema;
        if (query->FieldByName("RE_COMMENT") != nullptr) entity->Comment = Column(*query, "RE_COMMENT");
        Log(TVELMessageKind::Info, entity, Fmt("Adding table \"%s\".", entity->GetName()));
        DoObjectAdded(entity);
        // Columns have to come first: the primary key, unique constraint and index readers look up
        // their columns by name in the entity, and would find none before this call.
        RevEngColumns(entity);
        RevEngPrimaryKey(entity);
        if (ImportOptionOn("RevEngCheckConstraints")) RevEngCheckConstraints(entity);
        if (ImportOptionOn("RevEngUniqueConstraints")) RevEngUniqueConstraints(entity);
        if (ImportOptionOn("RevEngIndexes")) RevEngIndexes(entity);
        if (ImportOptionOn("RevEngTriggers")) RevEngTableTriggers(entity);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving table \"%s\". ", entity ? entity->GetName() : name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving tables. ", e);
  }
}

// The shared loop of the per-table readers. A driver that returns no statement for a kind skips
// that kind without an error. The error text needs one "%s", which takes the table's name. An
// exception that leaves readRow ends the reading of this kind for this table, and the rows read so
// far stay.
void TDBConnection::ReadTableRows(TRevEngQueryKind kind, TVELEntity* entity, std::string_view errorText,
                                  const std::function<void(TDBQuery&)>& readRow) {
  const std::string sql = GetRevEngSQL(kind);
  if (sql.empty()) return;
  try {
    const std::unique_ptr<TDBQuery> query = OpenTableCatalogue(kind, *entity, sql);
    for (; !query->Eof(); query->Next()) readRow(*query);
  } catch (const std::exception& e) {
    LogImportError(FormatArgs(errorText, {TFmtArg(entity->GetName())}), e);
  }
}

void TDBConnection::RevEngColumns(TVELEntity* entity) {
  ReadTableRows(rqColumns, entity, "Error while retrieving columns for table \"%s\".", [&](TDBQuery& query) {
    AddColumnFromRow(entity, query);
  });
}

TVELAttribute* TDBConnection::AddColumnFromRow(TVELEntity* entity, TDBQuery& query) {
  // Added before anything is read, so a column whose row fails half way still stands in the table
  // and the method always has an attribute to return.
  auto* attribute = entity->AddChild<TVELAttribute>(true);
  try {
    const std::string name = Column(query, "RE_COLUMNNAME");
    const std::string typeName = Column(query, "RE_DATATYPE");
    // The length in characters wins over the plain length when the row has both: RE_CHAR_LENGTH 50
    // beside RE_LENGTH 100 gives 50. A NULL RE_CHAR_LENGTH falls back to RE_LENGTH.
    const std::string length =
        HasValue(query, "RE_CHAR_LENGTH") ? Column(query, "RE_CHAR_LENGTH") : Column(query, "RE_LENGTH");
    const int32_t precision = IntColumn(query, "RE_PRECISION", 0);
    const std::string scale = Column(query, "RE_SCALE");
    bool required = FlagColumn(query, "RE_REQUIRED");
    // A driver may report the opposite flag instead. When RE_NOTREQUIRED has a value it overrides
    // RE_REQUIRED: an affirmative one makes the column nullable, another value makes it required.
    if (HasValue(query, "RE_NOTREQUIRED")) required = !FlagColumn(query, "RE_NOTREQUIRED");
    const std::string defaultValue = WithoutOuterParens(Column(query, "RE_DEFAULTVALUE"));
    const bool computed = FlagColumn(query, "RE_ISCOMPUTED");
    const int32_t seed = IntColumn(query, "RE_SEED", 1);
    const int32_t increment = IntColumn(query, "RE_INCREMENT", 1);
    const bool autoNumber = FlagColumn(query, "RE_AUTONUMBER");
    const std::string scriptType = Column(query, "RE_SCRIPTDATATYPE");

    attribute->SetName(name);
    attribute->SetNotNull(required);
    // The constraint's name is taken only when the attribute really is NOT NULL after the call
    // above, so a nullable column gets no constraint name from the row.
    if (attribute->IsNotNull()) attribute->NotNullConstraint->SetNameTemplate(Column(query, "RE_NULLCONNAME"));
    attribute->SetDefaultValue(TrimmedRight(defaultValue));
    // Asks for the stored text, not the row's: a default made up of blanks is empty after
    // trimming, and then its constraint name is not taken over.
    if (!attribute->GetDefaultValue().empty())
      attribute->DefaultConstraint->SetNameTemplate(Column(query, "RE_DEFAULTCONNAME"));
    attribute->Comment = Column(query, "RE_COMMENT");
    attribute->Collate = Column(query, "RE_COLLATION");
    attribute->SetAttributeOptions(Column(query, "RE_COLUMNOPTIONS"));
    attribute->DataType->SetCharacterSet(Column(query, "RE_CHARACTERSET"));
    // A full script type takes precedence: the type name, length, precision and scale read above
    // are then not used, as the text is parsed instead.
    if (!scriptType.empty()) {
      SetDataTypeFromScript(attribute, scriptType);
      // A script type rarely says it numbers itself; the row's flag does.
      if (autoNumber) {
        attribute->DataType->SetSeed(seed);
        attribute->DataType->SetIncrement(increment);
        attribute->DataType->SetAutoNumber(true);
      }
    } else {
      SetDataType(attribute, typeName, length, precision, scale, autoNumber, seed, increment);
    }
    // Comes after the type and default are set, because ReadComputedColumn gets just the attribute
    // and not the row.
    if (computed) ReadComputedColumn(attribute);
    Log(TVELMessageKind::Info, attribute, Fmt("Adding column \"%s.%s\".", entity->GetName(), attribute->GetName()));
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving column \"%s.%s\".", entity->GetName(), attribute->GetName()), e);
  }
  return attribute;
}

// Works on a column or a domain and does nothing for another kind of object. Seed and increment
// are stored only for a type that numbers itself.
void TDBConnection::SetDataType(TVELDatabaseObject* object, std::string_view typeName, std::string_view length,
                                int32_t precision, std::string_view, bool autoNumber, int32_t seed,
                                int32_t increment) {
  TVELDataType* dataType = nullptr;
  if (auto* attribute = dynamic_cast<TVELAttribute*>(object)) {
    const TVELDataDictionary* model = ModelOf(attribute);
    // A type name that matches a domain of the model links the column to that domain instead of
    // naming a type. This depends on RevEngDomains having run before the tables; otherwise the
    // domain's name would be stored as a plain data type.
    TVELDomain* domain = model != nullptr ? model->FindDomainByName(typeName) : nullptr;
    if (domain != nullptr)
      attribute->SetDomainID(domain->ID);
    else
      attribute->DataType->SetDataType(typeName);
    dataType = attribute->DataType.get();
  } else if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
    domain->DataType->SetDataType(typeName);
    dataType = domain->DataType.get();
  } else {
    return;
  }
  // Applies to a column linked to a domain as well: its own data type still receives the row's
  // length and precision.
  dataType->SetLength(length);
  dataType->SetPrecision(precision);
  if (autoNumber) {
    dataType->SetSeed(seed);
    dataType->SetIncrement(increment);
    dataType->SetAutoNumber(true);
  }
}

void TDBConnection::SetDataTypeFromScript(TVELDatabaseObject* object, std::string_view typeText) {
  auto* attribute = dynamic_cast<TVELAttribute*>(object);
  auto* domain = dynamic_cast<TVELDomain*>(object);
  if (attribute == nullptr && domain == nullptr) return;
  // One parser for the whole import: it indexes the model's names as the
  // model grows, which a parser per column would redo every time.
  if (!typeParser_) typeParser_ = std::make_unique<TVELSQLParser>();
  TVELSQLParser& parser = *typeParser_;
  // Set on each call, since the parser outlives the call and has to resolve names in the model
  // that owns this object.
  parser.Model = ModelOf(object);
  // The table still holds the literals of the previous column or domain. It is emptied before
  // ExtractLiterals fills it with those of this text.
  parser.StringsTable.clear();
  // Literals go into the parser's strings table before the text is cut at
  // blanks, so "set('Deleted Scenes')" keeps its item whole.
  TStringList tokens;
  SplitTokens(ExtractLiterals(typeText, "'", parser.StringsTable), tokens);
  // Starting from -1 finds the first token that is not blank. A text with no such token gives a
  // negative index, and the object's type is then left as it was.
  const int start = NextNonBlankAfter(-1, tokens);
  if (start < 0) return;
  parser.ParseDataType(start, attribute, tokens, domain);
}

void TDBConnection::RevEngPrimaryKey(TVELEntity* entity) {
  // Cleared before the rows are read, so a table without a primary key keeps no name for one.
  entity->PKConstraint->SetNameTemplate("");
  // One row stands for one key column, and the columns join the key in row order, so the driver's
  // statement has to return them in the order of the key. The name is set again with each row.
  ReadTableRows(rqPrimaryKey, entity, "Error while retrieving primary key for table \"%s\".", [&](TDBQuery& query) {
    entity->PKConstraint->SetNameTemplate(Column(query, "RE_CONNAME"));
    // A column name that the entity does not have is skipped without a message; the rest of the
    // key is still read.
    if (TVELNamedObject* column = entity->Attributes.FindByName(Column(query, "RE_COLUMNNAME")))
      entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
  });
}

void TDBConnection::RevEngCheckConstraints(TVELEntity* entity) {
  // RevEngTables tests the same option, but the test here also covers a call made directly to this
  // method.
  if (!ImportOptionOn("RevEngCheckConstraints")) return;
  ReadTableRows(rqCheckConstraints, entity, "Error while retrieving check table constraints for table \"%s\".",
                [&](TDBQuery& query) {
                  // Unlike the unique constraints, rows are not joined by name: each row makes a
                  // check of its own, so the statement has to give the whole condition in one row.
                  TVELConstraint* check =
                      entity->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
                  check->SetNameTemplate(Column(query, "RE_CONNAME"));
                  check->Value = WithoutOuterParens(Column(query, "RE_CONSTRAINT"));
                  check->Comment = Column(query, "RE_COMMENT");
                });
}

void TDBConnection::RevEngUniqueConstraints(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngUniqueConstraints")) return;
  ReadTableRows(rqUniqueConstraints, entity, "Error while retrieving unique table constraints for table \"%s\".",
                [&](TDBQuery& query) {
                  const std::string name = Column(query, "RE_CONNAME");
                  // Rows of the same name build one constraint: (UQ_1, A) creates it with the
                  // column A, and (UQ_1, B) finds it by name and adds B. This works because the
                  // name is set before the next row is read.
                  auto* unique = dynamic_cast<TVELConstraint*>(entity->TableConstraints.FindByName(name));
                  if (unique == nullptr)
                    unique = entity->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
                  unique->SetNameTemplate(name);
                  // DEFERRABLE and the like, where the target's rows give them.
                  unique->Options = Column(query, "RE_CONSTRAINTOPTIONS");
                  if (TVELNamedObject* column = entity->Attributes.FindByName(Column(query, "RE_COLUMNNAME")))
                    unique->GetAttributeIDs().AddAttribute(*column);
                });
}

void TDBConnection::RevEngIndexes(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngIndexes")) return;
  ReadTableRows(rqIndexes, entity, "Error while retrieving index(es) for table \"%s\".", [&](TDBQuery& query) {
    const std::string name = Column(query, "RE_INDEXNAME");
    const std::string columnName = Column(query, "RE_COLUMNNAME");
    const std::string sortOption = Column(query, "RE_SORTOPTION");
    auto* index = dynamic_cast<TVELIndex*>(entity->Indexes.FindByName(name));
    // The first row of an index creates it and supplies what belongs to the whole index: type,
    // clustering, sort option, comment and options. Later rows of the same name add a column, and
    // their values for those settings are not read.
    if (index == nullptr) {
      index = entity->AddChild<TVELIndex>(true);
      index->SetNameTemplate(name);
      Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity->GetName(), index->GetName()));
      index->IndexType = TargetIndexType(Column(query, "RE_INDEXTYPE"));
      index->Clustering = UpperCase(Column(query, "RE_CLUSTERING"));
      index->IndexSortOption = MapSortOption(sortOption);
      index->Comment = Column(query, "RE_COMMENT");
      index->IndexOptions = Column(query, "RE_INDEXOPTIONS");
    }
    const auto* attribute = dynamic_cast<const TVELAttribute*>(entity->Attributes.FindByName(columnName));
    // When no attribute has the name, the text itself is handed over in its place, so an index on
    // an expression such as lower(name) keeps that entry instead of losing it.
    TVELIndexColumn* column = index->AddColumn(attribute, attribute != nullptr ? std::string_view() : columnName);
    // A sort order per column is stored only where the target's settings list codes for it;
    // elsewhere the order of the index as a whole, taken from its first row, is what remains.
    if (!Settings.idxcolumnordercodes.empty()) column->SortOption = MapSortOption(sortOption);
  });
}

void TDBConnection::RevEngTableTriggers(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngTriggers")) return;
  ReadTableRows(rqTriggers, entity, "Error while retrieving trigger(s) for table \"%s\".", [&](TDBQuery& query) {
    const std::string name = Column(query, "RE_TRIGGERNAME");
    const std::string body = NormalisedBody(Column(query, "RE_BODY"));
    if (auto* trigger = dynamic_cast<TVELTrigger*>(entity->Triggers.FindByName(name))) {
      // A long trigger text comes in pieces, one row each.
      trigger->Code = TrimmedText(trigger->Code) + TrimmedText(body);
      return;
    }
    auto* trigger = entity->AddChild<TVELTrigger>(true);
    trigger->SetName(name);
    Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
    trigger->Code = body;
    trigger->Comment = Column(query, "RE_COMMENT");
  });
}

// ---------------------------------------------------------------- model-wide kinds

void TDBConnection::RevEngDomains(TVELDataDictionary* model) {
  const std::string sql = GetRevEngSQL(rqDomains);
  if (sql.empty()) return;
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(ModelStatement(sql));
    for (; !query->Eof(); query->Next()) {
      // Stays null until the row proves to be a new domain, so the handler below can tell whether
      // there is a name to report.
      TVELDomain* domain = nullptr;
      try {
        const std::string name = Column(*query, "RE_DOMAINNAME");
        const std::string schema = TrimmedText(Column(*query, "RE_SCHEMANAME"));
        if (!NameAccepted(QualifiedName(schema, name))) continue;
        const std::string check = Column(*query, "RE_CHECKCONSTRAINT");
        // When AddDomainCheck returns true, the row has been dealt with and no new domain may be
        // added for it. The call has to stay ahead of AddObject, or such a row would also create a
        // second domain.
        if (AddDomainCheck(model, name, schema, check)) continue;
        domain = model->AddObject<TVELDomain>(true);
        domain->SetName(name);
        domain->Schema = schema;
        // A domain takes no required flag: RE_REQUIRED and its kin are read by no one.
        domain->SetDefaultValue(WithoutOuterParens(Column(*query, "RE_DEFAULTVALUE")));
        // The check goes in as the catalogue gives it, while the default above loses an enclosing
        // pair of parentheses.
        domain->SetCheckConstraint(check);
        domain->Comment = Column(*query, "RE_COMMENT");
        domain->Collate = Column(*query, "RE_COLLATION");
        domain->DataType->SetCharacterSet(Column(*query, "RE_CHARACTERSET"));
        const std::string scriptType = Column(*query, "RE_SCRIPTDATATYPE");
        // The same choice as for columns: a script type is parsed whole, and the separate type
        // columns are read only when there is none.
        if (!scriptType.empty())
          SetDataTypeFromScript(domain, scriptType);
        else
          SetDataType(domain, Column(*query, "RE_DATATYPE"), Column(*query, "RE_LENGTH"),
                      IntColumn(*query, "RE_PRECISION", 0), Column(*query, "RE_SCALE"),
                      FlagColumn(*query, "RE_AUTONUMBER"), IntColumn(*query, "RE_SEED", 1),
                      IntColumn(*query, "RE_INCREMENT", 1));
        Log(TVELMessageKind::Info, domain, Fmt("Adding domain \"%s\".", domain->GetName()));
        DoObjectAdded(domain);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving domain \"%s\".", domain ? domain->GetName() : std::string()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving domains.", e);
  }
}

void TDBConnection::RevEngRelationships(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngRelationships")) return;
  const std::string sql = GetRevEngSQL(rqRelationships);
  if (sql.empty()) return;
  // Foreign key names are unique per table only: rows join the relationship
  // of their name into the same child table.
  std::map<std::pair<int32_t, std::string>, TVELRelationship*> byChildAndName;
  for (TVELNamedObject* object : *model)
    if (auto* relationship = dynamic_cast<TVELRelationship*>(object))
      byChildAndName.try_emplace({relationship->ChildObjectID, FoldedText(relationship->GetName())}, relationship);
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(ModelStatement(sql));
    for (; !query->Eof(); query->Next()) {
      TVELRelationship* relationship = nullptr;
      const std::string name = Column(*query, "RE_CONNAME");
      try {
        // Both tables are looked up with their schemas, which works because ReverseEngineer clears
        // the schema names only after this reader has run.
        TVELEntity* child =
            model->FindEntity(QualifiedName(Column(*query, "RE_CHILDSCHEMA"), Column(*query, "RE_CHILD")));
        TVELEntity* parent =
            model->FindEntity(QualifiedName(Column(*query, "RE_PARENTSCHEMA"), Column(*query, "RE_PARENT")));
        // A foreign key to or from a table that was not imported is left out without a message,
        // which is normal when only part of a database is selected.
        if (child == nullptr || parent == nullptr) continue;
        TVELNamedObject* childColumn = child->Attributes.FindByName(Column(*query, "RE_CHILDCOLUMN"));
        TVELNamedObject* parentColumn = parent->Attributes.FindByName(Column(*query, "RE_PARENTCOLUMN"));
        // Tested before the relationship is created, so a row with an unknown column cannot leave
        // behind a relationship without pairs.
        if (childColumn == nullptr || parentColumn == nullptr) continue;
        const auto key = std::make_pair(int32_t(child->ID), FoldedText(name));
        const auto found = byChildAndName.find(key);
        if (found != byChildAndName.end()) {
          relationship = found->second;
        } else {
          relationship = AddImportedRelationship(model, *parent, *child, name);
          // The rules come from the first row of the key; further rows contribute a column pair
          // and nothing else.
          relationship->DeleteRule = ReferentialRuleCode(Column(*query, "RE_DELETERULE"));
          relationship->UpdateRule = ReferentialRuleCode(Column(*query, "RE_UPDATERULE"));
          Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", relationship->GetName()));
          // Listeners are told before the first pair is added below, so the relationship they see
          // has its tables, name and rules but not yet its columns.
          DoObjectAdded(relationship);
          byChildAndName.emplace(key, relationship);
        }
        // The parent's column comes first. Pairs follow the order of the rows, so the columns of a
        // composite key belong together row by row.
        relationship->AddPair(parentColumn->ID, childColumn->ID);
      } catch (const std::exception& e) {
        LogImportError(
            Fmt("Error while retrieving relationship \"%s\".", relationship ? relationship->GetName() : name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving relationships.", e);
  }
}

namespace {

// What the procedure, function and view readers differ in.
struct TCodeKind {
  // Selects the statement, and NameColumn says which of its columns holds the object's name. The
  // schema and the text are in RE_SCHEMANAME and RE_BODY for every kind.
  TRevEngQueryKind Kind;
  const char* NameColumn;
  const char* Adding;
  // Like Adding, this needs one "%s" for the object's name. KindError is logged as it stands and
  // must not contain one.
  const char* RowError;
  const char* KindError;
  bool Formatted;  // the statement text is formatted without arguments
};

}  // namespace

// One loop for procedures, functions and views, with T as the model class to create. Opening the
// query and logging errors come in as callbacks. A failing row is logged and the next one read,
// unless logError rethrows; a failure of the query itself ends the kind.
template <class T>
static void ReadCodeObjects(TDBConnection& connection, TVELDataDictionary* model, const TCodeKind& kind,
                            bool rawBodies, const std::function<std::unique_ptr<TDBQuery>(const std::string&)>& open,
                            const std::function<void(const std::string&, const std::exception&)>& logError) {
  std::string sql = connection.GetRevEngSQL(kind.Kind);
  if (sql.empty()) return;
  if (kind.Formatted) sql = ModelStatement(sql);
  // Built once before the loop, so finding the object for a row is a hash lookup and not a walk
  // through the model for each row.
  TCodeObjectIndex<T> known(*model, connection.CatalogueGivesNamesAsText());
  try {
    const std::unique_ptr<TDBQuery> query = open(sql);
    for (; !query->Eof(); query->Next()) {
      const std::string name = Column(*query, kind.NameColumn);
      try {
        const std::string schema = TrimmedText(Column(*query, "RE_SCHEMANAME"));
        const std::string qualified = QualifiedName(schema, name);
        if (!connection.NameAccepted(qualified)) continue;
        const std::string piece = Column(*query, "RE_BODY");
        // With rawBodies the piece keeps its leading tabs and the blanks at its line ends, which
        // matters when a cut between two pieces may fall next to a blank.
        const std::string body = rawBodies ? piece : NormalisedBody(piece);
        if (T* existing = known.Find(qualified)) {
          // A long text comes in pieces, one row each.
          existing->Code += body;
          continue;
        }
        auto* object = model->AddObject<T>(true);
        object->SetName(name);
        object->Schema = schema;
        object->Code = body;
        // Registered under the row's own name, the same text Find is given, so a following piece
        // reaches this object even if the model spells the name differently.
        known.Add(qualified, object);
        connection.Log(TVELMessageKind::Info, object, FormatArgs(kind.Adding, {TFmtArg(object->GetName())}));
        connection.DoObjectAdded(object);
      } catch (const std::exception& e) {
        logError(FormatArgs(kind.RowError, {TFmtArg(name)}), e);
      }
    }
  } catch (const std::exception& e) {
    logError(kind.KindError, e);
  }
}

// Picks the description for the kind and runs the shared loop. Functions become TVELProcedure
// objects too, with the same columns and messages as procedures; just the statement differs. A
// kind other than these three is ignored.
void TDBConnection::ReadCodeObjectRows(TVELDataDictionary* model, TRevEngQueryKind kind, bool rawBodies) {
  static const TCodeKind kProcedures{rqProcedures, "RE_PROCNAME", "Adding procedure \"%s\".",
                                     "Error while retrieving procedure \"%s\".", "Error while retrieving procedures.",
                                     true};
  static const TCodeKind kFunctions{rqFunctions, "RE_PROCNAME", "Adding procedure \"%s\".",
                                    "Error while retrieving procedure \"%s\".", "Error while retrieving procedures.",
                                    true};
  static const TCodeKind kViews{rqViews, "RE_VIEWNAME", "Adding view \"%s\".", "Error while retrieving view \"%s\".",
                                "Error while retrieving views.", false};
  const auto open = [this](const std::string& s) { return OpenCatalogue(s); };
  const auto logError = [this](const std::string& text, const std::exception& e) { LogImportError(text, e); };
  if (kind == rqViews)
    ReadCodeObjects<TVELView>(*this, model, kViews, rawBodies, open, logError);
  else if (kind == rqProcedures || kind == rqFunctions)
    ReadCodeObjects<TVELProcedure>(*this, model, kind == rqProcedures ? kProcedures : kFunctions, rawBodies, open,
                                   logError);
}

void TDBConnection::RevEngProcedures(TVELDataDictionary* model) {
  if (ImportOptionOn("RevEngProcedures")) ReadCodeObjectRows(model, rqProcedures, false);
}

// Functions follow the option for procedures and have none of their own. ReverseEngineer does not
// call this method itself.
void TDBConnection::RevEngFunctions(TVELDataDictionary* model) {
  if (ImportOptionOn("RevEngProcedures")) ReadCodeObjectRows(model, rqFunctions, false);
}

void TDBConnection::RevEngViews(TVELDataDictionary* model) {
  if (ImportOptionOn("RevEngViews")) ReadCodeObjectRows(model, rqViews, false);
}

void TDBConnection::RevEngRules(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngRules")) return;
  const std::string sql = GetRevEngSQL(rqRules);
  if (sql.empty()) return;
  try {
    // As with the tables, the statement is run unformatted, so a "%%" in it would reach the server
    // as two signs.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(sql);
    for (; !query->Eof(); query->Next()) {
      // Read outside the inner try so that its handler can still name the rule. An error in
      // reading the name itself goes to the outer handler and ends the reading of rules.
      const std::string name = Column(*query, "RE_RULENAME");
      try {
        const std::string schema = TrimmedText(Column(*query, "RE_SCHEMANAME"));
        if (!NameAccepted(QualifiedName(schema, name))) continue;
        // A row always makes a new rule. There is no joining of pieces here as there is for
        // procedures and views, so each row has to carry a rule's full text.
        auto* rule = model->AddObject<TVELRule>(true);
        rule->SetName(name);
        rule->Schema = schema;
        rule->Code = NormalisedBody(Column(*query, "RE_BODY"));
        rule->RuleType = Column(*query, "RE_RULETYPE");
        Log(TVELMessageKind::Info, rule, Fmt("Adding rule \"%s\".", rule->GetName()));
        DoObjectAdded(rule);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving rule \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving rules.", e);
  }
}

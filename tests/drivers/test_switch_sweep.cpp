// Every schema of the corpus moved to each live engine here: imported from
// its script in its own dialect, switched to the engine's target as the
// Dictionary menu switches it, its create script run with the client
// stopping at its first error, and then
//   - the engine's own catalogue of the database the script made holds no
//     column narrower than the source declared (an integer's range, an exact
//     number's digits, a text's length), and
//   - the "compare to database" run finds no difference between the
//     switched model and that database.
// The code of views, routines and triggers stays as written for the old
// engine: those the switch's Warnings name are left out of the run.
//
// A cell that cannot be clean for a reason of the engine's is listed in
// switch_sweep_expected.txt; one that fails by a fault of ours not yet
// mended in switch_sweep_open_faults.txt, its reason led by its fault class.
// Anything else fails, and so does a listed line that no longer shows.
//
// musicbrainz, the largest schema (some 5,400 objects), runs when
// VARLO_SWEEP_LARGE=1:
//   VARLO_SWEEP_LARGE=1 PG_PORT=... bash ../tests/with-db-servers.sh ctest -R SwitchSweep -j3
// With VARLO_SWEEP_SAMPLE=1 (the sanitized run) each schema goes to one
// engine, the engines taking the schemas in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <optional>
#include <set>

#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zTrigger.h"
#include "model/zTypeSwitch.h"
#include "utils/zCaseFold.h"
#include "utils/zFileUtils.h"
#include "utils/zStringUtils.h"
#include "zColumnWidths.h"
#include "zCorpusSources.h"
#include "zDatabaseComparison.h"
#include "zModelTestSupport.h"
#include "zRealCorpus.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

// Test names print the schema by its name.
void PrintTo(const TSource& source, std::ostream* out) { *out << source.Name; }

namespace {

namespace fs = std::filesystem;

constexpr const char* kPackagePrefix = "packages/";
constexpr const char* kPeerPrefix = "peer/";

// The package corpus's dialects and the targets their scripts are read in.
const std::pair<const char*, const char*> kPackageDialects[] = {
    {"postgresql", "postgresql9"},     {"mariadb", "mysql8"}, {"sqlite", "sqlite3"}, {"firebird", "firebird3"},
    {"mssqlserver", "mssqlserver2016"}, {"oracle", "oracle11"}, {"db2", "db2luw11"}};

// The hook for the peer suites' harness: the scripts it accepted, laid out
// as <folder>/<target id>/<name>.sql under the folder VARLO_PEER_SUITE_SCRIPTS
// names, each a schema of the sweep named "peer/<target id>/<name>". None
// where the variable is unset.
std::vector<TSource> PeerSuiteSchemas() {
  std::vector<TSource> out;
  std::string folder;
  if (!ReadEnvironmentText("VARLO_PEER_SUITE_SCRIPTS", folder) || folder.empty() || !fs::is_directory(folder))
    return out;
  std::vector<fs::path> scripts;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".sql") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  for (const fs::path& script : scripts) {
    const std::string target = script.parent_path().filename().string();
    out.push_back({std::string(kPeerPrefix) + target + "/" + script.stem().string(), {fs::absolute(script).string()},
                   target, {}});
  }
  return out;
}

// The package corpus's source of a sweep schema's name.
std::optional<TCorpusSource> PackageSourceOf(const TSource& schema) {
  if (!schema.Name.starts_with(kPackagePrefix)) return std::nullopt;
  for (const auto& [dialect, target] : kPackageDialects)
    for (const TCorpusSource& source : PackageCorpusSources(dialect))
      if (kPackagePrefix + CorpusSourceName(source) == schema.Name) return source;
  return std::nullopt;
}

// The real schemas as the script import tests read them, and the sample
// databases in each dialect they come in.
std::vector<TSource> AllSweepSchemas() {
  std::string large;
  const bool withLarge = ReadEnvironmentText("VARLO_SWEEP_LARGE", large) && large == "1";
  std::vector<TSource> out;
  for (TSource& source : Sources())
    if (withLarge || !source.Name.starts_with("musicbrainz/")) out.push_back(std::move(source));
  const std::pair<const char*, const char*> chinook[] = {
      {"Chinook_PostgreSql.sql", "postgresql9"}, {"Chinook_MySql.sql", "mysql8"},
      {"Chinook_Sqlite.sql", "sqlite3"},         {"Chinook_SqlServer.sql", "mssqlserver2016"},
      {"Chinook_Oracle.sql", "oracle11"},        {"Chinook_Db2.sql", "db2luw11"}};
  const std::pair<const char*, const char*> sakila[] = {
      {"postgres-sakila-schema.sql", "postgresql9"}, {"mysql-sakila-schema.sql", "mysql8"},
      {"sqlite-sakila-schema.sql", "sqlite3"},       {"sql-server-sakila-schema.sql", "mssqlserver2016"},
      {"oracle-sakila-schema.sql", "oracle11"},      {"db2-sakila-schema.sql", "db2luw11"}};
  for (const auto& [file, target] : chinook)
    out.push_back({std::string("chinook/") + target, {std::string("../sql/chinook/") + file}, target, {}});
  for (const auto& [file, target] : sakila)
    out.push_back({std::string("sakila/") + target, {std::string("../sql/sakila/") + file}, target, {}});
  // Schemas nobody chose for the sweep: those the package corpus holds (the
  // files come at the cell, from the corpus's cache), and the scripts the
  // peer suites' harness accepted.
  for (const auto& [dialect, target] : kPackageDialects)
    for (const TCorpusSource& source : PackageCorpusSources(dialect))
      out.push_back({std::string(kPackagePrefix) + CorpusSourceName(source), {}, target, {}});
  for (TSource& source : PeerSuiteSchemas()) out.push_back(std::move(source));
  return out;
}

// The engines in the order the sample deals them the schemas.
enum TSweepEngine { SweepPostgreSQL, SweepMariaDB, SweepFirebird, SweepSQLite, SweepEngineCount };

// The schemas one engine takes: every one, or its turn of the sample.
// The package corpus's schemas, some ninety cells more on four engines, go
// each to one engine in turn (never its own) unless VARLO_SWEEP_PACKAGES=all.
std::vector<TSource> SweepSchemas(TSweepEngine engine) {
  std::vector<TSource> all = AllSweepSchemas();
  std::string packages;
  const bool allPackages = ReadEnvironmentText("VARLO_SWEEP_PACKAGES", packages) && packages == "all";
  const char* targets[SweepEngineCount] = {"postgresql9", "mysql8", "firebird3", "sqlite3"};
  std::vector<TSource> out;
  std::size_t package = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].Name.starts_with(kPackagePrefix) && !allPackages) {
      std::size_t dealt = package++ % SweepEngineCount;
      if (all[i].Target == targets[dealt]) dealt = (dealt + 1) % SweepEngineCount;
      if (static_cast<int>(dealt) == engine) out.push_back(std::move(all[i]));
      continue;
    }
    if (!SweepSampled() || static_cast<int>(i % SweepEngineCount) == engine) out.push_back(std::move(all[i]));
  }
  return out;
}

std::string SweepParamName(const ::testing::TestParamInfo<TSource>& info) {
  std::string name = info.param.Name;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

fs::path SweepExpectedFile() { return fs::path(SourceDir()) / "tests/drivers/switch_sweep_expected.txt"; }
fs::path SweepOpenFaultsFile() { return fs::path(SourceDir()) / "tests/drivers/switch_sweep_open_faults.txt"; }

std::string ColumnKey(const std::string& table, const std::string& column) {
  return FoldedText(table) + "." + FoldedText(column);
}

// The parts of a qualified name, quotes taken off ("a"."b.c" is a, b.c).
std::vector<std::string> NameParts(std::string_view text, char quote) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == quote) {
      if (quoted && i + 1 < text.size() && text[i + 1] == quote) {
        parts.back() += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == '.' && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

struct TCatalogueColumn {
  std::string Key;   // ColumnKey of its table and name
  std::string Type;  // as the engine prints it, in SQL words
};

// The columns of the tables the catalogue describes, each with its type.
std::vector<TCatalogueColumn> CatalogueColumns(const TCatalogueDescription& catalogue, const std::string& target) {
  std::vector<TCatalogueColumn> out;
  for (const auto& [key, detail] : catalogue) {
    std::vector<std::string> fields;
    for (std::string_view rest = detail;;) {
      const std::size_t bar = rest.find(" ; ");
      fields.emplace_back(rest.substr(0, bar));
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 3);
    }
    if (fields.size() < 2) continue;
    if (target == "mysql8") {
      // "table t column `c`": "`c` int(11) NOT NULL ..."
      const std::size_t column = key.find(" column `");
      if (!key.starts_with("table ") || column == std::string::npos) continue;
      const std::vector<std::string> name = NameParts(key.substr(column + 8), '`');
      const std::size_t close = fields[1].find("` ", 1);
      if (close == std::string::npos) continue;
      out.push_back({ColumnKey(key.substr(6, column - 6), name.front()), fields[1].substr(close + 2)});
      continue;
    }
    if (!key.starts_with("column ")) continue;
    const std::vector<std::string> name = NameParts(key.substr(7), target == "postgresql9" ? '"' : '\0');
    if (name.size() < 2) continue;
    const std::string type = target == "firebird3" ? FirebirdTypeText(fields[1]) : fields[1];
    out.push_back({ColumnKey(name[name.size() - 2], name.back()), type});
  }
  return out;
}

// Each column's declared type text in the model, by ColumnKey.
std::map<std::string, std::string> DeclaredTypes(const TVELDataDictionary& model) {
  std::map<std::string, std::string> out;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  for (TVELNamedObject* object : entities) {
    auto* entity = static_cast<TVELEntity*>(object);
    for (TVELAttribute* attribute : entity->Attributes) {
      if (!attribute->DataType) continue;
      std::string type = attribute->DataType->GetPhysicalText();
      if (attribute->DataType->Unsigned && UpperCase(type).find("UNSIGNED") == std::string::npos) type += " UNSIGNED";
      out[ColumnKey(entity->GetName(), attribute->GetName())] = type;
    }
  }
  return out;
}

// The columns (by ColumnKey) that a Warning of the switch names together
// with the type it chose for them ("... it is now \"BIGINT\""): where the
// new engine has nothing as wide, the switch must say so, and only a
// narrowing said so is one the sweep may accept.
std::set<std::string> ColumnsNamedWithTheirType(const TMessageCollector& messages) {
  std::set<std::string> out;
  for (const TCollectedMessage& m : messages.messages) {
    const auto* attribute = dynamic_cast<const TVELAttribute*>(m.object);
    if (m.kind != TVELMessageKind::Warning || attribute == nullptr || !attribute->DataType) continue;
    const TVELNamedObject* table = attribute->Owner != nullptr ? attribute->Owner->AsNamedObject() : nullptr;
    if (table == nullptr) continue;
    if (FoldedText(m.text).find(FoldedText("\"" + attribute->DataType->DataType)) != std::string::npos)
      out.insert(ColumnKey(table->GetName(), attribute->GetName()));
  }
  return out;
}

// Takes the code objects that a Warning of the switch names (by the
// message's object, or by its quoted name in the text) out of the model:
// their code is the old engine's. Answers their names.
std::vector<std::string> LeaveOutNamedCode(TVELDataDictionary& model, const TMessageCollector& messages) {
  std::vector<std::string> left;
  TVELObjectRefs code;
  model.GetCodeObjects(code);
  for (TVELNamedObject* object : code) {
    const std::string quoted = "\"" + object->GetName() + "\"";
    const bool named = std::any_of(messages.messages.begin(), messages.messages.end(), [&](const auto& m) {
      return m.kind == TVELMessageKind::Warning && (m.object == object || m.text.find(quoted) != std::string::npos);
    });
    if (!named) continue;
    left.push_back(object->GetName());
    // A trigger is its table's; the others are the model's own.
    if (auto* entity = dynamic_cast<TVELEntity*>(object->Owner))
      entity->Triggers.DeleteObject(object);
    else
      model.DeleteObject(object);
  }
  // A table's statements before and after it that the switch names with
  // the code are the old engine's too.
  TVELObjectRefs named;
  model.GetEntities(named);
  for (TVELNamedObject* object : named) {
    auto* entity = static_cast<TVELEntity*>(object);
    for (auto [script, which] : {std::pair{&entity->BeginTableScript, "begin"}, std::pair{&entity->EndTableScript, "end"}}) {
      const std::string phrase = std::string("the ") + which + " script of table \"" + entity->GetName() + "\"";
      if (!script->empty() && std::any_of(messages.messages.begin(), messages.messages.end(), [&](const auto& m) {
            return m.kind == TVELMessageKind::Warning && m.text.find(phrase) != std::string::npos;
          }))
        script->clear();
    }
  }
  // A check that calls a routine left out (the switch names it with the
  // code) would call nothing on the new engine: it is left out too.
  std::vector<std::string> names;
  for (const std::string& name : left) names.push_back(LowerCase(name));
  auto calls = [&names](const std::string& text) {
    if (text.find('(') == std::string::npos) return false;
    // The check without its literals, in small letters.
    std::string check;
    bool quoted = false;
    for (const char c : text) {
      if (c == '\'') quoted = !quoted;
      else if (!quoted) check += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    for (const std::string& name : names)
      for (std::size_t at = check.find(name); at != std::string::npos; at = check.find(name, at + 1)) {
        std::size_t after = at + name.size();
        while (after < check.size() && std::isspace(static_cast<unsigned char>(check[after]))) ++after;
        if ((at == 0 || !word(check[at - 1])) && after < check.size() && check[after] == '(') return true;
      }
    return false;
  };
  // A check a Warning names as kept in the old engine's words (an operator
  // the new one lacks) is the old engine's too.
  auto warned = [&messages](const std::string& phrase) {
    return std::any_of(messages.messages.begin(), messages.messages.end(), [&](const auto& m) {
      return m.kind == TVELMessageKind::Warning && m.text.find(phrase) != std::string::npos;
    });
  };
  TVELObjectRefs attributes;
  model.GetAllAttributes(attributes);
  // A column of a domain holds the domain's check as its own copy.
  auto ofNamedDomain = [&](const TVELAttribute& attribute) {
    const TVELDomain* domain = attribute.GetDomain();
    return domain != nullptr && domain->CheckCon->Value == attribute.GetCheckConstraint() &&
           warned("the check of domain \"" + domain->GetName() + "\"");
  };
  for (TVELNamedObject* object : attributes)
    if (auto* attribute = static_cast<TVELAttribute*>(object);
        !attribute->GetCheckConstraint().empty() &&
        (calls(attribute->GetCheckConstraint()) ||
         warned("check of column \"" + ColumnTitle(*attribute) + "\"") || ofNamedDomain(*attribute)))
      attribute->SetCheckConstraint("");
  TVELObjectRefs domains;
  model.GetDomains(domains);
  for (TVELNamedObject* object : domains)
    if (warned("the check of domain \"" + object->GetName() + "\""))
      static_cast<TVELDomain*>(object)->CheckCon->Value.clear();
  TVELObjectRefs tables;
  model.GetEntities(tables);
  for (TVELNamedObject* object : tables) {
    auto* entity = static_cast<TVELEntity*>(object);
    std::vector<TVELConstraint*> leaving;
    int place = 0;
    for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
      TVELConstraint* constraint = entity->GetTableConstraint(i);
      if (constraint->Kind != TVELConstraintKind::Check) continue;
      ++place;
      const std::string name = constraint->GetName();
      const std::string phrase = name.empty()
                                     ? "check " + std::to_string(place) + " of table \"" + entity->GetName() + "\""
                                     : "the check \"" + name + "\" of table \"" + entity->GetName() + "\"";
      if (calls(constraint->Value) || warned(phrase)) leaving.push_back(constraint);
    }
    for (TVELConstraint* constraint : leaving) entity->TableConstraints.DeleteObject(constraint);
  }
  return left;
}

// The source with its files edited as the live loads edit them (a
// template filled, a script's own database left out), copies in work. A
// listed file that an edited one now reads itself ("source <path>", once
// its folder is filled in) is left out: it would be read twice.
TSource EditedSource(const TSource& source, const fs::path& work) {
  TSource edited = source;
  std::vector<std::string> texts;
  for (std::string& file : edited.Files) {
    const fs::path path(file);
    const bool sample = path.begin()->string() == "..";
    const fs::path folder = sample ? *std::next(path.begin(), 2) : *path.begin();
    const fs::path original = RealCorpusDir() / path;
    const fs::path copy = EditedCopy(original, RecordedEdits(sample ? "sql" : "real", folder.string()), work);
    if (copy != original) texts.push_back(ReadFileBytes(copy));
    file = fs::absolute(copy).string();
  }
  std::erase_if(edited.Files, [&](const std::string& file) {
    const fs::path listed(file);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      for (std::size_t at = text.find("\nsource "); at != std::string::npos; at = text.find("\nsource ", at + 1)) {
        const std::size_t end = text.find('\n', at + 1);
        const fs::path read(std::string(TrimView(text.substr(at + 8, end == std::string::npos ? end : end - at - 8))));
        if (read.filename() == listed.filename() && fs::exists(read) && fs::equivalent(read, listed)) return true;
      }
      return false;
    });
  });
  return edited;
}

// The source switched to the engine's target, its script run, the
// catalogue checked for narrowed columns and the model compared with the
// database; every failure a listable difference of the cell.
TRoundTripOutcome SweepModel(TVELDataDictionary& model, const std::string& sourceTarget, TLiveRoundTripEngine& engine,
                             const fs::path& work, TMessageCollector& messages) {
  TRoundTripOutcome outcome;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  if (entities.Count() == 0) {
    outcome.Differences.push_back({"import", "no table"});
    return outcome;
  }
  const std::map<std::string, std::string> declared = DeclaredTypes(model);
  // The source's types are read as declared (a SQLite INTEGER is meant as
  // the 32-bit integer a user declares); the target's as its engine keeps them.
  auto wordsOf = [](const std::string& target, bool asKept) {
    return target == "mysql8"                ? TTypeWords::MySql
           : target == "sqlite3" && asKept ? TTypeWords::SQLite
                                             : TTypeWords::Standard;
  };

  if (sourceTarget != engine.Target()) {
    model.OnMessage = messages.Event();
    try {
      model.SetTargetDBMS(engine.Target());
      model.ChangeTargetDBMS(sourceTarget);
    } catch (const std::exception& e) {
      outcome.Differences.push_back({"switch", e.what()});
      return outcome;
    }
    model.OnMessage = nullptr;
  }
  const std::set<std::string> namedNarrower = ColumnsNamedWithTheirType(messages);
  const std::vector<std::string> leftOut = LeaveOutNamedCode(model, messages);
  model.SelectAllObjects();
  // The create script alone, in script mode, with the run's log for the
  // model check's own words.
  const std::unique_ptr<TDBConnection> generator = TargetEngine(engine.Target());
  TDBRestructure& restructure = *generator->Restructure;
  restructure.GenerateCreateScript(&model, true);
  outcome.Script = Joined(restructure.Script);
  outcome.ObjectsA = static_cast<int>(declared.size());
  std::cout << sourceTarget << " model on " << engine.Target() << ": " << messages.messages.size()
            << " switch message(s), " << leftOut.size() << " code object(s) left out\n";
  if (restructure.ErrorCount > 0) {
    std::string lines;
    for (const std::string& line : restructure.Lines)
      if (line.find("Error") != std::string::npos && lines.size() < 600) lines += " " + line;
    outcome.Differences.push_back({"generator", std::to_string(restructure.ErrorCount) + " error(s):" + lines});
  }
  WriteBytes(work / "create.sql", outcome.Script);
  if (const std::string refusal = engine.RunScript(work / "create.sql"); !refusal.empty()) {
    outcome.Differences.push_back({"script", refusal});
    return outcome;
  }

  const TCatalogueDescription catalogue = engine.Describe("b");
  outcome.CatalogueObjectsA = static_cast<int>(catalogue.size());
  // A narrowing the switch named is one difference per source type, so that
  // the expected file gives the engine's reason once for all its columns.
  std::map<std::string, std::vector<std::string>> namedNarrowings;
  for (const TCatalogueColumn& column : CatalogueColumns(catalogue, engine.Target())) {
    const auto declaredType = declared.find(column.Key);
    if (declaredType == declared.end()) continue;
    const std::string lost = Narrowing(WidthOfType(declaredType->second, wordsOf(sourceTarget, false)),
                                       WidthOfType(column.Type, wordsOf(engine.Target(), true)));
    if (lost.empty()) continue;
    if (namedNarrower.contains(column.Key))
      namedNarrowings[declaredType->second].push_back(column.Key + " " + column.Type + ": " + lost);
    else
      outcome.Differences.push_back({"narrowing column " + column.Key, declaredType->second + " -> " + column.Type + ": " + lost});
  }
  for (const auto& [type, columns] : namedNarrowings) {
    std::string detail = std::to_string(columns.size()) + " column(s) the switch named in a Warning, as";
    for (std::size_t i = 0; i < columns.size() && i < 3; ++i) detail += (i == 0 ? " " : "; ") + columns[i];
    outcome.Differences.push_back({"narrowing " + type, detail + (columns.size() > 3 ? "; ..." : "")});
  }

  const std::unique_ptr<TDBConnection> connection = engine.Connection("b");
  try {
    const TComparison comparison(model, *connection, connection->Parameters);
    for (const TComparison::TChange& change : comparison.Changed())
      outcome.Differences.push_back({"compare " + change.Name, change.Detail});
  } catch (const std::exception& e) {
    outcome.Errors.push_back(std::string("compare raised: ") + e.what());
  }
  return outcome;
}

TRoundTripOutcome SweepCell(const TSource& source, TLiveRoundTripEngine& engine, const fs::path& work) {
  TShippedTargetsScope targets;
  TSource loaded = source;
  if (const std::optional<TCorpusSource> package = PackageSourceOf(source)) {
    loaded.Files.clear();
    for (const fs::path& file : LoadFiles(*package, work)) loaded.Files.push_back(fs::absolute(file).string());
  } else if (!source.Name.starts_with(kPeerPrefix)) {
    loaded = EditedSource(source, work);
  }
  TRealImport imported = ImportSource(loaded);
  TMessageCollector messages;
  return SweepModel(*imported.Model, source.Target, engine, work, messages);
}

// Why a schema's files are not here: the package corpus is fetched apart.
std::string SweepFilesMissing(const TSource& source) {
  const std::optional<TCorpusSource> package = PackageSourceOf(source);
  if (!package || CorpusFilesThere(*package)) return {};
  return "no package corpus for " + source.Name + " in " + PackageCorpusDir().string() +
         "; scripts/fetch-package-corpus.sh fetches it";
}

void Sweep(const TSource& source, TLiveRoundTripEngine& engine, const std::string& engineName,
           const fs::path& work) {
  const TRoundTripOutcome outcome = SweepCell(source, engine, work);
  JudgeOutcome(engineName + "/" + source.Name, outcome, SweepExpectedFile(), SweepOpenFaultsFile(), "switchsweep");
}

#define REQUIRE_SWEEP_FILES(source)                                                  \
  do {                                                                               \
    if (const std::string missing = SweepFilesMissing(source); !missing.empty()) {   \
      if (RunningInCI() && PackageRegistryMissing(*PackageSourceOf(source)).empty()) \
        FAIL() << missing;                                                           \
      GTEST_SKIP() << missing;                                                       \
    }                                                                                \
  } while (false)

class SwitchSweepToPostgreSQL : public TPgServerTest, public ::testing::WithParamInterface<TSource> {};
class SwitchSweepToMariaDB : public TMyServerTest, public ::testing::WithParamInterface<TSource> {};
class SwitchSweepToFirebird : public TFbServerTest, public ::testing::WithParamInterface<TSource> {};
class SwitchSweepToSQLite : public ::testing::TestWithParam<TSource> {};

}  // namespace

TEST_P(SwitchSweepToPostgreSQL, RunsAndComparesClean) {
  REQUIRE_REAL_CORPUS();
  REQUIRE_SWEEP_FILES(GetParam());
  const fs::path work = MakeTestTempDir();
  TPgRoundTrip engine(Server, "sw_" + SweepParamName({GetParam(), 0}), work, false);
  Sweep(GetParam(), engine, "postgresql", work);
}

TEST_P(SwitchSweepToMariaDB, RunsAndComparesClean) {
  REQUIRE_REAL_CORPUS();
  REQUIRE_SWEEP_FILES(GetParam());
  const fs::path work = MakeTestTempDir();
  TMyRoundTrip engine(Server, "sw_" + SweepParamName({GetParam(), 0}), work, false);
  Sweep(GetParam(), engine, "mariadb", work);
}

TEST_P(SwitchSweepToFirebird, RunsAndComparesClean) {
  REQUIRE_REAL_CORPUS();
  REQUIRE_SWEEP_FILES(GetParam());
  const fs::path work = MakeTestTempDir();
  TFbRoundTrip engine(Server, "sw_" + SweepParamName({GetParam(), 0}), work, false);
  Sweep(GetParam(), engine, "firebird", work);
}

TEST_P(SwitchSweepToSQLite, RunsAndComparesClean) {
  REQUIRE_REAL_CORPUS();
  REQUIRE_SWEEP_FILES(GetParam());
  const fs::path work = MakeTestTempDir();
  TSqliteRoundTrip engine(work);
  Sweep(GetParam(), engine, "sqlite", work);
}

namespace {

// A small schema of one dialect that a move to another engine must adapt,
// and the Warnings (each a part of one) that name what the move changed.
struct TSwitchCase {
  const char* Label;
  const char* From;
  std::string Script;
  std::vector<std::string> Named;
};

// Each case switched to the engine and judged as the sweep judges a cell:
// the script runs, no column narrower than declared unless a Warning names
// it with its type, and the compare with the database finds nothing; the
// Warnings listed are among the switch's.
void RunSwitchCases(const std::vector<TSwitchCase>& cases, const std::function<std::unique_ptr<TLiveRoundTripEngine>(
                                                               const std::string&, const fs::path&)>& makeEngine) {
  TShippedTargetsScope targets;
  for (const TSwitchCase& c : cases) {
    SCOPED_TRACE(std::string(c.Label) + " from " + c.From);
    const fs::path work = MakeTestTempDir();
    WriteBytes(work / "source.sql", c.Script);
    TRealImport imported = ImportScriptFile(work / "source.sql", c.From);
    const std::unique_ptr<TLiveRoundTripEngine> engine = makeEngine(std::string("swc_") + c.Label, work);
    TMessageCollector messages;
    const TRoundTripOutcome outcome = SweepModel(*imported.Model, c.From, *engine, work, messages);
    for (const std::string& error : outcome.Errors) ADD_FAILURE() << error;
    for (const TObjectDifference& d : outcome.Differences)
      if (!d.Object.starts_with("narrowing ") || d.Object.starts_with("narrowing column "))
        ADD_FAILURE() << d.Object << ": " << d.Detail << "\n" << outcome.Script;
    const std::string said = JoinStrings(messages.Texts(), "\n");
    for (const std::string& named : c.Named)
      EXPECT_NE(said.find(named), std::string::npos) << named << "\nin\n" << said;
    fs::remove_all(work);
  }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Corpus, SwitchSweepToPostgreSQL, ::testing::ValuesIn(SweepSchemas(SweepPostgreSQL)), SweepParamName);
INSTANTIATE_TEST_SUITE_P(Corpus, SwitchSweepToMariaDB, ::testing::ValuesIn(SweepSchemas(SweepMariaDB)), SweepParamName);
INSTANTIATE_TEST_SUITE_P(Corpus, SwitchSweepToFirebird, ::testing::ValuesIn(SweepSchemas(SweepFirebird)), SweepParamName);
INSTANTIATE_TEST_SUITE_P(Corpus, SwitchSweepToSQLite, ::testing::ValuesIn(SweepSchemas(SweepSQLite)), SweepParamName);

namespace {

// The model switched from one target to another as the Dictionary menu
// switches it, its messages collected.
void SwitchCollecting(TVELDataDictionary& model, const char* to, const char* from, TMessageCollector& messages) {
  model.OnMessage = messages.Event();
  model.SetTargetDBMS(to);
  model.ChangeTargetDBMS(from);
  model.OnMessage = nullptr;
}

}  // namespace

class SwitchCasesToPostgreSQL : public TPgServerTest {};
class SwitchCasesToMariaDB : public TMyServerTest {};
class SwitchCasesToFirebird : public TFbServerTest {};

TEST_F(SwitchCasesToMariaDB, RunAndCompareCleanWithWhatChangedNamed) {
  const std::vector<TSwitchCase> cases = {
      {"text_key", "sqlite3", "CREATE TABLE motd (login TEXT NOT NULL PRIMARY KEY, body TEXT);\n",
       {"Column \"motd.login\": MySQL 8 keys no LONGTEXT, and the primary key of table \"motd\" holds it; it is now "
        "\"VARCHAR(768)\""}},
      {"text_unique", "postgresql9", "CREATE TABLE tag (id integer PRIMARY KEY, name text NOT NULL UNIQUE, note text);\n"
       "CREATE INDEX tag_note ON tag (note);\n",
       {"it is now \"VARCHAR(768)\"", "Index \"tag_note\" of table \"tag\": MySQL 8 indexes \"note\" only through a key "
        "prefix; it is now indexed by the first 768 characters."}},
      {"text_key_referred", "sqlite3", "CREATE TABLE dest (name TEXT NOT NULL PRIMARY KEY);\n"
       "CREATE TABLE hop (id INTEGER PRIMARY KEY, dest TEXT REFERENCES dest (name));\n",
       {"Column \"hop.dest\" was LONGTEXT and refers to \"dest.name\", which is \"VARCHAR(768)\""}},
      {"fk_width", "sqlite3", "CREATE TABLE cls (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, kind VARCHAR(20));\n"
       "CREATE TABLE ent (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, cls_id INTEGER UNSIGNED NOT NULL,\n"
       "  CONSTRAINT fk_ent_cls FOREIGN KEY (cls_id) REFERENCES cls (id) DEFERRABLE INITIALLY DEFERRED);\n",
       {"Column \"ent.cls_id\" was INT UNSIGNED and refers to \"cls.id\", which is \"INT\"",
        "The foreign key \"fk_ent_cls\" of table \"ent\": its clause DEFERRABLE INITIALLY DEFERRED was written for "
        "SQLite 3, whose keys MySQL 8 checks at once; it is not carried."}},
      {"check_words", "postgresql9", "CREATE TABLE ev (kind text NOT NULL, CONSTRAINT ev_kind CHECK (kind = ANY "
       "(ARRAY['a'::text, 'b'::text])));\n", {}},
      {"check_other_column", "firebird3", "CREATE TABLE dep (id CHAR(4) NOT NULL PRIMARY KEY, kind VARCHAR(8) NOT NULL,\n"
       "  other CHAR(4) CONSTRAINT dep_other CHECK ((kind = 'r' AND other IS NOT NULL) OR (kind = 'c' AND other IS NULL)));\n", {}},
      {"index_method", "postgresql9", "CREATE TABLE film (id integer PRIMARY KEY, code varchar(20));\n"
       "CREATE INDEX film_code ON film USING hash (code);\n",
       {"Index \"film_code\" of table \"film\" uses the hash method of PostgreSQL 9, which MySQL 8 has not: it is a "
        "plain index now."}},
      {"long_comment", "postgresql9", "CREATE TABLE loc (id integer PRIMARY KEY, grp integer);\n"
       "COMMENT ON COLUMN loc.grp IS '" + std::string(1100, 'x') + "';\n",
       {"Column \"loc.grp\": its comment was cut to the 1024 characters MySQL 8 keeps of a column's comment."}},
  };
  RunSwitchCases(cases, [&](const std::string& name, const fs::path& work) {
    return std::make_unique<TMyRoundTrip>(Server, name, work, false);
  });
}

TEST_F(SwitchCasesToFirebird, RunAndCompareCleanWithWhatChangedNamed) {
  const std::vector<TSwitchCase> cases = {
      {"text_key_two", "sqlite3", "CREATE TABLE seen (user_id TEXT NOT NULL, kind TEXT NOT NULL, at INTEGER,\n"
       "  PRIMARY KEY (user_id, kind));\n", {"it is now \"VARCHAR(203)\""}},
      {"text_key", "sqlite3", "CREATE TABLE motd (login TEXT NOT NULL PRIMARY KEY, body TEXT);\n",
       {"it is now \"VARCHAR(509)\""}},
      {"text_unique", "postgresql9", "CREATE TABLE tag (id integer PRIMARY KEY, name text NOT NULL UNIQUE, note text);\n"
       "CREATE INDEX tag_note ON tag (note);\n",
       {"Index \"tag_note\" of table \"tag\": Firebird 3 indexes no \"note\" (BLOB SUB_TYPE TEXT); the index was left out"}},
      {"fk_width", "sqlite3", "CREATE TABLE cls (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, kind VARCHAR(20));\n"
       "CREATE TABLE ent (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, cls_id INTEGER UNSIGNED NOT NULL,\n"
       "  CONSTRAINT fk_ent_cls FOREIGN KEY (cls_id) REFERENCES cls (id));\n",
       {"Column \"ent.cls_id\" was BIGINT and refers to \"cls.id\""}},
      {"pk_and_unique", "postgresql9", "CREATE TABLE ext (ext_id serial PRIMARY KEY UNIQUE NOT NULL, name varchar(64));\n",
       {"A unique key of table \"ext\" is on the columns of its primary key"}},
      {"unique_key_index", "mysql8", "CREATE TABLE ulog (`_id` bigint unsigned NOT NULL auto_increment, note varchar(20));\n"
       "ALTER TABLE ulog ADD UNIQUE KEY `key_id` (`_id`);\n"
       "CREATE TABLE st (`sid` bigint unsigned NOT NULL, v tinyint(3) unsigned);\n"
       "ALTER TABLE st ADD UNIQUE KEY `sid` (`sid`);\n"
       "ALTER TABLE st ADD FOREIGN KEY (`sid`) REFERENCES ulog (`_id`);\n",
       {"The unique index \"key_id\" of table \"ulog\" is what the foreign key"}},
      {"long_names", "postgresql9", "CREATE TABLE service_escalation_contact_groups (id integer PRIMARY KEY,\n"
       "  service_escalation_contactgroup_id integer);\n",
       {"Table \"service_escalation_contact_groups\" was renamed to \"service_escalation_contact_grou\"",
        "was renamed to \"service_escalation_contactgroup\""}},
      {"index_method", "postgresql9", "CREATE TABLE film (id integer PRIMARY KEY, title text NOT NULL, words tsvector);\n"
       "CREATE INDEX film_words ON film USING gist (words);\nCREATE INDEX film_title ON film USING hash (title);\n",
       {"Index \"film_words\" of table \"film\" (gist): Firebird 3 indexes no \"words\" (BLOB SUB_TYPE TEXT)",
        "Index \"film_title\" of table \"film\" (hash): Firebird 3 indexes no \"title\""}},
      {"check_words", "postgresql9", "CREATE TABLE ev (kind text NOT NULL, CONSTRAINT ev_kind CHECK (kind = ANY "
       "(ARRAY['a'::text, 'b'::text])));\n", {}},
  };
  RunSwitchCases(cases, [&](const std::string& name, const fs::path& work) {
    return std::make_unique<TFbRoundTrip>(Server, name, work, false);
  });
}

TEST_F(SwitchCasesToPostgreSQL, RunAndCompareCleanWithWhatChangedNamed) {
  const std::vector<TSwitchCase> cases = {
      {"sysdate", "oracle11", "CREATE TABLE gl (id NUMBER(10) NOT NULL, made DATE DEFAULT SYSDATE, CONSTRAINT gl_pk "
       "PRIMARY KEY (id));\n", {}},
      {"db2_with_default", "db2luw11", "CREATE TABLE gl (id INTEGER NOT NULL, made DATE WITH DEFAULT CURRENT DATE, "
       "PRIMARY KEY (id));\n", {}},
      {"mssql_code", "mssqlserver2016", "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, made DATETIME DEFAULT getdate());"
       "\nGO\nCREATE VIEW v AS SELECT CONVERT(VARCHAR(10), made, 120) AS d FROM t;\nGO\n",
       {"The code of view \"v\" was written for SQL Server 2016"}},
      {"fk_deferrable", "sqlite3", "CREATE TABLE a (id INTEGER PRIMARY KEY);\n"
       "CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INTEGER NOT NULL REFERENCES a (id) ON DELETE CASCADE NOT "
       "DEFERRABLE INITIALLY IMMEDIATE);\n", {}},
  };
  RunSwitchCases(cases, [&](const std::string& name, const fs::path& work) {
    return std::make_unique<TPgRoundTrip>(Server, name, work, false);
  });
}

TEST(SwitchCasesToSQLite, RunAndCompareCleanWithWhatChangedNamed) {
  const std::vector<TSwitchCase> cases = {
      {"check_functions", "postgresql9", "CREATE TABLE host (id bytea NOT NULL CHECK (octet_length(id) = 20), qty "
       "numeric, used numeric, CHECK (used BETWEEN least(0, qty) AND greatest(qty, 0)), PRIMARY KEY (id));\n",
       {"The check of column \"host.id\" (OCTET_LENGTH) and check 1 of table \"host\" (GREATEST, LEAST) use what "
        "SQLite 3 has not"}},
      {"fk_deferrable", "postgresql9", "CREATE TABLE a (id serial NOT NULL, PRIMARY KEY (id));\n"
       "CREATE TABLE b (id serial NOT NULL, a_id int NOT NULL, PRIMARY KEY (id));\n"
       "ALTER TABLE b ADD CONSTRAINT fk_b FOREIGN KEY (a_id) REFERENCES a (id) ON DELETE CASCADE NOT DEFERRABLE "
       "INITIALLY IMMEDIATE;\n", {}},
  };
  RunSwitchCases(cases, [&](const std::string&, const fs::path& work) {
    return std::make_unique<TSqliteRoundTrip>(work);
  });
}

// The judge of narrowing: what each printed type holds, and which moves lose.
TEST(ColumnWidths, ReadEachEnginesTypeTextAndFindWhatANarrowerTypeLoses) {
  constexpr TTypeWords S = TTypeWords::Standard, M = TTypeWords::MySql, L = TTypeWords::SQLite;
  struct TCase {
    const char* Source;
    TTypeWords SourceWords;
    const char* Target;
    TTypeWords TargetWords;
    const char* Lost;
  };
  const TCase cases[] = {
      {"INT", S, "integer", S, ""},
      {"int(11)", M, "smallint", S, "range 31 bits -> 15 bits"},
      {"INTEGER", S, "SMALLSERIAL", S, "range 31 bits -> 15 bits"},
      {"BIGINT", S, "integer", S, "range 63 bits -> 31 bits"},
      {"int(10) unsigned", M, "integer", S, "range 32 bits -> 31 bits"},
      {"int(10) unsigned", M, "bigint", S, ""},
      {"MEDIUMINT UNSIGNED", M, "INTEGER", S, ""},
      {"NUMBER(10)", S, "integer", S, "range 33.2 bits -> 31 bits"},
      {"NUMBER(9)", S, "INTEGER", S, ""},
      {"DECIMAL(12,4)", S, "numeric(12,2)", S, "scale 4 -> 2"},
      {"DECIMAL(12,4)", S, "NUMERIC(18,4)", S, ""},
      {"NUMERIC", S, "decimal(10,0)", M, "range unbounded bits -> 33.2 bits"},
      {"NUMERIC", S, "numeric", S, ""},
      {"VARCHAR(255)", S, "character varying(40)", S, "text 255 -> 40"},
      {"varchar(255) CHARACTER SET utf8mb4", M, "VARCHAR(255)", S, ""},
      {"NVARCHAR(MAX)", S, "varchar(4000)", M, "text unbounded -> 4000"},
      {"TEXT", S, "text", M, "text unbounded -> 65535"},
      {"TEXT", S, "longtext", M, ""},
      {"TEXT", M, "VARCHAR(65535)", S, ""},
      {"VARCHAR2(40 CHAR)", S, "BLOB SUB_TYPE TEXT", S, ""},
      {"NATIONAL CHARACTER VARYING(30)", S, "CHAR(20)", S, "text 30 -> 20"},
      {"CHAR", S, "character(1)", S, ""},
      {"timestamp(6) with time zone", S, "TIMESTAMP", S, ""},
      {"INT", S, "varchar(5)", S, ""},
      {"int IDENTITY(1,1)", S, "smallint", S, "range 31 bits -> 15 bits"},
      {"BIGINT AUTO_INCREMENT", M, "bigint", S, ""},
      {"BIGSERIAL", S, "INTEGER", L, ""},
      {"INT(10) UNSIGNED", M, "INTEGER", L, ""},
      {"VARCHAR(255)", S, "VARCHAR(40)", L, "text 255 -> 40"},
      // A text declared with its length holds that length, whatever its name.
      {"mediumtext(16777215)", S, "mediumtext", M, ""},
      {"mediumtext(16777215)", S, "text", M, "text 16777215 -> 65535"},
      {"TEXT(100)", S, "VARCHAR(100)", S, ""},
      // NUMBER(*,s) is Oracle's 38 digits with s of them after the point.
      {"NUMBER(*,10)", S, "decimal(38,10)", M, ""},
      {"NUMBER(*,10)", S, "NUMERIC(18,10)", S, "range 93 bits -> 26.6 bits"},
      {"NUMBER", S, "decimal(65,27)", M, "range unbounded bits -> 126.2 bits"},
      {"DECIMAL(19) IDENTITY(1,1)", S, "bigint", S, "range 63.1 bits -> 63 bits"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Narrowing(WidthOfType(c.Source, c.SourceWords), WidthOfType(c.Target, c.TargetWords)), c.Lost)
        << c.Source << " -> " << c.Target;

  const std::pair<const char*, const char*> firebird[] = {
      {"type 8", "INTEGER"},
      {"type 7 sub_type 0", "SMALLINT"},
      {"type 16 sub_type 2 precision 18 scale -4", "NUMERIC(18,4)"},
      {"type 8 sub_type 1 precision 9 scale -2", "NUMERIC(9,2)"},
      {"type 37 chars 40 charset 4", "VARCHAR(40)"},
      {"type 14 chars 1 charset 4", "CHAR(1)"},
      {"type 261 sub_type 1 charset 4 segment 80", "BLOB SUB_TYPE TEXT"},
  };
  for (const auto& [detail, type] : firebird) EXPECT_EQ(FirebirdTypeText(detail), type) << detail;
}

// A narrowing passes only where the switch named the column together with
// the type it chose: an unsigned 64-bit key on PostgreSQL is named so; a
// column a Warning names for another reason (a dropped default) is not, nor
// one no Warning names.
TEST(SwitchSweepHarness, AcceptsANarrowingOnlyWhereTheSwitchNamedTheColumnWithItsType) {
  TShippedTargetsScope targets;
  const fs::path dir = MakeTestTempDir();
  WriteBytes(dir / "big.sql",
             "CREATE TABLE `big` (`n` BIGINT UNSIGNED NOT NULL, `m` INT, "
             "`d` DATETIME DEFAULT '0000-00-00 00:00:00', PRIMARY KEY (`n`));\n");
  TRealImport imported = ImportScriptFile(dir / "big.sql", "mysql8");
  TVELDataDictionary& model = *imported.Model;
  TMessageCollector messages;
  SwitchCollecting(model, "postgresql9", "mysql8", messages);
  ASSERT_EQ(messages.messages.size(), 2u) << JoinStrings(messages.Texts(), "\n");
  EXPECT_EQ(ColumnsNamedWithTheirType(messages), (std::set<std::string>{ColumnKey("big", "n")}));
  fs::remove_all(dir);
}

// What the sweep leaves out of a run: the code the switch names in its
// Warnings (a view, a table's trigger), and nothing else: the tables, their
// columns and keys stay in the model the script is written from.
TEST(SwitchSweepHarness, LeavesOutTheCodeObjectsTheSwitchNames) {
  TShippedTargetsScope targets;
  const fs::path dir = MakeTestTempDir();
  WriteBytes(dir / "shop.sql",
             "CREATE TABLE `item` (`id` INT NOT NULL, `price` DECIMAL(10,2), PRIMARY KEY (`id`));\n"
             "CREATE TRIGGER `item_check` BEFORE INSERT ON `item` FOR EACH ROW SET NEW.`price` = 0;\n"
             "CREATE VIEW `cheap` AS SELECT `id` FROM `item` WHERE `price` < 10;\n");
  TRealImport imported = ImportScriptFile(dir / "shop.sql", "mysql8");
  TVELDataDictionary& model = *imported.Model;
  TVELObjectRefs before;
  model.GetCodeObjects(before);
  ASSERT_EQ(before.Count(), 2) << JoinStrings(imported.Messages, "\n");

  TMessageCollector messages;
  SwitchCollecting(model, "postgresql9", "mysql8", messages);
  std::vector<std::string> left = LeaveOutNamedCode(model, messages);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"cheap", "item_check"}));
  TVELObjectRefs after;
  model.GetCodeObjects(after);
  EXPECT_EQ(after.Count(), 0);
  ASSERT_NE(model.FindEntity("item"), nullptr);
  EXPECT_EQ(model.FindEntity("item")->Attributes.Count(), 2);
  fs::remove_all(dir);
}

// A check that calls a routine the run leaves out goes with it; a literal
// that only spells the routine's name keeps its check.
TEST(SwitchSweepHarness, LeavesOutTheChecksThatCallCodeLeftOut) {
  TShippedTargetsScope targets;
  const fs::path dir = MakeTestTempDir();
  WriteBytes(dir / "tags.sql",
             "CREATE FUNCTION is_trimmed(t text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT t = btrim(t) $$;\n"
             "CREATE TABLE tag (name text CHECK (IS_TRIMMED (name)), code text CHECK (code <> 'is_trimmed('),\n"
             "  note text, CONSTRAINT tag_note CHECK (is_trimmed(note)), CONSTRAINT tag_code CHECK (code <> ''));\n");
  TRealImport imported = ImportScriptFile(dir / "tags.sql", "postgresql9");
  TVELDataDictionary& model = *imported.Model;
  TMessageCollector messages;
  SwitchCollecting(model, "sqlite3", "postgresql9", messages);
  EXPECT_EQ(LeaveOutNamedCode(model, messages), (std::vector<std::string>{"is_trimmed"}));
  TVELEntity* tag = model.FindEntity("tag");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(static_cast<TVELAttribute*>(tag->Attributes.FindByName("name"))->GetCheckConstraint(), "");
  EXPECT_EQ(static_cast<TVELAttribute*>(tag->Attributes.FindByName("code"))->GetCheckConstraint(),
            "code <> 'is_trimmed('");
  ASSERT_EQ(tag->TableConstraints.Count(), 1);
  EXPECT_EQ(tag->GetTableConstraint(0)->GetName(), "tag_code");
  fs::remove_all(dir);
}

// A check the switch names as kept in words the new engine lacks is left
// out of the run, found by the name the Warning gives it (a column's, a
// constraint's, or its place among the table's checks); the other checks
// of the table stay.
TEST(SwitchSweepHarness, LeavesOutTheChecksNamedInWordsTheEngineLacks) {
  TShippedTargetsScope targets;
  const fs::path dir = MakeTestTempDir();
  WriteBytes(dir / "codes.sql",
             "CREATE TABLE code (ipi char(11) CHECK (ipi ~ E'^\\\\d{11}$'), isni char(16) CHECK (isni <> '~'),\n"
             "  CHECK (ipi <> ''), CHECK (isni ILIKE 'x%'), CONSTRAINT code_re CHECK (ipi !~ 'y'),\n"
             "  CONSTRAINT code_len CHECK (length(isni) = 16));\n");
  TRealImport imported = ImportScriptFile(dir / "codes.sql", "postgresql9");
  TVELDataDictionary& model = *imported.Model;
  TMessageCollector messages;
  SwitchCollecting(model, "sqlite3", "postgresql9", messages);
  EXPECT_TRUE(LeaveOutNamedCode(model, messages).empty());
  TVELEntity* code = model.FindEntity("code");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(static_cast<TVELAttribute*>(code->Attributes.FindByName("ipi"))->GetCheckConstraint(), "");
  EXPECT_EQ(static_cast<TVELAttribute*>(code->Attributes.FindByName("isni"))->GetCheckConstraint(), "isni <> '~'");
  std::vector<std::string> kept;
  for (int i = 0; i < code->TableConstraints.Count(); ++i) kept.push_back(code->GetTableConstraint(i)->Value);
  EXPECT_EQ(JoinStrings(kept, " | "), "ipi <> '' | length(isni) = 16");
  fs::remove_all(dir);
}

// Reports over real models: every schema of the shared corpus, imported once
// from its script, reported as HTML, RTF and PDF with every chapter, option
// and property on and with all of them off. No run may crash or refuse a
// model, and every object of a details page has its heading. Beside it, one
// small model with an object of every kind shows each kind's heading.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportKinds.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zQtTestApp.h"
#include "zRealCorpus.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

using namespace ReportKeys;
namespace fs = std::filesystem;

namespace {

constexpr const char* kHeading = "<div class=\"objectname\">";

// Every chapter, option and property of the report on, or all of them off.
void TickEverything(TVELReportGenerator& generator, bool on) {
  TVELSettingsList& s = generator.DocumentSettings;
  for (const TVELReportKindPages& kind : ReportKindPages()) {
    s.SetValue(kind.ListFlag, on ? "1" : "0");
    s.SetValue(kind.DetailsFlag, on ? "1" : "0");
    s.SetValue(kind.IncludeKey, on ? INCLUDEALL : DONOTINCLUDE);
  }
  for (const char* key : {INCLUDEDETAILSOFTABLESCOLUMNS, INCLUDEDETAILSOFTABLESRELATIONSHIPS,
                          INCLUDEDETAILSOFTABLESINDEXES, INCLUDEDETAILSOFTABLESCONSTRAINTS,
                          INCLUDEDETAILSOFTABLESTRIGGERS, DOPTIONSHTMLOBJECTBROWSER, SORTOBJECTS,
                          IGNORECOMMENTSINCODE})
    s.SetValue(key, on ? "1" : "0");
  s.SetValue(DOPTIONSPDFPAGENUMBERING, on ? "Enable" : "Disable");
  s.SetValue(DOPTIONSPDFPAGEORIENTATION, on ? "Landscape" : "Portrait");
  s.SetValue(DOPTIONSRTFPAGEORIENTATION, on ? "Landscape" : "Portrait");
  TVELReportLists& lists = generator.ReportLists;
  for (int kind = 0; kind < kReportListKindCount; ++kind) {
    const TVELStringMappingList* catalogue = lists.GetListCatalogue(kind);
    TStringList& selection = *lists.GetListSelection(kind);
    selection = on && catalogue != nullptr ? catalogue->Rights() : TStringList();
  }
}

// Only the first objects of each kind, for the conversions: the single
// document's pages are the code of the full HTML run, and the conversion's
// time grows with the document.
void SelectFirstObjects(TVELReportGenerator& generator, TVELDataDictionary& model, int count) {
  generator.DataDictionary = &model;
  for (const TVELReportKindPages& kind : ReportKindPages()) {
    if (kind.Type == TVELObjectType::Attribute) continue;
    TVELObjectRefs objects;
    generator.CollectObjects(objects, kind.Type);
    TStringList& chosen = generator.ReportLists.ObjectSelections[kind.ObjectSelection];
    chosen.clear();
    for (int i = 0; i < objects.Count() && i < count; ++i)
      if (const auto* object = dynamic_cast<const TVELDatabaseObject*>(objects.GetObject(i)))
        chosen.push_back(object->GetNonQuotedQualifiedName());
    generator.DocumentSettings.SetValue(kind.IncludeKey, INCLUDESELECTED);
  }
}

// Each details page the run wrote has one heading per object of its kind.
void ExpectEveryObjectHeaded(TVELReportGenerator& generator, TVELDataDictionary& model, const fs::path& folder) {
  generator.DataDictionary = &model;
  for (const TVELReportKindPages& kind : ReportKindPages()) {
    TVELObjectRefs objects;
    generator.CollectObjects(objects, kind.Type);
    const std::string page = ReadBytes(folder / generator.DocumentSettings.GetValue(kind.DetailsFile));
    EXPECT_EQ(CountOccurrences(page, kHeading), objects.Count()) << kind.DetailsFile;
  }
}

class ReportSweep : public ::testing::Test {
protected:
  TShippedTargetsScope targets_;
  fs::path dir_ = MakeTestTempDir();

  ReportSweep() { EnsureGuiApplication(); }
  ~ReportSweep() override { fs::remove_all(dir_); }

  // A run of one format into a fresh folder; the file it made.
  fs::path Run(TVELReportGenerator& generator, TVELDataDictionary& model, const std::string& format,
               const std::string& label) {
    const fs::path folder = dir_ / label;
    fs::remove_all(folder);
    fs::create_directories(folder);
    TVELSettingsList& s = generator.DocumentSettings;
    s.SetValue(OUTPUTTYPE, format);
    s.SetValue(OUTPUTPATHHTML, folder.string());
    s.SetValue(OUTPUTFILERTF, (folder / "report.doc").string());
    s.SetValue(OUTPUTPATHPDF, (folder / "report.pdf").string());
    generator.GenerateReport(model);
    if (format == "HTML") return folder / "index.html";
    return folder / (format == "RTF" ? "report.doc" : "report.pdf");
  }
};

// The real-world sources and the two sample databases in every dialect, by
// name: each is a case of its own, so that the runs, which cost most under
// the sanitizers, spread over the shards of the program.
struct TCorpusEntry {
  std::string Name;
  std::string Target;
  bool Sample = false;  // a file of the sample databases, not a source
};

void PrintTo(const TCorpusEntry& entry, std::ostream* out) { *out << entry.Name; }

std::vector<TCorpusEntry> CorpusEntries() {
  std::vector<TCorpusEntry> entries;
  for (const TSource& source : Sources()) entries.push_back({source.Name, source.Target, false});
  const std::map<std::string, std::string> dialects = {
      {"chinook/Chinook_Db2.sql", "db2luw11"},           {"chinook/Chinook_MySql.sql", "mysql8"},
      {"chinook/Chinook_Oracle.sql", "oracle11"},        {"chinook/Chinook_PostgreSql.sql", "postgresql9"},
      {"chinook/Chinook_SqlServer.sql", "mssqlserver2016"}, {"chinook/Chinook_Sqlite.sql", "sqlite3"},
      {"sakila/db2-sakila-schema.sql", "db2luw11"},      {"sakila/mysql-sakila-schema.sql", "mysql8"},
      {"sakila/oracle-sakila-schema.sql", "oracle11"},   {"sakila/postgres-sakila-schema.sql", "postgresql9"},
      {"sakila/sql-server-sakila-schema.sql", "mssqlserver2016"}, {"sakila/sqlite-sakila-schema.sql", "sqlite3"}};
  for (const auto& [file, target] : dialects) entries.push_back({file, target, true});
  return entries;
}

std::unique_ptr<TVELDataDictionary> ImportEntry(const TCorpusEntry& entry) {
  if (entry.Sample) return ImportScriptFile(fs::path(CorpusSqlDir()) / entry.Name, entry.Target).Model;
  for (const TSource& source : Sources())
    if (source.Name == entry.Name) return ImportSource(source).Model;
  return nullptr;
}

class ReportSweepCorpus : public ReportSweep, public ::testing::WithParamInterface<TCorpusEntry> {};

std::string EntryCaseName(const ::testing::TestParamInfo<TCorpusEntry>& info) {
  std::string name;
  for (const char c : info.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace

TEST_P(ReportSweepCorpus, InEveryFormatWithEverythingOnAndOff) {
  REQUIRE_REAL_CORPUS();
  REQUIRE_SQL_CORPUS();
  const TCorpusEntry& corpus = GetParam();
  std::unique_ptr<TVELDataDictionary> imported = ImportEntry(corpus);
  ASSERT_NE(imported, nullptr);
  TVELDataDictionary& model = *imported;
  for (const bool on : {true, false}) {
    TVELReportGenerator generator;
    generator.SetDbId(corpus.Target);
    generator.TitlePageSettings.SetValue("Title", corpus.Name);
    TickEverything(generator, on);
    const std::string label = on ? "on" : "off";
    const fs::path html = Run(generator, model, "HTML", label + "-html");
    EXPECT_TRUE(fs::exists(html)) << label;
    if (on) ExpectEveryObjectHeaded(generator, model, html.parent_path());
    if (on) SelectFirstObjects(generator, model, 1);
    const fs::path rtf = Run(generator, model, "RTF", label + "-rtf");
    EXPECT_TRUE(ReadBytes(rtf).starts_with("{\\rtf1")) << label;
    const fs::path pdf = Run(generator, model, "PDF", label + "-pdf");
    EXPECT_TRUE(ReadBytes(pdf).starts_with("%PDF")) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReportSweepCorpus, ::testing::ValuesIn(CorpusEntries()), EntryCaseName);

// The corpus brings every kind of object a report has a chapter for but
// rules, which no import makes: the sweep above reports each of them.
TEST_F(ReportSweep, CorpusBringsEveryKindOfObject) {
  REQUIRE_REAL_CORPUS();
  REQUIRE_SQL_CORPUS();
  std::vector<int> kinds(ReportKindPages().size());
  for (const TCorpusEntry& corpus : CorpusEntries()) {
    std::unique_ptr<TVELDataDictionary> model = ImportEntry(corpus);
    ASSERT_NE(model, nullptr) << corpus.Name;
    for (const TVELReportKindPages& kind : ReportKindPages()) {
      TVELObjectRefs objects;
      TVELReportGenerator counter;
      counter.SetDbId(corpus.Target);
      TickEverything(counter, true);
      counter.DataDictionary = model.get();
      counter.CollectObjects(objects, kind.Type);
      if (objects.Count() > 0) ++kinds[&kind - ReportKindPages().data()];
    }
  }
  for (std::size_t i = 0; i < ReportKindPages().size(); ++i) {
    if (ReportKindPages()[i].Type == TVELObjectType::Rule) continue;
    EXPECT_GT(kinds[i], 0) << "no corpus model has " << ReportKindPages()[i].DetailsFile;
  }
}

// One object of every kind on a target that has them all: each details
// section opens with its kind's heading (a sequence's from the target's
// label), also in the single document of RTF and PDF output.
TEST_F(ReportSweep, EveryKindOfObjectHasItsHeading) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  TVELEntity* orders = AddNamedEntity(*model, "orders");
  Attr(orders, "id")->SetPrimaryKey(true);
  TVELEntity* lines = AddNamedEntity(*model, "lines");
  Attr(lines, "id")->SetPrimaryKey(true);
  AddRelationshipBetween(*model, orders, lines, std::nullopt, "holds")->UseNameTemplate = false;
  AddTopObject<TVELDomain>(*model, "money")->DataType->SetPropertyValue("DataType", "INTEGER");
  AddTopObject<TVELView>(*model, "open_orders")->Code = "SELECT id FROM orders";
  AddTopObject<TVELProcedure>(*model, "close_order")->Code = "BEGIN END";
  AddTopObject<TVELSequence>(*model, "order_numbers");
  AddTopObject<TVELRule>(*model, "positive")->Code = "VALUE > 0";

  const std::vector<std::pair<std::string, std::string>> headings = {
      {"entd.html", "Table: orders"},        {"attrd.html", "Column: id"},
      {"reld.html", "Relationship: holds"},  {"domd.html", "Domain: money"},
      {"viewd.html", "View: open_orders"},   {"procd.html", "Procedure: close_order"},
      {"seqd.html", "Sequence: order_numbers"}, {"ruled.html", "Rule: positive"}};
  for (const std::string format : {"HTML", "RTF", "PDF"}) {
    SCOPED_TRACE(format);
    TVELReportGenerator generator;
    generator.SetDbId("postgresql9");
    TickEverything(generator, true);
    const fs::path made = Run(generator, *model, format, format);
    if (format == "HTML") {
      for (const auto& [page, heading] : headings)
        EXPECT_NE(ReadBytes(made.parent_path() / page).find(kHeading + heading + "</div>"), std::string::npos)
            << page;
    } else {
      const std::string document = ReadBytes(made.parent_path() / "report.html");
      for (const auto& [page, heading] : headings) EXPECT_NE(document.find(heading), std::string::npos) << heading;
    }
  }
}

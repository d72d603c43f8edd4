#include "zSampleScripts.h"

#include <regex>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "zSampleModel.h"
#include "zTestPaths.h"

namespace {

// The text with every '...' literal ('' inside one) blanked out.
std::string OutsideStringLiterals(const std::string& text) {
  std::string out;
  bool inLiteral = false;
  for (char c : text) {
    if (c == '\'') {
      inLiteral = !inLiteral;  // a doubled quote closes and reopens
      out += ' ';
    } else {
      out += inLiteral ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

TShippedTargetsScope::TShippedTargetsScope() : before_(AppContext().DataRootOverride()) {
  AppContext().SetDataRootOverride(SourceDir() + "/data/");
}
TShippedTargetsScope::~TShippedTargetsScope() { AppContext().SetDataRootOverride(before_); }

std::unique_ptr<TVELDataDictionary> SampleModel(const std::string& target) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  TSampleModelOptions options;
  options.PostgreSQL = target == "postgresql9";
  options.Dialect = SampleDialectOf(target);
  BuildSampleModel(*model, options);
  model->SelectAllObjects();
  return model;
}

std::unique_ptr<TVELDataDictionary> TemplateLookalikeModel(const std::string& target) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  BuildTemplateLookalikeSample(*model, model->DatabaseSettings->enabledomains);
  model->SelectAllObjects();
  return model;
}

std::unique_ptr<TVELDataDictionary> IndependentSample(const std::string& target, TMessageCollector& messages) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("dbindependent");
  TSampleModelOptions options;
  options.WithCode = false;
  BuildSampleModel(*model, options);
  model->SelectAllObjects();
  model->OnMessage = messages.Event();
  model->SetTargetDBMS(target);
  model->ChangeTargetDBMS("dbindependent");
  return model;
}

// Both scripts in script mode, each by a fresh engine of the target's own
// driver (its overrides shape statements), on a connection that only
// carries the target definition.
std::string FirstColumnOf(TDBConnection& connection, const std::string& sql) {
  connection.ExecSQL(sql);
  TDBQuery& q = *connection.Query;
  std::string out;
  for (q.First(); !q.Eof(); q.Next()) out += (out.empty() ? "" : ",") + q.FieldAsString(q.Fields()[0].get());
  q.Close();
  return out;
}

std::unique_ptr<TDBConnection> TargetEngine(const std::string& target) {
  TShippedTargetsScope scope;
  TDBConnection probe;
  probe.SetDBID(target);
  std::unique_ptr<TDBConnection> connection = CreateDBConnection(probe.Settings.drivername);
  connection->SetDBID(target);
  return connection;
}

TScripts GenerateScripts(TVELDataDictionary& model, const std::string& target) {
  TShippedTargetsScope scope;
  const auto engine = [&] { return TargetEngine(target); };
  TScripts out;
  {
    auto connection = engine();
    connection->Restructure->GenerateCreateScript(&model, true);
    out.Create = connection->Restructure->Script;
    out.CreateErrors = connection->Restructure->ErrorCount;
    out.CreateLog = connection->Restructure->Lines;
  }
  {
    auto connection = engine();
    connection->Restructure->GenerateDropScript(&model);
    out.Drop = connection->Restructure->Script;
    out.DropErrors = connection->Restructure->ErrorCount;
  }
  return out;
}

void ChangeSample(TVELDataDictionary& model) {
  TVELEntity* mixed = model.FindEntity("MixedCase");
  mixed->Comment = "People, each with an optional mentor and a nickname";
  TVELAttribute* nickname = mixed->AddChild<TVELAttribute>(false);
  nickname->Name = "nickname";
  nickname->DataType->SetPropertyValue("DataType", "VARCHAR");
  nickname->DataType->SetLength("20");
  nickname->Comment = "What friends say";
  mixed->Attributes.Move(mixed->Attributes.Count() - 1, 2);
  static_cast<TVELAttribute*>(mixed->Attributes.FindByName("title"))->Comment = "Shown as typed, never blank";

  TVELEntity* order = model.FindEntity("order");
  order->Comment = "Orders by region and customer";
  static_cast<TVELAttribute*>(order->Attributes.FindByName("customer"))->DataType->SetLength("80");
  TVELAttribute* note = order->AddChild<TVELAttribute>(false);
  note->Name = "note";
  note->DataType->SetPropertyValue("DataType", "VARCHAR");
  note->DataType->SetLength("100");
  note->SetDefaultValue("'none'");

  TVELEntity* line = model.FindEntity("Line Item");
  line->Comment = "One article of an order";
  static_cast<TVELAttribute*>(line->Attributes.FindByName("quantity"))->SetDefaultValue("1");
  auto* sku = static_cast<TVELAttribute*>(line->Attributes.FindByName("sku"));
  sku->Name = "article";
  sku->SetNotNull(true);
  model.SelectAllObjects();
}

TAlterScript GenerateAlterScriptFor(TVELDataDictionary& now, TVELDataDictionary& before, const std::string& target) {
  TShippedTargetsScope scope;
  auto connection = TargetEngine(target);
  TAlterScript out;
  connection->Restructure->GenerateAlterScript(&now, &before, nullptr, true);
  out.Script = connection->Restructure->Script;
  out.Errors = connection->Restructure->ErrorCount;
  return out;
}

std::unique_ptr<TVELDataDictionary> AutoNumberKeyModel(const std::string& target, const std::vector<std::string>& key,
                                                       bool autoNumber) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  TVELEntity* table = AddNamedEntity(*model, "T");
  AddTypedAttribute(*table, "a", "INTEGER")->SetNotNull(true);
  TVELAttribute* id = AddTypedAttribute(*table, "id", "INTEGER");
  id->SetNotNull(true);
  id->DataType->AutoNumber = autoNumber;
  for (const std::string& name : key)
    table->PKConstraint->GetAttributeIDs().AddAttribute(*table->Attributes.FindByName(name));
  model->SelectAllObjects();
  return model;
}

std::string Joined(const TStringList& script) {
  std::string text;
  for (const std::string& entry : script) text += entry + "\r\n";
  return text;
}

std::vector<std::string> Leftovers(const std::string& script) {
  std::vector<std::string> found;
  const std::string outside = OutsideStringLiterals(script);
  static const std::regex placeholder("%[A-Za-z_][A-Za-z_0-9]*%");
  for (auto it = std::sregex_iterator(outside.begin(), outside.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  for (const char* marker : {"&^", "<#", "#>", "#13#10"})
    if (script.find(marker) != std::string::npos) found.push_back(marker);
  return found;
}

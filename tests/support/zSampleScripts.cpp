#include "zSampleScripts.h"

#include <regex>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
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

TShippedTargetsScope::TShippedTargetsScope() { AppContext().SetDataRootOverride(SourceDir() + "/data/"); }
TShippedTargetsScope::~TShippedTargetsScope() { AppContext().SetDataRootOverride(""); }

std::unique_ptr<TVELDataDictionary> SampleModel(const std::string& target) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  TSampleModelOptions options;
  options.PostgreSQL = target == "postgresql9";
  BuildSampleModel(*model, options);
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
TScripts GenerateScripts(TVELDataDictionary& model, const std::string& target) {
  TShippedTargetsScope scope;
  TDBConnection probe;
  probe.SetDBID(target);
  const std::string driver = probe.Settings.drivername;
  const auto engine = [&] {
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(driver);
    connection->SetDBID(target);
    return connection;
  };
  TScripts out;
  {
    auto connection = engine();
    connection->Restructure->GenerateCreateScript(&model, true);
    out.Create = connection->Restructure->Script;
    out.CreateErrors = connection->Restructure->ErrorCount;
  }
  {
    auto connection = engine();
    connection->Restructure->GenerateDropScript(&model);
    out.Drop = connection->Restructure->Script;
    out.DropErrors = connection->Restructure->ErrorCount;
  }
  return out;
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

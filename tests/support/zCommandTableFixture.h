#pragma once
// The ground of the command tables: one small project (three entities, a
// relationship, a text area, a group box, a second diagram, a diagram folder
// and an attribute package), its text without the last identifiers, a step
// that records everything, and where two texts part. Header-only: the
// programs that include it link the project library.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zUndo.h"
#include "project/zVersions.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"
#include "zTestPaths.h"

class TCommandTableProject : public TProjectCommandTest {
public:
  using TProjectCommandTest::main_;
  using TProjectCommandTest::model_;
  using TProjectCommandTest::project_;
  using TProjectCommandTest::undo_;

  void SetUp() override {
    customer_ = AddEntity("CUSTOMER", 40, 40);
    orders_ = AddEntity("ORDERS", 400, 40);
    items_ = AddEntity("ITEMS", 400, 300);
    ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::NonIdentifying, *main_->ShapeOf(customer_),
                         *main_->ShapeOf(orders_));
    for (TVELNamedObject* object : model_)
      if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) placed_ = relationship;
    note_ = project_->AddObjectToDiagram(TVELObjectType::TextArea, main_, 40, 400, -1, -1);
    group_ = project_->AddObjectToDiagram(TVELObjectType::Groupbox, main_, 700, 400, -1, -1);
    sales_ = project_->Diagrams.AddDiagram();
    sales_->Name = "SALES";
    project_->Diagrams.CopyShapeToDiagram(main_->ShapeOf(customer_), sales_);
    project_->Diagrams.AddFolder("Areas");
    packages_ = std::make_unique<TVELPackages>(&model_);
    audit_ = packages_->Packages.Add(std::make_unique<TVELPackage>(packages_.get()));
    audit_->Name = "Audit";
    audit_->AddItem()->SetName("created_at");
    project_->RefreshAllDiagrams();
    undo_.Clear();
  }

  TVELEntity* AddEntity(const std::string& name, int32_t left, int32_t top) {
    auto* entity =
        static_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, main_, left, top, -1, -1));
    entity->SetName(name);
    Attr(entity, name + "_ID")->SetPrimaryKey(true);
    Attr(entity, name + "_NOTE", "VARCHAR(20)");
    return entity;
  }

  using TProjectCommandTest::Text;

  // One step holding every model object, diagram and shape as they are.
  void RecordEverything() {
    undo_.BeginAction();
    for (TVELNamedObject* object : model_) undo_.RecordModified(object);
    for (int i = 0; i < project_->Diagrams.Count(); ++i) {
      TVELDiagram* diagram = project_->Diagrams.Get(i);
      undo_.RecordModified(diagram);
      for (TDGControl* control : diagram->Controls()) undo_.RecordModified(control);
      for (TDGConnector* connector : diagram->Connectors()) undo_.RecordModified(connector);
    }
    undo_.EndAction("everything", true);
  }

  TDGControl& Box(TVELNamedObject* object, TVELDiagram* diagram = nullptr) {
    return *dynamic_cast<TDGControl*>((diagram != nullptr ? diagram : main_)->ShapeOf(object));
  }
  TDGConnector& Line(TVELNamedObject* object) { return *dynamic_cast<TDGConnector*>(main_->ShapeOf(object)); }

  TVELEntity* customer_ = nullptr;
  TVELEntity* orders_ = nullptr;
  TVELEntity* items_ = nullptr;
  TVELRelationship* placed_ = nullptr;
  TVELNamedObject* note_ = nullptr;
  TVELNamedObject* group_ = nullptr;
  TVELDiagram* sales_ = nullptr;
  std::unique_ptr<TVELPackages> packages_;
  TVELPackage* audit_ = nullptr;
};

// Where two project texts part, with some text of each around it; empty
// when they are equal.
inline std::string TextDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t from = at > 120 ? at - 120 : 0;
  return "expected ..." + expected.substr(from, 300) + "\n   actual ..." + actual.substr(from, 300);
}

// The text of a source file, comments taken out.
inline std::string SourceWithoutComments(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return std::regex_replace(text.str(), std::regex(R"(//[^\n]*)"), "");
}

// The headers of a source folder (under src/) whose names pass the filter.
inline std::vector<std::filesystem::path> SourceHeaders(const std::string& folder,
                                                        const std::function<bool(const std::string&)>& take) {
  std::vector<std::filesystem::path> headers;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/src/" + folder))
    if (entry.path().extension() == ".h" && take(entry.path().filename().string())) headers.push_back(entry.path());
  return headers;
}

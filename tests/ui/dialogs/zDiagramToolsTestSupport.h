#pragma once
// What the tests of the diagram tool dialogs share: an active project on the
// fixture target with its main diagram and an undo list, entities placed on
// the main diagram, and the check that no caption of a window is cut.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

class DiagramToolsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    targets_ = std::make_unique<TFixtureTargetsScope>();
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS("full");
    main_diagram_ = project_->Diagrams.AddMainDiagram();
    undo_ = std::make_unique<TVELUndoList>();
    undo_->DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = main_diagram_;
    AppContext().UndoList = undo_.get();
  }
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    project_.reset();
    undo_.reset();
    targets_.reset();
    UiTest::TearDown();
  }
  TVELEntity* AddEntity(const std::string& name, int32_t left = -1, int32_t top = 40) {
    if (left < 0) left = 40 + 220 * main_diagram_->ControlCount();
    auto* entity = static_cast<TVELEntity*>(
        project_->AddObjectToDiagram(TVELObjectType::Entity, main_diagram_, left, top, -1, -1));
    entity->SetName(name);
    return entity;
  }

  std::unique_ptr<TFixtureTargetsScope> targets_;
  std::unique_ptr<TVELProject> project_;
  std::unique_ptr<TVELUndoList> undo_;
  TVELDiagram* main_diagram_ = nullptr;
};

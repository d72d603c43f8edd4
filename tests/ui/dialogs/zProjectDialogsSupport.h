#pragma once
// The windows that act on the active project: a project on one of the
// fixture targets, made active with its own undo list.
#include <memory>
#include <string>

#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "zDefinitionDialogsSupport.h"

class ProjectDialogsTest : public DefinitionDialogsTest {
protected:
  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
    AppContext().UndoList = nullptr;
    project_.reset();
    DefinitionDialogsTest::TearDown();
  }

  void OpenProject(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    TVELDiagram* diagram = project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = diagram;
    AppContext().UndoList = &undo_;
  }
  TVELEntity* AddEntity(const std::string& name, int left) {
    auto* entity = dynamic_cast<TVELEntity*>(project_->AddObjectToDiagram(
        TVELObjectType::Entity, project_->Diagrams.GetMainDiagram(), left, 10, -1, -1));
    entity->SetName(name);
    return entity;
  }
  TVELRelationship* AddRelationship(TVELEntity* parent, TVELEntity* child) {
    return dynamic_cast<TVELRelationship*>(project_->AddObjectToDiagram(
        TVELObjectType::Relationship, project_->Diagrams.GetMainDiagram(), 0, 0, parent->ID, child->ID));
  }
  std::string ModelText() const { return project_->DataDictionary.SaveToXML(); }
  void Undo() { UndoLastActionQuietly(undo_, *project_); }

  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
};

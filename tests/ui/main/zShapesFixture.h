#pragma once
// A new project in the started main window whose main diagram holds the
// shapes a test of the diagram's commands puts there: entities by name,
// lines between them, a text area and a group box. Shapes are looked up
// afresh each time: an undo may give the diagram new ones.
#include <initializer_list>
#include <string>
#include <utility>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "zMainWindowFixture.h"

class ShapesFixture : public MainWindowFixture {
protected:
  // Entities at the lefts on the top row, then a text area and a group box below.
  void OpenWithShapes(std::initializer_list<std::pair<const char*, int>> entities) {
    window_->OpenProject({});
    ASSERT_NE(Active(), nullptr);
    diagram_ = Active()->Diagrams.GetMainDiagram();
    for (auto [name, left] : entities)
      Active()->AddObjectToDiagram(TVELObjectType::Entity, diagram_, left, 10, -1, -1)->SetName(name);
  }
  void AddNotes() {
    Active()->AddObjectToDiagram(TVELObjectType::TextArea, diagram_, 10, 300, -1, -1);
    Active()->AddObjectToDiagram(TVELObjectType::Groupbox, diagram_, 300, 300, -1, -1);
  }
  void Relate(const char* parent, const char* child) {
    Active()->AddObjectToDiagram(TVELObjectType::Relationship, diagram_, 0, 0, EntityID(parent), EntityID(child));
  }
  int32_t EntityID(const char* name) const { return Active()->DataDictionary.FindByName(name)->ID; }
  TDGControl* Entity(const char* name) const {
    return dynamic_cast<TDGControl*>(diagram_->FindObjectByID(EntityID(name)));
  }
  template <class Shape>
  Shape* First() const {
    for (TDGControl* control : diagram_->Controls())
      if (auto* shape = dynamic_cast<Shape*>(control)) return shape;
    return nullptr;
  }

  TVELDiagram* diagram_ = nullptr;
};

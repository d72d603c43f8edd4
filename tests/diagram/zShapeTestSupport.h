#pragma once
// Shapes of a small model on a test panel: the model lives as long as the
// fixture and each shape is listed with its model object, as the diagram
// does it.
#include <memory>

#include <gtest/gtest.h>

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zRelationship.h"
#include "utils/zAppContext.h"
#include "zDiagramTestSupport.h"
#include "zModelTestSupport.h"

// A panel standing for a diagram: display preferences, a name and the
// attributes it hides on every shape.
class TTestDiagramPanel : public TDGPanel {
public:
  TVELSettingsList Preferences;
  std::string Name;
  bool HasPreferences = false;
  std::vector<int32_t> HiddenEverywhere;

  const TVELSettingsList* GetDisplayPreferences() const override { return HasPreferences ? &Preferences : nullptr; }
  std::string GetDiagramName() const override { return Name; }
  bool IsAttributeHidden(const TVELAttribute& attribute) const override {
    return std::find(HiddenEverywhere.begin(), HiddenEverywhere.end(), attribute.ID) != HiddenEverywhere.end();
  }
};

class TShapeTest {
protected:
  TFixedScratchCanvasScope metrics_{7, 13};
  std::unique_ptr<TVELDataDictionary> model_ = NewModel("full");
  TTestDiagramPanel panel_;

  TShapeTest() {
    panel_.DiagramWidth = 13600;
    panel_.DiagramHeight = 11600;
  }
  ~TShapeTest() { panel_.Release(); }

  TDGControl* Box(int32_t left, int32_t top, int32_t width, int32_t height) {
    TDGControl* control = panel_.CreateObject<TDGControl>();
    control->SetBounds(left, top, width, height);
    return control;
  }

  template <class T>
  T* Show(TVELNamedObject* object) {
    T* shape = panel_.CreateObject<T>();
    shape->ModelObject = object;
    object->DiagramShapes.push_back(shape);
    shape->Changed();
    return shape;
  }

  template <class T>
  T* Connect(TVELNamedObject* connection, TDGControl* from, TDGControl* to) {
    T* connector = panel_.CreateObject<T>();
    connector->ModelObject = connection;
    connection->DiagramShapes.push_back(connector);
    connector->FromControl = from;
    connector->ToControl = to;
    connector->Changed();
    return connector;
  }

  TVELAttribute* KeyAttribute(TVELEntity* entity, const std::string& name) {
    TVELAttribute* a = AddTypedAttribute(*entity, name, "INTEGER");
    a->SetPrimaryKey(true);
    a->SetNotNull(true);
    return a;
  }

  // The relationship with one pair from the parent's key attribute to the child's.
  TVELRelationship* Link(TVELEntity* parent, TVELAttribute* key, TVELEntity* child, TVELAttribute* fk,
                         TVELRelationshipType type = TVELRelationshipType::NonIdentifying) {
    TVELRelationship* r = AddRelationshipBetween(*model_, parent, child, type);
    r->AddPair(key->ID, fk->ID);
    return r;
  }
};

// A customer and its orders: keys "id" in both, the foreign key "cust_id"
// (nullable) of a non-identifying relationship.
class TOrderModelTest : public TShapeTest {
protected:
  TVELEntity* customer_ = AddNamedEntity(*model_, "Customer");
  TVELAttribute* customerID_ = KeyAttribute(customer_, "id");
  TVELEntity* order_ = AddNamedEntity(*model_, "Order");
  TVELAttribute* orderID_ = KeyAttribute(order_, "id");
  TVELAttribute* custID_ = AddTypedAttribute(*order_, "cust_id", "INTEGER");
  TVELRelationship* placed_ = Link(customer_, customerID_, order_, custID_);
};

// The project's diagram list over a small model, as a project holds it;
// objects are added as a loaded model has them (with the identifier they keep).
class TDiagramListTest : public ::testing::Test {
protected:
  TFixedScratchCanvasScope metrics_{7, 13};
  std::unique_ptr<TVELDataDictionary> model_ = NewModel("full");
  TVELLabels labels_;
  TVELDiagrams diagrams_;

  TDiagramListTest() {
    diagrams_.DataDictionary = model_.get();
    diagrams_.Labels = &labels_;
  }
  ~TDiagramListTest() override {
    // Handlers a test set capture its locals, gone by now.
    diagrams_.OnDiagramRemoved = nullptr;
    diagrams_.OnActiveDiagramChanged = nullptr;
    diagrams_.OnDiagramRenamed = nullptr;
    diagrams_.Clear();
    AppContext().ActiveDiagram = nullptr;
  }

  template <class T>
  T* Top(const std::string& name) {
    T* object = AddTopObject<T>(*model_, name);
    object->OriginalID = object->ID;
    return object;
  }
};


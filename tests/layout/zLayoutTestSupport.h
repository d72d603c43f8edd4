/*
 * Builds entity boxes and connectors on the panel inherited from TShapeTest, runs
 * AutoLayoutControls over them and reads back where they ended up. A test makes boxes with Entity
 * or Entities, joins them with Relate or Chain, converts them with AsControls and passes them to
 * LayOut; Places and AnyOverlap then judge the result. The panel, the model and options_ are
 * shared by these helpers within one test. A separate scope class swaps the program folder and
 * puts the earlier one back.
 */
#pragma once
// Entities and relationships of a small model on a test panel, laid out with
// the grid off and the shuffle's generator fixed.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../diagram/zShapeTestSupport.h"
#include "elements/zSettingsList.h"
#include "layout/zAutoLayoutUtils.h"
#include "layout/zLinearLayout.h"
#include "utils/zAppContext.h"

class TLayoutTest : public ::testing::Test, protected TShapeTest {
protected:
  TVELSettingsList options_;

  TLayoutTest() {
    panel_.SetSnapToGrid(false);
    SeedLayoutRandom(20261215);
    options_.SetValue("AutoLayoutResizeControls", "0");
  }
  // The override outlives the fixture, so one set by a test would otherwise still be in force in
  // the next.
  ~TLayoutTest() override { SetAutoLayoutFactoryOverride(nullptr); }

  // An entity box of a fixed size (no fitting to its text).
  TDGEntityControl* Entity(const std::string& name, int32_t width = 100, int32_t height = 100,
                           const std::string& schema = "") {
    TVELEntity* entity = AddNamedEntity(*model_, name);
    entity->Schema = schema;
    auto* box = Show<TDGEntityControl>(entity);
    box->SetAutoSize(false);
    // All boxes start at the same corner and so overlap until a layout moves them.
    box->SetBounds(600, 600, width, height);
    return box;
  }

  std::vector<TDGEntityControl*> Entities(int count, int32_t width = 100, int32_t height = 100) {
    std::vector<TDGEntityControl*> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(Entity("E" + std::to_string(i + 1), width, height));
    return boxes;
  }

  TDGRelationshipConnector* Relate(TDGControl* from, TDGControl* to) {
    TVELRelationship* r = AddRelationshipBetween(*model_, from->ModelObject, to->ModelObject);
    return Connect<TDGRelationshipConnector>(r, from, to);
  }

  // Each box joined to the next.
  void Chain(const std::vector<TDGEntityControl*>& boxes) {
    // Writing i + 1 < size() keeps an empty list from wrapping the unsigned size around.
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) Relate(boxes[i], boxes[i + 1]);
  }

  template <class T>
  static std::vector<TDGControl*> AsControls(const std::vector<T*>& boxes) {
    return {boxes.begin(), boxes.end()};
  }

  void LayOut(int method, const std::vector<TDGControl*>& controls) {
    AutoLayoutControls(panel_, method, controls, &options_);
  }

  static std::pair<int32_t, int32_t> Place(const TDGControl* control) { return {control->Left, control->Top}; }

  template <class T>
  static std::multiset<std::pair<int32_t, int32_t>> Places(const std::vector<T*>& boxes) {
    // A multiset ignores the order of the boxes but still counts two boxes at one place twice.
    std::multiset<std::pair<int32_t, int32_t>> places;
    for (const T* box : boxes) places.insert(Place(box));
    return places;
  }

  template <class T>
  static bool AnyOverlap(const std::vector<T*>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const T& a = *boxes[i];
        const T& b = *boxes[j];
        // The comparisons are strict: boxes that only share an edge, one ending at 100 where the
        // next begins, do not overlap.
        if (a.Left < b.GetRight() && b.Left < a.GetRight() && a.Top < b.GetBottom() && b.Top < a.GetBottom())
          return true;
      }
    return false;
  }
};

// Points the program folder somewhere else while it lives.
class TProgramFolderScope {
public:
  explicit TProgramFolderScope(const std::filesystem::path& folder)
      : previous_(AppContext().ProgramFolderOverride()) {
    AppContext().SetProgramFolderOverride(folder);
  }
  ~TProgramFolderScope() { AppContext().SetProgramFolderOverride(previous_); }
  // A copy would restore the folder a second time, at the wrong moment.
  TProgramFolderScope(const TProgramFolderScope&) = delete;
  TProgramFolderScope& operator=(const TProgramFolderScope&) = delete;

private:
  std::filesystem::path previous_;
};

#pragma once
// Window tests over a project's main diagram: a small model, its diagram
// list and entities placed on the diagram.
#include <memory>
#include <string>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

class DiagramUiTest : public UiTest {
protected:
  std::unique_ptr<TVELDataDictionary> model_;
  TVELLabels labels_;
  std::unique_ptr<TVELDiagrams> diagrams_;
  TVELDiagram* diagram_ = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    model_ = NewModel("full");
    diagrams_ = std::make_unique<TVELDiagrams>();
    diagrams_->DataDictionary = model_.get();
    diagrams_->Labels = &labels_;
    diagram_ = diagrams_->AddMainDiagram();
  }
  void TearDown() override {
    diagrams_.reset();
    AppContext().ActiveDiagram = nullptr;
    UiTest::TearDown();
  }

  TDGEntityControl* Entity(const std::string& name, int32_t left, int32_t top, int32_t width = 150,
                           int32_t height = 80) {
    auto* box = dynamic_cast<TDGEntityControl*>(diagram_->CreateShape(AddNamedEntity(*model_, name)));
    EXPECT_NE(box, nullptr);
    box->SetAutoSize(false);
    box->SetBounds(left, top, width, height);
    return box;
  }
};

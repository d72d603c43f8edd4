#pragma once
// What the editor window tests share: the global editor texts reset before
// each test.
#include <QWidget>

#include "ui/editors/zEditorSettings.h"
#include "zUiTestSupport.h"

class EditorUiTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    EditorTexts().Options.clear();
    EditorTexts().Styles.clear();
  }
  void TearDown() override {
    EditorTexts().Options.clear();
    EditorTexts().Styles.clear();
    UiTest::TearDown();
  }
};

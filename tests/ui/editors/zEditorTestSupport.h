#pragma once
// What the editor window tests share: the global editor texts reset before
// each test, and the check that no caption of a window is cut.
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

// Every shown label, check box, radio button and push button below the
// widget shows its whole caption.
void ExpectCaptionsFit(QWidget& window);

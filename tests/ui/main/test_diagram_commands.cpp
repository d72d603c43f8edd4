// The diagram's display settings and the shape popup's commands: settings
// and layout changes are no undo steps, the connector's straightening and
// routing and an accepted font are one each and undo to the same text, and
// the automatic layout empties the undo list once accepted.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QSignalSpy>
#include <functional>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zEntity.h"
#include "project/zUndo.h"
#include "ui/dialogs/frmAlign.h"
#include "ui/dialogs/frmAutoLayout.h"
#include "ui/editors/frmExtendedEditor.h"
#include "ui/editors/zEditor.h"
#include "ui/main/zCommandStates.h"
#include "zShapesFixture.h"

namespace {

class DiagramCommandTest : public ShapesFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenWithShapes({{"Customer", 10}, {"Orders", 300}});
    Relate("Customer", "Orders");
    AddNotes();
    // Measured and routed now, so that texts taken before a command are settled.
    RefreshShapes(*diagram_);
    window_->UndoList().Clear();
  }
  TDGControl* Box(int index) const { return diagram_->Controls().at(static_cast<std::size_t>(index)); }
  TDGConnector* Line() const { return diagram_->Connectors().at(0); }
  void Popup(TDGObject* shape, const std::string& path) {
    window_->PopupTarget = shape;
    QAction* item = TFormMain::PopupMenuItem(window_->PopupMenu, path);
    ASSERT_NE(item, nullptr) << path;
    item->trigger();
  }
  std::string DiagramsText() const { return Active()->Diagrams.SaveToText(); }
  std::string NewestAction() const {
    return window_->UndoList().Count() > 0 ? window_->UndoList().GetAction(0)->Description : "";
  }
};

TEST_F(DiagramCommandTest, DisplaySettingsTakeTheItemsIndexAndAreNoUndoStep) {
  const std::string options = "&Diagram/Entity display options/";
  // An older step that holds the diagram as it was: undoing it would put the
  // old settings back, so the first setting forgets it.
  window_->UndoList().BeginAction();
  window_->UndoList().RecordModified(diagram_);
  window_->UndoList().EndAction("edit diagram", true);
  // The combo shows the level without running its own handler.
  QSignalSpy comboChanges(window_->cbDisplayLevel, &QComboBox::currentIndexChanged);
  window_->MenuItem(options + "Attribute display level/Keys")->trigger();
  EXPECT_EQ(diagram_->DisplayLevel, 1);
  EXPECT_EQ(window_->cbDisplayLevel->currentIndex(), 1);
  EXPECT_EQ(comboChanges.count(), 0);

  window_->MenuItem(options + "Label display style/Show labels with names")->trigger();
  EXPECT_EQ(diagram_->EntityLabelDisplayType, 1);
  EXPECT_TRUE(window_->MenuItem(options + "Label display style/Show labels with names")->isChecked());

  QAction* pk = window_->MenuItem(options + "Indicators/Show primary key indicator");
  for (bool expected : {!diagram_->ShowPKIndicator, diagram_->ShowPKIndicator}) {
    pk->trigger();
    EXPECT_EQ(diagram_->ShowPKIndicator, expected);
    EXPECT_EQ(pk->isChecked(), expected);
  }
  EXPECT_EQ(window_->UndoList().Count(), 0);
}

TEST_F(DiagramCommandTest, PopupCommandsChangeTheirShapeOnlyAndAreNoUndoStep) {
  Entity("Orders")->SetBounds(300, 10, 400, 200);
  ASSERT_EQ(Entity("Orders")->Width, 400);
  diagram_->Selection().Add(Line());
  struct Case {
    const char* Path;
    std::function<TDGObject*()> Target;
    std::function<bool()> Holds;
  };
  auto area = [this] { return First<TDGTextAreaControl>(); };
  auto group = [this] { return First<TDGGroupBoxControl>(); };
  const bool autoSized = area()->AutoSize;
  const Case cases[] = {
      // Wrapping the text ends its auto-size: this comes first.
      {"Format/Auto size", area, [&] { return area()->AutoSize != autoSized; }},
      {"Padding/15", area, [&] { return area()->Padding == 15; }},
      {"Alignment/Left", area, [&] { return area()->Alignment == 0; }},
      // The text's alignment is no command for a group box.
      {"Alignment/Right", group, [&] { return group()->Alignment == 0 && group()->CaptionPosition == 0; }},
      {"Word wrap", area, [&] { return area()->WordWrap == 1; }},
      {"Word wrap", group, [&] { return group()->WordWrap == 1; }},
      {"Format/Alignment/Center bottom", group,
       [&] { return group()->CaptionPosition == 1 && group()->Alignment == 2; }},
      {"Format/Alignment/Right top", group, [&] { return group()->CaptionPosition == 0 && group()->Alignment == 1; }},
      // The caption places are no command for a text area.
      {"Format/Alignment/Right bottom", area, [&] { return area()->Alignment == 0; }},
      {"Format/Level/Bring to front", [this] { return Entity("Customer"); },
       [this] { return diagram_->Controls().back() == Entity("Customer"); }},
      {"Format/Level/Send to back", group, [&] { return diagram_->Controls().front() == group(); }},
      {"Recalculate size", [this] { return Entity("Orders"); }, [this] { return Entity("Orders")->Width < 400; }},
      {"Hide relationship", [this] { return Line(); },
       [this] { return Line()->Hidden && !diagram_->Selection().Contains(Line()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    Popup(c.Target(), c.Path);
    EXPECT_TRUE(c.Holds());
  }
  EXPECT_EQ(window_->UndoList().Count(), 0);
}

TEST_F(DiagramCommandTest, StraightenAndRoutingAreOneUndoStepEachAndUndoToTheSameText) {
  // One box well below the other and a little to the right: the line bends.
  Box(1)->SetBounds(Box(0)->Left + 20, Box(0)->Top + 200, Box(1)->Width, Box(1)->Height);
  Line()->Changed();
  const std::string bent = DiagramsText();

  Popup(Line(), "Straighten");
  EXPECT_NE(DiagramsText(), bent);
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(NewestAction(), "straighten line");
  window_->UndoLastAction();
  EXPECT_EQ(DiagramsText(), bent);

  Popup(Line(), "Routing/U-style");
  EXPECT_EQ(Line()->Routing, drtTopBottom);
  EXPECT_EQ(NewestAction(), "change line routing");
  window_->UndoLastAction();
  EXPECT_EQ(DiagramsText(), bent);
  EXPECT_EQ(window_->UndoList().Count(), 0);

  // A routing the line has already changes nothing and keeps no action.
  Popup(Line(), "Routing/Auto");
  EXPECT_EQ(window_->UndoList().Count(), 0);
}

TEST_F(DiagramCommandTest, ThePopupsFontStartsOnTheShapesAndOnlyAnAcceptedOneIsAnAction) {
  TDGControl* area = First<TDGTextAreaControl>();
  TFont font = area->Font;
  font.Size = 13;
  area->SetFont(font);
  const std::string before = DiagramsText();
  bool accept = false;
  std::vector<int> presets;
  Extra = [&](QDialog& d) {
    auto* fonts = dynamic_cast<QFontDialog*>(&d);
    if (fonts == nullptr) return false;
    presets.push_back(fonts->currentFont().pointSize());
    if (!accept) {
      fonts->reject();
      return true;
    }
    QFont chosen = fonts->currentFont();
    chosen.setPointSize(20);
    fonts->setCurrentFont(chosen);
    fonts->accept();
    return true;
  };
  Popup(area, "Format/Font...");
  EXPECT_EQ(window_->UndoList().Count(), 0);
  EXPECT_EQ(DiagramsText(), before);

  accept = true;
  Popup(First<TDGTextAreaControl>(), "Format/Font...");
  EXPECT_EQ(presets, (std::vector<int>{13, 13}));
  EXPECT_EQ(First<TDGTextAreaControl>()->Font.Size, 20);
  ASSERT_EQ(window_->UndoList().Count(), 1);
  EXPECT_EQ(NewestAction(), "change font");
  window_->UndoLastAction();
  EXPECT_EQ(DiagramsText(), before);
}

TEST_F(DiagramCommandTest, TableSqlShowsTheEntitysStatementUnderItsCaption) {
  auto* entity = dynamic_cast<TVELEntity*>(Entity("Orders")->ModelObject);
  ASSERT_NE(entity, nullptr);
  std::vector<std::pair<std::string, std::string>> shown;
  Extra = [&](QDialog& d) {
    auto* editor = dynamic_cast<TFormExtendedEditor*>(&d);
    if (editor == nullptr) return false;
    shown.emplace_back(FromQString(editor->windowTitle()), editor->Editor->GetText());
    editor->Editor->SetText("changed");
    editor->bOK->click();
    return true;
  };
  const std::string before = Active()->DataDictionary.SaveToXML();
  const char* const kinds[] = {"Select", "Insert", "Update"};
  for (const char* kind : kinds) Popup(Entity("Orders"), std::string("Table SQL/") + kind);
  ASSERT_EQ(shown.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[i].first, std::string("SQL for ") + kinds[i]);
    EXPECT_EQ(shown[i].second, entity->GetStatementText(i));
  }
  EXPECT_FALSE(shown[0].second.empty());
  EXPECT_EQ(Active()->DataDictionary.SaveToXML(), before);
}

TEST_F(DiagramCommandTest, AnAcceptedLayoutEmptiesTheUndoList) {
  Popup(Line(), "Routing/U-style");
  ASSERT_EQ(window_->UndoList().Count(), 1);
  // The layout's progress window takes the activation from the dialog when it
  // shows: the dialog is answered without waiting to become active.
  AppContext().RunModalHook = [this](QObject* object) {
    auto* dialog = qobject_cast<QDialog*>(object);
    dialog->show();
    Answer(*dialog);
    return dialog->result();
  };
  for (bool accept : {false, true}) {
    Extra = [accept](QDialog& d) {
      auto* layout = dynamic_cast<TFormAutolayout*>(&d);
      if (layout == nullptr) return false;
      (accept ? layout->bOK : layout->bCancel)->click();
      return true;
    };
    window_->MenuItem("&Diagram/Layout diagram...")->trigger();
    EXPECT_EQ(window_->UndoList().Count(), accept ? 0 : 1) << accept;
  }
  EXPECT_FALSE(window_->mnuUndo->isEnabled());
}

TEST_F(DiagramCommandTest, AlignOfTheDiagramWindowsPopupIsOneActionOverTheSelection) {
  Entity("Orders")->SetBounds(300, 80, Entity("Orders")->Width, Entity("Orders")->Height);
  RefreshShapes(*diagram_);
  const std::string before = DiagramsText();
  diagram_->Selection().Add(Entity("Customer"));
  diagram_->Selection().Add(Entity("Orders"));
  Extra = [](QDialog& d) {
    auto* align = dynamic_cast<TFormAlign*>(&d);
    if (align == nullptr) return false;
    align->HorizontalItems->button(0)->click();
    align->VerticalItems->button(1)->click();
    align->bOK->click();
    return true;
  };
  QAction* item = TFormMain::PopupMenuItem(window_->PopupDiagramWindow, "Align...");
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(Entity("Orders")->Top, Entity("Customer")->Top);
  EXPECT_EQ(Entity("Orders")->Left, 300);
  ASSERT_EQ(NewestAction(), "aligning");
  window_->UndoLastAction();
  EXPECT_EQ(DiagramsText(), before);
}

TEST(AlignToGridState, EnabledOnlyWithTheGridShownAndSnappingOff) {
  struct Case {
    bool ProjectOpen, DisplayGrid, SnapToGrid, Enabled;
  };
  const Case cases[] = {{true, true, false, true},
                        {true, true, true, false},
                        {true, false, false, false},
                        {false, true, false, false}};
  for (const Case& c : cases) {
    TUiStateSnapshot state;
    state.ProjectOpen = c.ProjectOpen;
    state.DisplayGrid = c.DisplayGrid;
    state.SnapToGrid = c.SnapToGrid;
    EXPECT_EQ(ComputeCommandStates(state).Item("&View/Align to &grid").Enabled, c.Enabled)
        << c.ProjectOpen << c.DisplayGrid << c.SnapToGrid;
  }
}

}  // namespace

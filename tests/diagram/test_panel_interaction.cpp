// The panel's mouse and keys without a window: presses, drags and releases,
// the modes, panning, arrow-key series, hover cursors and the view centre.
#include <gtest/gtest.h>

#include "diagram/dgcontrols.h"
#include "zDiagramTestSupport.h"

namespace {

constexpr TDGShiftState kNoKeys{};
constexpr TDGShiftState kShift{true, false};
constexpr TDGShiftState kCtrl{false, true};
constexpr auto kLeft = TDGMouseButton::Left;

// The events the panel fires, in order, with the shape's left edge or "panel".
class Interaction : public ::testing::Test, protected TDiagramTest {
protected:
  TRecordingView view_;
  std::vector<std::string> events_;
  int beforeMoves_ = 0;

  Interaction() {
    panel_.SetView(&view_);
    auto name = [](TDGObject* shape) {
      if (shape == nullptr) return std::string("panel");
      if (auto* c = dynamic_cast<TDGControl*>(shape)) return std::to_string(c->Left);
      return std::string("connector");
    };
    panel_.OnObjectClick = [this, name](TDGObject* s) { events_.push_back("click " + name(s)); };
    panel_.OnObjectDblClick = [this, name](TDGObject* s) { events_.push_back("dblclick " + name(s)); };
    panel_.OnRightClick = [this, name](TDGObject* s) { events_.push_back("right " + name(s)); };
    panel_.OnConnect = [this](TDGPanel* p) {
      events_.push_back("connect " + std::to_string(p->ConnectSource->Left) + " " +
                        std::to_string(p->ConnectTarget->Left));
    };
    panel_.OnPan = [this](TDGPanel*, int state) { events_.push_back("pan " + std::to_string(state)); };
    panel_.OnBeforeMove = [this](TDGSelection*) { ++beforeMoves_; };
  }
  ~Interaction() override { panel_.SetView(nullptr); }

  void Drag(TPoint from, TPoint to, TDGShiftState shift = kNoKeys) {
    panel_.MouseDown(kLeft, shift, from.X, from.Y);
    panel_.MouseMove(shift, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
    panel_.MouseMove(shift, to.X, to.Y);
    panel_.MouseUp(kLeft, shift, to.X, to.Y);
  }
};

}  // namespace

TEST_F(Interaction, DragMovesTheSelectionOnceReleasedElsewhere) {
  TDGControl* a = Box(96, 96);
  panel_.Select(a);
  Drag({150, 150}, {190, 174});
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{136, 120}));
  EXPECT_EQ(beforeMoves_, 1);
  EXPECT_EQ(events_, (std::vector<std::string>{"click 96"}));
  // Released where it was pressed: nothing moves, nothing is recorded.
  Drag({150, 150}, {150, 150});
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{136, 120}));
  EXPECT_EQ(beforeMoves_, 1);
  // Points are client pixels plus the scroll position.
  view_.Position = {100, 0};
  panel_.UpdateScrollOffsets();
  Drag({50, 130}, {66, 130});
  EXPECT_EQ(a->Left, 152);
}

TEST_F(Interaction, ShiftClickDeselectsAndStillDragsTheRest) {
  TDGControl* a = Box(96, 96);
  TDGControl* b = Box(296, 96);
  panel_.Select(a);
  panel_.Select(b);
  Drag({150, 150}, {182, 150}, kShift);
  EXPECT_FALSE(panel_.Selection().Contains(a));
  EXPECT_EQ(a->Left, 96);
  EXPECT_EQ(b->Left, 328);
  // Without Shift a press on an unselected control selects it alone.
  panel_.MouseDown(kLeft, kNoKeys, 150, 150);
  panel_.MouseUp(kLeft, kNoKeys, 150, 150);
  EXPECT_EQ(panel_.Selection().Items(), (std::vector<TDGObject*>{a}));
}

TEST_F(Interaction, RightPressAndDoubleClickFireTheirEventsWithoutDragging) {
  TDGControl* a = Box(96, 96);
  panel_.MouseDown(TDGMouseButton::Right, kNoKeys, 150, 150);
  panel_.MouseUp(TDGMouseButton::Right, kNoKeys, 150, 150);
  panel_.MouseDown(TDGMouseButton::Right, kNoKeys, 600, 600);
  EXPECT_EQ(events_, (std::vector<std::string>{"right 96", "click panel", "right panel", "click panel"}));
  panel_.MouseUp(TDGMouseButton::Right, kNoKeys, 600, 600);

  events_.clear();
  panel_.SetConnectMode(true);
  panel_.DblClick();
  panel_.MouseDown(kLeft, kNoKeys, 150, 150);
  EXPECT_FALSE(panel_.ConnectMode);
  panel_.MouseMove(kNoKeys, 200, 200);
  panel_.MouseUp(kLeft, kNoKeys, 200, 200);
  EXPECT_EQ(events_, (std::vector<std::string>{"dblclick 96", "click 96"}));
  EXPECT_EQ(a->Left, 96);
  EXPECT_EQ(beforeMoves_, 0);
  // The double click is consumed: the next press is an ordinary one.
  events_.clear();
  panel_.MouseDown(kLeft, kNoKeys, 150, 150);
  panel_.MouseUp(kLeft, kNoKeys, 150, 150);
  EXPECT_EQ(events_, (std::vector<std::string>{"click 96"}));
}

TEST_F(Interaction, PressOnEmptySpaceClearsAndTheRubberBandSelectsWhatItEncloses) {
  TDGControl* inside = Box(96, 96);
  TDGControl* across = Box(296, 96);
  TDGControl* dimmed = Box(600, 600);
  panel_.Select(dimmed);
  dimmed->SetDimmed(true);
  panel_.SetConnectMode(true);
  panel_.MouseDown(kLeft, kNoKeys, 50, 50);
  EXPECT_FALSE(panel_.ConnectMode);
  EXPECT_EQ(panel_.Selection().Count(), 0);
  EXPECT_FALSE(dimmed->Dimmed);
  panel_.MouseMove(kNoKeys, 250, 250);
  EXPECT_EQ(panel_.RubberBandRect, (TRect{50, 50, 250, 250}));
  panel_.MouseMove(kNoKeys, 350, 250);
  panel_.MouseUp(kLeft, kNoKeys, 350, 250);
  EXPECT_EQ(panel_.Selection().Items(), (std::vector<TDGObject*>{inside}));
  EXPECT_FALSE(panel_.Selection().Contains(across));
  EXPECT_EQ(panel_.RubberBandRect, TRect{});
  EXPECT_FALSE(panel_.RubberBandActive());
}

TEST_F(Interaction, ConnectDragConnectsOnlyTwoConnectableControls) {
  Box(96, 96);
  Box(496, 96);
  TDGControl* note = panel_.CreateObject<TDGTextAreaControl>();
  note->SetBounds(96, 496, 100, 60);
  ASSERT_FALSE(note->Connectable);
  struct Case {
    TPoint release;
    std::vector<std::string> events;
  } cases[] = {
      {{550, 150}, {"click 96", "connect 96 496"}},
      {{900, 900}, {"click 96"}},  // empty space
      {{150, 520}, {"click 96"}},  // a text area
  };
  for (const Case& c : cases) {
    events_.clear();
    panel_.SetConnectMode(true);
    panel_.MouseDown(kLeft, kNoKeys, 150, 150);
    panel_.MouseMove(kNoKeys, c.release.X, c.release.Y);
    EXPECT_EQ(panel_.ConnectLineRect, (TRect{150, 150, c.release.X, c.release.Y}));
    panel_.MouseUp(kLeft, kNoKeys, c.release.X, c.release.Y);
    EXPECT_EQ(events_, c.events) << c.release.X;
    EXPECT_FALSE(panel_.ConnectMode);
    EXPECT_EQ(panel_.ConnectLineRect, TRect{});
  }
  // A press on a control that cannot be connected starts nothing, and its
  // release ends the mode.
  panel_.SetConnectMode(true);
  panel_.MouseDown(kLeft, kNoKeys, 150, 520);
  EXPECT_EQ(panel_.ConnectSource, nullptr);
  EXPECT_EQ(panel_.Selection().Count(), 0);
  panel_.MouseUp(kLeft, kNoKeys, 550, 150);
  EXPECT_FALSE(panel_.ConnectMode);
}

// A plain click with a connect tool makes nothing yet, a self-reference
// least of all: it chooses the parent, and the next click the child.
TEST_F(Interaction, APlainClickChoosesTheParentAndASecondClickTheChild) {
  Box(96, 96);
  Box(496, 96);
  struct Case {
    TPoint second;
    std::vector<std::string> events;
  } cases[] = {
      {{550, 150}, {"click 96", "click 496", "connect 96 496"}},
      {{150, 150}, {"click 96", "click 96", "connect 96 96"}},  // twice the same: meant
      {{900, 900}, {"click 96", "click panel"}},                // empty space ends it
  };
  for (const Case& c : cases) {
    events_.clear();
    panel_.SetConnectMode(true);
    panel_.MouseDown(kLeft, kNoKeys, 150, 150);
    panel_.MouseUp(kLeft, kNoKeys, 151, 150);
    EXPECT_TRUE(panel_.ConnectMode) << c.second.X;
    panel_.MouseDown(kLeft, kNoKeys, c.second.X, c.second.Y);
    panel_.MouseUp(kLeft, kNoKeys, c.second.X, c.second.Y);
    EXPECT_EQ(events_, c.events) << c.second.X;
    EXPECT_FALSE(panel_.ConnectMode) << c.second.X;
  }
}

TEST_F(Interaction, CtrlDragPansAndAnArmedPanelStaysArmed) {
  TDGControl* a = Box(96, 96);
  panel_.UpdateScrollRanges();
  view_.Position = {100, 100};
  panel_.UpdateScrollOffsets();
  panel_.MouseDown(kLeft, kCtrl, 200, 200);
  EXPECT_EQ(panel_.PanMode, 2);
  panel_.MouseMove(kCtrl, 150, 180);
  // The diagram point under the mouse stays under it.
  EXPECT_EQ(view_.Position, (TPoint{150, 120}));
  EXPECT_EQ(panel_.PaintOffsetX + 150, 300);
  panel_.MouseMove(kCtrl, 120, 150);
  EXPECT_EQ(view_.Position, (TPoint{180, 150}));
  panel_.MouseUp(kLeft, kCtrl, 120, 150);
  EXPECT_EQ(panel_.PanMode, 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"pan 0", "pan 1", "pan 1", "pan 2"}));
  EXPECT_EQ(a->Left, 96);
  EXPECT_EQ(panel_.Selection().Count(), 0);

  events_.clear();
  panel_.EnterPanMode();
  Drag({200, 200}, {100, 100});
  EXPECT_EQ(view_.Position, (TPoint{280, 250}));
  EXPECT_EQ(panel_.PanMode, 1);
  EXPECT_EQ(events_, (std::vector<std::string>{"pan 0", "pan 1", "pan 1", "pan 2"}));
}

TEST_F(Interaction, HeldArrowKeyIsOneMoveSeries) {
  TDGControl* a = Box(96, 96);
  panel_.Select(a);
  // A held key repeats its press, and the system may send repeated releases between.
  panel_.KeyDown(TDGKey::Right, kCtrl, false);
  panel_.KeyUp(TDGKey::Right, kCtrl, true);
  panel_.KeyDown(TDGKey::Right, kCtrl, true);
  panel_.KeyUp(TDGKey::Right, kCtrl, true);
  panel_.KeyDown(TDGKey::Right, kCtrl, true);
  panel_.KeyUp(TDGKey::Right, kCtrl, false);
  EXPECT_EQ(a->Left, 120);
  EXPECT_EQ(beforeMoves_, 1);
  struct Case {
    TDGKey key;
    TPoint at;
  } cases[] = {{TDGKey::Down, {120, 104}}, {TDGKey::Left, {112, 104}}, {TDGKey::Up, {112, 96}}};
  for (const Case& c : cases) {
    panel_.KeyDown(c.key, kCtrl, false);
    panel_.KeyUp(c.key, kCtrl, false);
    EXPECT_EQ((TPoint{a->Left, a->Top}), c.at);
  }
  EXPECT_EQ(beforeMoves_, 4);
  // Other keys move nothing and start no series.
  panel_.KeyDown(TDGKey::Other, kNoKeys, false);
  EXPECT_EQ(beforeMoves_, 4);
  // Without Ctrl the step is one unit (and snapping then keeps it on the grid).
  panel_.SetSnapToGrid(false);
  panel_.KeyDown(TDGKey::Right, kNoKeys, false);
  EXPECT_EQ(a->Left, 113);
}

TEST_F(Interaction, HoverShowsHandleCursorsExceptWhenArmedOrInserting) {
  TDGControl* a = Box(96, 96);
  panel_.Select(a);
  std::vector<TDGGrabHandle*> handles;
  panel_.Selection().GetHandles(a, handles);
  TPoint bottomRight;
  for (TDGGrabHandle* h : handles)
    if (h->Kind() == 8) bottomRight = {h->Left() + 2, h->Top() + 2};
  view_.Cursor = TDGCursor::SizeNS;
  panel_.EnterPanMode();
  panel_.MouseMove(kNoKeys, bottomRight.X, bottomRight.Y);
  EXPECT_EQ(view_.Cursor, TDGCursor::SizeNS);
  panel_.ExitPanMode();
  panel_.SetInsertMode(true);
  panel_.MouseMove(kNoKeys, bottomRight.X, bottomRight.Y);
  EXPECT_EQ(view_.Cursor, TDGCursor::SizeNS);
  EXPECT_EQ(panel_.Selection().ResizeKind, 0);
  panel_.SetInsertMode(false);
  panel_.MouseMove(kNoKeys, bottomRight.X, bottomRight.Y);
  EXPECT_EQ(view_.Cursor, TDGCursor::SizeNWSE);
  // A press on the handle resizes the control instead of moving it.
  panel_.MouseDown(kLeft, kNoKeys, bottomRight.X, bottomRight.Y);
  panel_.MouseMove(kNoKeys, bottomRight.X + 40, bottomRight.Y + 20);
  panel_.MouseUp(kLeft, kNoKeys, bottomRight.X + 40, bottomRight.Y + 20);
  EXPECT_EQ((TRect{a->Left, a->Top, a->Width, a->Height}), (TRect{96, 96, 140, 120}));
  panel_.MouseMove(kNoKeys, 600, 600);
  EXPECT_EQ(view_.Cursor, TDGCursor::Default);
}

TEST_F(Interaction, InsertModeAsksOnceAndEnds) {
  int inserts = 0;
  panel_.OnInsert = [&](TDGPanel*) { ++inserts; };
  panel_.SetInsertMode(true);
  panel_.MouseDown(kLeft, kNoKeys, 300, 300);
  panel_.MouseUp(kLeft, kNoKeys, 300, 300);
  panel_.MouseDown(kLeft, kNoKeys, 300, 300);
  EXPECT_EQ(inserts, 1);
  EXPECT_FALSE(panel_.InsertMode);
  EXPECT_EQ(panel_.PressPoint, (TPoint{300, 300}));
}

TEST_F(Interaction, ShapeDeletedByTheClickHandlerIsNotDragged) {
  TDGControl* a = Box(96, 96);
  panel_.OnObjectClick = [&](TDGObject* shape) {
    if (shape == a) a->Delete();
  };
  panel_.MouseDown(kLeft, kNoKeys, 150, 150);
  panel_.MouseMove(kNoKeys, 200, 200);
  panel_.MouseUp(kLeft, kNoKeys, 200, 200);
  EXPECT_EQ(panel_.ControlCount(), 0);
  EXPECT_FALSE(panel_.Dragging());
  EXPECT_EQ(beforeMoves_, 0);
}

TEST_F(Interaction, ViewCentreIsAPressPointInZoomedPixels) {
  panel_.SetZoom(50);
  view_.Client = {600, 400};
  view_.Position = {400, 200};
  const TPoint centre = panel_.GetViewCenter();
  EXPECT_EQ(centre, (TPoint{700, 400}));
  EXPECT_EQ((TPoint{panel_.ToUnits(centre.X), panel_.ToUnits(centre.Y)}), (TPoint{1400, 800}));
  // Centring on a shape brings its top-left corner to the middle.
  panel_.SetZoom(100);
  TDGControl* a = Box(2000, 1500);
  panel_.ScrollToShape(a);
  EXPECT_EQ(view_.Position, (TPoint{1700, 1300}));
  EXPECT_EQ(panel_.GetViewCenter(), (TPoint{2000, 1500}));
}

// The diagram's window: scroll bars from the panel's ranges, the view centre,
// what it paints where, and the mouse, keys and cursors reaching the panel.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <QtTest/QTest>

#include "diagram/dgSelection.h"
#include "ui/controls/zDiagramView.h"
#include "utils/zError.h"
#include "utils/zQtCanvas.h"
#include "zDiagramUiSupport.h"

namespace {

class DiagramViewTest : public DiagramUiTest {
protected:
  std::unique_ptr<TDiagramView> view_;

  void SetUp() override {
    DiagramUiTest::SetUp();
    view_ = std::make_unique<TDiagramView>();
    view_->SetPanel(diagram_);
  }
  void TearDown() override {
    view_.reset();
    DiagramUiTest::TearDown();
  }

  // Shows the view with a client area of exactly the size.
  void ShowWithClient(QSize client) {
    view_->resize(client + QSize(40, 40));
    ShowActive(*view_);
    for (int i = 0; i < 5 && view_->viewport()->size() != client; ++i) {
      view_->resize(view_->size() + client - view_->viewport()->size());
      QTest::qWait(10);
    }
    ASSERT_EQ(view_->viewport()->size(), client);
  }

  QImage Grab() const { return view_->viewport()->grab().toImage(); }
  QWidget* Client() const { return view_->viewport(); }
};

}  // namespace

TEST_F(DiagramViewTest, ScrollBarsCarryThePanelsRangesAndSteps) {
  ShowWithClient({600, 400});
  int scrolls = 0;
  diagram_->OnScroll = [&](TDGPanel*) { ++scrolls; };
  for (int zoom : {10, 200}) {
    diagram_->SetZoom(zoom);
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    EXPECT_EQ(h->singleStep(), zoom / 10);
    EXPECT_EQ(v->singleStep(), zoom / 10);
    EXPECT_EQ(h->maximum() + h->pageStep(), MulDiv(13600, zoom, 100)) << zoom;
    EXPECT_EQ(v->maximum() + v->pageStep(), MulDiv(11600, zoom, 100)) << zoom;
  }
  view_->horizontalScrollBar()->setValue(300);
  view_->verticalScrollBar()->setValue(50);
  EXPECT_EQ(scrolls, 2);
  EXPECT_EQ((TPoint{diagram_->PaintOffsetX, diagram_->PaintOffsetY}), (TPoint{300, 50}));
  // Scrolling past the end stops where the last page starts.
  diagram_->CenterOn(13600, 11600);
  EXPECT_EQ(diagram_->PaintOffsetX, MulDiv(13600, 200, 100) - 600);
}

TEST_F(DiagramViewTest, ViewCentreAndScrollingToAShape) {
  ShowWithClient({600, 400});
  diagram_->SetZoom(50);
  diagram_->View()->SetScrollPosition({400, 200});
  const TPoint centre = diagram_->GetViewCenter();
  EXPECT_EQ(centre, (TPoint{700, 400}));
  EXPECT_EQ((TPoint{MulDiv(centre.X, 100, 50), MulDiv(centre.Y, 100, 50)}), (TPoint{1400, 800}));
  diagram_->SetZoom(100);
  TDGControl* a = Entity("A", 2000, 1500);
  diagram_->ScrollToShape(a);
  EXPECT_EQ((TPoint{diagram_->PaintOffsetX, diagram_->PaintOffsetY}), (TPoint{1700, 1300}));
  EXPECT_EQ(diagram_->GetViewCenter(), (TPoint{2000, 1500}));
}

TEST_F(DiagramViewTest, PaintsBackgroundAndShapesAtTheirScrolledPlace) {
  TDGEntityControl* a = Entity("A", 300, 100, 90, 80);
  a->Gradient = 0;
  a->SetBrush(TBrush{bsSolid, RGBColor(250, 240, 100)});
  diagram_->SetShowGrid(false);
  ShowWithClient({600, 400});
  const QColor background = ToQColor(diagram_->BackgroundColor);
  const QColor fill = ToQColor(a->Brush.Color);
  const QPoint inside(a->Left + 20, a->GetBottom() - 10);
  QImage image = Grab();
  EXPECT_EQ(image.pixelColor(13, 13), background);
  EXPECT_EQ(image.pixelColor(inside), fill);
  Screenshot(*view_);
  view_->horizontalScrollBar()->setValue(100);
  image = Grab();
  EXPECT_EQ(image.pixelColor(inside - QPoint(100, 0)), fill);
  EXPECT_EQ(image.pixelColor(inside), background);
  Screenshot(*view_, "_scrolled");
}

TEST_F(DiagramViewTest, PaintHoldsThePanelsLock) {
  ShowWithClient({300, 200});
  std::vector<bool> locked;
  diagram_->OnAfterPaint = [&](TDGPanel* panel) {
    locked.push_back(panel->Painting);
    panel->SetDiagramWidth(20000);  // refused while painting
  };
  view_->viewport()->repaint();
  ASSERT_FALSE(locked.empty());
  EXPECT_TRUE(locked.back());
  EXPECT_FALSE(diagram_->Painting);
  EXPECT_EQ(diagram_->DiagramWidth, 13600);
}

TEST_F(DiagramViewTest, DragOnASelectedEntityMovesItOnce) {
  TDGEntityControl* a = Entity("A", 96, 96);
  ShowWithClient({600, 400});
  int beforeMoves = 0;
  diagram_->OnBeforeMove = [&](TDGSelection*) { ++beforeMoves; };
  diagram_->Select(a);
  QTest::mousePress(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  QTest::mouseMove(Client(), QPoint(170, 160));
  QTest::mouseMove(Client(), QPoint(190, 174));
  QTest::mouseRelease(Client(), Qt::LeftButton, {}, QPoint(190, 174));
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{136, 120}));
  EXPECT_EQ(beforeMoves, 1);
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ((TPoint{a->Left, a->Top}), (TPoint{136, 120}));
  EXPECT_EQ(beforeMoves, 1);
  EXPECT_TRUE(view_->hasFocus());
}

TEST_F(DiagramViewTest, DoubleClickOnAnEntityOpensItWithoutDragging) {
  TDGEntityControl* a = Entity("A", 96, 96);
  ShowWithClient({600, 400});
  std::vector<TDGObject*> dblClicked, clicked;
  diagram_->OnObjectDblClick = [&](TDGObject* shape) { dblClicked.push_back(shape); };
  diagram_->OnObjectClick = [&](TDGObject* shape) { clicked.push_back(shape); };
  // Qt sends a double click in place of the second press.
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  QTest::mouseDClick(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(dblClicked, (std::vector<TDGObject*>{a}));
  EXPECT_EQ(clicked, (std::vector<TDGObject*>{a, a}));
  EXPECT_FALSE(diagram_->Dragging());
  // A right double click is two right presses.
  clicked.clear();
  QTest::mouseClick(Client(), Qt::RightButton, {}, QPoint(150, 150));
  QTest::mouseDClick(Client(), Qt::RightButton, {}, QPoint(150, 150));
  EXPECT_EQ(clicked, (std::vector<TDGObject*>{nullptr, nullptr}));
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(dblClicked.size(), 1u);
}

TEST_F(DiagramViewTest, HeldCtrlArrowIsOneMoveSeries) {
  TDGEntityControl* a = Entity("A", 96, 96);
  ShowWithClient({600, 400});
  int beforeMoves = 0;
  diagram_->OnBeforeMove = [&](TDGSelection*) { ++beforeMoves; };
  diagram_->SetGridSize(8);
  diagram_->Select(a);
  view_->setFocus();
  for (int i = 0; i < 3; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier, QString(), i > 0);
    QApplication::sendEvent(view_.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier, QString(), i < 2);
    QApplication::sendEvent(view_.get(), &release);
  }
  EXPECT_EQ(a->Left, 120);
  EXPECT_EQ(beforeMoves, 1);
  QTest::keyClick(view_.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(a->Top, 104);
  EXPECT_EQ(beforeMoves, 2);
}

TEST_F(DiagramViewTest, HandlesShowSizeCursors) {
  TDGEntityControl* a = Entity("A", 96, 96);
  ShowWithClient({600, 400});
  diagram_->Select(a);
  std::vector<TDGGrabHandle*> handles;
  diagram_->Selection().GetHandles(a, handles);
  const std::pair<TDGHandleKind, Qt::CursorShape> cases[] = {
      {8, Qt::SizeFDiagCursor}, {6, Qt::SizeBDiagCursor}, {7, Qt::SizeHorCursor}, {5, Qt::SizeVerCursor}};
  for (const auto& [kind, shape] : cases) {
    for (TDGGrabHandle* h : handles)
      if (h->Kind() == kind) QTest::mouseMove(Client(), QPoint(h->Left() + 2, h->Top() + 2));
    EXPECT_EQ(Client()->cursor().shape(), shape) << int(kind);
  }
  QTest::mouseMove(Client(), QPoint(500, 350));
  EXPECT_EQ(Client()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DiagramViewTest, CtrlDragPansTheView) {
  ShowWithClient({600, 400});
  view_->horizontalScrollBar()->setValue(100);
  view_->verticalScrollBar()->setValue(100);
  int scrolls = 0;
  diagram_->OnScroll = [&](TDGPanel*) { ++scrolls; };
  QTest::mousePress(Client(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 200));
  QTest::mouseMove(Client(), QPoint(150, 180));
  QTest::mouseRelease(Client(), Qt::LeftButton, Qt::ControlModifier, QPoint(150, 180));
  EXPECT_EQ((TPoint{view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value()}),
            (TPoint{150, 120}));
  EXPECT_EQ((TPoint{diagram_->PaintOffsetX, diagram_->PaintOffsetY}), (TPoint{150, 120}));
  EXPECT_EQ(scrolls, 2);  // one for each bar
  EXPECT_EQ(diagram_->PanMode, 0);
}

TEST_F(DiagramViewTest, AFailingHandlerIsShownAndTheViewGoesOn) {
  Entity("A", 96, 96);
  ShowWithClient({600, 400});
  diagram_->OnObjectClick = [](TDGObject*) { throw EVELError("No editor for this shape."); };
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: No editor for this shape."}));
}

TEST_F(DiagramViewTest, ViewLetsGoOfARemovedDiagram) {
  Entity("A", 96, 96);
  ShowWithClient({600, 400});
  TVELDiagram* other = diagrams_->AddDiagram();
  view_->SetPanel(other);
  EXPECT_EQ(diagram_->View(), nullptr);
  EXPECT_EQ(other->View(), view_.get());
  other->Release();
  EXPECT_EQ(view_->Panel(), nullptr);
  view_->viewport()->repaint();
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(150, 150));
  // A view freed first leaves the diagram without a view.
  view_->SetPanel(diagram_);
  view_.reset();
  EXPECT_EQ(diagram_->View(), nullptr);
}

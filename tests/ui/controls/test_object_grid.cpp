#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QtTest/QTest>

#include <memory>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zView.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "utils/zError.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zRecordingCanvas.h"
#include "utils/zRegistry.h"
#include "zGridPixels.h"
#include "zGridTestSupport.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

class ObjectGridTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form_ = std::make_unique<QWidget>();
    form_->resize(420, 300);
    grid_ = new TVELGrid(form_.get());
    grid_->setGeometry(0, 0, 400, 220);
    other_ = new QLineEdit(form_.get());
    other_->setGeometry(0, 260, 100, 21);
    grid_->OnBeforeChange = [this](TVELGrid* sender, TVELNamedObject* row, const std::string& property,
                                   const std::string& value) {
      Log.push_back("OnBeforeChange(" + std::string(sender == grid_ ? "grid" : "?") + ", " + row->Name + ", " +
                    property + ", " + value + ")");
      if (!Refusal.empty()) throw EVELError(Refusal);
    };
    grid_->OnChange = [this](TVELGrid*) { Log.push_back("OnChange"); };
  }
  void TearDown() override {
    form_.reset();
    UiTest::TearDown();
  }
  TLoggedRow* AddRow(const std::string& name, const std::map<std::string, std::string>& values = {}) {
    auto row = std::make_unique<TLoggedRow>(Log);
    row->Name = name;
    row->Values["ObjectName"] = name;
    for (const auto& [key, value] : values) row->Values[key] = value;
    rowList_.Add(row.get());
    owned_.push_back(std::move(row));
    return owned_.back().get();
  }
  // Shows the grid filled from the rows and edits the object's cell.
  void ShowAndEdit(TVELNamedObject* object, int column) {
    grid_->Rows = &rowList_;
    grid_->Refresh();
    ShowActive(*form_);
    grid_->View()->setCurrentIndex(grid_->Model().index(grid_->RowOf(grid_->FindObjectNode(object)), column));
    grid_->SelectObject(object);
    PumpEvents();
    Log.clear();
  }
  template <class T>
  T* Editor() const {
    return grid_->EditLink() != nullptr ? dynamic_cast<T*>(grid_->EditLink()->Editor()) : nullptr;
  }
  QPoint CellCentre(int row, int column) const {
    return grid_->View()->visualRect(grid_->Model().index(row, column)).center();
  }
  int CurrentRow() const { return grid_->View()->currentIndex().row(); }
  int CurrentColumn() const { return grid_->View()->currentIndex().column(); }
  int ErrorCount() const {
    int count = 0;
    for (const std::string& line : prompter_.Log) count += line.rfind("Error: ", 0) == 0 ? 1 : 0;
    return count;
  }

  TStringList Log;
  std::string Refusal;
  std::unique_ptr<QWidget> form_;
  TVELGrid* grid_ = nullptr;
  QLineEdit* other_ = nullptr;
  TVELObjectRefs rowList_;
  std::vector<std::unique_ptr<TLoggedRow>> owned_;
};

}  // namespace

// ---------------------------------------------------------------- write-back

TEST_F(ObjectGridTest, WriteBackAsksThenStoresThenReportsAndEqualTextsOnlyStore) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  TLoggedRow* abc = AddRow("Abc");
  AddRow("Second");
  ShowAndEdit(abc, 0);
  auto* edit = Editor<TGridEdit>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Abc"));
  EXPECT_TRUE(edit->hasFocus());

  edit->selectAll();
  QTest::keyClicks(edit, "Abd");
  QTest::keyClick(edit, Qt::Key_Down);
  PumpEvents();
  EXPECT_EQ(Log, (TStringList{"OnBeforeChange(grid, Abc, ObjectName, Abd)", "SetPropertyValue(ObjectName, Abd)",
                              "OnChange"}));
  EXPECT_EQ(CurrentRow(), 1);

  // The same text again: stored, but neither asked nor reported.
  abc->Values["ObjectName"] = "Abc";
  ShowAndEdit(abc, 0);
  edit = Editor<TGridEdit>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "Abc");
  QTest::keyClick(edit, Qt::Key_Down);
  PumpEvents();
  EXPECT_EQ(Log, TStringList{"SetPropertyValue(ObjectName, Abc)"});
  Screenshot(*form_);
}

TEST_F(ObjectGridTest, RefusedValueIsShownOnceAndKeepsTheEditorOnTheCell) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  TLoggedRow* abc = AddRow("Abc");
  AddRow("Second");
  Refusal = "Name exists.";

  struct TCase {
    const char* how;
    std::function<void()> leave;
  };
  const std::vector<TCase> cases = {
      {"key", [&] { QTest::keyClick(Editor<TGridEdit>(), Qt::Key_Down); }},
      {"click", [&] { QTest::mouseClick(grid_->View()->viewport(), Qt::LeftButton, {}, CellCentre(1, 0)); }},
      {"other control", [&] { other_->setFocus(Qt::MouseFocusReason); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    prompter_.Log.clear();
    ShowAndEdit(abc, 0);
    auto* edit = Editor<TGridEdit>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "Abd");
    c.leave();
    PumpEvents();
    EXPECT_EQ(prompter_.Log, TStringList{"Error: Name exists."});
    EXPECT_EQ(abc->Values["ObjectName"], "Abc");
    EXPECT_EQ(CurrentRow(), 0);
    ASSERT_EQ(Editor<TGridEdit>(), edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("Abd"));
  }
}

// ---------------------------------------------------------------- check boxes

TEST_F(ObjectGridTest, CheckColumnTogglesByClickAndSpaceWithoutAsking) {
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  grid_->AddColumn("Active", "Active", 60, gekCheckBox);
  TLoggedRow* row = AddRow("A", {{"Active", "yes"}});
  ShowAndEdit(row, 1);
  ASSERT_NE(Editor<TGridCheckBox>(), nullptr);
  EXPECT_EQ(Editor<TGridCheckBox>()->height(), 0);
  EXPECT_EQ(Editor<TGridCheckBox>()->width(), grid_->CheckWidth);

  QTest::mouseClick(grid_->View()->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
  PumpEvents();
  EXPECT_EQ(row->Values["Active"], "No");
  EXPECT_EQ(Log.back(), "OnChange");
  for (const std::string& line : Log) EXPECT_EQ(line.find("OnBeforeChange"), std::string::npos) << line;

  Log.clear();
  ASSERT_NE(Editor<TGridCheckBox>(), nullptr);
  QTest::keyClick(Editor<TGridCheckBox>(), Qt::Key_Space);
  PumpEvents();
  EXPECT_EQ(row->Values["Active"], "Yes");
  EXPECT_EQ(Log, (TStringList{"SetPropertyValue(Active, Yes)", "OnChange"}));
  Screenshot(*form_);
}

TEST_F(ObjectGridTest, ReadOnlyAndNotApplicableCheckCellsDoNotChange) {
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  grid_->AddColumn("Active", "Active", 60, gekCheckBox);
  TLoggedRow* readOnly = AddRow("R", {{"Active", "Yes"}});
  readOnly->States["Active"] = TVELPropertyState::ReadOnly;
  TLoggedRow* notApplicable = AddRow("N", {{"Active", "Yes"}});
  notApplicable->States["Active"] = TVELPropertyState::NotApplicable;
  for (TLoggedRow* row : {readOnly, notApplicable}) {
    SCOPED_TRACE(row->Name);
    ShowAndEdit(row, 1);
    EXPECT_EQ(grid_->EditLink(), nullptr);
    EXPECT_TRUE(grid_->IsCellReadOnly(grid_->FindObjectNode(row), 1));
    QTest::mouseClick(grid_->View()->viewport(), Qt::LeftButton, {}, CellCentre(grid_->RowOf(grid_->FindObjectNode(row)), 1));
    grid_->DoColumnClick(1);
    PumpEvents();
    EXPECT_EQ(row->Values["Active"], "Yes");
    EXPECT_TRUE(Log.empty());
  }
  Screenshot(*form_);
}

TEST_F(ObjectGridTest, ReadOnlyCellsOfEditableColumnsAreGrey) {
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  grid_->AddColumn("Fixed", "Fixed", 100, gekText);
  grid_->ColumnEditable[1] = 0;
  TLoggedRow* row = AddRow("A");
  row->States["ObjectName"] = TVELPropertyState::NotApplicable;
  grid_->Rows = &rowList_;
  grid_->Refresh();
  QStyleOptionViewItem option;
  option.palette = grid_->View()->palette();
  const TVELGridNode* node = grid_->FindObjectNode(row);
  EXPECT_EQ(grid_->CellTextColor(node, 0, option), ToQColor(clMedGray));
  // A column nobody may edit keeps the normal text colour.
  EXPECT_EQ(grid_->CellTextColor(node, 1, option), option.palette.color(QPalette::Active, QPalette::Text));
  EXPECT_FALSE(grid_->CanEditCell(node, 0));
  EXPECT_FALSE(grid_->CanEditCell(node, 1));
}

// ---------------------------------------------------------------- sorting

TEST_F(ObjectGridTest, CompareOrdersIntegersThreeWayAndTextsWithoutCase) {
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  grid_->AddColumn("Size", "Size", 60, gekInteger);
  for (const char* size : {"", "x", "10", "9", "-5", "2147483647", "-2147483648"})
    AddRow(std::string("r") + size, {{"Size", size}});
  grid_->Rows = &rowList_;
  grid_->Refresh();
  auto node = [&](const std::string& size) {
    for (int i = 0; i < grid_->NodeCount(); ++i)
      if (static_cast<TLoggedRow*>(grid_->Node(i)->Object)->Values["Size"] == size) return grid_->Node(i);
    return static_cast<TVELGridNode*>(nullptr);
  };
  struct TCase {
    const char* first;
    const char* second;
    int column;
    int sign;
  };
  const TCase cases[] = {
      {"9", "10", 1, -1},         {"10", "9", 1, 1},           {"-5", "9", 1, -1},
      {"2147483647", "-2147483648", 1, 1},  // no overflow
      {"10", "", 1, -1},          {"", "x", 1, -1},            {"x", "-5", 1, 1},
      {"9", "10", 5, 0},          // a column past the last
  };
  for (const TCase& c : cases) {
    const int result = grid_->DoCompare(node(c.first), node(c.second), c.column);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.first << " / " << c.second;
  }
  auto* lower = AddRow("abc");
  auto* upper = AddRow("ABC");
  grid_->Refresh();
  EXPECT_EQ(grid_->DoCompare(grid_->FindObjectNode(lower), grid_->FindObjectNode(upper), 0), 0);

  grid_->Rows = &rowList_;
  grid_->Refresh();
  grid_->SortTree(1, Qt::AscendingOrder);
  std::vector<std::string> sizes;
  for (int i = 0; i < grid_->NodeCount(); ++i)
    sizes.push_back(static_cast<TLoggedRow*>(grid_->Node(i)->Object)->Values["Size"]);
  // Numbers by value, then the other texts; "abc" and "ABC" (no size) keep
  // their order among the empty ones.
  EXPECT_EQ(sizes, (std::vector<std::string>{"-2147483648", "-5", "9", "10", "2147483647", "", "", "", "x"}));
  EXPECT_EQ(grid_->Node(6)->Object, lower);
  EXPECT_EQ(grid_->Node(7)->Object, upper);
  // Sorting moved nodes, never the caller's list.
  EXPECT_EQ(rowList_.GetObject(0)->Name, "r");
  EXPECT_EQ(grid_->SortColumn(), 1);
  grid_->Refresh();
  EXPECT_EQ(grid_->SortColumn(), -1);
  EXPECT_EQ(grid_->Node(0)->Object->Name, "r");
}

// ---------------------------------------------------------------- strip

TEST_F(ObjectGridTest, StripButtonsStandByTheArithmetic) {
  grid_->setGeometry(0, 0, 300, 200);
  grid_->SetButtons(17);
  EXPECT_EQ(grid_->View()->geometry(), QRect(0, 0, 275, 200));
  EXPECT_EQ(grid_->DeleteButton->geometry(), QRect(279, 8, 20, 20));
  EXPECT_EQ(grid_->UpButton->geometry(), QRect(279, 36, 20, 20));
  EXPECT_TRUE(grid_->AddButton->isHidden());
  EXPECT_TRUE(grid_->DownButton->isHidden());
  EXPECT_EQ(grid_->AddButton->objectName(), QStringLiteral("BoundButton_0"));
  EXPECT_EQ(grid_->DownButton->objectName(), QStringLiteral("BoundButton_5"));

  // A new parent hides the strip until the owner shows it again.
  QWidget other;
  grid_->setParent(&other);
  EXPECT_TRUE(grid_->DeleteButton->isHidden());
  EXPECT_TRUE(grid_->UpButton->isHidden());
  grid_->setParent(form_.get());
  grid_->resize(300, 200);
  EXPECT_EQ(grid_->View()->width(), 300);
}

TEST_F(ObjectGridTest, UpAndDownExchangeRowsAndAlwaysReport) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  TLoggedRow* a = AddRow("A");
  TLoggedRow* b = AddRow("B");
  grid_->SetButtons(3);
  std::vector<QObject*> clicks;
  grid_->OnButtonClick = [&](QObject* sender) { clicks.push_back(sender); };

  ShowAndEdit(a, 0);
  grid_->UpButton->click();
  PumpEvents();
  EXPECT_EQ(Names(rowList_), (std::vector<std::string>{"A", "B"}));
  ShowAndEdit(b, 0);
  grid_->DownButton->click();
  PumpEvents();
  EXPECT_EQ(Names(rowList_), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(clicks, (std::vector<QObject*>{grid_->UpButton, grid_->DownButton}));

  // A value being typed goes with its row.
  Editor<TGridEdit>()->selectAll();
  QTest::keyClicks(Editor<TGridEdit>(), "B2");
  grid_->UpButton->click();
  PumpEvents();
  EXPECT_EQ(b->Values["ObjectName"], "B2");
  EXPECT_EQ(rowList_.GetObject(0), b);
  EXPECT_EQ(rowList_.GetObject(1), a);
  EXPECT_EQ(grid_->Node(0)->Object, b);
  EXPECT_EQ(grid_->GetFocusedObject(), b);
  ASSERT_NE(Editor<TGridEdit>(), nullptr);
  EXPECT_EQ(Editor<TGridEdit>()->text(), QStringLiteral("B2"));
  Screenshot(*form_);
}

TEST_F(ObjectGridTest, AddAndDeleteStoreTheRunningEditFirst) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  TLoggedRow* a = AddRow("A");
  grid_->SetButtons(4 | 16);
  grid_->SetAddHint("Add row");
  grid_->SetDeleteHint("Delete row");
  grid_->UpdatePopupMenu();
  std::string seen;
  grid_->OnButtonClick = [&](QObject* sender) {
    seen += (sender == grid_->AddButton ? "add:" : "delete:") + a->Values["ObjectName"] + " ";
  };
  ShowAndEdit(a, 0);
  Editor<TGridEdit>()->selectAll();
  QTest::keyClicks(Editor<TGridEdit>(), "A1");
  grid_->AddButton->click();
  ShowAndEdit(a, 0);
  Editor<TGridEdit>()->selectAll();
  QTest::keyClicks(Editor<TGridEdit>(), "A2");
  // The popup's third item mirrors delete.
  QMenu* menu = grid_->ActivePopupMenu();
  ASSERT_EQ(menu, grid_->PopupMenu());
  const QList<QAction*> items = menu->actions();
  EXPECT_EQ(items[0]->text(), QStringLiteral("Add row"));
  EXPECT_TRUE(items[0]->isVisible());
  EXPECT_FALSE(items[1]->isVisible());
  items[2]->trigger();
  EXPECT_EQ(seen, "add:A1 delete:A2 ");
}

TEST_F(ObjectGridTest, PopupReplacesTheMenuOnlyWithAVisibleItem) {
  QMenu own;
  grid_->SetActivePopupMenu(&own);
  grid_->SetButtons(1 | 2);
  EXPECT_EQ(grid_->ActivePopupMenu(), &own);
  grid_->SetButtons(8);
  EXPECT_EQ(grid_->ActivePopupMenu(), grid_->PopupMenu());
}

// ---------------------------------------------------------------- keys

TEST_F(ObjectGridTest, KeysLeaveTextCellsOnlyFromTheirEnds) {
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  grid_->AddColumn("Comment", "Comment", 100, gekText);
  AddRow("abc");
  TLoggedRow* second = AddRow("def");
  TLoggedRow* first = static_cast<TLoggedRow*>(rowList_.GetObject(0));

  ShowAndEdit(first, 0);
  auto* edit = Editor<TGridEdit>();
  edit->setCursorPosition(3);
  edit->deselect();
  QTest::keyClick(edit, Qt::Key_Right);
  PumpEvents();
  EXPECT_EQ(CurrentColumn(), 1);

  ShowAndEdit(first, 0);
  edit = Editor<TGridEdit>();
  edit->deselect();
  edit->setCursorPosition(1);
  QTest::keyClick(edit, Qt::Key_Right);
  PumpEvents();
  EXPECT_EQ(CurrentColumn(), 0);
  EXPECT_EQ(edit->cursorPosition(), 2);

  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
  PumpEvents();
  EXPECT_EQ(CurrentColumn(), 1);

  // Enter stores and moves down; Left at the caret's start goes back.
  ShowAndEdit(first, 0);
  edit = Editor<TGridEdit>();
  edit->selectAll();
  QTest::keyClicks(edit, "xyz");
  QTest::keyClick(edit, Qt::Key_Return);
  PumpEvents();
  EXPECT_EQ(first->Values["ObjectName"], "xyz");
  EXPECT_EQ(grid_->GetFocusedObject(), second);
  edit = Editor<TGridEdit>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("def"));

  // Esc ends the cell's edit, its typing dropped, and F2 opens it again;
  // Tab never types and moves to the next cell.
  edit->setCursorPosition(1);
  QTest::keyClicks(edit, "q");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(grid_->EditLink(), nullptr);
  EXPECT_EQ(second->Values["ObjectName"], "def");
  QTest::keyClick(grid_->View(), Qt::Key_F2);
  edit = Editor<TGridEdit>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("def"));
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(edit->text(), QStringLiteral("def"));
  PumpEvents();
  EXPECT_EQ(CurrentColumn(), 1);
  EXPECT_EQ(second->Values["ObjectName"], "def");
  QTest::keyClick(Editor<TGridEdit>(), Qt::Key_Backtab, Qt::ShiftModifier);
  PumpEvents();
  EXPECT_EQ(CurrentColumn(), 0);
  edit = Editor<TGridEdit>();
  edit->setCursorPosition(0);
  QTest::keyClick(edit, Qt::Key_Up);
  PumpEvents();
  EXPECT_EQ(grid_->GetFocusedObject(), first);
}

// Tab on the last cell and Backtab on the first leave the grid for the
// window's next control, the cell written back first; a refused value keeps
// the focus in its cell.
TEST_F(ObjectGridTest, TabLeavesTheGridAtItsEndsUnlessTheCellRefuses) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  grid_->AddColumn("Kind", "Kind", 120, gekText);
  TLoggedRow* first = AddRow("first", {{"Kind", "a"}});
  TLoggedRow* last = AddRow("last", {{"Kind", "b"}});
  ShowAndEdit(last, 1);
  Refusal = "Kind refused.";
  auto* edit = Editor<TGridEdit>();
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("bad"));
  QTest::keyClick(edit, Qt::Key_Tab);
  PumpEvents();
  EXPECT_EQ(ErrorCount(), 1);
  ASSERT_NE(grid_->EditLink(), nullptr);
  EXPECT_TRUE(grid_->EditLink()->Editor()->hasFocus());
  EXPECT_EQ(last->Values["Kind"], "b");

  Refusal.clear();
  Editor<TGridEdit>()->setText(QStringLiteral("c"));
  QTest::keyClick(Editor<TGridEdit>(), Qt::Key_Tab);
  PumpEvents();
  EXPECT_TRUE(other_->hasFocus());
  EXPECT_EQ(grid_->EditLink(), nullptr);
  EXPECT_EQ(last->Values["Kind"], "c");

  // Back in, the focused cell opens again; Backtab walks to the first cell
  // and then out.
  QTest::keyClick(other_, Qt::Key_Backtab, Qt::ShiftModifier);
  PumpEvents();
  ASSERT_NE(Editor<TGridEdit>(), nullptr);
  EXPECT_EQ(grid_->GetFocusedObject(), last);
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(Editor<TGridEdit>(), Qt::Key_Backtab, Qt::ShiftModifier);
    PumpEvents();
    ASSERT_NE(Editor<TGridEdit>(), nullptr) << i;
  }
  EXPECT_EQ(grid_->GetFocusedObject(), first);
  EXPECT_EQ(CurrentColumn(), 0);
  QTest::keyClick(Editor<TGridEdit>(), Qt::Key_Backtab, Qt::ShiftModifier);
  PumpEvents();
  EXPECT_TRUE(other_->hasFocus());
}

TEST_F(ObjectGridTest, UpInAnOpenListChangesTheItemAndClosedMovesUp) {
  grid_->AddColumn("Kind", "Kind", 120, gekDropDownList, "one,two,three");
  AddRow("first", {{"Kind", "one"}});
  TLoggedRow* second = AddRow("second", {{"Kind", "three"}});
  ShowAndEdit(second, 0);
  auto* combo = Editor<TGridCombobox>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), 2);
  combo->showPopup();
  ASSERT_TRUE(combo->DroppedDown());
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(combo->currentIndex(), 1);
  combo->hidePopup();
  PumpEvents();
  QTest::keyClick(combo, Qt::Key_Up);
  PumpEvents();
  EXPECT_EQ(CurrentRow(), 0);
}

// ---------------------------------------------------------------- other kinds

TEST_F(ObjectGridTest, ListCellWithTextOutsideTheChoicesKeepsItsText) {
  grid_->AddColumn("Kind", "Kind", 120, gekDropDownList, "A,B");
  TLoggedRow* row = AddRow("r", {{"Kind", "X"}});
  AddRow("s", {{"Kind", "A"}});
  ShowAndEdit(row, 0);
  auto* combo = Editor<TGridCombobox>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), -1);
  other_->setFocus(Qt::MouseFocusReason);
  PumpEvents();
  EXPECT_EQ(row->Values["Kind"], "X");
  ShowAndEdit(row, 0);
  QTest::keyClick(Editor<TGridCombobox>(), Qt::Key_Down);
  PumpEvents();
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(row->Values["Kind"], "X");
  EXPECT_TRUE(Log.empty());
}

TEST_F(ObjectGridTest, CheckListChipsAndColourSwatch) {
  grid_->AddColumn("Labels", "Labels", 160, gekCheckList, "A,B,C");
  grid_->AddColumn("Colour", "Colour", 60, gekColor);
  TLoggedRow* row = AddRow("r", {{"Labels", "A,,B"}, {"Colour", ""}});
  grid_->Rows = &rowList_;
  grid_->Refresh();
  const TVELGridNode* node = grid_->FindObjectNode(row);

  TRecordingCanvas canvas;
  grid_->DrawCheckListChips(canvas, node, 0, TRect{0, 0, 160, 18});
  std::vector<TCanvasCall> chips;
  for (const TCanvasCall& call : canvas.Calls())
    if (call.Kind == TCanvasCallKind::FillRect) chips.push_back(call);
  ASSERT_EQ(chips.size(), 3u);
  for (const TCanvasCall& chip : chips) EXPECT_EQ(chip.Brush.Color, clMedGray);
  EXPECT_EQ(chips[1].Rect.Right - chips[1].Rect.Left, 12);  // the empty item
  EXPECT_EQ(chips[1].Rect.Left, chips[0].Rect.Right + 2);

  grid_->OnGetItemColor = [](TVELGrid*, const std::string& item, TColor& colour) {
    if (item == "B") colour = clRed;
  };
  canvas.Clear();
  grid_->DrawCheckListChips(canvas, node, 0, TRect{0, 0, 160, 18});
  std::vector<TColor> colours;
  for (const TCanvasCall& call : canvas.Calls())
    if (call.Kind == TCanvasCallKind::FillRect) colours.push_back(call.Brush.Color);
  EXPECT_EQ(colours, (std::vector<TColor>{clMedGray, clMedGray, clRed}));

  ShowActive(*form_);
  const QRect cell = grid_->View()->visualRect(grid_->Model().index(0, 1));
  const QImage image = grid_->View()->viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(cell.center()), ToQColor(clMedGray));
  Screenshot(*form_);
}

TEST_F(ObjectGridTest, EditorsOfEachKindTakeTheValue) {
  grid_->AddColumn("Text", "T", 60, gekText);
  grid_->AddColumn("Combo", "C", 60, gekComboBox, "a,b");
  grid_->AddColumn("Int", "I", 60, gekInteger);
  grid_->AddColumn("Memo", "M", 60, gekButtonEdit);
  grid_->AddColumn("Labels", "L", 60, gekCheckList, "A,B,C");
  grid_->AddColumn("Colour", "K", 60, gekColor);
  TLoggedRow* row = AddRow("r", {{"T", "t"}, {"C", "free"}, {"I", "12"}, {"M", "m"}, {"L", "c,a"}, {"K", "clRed"}});
  ShowAndEdit(row, 1);
  EXPECT_EQ(Editor<TGridCombobox>()->currentText(), QStringLiteral("free"));
  ShowAndEdit(row, 2);
  EXPECT_EQ(Editor<TGridIntegerEdit>()->text(), QStringLiteral("12"));
  ShowAndEdit(row, 3);
  EXPECT_EQ(Editor<TGridButtonEdit>()->text(), QStringLiteral("m"));
  ShowAndEdit(row, 4);
  auto* labels = Editor<TGridCheckListEdit>();
  ASSERT_NE(labels, nullptr);
  EXPECT_TRUE(labels->IsChecked(0));
  EXPECT_FALSE(labels->IsChecked(1));
  EXPECT_TRUE(labels->IsChecked(2));
  // Untouched, the stored text stays as it was written.
  EXPECT_EQ(labels->Text(), "c,a");
  labels->Toggle(1);
  EXPECT_EQ(labels->Text(), "A,B,C");
  ShowAndEdit(row, 5);
  EXPECT_EQ(Editor<TGridColorPicker>()->Color(), clRed);
  Editor<TGridColorPicker>()->SetColor(RGBColor(1, 2, 3));
  EXPECT_EQ(grid_->EditLink()->EditorText(), "$00030201");
}

// ---------------------------------------------------------------- rows

TEST_F(ObjectGridTest, RefreshAfterSelectObjectOpensNoEditorOnAGoneRow) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  TLoggedRow* a = AddRow("A");
  TLoggedRow* b = AddRow("B");
  grid_->Rows = &rowList_;
  grid_->Refresh();
  ShowActive(*form_);
  grid_->SelectObject(b);
  rowList_.Remove(b);
  owned_.pop_back();
  grid_->Refresh();
  PumpEvents();
  EXPECT_EQ(grid_->EditLink(), nullptr);
  EXPECT_EQ(grid_->NodeCount(), 1);
  EXPECT_EQ(grid_->Node(0)->Object, a);
}

TEST_F(ObjectGridTest, RowsAndRowClass) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  grid_->Refresh();
  EXPECT_EQ(grid_->NodeCount(), 0);

  auto model = NewModel("full");
  AddNamedEntity(*model, "Customer");
  AddTopObject<TVELView>(*model, "Orders");
  AddNamedEntity(*model, "Invoice");
  grid_->Rows = model.get();
  grid_->Refresh();
  EXPECT_EQ(grid_->NodeCount(), 3);
  grid_->SetRowClass<TVELEntity>();
  grid_->Refresh();
  ASSERT_EQ(grid_->NodeCount(), 2);
  EXPECT_EQ(grid_->Node(0)->Object->Name, "Customer");
  EXPECT_EQ(grid_->Node(1)->Object->Name, "Invoice");
  EXPECT_EQ(grid_->Model().data(grid_->Model().index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Invoice"));
  grid_->Rows = nullptr;
}

TEST_F(ObjectGridTest, ColumnWidthsRoundTripAndAMissingValueKeepsTheWidth) {
  const std::string key = "SOFTWARE\\Crovane\\Varlo for Zavuradir V10\\grids\\attributes";
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  grid_->AddColumn("", "Comment", 70, gekText);
  grid_->View()->header()->resizeSection(0, 150);
  grid_->SaveColumnWidths(key);
  TVELRegistry registry;
  ASSERT_TRUE(registry.OpenKey(key, false));
  EXPECT_EQ(registry.ReadInteger("Name_width"), 150);
  EXPECT_EQ(registry.ReadInteger("_width"), 70);

  TVELGrid second;
  second.AddColumn("Name", "ObjectName", 100, gekText);
  second.AddColumn("Other", "Other", 80, gekText);
  second.LoadColumnWidths(key);
  EXPECT_EQ(second.View()->header()->sectionSize(0), 150);
  EXPECT_EQ(second.View()->header()->sectionSize(1), 80);
}

TEST_F(ObjectGridTest, PassingThroughWritesNoDefaultColourAndLeavingTheGridClosesTheEdit) {
  grid_->AddColumn("Colour", "Colour", 60, gekColor);
  grid_->AddColumn("Name", "ObjectName", 100, gekText);
  TLoggedRow* row = AddRow("r", {{"Colour", ""}});
  ShowAndEdit(row, 0);
  ASSERT_NE(Editor<TGridColorPicker>(), nullptr);
  EXPECT_EQ(Editor<TGridColorPicker>()->Color(), clMedGray);
  other_->setFocus(Qt::MouseFocusReason);
  PumpEvents();
  EXPECT_EQ(row->Values["Colour"], "");
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(grid_->EditLink(), nullptr);

  // A picked colour is written in its text form.
  ShowAndEdit(row, 0);
  Editor<TGridColorPicker>()->SetColor(clRed);
  QTest::keyClick(Editor<TGridColorPicker>(), Qt::Key_Tab);
  PumpEvents();
  EXPECT_EQ(row->Values["Colour"], "clRed");
  EXPECT_EQ(CurrentColumn(), 1);

  // Back in the grid, the focused cell is edited again.
  other_->setFocus(Qt::MouseFocusReason);
  PumpEvents();
  EXPECT_EQ(grid_->EditLink(), nullptr);
  grid_->View()->setFocus(Qt::TabFocusReason);
  PumpEvents();
  ASSERT_NE(Editor<TGridEdit>(), nullptr);
  EXPECT_TRUE(Editor<TGridEdit>()->hasFocus());
}

// A row is tall enough for what hangs below the line: an underscore and the
// descenders show whole above the grid line at every font size.
TEST_F(ObjectGridTest, RowsShowUnderscoresAndDescendersAtEveryFontSize) {
  grid_->AddColumn("Name", "ObjectName", 120, gekText);
  AddRow("_");
  AddRow("gjpqy_");
  grid_->Rows = &rowList_;
  grid_->Refresh();
  ShowActive(*form_);
  grid_->View()->clearSelection();
  grid_->View()->setCurrentIndex({});
  for (const int size : {6, 8, 9, 10, 11, 12, 14, 16, 20, 24, 32}) {
    SCOPED_TRACE(size);
    QFont font = grid_->font();
    font.setPointSize(size);
    grid_->setFont(font);
    PumpEvents();
    const QImage row = GridRowImage(*grid_, 0).convertToFormat(QImage::Format_RGB32);
    // The text's own pixels are the dark ones; the grid line on the row's
    // last pixel line is light.
    int lowest = -1;
    for (int y = 0; y < row.height(); ++y)
      for (int x = 0; x < row.width(); ++x)
        if (qGray(row.pixel(x, y)) < 96) lowest = std::max(lowest, y);
    EXPECT_GE(lowest, 0) << "the underscore is not drawn";
    EXPECT_LT(lowest, row.height() - 1) << "the underscore touches the grid line";
    EXPECT_GE(grid_->View()->visualRect(grid_->Model().index(1, 0)).height(), QFontMetrics(font).height() + 2);
  }
  Screenshot(*form_);
}

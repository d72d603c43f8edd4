/*
 * Runs captioned edits, combos, memos, pickers and buttons as real widgets and checks where their
 * captions sit, how long they live and what text they accept. A caption stands beside its control
 * on the same parent, so positions are read in the parent's coordinates and the caption has to
 * follow each move, hide and change of parent. The filter tests drive a combo that hands its
 * pattern to a list and keeps a history of patterns. The last tests place whole rows of controls
 * with the arranging functions.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QtTest/QTest>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zFilteredListBox.h"
#include "utils/zError.h"
#include "utils/zQtText.h"
#include "zUiTestSupport.h"

namespace {

class LabeledControlsTest : public UiTest {};

// Reads the entries in index order, so a comparison covers both what the combo holds and where the
// entry that clears the filter stands.
QStringList ComboItems(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

}  // namespace

TEST_F(LabeledControlsTest, CaptionIsPlacedByPositionSpacingAndCaptionWidth) {
  QWidget form;
  auto* edit = new TVELLabeledEdit(&form);
  edit->setGeometry(148, 8, 300, 21);
  // A fixed caption size keeps the expected points independent of the font. Beside the control the
  // caption is centred on its height: 8 + (21 - 13) / 2 = 12.
  edit->BoundLabel()->resize(65, 13);
  struct Case {
    TLabelPosition position;
    int captionWidth;
    QPoint expected;
  };
  // A caption width of -1 leaves the caption's own width of 65 and the spacing of 3 to decide. The
  // cases share one control, so each also shows that nothing of the position before it is left
  // behind.
  const Case cases[] = {
      {lpLeft, 140, {8, 12}},      // caption width counts from the control's left
      {lpLeft, -1, {80, 12}},      // 148 - 65 - 3
      {lpAbove, -1, {148, -8}},    // 8 - 13 - 3
      {lpBelow, -1, {148, 32}},    // 8 + 21 + 3
      {lpRight, -1, {451, 12}},    // 148 + 300 + 3
      {lpRight, 140, {451, 12}},   // the caption width is for the left only
  };
  for (const Case& c : cases) {
    edit->SetLabelPosition(c.position);
    edit->SetCaptionWidth(c.captionWidth);
    EXPECT_EQ(edit->BoundLabel()->pos(), c.expected) << c.position << " " << c.captionWidth;
  }

  auto* combo = new TVELLabeledComboBox(&form);
  combo->setGeometry(8, 84, 200, 21);
  combo->BoundLabel()->resize(40, 13);
  combo->SetLabelPosition(lpAbove);
  EXPECT_EQ(combo->BoundLabel()->pos(), QPoint(8, 68));
  // Qt reports the moves and resizes of hidden widgets when they show.
  form.show();
  // A new caption size places the label again.
  combo->BoundLabel()->resize(40, 20);
  // The caption's lower edge keeps its distance from the control, so a taller caption moves up: 84
  // - 20 - 3 = 61, and 64 once the spacing is 0.
  EXPECT_EQ(combo->BoundLabel()->pos(), QPoint(8, 61));
  combo->SetLabelSpacing(0);
  EXPECT_EQ(combo->BoundLabel()->pos(), QPoint(8, 64));
}

TEST_F(LabeledControlsTest, CaptionFollowsMovesVisibilityAndParentButNotTheEnabledState) {
  QWidget form;
  QWidget other;
  auto* memo = new TVELLabeledMemo(&form);
  memo->BoundLabel()->SetCaption(QStringLiteral("&Comment:"));
  memo->BoundLabel()->resize(60, 13);
  memo->setGeometry(100, 10, 200, 60);
  form.show();
  EXPECT_EQ(memo->BoundLabel()->parentWidget(), &form);
  // Across, 100 - 60 - 3 = 37. Down, the caption is centred in whole numbers: 10 + (60 - 13) / 2 =
  // 33.
  EXPECT_EQ(memo->BoundLabel()->pos(), QPoint(37, 33));
  memo->move(120, 40);
  EXPECT_EQ(memo->BoundLabel()->pos(), QPoint(57, 63));
  memo->hide();
  EXPECT_TRUE(memo->BoundLabel()->isHidden());
  memo->show();
  EXPECT_FALSE(memo->BoundLabel()->isHidden());
  memo->setEnabled(false);
  EXPECT_TRUE(memo->BoundLabel()->isEnabled());
  // The caption's accelerator reaches the control.
  EXPECT_EQ(memo->BoundLabel()->buddy(), memo);

  // A widget given a new parent stays hidden until shown again.
  memo->setParent(&other);
  // The caption is no child of the memo, so setParent does not carry it along by itself; the memo
  // has to hand it to the new parent.
  EXPECT_EQ(memo->BoundLabel()->parentWidget(), &other);
  other.show();
  memo->show();
  EXPECT_FALSE(memo->BoundLabel()->isHidden());
  memo->setGeometry(100, 10, 200, 60);
  EXPECT_EQ(memo->BoundLabel()->pos(), QPoint(37, 33));

  // A memo keeps Return, wraps words and hands Tab on.
  EXPECT_TRUE(memo->tabChangesFocus());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(LabeledControlsTest, LabelDiesWithItsControlAndAControlOutlivesItsLabel) {
  auto form = std::make_unique<QWidget>();
  auto* edit = new TVELLabeledEdit(form.get());
  // QPointer turns null when its object is destroyed. The caption is a child of the form, so Qt
  // alone would leave it alive when the edit goes; the edit has to take it along.
  QPointer<QLabel> label = edit->BoundLabel();
  delete edit;
  EXPECT_TRUE(label.isNull());

  auto* combo = new TVELLabeledComboBox(form.get());
  // The combo has to notice that its caption is gone. The geometry, position and visibility calls
  // below would each touch it, and a stale pointer would crash there.
  delete combo->BoundLabel();
  EXPECT_EQ(combo->BoundLabel(), nullptr);
  combo->setGeometry(10, 10, 100, 21);
  combo->SetLabelPosition(lpAbove);
  combo->hide();

  // A control without a parent keeps its caption from showing as a window.
  TVELLabeledEdit alone;
  alone.show();
  EXPECT_FALSE(alone.BoundLabel()->isVisible());
  alone.hide();

  // The parent deletes its children in whatever order they stand.
  auto* button = new TVELLabeledButtonEdit(form.get());
  new TVELLabeledIntegerEdit(form.get());
  // The button stands beside its edit on the form, so the edit and the form could each come to
  // delete it. Deleting it twice would crash in the reset below.
  QPointer<QWidget> bound = button->BoundButton();
  form.reset();
  EXPECT_TRUE(bound.isNull());
}

TEST_F(LabeledControlsTest, ReadOnlyLookDiffersByFamilyMember) {
  QWidget form;
  auto* edit = new TVELLabeledEdit(&form);
  auto* combo = new TVELLabeledComboBox(&form);
  auto* spin = new TVELLabeledIntegerEdit(&form);
  auto* button = new TVELLabeledBitButton(&form);
  // Both colours come from the style's own palette, so the test is not tied to one theme: Button
  // is the read-only background and Base the normal one.
  const QColor face = form.style()->standardPalette().color(QPalette::Active, QPalette::Button);
  const QColor window = form.style()->standardPalette().color(QPalette::Active, QPalette::Base);
  // One call through TVELLabelHost reaches all four, and each turns it into a state of its own:
  // the edit and the spin edit become read-only, the combo and the button are disabled.
  for (TVELLabelHost* control : std::vector<TVELLabelHost*>{edit, combo, spin, button}) control->SetReadOnlyEx(true);

  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->isEnabled());  // the text can still be selected and copied
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), face);
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::Base), face);
  EXPECT_TRUE(spin->isReadOnly());
  EXPECT_FALSE(button->isEnabled());
  for (TVELLabelHost* control : std::vector<TVELLabelHost*>{edit, combo, spin, button})
    EXPECT_TRUE(control->ReadOnlyEx());

  // Turning it off has to restore the background along with the state, or the edit would look
  // locked while it takes text.
  edit->SetReadOnlyEx(false);
  combo->SetReadOnlyEx(false);
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), window);
}

TEST_F(LabeledControlsTest, CtrlASelectsAllInEditsAndEditableCombos) {
  TVELLabeledEdit edit;
  edit.setText(QStringLiteral("orders"));
  // The cursor stands inside the word with nothing selected, so the selection can only come from
  // the key.
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit.selectedText(), QStringLiteral("orders"));

  TVELLabeledComboBox combo;
  combo.setEditable(true);
  combo.setEditText(QStringLiteral("items"));
  combo.lineEdit()->setCursorPosition(0);
  // The key is sent to the combo itself, while the selection is read from the line edit inside it.
  QTest::keyClick(&combo, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("items"));
}

TEST_F(LabeledControlsTest, IntegerEditRefusesWhatIsNoIntegerTypedOrPasted) {
  TVELIntegerEdit edit;
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
  edit.setText(QStringLiteral("5"));
  edit.setCursorPosition(1);
  // Removing the only digit would leave an empty text, which is no integer, so the key is refused
  // and 5 stays.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), QStringLiteral("5"));
  QTest::keyClicks(&edit, QStringLiteral("x"));
  EXPECT_EQ(edit.text(), QStringLiteral("5"));

  edit.selectAll();
  // A lone minus is let through, since -12 could not be typed otherwise. It has no value yet, so
  // Value throws.
  QTest::keyClicks(&edit, QStringLiteral("-"));
  EXPECT_EQ(edit.text(), QStringLiteral("-"));
  EXPECT_THROW(edit.Value(), EVELConvertError);
  QTest::keyClicks(&edit, QStringLiteral("12"));
  EXPECT_EQ(edit.Value(), -12);

  QGuiApplication::clipboard()->setText(QStringLiteral("12a"));
  edit.selectAll();
  // A paste is judged as a whole: 12a is refused outright, and the selected -12 it would have
  // replaced stays.
  edit.paste();
  EXPECT_EQ(edit.text(), QStringLiteral("-12"));
  // Beyond 32 bits is no integer either.
  edit.selectAll();
  // Each key is judged by the text it would give. Nine nines, 999999999, still fit; a tenth would
  // make 9999999999, above 2147483647, so it and what follows are refused.
  QTest::keyClicks(&edit, QStringLiteral("99999999999"));
  EXPECT_EQ(edit.text(), QStringLiteral("9999999999").left(9));
  EXPECT_GT(changes, 0);
  edit.SetValue(-7);
  EXPECT_EQ(edit.Value(), -7);
}

TEST_F(LabeledControlsTest, SpinEditKeepsAnyTextAndStepsOnlyNumbers) {
  TVELLabeledIntegerEdit spin;
  spin.SetText(QStringLiteral("7"));
  spin.stepBy(1);
  EXPECT_EQ(spin.Text(), QStringLiteral("8"));
  // Unlike TVELIntegerEdit, the spin edit holds text that is no number. Stepping leaves such text
  // alone, and Value gives 0 instead of throwing.
  spin.SetText(QStringLiteral("(default)"));
  spin.stepBy(1);
  EXPECT_EQ(spin.Text(), QStringLiteral("(default)"));
  EXPECT_EQ(spin.Value(), 0);
  spin.MinValue = 1;
  spin.MaxValue = 3;
  spin.SetValue(3);
  // 3 + 5 would pass MaxValue, so the value is held at 3.
  spin.stepBy(5);
  EXPECT_EQ(spin.Value(), 3);
}

TEST_F(LabeledControlsTest, FilterComboKeepsAHistoryAndDrivesItsList) {
  QWidget form;
  auto* combo = new TVELLabeledFilterComboBox(&form);
  auto* list = new TVELFilteredListBox(&form);
  combo->FilteredListBox = list;
  list->AllItems = {{"C", nullptr}, {"Customers", nullptr}, {"Orders", nullptr}};
  // AllItems is filled directly, so ApplyFilter has to follow to bring the rows in line with it.
  list->ApplyFilter();
  EXPECT_EQ(combo->BoundLabel()->text(), QStringLiteral("Filter:"));

  combo->SetFilterHistory("A|B");
  EXPECT_EQ(ComboItems(*combo), (QStringList{"[do not use a filter]", "A", "B"}));
  combo->setEditText(QStringLiteral(" C "));
  // Click trims the text, puts C at the head of the combo and hands it to the list. The mask has
  // to fit the whole name, so C passes but Customers does not.
  combo->Click();
  EXPECT_EQ(ComboItems(*combo), (QStringList{"C", "[do not use a filter]", "A", "B"}));
  EXPECT_EQ(list->Filter, "C");
  EXPECT_EQ(list->count(), 1);
  // The entry that clears the filter takes a place in the combo but is left out of the saved
  // history.
  EXPECT_EQ(combo->GetFilterHistory(), "C|A|B");

  // A known pattern in other letters is not added again.
  combo->setEditText(QStringLiteral("a"));
  combo->Click();
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(list->Filter, "a");

  // Choosing an entry runs the same click.
  combo->setCurrentIndex(1);
  // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it.
  // Entry 1 is the one that clears the filter, which brings all three items back.
  Q_EMIT combo->activated(1);
  EXPECT_EQ(list->Filter, "");
  EXPECT_EQ(list->count(), 3);

  // The ninth distinct pattern pushes the last entry out, even the one that
  // clears the filter.
  combo->SetFilterHistory("p1|p2|p3|p4|p5|p6|p7");
  combo->setEditText(QStringLiteral("p8"));
  combo->Click();
  // Seven patterns and the clearing entry already fill the limit of eight. p8 goes in at the head
  // and p7 drops off the end, which leaves the clearing entry at 1; p9 then pushes p6 out and
  // moves it to 2.
  EXPECT_EQ(combo->count(), 8);
  EXPECT_EQ(combo->GetFilterHistory(), "p8|p1|p2|p3|p4|p5|p6");
  EXPECT_EQ(combo->findText(QStringLiteral("[do not use a filter]")), 1);
  combo->setEditText(QStringLiteral("p9"));
  combo->Click();
  EXPECT_EQ(combo->findText(QStringLiteral("[do not use a filter]")), 2);
  combo->SetFilterHistory("");
  EXPECT_EQ(combo->GetFilterHistory(), "");
  // Even an empty history keeps the entry that clears the filter.
  EXPECT_EQ(combo->count(), 1);
}

// A mask that cannot be read, typed and confirmed with Return, is refused
// with its message: the list, its counts, the history and the list's own
// bookkeeping stay as they were.
TEST_F(LabeledControlsTest, FilterComboRefusesAMaskItCannotRead) {
  QWidget form;
  form.resize(260, 220);
  auto* combo = new TVELLabeledFilterComboBox(&form);
  combo->setGeometry(60, 8, 190, 21);
  auto* list = new TVELFilteredListBox(&form);
  list->setGeometry(8, 40, 242, 120);
  auto* selected = new QLabel(&form);
  selected->setGeometry(8, 170, 242, 16);
  auto* excluded = new QLabel(&form);
  excluded->setGeometry(8, 190, 242, 16);
  list->SelectedLabel = selected;
  list->FilterLabel = excluded;
  combo->FilteredListBox = list;
  list->AllItems = {{"AB", nullptr}, {"Customers", nullptr}, {"Orders", nullptr}};
  combo->SetFilterHistory("C*|O*");
  combo->setEditText(QStringLiteral("C*"));
  combo->Click();
  ASSERT_EQ(list->count(), 1);
  ShowActive(form);

  // With the old text selected, the typed mask replaces C* instead of being joined to it.
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo, QStringLiteral("[AB"));
  QTest::keyClick(combo, Qt::Key_Return);
  // The position counts from 1 and lies just past the end: [AB has three characters and its
  // closing bracket is missed at 4.
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: '[AB' is an invalid mask at (4)"}));
  EXPECT_EQ(list->Filter, "C*");
  // An ASSERT, because item(0) is null on an empty list and the next check would crash on it.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Customers"));
  EXPECT_EQ(list->SelectedCount(), 1);
  EXPECT_EQ(list->ExcludedCount(), 2);
  EXPECT_EQ(selected->text(), QStringLiteral("1 of 3 items selected."));
  EXPECT_EQ(combo->GetFilterHistory(), "C*|O*");
  Screenshot(form);
  // The list still follows its checks, as it does only when it is not filling.
  list->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(list->SelectedCount(), 0);

  // The list refuses such a filter by itself too, and reads a piece that
  // excludes, or one after a piece no name passes, all the same.
  const struct {
    const char* filter;
    const char* error;
  } cases[] = {{"[AB", "'[AB' is an invalid mask at (4)"},
               {"C*;-[x", "'[x' is an invalid mask at (3)"},
               {"zzz;[x", "'[x' is an invalid mask at (3)"}};
  // The position counts within the failing piece, after its minus sign: in C*;-[x the error is at
  // 3 of [x, not at 7 of the whole filter.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { list->SetFilter(c.filter); }), c.error) << c.filter;
    EXPECT_EQ(list->Filter, "C*") << c.filter;
    EXPECT_EQ(list->count(), 1) << c.filter;
  }

  // A mask that reads is applied by Return and heads the history.
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo, QStringLiteral("A*"));
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(list->Filter, "A*");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("AB"));
  EXPECT_EQ(combo->GetFilterHistory(), "A*|C*|O*");
  // Still the one message from the refused mask; the later one raised none.
  EXPECT_EQ(prompter_.Log.size(), 1u);
}

TEST_F(LabeledControlsTest, GroupBoxRowsFollowTheTabOrder) {
  QWidget box;
  auto* first = new TVELLabeledEdit(&box);
  auto* second = new TVELLabeledButtonEdit(&box);
  auto* check = new QCheckBox(QStringLiteral("Unique"), &box);
  auto* hidden = new TVELLabeledEdit(&box);
  hidden->hide();
  // Default heights depend on font and style, so a fixed 21 lets the exact rectangles below hold.
  for (QWidget* w : std::vector<QWidget*>{first, second, check}) w->resize(w->width(), 21);

  // The box is not shown, so none of its children is visible yet. The count goes by an explicit
  // hide instead, and it passes over the captions and the bound button.
  EXPECT_EQ(CountLayoutControls(&box), 3);
  ArrangeGroupBoxControls(&box, 300, 100, 24);
  // The field starts after a margin of 8 and the caption's 100. Its 182 pixels end at 290, which
  // is 10 short of the box's right edge.
  EXPECT_EQ(first->geometry(), QRect(108, 18, 182, 21));
  // A button edit gives up 22 pixels, 20 for the button and 2 for the gap, so the pair ends at 290
  // like the plain edit.
  EXPECT_EQ(second->geometry(), QRect(108, 42, 182 - 22, 21));
  EXPECT_EQ(second->BoundButton()->geometry(), QRect(108 + 160 + 2, 42, 20, 21));
  // A check box carries its own text, so it starts at the margin, and it sits 2 below the top of
  // its row: 42 + 24 + 2 = 68.
  EXPECT_EQ(check->geometry().topLeft(), QPoint(8, 68));
  EXPECT_EQ(box.size(), QSize(300, 100));
  EXPECT_EQ(first->CaptionWidth(), 100);
  EXPECT_EQ(first->BoundLabel()->x(), 8);

  // The focus chain, not the creation order, decides.
  QWidget::setTabOrder(check, first);
  ArrangeGroupBoxControls(&box, 300, 100, 24);
  // The chain now runs second, check, first. Their rows start at 18, 42 and 66, with the check box
  // again 2 lower.
  EXPECT_EQ(second->y(), 18);
  EXPECT_EQ(check->y(), 44);
  EXPECT_EQ(first->y(), 66);
}

TEST_F(LabeledControlsTest, PanelRowsAre24ApartAndAMemoTakesItsHeight) {
  QWidget panel;
  auto* memo = new TVELLabeledMemo(&panel);
  memo->resize(100, 50);
  auto* edit = new TVELLabeledEdit(&panel);
  auto* check = new QCheckBox(&panel);
  auto* picker = new TVELLabeledDirectoryPicker(&panel);
  ArrangePanelControls(&panel, 8, 12, 230, 120);
  // The memo keeps its height of 50 but gets its width from the panel: 230 - 128 = 102. The next
  // row starts at 12 + 50 + 3 = 65, the gap that fields 21 high leave in rows of 24.
  EXPECT_EQ(memo->geometry(), QRect(128, 12, 102, 50));
  EXPECT_EQ(edit->geometry().topLeft(), QPoint(128, 65));
  EXPECT_EQ(edit->width(), 102);
  // Rows go on from 65 in steps of 24, to 89 for the check box, which sits 2 lower, and 113 for
  // the picker.
  EXPECT_EQ(check->pos(), QPoint(8, 91));
  EXPECT_EQ(picker->geometry().topLeft(), QPoint(128, 113));
  EXPECT_EQ(picker->width(), 102 - 22);
  EXPECT_EQ(memo->CaptionWidth(), 120);
  memo->BoundLabel()->SetCaption(QStringLiteral("Comment:"));
  edit->BoundLabel()->SetCaption(QStringLiteral("Name:"));
  picker->BoundLabel()->SetCaption(QStringLiteral("Data folder:"));
  check->setText(QStringLiteral("Read only"));
  panel.resize(240, 150);
  panel.show();
  Screenshot(panel);
}

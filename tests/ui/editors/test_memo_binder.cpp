// The memo binder the entity editor's pages share: showing an object fills
// the memos, a memo that loses the focus writes its text back, and nothing
// is written where the text is unchanged, to no object, or after the binder
// has gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>

#include <memory>
#include <string>

#include "ui/editors/zMemoBinder.h"
#include "zUiTestSupport.h"

namespace {

struct TNotes {
  std::string Note;
  std::string Options;
  int OptionWrites = 0;
};

class MemoBinderTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureWidgetApplication();
    noteMemo_ = std::make_unique<QPlainTextEdit>();
    optionsMemo_ = std::make_unique<QPlainTextEdit>();
    binder_ = std::make_unique<TMemoBinder<TNotes>>();
    binder_->Bind(noteMemo_.get(), &TNotes::Note);
    binder_->Bind(
        optionsMemo_.get(), [](const TNotes& notes) { return notes.Options; },
        [](TNotes& notes, const std::string& text) {
          notes.Options = text;
          ++notes.OptionWrites;
        });
  }

  static void LoseFocus(QPlainTextEdit& memo) {
    QFocusEvent event(QEvent::FocusOut);
    QApplication::sendEvent(&memo, &event);
  }

  // Made once the application is there; they outlive the binder.
  std::unique_ptr<QPlainTextEdit> noteMemo_;
  std::unique_ptr<QPlainTextEdit> optionsMemo_;
  std::unique_ptr<TMemoBinder<TNotes>> binder_;
};

TEST_F(MemoBinderTest, ShowsTheObjectAndWritesBackOnlyWhatChanged) {
  TNotes first{"line one\r\nline two", "WITH (fillfactor = 70)"};
  binder_->Show(&first);
  EXPECT_EQ(noteMemo_->toPlainText(), "line one\nline two");
  EXPECT_EQ(optionsMemo_->toPlainText(), "WITH (fillfactor = 70)");

  // Looked at, not changed: the line breaks as the model keeps them, no write.
  binder_->WriteBack();
  LoseFocus(*optionsMemo_);
  EXPECT_EQ(first.Note, "line one\r\nline two");
  EXPECT_EQ(first.OptionWrites, 0);

  // Only the memo that lost the focus is written.
  noteMemo_->setPlainText("first\nsecond");
  optionsMemo_->setPlainText("TABLESPACE fast");
  LoseFocus(*noteMemo_);
  EXPECT_EQ(first.Note, "first\r\nsecond");
  EXPECT_EQ(first.Options, "WITH (fillfactor = 70)");
  binder_->WriteBack();
  EXPECT_EQ(first.Options, "TABLESPACE fast");
  EXPECT_EQ(first.OptionWrites, 1);
}

TEST_F(MemoBinderTest, ShowingAnotherObjectOrNoneWritesNothingToTheOneBefore) {
  TNotes first{"kept", ""};
  TNotes second{"other", "opt"};
  binder_->Show(&first);
  noteMemo_->setPlainText("typed for first");
  binder_->Show(&second);
  EXPECT_EQ(first.Note, "kept");
  EXPECT_EQ(noteMemo_->toPlainText(), "other");

  binder_->Show(nullptr);
  EXPECT_TRUE(noteMemo_->toPlainText().isEmpty());
  EXPECT_TRUE(optionsMemo_->toPlainText().isEmpty());
  noteMemo_->setPlainText("nowhere to go");
  LoseFocus(*noteMemo_);
  binder_->WriteBack();
  EXPECT_EQ(binder_->Object(), nullptr);
  EXPECT_EQ(second.Note, "other");
}

TEST_F(MemoBinderTest, AGoneBinderHearsNoMoreOfItsMemos) {
  TNotes notes{"before", ""};
  binder_->Show(&notes);
  noteMemo_->setPlainText("after");
  binder_.reset();
  LoseFocus(*noteMemo_);
  EXPECT_EQ(notes.Note, "before");

  // A memo that goes before its binder is no longer written to.
  binder_ = std::make_unique<TMemoBinder<TNotes>>();
  auto memo = std::make_unique<QPlainTextEdit>();
  binder_->Bind(memo.get(), &TNotes::Note);
  binder_->Show(&notes);
  memo.reset();
  binder_->WriteBack();
  binder_->Show(&notes);
  EXPECT_EQ(notes.Note, "before");
}

}  // namespace

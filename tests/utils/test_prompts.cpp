/*
 * Checks that the free prompt functions reach whichever prompter is installed, and how the
 * headless one answers and records. The free functions go through the current prompter: the shared
 * headless one by default, another while a scope object lives. Dialog buttons are described by two
 * comma-separated lists, ids and captions, which a parser pairs by position. Tests that use the
 * shared headless prompter set its echo and answers themselves, since its state outlives a single
 * test.
 */
#include <gtest/gtest.h>

#include "utils/zPrompts.h"
#include "zTestHelpers.h"

namespace {

// Writes down each call in order. It confirms with yes where the headless default is no, so the
// answer alone tells which prompter was asked.
class TRecordingPrompter : public IVELPrompter {
public:
  bool Confirm(std::string_view question) override { log.push_back("confirm " + std::string(question)); return true; }
  void ShowInfo(std::string_view text) override { log.push_back("info " + std::string(text)); }
  void ShowError(std::string_view text) override { log.push_back("error " + std::string(text)); }
  int ShowDialog(std::string_view ids, std::string_view, std::string_view message, uint8_t) override {
    log.push_back("dialog " + std::string(ids) + " " + std::string(message));
    return mrNo;
  }
  void ShowProgress(std::string_view message) override { log.push_back("show " + std::string(message)); }
  void StepProgress(std::string_view message) override { log.push_back("step " + std::string(message)); }
  void HideProgress() override { log.push_back("hide"); }
  TStringList log;
};

}  // namespace

TEST(Prompts, HeadlessDefaultAnswersAsConfigured) {
  // The reference is to the shared prompter, so a transcript left by earlier tests has to be
  // cleared before the exact comparison below.
  TVELHeadlessPrompter& headless = HeadlessPrompter();
  headless.Echo = false;
  headless.ClearTranscript();
  EXPECT_EQ(&Prompter(), &headless);

  EXPECT_FALSE(Confirm("Overwrite?"));
  headless.ConfirmAnswer = true;
  EXPECT_TRUE(Confirm("Convert?"));
  // Put back to no for the tests that run later; one of them expects that answer after its scope
  // has ended.
  headless.ConfirmAnswer = false;
  ShowInfo("done");
  ShowError("failed");
  ShowProgress("Loading...");
  ShowProgress("Saving...");
  EXPECT_TRUE(headless.ProgressVisible());
  HideProgress();  // one hide, however many shows
  EXPECT_FALSE(headless.ProgressVisible());
  // Showing progress twice gives two entries, and hiding it adds none.
  EXPECT_EQ(headless.Transcript(), (TStringList{"Question: Overwrite? -> No", "Question: Convert? -> Yes",
                                                "Info: done", "Error: failed", "Progress: Loading...",
                                                "Progress: Saving..."}));
}

TEST(Prompts, InstalledPrompterServesUntilItsScopeEnds) {
  TRecordingPrompter recorder;
  {
    // The scope holds the recorder only by reference, so the recorder is declared outside it and
    // can still be examined afterwards.
    TVELPrompterScope scope(recorder);
    EXPECT_TRUE(Confirm("q"));
    ShowInfo("i");
    ShowError("e");
    // The three-way question arrives as an ordinary dialog with three button ids, and its result
    // is handed back unchanged.
    EXPECT_EQ(ConfirmYesNoCancel("c"), mrNo);
    ShowProgress("p");
    StepProgress("p2");
    HideProgress();
  }
  EXPECT_EQ(recorder.log, (TStringList{"confirm q", "info i", "error e", "dialog mbYes,mbNo,mbCancel c", "show p",
                                       "step p2", "hide"}));
  EXPECT_EQ(&Prompter(), &HeadlessPrompter());
  HeadlessPrompter().Echo = false;
  EXPECT_FALSE(Confirm("after"));
  // Still seven entries: the question asked after the scope did not reach the recorder.
  EXPECT_EQ(recorder.log.size(), 7u);
}

TEST(Prompts, DialogButtonsFollowTheIdTableExactly) {
  // Ids are matched with case, captions are taken by position. Five pairs give four buttons,
  // because the unknown second id drops out together with its caption and does not shift the rest.
  // The plus sign marks the default button and is removed from the caption.
  const std::vector<TVELDialogButton> buttons =
      ParseDialogButtons("mbYes,mbyes,mbNo,mbHelp,mbYesToAll", "+&Yes,&Lower,&No,&Help,Yes to &all");
  ASSERT_EQ(buttons.size(), 4u);  // "mbyes" is no id and takes "&Lower" with it
  EXPECT_EQ(buttons[0].Caption, "&Yes");
  EXPECT_TRUE(buttons[0].IsDefault);
  EXPECT_EQ(buttons[0].Result, mrYes);
  EXPECT_EQ(buttons[1].Caption, "&No");
  EXPECT_FALSE(buttons[1].IsDefault);
  EXPECT_EQ(buttons[2].Result, mrNone);  // help closes nothing
  EXPECT_EQ(buttons[3].Result, mrYesToAll);
  EXPECT_TRUE(ParseDialogButtons("", "").empty());
  // Fewer captions than ids is an error that quotes both lists, so the faulty call can be found
  // from the message.
  EXPECT_EQ(ErrorOf([] { ParseDialogButtons("mbYes,mbNo,mbCancel", "+&Yes,&No"); }),
            "The message box has 3 button ids (\"mbYes,mbNo,mbCancel\") but only 2 captions (\"+&Yes,&No\").");
}

TEST(Prompts, HeadlessBoxAnswersAsConfiguredAndEchoesProgressOncePerSecond) {
  TVELHeadlessPrompter headless;
  headless.Echo = false;
  EXPECT_EQ(headless.ShowDialog("mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel", "Save?", dkQuestion), mrNo);
  // With no button to say no, the box counts as closed and gives mrCancel although no cancel
  // button is offered.
  EXPECT_EQ(headless.ShowDialog("mbOK", "+&OK", "Done.", dkInformation), mrCancel);  // as if closed
  headless.ConfirmAnswer = true;
  // The yes button is found by its id and not by its place. The transcript shows its own caption,
  // "Inherit", without the plus and the ampersand.
  EXPECT_EQ(headless.ShowDialog("mbCancel,mbYes", "&Cancel,+&Inherit", "Inherit?", dkQuestion), mrYes);
  // An explicit dialog answer goes before ConfirmAnswer, which is still true here.
  headless.DialogAnswer = mrCancel;
  EXPECT_EQ(headless.ShowDialog("mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel", "Again?", dkQuestion), mrCancel);
  EXPECT_EQ(headless.Transcript(), (TStringList{"Dialog: Save? -> No", "Dialog: Done. -> (closed)",
                                                "Dialog: Inherit? -> Inherit", "Dialog: Again? -> Cancel"}));

  headless.Echo = true;
  ::testing::internal::CaptureStderr();
  headless.ShowProgress("Importing database. Please wait...");
  // The steps run through well within a second of the first message, so none of them is echoed and
  // only that first line is expected.
  for (int i = 0; i < 100; ++i) headless.StepProgress("Table " + std::to_string(i));
  headless.HideProgress();
  const std::string echoed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(echoed, "Progress: Importing database. Please wait...\n");
}

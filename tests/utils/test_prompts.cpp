#include <gtest/gtest.h>

#include "utils/zPrompts.h"

namespace {

class TRecordingPrompter : public IVELPrompter {
public:
  bool Confirm(std::string_view question) override { log.push_back("confirm " + std::string(question)); return true; }
  void ShowInfo(std::string_view text) override { log.push_back("info " + std::string(text)); }
  void ShowError(std::string_view text) override { log.push_back("error " + std::string(text)); }
  void ShowProgress(std::string_view message) override { log.push_back("show " + std::string(message)); }
  void HideProgress() override { log.push_back("hide"); }
  TStringList log;
};

}  // namespace

TEST(Prompts, HeadlessDefaultAnswersAsConfigured) {
  TVELHeadlessPrompter& headless = HeadlessPrompter();
  headless.Echo = false;
  headless.ClearTranscript();
  EXPECT_EQ(&Prompter(), &headless);

  EXPECT_FALSE(Confirm("Overwrite?"));
  headless.ConfirmAnswer = true;
  EXPECT_TRUE(Confirm("Convert?"));
  headless.ConfirmAnswer = false;
  ShowInfo("done");
  ShowError("failed");
  ShowProgress("Loading...");
  ShowProgress("Saving...");
  EXPECT_TRUE(headless.ProgressVisible());
  HideProgress();  // one hide, however many shows
  EXPECT_FALSE(headless.ProgressVisible());
  EXPECT_EQ(headless.Transcript(), (TStringList{"Question: Overwrite? -> No", "Question: Convert? -> Yes",
                                                "Info: done", "Error: failed", "Progress: Loading...",
                                                "Progress: Saving..."}));
}

TEST(Prompts, InstalledPrompterServesUntilItsScopeEnds) {
  TRecordingPrompter recorder;
  {
    TVELPrompterScope scope(recorder);
    EXPECT_TRUE(Confirm("q"));
    ShowInfo("i");
    ShowError("e");
    ShowProgress("p");
    HideProgress();
  }
  EXPECT_EQ(recorder.log, (TStringList{"confirm q", "info i", "error e", "show p", "hide"}));
  EXPECT_EQ(&Prompter(), &HeadlessPrompter());
  HeadlessPrompter().Echo = false;
  EXPECT_FALSE(Confirm("after"));
  EXPECT_EQ(recorder.log.size(), 5u);
}

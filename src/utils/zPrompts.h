#pragma once
// The one way the engine talks to the user: questions, messages and the
// progress window. The windows install their own implementation; without one
// the headless default answers as configured and writes to stderr, which is
// what tests and the batch mode need.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zStringUtils.h"

// What a button of the message box returns. 0 is "no result": a button that
// does not close the box (mbHelp).
enum TVELModalResult : int {
  mrNone = 0,
  mrOK = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

// The message box's pictures.
enum TVELDialogKind : uint8_t { dkInformation = 1, dkQuestion = 2, dkError = 3 };

struct TVELDialogButton {
  std::string Id;
  // As shown: without the leading "+", "&" marking the accelerator.
  std::string Caption;
  int Result = mrNone;
  // The button Enter presses (its caption began with "+").
  bool IsDefault = false;
};

// The buttons of a box from comma-separated ids ("mbYes,mbNo") and captions
// ("+&Yes,&No"), in order. An id that is not one of the table's exact
// spellings makes no button and takes its caption with it. A caption list
// shorter than the ids raises EVELError, before any box is built.
std::vector<TVELDialogButton> ParseDialogButtons(std::string_view ids, std::string_view captions);
// A caption as shown: an "&" marks the next letter as accelerator and is not
// drawn; "&&" draws one "&".
std::string CaptionAsShown(std::string_view caption);

class IVELPrompter {
public:
  virtual ~IVELPrompter() = default;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(std::string_view question) = 0;
  virtual void ShowInfo(std::string_view text) = 0;
  virtual void ShowError(std::string_view text) = 0;
  // The message box with the caller's buttons (see ParseDialogButtons) and
  // picture (TVELDialogKind; other values show none). Returns the pressed
  // button's result, mrCancel when the box is closed some other way.
  virtual int ShowDialog(std::string_view ids, std::string_view captions, std::string_view message,
                         uint8_t kind) = 0;
  // One progress window: a second ShowProgress only replaces the message and
  // one HideProgress hides it however many ShowProgress calls came before.
  virtual void ShowProgress(std::string_view message) = 0;
  // Between two steps of a long operation: a new message when one is given,
  // and a chance for the window to repaint.
  virtual void StepProgress(std::string_view message) = 0;
  virtual void HideProgress() = 0;
};

class TVELHeadlessPrompter : public IVELPrompter {
public:
  // The answer every question gets. No by default: without a user nothing is
  // overwritten or converted unless the caller decided so beforehand.
  bool ConfirmAnswer = false;
  // The result every message box gets when it has a button of that result.
  // Without it a box answers as ConfirmAnswer says: its default button (or
  // first) for yes; its "mbNo" button for no, else as if it were closed.
  std::optional<int> DialogAnswer;
  // Whether lines go to stderr; tests usually read Transcript instead.
  bool Echo = true;

  bool Confirm(std::string_view question) override;
  void ShowInfo(std::string_view text) override;
  void ShowError(std::string_view text) override;
  int ShowDialog(std::string_view ids, std::string_view captions, std::string_view message, uint8_t kind) override;
  void ShowProgress(std::string_view message) override;
  void StepProgress(std::string_view message) override;
  void HideProgress() override;

  bool ProgressVisible() const { return progressVisible_; }
  // Every line written, in order ("Question: ...", "Info: ...", ...). Steps
  // of a progress are not kept: a long run makes thousands.
  const TStringList& Transcript() const { return transcript_; }
  void ClearTranscript() { transcript_.clear(); }

private:
  void Write(std::string line);
  // A batch run steps through thousands of objects: stderr gets at most one
  // progress line a second.
  void EchoProgress(std::string_view message);
  bool progressVisible_ = false;
  std::optional<std::chrono::steady_clock::time_point> lastProgressEcho_;
  TStringList transcript_;
};

// The installed prompter; the headless default when none is installed.
IVELPrompter& Prompter();
TVELHeadlessPrompter& HeadlessPrompter();
// Installs a prompter that the caller keeps alive (nullptr: the default
// again) and returns the one it replaces.
IVELPrompter* InstallPrompter(IVELPrompter* prompter);

// Installs a prompter for the lifetime of a scope, restoring the previous one.
class TVELPrompterScope {
public:
  explicit TVELPrompterScope(IVELPrompter& prompter) : previous_(InstallPrompter(&prompter)) {}
  ~TVELPrompterScope() { InstallPrompter(previous_); }
  TVELPrompterScope(const TVELPrompterScope&) = delete;
  TVELPrompterScope& operator=(const TVELPrompterScope&) = delete;

private:
  IVELPrompter* previous_;
};

// What the engine calls.
bool Confirm(std::string_view question);
// Yes, No and Cancel; returns mrYes, mrNo or mrCancel.
int ConfirmYesNoCancel(std::string_view question);
void ShowInfo(std::string_view text);
void ShowError(std::string_view text);
int ShowDialog(std::string_view ids, std::string_view captions, std::string_view message, uint8_t kind);
void ShowProgress(std::string_view message);
void StepProgress(std::string_view message = {});
void HideProgress();

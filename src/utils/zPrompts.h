#pragma once
// The one way the engine talks to the user: questions, messages and the
// progress window. The windows install their own implementation; without one
// the headless default answers as configured and writes to stderr, which is
// what tests and the batch mode need.
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class IVELPrompter {
public:
  virtual ~IVELPrompter() = default;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(std::string_view question) = 0;
  virtual void ShowInfo(std::string_view text) = 0;
  virtual void ShowError(std::string_view text) = 0;
  // One progress window: a second ShowProgress only replaces the message and
  // one HideProgress hides it however many ShowProgress calls came before.
  virtual void ShowProgress(std::string_view message) = 0;
  virtual void HideProgress() = 0;
};

class TVELHeadlessPrompter : public IVELPrompter {
public:
  // The answer every question gets. No by default: without a user nothing is
  // overwritten or converted unless the caller decided so beforehand.
  bool ConfirmAnswer = false;
  // Whether lines go to stderr; tests usually read Transcript instead.
  bool Echo = true;

  bool Confirm(std::string_view question) override;
  void ShowInfo(std::string_view text) override;
  void ShowError(std::string_view text) override;
  void ShowProgress(std::string_view message) override;
  void HideProgress() override;

  bool ProgressVisible() const { return progressVisible_; }
  // Every line written, in order ("Question: ...", "Info: ...", ...).
  const TStringList& Transcript() const { return transcript_; }
  void ClearTranscript() { transcript_.clear(); }

private:
  void Write(std::string line);
  bool progressVisible_ = false;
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
void ShowInfo(std::string_view text);
void ShowError(std::string_view text);
void ShowProgress(std::string_view message);
void HideProgress();

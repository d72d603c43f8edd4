#include "utils/zPrompts.h"

#include <array>
#include <cstdio>

#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

IVELPrompter* installed = nullptr;

struct TButtonIdEntry {
  const char* Id;
  int Result;
};

// Searched in this order; the spellings are exact ("mbyes" is no button).
constexpr std::array<TButtonIdEntry, 11> kButtonIds = {{
    {"mbYes", mrYes},
    {"mbNo", mrNo},
    {"mbOK", mrOK},
    {"mbCancel", mrCancel},
    {"mbAbort", mrAbort},
    {"mbRetry", mrRetry},
    {"mbIgnore", mrIgnore},
    {"mbAll", mrAll},
    {"mbNoToAll", mrNoToAll},
    {"mbYesToAll", mrYesToAll},
    {"mbHelp", mrNone},
}};

}  // namespace

std::vector<TVELDialogButton> ParseDialogButtons(std::string_view ids, std::string_view captions) {
  TStringList idList;
  TStringList captionList;
  SplitString(ids, idList, ",");
  SplitString(captions, captionList, ",");
  if (captionList.size() < idList.size())
    throw EVELError(Fmt("The message box has %d button ids (\"%s\") but only %d captions (\"%s\").",
                        idList.size(), ids, captionList.size(), captions));
  std::vector<TVELDialogButton> buttons;
  for (std::size_t i = 0; i < idList.size(); ++i) {
    for (const TButtonIdEntry& entry : kButtonIds) {
      if (idList[i] != entry.Id) continue;
      TVELDialogButton button;
      button.Id = entry.Id;
      button.Result = entry.Result;
      button.Caption = captionList[i];
      if (!button.Caption.empty() && button.Caption[0] == '+') {
        button.Caption.erase(0, 1);
        button.IsDefault = true;
      }
      buttons.push_back(std::move(button));
      break;
    }
  }
  return buttons;
}

std::string CaptionAsShown(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

void TVELHeadlessPrompter::Write(std::string line) {
  if (Echo) {
    const std::string utf8 = std::string(line);
    std::fprintf(stderr, "%s\n", utf8.c_str());
  }
  transcript_.push_back(std::move(line));
}

void TVELHeadlessPrompter::EchoProgress(std::string_view message) {
  if (!Echo) return;
  const auto now = std::chrono::steady_clock::now();
  if (lastProgressEcho_ && now - *lastProgressEcho_ < std::chrono::seconds(1)) return;
  lastProgressEcho_ = now;
  const std::string utf8 = std::string("Progress: " + std::string(message));
  std::fprintf(stderr, "%s\n", utf8.c_str());
}

bool TVELHeadlessPrompter::Confirm(std::string_view question) {
  Write("Question: " + std::string(question) + (ConfirmAnswer ? " -> Yes" : " -> No"));
  return ConfirmAnswer;
}

void TVELHeadlessPrompter::ShowInfo(std::string_view text) { Write("Info: " + std::string(text)); }

void TVELHeadlessPrompter::ShowError(std::string_view text) { Write("Error: " + std::string(text)); }

int TVELHeadlessPrompter::ShowDialog(std::string_view ids, std::string_view captions, std::string_view message,
                                     uint8_t kind) {
  const std::vector<TVELDialogButton> buttons = ParseDialogButtons(ids, captions);
  const TVELDialogButton* chosen = nullptr;
  auto find = [&](auto&& pred) -> const TVELDialogButton* {
    for (const TVELDialogButton& b : buttons)
      if (pred(b)) return &b;
    return nullptr;
  };
  if (DialogAnswer) chosen = find([&](const TVELDialogButton& b) { return b.Result == *DialogAnswer; });
  if (!chosen && ConfirmAnswer) {
    chosen = find([](const TVELDialogButton& b) { return b.IsDefault && b.Result != mrNone; });
    if (!chosen) chosen = find([](const TVELDialogButton& b) { return b.Result != mrNone; });
  }
  if (!chosen && !ConfirmAnswer) chosen = find([](const TVELDialogButton& b) { return b.Result == mrNo; });
  Write("Dialog: " + std::string(message) + " -> " + (chosen ? CaptionAsShown(chosen->Caption) : "(closed)"));
  return chosen ? chosen->Result : mrCancel;
}

void TVELHeadlessPrompter::ShowProgress(std::string_view message) {
  progressVisible_ = true;
  transcript_.push_back("Progress: " + std::string(message));
  EchoProgress(message);
}

void TVELHeadlessPrompter::StepProgress(std::string_view message) {
  if (!message.empty()) EchoProgress(message);
}

void TVELHeadlessPrompter::HideProgress() { progressVisible_ = false; }

TVELHeadlessPrompter& HeadlessPrompter() {
  static TVELHeadlessPrompter prompter;
  return prompter;
}

IVELPrompter& Prompter() { return installed ? *installed : HeadlessPrompter(); }

IVELPrompter* InstallPrompter(IVELPrompter* prompter) {
  IVELPrompter* previous = installed;
  installed = prompter;
  return previous;
}

bool Confirm(std::string_view question) { return Prompter().Confirm(question); }
int ConfirmYesNoCancel(std::string_view question) {
  return Prompter().ShowDialog("mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel", question, dkQuestion);
}
void ShowInfo(std::string_view text) { Prompter().ShowInfo(text); }
void ShowError(std::string_view text) { Prompter().ShowError(text); }
int ShowDialog(std::string_view ids, std::string_view captions, std::string_view message, uint8_t kind) {
  return Prompter().ShowDialog(ids, captions, message, kind);
}
void ShowProgress(std::string_view message) { Prompter().ShowProgress(message); }
void StepProgress(std::string_view message) { Prompter().StepProgress(message); }
void HideProgress() { Prompter().HideProgress(); }

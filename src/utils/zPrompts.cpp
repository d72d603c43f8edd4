#include "utils/zPrompts.h"

#include <cstdio>

#include "utils/zEncoding.h"

namespace {
IVELPrompter* installed = nullptr;
}  // namespace

void TVELHeadlessPrompter::Write(std::string line) {
  if (Echo) {
    const std::string utf8 = Cp1252ToUtf8(line);
    std::fprintf(stderr, "%s\n", utf8.c_str());
  }
  transcript_.push_back(std::move(line));
}

bool TVELHeadlessPrompter::Confirm(std::string_view question) {
  Write("Question: " + std::string(question) + (ConfirmAnswer ? " -> Yes" : " -> No"));
  return ConfirmAnswer;
}

void TVELHeadlessPrompter::ShowInfo(std::string_view text) { Write("Info: " + std::string(text)); }

void TVELHeadlessPrompter::ShowError(std::string_view text) { Write("Error: " + std::string(text)); }

void TVELHeadlessPrompter::ShowProgress(std::string_view message) {
  progressVisible_ = true;
  Write("Progress: " + std::string(message));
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
void ShowInfo(std::string_view text) { Prompter().ShowInfo(text); }
void ShowError(std::string_view text) { Prompter().ShowError(text); }
void ShowProgress(std::string_view message) { Prompter().ShowProgress(message); }
void HideProgress() { Prompter().HideProgress(); }

#pragma once
// An editor for a long text, remembered in place, size and state.
#include <string>
#include <string_view>

#include "ui/controls/frmSTD.h"

class QPlainTextEdit;

class TFormMemoDialog : public TFormSTD {
public:
  explicit TFormMemoDialog(QWidget* parent);
  QWidget* Panel2 = nullptr;
  QPlainTextEdit* memText = nullptr;

  // Engine text with CR LF line breaks in and out.
  void SetText(std::string_view text);
  std::string Text() const;

protected:
  void FormShow() override;
};

// The edited text on OK; the text it was given otherwise.
std::string EditTextInMemoDialog(std::string_view text);

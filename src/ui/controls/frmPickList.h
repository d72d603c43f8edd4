#pragma once
// The pick list: a sorted list with a type-ahead edit, behind PickFromList.
#include <string>

#include "ui/controls/frmSimple.h"
#include "utils/zStringUtils.h"

class QLineEdit;
class QListWidget;

class TFormPickList : public TFormSimple {
public:
  TFormPickList(QWidget* parent, const std::string& helpTopic, const TStringList& items);
  QWidget* Panel2 = nullptr;
  QWidget* Panel3 = nullptr;
  QLineEdit* eText = nullptr;
  QListWidget* ListBox = nullptr;
  std::string HelpTopic;

  // The first item, in sorted order, whose start matches the typed text with
  // a-z folded to A-Z, becomes selected and the top item; none matching
  // leaves nothing selected.
  void FindTypedText();
  // The selected item's text into the edit, which takes the focus.
  void TakeSelectedItem();
  // Empty when no item is selected.
  std::string GetSelectedItem() const;

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The chosen item; empty on Cancel or without a selection.
std::string PickFromList(const TStringList& items, const std::string& caption, const std::string& helpTopic);

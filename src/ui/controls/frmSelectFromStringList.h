#pragma once
// The multi-select list dialog behind SelectFromStringList.
#include <QDialog>
#include <string>

#include "utils/zStringUtils.h"

class QListWidget;
class QPushButton;

class TFormSelectFromStringList : public QDialog {
public:
  explicit TFormSelectFromStringList(QWidget* parent);
  QWidget* pButtons = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bCancel = nullptr;
  QWidget* Panel1 = nullptr;
  QListWidget* lb = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
};

// The items chosen, in list order; empty on Cancel or without a selection.
// The preselected item (found without regard to case; else the first) has
// the focus, and nothing starts selected.
TStringList SelectFromStringList(const std::string& caption, const std::string& preselected, const TStringList& items);

#pragma once
// "Apply name templates": gives every constraint of one kind, or every
// relationship, the project's default name template for it.
#include <string>

#include "ui/controls/frmSimple.h"

class QLabel;
class QGroupBox;
class QRadioButton;

class TFormApplyNameTemplates : public TFormSimple {
public:
  TFormApplyNameTemplates(QWidget* parent, std::string templateKey);

  std::string TemplateKey;
  QLabel* lInfo = nullptr;
  QGroupBox* rgScope = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbEmptyNames = nullptr;

  void InitControls() override;
};

// True when the dialog closed with "Apply": the templates are applied and
// the count reported.
bool ShowApplyNameTemplates(const std::string& templateKey, QWidget* mainWindow = nullptr);

#pragma once
// The source and destination targets whose conversion rules are edited; the
// last pair chosen is remembered.
#include <string>

#include "ui/controls/frmSTD.h"

class QLabel;
class TTargetDatabases;
class TVELLabeledComboBox;

class TFormDCRSelectTypes : public TFormSTDDialog {
public:
  TFormDCRSelectTypes(QWidget* parent, const TTargetDatabases& catalogue);

  QLabel* lInfo = nullptr;
  TVELLabeledComboBox* cbSource = nullptr;
  TVELLabeledComboBox* cbDestination = nullptr;

  // Set by OK.
  std::string SourceId, DestinationId, SourceName, DestinationName;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  const TTargetDatabases& catalogue_;
};

// The two targets, then the rules from the one to the other.
void EditConversionRules(const TTargetDatabases& catalogue);

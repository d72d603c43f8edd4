#pragma once
// The choice of a set of label names from a project's labels, with a way to
// the label manager in between.
#include <QLabel>
#include <QPushButton>
#include <string>

#include "ui/controls/frmSTD.h"
#include "ui/controls/zCheckableRows.h"
#include "utils/zStringUtils.h"

class TVELLabels;

class TFormSelectLabels : public TFormSTDDialog {
public:
  TFormSelectLabels(QWidget* parent, TVELLabels& labels, TStringList& names);

  QLabel* lInfo = nullptr;
  TCheckListView* lbLabels = nullptr;
  QPushButton* bNewLabel = nullptr;

  void InitControls() override;
  // The marked names, in list order.
  TStringList MarkedNames() const;
  // Runs the label manager and refills the list, keeping the marks of the
  // names that still exist.
  void NewLabelClick();

protected:
  void ApplyChanges() override;

private:
  void Fill(const TStringList& marked);

  TVELLabels& labels_;
  TStringList& names_;
};

// True on OK, when names has become the marked names. An empty information
// text hides the information label.
bool SelectLabels(TVELLabels& labels, TStringList& names, const std::string& info);

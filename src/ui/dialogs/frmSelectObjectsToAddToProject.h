#pragma once
// After an import: the tables, views, procedures and sequences of the
// imported model on tabs, each a filtered check list, all ticked at first.
// OK deletes what is not ticked (or is hidden by a filter) from the model.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <array>
#include <string>

#include "ui/controls/frmSTD.h"

class TVELDataDictionary;
class TVELFilteredListBox;
class TVELLabeledFilterComboBox;

class TFormSelectObjectsToAddToProject : public TFormSTDDialog {
public:
  TFormSelectObjectsToAddToProject(QWidget* parent, TVELDataDictionary& model);

  struct TSelectionTab {
    QWidget* Page = nullptr;
    TVELLabeledFilterComboBox* Filter = nullptr;
    QToolButton* SelectAll = nullptr;
    QToolButton* DeselectAll = nullptr;
    QPushButton* bFilter = nullptr;
    TVELFilteredListBox* List = nullptr;
    QLabel* lSelected = nullptr;
    QLabel* lFilter = nullptr;
  };
  // Tables, views, procedures, sequences.
  std::array<TSelectionTab, 4> Tabs;
  QLabel* lInfo = nullptr;
  QTabWidget* PageControl = nullptr;

protected:
  void InitControls() override;
  // Writes the histories, then deletes the objects left out; an error keeps
  // the window open, the deletions before it kept.
  void ApplyChanges() override;

private:
  TVELDataDictionary& model_;
};

// True on OK, the unwanted objects deleted; false on Cancel, the model as it was.
bool SelectObjectsToAddToProject(TVELDataDictionary& model);

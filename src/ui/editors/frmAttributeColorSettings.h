#pragma once
// Gives single attribute rows of one entity shape a colour of their own, or
// takes it away, in one undo action. The dialog works on its own copy of the
// colours until OK hands them to the shape.
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <memory>

#include "ui/controls/frmSimple.h"
#include "ui/editors/zAttributeCommands.h"

class QColorDialog;
class TDGEntityControl;

class TformAttributeColorSettings : public TFormSimple {
public:
  TformAttributeColorSettings(QWidget* parent, TDGEntityControl& shape);
  ~TformAttributeColorSettings() override;

  TDGEntityControl* Shape = nullptr;
  QListWidget* lbAttributes = nullptr;
  QWidget* pColors = nullptr;
  std::array<QToolButton*, 16> ColorButtons{};
  QPushButton* btnBackground = nullptr;
  QPushButton* btnCustom = nullptr;
  QColorDialog* ColorDialog = nullptr;

  TColor BackgroundColor() const { return working_->BackgroundColor; }
  const TAttributeColorWorkingSet& Working() const { return *working_; }

  void ColorButtonClick(int n);
  void btnBackgroundClick();
  // The standard colour dialog; its colour goes to the selected items.
  void btnCustomClick();
  // Hands the working colours to the shape, recording the old ones.
  void ApplyColors();
  void done(int result) override;

protected:
  void FormShow() override;

private:
  std::vector<int> SelectedRows() const;
  void SetSelectedColor(TColor color);

  std::unique_ptr<TAttributeColorWorkingSet> working_;
};

// Runs the dialog on the shape inside the undo action "change attribute
// colors", kept only when the dialog closed with OK.
void EditAttributeColors(TDGEntityControl& shape);

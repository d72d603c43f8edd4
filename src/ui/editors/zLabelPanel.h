#pragma once
// The label strip: an object's label names as coloured chips, sized to hold
// them, and the button beside it that chooses the names.
#include <QToolButton>
#include <QWidget>

#include "utils/zStringUtils.h"

class TVELLabels;

class TVELLabelsGraphicControl : public QWidget {
public:
  explicit TVELLabelsGraphicControl(QWidget* parent = nullptr);

  // Gives the chips their colours; not owned.
  TVELLabels* Labels = nullptr;

  const TStringList& Names() const { return names_; }
  // Every change resizes the strip and repaints it.
  void SetNames(const TStringList& names);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Resize();
  void Paint();
  TStringList names_{"General"};
};

class TVELLabelsButton : public QToolButton {
public:
  explicit TVELLabelsButton(QWidget* parent = nullptr);
  // The strip it edits; none at first, when a click does nothing.
  TVELLabelsGraphicControl* Strip = nullptr;
  // The selection dialog on the strip's labels and names.
  void Choose();
};

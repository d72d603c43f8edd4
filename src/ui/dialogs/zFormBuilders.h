#pragma once
// Small makers of the named controls the definition and project windows
// place by hand: a group box, a check box and a labelled control, each with
// its object name (tests find controls by it).
#include <QCheckBox>
#include <QGroupBox>
#include <QString>
#include <algorithm>

#include "ui/controls/crovanectrlsLabeled.h"

inline QGroupBox* MakeNamedGroup(QWidget* parent, const char* name, const char* caption) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

inline QCheckBox* MakeNamedCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->adjustSize();
  return box;
}

// A caption width below the caption's own text grows to it: the designed
// widths were made for other fonts.
template <class T>
T* MakeNamedLabeled(QWidget* parent, const char* name, const char* caption, int captionWidth = -1,
                    TLabelPosition position = lpLeft) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->SetLabelPosition(position);
  control->BoundLabel()->SetCaption(QString::fromUtf8(caption));
  if (captionWidth >= 0) control->SetCaptionWidth(std::max(captionWidth, control->BoundLabel()->width() + 4));
  return control;
}

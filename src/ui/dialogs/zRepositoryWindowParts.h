#pragma once
// The controls every repository window makes the same way.
class QLabel;
class QPushButton;
class QString;
class QWidget;
class TVELLabeledEdit;

// A word-wrapped information label named "lInfo".
QLabel* RepositoryInfoLabel(QWidget* parent, const QString& text);
QPushButton* RepositoryButton(QWidget* parent, const char* name, const char* caption);
// An edit with its caption at the given width; secret ones show "*".
TVELLabeledEdit* RepositoryLabeledEdit(QWidget* parent, const char* name, const char* caption, int captionWidth,
                                       bool secret = false);

#pragma once
// "About": the program's icon, name, version and the system it runs on.
#include <QDialog>

class QLabel;
class QPushButton;

class TFormAbout : public QDialog {
public:
  explicit TFormAbout(QWidget* parent);

  QLabel* IconImage = nullptr;
  QLabel* lProductName = nullptr;
  QLabel* lVersion = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* bOK = nullptr;
};

void ShowAbout();

#pragma once
// The window shown before the main window: the program's name and version,
// closed by its timer.
#include <QDialog>

class QLabel;
class QTimer;

class TFormSplash : public QDialog {
public:
  static constexpr int kInterval = 5000;

  explicit TFormSplash(QWidget* parent = nullptr);

  QLabel* lVersion = nullptr;
  QLabel* lNotice = nullptr;
  QTimer* Timer = nullptr;

private:
  void TimerTimer();
};

// "Version " and the program version without its "V"s.
QString SplashVersionText();
// Shows the splash modally until its timer closes it.
void ShowSplash();

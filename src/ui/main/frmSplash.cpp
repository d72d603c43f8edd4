/*
 * Shows a frameless window with the program's name, version and a one-line description for a fixed
 * time. ShowSplash runs it modally; the constructor starts a timer whose slot accepts the dialog
 * and so ends the modal run.
 */
#include "ui/main/frmSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

QString SplashVersionText() {
  std::string version = kAppVersion;
  // Drops each V wherever it stands, not just a leading one: "V10.2v" becomes "10.2" and the label
  // reads "Version 10.2".
  std::erase_if(version, [](char c) { return c == 'V' || c == 'v'; });
  return ToQString("Version " + version);
}

TFormSplash::TFormSplash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("FormSplash");
  // The program's title until the main window is there.
  setWindowTitle("Varlo10");
  setFixedSize(402, 272);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(246, 248, 252));
  setPalette(background);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 40, 24, 16);
  auto* title = new QLabel(ToQString(kAppProductName), this);
  QFont titleFont = title->font();
  titleFont.setPointSize(20);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  layout->addStretch(1);

  const QColor textColor = ToQColor(ParseHexColor("204288"));
  QPalette text = palette();
  text.setColor(QPalette::WindowText, textColor);
  title->setPalette(text);
  lVersion = new QLabel(SplashVersionText(), this);
  lVersion->setObjectName("lVersion");
  lVersion->setAlignment(Qt::AlignCenter);
  lVersion->setPalette(text);
  layout->addWidget(lVersion);
  lNotice = new QLabel("A data-modelling tool for relational databases.", this);
  lNotice->setObjectName("lNotice");
  lNotice->setAlignment(Qt::AlignCenter);
  lNotice->setPalette(text);
  layout->addWidget(lNotice);

  Timer = new QTimer(this);
  Timer->setInterval(kInterval);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, GuardedSlot([this] { TimerTimer(); }));
  // Counts from construction, not from the first paint, so kInterval (5000 ms) includes the time
  // it takes to show the window.
  Timer->start();
  // Puts the two centres together: on a 1920 by 1080 screen at the origin they are (959, 539) and
  // (200, 135), so the window goes to (759, 404). Without a screen the position is left alone.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void TFormSplash::TimerTimer() {
  Timer->stop();
  accept();
}

void ShowSplash() {
  TFormSplash splash;
  RunModal(splash);
}

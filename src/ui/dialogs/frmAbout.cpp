#include "ui/dialogs/frmAbout.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(330, 160);

  IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setGeometry(16, 16, 48, 48);
  IconImage->setScaledContents(true);
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) IconImage->setPixmap(icon.pixmap(48, 48));

  auto label = [this](const char* name, int top, bool bold) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(80, top, 240, 20);
    if (bold) {
      QFont f = l->font();
      f.setBold(true);
      l->setFont(f);
    }
    return l;
  };
  lProductName = label("lProductName", 16, true);
  lVersion = label("lVersion", 40, false);
  Label3 = label("Label3", 64, false);
  lProductName->setText(QString::fromUtf8(kAppProductName));
  lVersion->setText(QString::fromUtf8(kAppVersion));
  Label3->setText(QString::fromStdString(GetWindowsVersionText()));

  bOK = new QPushButton(QStringLiteral("OK"), this);
  bOK->setObjectName(QStringLiteral("bOK"));
  bOK->setGeometry(128, 120, 75, 25);
  bOK->setDefault(true);
  connect(bOK, &QPushButton::clicked, this, GuardedSlot([this] { accept(); }));
}

void ShowAbout() {
  TFormAbout form(MainWindowWidget());
  RunModal(form);
}

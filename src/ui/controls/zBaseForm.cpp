#include "ui/controls/zBaseForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QStyle>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

// The values of a stored place under "Forms\<form name>".
constexpr const char* kLeftValue = "Left";
constexpr const char* kTopValue = "Top";
constexpr const char* kWidthValue = "Width";
constexpr const char* kHeightValue = "Height";

QPushButton* NewFormButton(QWidget* panel, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), panel);
  button->setObjectName(QString::fromLatin1(name));
  button->resize(TVELBaseForm::kButtonWidth, TVELBaseForm::kButtonHeight);
  return button;
}

// The corner alone would keep a form whose body lies wholly past the right
// or bottom edge of the screens, or in a gap between them: a modal one then
// looks hung. A strip the size of a title bar's grip must be reachable.
bool CornerReachable(const QPoint& corner) {
  const QRect strip(corner, QSize(50, 20));
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().intersects(strip)) return true;
  return false;
}

}  // namespace

TVELBaseForm::TVELBaseForm(QWidget* parent, const char* formName, int clientWidth, int clientHeight,
                           const char* okCaption, const char* cancelCaption, const char* helpCaption)
    : QDialog(parent) {
  setObjectName(QString::fromLatin1(formName));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1Layout = new QVBoxLayout(Panel1);
  Panel1Layout->setContentsMargins(4, 4, 4, 4);
  Panel1Layout->setSpacing(0);
  pButtons = new QWidget(this);
  pButtons->setObjectName(QStringLiteral("pButtons"));
  pButtons->setFixedHeight(kButtonPanelHeight);
  layout->addWidget(Panel1, 1);
  layout->addWidget(pButtons);

  bHelp = NewFormButton(pButtons, "bHelp", helpCaption);
  bCancel = NewFormButton(pButtons, "bCancel", cancelCaption);
  bOK = NewFormButton(pButtons, "bOK", okCaption);
  bOK->setDefault(true);
  connect(bOK, &QPushButton::clicked, this, GuardedSlot([this] { done(mrOK); }));
  connect(bCancel, &QPushButton::clicked, this, GuardedSlot([this] { done(mrCancel); }));
  pButtons->installEventFilter(this);
  resize(clientWidth, clientHeight);
}

TVELBaseForm::~TVELBaseForm() = default;

std::string TVELBaseForm::FormName() const { return objectName().toStdString(); }

std::string TVELBaseForm::PositionKey() const {
  const std::string& programKey = AppContext().AppRegistryKey;
  return (programKey.empty() ? std::string() : AddTrailingBackslash(programKey)) + "Forms\\" + FormName();
}

bool TVELBaseForm::NormalState() const {
  return (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

void TVELBaseForm::ReadPlace(TVELRegistry& registry) {
  move(ReadRegInteger(registry, kLeftValue, 0), y());
  move(x(), ReadRegInteger(registry, kTopValue, 0));
  if (sizeable_) {
    resize(ReadRegInteger(registry, kWidthValue, width()), height());
    resize(width(), ReadRegInteger(registry, kHeightValue, height()));
  }
}

void TVELBaseForm::WritePlace(TVELRegistry& registry) const {
  registry.WriteInteger(kLeftValue, x());
  registry.WriteInteger(kTopValue, y());
  if (sizeable_) {
    registry.WriteInteger(kWidthValue, width());
    registry.WriteInteger(kHeightValue, height());
  }
}

void TVELBaseForm::EnsureOnScreen() {
  QWidget* main = MainWindowWidget();
  if (main == nullptr || !NormalState()) return;
  // (0, 0) is what a form never stored reads.
  if (pos() != QPoint(0, 0) && CornerReachable(pos())) return;
  move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
}

void TVELBaseForm::ArrangeButtons() {
  int x = pButtons->width() - 8;
  const int top = pButtons->height() / 2;
  for (QObject* child : pButtons->children()) {
    auto* button = qobject_cast<QPushButton*>(child);
    if (button == nullptr || button->isHidden()) continue;
    int left = button->x();
    if (button == bOK || button == bCancel || button == bHelp) {
      // The widths were chosen for other fonts: a caption shows whole.
      QString shown = button->text();
      shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
      shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
      const int needed = button->fontMetrics().horizontalAdvance(shown) +
                         2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      if (button->width() < needed && button->maximumWidth() >= needed) button->resize(needed, button->height());
      left = x - button->width();
      x -= button->width() + 5;
    }
    button->move(left, top - button->height() / 2 - 2);
  }
}

void TVELBaseForm::setVisible(bool visible) {
  if (visible && !isVisible() && !showing_) {
    const TScopedFlag showing(showing_);
    // The buttons are placed against the panel's real width.
    if (layout() != nullptr) layout()->activate();
    DoShow();
    if (!sizeable_) setFixedSize(size());
  }
  QDialog::setVisible(visible);
}

void TVELBaseForm::reject() { done(mrCancel); }

bool TVELBaseForm::eventFilter(QObject* watched, QEvent* event) {
  // The buttons are anchored to the right: a sizeable form keeps them there.
  if (watched == pButtons && event->type() == QEvent::Resize) ArrangeButtons();
  return QDialog::eventFilter(watched, event);
}

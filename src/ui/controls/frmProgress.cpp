#include "ui/controls/frmProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "utils/zQtText.h"

namespace {

constexpr int kIndicatorDots = 8;

QPointer<TFormProgress>& ProgressInstance() {
  static QPointer<TFormProgress> instance;
  return instance;
}

// Without a main window to own it, the window is freed with the application.
void FreeProgressForm() { delete ProgressInstance().data(); }

class TBusyIndicator : public QWidget {
public:
  TBusyIndicator(TFormProgress* form, QWidget* parent) : QWidget(parent), form_(form) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 5;
    for (int i = 0; i < kIndicatorDots; ++i) {
      const double angle = 2 * M_PI * i / kIndicatorDots;
      const int age = (form_->Frame() - i + kIndicatorDots) % kIndicatorDots;
      QColor colour(0x10, 0x2E, 0x58);
      colour.setAlpha(255 - age * 28);
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)), 4, 4);
    }
  }

private:
  TFormProgress* form_;
};

}  // namespace

TFormProgress::TFormProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormProgress"));
  setFixedSize(kClientWidth, kClientHeight);
  ApplyApplicationFont(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(74, 18, 401, 51);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Indicator = new TBusyIndicator(this, this);
  Indicator->setGeometry(8, 8, 40, 40);
  timer_ = new QTimer(this);
  timer_->setInterval(120);
  connect(timer_, &QTimer::timeout, this, GuardedSlot([this] { Advance(); }));
}

void TFormProgress::SetMessage(std::string_view text) {
  Label1->setText(ToQString(text));
  Label1->repaint();
}

void TFormProgress::Advance() {
  frame_ = (frame_ + 1) % kIndicatorDots;
  Indicator->update();
}

void TFormProgress::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
  gradient.setColorAt(1, QColor(255, 251, 240));  // cream
  painter.fillRect(rect(), gradient);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFormProgress::showEvent(QShowEvent* event) {
  timer_->start();
  QWidget::showEvent(event);
}

void TFormProgress::hideEvent(QHideEvent* event) {
  timer_->stop();
  QWidget::hideEvent(event);
}

TFormProgress* ProgressForm() { return ProgressInstance().data(); }

namespace {

// Paints and runs timers, but leaves clicks and keys queued (see the header).
void LetProgressPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

void ShowProgressForm(std::string_view message) {
  QPointer<TFormProgress>& instance = ProgressInstance();
  if (instance.isNull()) {
    QWidget* main = MainWindowWidget();
    instance = new TFormProgress(main);
    if (main == nullptr) qAddPostRoutine(FreeProgressForm);
  }
  instance->SetMessage(message);
  if (instance->isHidden()) {
    if (QWidget* main = MainWindowWidget()) {
      const QPoint corner = main->mapToGlobal(QPoint(0, 0));
      instance->move(corner.x() + (main->width() - instance->width()) / 2,
                     corner.y() + (main->height() - instance->height()) / 2);
    } else {
      CenterForm(instance);
    }
    instance->show();
  }
  LetProgressPaint();
}

void StepProgressForm(std::string_view message) {
  TFormProgress* form = ProgressForm();
  if (form == nullptr || form->isHidden()) return;
  if (!message.empty()) form->SetMessage(message);
  form->Advance();
  LetProgressPaint();
}

void HideProgressForm() {
  if (TFormProgress* form = ProgressForm()) form->hide();
}

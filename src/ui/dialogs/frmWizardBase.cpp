#include "ui/dialogs/frmWizardBase.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDifferencesView.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

TFormSTDWizard::TFormSTDWizard(QWidget* parent, const char* formName) : TFormSTD(parent, formName) {
  auto* client = new QWidget(Panel1);
  client->setObjectName(QStringLiteral("pClient"));
  Panel1Layout->addWidget(client);
  auto* clientLayout = new QHBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);

  auto* strip = new QWidget(client);
  strip->setObjectName(QStringLiteral("pStrip"));
  strip->setFixedWidth(152);
  auto* stripLayout = new QVBoxLayout(strip);
  stripLayout->setContentsMargins(8, 8, 8, 8);
  imgStrip = new QLabel(strip);
  imgStrip->setObjectName(QStringLiteral("imgStrip"));
  imgStrip->setScaledContents(true);
  imgStrip->setPixmap(WizardStripPicture());
  stripLayout->addWidget(imgStrip);
  clientLayout->addWidget(strip);

  auto* right = new QWidget(client);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  pHeader = new QWidget(right);
  pHeader->setObjectName(QStringLiteral("pHeader"));
  pHeader->setFixedHeight(49);
  auto* headerLayout = new QVBoxLayout(pHeader);
  headerLayout->setContentsMargins(8, 8, 8, 0);
  lblHeader = new QLabel(pHeader);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  QFont bold = lblHeader->font();
  bold.setBold(true);
  lblHeader->setFont(bold);
  lblHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  headerLayout->addWidget(lblHeader, 1);
  auto* line = new QFrame(pHeader);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(2);
  headerLayout->addWidget(line);
  rightLayout->addWidget(pHeader);

  pMain = new QWidget(right);
  pMain->setObjectName(QStringLiteral("pMain"));
  auto* mainLayout = new QVBoxLayout(pMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  Pages = new QStackedWidget(pMain);
  Pages->setObjectName(QStringLiteral("PageControl"));
  mainLayout->addWidget(Pages);
  rightLayout->addWidget(pMain, 1);
  clientLayout->addWidget(right, 1);

  // Next takes the place of OK.
  bOK->hide();
  bOK->setDefault(false);
  bPrevious = new QPushButton(QStringLiteral("<-  Previous"), pButtons);
  bPrevious->setObjectName(QStringLiteral("bPrevious"));
  bNext = new QPushButton(QStringLiteral("Next  ->"), pButtons);
  bNext->setObjectName(QStringLiteral("bNext"));
  // The designed width, unless a caption needs more with the fonts here.
  for (QPushButton* button : {bPrevious, bNext})
    button->resize(std::max(kButtonWidth, button->fontMetrics().horizontalAdvance(button->text()) + 16), kButtonHeight);
  connect(bPrevious, &QPushButton::clicked, this, GuardedSlot([this] { PreviousClick(); }));
  connect(bNext, &QPushButton::clicked, this, GuardedSlot([this] { NextClick(); }));
}

QWidget* TFormSTDWizard::AddStep(const std::string& caption) {
  auto* step = new QWidget(Pages);
  step->setObjectName(QStringLiteral("pStep%1").arg(Pages->count()));
  Pages->addWidget(step);
  captions_.push_back(caption);
  return step;
}

std::string TFormSTDWizard::StepCaption(int index) const {
  return index >= 0 && index < static_cast<int>(captions_.size()) ? captions_[static_cast<std::size_t>(index)]
                                                                    : std::string();
}

QWidget* TFormSTDWizard::FindStepPanel(int index) const {
  const std::string name = "pstep" + std::to_string(index);
  for (QWidget* child : findChildren<QWidget*>())
    if (SameText(FromQString(child->objectName()), name)) return child;
  return nullptr;
}

void TFormSTDWizard::FormShow() {
  FinishCaption = "&Finish";
  bNext->setDefault(true);
  CurrentStep = 0;
  ArrangeButtons();
  GoToStep(0, false);
}

void TFormSTDWizard::ArrangeButtons() {
  TFormSTD::ArrangeButtons();
  if (bNext == nullptr || bPrevious == nullptr) return;
  const int top = bCancel->y();
  // Next stands where OK would, 5 pixels left of Cancel.
  bNext->move(bCancel->x() - std::max(bCancel->width(), bNext->width()) - 5, top);
  bPrevious->move(bNext->x() - bPrevious->width() - 5, top);
}

void TFormSTDWizard::GoToStep(int target, bool check) {
  if (changingStep_ || target < 0) return;
  const TScopedFlag changing(changingStep_);
  if (check && target > CurrentStep) LeaveStep(CurrentStep);
  if (target >= StepCount()) return;
  CurrentStep = target;
  Pages->setCurrentIndex(target);
  bPrevious->setVisible(CurrentStep != 0);
  const bool last = CurrentStep == StepCount() - 1;
  bNext->setText(ToQString(last ? FinishCaption : std::string("Next  ->")));
  lblHeader->setText(ToQString(Fmt("(%d of %d) %s", CurrentStep + 1, StepCount(), StepCaption(CurrentStep))));
  // The new step paints before it is prepared; clicks meanwhile are not
  // taken, and one that slipped through finds the change running.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  EnterStep(CurrentStep);
}

void TFormSTDWizard::PreviousClick() { GoToStep(CurrentStep - 1, true); }

void TFormSTDWizard::NextClick() {
  if (changingStep_) return;
  const bool last = CurrentStep == StepCount() - 1;
  GoToStep(CurrentStep + 1, true);
  if (last) done(mrOK);
}

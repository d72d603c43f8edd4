#include "ui/dialogs/frmPrintPreview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "ui/dialogs/zDiagramPrinting.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtCanvas.h"
#include "utils/zScopeExit.h"

// The page as recorded, stretched over the widget.
class TPreviewPageImage : public QWidget {
public:
  explicit TPreviewPageImage(QWidget* parent) : QWidget(parent) {}
  const TMetafile* Page = nullptr;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (Page == nullptr || Page->Width <= 0 || Page->Height <= 0) return;
    Guarded([&] {
      painter.scale(static_cast<double>(width()) / Page->Width, static_cast<double>(height()) / Page->Height);
      TQtCanvas canvas(painter);
      Page->Drawing.Replay(canvas);
    });
  }
};

namespace {

constexpr int kPreviewWidth = 620;
constexpr int kPreviewHeight = 550;
constexpr int kOptionsWidth = 195;
// Room around the page inside the page area.
constexpr int kPageMargin = 30;
constexpr int kShadowSize = 3;

QFrame* NewPageShadow(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, frame->palette().color(QPalette::Dark));
  frame->setPalette(palette);
  frame->hide();
  return frame;
}

QPushButton* NewPreviewButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  return button;
}

}  // namespace

TFormPrintPreview::TFormPrintPreview(TDGPanel* diagram, QWidget* parent) : QDialog(parent), diagram_(diagram) {
  setObjectName("FormPrintPreview");
  setWindowTitle("Print Preview");
  resize(kPreviewWidth, kPreviewHeight);
  ApplyApplicationFont(this);

  auto* layout = new QHBoxLayout(this);
  pageArea_ = new QWidget(this);
  pageArea_->setObjectName("pPageArea");
  pageArea_->installEventFilter(this);
  layout->addWidget(pageArea_, 1);
  image_ = new TPreviewPageImage(pageArea_);
  image_->setObjectName("imgPage");
  image_->hide();
  bottomShadow_ = NewPageShadow(pageArea_);
  rightShadow_ = NewPageShadow(pageArea_);
  progress_ = new QLabel("One moment please. Creating preview pages....", pageArea_);
  progress_->setObjectName("pProgress");
  progress_->setFrameShape(QFrame::Panel);
  progress_->setAlignment(Qt::AlignCenter);
  progress_->adjustSize();
  progress_->resize(progress_->width() + 24, progress_->height() + 16);

  auto* options = new QWidget(this);
  options->setFixedWidth(kOptionsWidth);
  layout->addWidget(options);
  auto* column = new QVBoxLayout(options);
  column->setContentsMargins(0, 0, 0, 0);
  auto* optionsGroup = new QGroupBox("Options: ", options);
  auto* optionsLayout = new QVBoxLayout(optionsGroup);
  cbSelectedOnly = new QCheckBox("Selected objects only", optionsGroup);
  cbShadows = new QCheckBox("Shadows", optionsGroup);
  cbShadows->setChecked(true);
  cbPrintToFit = new QCheckBox("Print to fit", optionsGroup);
  optionsLayout->addWidget(cbSelectedOnly);
  optionsLayout->addWidget(cbShadows);
  optionsLayout->addWidget(cbPrintToFit);
  column->addWidget(optionsGroup);
  auto* scaleGroup = new QGroupBox("Scaling:", options);
  auto* scaleLayout = new QHBoxLayout(scaleGroup);
  seScale = new QSpinBox(scaleGroup);
  seScale->setRange(TVELPrinter::kMinScale, TVELPrinter::kMaxScale);
  seScale->setSingleStep(5);
  seScale->setValue(100);
  scaleLayout->addWidget(seScale);
  scaleLayout->addWidget(new QLabel("%", scaleGroup));
  scaleLayout->addStretch();
  column->addWidget(scaleGroup);
  column->addStretch();
  auto* paging = new QHBoxLayout();
  bPrevious = NewPreviewButton(options, "bPrevious", {}, "Previous Page");
  bPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  bNext = NewPreviewButton(options, "bNext", {}, "Next Page");
  bNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  paging->addWidget(bPrevious);
  paging->addWidget(bNext);
  column->addLayout(paging);
  bSetup = NewPreviewButton(options, "bSetup", "Printer setup...", "Set Up the Printer");
  bPrint = NewPreviewButton(options, "bPrint", "Start printing", "Print");
  column->addWidget(bSetup);
  column->addWidget(bPrint);
  // The column's width was chosen for other fonts: no option is cut.
  options->setFixedWidth(std::max(kOptionsWidth, column->sizeHint().width()));

  Printer = std::make_unique<TVELPrinter>(diagram);
  ReadPaper(*Printer, device_);
  UpdateSelectedOnlyEnabled();

  connect(cbShadows, &QCheckBox::toggled, this, GuardedSlot([this] {
            Printer->Shadows = cbShadows->isChecked();
            ShowPage();
          }));
  connect(cbSelectedOnly, &QCheckBox::toggled, this, GuardedSlot([this] {
            Printer->SelectedOnly = cbSelectedOnly->isChecked();
            ShowPage();
          }));
  connect(cbPrintToFit, &QCheckBox::toggled, this, GuardedSlot([this] {
            UpdateScaleEnabled();
            Printer->PrintToFit = cbPrintToFit->isChecked();
            ShowPage();
          }));
  connect(seScale, &QSpinBox::valueChanged, this, GuardedSlot([this] {
            const QSignalBlocker detached(seScale);
            Printer->SetScale(seScale->value());
            ShowPage();
          }));
  connect(bPrevious, &QPushButton::clicked, this, GuardedSlot([this] {
            --PageIndex;
            ShowPage();
          }));
  connect(bNext, &QPushButton::clicked, this, GuardedSlot([this] {
            ++PageIndex;
            ShowPage();
          }));
  connect(bSetup, &QPushButton::clicked, this, GuardedSlot([this] { PrinterSetup(); }));
  connect(bPrint, &QPushButton::clicked, this, GuardedSlot([this] { StartPrinting(); }));
}

TFormPrintPreview::~TFormPrintPreview() = default;

void TFormPrintPreview::UpdateSelectedOnlyEnabled() {
  cbSelectedOnly->setEnabled(diagram_->Selection().CountControls() > 0);
}

void TFormPrintPreview::UpdateScaleEnabled() { seScale->setEnabled(!cbPrintToFit->isChecked()); }

void TFormPrintPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!creating_) return;
  // The first page is drawn once the window is on screen, so that the user
  // sees the window (and its progress note) at once.
  QMetaObject::invokeMethod(
      this,
      GuardedSlot([this] {
        const TScopeExit created([this] { creating_ = false; });
        ShowPage();
      }),
      Qt::QueuedConnection);
}

bool TFormPrintPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pageArea_ && event->type() == QEvent::Resize && !creating_) Guarded([this] { ShowPage(); });
  return QDialog::eventFilter(watched, event);
}

void TFormPrintPreview::PreparePage() {
  image_->hide();
  bottomShadow_->hide();
  rightShadow_->hide();
  progress_->move(std::max(0, (pageArea_->width() - progress_->width()) / 2),
                  std::max(0, (pageArea_->height() - progress_->height()) / 2));
  progress_->show();
  progress_->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  Printer->RenderCurrentPage(PageIndex);
}

void TFormPrintPreview::ShowPage() {
  PreparePage();
  // Fitting a drawing too small to fit falls back to 100 % without fitting:
  // the options show it.
  if (cbPrintToFit->isChecked() && !Printer->PrintToFit) {
    const QSignalBlocker fit(cbPrintToFit);
    const QSignalBlocker scale(seScale);
    cbPrintToFit->setChecked(false);
    seScale->setValue(Printer->Scale);
    UpdateScaleEnabled();
  }
  setWindowTitle(QString("Print preview of page [%1]").arg(PageIndex + 1));
  const int pageWidth = std::max(1, Printer->PageWidth);
  const int pageHeight = std::max(1, Printer->PageHeight);
  int width, height;
  if (Printer->Landscape) {
    width = std::max(1, pageArea_->width() - kPageMargin);
    height = std::max(1, static_cast<int>(HalfToEven(static_cast<double>(pageHeight) / pageWidth * width)));
  } else {
    height = std::max(1, pageArea_->height() - kPageMargin);
    width = std::max(1, static_cast<int>(HalfToEven(static_cast<double>(pageWidth) / pageHeight * height)));
  }
  const int left = std::max(0, (pageArea_->width() - width) / 2);
  const int top = std::max(0, (pageArea_->height() - height) / 2);
  image_->Page = &Printer->Metafile;
  image_->setGeometry(left, top, width, height);
  bottomShadow_->setGeometry(left + kShadowSize, top + height + 1, width, kShadowSize);
  rightShadow_->setGeometry(left + width + 1, top + kShadowSize, kShadowSize, height);
  bPrevious->setVisible(PageIndex > 0);
  bNext->setVisible(PageIndex + 1 < static_cast<int>(Printer->Pages.size()));
  image_->show();
  image_->update();
  bottomShadow_->show();
  rightShadow_->show();
  progress_->hide();
}

void TFormPrintPreview::PrinterSetup() {
  UpdateSelectedOnlyEnabled();
  if (!RunPrinterSetup(device_, this)) return;
  ReadPaper(*Printer, device_);
  ShowPage();
}

void TFormPrintPreview::StartPrinting() {
  ShowProgress("One moment please. Printing...");
  {
    TScopeExit hide([] { HideProgress(); });
    PrintAll(*Printer, device_);
  }
  // Printed: the preview has done its job. A failure above keeps it open.
  done(mrOK);
}

void ShowPrintPreview() {
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (diagram == nullptr || diagram->ControlCount() == 0)
    throw EVELError("Cannot print because the diagram window is empty.");
  TFormPrintPreview form(diagram, MainWindowWidget());
  RunModal(form);
}

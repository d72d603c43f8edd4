#include "ui/editors/frmTextArea.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextOption>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "model/zTextArea.h"
#include "project/zValueChange.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zDiagramFurniture.h"
#include "ui/editors/zObjectEditorRun.h"
#include "utils/zAppContext.h"
#include "utils/zQtCanvas.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr int kTextAreaNameLeft = 100;
constexpr int kTextAreaMemoTop = 52;

Qt::Alignment TextAreaAlignment(uint8_t alignment) {
  switch (alignment) {
    case 0: return Qt::AlignLeft;
    case 1: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
  }
}

}  // namespace

TFormTextArea::TFormTextArea(QWidget* parent, TVELTextArea& area)
    : TFormSimple(parent, "FormTextArea"), Area(area) {
  bHelp->hide();
  resize(423, 368);
  setWindowTitle(ToQString("Edit Text Area : " + area.GetName()));
  page_ = new QWidget(Panel1);
  Panel1Layout->addWidget(page_, 1);
  auto* lName = new QLabel(QStringLiteral("Text area name:"), page_);
  lName->adjustSize();
  lName->move(4, 12);
  eName = new QLineEdit(page_);
  eName->setObjectName(QStringLiteral("eName"));
  eName->move(std::max(kTextAreaNameLeft, lName->width() + 10), 8);
  lName->setBuddy(eName);
  auto* lText = new QLabel(QStringLiteral("Text:"), page_);
  lText->adjustSize();
  lText->move(4, 36);
  memText = new QTextEdit(page_);
  memText->setObjectName(QStringLiteral("memText"));
  memText->setAcceptRichText(false);
  memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memText->move(4, kTextAreaMemoTop);
  lText->setBuddy(memText);

  TVELDiagram* active = AppContext().ActiveDiagram;
  if (const auto* shape = active != nullptr ? dynamic_cast<TDGTextAreaControl*>(active->ShapeOf(&area)) : nullptr) {
    memText->setFont(ToQFont(shape->Font));
    memText->setLineWrapMode(shape->WordWrap != 0 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    QTextOption option = memText->document()->defaultTextOption();
    option.setAlignment(TextAreaAlignment(shape->Alignment));
    memText->document()->setDefaultTextOption(option);
  }
}

void TFormTextArea::resizeEvent(QResizeEvent* event) {
  TFormSimple::resizeEvent(event);
  eName->resize(std::max(40, width() - 129 - (eName->x() - kTextAreaNameLeft)), eName->sizeHint().height());
  memText->resize(std::max(40, width() - 29), std::max(40, Panel1->height() - 74));
}

void TFormTextArea::InitControls() {
  eName->setText(ToQString(Area.GetName()));
  memText->setPlainText(ToQString(Area.Text));
}

void TFormTextArea::done(int result) {
  if (result == mrOK && !Guarded([this] {
        RunValueWrites(AppContext().UndoList, {{{&Area, nullptr, nullptr}, [this] {
                                                  ApplyTextArea(Area, FromQString(eName->text()),
                                                                FromQString(memText->toPlainText()));
                                                }}},
                       "edit text area", false);
      })) {
    eName->setFocus();
    return;
  }
  TFormSimple::done(result);
}

bool EditTextArea(TVELTextArea* area) { return RunObjectEditor<TFormTextArea>(area); }

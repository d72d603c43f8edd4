/*
 * Lays out the search window and turns its buttons into calls of OnFind and OnReplace. The texts
 * and options stay in the controls, and the getters read them on demand, so a callback sees what
 * is set at the moment of the click. Both replace buttons share OnReplace and differ only in
 * replaceAll_, which is set just before the call.
 */
#include "ui/editors/frmFindReplace.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"

TFormFindReplace::TFormFindReplace(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormFindReplace"));
  setWindowTitle(QStringLiteral("Find and replace"));
  setModal(false);
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* fields = new QFormLayout;
  eFind = new QLineEdit(this);
  eReplace = new QLineEdit(this);
  fields->addRow(QStringLiteral("Find what:"), eFind);
  fields->addRow(QStringLiteral("Replace with:"), eReplace);
  left->addLayout(fields);
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  cbMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
  cbWholeWord = new QCheckBox(QStringLiteral("Whole word only"), this);
  checks->addWidget(cbMatchCase);
  checks->addWidget(cbWholeWord);
  checks->addStretch();
  options->addLayout(checks);
  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  auto* directionLayout = new QHBoxLayout(direction);
  rbUp = new QRadioButton(QStringLiteral("Up"), direction);
  rbDown = new QRadioButton(QStringLiteral("Down"), direction);
  // Radio buttons with the same parent exclude each other, so with one checked from the start
  // Down() alone tells the direction.
  rbDown->setChecked(true);
  directionLayout->addWidget(rbUp);
  directionLayout->addWidget(rbDown);
  options->addWidget(direction);
  left->addLayout(options);
  layout->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  bFind = new QPushButton(QStringLiteral("Find"), this);
  bReplace = new QPushButton(QStringLiteral("Replace"), this);
  bReplaceAll = new QPushButton(QStringLiteral("Replace all"), this);
  bClose = new QPushButton(QStringLiteral("Close"), this);
  bFind->setDefault(true);
  for (QPushButton* button : {bFind, bReplace, bReplaceAll, bClose}) buttons->addWidget(button);
  buttons->addStretch();
  layout->addLayout(buttons);

  // Calling an empty std::function throws, so a click with no callback set has to do nothing.
  connect(bFind, &QPushButton::clicked, this, GuardedSlot([this] {
            if (OnFind) OnFind();
          }));
  connect(bReplace, &QPushButton::clicked, this, GuardedSlot([this] {
            // The flag keeps its value between clicks; without this reset a single replace after
            // Replace all would still count as replace all.
            replaceAll_ = false;
            if (OnReplace) OnReplace();
          }));
  connect(bReplaceAll, &QPushButton::clicked, this, GuardedSlot([this] {
            replaceAll_ = true;
            if (OnReplace) OnReplace();
          }));
  // Hiding keeps the texts and options for the next time the window is shown.
  connect(bClose, &QPushButton::clicked, this, GuardedSlot([this] { hide(); }));
}

QString TFormFindReplace::FindText() const { return eFind->text(); }
void TFormFindReplace::SetFindText(const QString& text) { eFind->setText(text); }
QString TFormFindReplace::ReplaceText() const { return eReplace->text(); }
bool TFormFindReplace::Down() const { return rbDown->isChecked(); }
bool TFormFindReplace::MatchCase() const { return cbMatchCase->isChecked(); }
bool TFormFindReplace::WholeWord() const { return cbWholeWord->isChecked(); }

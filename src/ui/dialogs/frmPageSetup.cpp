#include "ui/dialogs/frmPageSetup.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/zERDUtils.h"
#include "project/zPageSettings.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormPageSetup::TFormPageSetup(QWidget* parent, TVELProject& project)
    : TFormSTD(parent, "FormPageSetup"), Project(project) {
  setWindowTitle(QStringLiteral("Page setup"));
  HelpTopic = "Pagesettings";
  gbPaperSize = new QGroupBox(QStringLiteral("Paper size: "), Panel1);
  gbPaperSize->setObjectName(QStringLiteral("gbPaperSize"));
  auto* form = new QFormLayout(gbPaperSize);
  cbPaperSize = new QComboBox(gbPaperSize);
  cbPaperSize->setObjectName(QStringLiteral("cbPaperSize"));
  for (int index = 0; index < kPaperSizeCount; ++index) cbPaperSize->addItem(ToQString(PaperSizeName(index)));
  eCustomWidth = new QSpinBox(gbPaperSize);
  eCustomWidth->setObjectName(QStringLiteral("eCustomWidth"));
  eCustomWidth->setRange(1, 200000);
  eCustomHeight = new QSpinBox(gbPaperSize);
  eCustomHeight->setObjectName(QStringLiteral("eCustomHeight"));
  eCustomHeight->setRange(1, 2000000);
  form->addRow(QStringLiteral("Paper size:"), cbPaperSize);
  form->addRow(QStringLiteral("Custom width (millimeters):"), eCustomWidth);
  form->addRow(QStringLiteral("Custom height:"), eCustomHeight);
  Panel1Layout->addWidget(gbPaperSize);

  rgPaperOrientation = new QGroupBox(QStringLiteral("Paper orientation: "), Panel1);
  rgPaperOrientation->setObjectName(QStringLiteral("rgPaperOrientation"));
  auto* radios = new QHBoxLayout(rgPaperOrientation);
  Orientations = new QButtonGroup(this);
  int id = 0;
  for (const char* caption : {"Portrait", "Landscape"}) {
    auto* radio = new QRadioButton(QString::fromUtf8(caption), rgPaperOrientation);
    radio->setObjectName(QStringLiteral("rbOrientation%1").arg(id));
    Orientations->addButton(radio, id++);
    radios->addWidget(radio);
  }
  Panel1Layout->addWidget(rgPaperOrientation);
  Panel1Layout->addStretch(1);
  connect(cbPaperSize, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { UpdateCustomEdits(); }));
  resize(360, 260);
}

void TFormPageSetup::InitControls() {
  const TVELPageSettings settings = ReadPageSettings(Project.Diagrams.DisplayPreferences);
  Orientations->button(settings.Landscape ? 1 : 0)->setChecked(true);
  cbPaperSize->setCurrentIndex(settings.PaperSize);
  eCustomWidth->setValue(std::stoi(settings.CustomWidth));
  eCustomHeight->setValue(std::stoi(settings.CustomHeight));
  UpdateCustomEdits();
}

void TFormPageSetup::UpdateCustomEdits() {
  const bool custom = cbPaperSize->currentIndex() == kCustomPaperSize;
  eCustomWidth->setEnabled(custom);
  eCustomHeight->setEnabled(custom);
}

void TFormPageSetup::ApplyChanges() {
  TVELPageSettings settings;
  settings.Landscape = Orientations->checkedId() == 1;
  settings.PaperSize = cbPaperSize->currentIndex();
  settings.CustomWidth = FromQString(eCustomWidth->cleanText());
  settings.CustomHeight = FromQString(eCustomHeight->cleanText());
  WritePageSettings(Project, settings);
}

bool ShowPageSetup(QWidget* mainWindow) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TFormPageSetup form(mainWindow != nullptr ? mainWindow : MainWindowWidget(), *project);
  return RunModal(form) == mrOK;
}

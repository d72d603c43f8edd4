#include "ui/dialogs/frmUpdateKeyIndexes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace {

constexpr const char* kPKTemplateKey = "PKINDEXNAMETEMPLATE";
constexpr const char* kFKTemplateKey = "FKINDEXNAMETEMPLATE";
constexpr const char* kAKTemplateKey = "AKINDEXNAMETEMPLATE";

}  // namespace

void CheckKeyIndexChoice(bool pk, const std::string& pkTemplate, bool fk, const std::string& fkTemplate, bool ak,
                         const std::string& akTemplate) {
  if (!pk && !fk && !ak)
    throw EVELError("No key index type selected. Please select at least one index type you want to update.");
  if (pk && IsBlankText(pkTemplate)) throw EVELError("Primary key index name template is required.");
  if (fk && IsBlankText(fkTemplate)) throw EVELError("Foreign key index name template is required.");
  if (ak && IsBlankText(akTemplate)) throw EVELError("Alternate key index name template is required.");
}

TFormUpdateKeyIndexes::TFormUpdateKeyIndexes(QWidget* parent) : TFormSimple(parent, "FormUpdateKeyIndexes") {
  setWindowTitle(QStringLiteral("Update key indexes"));
  SetSizeable(false);
  gpKeyIndexes = new QGroupBox(QStringLiteral("Key indexes to update: "), Panel1);
  gpKeyIndexes->setObjectName(QStringLiteral("gpKeyIndexes"));
  auto* grid = new QGridLayout(gpKeyIndexes);
  auto row = [&](int at, const char* boxName, const char* caption, const char* editName) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), gpKeyIndexes);
    box->setObjectName(QString::fromLatin1(boxName));
    auto* edit = new QLineEdit(gpKeyIndexes);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setMinimumWidth(220);
    grid->addWidget(box, at, 0);
    grid->addWidget(edit, at, 1);
    return std::pair{box, edit};
  };
  std::tie(chPK, ePKIndexNameTemplate) = row(0, "chPK", "Primary key index:", "ePKIndexNameTemplate");
  std::tie(chAK, eAKIndexNameTemplate) = row(1, "chAK", "Alternate key indexes:", "eAKIndexNameTemplate");
  std::tie(chFK, eFKIndexNameTemplate) = row(2, "chFK", "Foreign key indexes:", "eFKIndexNameTemplate");
  Panel1Layout->addWidget(gpKeyIndexes);

  gpUpdateMode = new QGroupBox(QStringLiteral("Update mode: "), Panel1);
  gpUpdateMode->setObjectName(QStringLiteral("gpUpdateMode"));
  auto* modes = new QVBoxLayout(gpUpdateMode);
  UpdateModes = new QButtonGroup(this);
  const char* captions[] = {
      "Add missing and rebuild existing indexes (preserve index names, options and clustering setting)",
      "Add missing and rebuild existing indexes", "Delete indexes"};
  for (int mode = 0; mode < 3; ++mode) {
    auto* radio = new QRadioButton(QString::fromUtf8(captions[mode]), gpUpdateMode);
    radio->setObjectName(QStringLiteral("rbMode%1").arg(mode));
    UpdateModes->addButton(radio, mode);
    modes->addWidget(radio);
  }
  Panel1Layout->addWidget(gpUpdateMode);
  chPK->setChecked(true);
  chAK->setChecked(true);
  chFK->setChecked(true);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Updatingindexesonkeys"); }));
}

int TFormUpdateKeyIndexes::GetUpdateMode() const { return UpdateModes->checkedId(); }

void TFormUpdateKeyIndexes::InitControls() {
  if (TVELProject* project = AppContext().ActiveProject) {
    const TVELSettingsList& templates = project->GetNameTemplates();
    ePKIndexNameTemplate->setText(ToQString(templates.GetValue(kPKTemplateKey)));
    eFKIndexNameTemplate->setText(ToQString(templates.GetValue(kFKTemplateKey)));
    eAKIndexNameTemplate->setText(ToQString(templates.GetValue(kAKTemplateKey)));
  }
  UpdateModes->button(0)->setChecked(true);
  adjustSize();
}

void TFormUpdateKeyIndexes::done(int result) {
  if (result == mrOK) {
    const std::string pk = FromQString(ePKIndexNameTemplate->text());
    const std::string fk = FromQString(eFKIndexNameTemplate->text());
    const std::string ak = FromQString(eAKIndexNameTemplate->text());
    const bool stored = Guarded([&] {
      CheckKeyIndexChoice(chPK->isChecked(), pk, chFK->isChecked(), fk, chAK->isChecked(), ak);
      if (TVELProject* project = AppContext().ActiveProject) {
        TVELSettingsList& templates = project->GetNameTemplates();
        templates.SetValue(kPKTemplateKey, pk);
        templates.SetValue(kFKTemplateKey, fk);
        templates.SetValue(kAKTemplateKey, ak);
      }
    });
    if (!stored) return;
  }
  TFormSimple::done(result);
}

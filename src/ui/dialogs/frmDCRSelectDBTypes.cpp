#include "ui/dialogs/frmDCRSelectDBTypes.h"

#include <QLabel>
#include <QPushButton>

#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmDCREdit.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

std::string DCRChoiceKey() { return std::string(kAppRegistryKey) + "\\EditDataTypeConversionRules"; }

// The stored id, or the default when the value was never written.
std::string StoredTargetId(TVELRegistry& registry, const char* name, const char* fallback) {
  return registry.ValueExists(name) ? registry.ReadString(name) : std::string(fallback);
}

void SelectTargetName(TVELLabeledComboBox* box, const TTargetDatabases& catalogue, const std::string& id) {
  const std::string name = catalogue.GetTargetName(id);
  box->setCurrentIndex(name.empty() ? -1 : box->findText(ToQString(name)));
}

}  // namespace

TFormDCRSelectTypes::TFormDCRSelectTypes(QWidget* parent, const TTargetDatabases& catalogue)
    : TFormSTDDialog(parent, "FormDCRSelectTypes"), catalogue_(catalogue) {
  setWindowTitle(QStringLiteral("Select database types"));
  bHelp->hide();
  lInfo = new QLabel(QStringLiteral("You have to select a source and a destination database type in order to "
                                    "edit/view the data type conversion rules between those databases."),
                     pMain);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  lInfo->setGeometry(8, 8, 420, 48);
  cbSource = MakeNamedLabeled<TVELLabeledComboBox>(pMain, "cbSource", "Source database type:", -1, lpAbove);
  cbSource->setGeometry(8, 84, 200, 21);
  cbDestination =
      MakeNamedLabeled<TVELLabeledComboBox>(pMain, "cbDestination", "Destination database type:", -1, lpAbove);
  cbDestination->setGeometry(228, 84, 200, 21);
  pMain->setMinimumHeight(177 - kButtonPanelHeight - 8);
  resize(436, 177);
}

void TFormDCRSelectTypes::InitControls() {
  TStringList names;
  catalogue_.GetSelectableTargetNames(names);
  for (TVELLabeledComboBox* box : {cbSource, cbDestination}) {
    box->clear();
    for (const std::string& name : names) box->addItem(ToQString(name));
  }
  TVELRegistry registry;
  const bool stored = registry.OpenKey(DCRChoiceKey(), false);
  SelectTargetName(cbSource, catalogue_, stored ? StoredTargetId(registry, "SourceDBID", "oracle10") : "oracle10");
  SelectTargetName(cbDestination, catalogue_,
                   stored ? StoredTargetId(registry, "DestinationDBID", "oracle11") : "oracle11");
}

void TFormDCRSelectTypes::ApplyChanges() {
  if (cbSource->currentIndex() < 0) throw EVELError("Source database type not filled in.");
  if (cbDestination->currentIndex() < 0) throw EVELError("Destination database type not filled in.");
  SourceName = FromQString(cbSource->currentText());
  DestinationName = FromQString(cbDestination->currentText());
  SourceId = catalogue_.GetTargetId(SourceName);
  DestinationId = catalogue_.GetTargetId(DestinationName);
  TVELRegistry registry;
  registry.OpenKey(DCRChoiceKey(), true);
  registry.WriteString("SourceDBID", SourceId);
  registry.WriteString("DestinationDBID", DestinationId);
}

void EditConversionRules(const TTargetDatabases& catalogue) {
  TFormDCRSelectTypes select(MainWindowWidget(), catalogue);
  if (RunModal(select) != mrOK) return;
  TFormDCREdit edit(MainWindowWidget(), select.SourceId, select.DestinationId, select.SourceName,
                    select.DestinationName);
  RunModal(edit);
}

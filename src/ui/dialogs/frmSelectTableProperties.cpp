#include "ui/dialogs/frmSelectTableProperties.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "elements/zSettingsList.h"
#include "elements/zStringMappingList.h"
#include "model/zDataDictionary.h"
#include "reports/zReportGeneratorConst.h"
#include "reports/zReportLists.h"
#include "ui/controls/crovanectrlsDualList.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmItemsSelection.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zAppContext.h"
#include "project/zProject.h"
#include "utils/zPrompts.h"

namespace {

struct TTableSubList {
  const char* Caption;
  const char* Setting;
  int Kind;
  TVELObjectType Type;
};
constexpr TTableSubList kTableSubLists[5] = {
    {"List of columns", ReportKeys::INCLUDEDETAILSOFTABLESCOLUMNS, rlkTableColumns, TVELObjectType::Attribute},
    {"List of relationships", ReportKeys::INCLUDEDETAILSOFTABLESRELATIONSHIPS, rlkTableRelationships,
     TVELObjectType::Relationship},
    {"List of indexs", ReportKeys::INCLUDEDETAILSOFTABLESINDEXES, rlkTableIndexes, TVELObjectType::Index},
    {"List of constraints", ReportKeys::INCLUDEDETAILSOFTABLESCONSTRAINTS, rlkTableConstraints,
     TVELObjectType::Constraint},
    {"List of triggers", ReportKeys::INCLUDEDETAILSOFTABLESTRIGGERS, rlkTableTriggers, TVELObjectType::Trigger},
};

std::string ActiveTargetId() {
  TVELProject* project = AppContext().ActiveProject;
  return project != nullptr ? project->DataDictionary.GetTargetDBMSId() : std::string();
}

}  // namespace

TFormSelectTableProperties::TFormSelectTableProperties(QWidget* parent, TVELSettingsList& settings,
                                                       TVELReportLists& lists)
    : TFormSTDDialog(parent, "FormSelectTableProperties"), settings_(settings), lists_(lists) {
  setWindowTitle(QStringLiteral("Select table properties to document"));
  HelpTopic = "selectingtableproperties";
  resize(467, 454 + kButtonPanelHeight);
  lInfo = new QLabel(QStringLiteral("Select the table properties and the other lists (such as column, constraints "
                                    "etc) you want to see in the documentation."),
                     pMain);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  lInfo->setGeometry(8, 8, 451, 32);
  DualListBox = new TVELDualListBox(pMain);
  DualListBox->setObjectName(QStringLiteral("DualListBox"));
  DualListBox->SetShowUpDownArrows(true);
  DualListBox->SetLeftSorted(true);
  DualListBox->SetCaption1(QStringLiteral("Available table properties:"));
  DualListBox->SetCaption2(QStringLiteral("Table properties to document:"));
  DualListBox->setGeometry(8, 44, 451, 220);
  QGroupBox* group =
      MakeNamedGroup(pMain, "gbLists", "Include the following lists under table details: ");
  group->setGeometry(8, 272, 451, 174);
  for (int i = 0; i < 5; ++i) {
    chLists[i] = new QCheckBox(QString::fromLatin1(kTableSubLists[i].Caption), group);
    chLists[i]->setObjectName(QStringLiteral("chList%1").arg(i));
    chLists[i]->setGeometry(16, 24 + i * 29, 250, 24);
    bConfigure[i] = new QPushButton(QStringLiteral("Configure..."), group);
    bConfigure[i]->setObjectName(QStringLiteral("bConfigure%1").arg(i));
    bConfigure[i]->setGeometry(330, 23 + i * 29, 105, 25);
    connect(chLists[i], &QCheckBox::toggled, this,
            GuardedSlot([this, i](bool checked) { bConfigure[i]->setEnabled(checked); }));
    connect(bConfigure[i], &QPushButton::clicked, this, GuardedSlot([this, i] { ConfigureClick(i); }));
  }
  for (int i = 0; i < 5; ++i) WorkingLists[i] = *lists_.GetListSelection(kTableSubLists[i].Kind);
}

void TFormSelectTableProperties::InitControls() {
  for (int i = 0; i < 5; ++i) {
    chLists[i]->setChecked(settings_.GetValue(kTableSubLists[i].Setting) == "1");
    bConfigure[i]->setEnabled(chLists[i]->isChecked());
  }
  TVELStringMappingList catalogue;
  lists_.GetCatalogue(TVELObjectType::Entity, catalogue, ActiveTargetId());
  FillPropertyLists(*DualListBox, catalogue.Lefts(), CaptionsOfKeys(catalogue, *lists_.GetListSelection(rlkTableDetails)));
}

void TFormSelectTableProperties::ConfigureClick(int row) {
  ShowPropertySelection(kTableSubLists[row].Type, WorkingLists[row], lists_, ActiveTargetId());
}

void TFormSelectTableProperties::StoreSelections() {
  for (int i = 0; i < 5; ++i) settings_.SetValue(kTableSubLists[i].Setting, BoolToDigit(chLists[i]->isChecked()));
  const TVELStringMappingList* catalogue = lists_.CatalogueOf(TVELObjectType::Entity);
  TStringList& details = *lists_.GetListSelection(rlkTableDetails);
  details.clear();
  for (const std::string& caption : DualListBox->GetItems2())
    details.push_back(catalogue != nullptr ? catalogue->GetRight(caption) : std::string());
}

void TFormSelectTableProperties::CommitWorkingLists() {
  for (int i = 0; i < 5; ++i) *lists_.GetListSelection(kTableSubLists[i].Kind) = WorkingLists[i];
}

void TFormSelectTableProperties::ApplyChanges() { StoreSelections(); }

bool ShowTableProperties(TVELSettingsList& documentSettings, TVELReportLists& lists) {
  TFormSelectTableProperties form(MainWindowWidget(), documentSettings, lists);
  if (RunModal(form) != mrOK) return false;
  form.StoreSelections();
  form.CommitWorkingLists();
  return true;
}

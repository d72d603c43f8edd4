#include "ui/dialogs/frmProjectProperties.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zFormBuilders.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr int kNamingGroupWidth = 480;
constexpr int kNamingCaptionWidth = 174;
constexpr int kNamingRowHeight = 24;
constexpr int kNamingGroupGap = 16;

// The stated caption width, unless a shown caption needs more.
int NamingCaptionWidth(const QWidget* group) {
  int width = kNamingCaptionWidth;
  for (QObject* child : group->children())
    if (auto* host = dynamic_cast<TVELLabelHost*>(child); host != nullptr && host->BoundLabel() != nullptr)
      width = std::max(width, host->BoundLabel()->width() + 4);
  return width;
}

std::string CatalogueTargetName(const std::string& id) {
  std::unique_ptr<TTargetDatabases> own;
  const TTargetDatabases* catalogue = AppContext().TargetDatabases;
  if (catalogue == nullptr) {
    own = std::make_unique<TTargetDatabases>();
    catalogue = own.get();
  }
  return catalogue->GetTargetById(id).Name;
}

}  // namespace

TFormProjectProperties::TFormProjectProperties(QWidget* parent, TVELProject& project)
    : TFormSimple(parent, "FormProjectProperties"), project_(project) {
  setWindowTitle(QStringLiteral("Project options"));
  SetSizeable(false);
  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Panel1Layout->addWidget(PageControl, 1);
  auto page = [this](const char* name, const char* caption) {
    auto* widget = new QWidget(PageControl);
    widget->setObjectName(QString::fromLatin1(name));
    PageControl->addTab(widget, QString::fromUtf8(caption));
    return widget;
  };
  tsGeneral = page("tsGeneral", "General");
  tsDescription = page("tsDescription", "Description");
  tsObjectNaming = page("tsObjectNaming", "Object naming");
  tsDefaultOptions = page("tsDefaultOptions", "Default object options");

  eProjectName = MakeNamedLabeled<TVELLabeledEdit>(tsGeneral, "eProjectName", "Project name:");
  eAuthor = MakeNamedLabeled<TVELLabeledEdit>(tsGeneral, "eAuthor", "Author:");
  eCopyright = MakeNamedLabeled<TVELLabeledEdit>(tsGeneral, "eCopyright", "Copyright:");
  eTarget = MakeNamedLabeled<TVELLabeledEdit>(tsGeneral, "eTarget", "Target DBMS:");
  eCreated = MakeNamedLabeled<TVELLabeledEdit>(tsGeneral, "eCreated", "Created:");
  eModified = MakeNamedLabeled<TVELLabeledEdit>(tsGeneral, "eModified", "Modified:");
  for (TVELLabeledEdit* edit : {eTarget, eCreated, eModified}) edit->SetReadOnlyEx(true);
  ArrangePanelControls(tsGeneral, 8, 8, 496, 108);

  auto* descriptionLayout = new QVBoxLayout(tsDescription);
  mDescription = new TVELLabeledMemo(tsDescription);
  mDescription->setObjectName(QStringLiteral("mDescription"));
  descriptionLayout->addWidget(mDescription);

  gbConstraints = MakeNamedGroup(tsObjectNaming, "gbConstraints", "Default constraint name templates: ");
  // Rows in the window's order; the index is the template's in eTemplates.
  const std::pair<std::size_t, const char*> constraintRows[] = {
      {0, "Primary key constraint name:"},  {1, "Foreign key constraint name:"},
      {6, "Unique table constraint name:"}, {5, "Check table constraint name:"},
      {2, "Check column constraint name:"}, {4, "Constraint name for defaults:"},
      {3, "Not null constraint name:"}};
  for (const auto& [index, caption] : constraintRows)
    eTemplates[index] = MakeNamedLabeled<TVELLabeledEdit>(gbConstraints, kRenamingTemplateKeys[index], caption);
  gbRelationship = MakeNamedGroup(tsObjectNaming, "gbRelationship", "Default relationship name template: ");
  eTemplates[7] = MakeNamedLabeled<TVELLabeledEdit>(gbRelationship, "RELNAMETEMPLATE", "Relationship name template:");
  gbIndex = MakeNamedGroup(tsObjectNaming, "gbIndex", "Default index name template: ");
  eTemplates[8] = MakeNamedLabeled<TVELLabeledEdit>(gbIndex, "INDEXNAMETEMPLATE", "Index name template:");
  gbSchema = MakeNamedGroup(tsObjectNaming, "gbSchema", "Default schema/owner name: ");
  eDefaultSchema = MakeNamedLabeled<TVELLabeledEdit>(gbSchema, "eDefaultSchema", "Default schema/owner name:");

  mTableOptions = MakeNamedLabeled<TVELLabeledMemo>(tsDefaultOptions, "mTableOptions", "Default table options:", -1,
                                                    lpAbove);
  bApplyTableOptions = new QPushButton(QStringLiteral("Apply table options to all entities"), tsDefaultOptions);
  bApplyTableOptions->setObjectName(QStringLiteral("bApplyTableOptions"));
  mIndexOptions = MakeNamedLabeled<TVELLabeledMemo>(tsDefaultOptions, "mIndexOptions", "Default index options:", -1,
                                                    lpAbove);
  bApplyIndexOptions = new QPushButton(QStringLiteral("Apply index options to all indexes"), tsDefaultOptions);
  bApplyIndexOptions->setObjectName(QStringLiteral("bApplyIndexOptions"));
  for (QPushButton* button : {bApplyTableOptions, bApplyIndexOptions})
    button->resize(std::max(200, button->sizeHint().width()), 25);

  resize(512, 553 + kButtonPanelHeight);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Settingprojectpropertiesand"); }));
  connect(bApplyTableOptions, &QPushButton::clicked, this, GuardedSlot([this] {
            ApplyTableOptionsToAllEntities(project_, MemoText(*mTableOptions));
            ShowInfo(AppliedOptionsMessage(true));
          }));
  connect(bApplyIndexOptions, &QPushButton::clicked, this, GuardedSlot([this] {
            ApplyIndexOptionsToAllIndexes(project_, MemoText(*mIndexOptions));
            ShowInfo(AppliedOptionsMessage(false));
          }));
}

void TFormProjectProperties::ApplyVisibility() {
  const TVELDatabaseSettings* target = project_.DataDictionary.DatabaseSettings.get();
  auto supported = [target](bool TVELDatabaseSettings::*flag) { return target != nullptr && target->*flag; };
  const std::pair<std::size_t, bool> shown[] = {
      {0, supported(&TVELDatabaseSettings::enablepkconstraintnames)},
      {1, supported(&TVELDatabaseSettings::enablefkconstraintnames)},
      {5, supported(&TVELDatabaseSettings::enablechecktableconstraintnames)},
      {6, supported(&TVELDatabaseSettings::enableuniqueconstraintnames)},
      {2, supported(&TVELDatabaseSettings::enablecheckcolumnconstraintnames)},
      {3, supported(&TVELDatabaseSettings::enablenotnullconstraintnames)},
      {4, supported(&TVELDatabaseSettings::enabledefaultconstraintnames)}};
  bool anyConstraint = false;
  for (const auto& [index, show] : shown) {
    eTemplates[index]->setHidden(!show);
    anyConstraint = anyConstraint || show;
  }
  gbConstraints->setHidden(!anyConstraint);
  gbSchema->setHidden(!supported(&TVELDatabaseSettings::enableschemas));
  const bool tableOptions = supported(&TVELDatabaseSettings::enabletableoptions);
  mTableOptions->setHidden(!tableOptions);
  bApplyTableOptions->setHidden(!tableOptions);
}

void TFormProjectProperties::ArrangeNamingPage() {
  int top = 8;
  for (QGroupBox* group : {gbConstraints, gbRelationship, gbIndex, gbSchema}) {
    ArrangeGroupBoxControls(group, kNamingGroupWidth, NamingCaptionWidth(group), kNamingRowHeight);
    if (group->isHidden()) continue;
    group->move(8, top);
    top = group->geometry().bottom() + 1 + kNamingGroupGap;
  }
}

void TFormProjectProperties::ArrangeOptionsPage() {
  mTableOptions->setGeometry(8, 24, 480, 150);
  bApplyTableOptions->move(8, mTableOptions->geometry().bottom() + 1 + 7);
  const int indexTop = mTableOptions->isHidden() ? 24 : bApplyTableOptions->geometry().bottom() + 1 + 24;
  mIndexOptions->setGeometry(8, indexTop, 480, 150);
  bApplyIndexOptions->move(8, mIndexOptions->geometry().bottom() + 1 + 7);
}

void TFormProjectProperties::InitControls() {
  ApplyVisibility();
  const TProjectOptionsValues values = ReadProjectOptions(project_);
  eProjectName->setText(ToQString(values.ProjectName));
  eAuthor->setText(ToQString(values.Author));
  eCopyright->setText(ToQString(values.Copyright));
  eTarget->setText(ToQString(CatalogueTargetName(project_.DataDictionary.GetTargetDBMSId())));
  eCreated->setText(ToQString(project_.Created()));
  eModified->setText(ToQString(project_.Modified()));
  SetMemoText(*mDescription, values.Description);
  SetMemoText(*mTableOptions, values.DefTableOptions);
  SetMemoText(*mIndexOptions, values.DefIndexOptions);
  for (std::size_t i = 0; i < eTemplates.size(); ++i) eTemplates[i]->setText(ToQString(values.NameTemplates[i]));
  eDefaultSchema->setText(ToQString(values.DefaultSchemaName));
  ArrangeNamingPage();
  ArrangeOptionsPage();
}

TProjectOptionsValues TFormProjectProperties::EditedValues() const {
  TProjectOptionsValues values;
  values.ProjectName = FromQString(eProjectName->text());
  values.Author = FromQString(eAuthor->text());
  values.Copyright = FromQString(eCopyright->text());
  values.Description = MemoText(*mDescription);
  values.DefTableOptions = MemoText(*mTableOptions);
  values.DefIndexOptions = MemoText(*mIndexOptions);
  values.DefaultSchemaName = FromQString(eDefaultSchema->text());
  for (std::size_t i = 0; i < eTemplates.size(); ++i) values.NameTemplates[i] = FromQString(eTemplates[i]->text());
  return values;
}

void TFormProjectProperties::done(int result) {
  if (result == mrOK && !Guarded([this] { StoreProjectOptions(project_, EditedValues()); })) return;
  TFormSimple::done(result);
}

bool ShowProjectProperties() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  const std::array<std::string, 9> before = ReadProjectOptions(*project).NameTemplates;
  TFormProjectProperties form(MainWindowWidget(), *project);
  if (RunModal(form) != mrOK) return false;
  ApplyChangedNameTemplates(*project, before);
  return true;
}

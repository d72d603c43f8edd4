#include "ui/dialogs/frmSelectObjectsFromDD.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include "model/zDataDictionary.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framFilterGrid.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

std::string& SelectObjectsFiltersText() {
  static std::string text;
  return text;
}

namespace {

struct TPickerTab {
  const char* Collection;
  const char* Plural;
};

const std::array<TPickerTab, TFormSelectObjectsFromDD::kTabCount>& PickerTabs() {
  static const std::array<TPickerTab, TFormSelectObjectsFromDD::kTabCount> tabs = {{
      {"Tables", "Entities"},
      {"Views", "Views"},
      {"Procedures", "Procedures"},
      {"Sequences", "Sequences"},
      {"Domains", "Domains"},
      {"Relationships", "Relationships"},
  }};
  return tabs;
}

}  // namespace

TFormSelectObjectsFromDD::TFormSelectObjectsFromDD(QWidget* parent, const TVELDataDictionary& model,
                                                   const std::string& caption, const std::string& information,
                                                   bool collectionNames, TVELObjectTypes kinds)
    : TFormSTDDialog(parent, "FormSelectObjectsFromDD"),
      copy_(std::make_unique<TVELDataDictionary>()),
      collectionNames_(collectionNames),
      kinds_(kinds) {
  HelpTopic.clear();
  SetSizeable(true);
  setWindowTitle(ToQString(caption));
  resize(560, 480);
  copy_->Assign(model);
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lblInformation = new QLabel(ToQString(information), pMain);
  lblInformation->setObjectName(QStringLiteral("lblInformation"));
  lblInformation->setWordWrap(true);
  layout->addWidget(lblInformation);
  Pages = new QTabWidget(pMain);
  Pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(Pages, 1);
  for (int tab = 0; tab < kTabCount; ++tab) {
    auto* host = new TVELFilterGridHost(Pages);
    TVELFilterGrid* grid = host->Grid;
    grids_[static_cast<std::size_t>(tab)] = grid;
    if (tab != tabRelationships) {
      grid->ObjectTypeTexts = {"", "Table", "View", "Procedure", "Domain", "Sequence"};
      grid->PropertyTexts = {"Name", "Schema name"};
      grid->PropertyMapping.Add("Name", "ObjectName");
      grid->PropertyMapping.Add("Schema name", "SchemaName");
    }
    grid->OnFiltersEdited = [](TVELFilterGrid* sender) { SelectObjectsFiltersText() = sender->FiltersText; };
    Pages->addTab(host, QString::fromLatin1(PickerTabs()[static_cast<std::size_t>(tab)].Collection));
  }
  connect(Pages, &QTabWidget::currentChanged, this, GuardedSlot([this](int tab) { TabChanged(tab); }));
}

TFormSelectObjectsFromDD::~TFormSelectObjectsFromDD() {
  for (TVELFilterGrid* grid : grids_) {
    grid->Clear();
    grid->Rows = nullptr;
  }
  copy_->Clear();
}

void TFormSelectObjectsFromDD::InitControls() {
  const TVELDatabaseSettings& target = *copy_->DatabaseSettings;
  const std::array<bool, kTabCount> offered = {
      true,
      kinds_.Contains(TVELObjectType::View) && target.enableviews,
      kinds_.Contains(TVELObjectType::Procedure) && target.enableprocedures,
      kinds_.Contains(TVELObjectType::Sequence) && target.enablesequences,
      kinds_.Contains(TVELObjectType::Domain),
      kinds_.Contains(TVELObjectType::Relationship),
  };
  for (int tab = 0; tab < kTabCount; ++tab) {
    const auto index = static_cast<std::size_t>(tab);
    TVELObjectRefs& list = lists_[index];
    TVELFilterGrid* grid = grids_[index];
    list.Clear();
    filled_[index] = offered[index];
    if (offered[index]) {
      switch (tab) {
        case tabTables: copy_->GetEntities(list); break;
        case tabViews: copy_->GetViews(list); break;
        case tabProcedures: copy_->GetProcedures(list); break;
        case tabSequences: copy_->GetSequences(list); break;
        case tabDomains: copy_->GetDomains(list); break;
        default: copy_->GetRelationships(list); break;
      }
      if (tab == tabDomains)
        for (TVELNamedObject* domain : list) domain->Selected = true;
    }
    grid->Rows = &list;
    if (grid->ColumnCount() == 0) {
      // The filter grid draws the Selected flag as the row's own check mark
      // in the first column; a check-box cell there would show it twice.
      const int captionWidth = grid->View()->header()->fontMetrics().horizontalAdvance(QStringLiteral("Selected")) + 12;
      grid->AddColumn("Selected", "", std::max(40, captionWidth), gekText);
      grid->ColumnEditable[0] = 0;
      grid->AddColumn("Name", "objectname", 150, gekText);
      if (target.enableschemas) grid->AddColumn("Schema/owner name", "schemaname", 150, gekText);
    }
    Pages->setTabText(tab, QString::fromLatin1(collectionNames_ ? PickerTabs()[index].Collection
                                                                 : PickerTabs()[index].Plural));
    Pages->setTabVisible(tab, offered[index] || (tab == tabDomains && kinds_.Contains(TVELObjectType::Domain)));
  }
  Pages->setCurrentIndex(tabTables);
  TabChanged(tabTables);
}

void TFormSelectObjectsFromDD::TabChanged(int tab) {
  if (tab < 0 || tab >= kTabCount) return;
  TVELFilterGrid* grid = grids_[static_cast<std::size_t>(tab)];
  grid->FiltersText = SelectObjectsFiltersText();
  grid->Refresh();
}

std::vector<int32_t> TFormSelectObjectsFromDD::UnchosenIDs() const {
  std::vector<int32_t> ids;
  for (int tab = 0; tab < kTabCount; ++tab) {
    const auto index = static_cast<std::size_t>(tab);
    if (!filled_[index]) continue;
    const TVELFilterGrid* grid = grids_[index];
    for (TVELNamedObject* object : lists_[index])
      if (!object->Selected || !grid->PassesFilter(object)) ids.push_back(object->ID);
  }
  return ids;
}

bool ShowSelectObjectsFromDD(TVELDataDictionary& model, const std::string& caption, const std::string& information,
                             bool collectionNames, TVELObjectTypes kinds) {
  TFormSelectObjectsFromDD form(MainWindowWidget(), model, caption, information, collectionNames, kinds);
  if (RunModal(form) != mrOK) return false;
  model.SelectAll();
  for (int32_t id : form.UnchosenIDs())
    if (TVELNamedObject* object = model.FindByID(id)) object->Selected = false;
  return true;
}

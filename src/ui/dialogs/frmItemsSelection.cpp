#include "ui/dialogs/frmItemsSelection.h"

#include <QVBoxLayout>

#include "elements/zStringMappingList.h"
#include "reports/zReportLists.h"
#include "ui/controls/crovanectrlsDualList.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TItemsSelectionCaptions ItemsSelectionCaptions(TVELObjectType type) {
  switch (type) {
    case TVELObjectType::Entity:
      return {"Select table properties to document", "Available table properties:", "Table properties to document:"};
    case TVELObjectType::Relationship:
      return {"Select relationship properties to document", "Available relationship properties:",
              "Relationship properties to document:"};
    case TVELObjectType::Domain:
      return {"Select domain properties to document", "Available domain properties:",
              "Domain properties to document:"};
    case TVELObjectType::Trigger:
      return {"Select trigger properties to document", "Available trigger properties:",
              "Trigger properties to document:"};
    case TVELObjectType::Sequence:
      return {"Select sequence/generator properties to document", "Available sequence/generator properties:",
              "Sequence/generator properties to document:"};
    case TVELObjectType::Index:
      return {"Select index properties to document", "Available index properties:", "Index properties to document:"};
    case TVELObjectType::Attribute:
      return {"Select column properties to document", "Available column properties:",
              "Column properties to document:"};
    case TVELObjectType::Procedure:
      return {"Select procedure properties to document", "Available procedure properties:",
              "Procedure properties to document:"};
    case TVELObjectType::View:
      return {"Select view properties to document", "Available view properties:", "View properties to document:"};
    case TVELObjectType::Constraint:
      return {"Select constraint properties to document", "Available constraint properties:",
              "Constraint properties to document:"};
    case TVELObjectType::Rule:
      return {"Select rule properties to document", "Available rule properties:", "Rule properties to document:"};
    default:
      return {"Select tables", "Available tables", "Tables to document"};
  }
}

TStringList CaptionsOfKeys(const TVELStringMappingList& catalogue, const TStringList& keys) {
  TStringList captions;
  for (const std::string& key : keys) {
    std::string caption = catalogue.GetLeft(key);
    if (!caption.empty()) captions.push_back(std::move(caption));
  }
  return captions;
}

void FillPropertyLists(TVELDualListBox& lists, const TStringList& catalogueCaptions, const TStringList& chosen) {
  lists.SetItems2(chosen);
  TStringList available = catalogueCaptions;
  RemoveListItems(available, chosen);
  lists.SetItems1(available);
}

TFormItemsSelection::TFormItemsSelection(QWidget* parent, TVELObjectType objectType, const TStringList& captions,
                                         TStringList& chosen)
    : TFormSTDDialog(parent, "FormItemsSelection"), ObjectType(objectType), captions_(captions), chosen_(chosen) {
  setWindowTitle(QStringLiteral("Select tables"));
  resize(527, 415 + kButtonPanelHeight);
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(8, 8, 8, 8);
  DualListBox = new TVELDualListBox(pMain);
  DualListBox->setObjectName(QStringLiteral("DualListBox"));
  DualListBox->SetShowUpDownArrows(true);
  DualListBox->SetLeftSorted(true);
  DualListBox->SetCaption1(QStringLiteral("Available tables"));
  DualListBox->SetCaption2(QStringLiteral("Tables to document"));
  layout->addWidget(DualListBox);
}

void TFormItemsSelection::InitControls() {
  const TItemsSelectionCaptions captions = ItemsSelectionCaptions(ObjectType);
  setWindowTitle(QString::fromLatin1(captions.Window));
  DualListBox->SetCaption1(QString::fromLatin1(captions.Available));
  DualListBox->SetCaption2(QString::fromLatin1(captions.Chosen));
  FillPropertyLists(*DualListBox, captions_, chosen_);
}

void TFormItemsSelection::ApplyChanges() { chosen_ = DualListBox->GetItems2(); }

bool ShowPropertySelection(TVELObjectType type, TStringList& selection, const TVELReportLists& lists,
                           std::string_view targetId) {
  TVELStringMappingList catalogue;
  lists.GetCatalogue(type, catalogue, targetId);
  TStringList chosen = CaptionsOfKeys(catalogue, selection);
  TFormItemsSelection form(MainWindowWidget(), type, catalogue.Lefts(), chosen);
  if (RunModal(form) != mrOK) return false;
  selection.clear();
  for (const std::string& caption : chosen) selection.push_back(catalogue.GetRight(caption));
  return true;
}

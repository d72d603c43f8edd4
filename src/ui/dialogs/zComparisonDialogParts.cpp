#include "ui/dialogs/zComparisonDialogParts.h"

#include <QStyle>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/zSettingsList.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "utils/zQtText.h"
#include "ui/controls/zSettingsListInspector.h"

void AddInspectorCategory(TVELSettingsListInspector& inspector, const std::string& caption) {
  inspector.AddItem(caption, "", TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                    TInspectorValueKind::None, "");
}

void AddInspectorOption(TVELSettingsListInspector& inspector, const std::string& caption, const std::string& key,
                        const std::string& value, bool isText) {
  inspector.AddItem(caption, key, TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                    isText ? TInspectorValueKind::Edit : TInspectorValueKind::Boolean, value);
}

void FitInspectorCaptions(TVELSettingsListInspector& inspector, int designedWidth) {
  int width = designedWidth;
  for (QTreeWidgetItemIterator it(&inspector); *it; ++it)
    if ((*it)->parent() != nullptr)
      width = std::max(width, 2 * inspector.indentation() + 16 + inspector.fontMetrics().horizontalAdvance((*it)->text(0)));
  inspector.SetSplitter(width);
}

void StoreInspectorValues(const TVELSettingsListInspector& inspector, TVELSettingsList& list) {
  for (const std::string& key : inspector.Keys())
    if (!key.empty()) list.SetValue(key, inspector.IsItemVisible(key) ? inspector.GetValue(key) : std::string());
}

void FitInfoLabel(TVELInfoLabel& label, int width, int minimumHeight) {
  label.resize(width, label.height());
  label.AdjustBounds();
  label.setFixedHeight(std::max(label.height(), minimumHeight));
}

TVELInfoLabel* AddInfoLabel(QWidget* panel, QVBoxLayout* layout, const QString& text) {
  auto* label = new TVELInfoLabel(panel);
  label->setObjectName(QStringLiteral("lInfo"));
  label->SetBitmap(panel->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  label->SetCaption(text);
  layout->addWidget(label);
  return label;
}

QTabWidget* AddPageControl(QWidget* panel, QVBoxLayout* layout) {
  auto* pages = new QTabWidget(panel);
  pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(pages, 1);
  return pages;
}

QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption, int margin, QVBoxLayout*& layout) {
  auto* page = new QWidget(pages);
  page->setObjectName(QString::fromLatin1(name));
  layout = new QVBoxLayout(page);
  layout->setContentsMargins(margin, margin, margin, margin);
  pages->addTab(page, caption);
  return page;
}

TVELSettingsListInspector* AddOptionsInspector(QWidget* page, QVBoxLayout* layout, int splitter) {
  auto* inspector = new TVELSettingsListInspector(page);
  inspector->setObjectName(QStringLiteral("Inspector"));
  inspector->CheckBoxes = true;
  inspector->SetSplitter(splitter);
  layout->addWidget(inspector, 1);
  return inspector;
}

TVELLabeledComboBox* AddDirectiveBox(QWidget* page, QVBoxLayout* layout) {
  auto* box = new TVELLabeledComboBox(page);
  box->setObjectName(QStringLiteral("cbGenerationDirective"));
  box->SetLabelPosition(lpAbove);
  box->SetLabelSpacing(3);
  box->BoundLabel()->SetCaption(QStringLiteral("Generation directive:"));
  box->setEditable(true);
  // The caption stands above the box, outside the layout.
  layout->addSpacing(box->BoundLabel()->height() + 3);
  layout->addWidget(box);
  layout->addStretch();
  return box;
}

void LoadDirectiveBox(TVELLabeledComboBox& box, const TStringList& history, const std::string& directive) {
  box.clear();
  for (const std::string& item : history) box.addItem(ToQString(item));
  box.setEditText(ToQString(directive));
}

TStringList ComboItems(const QComboBox& box) {
  TStringList items;
  for (int i = 0; i < box.count(); ++i) items.push_back(FromQString(box.itemText(i)));
  return items;
}

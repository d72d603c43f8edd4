#include "ui/dialogs/zOptionInspectorFill.h"

#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "elements/zSettingsList.h"
#include "ui/controls/crovanectrlsLabels.h"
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

#pragma once
// The options page of the generation, import, compare and option dialogs: a
// two-column inspector of category rows, which expand, and setting rows of
// caption and value. Values are always text: booleans "1" and "0", colours
// and fonts in the graphic utilities' text forms.
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "utils/zStringUtils.h"

// What editor a setting row's value gets.
enum class TInspectorValueKind : uint8_t { None = 0, Edit = 1, Boolean = 2 };
// The row's button: a drop-down of the allowed values, up-down arrows that
// step a number, or a "..." button.
enum class TInspectorButtonStyle : uint8_t { None = 0, DropDown = 1, UpDown = 2, Dialog = 3 };
// What the "..." button does.
enum class TInspectorButtonKind : uint8_t { None = 0, Color = 1, Font = 2, Event = 3 };

class TVELSettingsListInspector : public QTreeWidget {
public:
  explicit TVELSettingsListInspector(QWidget* parent = nullptr);

  // Boolean rows get a check box.
  bool CheckBoxes = false;
  int Splitter() const;
  void SetSplitter(int width);

  // (inspector, key, visible): asked for every setting row; visible starts true.
  std::function<void(TVELSettingsListInspector* sender, const std::string& key, bool& visible)> OnFilterItem;
  std::function<void(TVELSettingsListInspector* sender, const std::string& key)> OnChange;
  std::function<void(TVELSettingsListInspector* sender, const std::string& key, std::string& value)> OnEditButton;

  // A row without a key is a category; its settings are the rows added after
  // it up to the next category.
  void AddItem(const std::string& caption, const std::string& key, TInspectorButtonKind buttonKind,
               const std::string& allowedValues, TInspectorButtonStyle buttonStyle, TInspectorValueKind valueKind,
               const std::string& value);
  void Clear();
  // Shows every category with a visible setting, all expanded.
  void Rebuild();
  // The value of the first row with the key; empty for an unknown key.
  std::string GetValue(const std::string& key) const;
  // The row keys in the order added; "" for a category.
  const TStringList& Keys() const { return keys_; }
  bool IsItemVisible(const std::string& key) const;
  bool HasVisibleItems(const std::string& categoryCaption) const;

  // The value as shown: "True" or "False" for a boolean row.
  std::string GetDisplayValue(int row) const;
  // Stores a value of a setting row; raises "Invalid value." for one outside
  // the allowed values and keeps the old one.
  void SetDisplayValue(int row, const std::string& text);
  // The up-down arrows: the value as an integer (0 when it is none) + delta.
  void StepValue(int row, int delta);
  // The "..." button of the row.
  void EditButtonPressed(int row);
  // The row (position in the order added) of the first setting with the key; -1 for none.
  int RowOfKey(const std::string& key) const;
  // The value cell's editor of a shown row; none when not shown.
  QWidget* RowEditor(int row) const;

private:
  struct TRow {
    std::string Caption;
    std::string Key;
    std::string Value;
    TInspectorValueKind ValueKind;
    TInspectorButtonStyle ButtonStyle;
    std::string AllowedValues;
    TInspectorButtonKind ButtonKind;
  };
  void ShowCategory(QTreeWidgetItem* categoryItem);
  QWidget* MakeEditor(int row);
  void LoadEditor(int row);
  void LoadEditorInto(int row, QWidget* value);
  void CommitEditor(int row, QWidget* editor, const std::string& text);
  void Changed(const std::string& key);
  std::vector<TRow> rows_;
  TStringList keys_;
  bool rebuilding_ = false;
};

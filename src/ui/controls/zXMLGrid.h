#pragma once
// A read-only grid over element text: each row is one element of the row tag
// found in a source text, each column shows the unescaped value of one child
// tag inside it. The owner keeps the text; the grid shows it, and the owner
// reloads (or replaces the focused row's element) after changing it.
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/zGridBase.h"
#include "utils/zStringUtils.h"

class TBoundXMLGridButton : public TBoundGridButton {
public:
  explicit TBoundXMLGridButton(QWidget* owner) : TBoundGridButton(owner, "BoundXMLGridButton_") {}
};

class TVELXMLGrid : public TVELGridBase {
public:
  explicit TVELXMLGrid(QWidget* parent = nullptr);

  std::vector<std::string> ColumnTags;
  std::vector<int> ColumnShowsText;
  uint8_t ButtonMask = 0;
  bool SortOnHeaderClick = false;
  // name=value lines: a row is shown only when each named child tag of its
  // element has the value (without regard to case).
  TStringList RowFilter;
  QPointer<TBoundXMLGridButton> AddButton, Add2Button, DeleteButton, UpButton, DownButton;
  // A strip button was clicked; the button.
  std::function<void(QObject* sender)> OnButtonClick;
  std::string RowTag;
  std::string SourceText;

  void AddColumn(const std::string& caption, const std::string& childTag, int width, bool showsText);
  // Rebuilds the rows from SourceText; nothing without a row tag.
  void LoadRows();
  // Sets the source text, then loads it.
  void LoadRows(const std::string& sourceText);
  // Appends a row for every row element of the text, unfiltered; the last
  // node added, none when none.
  TVELGridNode* AddRowsByTag(const std::string& text);
  std::string GetCellText(const TVELGridNode* node, int column) const;
  // The cell texts of the column for all rows, CR LF between rows.
  std::string GetColumnText(int column) const;
  // The unescaped value of the child tag in the focused row's element.
  std::string GetFocusedValue(const std::string& childTag) const;
  // The focused row's element becomes the text; nothing without a focused row.
  void SetFocusedXML(const std::string& text);
  void SortByColumn(int column, Qt::SortOrder direction) { SortTree(column, direction); }
  // Bit 0 up, 1 down, 2 add, 3 second add, 4 delete.
  void SetButtons(uint8_t mask);
  void SetAddHint(const std::string& text);
  void SetDeleteHint(const std::string& text);
  // Focuses and selects the row.
  void FocusNode(const TVELGridNode* node);

  std::string DoGetText(const TVELGridNode* node, int column) const override;
  int DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const override;
  std::string ColumnWidthName(int column) const override;

protected:
  void HeaderClicked(int column) override;

private:
  bool PassesFilter(std::string_view element) const;
  std::string ChildValue(const TVELGridNode* node, int column) const;
};

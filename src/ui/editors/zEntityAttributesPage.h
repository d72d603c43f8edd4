#pragma once
// The entity editor's attributes page: the grid whose rows are the entity's
// attribute list itself, and under it the properties of the focused
// attribute on up to six sub-pages. Every control reads and writes the
// attribute by property name, so the page keeps no copy: the window's apply
// or its Cancel settle what was typed.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zMemoBinder.h"

class QAbstractButton;
class TPropertiesEditor;
class TVELAttribute;
class TVELEntity;
class TVELGrid;
class TVELNamedObject;
class TVELProject;

class TEntityAttributesPage : public QWidget {
public:
  // The OK button stops being the default while the grid has the focus; no
  // value is checked while the Cancel button has it.
  TEntityAttributesPage(TVELProject& project, QAbstractButton* okButton, QAbstractButton* cancelButton,
                        QWidget* parent = nullptr);
  ~TEntityAttributesPage() override;

  TVELGrid* AttributesGrid = nullptr;
  QWidget* pProperties = nullptr;
  QLabel* pPackage = nullptr;
  QTabWidget* AttrPageControl = nullptr;
  TPropertiesEditor* PropertiesGeneral = nullptr;
  TPropertiesEditor* PropertiesConstraints = nullptr;
  TPropertiesEditor* PropertiesAdvanced = nullptr;
  QPlainTextEdit* memAttrOptions = nullptr;
  QPlainTextEdit* memAttrNote = nullptr;
  QPlainTextEdit* memAttrToDo = nullptr;
  TVELAttribute* CurrentAttribute = nullptr;

  // The grid's rows become the entity's attributes; none bound.
  void Bind(TVELEntity* entity);
  // What opening the page does: the grid refreshed, the first attribute
  // selected (or the empty texts), the General sub-page open.
  void Opened();
  void AttributeFocusChanged(TVELNamedObject* object);
  void AttributeButtonClick(QObject* sender);
  // Focuses the name cell of the attribute's row, which starts editing it.
  void SelectAttribute(TVELNamedObject* attribute);
  // Before an apply: the running cell edit, the focused property control
  // and the memos are written back. False when the cell's value was refused.
  bool CommitEdits();
  // The text of the sub-page's panel (empty while an attribute is bound).
  QString SubPageText(int subPage) const;
  // The index of the sub-page in the tab control, -1 when the target hides it.
  int SubPageIndex(int subPage) const;

private:
  void BuildGrid();
  void BuildProperties();
  void SubPageChanged(int index);

  TVELProject& project_;
  QPointer<QAbstractButton> ok_;
  QPointer<QAbstractButton> cancel_;
  TVELEntity* entity_ = nullptr;
  std::array<QWidget*, aspCount> subPages_{};
  std::array<QLabel*, aspCount> subPageTexts_{};
  std::array<bool, aspCount> shown_{};
  // The options, note and to-do memos on the focused attribute.
  TMemoBinder<TVELAttribute> memos_;
};

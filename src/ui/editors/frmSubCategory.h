#pragma once
// The sub-category editor: its name, note and to-do text, and one button for
// its parent and for each child, each opening that object's editor. Written
// into the sub-category on OK, without an undo action.
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/controls/frmSimple.h"

class TVELNamedObject;
class TVELObjectRefs;
class TVELSubCategory;

// Opens the editor of the model object with the identifier; the main window
// sets it at start (to its edit command), tests set their own.
inline std::function<bool(int32_t id)> EditObjectHook;

class TFormSubCategory : public TFormSimple {
public:
  enum Page { pgGeneral, pgNote, pgToDo };
  static constexpr int kButtonRowHeight = 30;

  // Raises when the sub-category has not exactly one parent.
  TFormSubCategory(QWidget* parent, TVELSubCategory& subCategory);
  ~TFormSubCategory() override;

  TVELSubCategory& SubCategory;
  QTabWidget* PageControl = nullptr;
  QLineEdit* eSubcategoryName = nullptr;
  QGroupBox* gpParent = nullptr;
  QGroupBox* gpChildren = nullptr;
  QPlainTextEdit* memNote = nullptr;
  QPlainTextEdit* memToDo = nullptr;
  // The parent's button first, then the children's.
  std::vector<QPushButton*> ObjectButtons;

  void InitControls() override;
  void done(int result) override;

protected:
  void FormShow() override;

private:
  QPushButton* AddObjectButton(QGroupBox* box, int top, const TVELNamedObject& object, const TVELObjectRefs& duplicates);
  void FocusPage();
};

// True when the editor closed with OK; raises for a corrupt sub-category.
bool EditSubCategory(TVELSubCategory* subCategory);

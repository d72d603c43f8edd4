#pragma once
// Under the object grid of an entity page (indexes, table constraints,
// triggers): the "Properties" header and the tabs of the focused object's
// sub-pages. Every sub-page shows a text in place of its controls while no
// object is focused, and the captions of the visible tabs are numbered.
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QVBoxLayout;
class TVELGrid;
class TVELNamedObject;

class TEntitySubPages : public QWidget {
public:
  explicit TEntitySubPages(QWidget* page);

  QTabWidget* Tabs = nullptr;

  // A sub-page whose controls the caller adds to the layout it answers,
  // below the sub-page's text; page is the sub-page's widget (made by the
  // caller, who may keep it).
  QVBoxLayout* AddPage(QWidget* page, const char* caption);
  // A sub-page of one control; a memo gets the focus when its tab is chosen.
  void AddControlPage(QWidget* control, const char* caption);
  // Numbers the captions of the shown sub-pages and hides the others.
  void ShowPages(const std::vector<bool>& shown);
  // The sub-pages' texts: text while no object is focused, none otherwise.
  void ShowFocused(bool focused, const QString& text);
  // The text a sub-page shows; empty while an object is focused.
  QString PageText(int page) const;

private:
  void PageChanged(int page);

  std::vector<QLabel*> texts_;
  std::vector<const char*> captions_;
  std::vector<QPlainTextEdit*> memos_;
};

// The first row made current, then the object selected: the grid has a row
// to move from even when it had none. Answers the focused object.
TVELNamedObject* SelectGridObject(TVELGrid& grid, TVELNamedObject* object);

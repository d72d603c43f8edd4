#pragma once
// Small pieces the tool dialogs share: the flat strip buttons above their
// lists and the header sorting of their grids.
class QToolButton;
class QWidget;
class TVELGrid;

// A flat button with the glyph; the text is its hint, and shown beside the
// glyph when withText.
QToolButton* NewDialogStripButton(QWidget* parent, const char* name, const char* glyph, const char* text,
                                  bool withText);

// A header click sorts by that column: descending when it already was the
// ascending sort column, ascending otherwise.
void SortGridOnHeaderClick(TVELGrid& grid);

#pragma once
// What every object grid of the entity window does alike: a typed value is
// checked by its object (except while Cancel is being pressed, so Cancel
// always gets through), label chips take the project's label colours, and
// Enter belongs to the grid while it has the focus, to OK otherwise.
#include <QPointer>

class QAbstractButton;
class TVELGrid;
class TVELProject;

void HookEntityPageGrid(TVELGrid& grid, const TVELProject& project, QPointer<QAbstractButton> ok,
                        QPointer<QAbstractButton> cancel);

// True while the window's Cancel button has the focus: values are not
// checked then.
bool CancelHasFocus(const QPointer<QAbstractButton>& cancel);

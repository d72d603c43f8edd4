#pragma once
// Placing windows and fixing up their fonts: the window side of the graphic
// utilities, which need widgets and so live here rather than in utils/.
#include <QString>
#include <cstdint>

class QFont;
class QPushButton;
class QWidget;

// Every font of the widget and of the widgets below it that was set apart
// from the main window's (the widget's own and any set explicitly on a child)
// takes the main window's family and size; style, colour and pitch stay.
// Nothing without a widget or a main window.
void ApplyApplicationFont(QWidget* widget);
// The system's title font: family, size, bold (weight 700 or more), italic,
// underline, strike-out and fixed pitch. Unchanged without a running GUI.
void ApplyIconTitleFont(QFont& font);
// A window on its screen, a child in its parent; never left of or above 0.
// The size stays.
void CenterForm(QWidget* widget);
// Horizontally in the parent's width, never left of 0; the top stays.
// Nothing for a widget without a parent.
void CenterControlHorizontally(QWidget* widget);
// Sets the caption and makes the button 32 pixels wider than it.
void FitButtonToCaption(QPushButton* button, const QString& caption);
// The width of a caption as shown: "&" marks an accelerator and is not
// drawn, "&&" draws one "&".
int32_t CaptionTextWidth(const QFont& font, const QString& caption);

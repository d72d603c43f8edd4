/*
 * Draws a row of coloured label chips and lets a button change which names it shows. SetNames
 * stores the names, fixes the widget's size from their text widths and schedules a repaint;
 * painting then walks the same names from left to right. The button passes a copy of the strip's
 * names to the selection dialog and hands them back only when the dialog returns true.
 */
#include "ui/editors/zLabelPanel.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

#include "model/zLabels.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmSelectLabels.h"
#include "ui/editors/zLabelChanges.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"

// Q_INIT_RESOURCE has to be expanded in a function outside any namespace.
static void InitLabelGlyphs() { Q_INIT_RESOURCE(editor_glyphs); }

TVELLabelsGraphicControl::TVELLabelsGraphicControl(QWidget* parent) : QWidget(parent) { Resize(); }

void TVELLabelsGraphicControl::SetNames(const TStringList& names) {
  names_ = names;
  Resize();
  update();
}

void TVELLabelsGraphicControl::Resize() {
  const QFontMetrics metrics(font());
  std::vector<int> widths;
  // Text widths of 20 and 30 give chips of 24 and 34, so the strip is 24 + 2 + 34 = 60 wide.
  for (const std::string& name : names_) widths.push_back(metrics.horizontalAdvance(ToQString(name)));
  const TLabelStripSize size = LabelStripSize(widths, metrics.height());
  setFixedSize(size.Width, size.Height);
}

void TVELLabelsGraphicControl::paintEvent(QPaintEvent*) {
  if (names_.empty()) return;
  Guarded([this] { Paint(); });
}

void TVELLabelsGraphicControl::Paint() {
  QPainter painter(this);
  TQtCanvas canvas(painter);
  canvas.Font = FromQFont(font(), canvas.Font);
  int x = 0;
  for (const std::string& name : names_) {
    const TColor colour = Labels != nullptr ? Labels->GetLabelColor(name) : TVELLabels().GetLabelColor(name);
    TRect chip{};
    DrawLabelTag(canvas, x, 0, chip, colour, name, 100, x + 100);
    // The step of 2 must match the gap LabelStripSize counts, or the last chip would not fit the
    // fixed width.
    x = chip.Right + 2;
  }
}

TVELLabelsButton::TVELLabelsButton(QWidget* parent) : QToolButton(parent) {
  InitLabelGlyphs();
  setAutoRaise(true);
  setFixedSize(26, 24);
  setIcon(QIcon(QStringLiteral(":/editor_glyphs/BLUELABEL.png")));
  setToolTip(QStringLiteral("Add/remove label(s)"));
  connect(this, &QToolButton::clicked, this, GuardedSlot([this] { Choose(); }));
}

void TVELLabelsButton::Choose() {
  if (Strip == nullptr || Strip->Labels == nullptr) return;
  TStringList names = Strip->Names();
  if (SelectLabels(*Strip->Labels, names, "")) Strip->SetNames(names);
}

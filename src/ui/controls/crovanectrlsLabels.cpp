/*
 * Draws text with an offset shadow, opens files and addresses through the desktop's handlers, and
 * implements two self-painted labels: a clickable link and a text block with an optional picture.
 * In both labels a new caption or font leads to AdjustBounds, which measures the text and resizes
 * the widget if auto-sizing is on. Painting uses the same text and flags as measuring, so the two
 * must change together. A click on the link runs the caller's handler, then builds an address from
 * the caption and passes it to ShellExecuteFile, where a result above 32 means success.
 */
#include "ui/controls/crovanectrlsLabels.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QUrl>

#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

// The text takes the painter's current pen colour, so the caller sets the pen first. On return
// rect covers text and shadow together: 50x20 with size 2 and spRightBottom becomes 52x22. The
// result is the drawn height plus the shadow size, or 0 when nothing was drawn.
int DrawShadowText(QPainter& painter, const QString& text, TShadowPosition position, const QColor& shadowColor,
                   int shadowSize, int flags, QRect& rect) {
  QRect t = rect;
  QRect s = rect;
  const int d = shadowSize;
  switch (position) {
    case spLeftTop:
      t.translate(d, d);
      break;
    case spLeftBottom:
      t.translate(d, 0);
      s.translate(0, d);
      break;
    case spRightBottom:
      s.translate(d, d);
      break;
    case spRightTop:
      t.translate(0, d);
      s.translate(d, 0);
      break;
  }
  const QPen textPen = painter.pen();
  // The shadow goes first so that the text covers it where they overlap.
  painter.setPen(shadowColor);
  QRect drawn;
  painter.drawText(s, flags, text, &drawn);
  const int height = drawn.height();
  painter.setPen(textPen);
  painter.drawText(t, flags, text);
  rect = t.united(s);
  return height > 0 ? height + d : height;
}

namespace {

// "scheme:" at the start, as addresses have and local paths do not.
bool HasUrlScheme(const QString& text) {
  // At least two characters must precede the colon, so a drive path such as "C:\docs" counts as a
  // local path.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(text).hasMatch();
}

}  // namespace

// Gives 33 when the desktop accepted the target, 31 when it refused, and 2 for an empty target, a
// missing local file or an invalid address. The last argument is ignored.
int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder, int) {
  // Parameters would need a command line; a desktop handler takes none.
  (void)parameters;
  const QString target = ToQString(file);
  if (target.isEmpty()) return 2;
  QUrl url;
  if (HasUrlScheme(target)) {
    url = QUrl(target, QUrl::TolerantMode);
  } else {
    // The folder matters only for a relative target; absoluteFilePath returns an absolute one
    // unchanged.
    const QString path = folder.empty() ? target : QDir(ToQString(folder)).absoluteFilePath(target);
    if (!QFileInfo::exists(path)) return 2;
    url = QUrl::fromLocalFile(path);
  }
  if (!url.isValid()) return 2;
  return QDesktopServices::openUrl(url) ? 33 : 31;
}

// ---------------------------------------------------------------- link label

TVELURLLabel::TVELURLLabel(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  // Taken from the palette once, here; the disabled look reads the palette at each paint instead.
  ShadowColor = palette().color(QPalette::Light);
  setCursor(Qt::PointingHandCursor);
}

void TVELURLLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  UpdateAccelerator();
  AdjustBounds();
  update();
}

void TVELURLLabel::SetFocusControl(QWidget* control) {
  focusControl_ = control;
  UpdateAccelerator();
}

void TVELURLLabel::UpdateAccelerator() {
  // The old shortcut goes before the checks, so a caption without a mnemonic, or a label without a
  // focus control, ends up with none.
  delete accelerator_.data();
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  if (focusControl_ == nullptr || !ShowAccelChar || key.isEmpty()) return;
  accelerator_ = new QShortcut(key, this);
  QObject::connect(accelerator_, &QShortcut::activated, this, [this]() noexcept {
    // Checked when the key is pressed, since the enabled state and focus policy may have changed
    // since the shortcut was made.
    if (isEnabled() && focusControl_ != nullptr && focusControl_->focusPolicy() != Qt::NoFocus)
      focusControl_->setFocus(Qt::ShortcutFocusReason);
  });
}

void TVELURLLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
}

void TVELURLLabel::SetWordWrap(bool wordWrap) {
  WordWrap = wordWrap;
  AdjustBounds();
}

void TVELURLLabel::SetShadowSize(int size) {
  ShadowSize = size;
  AdjustBounds();
}

QString TVELURLLabel::SchemePrefix(TURLType type) {
  switch (type) {
    case utFile: return QStringLiteral("file://");
    case utFtp: return QStringLiteral("ftp://");
    case utGopher: return QStringLiteral("gopher://");
    case utHttp: return QStringLiteral("http://");
    case utHttps: return QStringLiteral("https://");
    case utMailto: return QStringLiteral("mailto:");
    case utNews: return QStringLiteral("news:");
    case utTelnet: return QStringLiteral("telnet:");
    case utWais: return QStringLiteral("wais:");
  }
  return {};
}

// The raw caption is used, not ShownText, so each "&" stays in the address. With utNews, "abc"
// becomes "news:abc".
QString TVELURLLabel::Address() const { return URLTypeAdd ? SchemePrefix(URLType) + caption_ : caption_; }

bool TVELURLLabel::OpenURL() {
  if (caption_.isEmpty() || !URLEnabled) return false;
  return ShellExecuteFile(FromQString(Address()), {}, {}, 4) > 32;
}

void TVELURLLabel::Click() {
  // Runs before OpenURL, so a caption or URLEnabled changed by the handler already counts for this
  // click.
  if (OnClick) OnClick();
  OpenURL();
  update();
}

QString TVELURLLabel::ShownText() const {
  if (!ShowAccelChar) return caption_;
  // "&x" marks an accelerator and is not drawn; "&&" draws one "&".
  QString shown;
  for (int i = 0; i < caption_.size(); ++i) {
    // Skips the marker and lets the next character through, so "A&&B" gives "A&B". A lone "&" at
    // the end is dropped.
    if (caption_[i] == QLatin1Char('&') && i + 1 < caption_.size()) ++i;
    else if (caption_[i] == QLatin1Char('&')) continue;
    shown += caption_[i];
  }
  return shown;
}

int TVELURLLabel::TextFlags() const {
  int flags = Qt::TextExpandTabs | static_cast<int>(Alignment);
  if (WordWrap) flags |= Qt::TextWordWrap;
  return flags;
}

void TVELURLLabel::AdjustBounds() {
  if (!autoSize_) return;
  QString text = ShownText();
  // An empty caption still measures one line.
  if (text.isEmpty()) text = QStringLiteral(" ");
  const QFontMetrics metrics(font());
  // The area leaves out the one-pixel margin on each side that painting keeps; with word wrap, the
  // current width decides where lines break.
  const QRect area(1, 0, std::max(1, width() - 2), 10000);
  const QRect measured = metrics.boundingRect(area, TextFlags(), text);
  // Text measuring 40x15 with a shadow of 2 gives a label 44 wide and 17 high. A negative shadow
  // size adds nothing.
  const int newWidth = measured.width() + 2 + std::max(ShadowSize, 0);
  const int newHeight = measured.height() + std::max(ShadowSize, 0);
  int left = x();
  // Keeps the right edge in place: at x 100, shrinking from 60 to 44 wide moves the left edge to
  // 116.
  if (Alignment & Qt::AlignRight) left = x() + width() - newWidth;
  setGeometry(left, y(), newWidth, newHeight);
}

void TVELURLLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!Transparent) painter.fillRect(rect(), Color.isValid() ? Color : palette().color(QPalette::Window));
  QRect r = rect().adjusted(1, 0, -1, 0);
  const int flags = TextFlags();
  if (Layout != tlTop) {
    const QRect measured = painter.fontMetrics().boundingRect(r, flags, ShownText());
    const int shift = height() - measured.bottom();
    r.translate(0, Layout == tlBottom ? shift : shift / 2);
  }
  QColor textColor = hovering_ ? LinkColor : palette().color(QPalette::WindowText);
  QColor shadow = ShadowColor;
  int shadowSize = ShadowSize;
  TShadowPosition position = ShadowPos;
  // Being disabled overrides the hover colour. A label without a shadow gets a one-pixel light
  // one; an existing shadow keeps its size and position.
  if (!isEnabled()) {
    textColor = palette().color(QPalette::Disabled, QPalette::WindowText);
    shadow = palette().color(QPalette::Light);
    if (shadowSize == 0) {
      shadowSize = 1;
      position = spRightBottom;
    }
  }
  painter.setPen(textColor);
  DrawShadowText(painter, ShownText(), position, shadow, shadowSize, flags, r);
}

void TVELURLLabel::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void TVELURLLabel::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

void TVELURLLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
  // dragging off the label cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TVELURLLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustBounds();
}

// ---------------------------------------------------------------- info label

TVELInfoLabel::TVELInfoLabel(QWidget* parent) : QWidget(parent) {}

void TVELInfoLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  AdjustBounds();
  update();
}

void TVELInfoLabel::SetBitmap(const QPixmap& bitmap) {
  bitmap_ = bitmap;
  AdjustBounds();
  update();
}

// Shared by measuring and painting. A picture 16 wide moves the text's left edge from 8 to 32.
QRect TVELInfoLabel::TextRect() const {
  QRect r = rect().adjusted(8, 8, -8, -8);
  if (bitmap_.width() > 0) r.setLeft(r.left() + bitmap_.width() + 8);
  return r;
}

void TVELInfoLabel::AdjustBounds() {
  if (!AutoSize || sizing_) return;
  int flags = Qt::TextExpandTabs | static_cast<int>(Alignment);
  if (WordWrap) flags |= Qt::TextWordWrap;
  QRect area = TextRect();
  area.setHeight(100000);
  const QRect measured = QFontMetrics(font()).boundingRect(area, flags, caption_);
  // Only the height adapts; the width stays as given. Text 30 high asks for 54, and a picture 32
  // high raises that to 56.
  int newHeight = (caption_.isEmpty() ? 0 : measured.height()) + 24;
  if (!bitmap_.isNull()) newHeight = std::max(newHeight, bitmap_.height() + 24);
  // Resizing comes back here through the resize event.
  const TScopedFlag sizing(sizing_);
  resize(width(), newHeight);
}

void TVELInfoLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!Transparent) painter.fillRect(rect(), palette().color(QPalette::Window));
  if (bitmap_.width() > 0) painter.drawPixmap(8, 8, bitmap_);
  int flags = Qt::TextExpandTabs | static_cast<int>(Alignment);
  if (WordWrap) flags |= Qt::TextWordWrap;
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(TextRect(), flags, caption_);
}

void TVELInfoLabel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can wrap the text differently, so the height is measured again; with AutoSize on,
  // this also replaces a height set from outside.
  AdjustBounds();
}

void TVELInfoLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustBounds();
}

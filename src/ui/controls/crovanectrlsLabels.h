#pragma once
// The link label with its drop shadow, and the explanatory text block with a
// picture that heads many dialogs. Both paint themselves.
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

class QPainter;
class QShortcut;

enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TURLType { utFile, utFtp, utGopher, utHttp, utHttps, utMailto, utNews, utTelnet, utWais };

// The text in the shadow colour in a copy of the rectangle shifted by the
// shadow, then in the painter's pen; the rectangle becomes the union of both.
// Returns the text's height plus the shadow size, or the height unchanged
// when it is not positive. Qt::AlignXXX and Qt::TextXXX flags.
int DrawShadowText(QPainter& painter, const QString& text, TShadowPosition position, const QColor& shadowColor,
                   int shadowSize, int flags, QRect& rect);

// Opens a file or an address with the desktop's handler; never through a
// command line. A text with a scheme ("mailto:", "http://") is an address,
// anything else a file (relative to the folder when one is given).
// The old shell codes: above 32 when it opened.
int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder, int showMode);

class TVELURLLabel : public QWidget {
public:
  explicit TVELURLLabel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The control the caption's accelerator focuses; forgotten when it goes.
  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* control);
  Qt::Alignment Alignment = Qt::AlignLeft;
  TTextLayout Layout = tlTop;
  QColor ShadowColor;
  int ShadowSize = 1;
  TShadowPosition ShadowPos = spLeftTop;
  bool WordWrap = false;
  bool ShowAccelChar = true;
  bool Transparent = true;
  QColor Color;
  bool URLEnabled = true;
  TURLType URLType = utMailto;
  bool URLTypeAdd = true;
  QColor LinkColor = QColor(0, 0, 255);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  void SetWordWrap(bool wordWrap);
  void SetShadowSize(int size);
  std::function<void()> OnClick;

  // The scheme prefix of a link type ("mailto:", "http://", ...).
  static QString SchemePrefix(TURLType type);
  // The address a click opens: the scheme prefix and the caption, or the
  // caption alone without URLTypeAdd.
  QString Address() const;
  // False for an empty caption or a disabled link; otherwise whether the
  // desktop opened the address. A failure is not reported.
  bool OpenURL();
  // OnClick, then the link.
  void Click();
  // Sizes the label to its text when AutoSize.
  void AdjustBounds();

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QString ShownText() const;
  int TextFlags() const;
  void UpdateAccelerator();
  QString caption_;
  QPointer<QWidget> focusControl_;
  QPointer<QShortcut> accelerator_;
  bool autoSize_ = true;
  bool hovering_ = false;
};

class TVELInfoLabel : public QWidget {
public:
  explicit TVELInfoLabel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  QPixmap Bitmap() const { return bitmap_; }
  void SetBitmap(const QPixmap& bitmap);
  bool AutoSize = true;
  bool WordWrap = true;
  bool Transparent = true;
  Qt::Alignment Alignment = Qt::AlignLeft;
  // Where the text starts and how wide it may run.
  QRect TextRect() const;
  // Height := text height + 24, at least bitmap height + 24; the width stays.
  void AdjustBounds();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QString caption_;
  QPixmap bitmap_;
  bool sizing_ = false;
};

/*
 * Records drawing calls as the bytes of an enhanced metafile instead of painting them. Each call
 * first selects the pen, brush or font it needs, creating an object the first time a tool is seen,
 * and then appends its own records through Emit. Text is measured on a second canvas, because a
 * recording has no font metrics of its own. Finish must come last: it releases the objects, closes
 * the record list and puts the header in front, whose sizes and counts are known only then.
 */
#include "utils/zEmfCanvas.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zImageFiles.h"
#include "utils/zQtCanvas.h"

namespace {

// Record types and constants of the enhanced-metafile format.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_EOF = 14,
  EMR_SETBKMODE = 18,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_LINETO = 54,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_SELECTCLIPPATH = 67,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
};
// Stock objects have the top bit set, which keeps them apart from the handles NewHandle gives out;
// they need no create or delete record.
constexpr uint32_t kWhiteBrush = 0x80000000u, kNullBrush = 0x80000005u, kBlackPen = 0x80000007u,
                   kNullPen = 0x80000008u, kSystemFont = 0x8000000Du;
constexpr uint32_t kTransparent = 1, kOpaque = 2, kRegionAnd = 1, kCompatibleGraphics = 1, kSourceCopy = 0x00CC0020u;

}  // namespace

// One record: its type, then fields of 4 bytes (2 where the format says),
// its size filled in when it is emitted.
class TEmfCanvas::TRecord {
public:
  explicit TRecord(uint32_t type) {
    U32(type);
    // Holds the place of the size, which Bytes writes into bytes 4 to 7 of its copy.
    U32(0);
  }
  TRecord& U32(uint32_t v) {
    // Lowest byte first, as the format wants it, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  TRecord& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  TRecord& U16(uint16_t v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>(v >> 8);
    return *this;
  }
  TRecord& Byte(uint8_t v) {
    bytes_ += static_cast<char>(v);
    return *this;
  }
  TRecord& Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return I32(l).I32(t).I32(r).I32(b); }
  TRecord& Raw(const std::string& data) {
    bytes_ += data;
    return *this;
  }
  // Record sizes must be multiples of 4, so data of 2-byte units may need filling up.
  TRecord& Align() {
    while (bytes_.size() % 4 != 0) bytes_ += '\0';
    return *this;
  }
  std::size_t Size() const { return bytes_.size(); }
  std::string Bytes() const {
    std::string out = bytes_;
    const auto size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return out;
  }

private:
  std::string bytes_;
};

namespace {

// Clears the top byte, which is no part of the colour itself.
uint32_t ColorRef(TColor color) { return static_cast<uint32_t>(ColorToRGB(color)) & 0x00FFFFFFu; }

std::u16string ToUtf16(std::string_view text) { return Utf8ToUtf16(text); }

// The GDI object already made for the tool; 0 for none.
template <class T>
uint32_t FindMade(const std::vector<std::pair<T, uint32_t>>& made, const T& tool) {
  // Tools are compared by value, so going back to an earlier pen finds its old handle instead of
  // making a new object.
  for (const auto& [value, handle] : made)
    if (value == tool) return handle;
  return 0;
}

}  // namespace

// The measuring canvas may be null; Measuring then makes one on first use. The alignment is
// recorded before any SaveClip can be, so no restore undoes it.
TEmfCanvas::TEmfCanvas(int32_t width, int32_t height, std::unique_ptr<TCanvas> measuring)
    : width_(width), height_(height), measuring_(std::move(measuring)) {
  Emit(TRecord(EMR_SETTEXTALIGN).U32(0));  // top left, the pen position untouched
}

TEmfCanvas::~TEmfCanvas() = default;

// Every record passes here, so the count and the bytes that Finish puts in the header stay in
// step. Drawing after Finish throws, as the header could no longer be right.
void TEmfCanvas::Emit(const TRecord& record) {
  if (finished_) throw EVELError("The metafile is finished.");
  records_ += record.Bytes();
  ++recordCount_;
}

// The handle is the index of the new entry. Index 0 must already be taken, because 0 means "none"
// in FindMade and the deletions in Finish start at 1.
uint32_t TEmfCanvas::NewHandle() {
  handlesInUse_.push_back(true);
  return static_cast<uint32_t>(handlesInUse_.size() - 1);
}

// A select record is written just when the choice changes, which keeps runs of shapes with the
// same tools short.
void TEmfCanvas::ReplaceObject(uint32_t& current, uint32_t wanted) {
  if (current == wanted) return;
  Emit(TRecord(EMR_SELECTOBJECT).U32(wanted));
  current = wanted;
}

void TEmfCanvas::UsePen(bool on) {
  if (!on || Pen.Style == psClear) {
    ReplaceObject(pen_, kNullPen);
    return;
  }
  uint32_t handle = FindMade(pens_, Pen);
  if (handle == 0) {
    handle = NewHandle();
    // The style number is written as it stands, so the order of the pen styles must match the
    // format's. The width is stored as a point whose second coordinate is unused, hence the 0.
    Emit(TRecord(EMR_CREATEPEN)
             .U32(handle)
             .U32(static_cast<uint32_t>(Pen.Style))
             .I32(std::max(Pen.Width, 0))
             .I32(0)
             .U32(ColorRef(Pen.Color)));
    pens_.emplace_back(Pen, handle);
  }
  ReplaceObject(pen_, handle);
}

void TEmfCanvas::UseBrush(bool on) {
  if (!on || Brush.Style == bsClear) {
    ReplaceObject(brush_, kNullBrush);
    return;
  }
  uint32_t handle = FindMade(brushes_, Brush);
  if (handle == 0) {
    handle = NewHandle();
    // Hatches are numbered from bsHorizontal as 0, so the hatched styles must keep the format's
    // order too.
    const bool hatched = Brush.Style != bsSolid;
    Emit(TRecord(EMR_CREATEBRUSHINDIRECT)
             .U32(handle)
             .U32(hatched ? 2u : 0u)
             .U32(ColorRef(Brush.Color))
             .U32(hatched ? static_cast<uint32_t>(Brush.Style - bsHorizontal) : 0u));
    brushes_.emplace_back(Brush, handle);
  }
  ReplaceObject(brush_, handle);
}

void TEmfCanvas::UseFont() {
  uint32_t handle = FindMade(fonts_, Font);
  if (handle == 0) {
    handle = NewHandle();
    // The height is negative to mean the characters rather than the line cell: size 9 gives 9 * 96
    // / 72 = 12, written as -12. The colour has no field here, so TextOut records it separately.
    TRecord record(EMR_EXTCREATEFONTINDIRECTW);
    record.U32(handle)
        .I32(-std::max(MulDiv(Font.Size, 96, 72), 1))  // character height in pixels
        .I32(0)
        .I32(0)
        .I32(0)
        .I32((Font.Style & fsBold) ? 700 : 400)
        .Byte((Font.Style & fsItalic) ? 1 : 0)
        .Byte((Font.Style & fsUnderline) ? 1 : 0)
        .Byte((Font.Style & fsStrikeOut) ? 1 : 0)
        .Byte(0)   // ANSI character set
        .Byte(0)   // default output precision
        .Byte(0)   // default clipping
        .Byte(0)   // default quality
        .Byte(static_cast<uint8_t>(Font.Pitch));
    // The name field holds 32 units, the last of them the closing zero.
    std::u16string face = ToUtf16(Font.Name).substr(0, 31);
    // Never half a surrogate pair at the cut.
    if (!face.empty() && face.back() >= 0xD800 && face.back() <= 0xDBFF) face.pop_back();
    face.resize(32, u'\0');
    for (char16_t c : face) record.U16(static_cast<uint16_t>(c));
    Emit(record);
    fonts_.emplace_back(Font, handle);
  }
  ReplaceObject(font_, handle);
}

TCanvas& TEmfCanvas::Measuring() {
  if (!measuring_) measuring_ = CreateScratchCanvas();
  // Font is plain state that callers may change between two calls, so it is copied before each
  // measurement.
  measuring_->Font = Font;
  return *measuring_;
}

void TEmfCanvas::Rectangle(const TRect& rect) {
  UsePen(true);
  UseBrush(true);
  Emit(TRecord(EMR_RECTANGLE).Rect(rect.Left, rect.Top, rect.Right, rect.Bottom));
}

void TEmfCanvas::FillRect(const TRect& rect) {
  // Leaves before any tool is selected, so a clear brush adds no record at all.
  if (Brush.Style == bsClear) return;
  // Without a pen a rectangle leaves its last column and row: one more each.
  UsePen(false);
  UseBrush(true);
  // (0, 0, 10, 10) is recorded as (0, 0, 11, 11) and so covers pixels 0..9.
  Emit(TRecord(EMR_RECTANGLE).Rect(rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1));
}

void TEmfCanvas::RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  UsePen(true);
  UseBrush(true);
  Emit(TRecord(EMR_ROUNDRECT).Rect(rect.Left, rect.Top, rect.Right, rect.Bottom).I32(cornerWidth).I32(cornerHeight));
}

void TEmfCanvas::Ellipse(const TRect& rect) {
  UsePen(true);
  UseBrush(true);
  Emit(TRecord(EMR_ELLIPSE).Rect(rect.Left, rect.Top, rect.Right, rect.Bottom));
}

void TEmfCanvas::Polygon(const std::vector<TPoint>& points) {
  // The bounds below start from the first point, which must exist.
  if (points.empty()) return;
  UsePen(true);
  UseBrush(true);
  // The record carries the box around its points: (5, 2), (1, 8) and (9, 4) give 1, 2, 9, 8.
  int32_t l = points[0].X, t = points[0].Y, r = l, b = t;
  for (const TPoint& p : points) {
    l = std::min(l, p.X);
    t = std::min(t, p.Y);
    r = std::max(r, p.X);
    b = std::max(b, p.Y);
  }
  TRecord record(EMR_POLYGON);
  record.Rect(l, t, r, b).U32(static_cast<uint32_t>(points.size()));
  for (const TPoint& p : points) record.I32(p.X).I32(p.Y);
  Emit(record);
}

void TEmfCanvas::PaintLine(TPoint from, TPoint to) {
  UsePen(true);
  // MoveTo on the canvas records nothing, so each line states its own starting point.
  Emit(TRecord(EMR_MOVETOEX).I32(from.X).I32(from.Y));
  Emit(TRecord(EMR_LINETO).I32(to.X).I32(to.Y));
}

void TEmfCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (text.empty()) return;
  UseFont();
  // Colours and background mode are written for every text, so they hold also after a RestoreClip
  // has brought back older ones.
  Emit(TRecord(EMR_SETTEXTCOLOR).U32(ColorRef(Font.Color)));
  if (Brush.Style == bsClear) {
    Emit(TRecord(EMR_SETBKMODE).U32(kTransparent));
  } else {
    Emit(TRecord(EMR_SETBKMODE).U32(kOpaque));
    Emit(TRecord(EMR_SETBKCOLOR).U32(ColorRef(Brush.Color)));
  }
  // Each character's advance as this program measures it, one for each
  // UTF-16 unit the record holds: a character outside the basic plane takes
  // its advance on its first unit and none on its second.
  std::vector<uint32_t> advances;
  advances.reserve(text.size());
  TCanvas& measuring = Measuring();
  int32_t before = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, i, cp);
    i += length == 0 ? 1 : length;
    // Measures the whole beginning of the text each time and takes the difference, so spacing
    // between neighbours is included: widths 7, 12 and 20 give advances 7, 5 and 8.
    const int32_t upTo = measuring.TextWidth(text.substr(0, i));
    // A negative difference would turn into a huge unsigned advance.
    advances.push_back(static_cast<uint32_t>(std::max(upTo - before, 0)));
    if (length != 0 && cp >= 0x10000) advances.push_back(0);
    before = upTo;
  }
  const int32_t height = measuring.TextHeight(text);
  const std::u16string wide = ToUtf16(text);
  constexpr uint32_t kStringOffset = 76;
  // The advances start after the padded string, and this must agree with Align below: 3 units take
  // 6 bytes, padded to 8, so the offset is 84.
  const uint32_t dxOffset = kStringOffset + static_cast<uint32_t>((wide.size() * 2 + 3) / 4 * 4);
  TRecord record(EMR_EXTTEXTOUTW);
  // The bounds include their last pixel, hence the - 1; by now "before" holds the width of the
  // whole text.
  record.Rect(x, y, x + before - 1, y + height - 1)
      .U32(kCompatibleGraphics)
      .U32(0)  // x and y scales: not used in the compatible mode
      .U32(0)
      .I32(x)
      .I32(y)
      .U32(static_cast<uint32_t>(wide.size()))
      .U32(kStringOffset)
      .U32(0)  // no options
      .Rect(0, 0, -1, -1)
      .U32(dxOffset);
  for (char16_t c : wide) record.U16(static_cast<uint16_t>(c));
  record.Align();
  for (uint32_t advance : advances) record.U32(advance);
  Emit(record);
}

int32_t TEmfCanvas::TextWidth(std::string_view text) { return Measuring().TextWidth(text); }
int32_t TEmfCanvas::TextHeight(std::string_view text) { return Measuring().TextHeight(text); }

// Saves the entire drawing state, of which the clip is one part.
void TEmfCanvas::SaveClip() { Emit(TRecord(EMR_SAVEDC)); }

// The -1 goes back to the latest save, so pairs nest. Setting the handles to 0, which matches no
// object, makes the next call select its tools again.
void TEmfCanvas::RestoreClip() {
  Emit(TRecord(EMR_RESTOREDC).I32(-1));
  // The restored state selects what was selected when it was saved.
  pen_ = brush_ = font_ = 0;
}

void TEmfCanvas::IntersectClipRect(const TRect& rect) {
  Emit(TRecord(EMR_INTERSECTCLIPRECT).Rect(rect.Left, rect.Top, rect.Right, rect.Bottom));
}

// Between the begin and end records the shape goes into a path and is not painted. The path must
// be closed before it can become a clip, and combining by intersection can only narrow the present
// one.
void TEmfCanvas::IntersectClipRoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  Emit(TRecord(EMR_BEGINPATH));
  Emit(TRecord(EMR_ROUNDRECT).Rect(rect.Left, rect.Top, rect.Right, rect.Bottom).I32(cornerWidth).I32(cornerHeight));
  Emit(TRecord(EMR_ENDPATH));
  Emit(TRecord(EMR_SELECTCLIPPATH).U32(kRegionAnd));
}

TColor TEmfCanvas::PixelColorAt(int32_t, int32_t) { return BackgroundColor; }

void TEmfCanvas::DrawFocusRect(const TRect& rect) {
  // The guard puts the caller's pen and brush back after the dotted outline is recorded.
  TCanvasToolsGuard tools(*this);
  Pen = TPen{psDot, 1, pmCopy, clBlack};
  Brush.Style = bsClear;
  Rectangle(rect);
}

void TEmfCanvas::DrawBitmap(int32_t x, int32_t y, std::string_view name) {
  const QImage found = FindNamedBitmap(name);
  if (found.isNull()) return;
  // Device bitmaps have no transparency: see-through pixels show white.
  QImage image(found.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.drawImage(0, 0, found);
  }
  const auto w = static_cast<uint32_t>(image.width());
  const auto h = static_cast<uint32_t>(image.height());
  // Four bytes a pixel make each row a multiple of 4, so rows need no padding.
  const uint32_t bitsSize = w * h * 4;
  TRecord record(EMR_STRETCHDIBITS);
  record.Rect(x, y, x + static_cast<int32_t>(w) - 1, y + static_cast<int32_t>(h) - 1)
      .I32(x)
      .I32(y)
      .I32(0)
      .I32(0)
      .U32(w)
      .U32(h)
      .U32(80)   // the bitmap header follows the record's fields
      .U32(40)
      .U32(120)  // the bits follow the header
      .U32(bitsSize)
      .U32(0)  // colours as RGB
      .U32(kSourceCopy)
      .U32(w)
      .U32(h);
  // The height is positive, which means the rows are stored from the bottom up; 3780 pixels a
  // metre is about 96 dots an inch.
  record.U32(40).U32(w).U32(h).U16(1).U16(32).U32(0).U32(bitsSize).U32(3780).U32(3780).U32(0).U32(0);
  // Counts down without letting the unsigned row pass below 0 inside the loop: a height of 3 gives
  // rows 2, 1, 0.
  for (uint32_t row = h; row-- > 0;) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(row)));
    for (uint32_t col = 0; col < w; ++col)
      record.Byte(static_cast<uint8_t>(qBlue(line[col])))
          .Byte(static_cast<uint8_t>(qGreen(line[col])))
          .Byte(static_cast<uint8_t>(qRed(line[col])))
          .Byte(0);
  }
  Emit(record);
}

TSize TEmfCanvas::BitmapSize(std::string_view name) {
  const QImage image = FindNamedBitmap(name);
  return image.isNull() ? TSize{0, 0} : TSize{image.width(), image.height()};
}

// Ends the recording; a second call throws when it tries to add a record.
std::string TEmfCanvas::Finish() {
  // Stock objects back in, then every object made is deleted.
  ReplaceObject(pen_, kBlackPen);
  ReplaceObject(brush_, kWhiteBrush);
  ReplaceObject(font_, kSystemFont);
  // An object still selected must not be deleted, so this has to follow the three selections
  // above.
  for (uint32_t handle = 1; handle < handlesInUse_.size(); ++handle) Emit(TRecord(EMR_DELETEOBJECT).U32(handle));
  TRecord eof(EMR_EOF);
  // No palette entries; the last field repeats the record's size of 20 bytes, so a reader can find
  // this record from the end.
  eof.U32(0).U32(16).U32(20);
  Emit(eof);
  // Set after the closing record, which Emit would otherwise refuse.
  finished_ = true;

  // The header's bounds include the last pixel: a width of 100 gives 99, and a width of 0 or less
  // gives 0.
  const int32_t right = std::max(width_, 1) - 1, bottom = std::max(height_, 1) - 1;
  // 96 dots an inch: a reference device of 1024 x 768 pixels on 271 x 203 mm.
  TRecord header(EMR_HEADER);
  // The same box follows in hundredths of a millimetre, where 99 pixels become 2619.
  header.Rect(0, 0, right, bottom)
      .Rect(0, 0, MulDiv(right, 2540, 96), MulDiv(bottom, 2540, 96))
      .U32(0x464D4520u)  // " EMF"
      .U32(0x00010000u);
  const std::size_t headerSize = 108;
  // The total covers the header as well, and the + 1 counts it as a record. The number of handles
  // includes entry 0 and is capped to fit its 16 bits.
  header.U32(static_cast<uint32_t>(headerSize + records_.size()))
      .U32(recordCount_ + 1)
      .U16(static_cast<uint16_t>(std::min<std::size_t>(handlesInUse_.size(), 0xFFFF)))
      .U16(0)
      .U32(0)
      .U32(0)
      .U32(0)
      .I32(1024)
      .I32(768)
      .I32(271)
      .I32(203)
      .U32(0)
      .U32(0)
      .U32(0)
      .U32(270933)
      .U32(203200);
  return header.Bytes() + records_;
}

std::string MetafileToEmfBytes(const TMetafile& metafile) {
  TEmfCanvas canvas(metafile.Width, metafile.Height);
  // Replays the stored drawing into the recorder, so the file holds the same calls a screen canvas
  // would receive.
  metafile.Drawing.Replay(canvas);
  return canvas.Finish();
}

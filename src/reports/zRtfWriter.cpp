#include "reports/zRtfWriter.h"

#include <QBrush>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "utils/zEncoding.h"

namespace {

constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;
// Qt's lengths and picture sizes are CSS pixels, 96 to the inch.
constexpr double kTwipsPerCssPixel = 1440.0 / 96.0;
// Space between a cell's text and its neighbour's.
constexpr int kCellGap = 60;

int MillimetresToTwips(double millimetres) { return static_cast<int>(std::lround(millimetres * kTwipsPerMillimetre)); }
int CssPixelsToTwips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerCssPixel)); }

// Text as RTF: the three special characters escaped, everything beyond
// ASCII as a UTF-16 unit in \uN? with N signed.
void AppendRtfText(std::string& out, const QString& text) {
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    switch (unit) {
      case u'\\': out += "\\\\"; continue;
      case u'{': out += "\\{"; continue;
      case u'}': out += "\\}"; continue;
      case u'\t': out += "\\tab "; continue;
      case 0x2028: out += "\\line "; continue;
      case 0x2029: out += "\\par "; continue;
      case 0x00A0: out += "\\~"; continue;
      case 0xFFFC: continue;  // a picture's place; pictures go out by their format
      default: break;
    }
    if (unit < 0x20 || unit == 0x7F) continue;
    if (unit < 0x7F) {
      out += static_cast<char>(unit);
      continue;
    }
    // Every other character as its UTF-16 unit, a pair for one outside the
    // basic plane, with "?" for readers that know no Unicode.
    out += "\\u" + std::to_string(static_cast<std::int16_t>(unit)) + "?";
  }
}

std::string RtfText(const QString& text) {
  std::string out;
  AppendRtfText(out, text);
  return out;
}

class TRtfDocumentWriter {
public:
  TRtfDocumentWriter(const QTextDocument& document, const TVELReportPageSetup& setup)
      : document_(document), setup_(setup) {
    FontIndex(QStringLiteral("Arial"));
  }

  std::string Result() {
    WriteFrameContent(document_.rootFrame()->begin(), document_.rootFrame()->end(),
                      MillimetresToTwips(setup_.TextWidth()));
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i)
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + RtfText(fonts_[i]) + ";}";
    out += "}\n{\\colortbl;";
    for (const QColor& color : colors_)
      out += "\\red" + std::to_string(color.red()) + "\\green" + std::to_string(color.green()) + "\\blue" +
             std::to_string(color.blue()) + ";";
    out += "}\n{\\info{\\title " + RtfText(QString::fromStdString(setup_.Title)) + "}}\n";
    out += "\\paperw" + std::to_string(MillimetresToTwips(setup_.PaperWidth)) + "\\paperh" +
           std::to_string(MillimetresToTwips(setup_.PaperHeight)) + "\\margl" +
           std::to_string(MillimetresToTwips(setup_.MarginLeft)) + "\\margr" +
           std::to_string(MillimetresToTwips(setup_.MarginRight)) + "\\margt" +
           std::to_string(MillimetresToTwips(setup_.MarginTop)) + "\\margb" +
           std::to_string(MillimetresToTwips(setup_.MarginBottom));
    if (setup_.Landscape) out += "\\landscape";
    out += "\n" + body_ + "}\n";
    return out;
  }

private:
  const QTextDocument& document_;
  const TVELReportPageSetup& setup_;
  std::string body_;
  std::vector<QString> fonts_;
  std::vector<QColor> colors_;
  std::map<QString, std::string> pictures_;  // hex of the PNG, by resource name

  int FontIndex(const QString& family) {
    auto found = std::find(fonts_.begin(), fonts_.end(), family);
    if (found != fonts_.end()) return static_cast<int>(found - fonts_.begin());
    fonts_.push_back(family);
    return static_cast<int>(fonts_.size()) - 1;
  }

  // 1-based: entry 0 of the table is the reader's automatic colour.
  int ColorIndex(const QColor& color) {
    const QColor rgb = color.toRgb();
    for (std::size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i].rgb() == rgb.rgb()) return static_cast<int>(i) + 1;
    colors_.push_back(rgb);
    return static_cast<int>(colors_.size());
  }

  // The format's font is already resolved against the document's default
  // font, <font size> steps included.
  std::string CharacterControls(const QTextCharFormat& format) {
    const QFont font = format.font();
    const QStringList families = font.families();
    const QString family = !families.isEmpty() && !families.first().isEmpty() ? families.first() : font.family();
    double points = font.pointSizeF();
    if (points <= 0) points = font.pixelSize() * 0.75;
    if (points <= 0) points = 10;
    std::string controls = "\\f" + std::to_string(FontIndex(family.isEmpty() ? QStringLiteral("Arial") : family)) +
                           "\\fs" + std::to_string(std::lround(points * 2));
    if (font.bold()) controls += "\\b";
    if (font.italic()) controls += "\\i";
    if (font.underline()) controls += "\\ul";
    const QBrush foreground = format.foreground();
    if (foreground.style() != Qt::NoBrush) controls += "\\cf" + std::to_string(ColorIndex(foreground.color()));
    return controls;
  }

  void WritePicture(const QTextImageFormat& format) {
    auto found = pictures_.find(format.name());
    const QImage image = document_.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    if (image.isNull()) return;
    if (found == pictures_.end()) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      found = pictures_.emplace(format.name(), png.toHex().toStdString()).first;
    }
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();
    body_ += "{\\pict\\pngblip\\picw" + std::to_string(image.width()) + "\\pich" + std::to_string(image.height()) +
             "\\picwgoal" + std::to_string(CssPixelsToTwips(width)) + "\\pichgoal" +
             std::to_string(CssPixelsToTwips(height)) + "\n";
    const std::string& hex = found->second;
    for (std::size_t i = 0; i < hex.size(); i += 128) body_ += hex.substr(i, 128) + "\n";
    body_ += "}";
  }

  void WriteBlockContent(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        for (int i = 0; i < fragment.length(); ++i) WritePicture(format.toImageFormat());
        continue;
      }
      body_ += "{" + CharacterControls(format) + " ";
      AppendRtfText(body_, fragment.text());
      body_ += "}";
    }
  }

  std::string ParagraphControls(const QTextBlock& block) {
    std::string controls;
    const Qt::Alignment alignment = block.blockFormat().alignment();
    if (alignment.testFlag(Qt::AlignHCenter)) controls += "\\qc";
    else if (alignment.testFlag(Qt::AlignRight)) controls += "\\qr";
    else if (alignment.testFlag(Qt::AlignJustify)) controls += "\\qj";
    // The paragraph mark's size, which sets the height of an empty line.
    return controls + CharacterControls(block.charFormat());
  }

  void WriteBlock(const QTextBlock& block) {
    body_ += "\\pard\\plain";
    // The paragraph's own "break before" rather than a \page character:
    // LibreOffice drops a \page that directly follows a table.
    if (block.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore)) body_ += "\\pagebb";
    body_ += ParagraphControls(block) + " ";
    WriteBlockContent(block);
    body_ += "\\par\n";
  }

  void WriteFrameContent(QTextFrame::iterator it, QTextFrame::iterator end, int width) {
    for (; it != end; ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (const auto* table = qobject_cast<QTextTable*>(child)) WriteTable(*table, width);
        else WriteFrameContent(child->begin(), child->end(), width);
      } else if (it.currentBlock().isValid()) {
        WriteBlock(it.currentBlock());
      }
    }
  }

  // A length of Qt's table formats in twips, of the width it is a part of.
  static int LengthInTwips(const QTextLength& length, int whole) {
    switch (length.type()) {
      case QTextLength::PercentageLength: return static_cast<int>(std::lround(whole * length.rawValue() / 100.0));
      case QTextLength::FixedLength: return std::min(whole, CssPixelsToTwips(length.rawValue()));
      case QTextLength::VariableLength: break;
    }
    return whole;
  }

  // Column widths from the table's constraints; columns without one share
  // what the others leave, and widths that add up to more than the table
  // are scaled down to it.
  static std::vector<int> ColumnWidths(const QTextTableFormat& format, int columns, int tableWidth) {
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<int> widths(columns, 0);
    int fixed = 0, open = 0;
    for (int c = 0; c < columns; ++c) {
      if (c < constraints.size() && constraints[c].type() != QTextLength::VariableLength) {
        widths[c] = LengthInTwips(constraints[c], tableWidth);
        fixed += widths[c];
      } else {
        ++open;
      }
    }
    const int rest = std::max(0, tableWidth - fixed);
    for (int c = 0; c < columns; ++c)
      if (!(c < constraints.size() && constraints[c].type() != QTextLength::VariableLength)) widths[c] = rest / open;
    long long total = 0;
    for (int w : widths) total += w;
    if (total > tableWidth && total > 0)
      for (int& w : widths) w = static_cast<int>(static_cast<long long>(w) * tableWidth / total);
    for (int& w : widths) w = std::max(w, 2 * kCellGap + 1);
    return widths;
  }

  // The blocks of a cell; a table inside a cell gives its cells' blocks in
  // reading order, as RTF nesting is beyond what readers agree on.
  static void CollectBlocks(QTextFrame::iterator it, QTextFrame::iterator end, std::vector<QTextBlock>& blocks) {
    for (; it != end; ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (const auto* table = qobject_cast<QTextTable*>(child)) {
          for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
              const QTextTableCell cell = table->cellAt(r, c);
              if (cell.row() == r && cell.column() == c) CollectBlocks(cell.begin(), cell.end(), blocks);
            }
        } else {
          CollectBlocks(child->begin(), child->end(), blocks);
        }
      } else if (it.currentBlock().isValid()) {
        blocks.push_back(it.currentBlock());
      }
    }
  }

  void WriteCell(const QTextTableCell& cell) {
    std::vector<QTextBlock> blocks;
    CollectBlocks(cell.begin(), cell.end(), blocks);
    if (blocks.empty()) {
      body_ += "\\pard\\plain\\intbl\\cell\n";
      return;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      body_ += "\\pard\\plain\\intbl" + ParagraphControls(blocks[i]) + " ";
      WriteBlockContent(blocks[i]);
      body_ += i + 1 < blocks.size() ? "\\par\n" : "\\cell\n";
    }
  }

  void WriteTable(const QTextTable& table, int available) {
    const QTextTableFormat format = table.format();
    if (format.pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore)) body_ += "\\pard\\plain\\pagebb\\par\n";
    const int width = LengthInTwips(format.width(), available);
    const int columns = table.columns();
    const std::vector<int> widths = ColumnWidths(format, columns, width);
    for (int row = 0; row < table.rows(); ++row) {
      std::string definitions = "\\trowd\\trgaph" + std::to_string(kCellGap) + "\\trleft0";
      std::string cells;
      int right = 0;
      for (int column = 0; column < columns;) {
        const QTextTableCell cell = table.cellAt(row, column);
        const int span = std::max(1, cell.column() + cell.columnSpan() - column);
        for (int c = column; c < column + span && c < columns; ++c) right += widths[c];
        if (cell.row() != row) definitions += "\\clvmrg";
        else if (cell.rowSpan() > 1) definitions += "\\clvmgf";
        definitions += "\\clvertalt";
        const QBrush background = cell.format().background();
        if (background.style() != Qt::NoBrush)
          definitions += "\\clcbpat" + std::to_string(ColorIndex(background.color()));
        definitions += "\\cellx" + std::to_string(right);
        if (cell.row() == row) {
          std::string outside;
          outside.swap(body_);
          WriteCell(cell);
          cells += body_;
          body_.swap(outside);
        } else {
          cells += "\\pard\\plain\\intbl\\cell\n";
        }
        column += span;
      }
      body_ += definitions + "\n" + cells + "\\row\n";
    }
    body_ += "\\pard\\plain\n";
  }
};

}  // namespace

std::string WriteRtf(const QTextDocument& document, const TVELReportPageSetup& setup) {
  return TRtfDocumentWriter(document, setup).Result();
}

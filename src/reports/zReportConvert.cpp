#include "reports/zReportConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "reports/zPdfAppend.h"
#include "reports/zRtfWriter.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the options record

void PutRtfOptionsInt(TVELRtfOptions& record, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record.at(offset + i) = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetRtfOptionsInt(const TVELRtfOptions& record, std::size_t offset) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(record.at(offset + i)) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

void PutRtfOptionsText(TVELRtfOptions& record, std::size_t offset, std::size_t size, std::string_view text) {
  const std::size_t used = std::min(text.size(), size);
  for (std::size_t i = 0; i < size; ++i) record.at(offset + i) = i < used ? static_cast<std::uint8_t>(text[i]) : 0;
}

TVELReportPaper ReportPaperFromName(std::string_view name) {
  static const struct {
    const char* name;
    TVELReportPaper paper;
  } kPapers[] = {{"A4", TVELReportPaper::A4},         {"A3", TVELReportPaper::A3},
                 {"A5", TVELReportPaper::A5},         {"B5", TVELReportPaper::B5},
                 {"Letter", TVELReportPaper::Letter}, {"Legal", TVELReportPaper::Legal},
                 {"Executive", TVELReportPaper::Executive}, {"Monarh", TVELReportPaper::Monarch}};
  for (const auto& entry : kPapers)
    if (SameText(name, entry.name)) return entry.paper;
  return TVELReportPaper::A4;
}

namespace {

QPageSize::PageSizeId QtPageSizeOf(TVELReportPaper paper) {
  switch (paper) {
    case TVELReportPaper::A3: return QPageSize::A3;
    case TVELReportPaper::A5: return QPageSize::A5;
    case TVELReportPaper::B5: return QPageSize::B5;
    case TVELReportPaper::Letter: return QPageSize::Letter;
    case TVELReportPaper::Legal: return QPageSize::Legal;
    case TVELReportPaper::Executive: return QPageSize::Executive;
    case TVELReportPaper::Monarch: return QPageSize::EnvelopeMonarch;
    case TVELReportPaper::A4: break;
  }
  return QPageSize::A4;
}

}  // namespace

TVELReportPageSetup ReadRtfOptions(const TVELRtfOptions& record) {
  using namespace RtfOptionsField;
  TVELReportPageSetup setup;
  const std::int32_t paper = GetRtfOptionsInt(record, PageSize);
  setup.Paper = paper >= 0 && paper <= static_cast<int>(TVELReportPaper::Monarch) ? static_cast<TVELReportPaper>(paper)
                                                                                  : TVELReportPaper::A4;
  setup.Landscape = GetRtfOptionsInt(record, Orientation) != 0;
  const QSizeF size = QPageSize(QtPageSizeOf(setup.Paper)).size(QPageSize::Millimeter);
  setup.PaperWidth = setup.Landscape ? size.height() : size.width();
  setup.PaperHeight = setup.Landscape ? size.width() : size.height();
  setup.MarginLeft = GetRtfOptionsInt(record, MarginLeft);
  setup.MarginTop = GetRtfOptionsInt(record, MarginTop);
  setup.MarginRight = GetRtfOptionsInt(record, MarginRight);
  setup.MarginBottom = GetRtfOptionsInt(record, MarginBottom);
  setup.PageNumbers = GetRtfOptionsInt(record, PageNumbers) != 0;
  const auto* title = reinterpret_cast<const char*>(record.data() + Title);
  setup.Title.assign(title, std::find(title, title + TitleSize, '\0'));
  return setup;
}

// ---------------------------------------------------------------- preparing the markup

bool IsBareNumber(std::string_view value) {
  if (value.empty()) return false;
  bool digit = false, point = false;
  for (char c : value) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digit;
}

namespace {

// Qt reads no unitless font size and no "font-decoration"; the sizes the
// style settings hold are points.
std::string PrepareStyle(std::string_view style) {
  std::string out;
  bool first = true;
  std::size_t start = 0;
  while (start <= style.size()) {
    std::size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    std::string declaration(style.substr(start, end - start));
    start = end + 1;
    const std::size_t colon = declaration.find(':');
    if (colon != std::string::npos) {
      const std::string_view property = TrimView(std::string_view(declaration).substr(0, colon));
      if (SameText(property, "font-decoration")) continue;
      if (SameText(property, "font-size") && IsBareNumber(TrimView(std::string_view(declaration).substr(colon + 1))))
        declaration = TrimTrailingBlanksAndBreaks(declaration) + "pt";
    }
    if (!first) out += ';';
    out += declaration;
    first = false;
  }
  return out;
}

struct TTagAttribute {
  std::string_view name;
  std::size_t valueStart = 0;
  std::size_t valueEnd = 0;  // both 0: no value
};

// The attributes of one tag ("<name a=1 b='2' c>").
std::vector<TTagAttribute> TagAttributes(std::string_view tag, std::string_view& tagName) {
  std::vector<TTagAttribute> attributes;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  auto isNameEnd = [&](char c) { return isSpace(c) || c == '=' || c == '>' || c == '/'; };
  std::size_t i = 1;
  const std::size_t nameStart = i;
  while (i < tag.size() && !isNameEnd(tag[i])) ++i;
  tagName = tag.substr(nameStart, i - nameStart);
  while (i < tag.size()) {
    while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/')) ++i;
    if (i >= tag.size() || tag[i] == '>') break;
    const std::size_t start = i;
    while (i < tag.size() && !isNameEnd(tag[i])) ++i;
    if (i == start) {
      ++i;
      continue;
    }
    TTagAttribute attribute;
    attribute.name = tag.substr(start, i - start);
    std::size_t j = i;
    while (j < tag.size() && isSpace(tag[j])) ++j;
    if (j < tag.size() && tag[j] == '=') {
      ++j;
      while (j < tag.size() && isSpace(tag[j])) ++j;
      if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
        const char quote = tag[j];
        const std::size_t close = tag.find(quote, j + 1);
        attribute.valueStart = j + 1;
        attribute.valueEnd = close == std::string_view::npos ? tag.size() : close;
        i = close == std::string_view::npos ? tag.size() : close + 1;
      } else {
        attribute.valueStart = j;
        while (j < tag.size() && !isSpace(tag[j]) && tag[j] != '>') ++j;
        attribute.valueEnd = j;
        i = j;
      }
    }
    attributes.push_back(attribute);
  }
  return attributes;
}

std::string PrepareTag(std::string_view tag) {
  if (tag.size() < 3 || tag[1] == '!' || tag[1] == '/' || tag[1] == '?') return std::string(tag);
  std::string_view tagName;
  const std::vector<TTagAttribute> attributes = TagAttributes(tag, tagName);
  std::string out(tag);
  // From the last attribute back, so that the earlier offsets stay true.
  for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
    if (it->valueEnd == 0) continue;
    const std::string_view value = tag.substr(it->valueStart, it->valueEnd - it->valueStart);
    std::string replaced(value);
    if (SameText(it->name, "style")) {
      replaced = PrepareStyle(value);
    } else if (SameText(tagName, "font") && SameText(it->name, "size") && IsBareNumber(value) &&
               value.find('.') == std::string_view::npos && (value.size() > 1 || value[0] > '7')) {
      replaced = "7";
    }
    if (replaced != value) out.replace(it->valueStart, it->valueEnd - it->valueStart, replaced);
  }
  return out;
}

}  // namespace

std::string PrepareReportHtml(std::string_view html) {
  std::string out;
  out.reserve(html.size() + html.size() / 32);
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t open = html.find('<', i);
    if (open == std::string_view::npos) {
      out.append(html.substr(i));
      break;
    }
    out.append(html.substr(i, open - i));
    std::size_t close = open + 1;
    char quote = 0;
    for (; close < html.size(); ++close) {
      const char c = html[close];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (close >= html.size()) {
      out.append(html.substr(open));
      break;
    }
    out += PrepareTag(html.substr(open, close - open + 1));
    i = close + 1;
  }
  return out;
}

// ---------------------------------------------------------------- reading the document

namespace {

void RequireGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    throw EVELError("RTF and PDF output need a running graphical application.");
}

std::string ReadSingleDocument(const fs::path& html) {
  std::error_code ec;
  std::ifstream in;
  if (fs::is_regular_file(html, ec)) in.open(html, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) throw EVELError(Fmt("Cannot open file \"%s\".", PathForMessage(html)));
  return text;
}

// Millimetres kept free above a picture for the chapter heading and the
// blank line after it.
constexpr double kHeadingRoom = 20;

QString QtPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// A picture's file: its name in the document, taken from the document's folder.
fs::path PicturePath(const fs::path& folder, const QString& name) {
  const fs::path file(name.toStdString());
  return file.is_absolute() ? file : folder / file;
}

// Reads every picture the document names into its resources and sets each
// one's size, in CSS pixels, to fit the text area. Qt scales CSS pixels by
// the paint device's resolution, so the same sizes serve PDF and RTF.
void FitPictures(QTextDocument& document, const fs::path& folder, const TVELReportPageSetup& setup) {
  struct TUse {
    int position;
    int length;
    QTextImageFormat format;
  };
  std::vector<TUse> uses;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat())
        uses.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  const double maxWidth = setup.TextWidth() / 25.4 * 96.0;
  // A picture leaves room for its chapter heading: a line taller than the
  // page would be cut at the page's end instead of moving to the next page.
  const double maxHeight = std::max(setup.TextHeight() - kHeadingRoom, setup.TextHeight() / 2) / 25.4 * 96.0;
  std::map<QString, QImage> pictures;
  QTextCursor cursor(&document);
  for (const TUse& use : uses) {
    const QString name = use.format.name();
    auto found = pictures.find(name);
    if (found == pictures.end()) {
      const fs::path path = PicturePath(folder, name);
      QImage image;
      if (!image.load(QtPath(path)) || image.isNull())
        throw EVELError(Fmt("Cannot open file \"%s\".", PathForMessage(path)));
      document.addResource(QTextDocument::ImageResource, QUrl(name), image);
      found = pictures.emplace(name, image).first;
    }
    const QImage& image = found->second;
    double width = use.format.hasProperty(QTextFormat::ImageWidth) ? use.format.width() : 0;
    double height = use.format.hasProperty(QTextFormat::ImageHeight) ? use.format.height() : 0;
    if (width <= 0 && height <= 0) {
      width = image.width();
      height = image.height();
    } else if (width <= 0) {
      width = height * image.width() / image.height();
    } else if (height <= 0) {
      height = width * image.height() / image.width();
    }
    const double scale = std::min({1.0, maxWidth / width, maxHeight / height});
    QTextImageFormat fitted = use.format;
    fitted.setWidth(std::max(1.0, std::floor(width * scale)));
    fitted.setHeight(std::max(1.0, std::floor(height * scale)));
    cursor.setPosition(use.position);
    cursor.setPosition(use.position + use.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(fitted);
  }
}

// The single document shows only what it names: pictures are added as
// resources beforehand, and nothing else is fetched (a style sheet of the
// HTML output lying in the same folder would restyle the document).
class TReportTextDocument : public QTextDocument {
protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

std::unique_ptr<QTextDocument> BuildDocument(const std::string& text, const fs::path& folder,
                                             const TVELReportPageSetup& setup, QPaintDevice* device) {
  std::unique_ptr<QTextDocument> document = std::make_unique<TReportTextDocument>();
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(10);
  // No ligatures: a PDF whose "fi" and "fl" are one glyph each is text no
  // reader finds those words in. Latin text loses nothing by plain glyphs.
  font.setStyleStrategy(QFont::PreferNoShaping);
  document->setDefaultFont(font);
  // A name wider than its column runs on rather than being cut inside a
  // word: the reader must be able to copy and find it whole.
  QTextOption option = document->defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  document->setDefaultTextOption(option);
  // The page margins are the only margins.
  document->setDocumentMargin(0);
  // Sizes come from the device the document is drawn on, not from the screen.
  if (device != nullptr) document->documentLayout()->setPaintDevice(device);
  document->setHtml(QString::fromUtf8(PrepareReportHtml(text)));
  // The fonts the report's own styles name keep the same strategy.
  QTextCursor all(document.get());
  all.select(QTextCursor::Document);
  QTextCharFormat plainGlyphs;
  plainGlyphs.setFontStyleStrategy(QFont::PreferNoShaping);
  all.mergeCharFormat(plainGlyphs);
  FitPictures(*document, folder, setup);
  return document;
}

double MillimetresToPixels(double millimetres, int resolution) { return millimetres / 25.4 * resolution; }

}  // namespace

// ---------------------------------------------------------------- the conversions

void ConvertReportToRtf(const fs::path& html, const fs::path& rtf, const TVELReportPageSetup& setup) {
  RequireGuiApplication();
  const std::string text = ReadSingleDocument(html);
  const std::unique_ptr<QTextDocument> document = BuildDocument(text, html.parent_path(), setup, nullptr);
  const std::string bytes = WriteRtf(*document, setup);
  QSaveFile file(QtPath(rtf));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                              static_cast<qint64>(bytes.size()) ||
      !file.commit())
    throw EVELError("Can't create RTF file.");
}

namespace {

// The document's pages as a PDF into the device; pictures are read from the folder.
void PaintPdf(QIODevice& device, const std::string& text, const fs::path& folder, const TVELReportPageSetup& setup) {
  {
    QPdfWriter writer(&device);
    writer.setTitle(QString::fromStdString(std::string(setup.Title)));
    writer.setCreator(QStringLiteral("Varlo for Zavuradir"));
    // The whole sheet is the painter's: the margins and the page number in
    // the bottom margin are placed here, not by the writer.
    QPageLayout layout(QPageSize(QtPageSizeOf(setup.Paper)),
                       setup.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    writer.setPageLayout(layout);
    const int resolution = writer.resolution();
    const double left = MillimetresToPixels(setup.MarginLeft, resolution);
    const double top = MillimetresToPixels(setup.MarginTop, resolution);
    const double textWidth = MillimetresToPixels(setup.TextWidth(), resolution);
    const double textHeight = MillimetresToPixels(setup.TextHeight(), resolution);
    const double paperWidth = MillimetresToPixels(setup.PaperWidth, resolution);
    const double paperHeight = MillimetresToPixels(setup.PaperHeight, resolution);
    const double bottom = MillimetresToPixels(setup.MarginBottom, resolution);

    const std::unique_ptr<QTextDocument> document = BuildDocument(text, folder, setup, &writer);
    // QTextDocument::print would number the pages by its own rule; the page
    // loop is ours so that numbering follows the record.
    document->setPageSize(QSizeF(textWidth, textHeight));
    QPainter painter;
    if (!painter.begin(&writer)) throw EVELError("Cannot start PDF file");
    // Diagrams are line drawings and text: JPEG would blur them.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const int pages = document->pageCount();
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      painter.save();
      painter.translate(left, top - page * textHeight);
      // The layout draws every line that touches the view, and a line that
      // begins where the page ends would go into this page's text unseen.
      document->drawContents(&painter, QRectF(0, page * textHeight + 0.5, textWidth, textHeight - 1));
      painter.restore();
      if (setup.PageNumbers) {
        painter.setFont(document->defaultFont());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, paperHeight - bottom, paperWidth, bottom), Qt::AlignCenter, QString::number(page + 1));
      }
    }
    if (!painter.end()) throw EVELError("Cannot start PDF file");
  }
}

}  // namespace

void ConvertReportToPdf(const fs::path& html, const fs::path& pdf, const TVELReportPageSetup& setup) {
  RequireGuiApplication();
  const std::string text = ReadSingleDocument(html);
  QSaveFile file(QtPath(pdf));
  if (!file.open(QIODevice::WriteOnly)) throw EVELError("Cannot start PDF file");
  PaintPdf(file, text, pdf.parent_path(), setup);
  if (!file.commit()) throw EVELError("Cannot start PDF file");
}

void AppendReportToPdf(const fs::path& html, const fs::path& pdf, const TVELReportPageSetup& setup) {
  std::error_code ec;
  if (!fs::exists(pdf, ec)) {
    ConvertReportToPdf(html, pdf, setup);
    return;
  }
  // A file the pages cannot go into is refused before the report is drawn.
  PdfPageCount(pdf);
  RequireGuiApplication();
  const std::string text = ReadSingleDocument(html);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  PaintPdf(buffer, text, pdf.parent_path(), setup);
  AppendPdfPages(pdf, std::string_view(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size())));
}

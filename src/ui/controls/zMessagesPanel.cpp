/*
 * Stores messages as records, shows each as one line of a list view with bold runs, and can also
 * write or print such lines. AddMessage builds the record with its finished line, and the model
 * appends it to the panel's own vector; the model holds no data of its own and wraps each change
 * of that vector in the notices Qt needs. The delegate takes the line back from the model and cuts
 * it into pieces again whenever it measures or paints a row. Adding or erasing records directly in
 * the vector would leave the view out of step with it.
 */
#include "ui/controls/zMessagesPanel.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zNamedObject.h"
#include "model/zPackages.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

std::string FormatMessageLine(TVELMessageKind kind, const TVELNamedObject* object, std::string_view text) {
  std::string line = "[" + MessageKindName(kind) + "]   ";
  if (object != nullptr) line += "   " + object->GetDisplayName() + "   ";
  line += "  : ";
  line += text;
  return line;
}

// The markers are rewritten so that one split at "<BOLD>" is enough: "a<BOLD>b</BOLD>c" turns into
// "a<BOLD>b<B><BOLD>c", which gives "a" plain, "b" bold and "c" plain. A line that starts with the
// opening marker yields an empty plain piece first, and a run that is never closed comes out
// plain.
std::vector<TMessagePiece> SplitBoldPieces(std::string_view line) {
  static constexpr std::string_view kOpen = "<BOLD>";
  static constexpr std::string_view kClose = "</BOLD>";
  static constexpr std::string_view kEnd = "<B>";
  // Without an opening marker the line is passed on whole, so a lone closing marker stays visible
  // as text.
  if (line.find(kOpen) == std::string_view::npos) return {{std::string(line), false}};
  // A closing marker ends the bold run and opens the next, plain one: the
  // run before it is marked by a trailing "<B>".
  std::string text;
  text.reserve(line.size() + 8);
  for (std::size_t i = 0; i < line.size();) {
    if (line.compare(i, kClose.size(), kClose) == 0) {
      text += "<B><BOLD>";
      i += kClose.size();
    } else {
      text += line[i++];
    }
  }
  std::vector<TMessagePiece> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(kOpen, start);
    std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    const bool bold = piece.size() >= kEnd.size() && piece.compare(piece.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
    if (bold)
      for (std::size_t b = piece.find(kEnd); b != std::string::npos; b = piece.find(kEnd, b)) piece.erase(b, kEnd.size());
    pieces.push_back({std::move(piece), bold});
    if (at == std::string::npos) break;
    start = at + kOpen.size();
  }
  return pieces;
}

// A row from 0 to 16 gives seven strokes, from x = 3 with 1 to 15 up to x = 9 with 7 to 9; the
// next would run from 8 to 8 and ends the loop. A row of two pixels or less gives none.
std::vector<TGutterStroke> GutterTriangle(int top, int bottom) {
  std::vector<TGutterStroke> strokes;
  for (int x = 3, y1 = top + 1, y2 = bottom - 1; y1 < y2; ++x, ++y1, --y2) strokes.push_back({x, y1, y2});
  return strokes;
}

void SaveMessageLines(const std::filesystem::path& fileName, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  WriteFileAtomically(fileName, text);
}

void PrintMessageLines(QPagedPaintDevice& device, const std::vector<std::string>& lines) {
  QPainter painter;
  if (!painter.begin(&device)) throw EVELError("The printer could not be started.");
  // Measured against the device, because the same font has other pixel sizes at a printer's
  // resolution than on the screen.
  const QFontMetrics metrics(painter.font(), &device);
  const int pageBottom = device.height();
  int y = 100;
  for (const std::string& line : lines) {
    const QString text = ToQString(line);
    const int height = std::max(1, metrics.boundingRect(text).height());
    // A new page gives a line too tall for any page no more room, so without the second test such
    // a line would leave an empty page before it.
    if (y + height > pageBottom && y > 100) {
      device.newPage();
      y = 100;
    }
    // drawText takes the baseline, so the ascent is added to keep y the top edge of the line.
    painter.drawText(QPoint(100, y + metrics.ascent()), text);
    y += height;
  }
  painter.end();
}

// ---------------------------------------------------------------- model

class TVELMessagesModel : public QAbstractListModel {
public:
  explicit TVELMessagesModel(TVELMessagesPanel& panel) : QAbstractListModel(&panel), panel_(panel) {}
  // A valid parent is itself a line, and lines have no children in a flat list.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(panel_.messages_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return ToQString(panel_.messages_[static_cast<std::size_t>(index.row())]->Line);
    return {};
  }
  // The new row's number is the old count, and it must be announced before the vector grows. The
  // view may read the row once endInsertRows has run.
  void Append(std::unique_ptr<TVELMessage> message) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    panel_.messages_.push_back(std::move(message));
    endInsertRows();
  }
  void Remove(int row) {
    beginRemoveRows({}, row, row);
    panel_.messages_.erase(panel_.messages_.begin() + row);
    endRemoveRows();
  }
  // The reset also makes the view drop its selection and current row.
  void Clear() {
    beginResetModel();
    panel_.messages_.clear();
    endResetModel();
  }

private:
  TVELMessagesPanel& panel_;
};

// ---------------------------------------------------------------- delegate

int TVELMessagesDelegate::RowHeight(const QFont& font) { return std::max(16, QFontMetrics(font).lineSpacing()); }

// The width is 25 pixels of gutter, the pieces' widths and 4 more: pieces of 30 and 50 pixels give
// 25 + 80 + 4 = 109. Bold pieces are measured in the bold font because they run wider.
QSize TVELMessagesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QFont bold = option.font;
  bold.setBold(true);
  int width = 25;
  for (const TMessagePiece& piece : SplitBoldPieces(FromQString(index.data().toString())))
    width += QFontMetrics(piece.Bold ? bold : option.font).horizontalAdvance(ToQString(piece.Text));
  return {width + 4, RowHeight(option.font)};
}

void TVELMessagesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QRect row = option.rect;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette& palette = option.palette;
  // The view paints its rows with one shared painter, so the pen and font set here must not carry
  // over to the next row.
  painter->save();
  painter->fillRect(row, selected ? palette.highlight() : palette.base());
  painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
  QFont normal = option.font;
  normal.setBold(false);
  QFont bold = normal;
  bold.setBold(true);
  int x = row.left() + 25;
  const int y = row.top() + 1;
  for (const TMessagePiece& piece : SplitBoldPieces(FromQString(index.data().toString()))) {
    const QString text = ToQString(piece.Text);
    const QFont& font = piece.Bold ? bold : normal;
    painter->setFont(font);
    const QFontMetrics metrics(font);
    painter->drawText(QPoint(x, y + metrics.ascent()), text);
    // The next piece starts where this one ends, so the advance must come from the font this piece
    // was drawn in.
    x += metrics.horizontalAdvance(text);
  }
  if (selected) {
    const int bottom = row.top() + row.height();
    // The highlight was filled over the full width; the gutter gets the base colour back so that
    // the triangle stands out. The text starts right of these 25 pixels and is not painted over.
    painter->fillRect(QRect(row.left(), row.top(), 25, row.height()), palette.base());
    painter->setPen(QPen(palette.highlight().color(), 1));
    // Bottom is exclusive while drawLine includes both end points, hence the one taken off.
    for (const TGutterStroke& stroke : GutterTriangle(row.top(), bottom))
      painter->drawLine(row.left() + stroke.X, stroke.Top, row.left() + stroke.X, stroke.Bottom - 1);
  }
  painter->restore();
}

// ---------------------------------------------------------------- box

TVELMessagesBox::TVELMessagesBox(QWidget* parent) : QListView(parent) {
  setObjectName("MessagesBox");
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TVELMessagesDelegate(this));
}

// The base class runs first, so the list has dealt with the click before OnClick reads the
// selection. The position is not checked: a release below the last line calls OnClick too, and the
// handler may then find no selected message.
void TVELMessagesBox::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

// Qt sends one more release after a double click, so OnClick runs again after OnDblClick.
void TVELMessagesBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}

void TVELMessagesBox::contextMenuEvent(QContextMenuEvent* event) {
  if (OnContextMenu) OnContextMenu(event->globalPos());
}

// ---------------------------------------------------------------- panel

TVELMessagesPanel::TVELMessagesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("MessagesPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  model_ = new TVELMessagesModel(*this);
  box_ = new TVELMessagesBox(this);
  // The view has no selection model until a model is set, and SelectedIndex and SetSelectedIndex
  // depend on it.
  box_->setModel(model_);
  layout->addWidget(box_);
  // OnMessageClick is read at the time of the click, so the owner may set or replace it after
  // construction.
  box_->OnClick = [this] {
    if (OnMessageClick) OnMessageClick(this);
  };
  box_->OnDblClick = [this] {
    if (OnMessageDblClick) OnMessageDblClick(this);
  };
}

TVELMessagesPanel::~TVELMessagesPanel() = default;

int TVELMessagesPanel::AddMessage(TVELMessageKind kind, TVELNamedObject* object, std::string_view text) {
  auto message = std::make_unique<TVELMessage>();
  message->Kind = kind;
  message->Text = std::string(text);
  // An object without an owner is kept, since casting a null pointer gives null. An object left
  // out here is missing from the line as well, because the line is formatted from message->Object
  // and not from the argument.
  if (object != nullptr && dynamic_cast<const TVELPackage*>(object->Owner) == nullptr) message->Object = object;
  message->Line = FormatMessageLine(kind, message->Object, text);
  model_->Append(std::move(message));
  const int index = Count() - 1;
  // The mark is placed before OnAdd runs, so a handler that calls GoToMark already lands on the
  // new line.
  if (markPending_) {
    markIndex_ = index;
    markPending_ = false;
  }
  if (OnAdd) OnAdd(this);
  return index;
}

void TVELMessagesPanel::MarkStart() {
  // Until the next line arrives, GoToMark goes to the first line.
  markIndex_ = 0;
  markPending_ = true;
}

void TVELMessagesPanel::GoToMark() {
  if (markIndex_ < 0 || markIndex_ >= Count()) return;
  const QModelIndex index = model_->index(markIndex_, 0);
  box_->scrollTo(index, QAbstractItemView::PositionAtTop);
  SetSelectedIndex(markIndex_);
}

int TVELMessagesPanel::SelectedIndex() const {
  const QModelIndexList selected = box_->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void TVELMessagesPanel::SetSelectedIndex(int index) {
  // An index outside the list, such as the -1 SelectedIndex returns, removes the selection.
  if (index < 0 || index >= Count()) {
    box_->selectionModel()->clearSelection();
    return;
  }
  const QModelIndex modelIndex = model_->index(index, 0);
  box_->selectionModel()->setCurrentIndex(modelIndex, QItemSelectionModel::ClearAndSelect);
}

// The pointer is good only until its record is removed, so it should not be kept across a clear.
const TVELMessage* TVELMessagesPanel::SelectedMessage() const {
  const int index = SelectedIndex();
  return index >= 0 && index < Count() ? messages_[static_cast<std::size_t>(index)].get() : nullptr;
}

void TVELMessagesPanel::ClearMessagesOfKind(TVELMessageKind kind) {
  // Runs backwards because a removal moves the later records down by one. Going upwards with
  // matches at 1 and 2, removing 1 would bring the second match to 1 while the loop went on to 2.
  for (int i = Count() - 1; i >= 0; --i)
    if (messages_[static_cast<std::size_t>(i)]->Kind == kind) model_->Remove(i);
}

void TVELMessagesPanel::ClearAll() { model_->Clear(); }

void TVELMessagesPanel::ForgetObject(const TVELNamedObject* object) {
  if (object == nullptr) return;
  for (const auto& message : messages_) {
    // An entity's attributes, indexes and triggers go with it.
    for (const TVELObject* owner = message->Object; owner != nullptr;) {
      // Climbs from the message's object through its owners. When an entity is given, a message
      // about one of its attributes fails the first test and matches at the attribute's Owner. The
      // climb reads each object on the way, so they must all still exist.
      if (owner == object) {
        message->Object = nullptr;
        break;
      }
      // An owner that is no named object ends the chain.
      const TVELNamedObject* named = owner->AsNamedObject();
      owner = named != nullptr ? named->Owner : nullptr;
    }
  }
}

// The bold markers are part of Line and therefore of the result.
std::vector<std::string> TVELMessagesPanel::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(messages_.size());
  for (const auto& message : messages_) lines.push_back(message->Line);
  return lines;
}

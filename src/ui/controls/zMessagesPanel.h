#pragma once
// The panel the engines' findings reach the user in: one line per message,
// with its kind and, where there is one, the model object it is about. Line i
// of the box always belongs to record i; the records refer to objects they
// do not own, so the owner must call ForgetObject before an object goes.
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zMessageKind.h"

class QPagedPaintDevice;
class TVELNamedObject;
class TVELMessagesPanel;

// "[<kind>]   " then, with an object, "   <display name>   ", then "  : " and
// the text as it stands (bold markers included).
std::string FormatMessageLine(TVELMessageKind kind, const TVELNamedObject* object, std::string_view text);

// A line cut into the runs the drawing shows: text between "<BOLD>" and
// "</BOLD>" is bold, the markers themselves are not shown.
struct TMessagePiece {
  std::string Text;
  bool Bold = false;
  bool operator==(const TMessagePiece&) const = default;
};
std::vector<TMessagePiece> SplitBoldPieces(std::string_view line);

// The vertical strokes of the selected line's gutter triangle in a row from
// top to bottom (exclusive): x from 3, each one pixel shorter at both ends.
struct TGutterStroke {
  int X = 0;
  int Top = 0;
  int Bottom = 0;  // exclusive
  bool operator==(const TGutterStroke&) const = default;
};
std::vector<TGutterStroke> GutterTriangle(int top, int bottom);

// The lines as a text file: UTF-8, CR LF after each, written whole or not at all.
void SaveMessageLines(const std::filesystem::path& fileName, const std::vector<std::string>& lines);
// The lines at x = 100 from y = 100 one below the other, in device units;
// lines that do not fit go on further pages.
void PrintMessageLines(QPagedPaintDevice& device, const std::vector<std::string>& lines);

struct TVELMessage {
  TVELNamedObject* Object = nullptr;  // not owned; none after ForgetObject
  TVELMessageKind Kind = TVELMessageKind::Info;
  std::string Text;
  std::string Line;
};

class TVELMessagesModel;

// Draws a line as the panel shows it: bold runs and, for the selected line,
// the gutter triangle.
class TVELMessagesDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // 16 pixels, or the font's line height when that is larger.
  static int RowHeight(const QFont& font);
};

class TVELMessagesBox : public QListView {
public:
  explicit TVELMessagesBox(QWidget* parent);
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(const QPoint& globalPos)> OnContextMenu;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

class TVELMessagesPanel : public QWidget {
public:
  explicit TVELMessagesPanel(QWidget* parent = nullptr);
  ~TVELMessagesPanel() override;

  std::function<void(TVELMessagesPanel* sender)> OnAdd;
  std::function<void(TVELMessagesPanel* sender)> OnMessageClick;
  std::function<void(TVELMessagesPanel* sender)> OnMessageDblClick;

  // The index of the new line. The object is kept unless it belongs to an
  // attribute package, whose items are no model objects of the project.
  int AddMessage(TVELMessageKind kind, TVELNamedObject* object, std::string_view text);
  // The next line added becomes the mark.
  void MarkStart();
  // The marked line becomes the top and the selected line; nothing when the
  // mark lies beyond the last line.
  void GoToMark();
  int SelectedIndex() const;
  void SetSelectedIndex(int index);
  // The record of the selected line; none without one.
  const TVELMessage* SelectedMessage() const;
  void ClearMessagesOfKind(TVELMessageKind kind);
  void ClearAll();
  // Messages about the object, or about anything it owns, lose the
  // reference; their lines stay.
  void ForgetObject(const TVELNamedObject* object);

  int Count() const { return static_cast<int>(messages_.size()); }
  const TVELMessage& Message(int index) const { return *messages_.at(static_cast<std::size_t>(index)); }
  std::vector<std::string> Lines() const;
  TVELMessagesBox* Box() const { return box_; }

private:
  friend class TVELMessagesModel;
  std::vector<std::unique_ptr<TVELMessage>> messages_;
  bool markPending_ = false;
  int markIndex_ = 0;
  TVELMessagesModel* model_ = nullptr;
  TVELMessagesBox* box_ = nullptr;
};

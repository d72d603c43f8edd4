/*
 * Shows two attribute lists with a drawn area between them and edits the links by button or by
 * drag and drop. Load fills the lists and the pending pairs and must run before the button or
 * dragging has any effect, because it attaches their handlers. Clicks and drops both end in
 * LinkButtonClick, which changes Pairs and then refreshes the layout and lines through Changed;
 * selection changes and scrolling call Changed directly. The relationship itself is written only
 * by Apply. Painting and mouse handling of the child widgets go through this panel's event filter.
 */
#include "ui/editors/zLinkedAttributesPanel.h"

#include <QApplication>
#include <algorithm>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"

namespace {

// The drag carries nothing but its kind: the drop reads the selections.
constexpr const char* kDragFormat = "application/x-varlo-linked-attribute";

std::string SelectedText(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? std::string() : FromQString(selected.front()->text());
}

// Finds the row by the attribute's present name, so the result is -1 when no row shows that exact
// text, and the first match when several do.
int RowOf(const QListWidget* list, const TVELAttribute* attribute) {
  const QList<QListWidgetItem*> found = list->findItems(ToQString(attribute->GetName()), Qt::MatchExactly);
  return found.isEmpty() ? -1 : list->row(found.front());
}

}  // namespace

TScrollListBox::TScrollListBox(QWidget* parent) : QListWidget(parent) {
  // Rows scroll whole, so the top row is the scroll position.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The scroll bar's signal covers the wheel, the keyboard and programmatic scrolling alike, so
  // the lines follow each of them.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot([this](int) {
            if (OnVScroll) OnVScroll(this);
          }));
}

TVELLinkedAttributesPanel::TVELLinkedAttributesPanel(QWidget* parent, TVELRelationship& relationship)
    : QWidget(parent), Relationship(relationship) {
  lbParent = new TScrollListBox(this);
  lbChild = new TScrollListBox(this);
  LinkArea = new QWidget(this);
  LinkArea->setObjectName(QStringLiteral("LinkArea"));
  bLink = new QPushButton(QStringLiteral("Connect"), this);
  lParent = new QLabel(this);
  lChild = new QLabel(this);
  const TVELEntity* parentEntity = relationship.GetParentEntity();
  const TVELEntity* childEntity = relationship.GetChildEntity();
  lParent->setText(ToQString((parentEntity ? parentEntity->GetName() : std::string()) + ":"));
  lChild->setText(ToQString((childEntity ? childEntity->GetName() : std::string()) + ":"));
  lParent->adjustSize();
  lChild->adjustSize();
  // LinkArea is a plain QWidget without a paintEvent of its own; its Paint events are caught in
  // eventFilter.
  LinkArea->installEventFilter(this);
}

void TVELLinkedAttributesPanel::Load() {
  lbParent->clear();
  lbChild->clear();
  if (const TVELEntity* parent = Relationship.GetParentEntity())
    for (const TVELAttribute* attribute : parent->Attributes) lbParent->addItem(ToQString(attribute->GetName()));
  if (const TVELEntity* child = Relationship.GetChildEntity())
    for (const TVELAttribute* attribute : child->Attributes) lbChild->addItem(ToQString(attribute->GetName()));
  Pairs.Load(Relationship);

  static const char* const kAttached = "linkedAttributesHandlers";
  // Load may run again to refill the lists. Connecting the button a second time would make one
  // click link a pair and at once unlink it, so a dynamic property marks the handlers as attached.
  if (!property(kAttached).toBool()) {
    setProperty(kAttached, true);
    for (TScrollListBox* list : {lbParent, lbChild}) {
      connect(list, &QListWidget::itemSelectionChanged, this, GuardedSlot([this] { Changed(); }));
      list->OnVScroll = [this](TScrollListBox*) { Changed(); };
    }
    // An item view receives mouse and drop events on its viewport, not on the list widget itself,
    // so the filters go there.
    lbParent->viewport()->installEventFilter(this);
    lbChild->viewport()->installEventFilter(this);
    lbChild->viewport()->setAcceptDrops(true);
    connect(bLink, &QPushButton::clicked, this, GuardedSlot([this] { LinkButtonClick(); }));
  }
  UpdateLayout();
}

void TVELLinkedAttributesPanel::Apply() const { Pairs.Apply(Relationship); }

TLinkState TVELLinkedAttributesPanel::GetLinkState() const {
  // The rows hold only text, so the selection is turned back into attributes by name before Pairs
  // is asked.
  const TVELAttribute* parent = FindAttributeByText(Relationship.GetParentEntity(), SelectedText(lbParent));
  const TVELAttribute* child = FindAttributeByText(Relationship.GetChildEntity(), SelectedText(lbChild));
  return Pairs.LinkState(parent, child);
}

void TVELLinkedAttributesPanel::LinkButtonClick() {
  TVELAttribute* parent = FindAttributeByText(Relationship.GetParentEntity(), SelectedText(lbParent));
  TVELAttribute* child = FindAttributeByText(Relationship.GetChildEntity(), SelectedText(lbChild));
  Pairs.LinkOrUnlink(parent, child);
  Changed();
}

void TVELLinkedAttributesPanel::Changed() {
  UpdateLayout();
  LinkArea->update();
}

void TVELLinkedAttributesPanel::UpdateLayout() {
  const TLinkButtonLook look = LinkButtonLook(GetLinkState());
  bLink->setText(QString::fromLatin1(look.Caption));
  QPalette palette = bLink->palette();
  palette.setColor(QPalette::ButtonText, ToQColor(look.FontColor));
  bLink->setPalette(palette);
  bLink->setEnabled(look.Enabled);

  const int buttonWidth = std::max(kButtonWidth, bLink->sizeHint().width());
  bLink->setGeometry((width() - buttonWidth) / 2, 2, buttonWidth, bLink->sizeHint().height());
  // QRect::bottom() is y + height - 1, hence the + 1; the 4 is the gap below the button.
  const int top = bLink->geometry().bottom() + 1 + 4;
  // At a width of 500 each list gets 250 - 50 = 200 pixels: the parent list covers 0 to 199, the
  // link area 200 to 299, and the child list starts at 300.
  const int listWidth = std::max(0, width() / 2 - kLinkAreaWidth / 2);
  const int listHeight = std::max(0, height() - top);
  lbParent->setGeometry(0, top, listWidth, listHeight);
  lbChild->setGeometry(width() - listWidth, top, listWidth, listHeight);
  lParent->move(lbParent->x(), top - 4 - lParent->height());
  lChild->move(lbChild->x(), top - 4 - lChild->height());
  // Reads the parent list's new geometry, so it must come after the lists are placed.
  LinkArea->setGeometry(lbParent->geometry().right() + 1, top, kLinkAreaWidth, listHeight);
  LinkArea->update();
}

void TVELLinkedAttributesPanel::PaintLinks(TCanvas& canvas) const {
  TCanvasToolsGuard tools(canvas);
  canvas.Pen = TPen();
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = bsClear;
  // The first parent row sets the height used for both lists; with no parent rows there is no pair
  // to draw.
  const int itemHeight = lbParent->count() > 0 ? lbParent->visualItemRect(lbParent->item(0)).height() : 0;
  if (itemHeight <= 0) return;
  // The rows are measured in the lists' viewports; the link area starts at
  // the lists' outer top, so the frame is added.
  const int leftTop = lbParent->viewport()->y();
  const int rightTop = lbChild->viewport()->y();
  for (int i = 0; i < Pairs.Count(); ++i) {
    const int a = RowOf(lbParent, Pairs.ParentAttributes[static_cast<std::size_t>(i)]);
    const int b = RowOf(lbChild, Pairs.ChildAttributes[static_cast<std::size_t>(i)]);
    // A pair is skipped when either attribute has no row, since its line would have no end point.
    if (a < 0 || b < 0) continue;
    // Scrolling by item makes the scroll value the index of the top row. Row 3 with top row 1 and
    // height 20 gives 50, plus the viewport's offset inside the frame.
    const int y1 = leftTop + LinkEndY(a, lbParent->verticalScrollBar()->value(), itemHeight,
                                      lbParent->viewport()->height());
    const int y2 = rightTop + LinkEndY(b, lbChild->verticalScrollBar()->value(), itemHeight,
                                       lbChild->viewport()->height());
    for (const TLinkStroke& stroke : LinkStrokes(y1, y2))
      canvas.DrawLine(stroke.From.X, stroke.From.Y, stroke.To.X, stroke.To.Y);
  }
}

void TVELLinkedAttributesPanel::DropOnChild(const QPoint& position) {
  // A drop below the last row finds no item and leaves the selection as it was.
  if (QListWidgetItem* item = lbChild->itemAt(position)) lbChild->setCurrentItem(item);
  // The drop acts as a click on the button, so dropping onto the attribute already linked to the
  // dragged one unlinks them.
  LinkButtonClick();
}

void TVELLinkedAttributesPanel::StartDrag() {
  if (DragHook) {
    DragHook();
    return;
  }
  auto* drag = new QDrag(lbParent);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kDragFormat), QByteArray());
  drag->setMimeData(data);
  // exec runs until the drag ends; the child list's Drop event is handled in the meantime.
  drag->exec(Qt::LinkAction | Qt::MoveAction | Qt::CopyAction);
}

void TVELLinkedAttributesPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Guarded([this] { UpdateLayout(); });
}

bool TVELLinkedAttributesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LinkArea && event->type() == QEvent::Paint) {
    Guarded([this] {
      QPainter painter(LinkArea);
      TQtCanvas canvas(painter);
      PaintLinks(canvas);
    });
    // The event counts as handled, so QWidget's own paint handler does not run afterwards.
    return true;
  }
  const bool mouseEvent = event->type() == QEvent::MouseButtonPress ||
                          event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove;
  if (watched == lbParent->viewport() && mouseEvent) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      pressPoint_ = mouse->position().toPoint();
      pressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_ && mouse->buttons() == Qt::LeftButton &&
               (mouse->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
      // Cleared before the drag starts, so that later moves cannot start a second drag from the
      // same press.
      pressed_ = false;
      Guarded([this] { StartDrag(); });
      return true;
    }
  }
  if (watched == lbChild->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        drag->acceptProposedAction();
        // The first drag event over an unfocused list only gives it the focus; the selection
        // follows the pointer from the next one on.
        if (!lbChild->hasFocus()) {
          lbChild->setFocus();
        } else if (QListWidgetItem* item = lbChild->itemAt(drag->position().toPoint())) {
          lbChild->setCurrentItem(item);
          Guarded([this] { Changed(); });
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        const QPoint at = drop->position().toPoint();
        Guarded([this, at] { DropOnChild(at); });
        return true;
      }
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

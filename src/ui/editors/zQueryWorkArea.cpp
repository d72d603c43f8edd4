#include "ui/editors/zQueryWorkArea.h"

#include <QBrush>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QMimeData>
#include <QMouseEvent>
#include <QPen>
#include <algorithm>

#include "utils/zQtText.h"

namespace {

constexpr int kQueryBoxWidth = 150;
constexpr int kQueryTitleHeight = 20;
constexpr int kQueryRowHeight = 16;
// Item data keys of the scene's items.
constexpr int kQueryTableKey = 0;
constexpr int kQueryFieldKey = 1;
constexpr int kQueryCloseKey = 2;
constexpr int kQueryLinkKey = 3;

}  // namespace

TQueryWorkArea::TQueryWorkArea(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
  setScene(scene_);
  setAcceptDrops(true);
  // Drops reach the viewport first; without this Qt hands them on to the
  // view, which as a scroll area ignores them.
  viewport()->setAcceptDrops(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundBrush(QColor(0x80, 0x80, 0x80));
  setRenderHint(QPainter::Antialiasing);
}

bool TQueryWorkArea::AddTable(const std::string& name, std::optional<QPointF> at) {
  if (name.empty() || Query.FindTable(name) != nullptr) return false;
  TStringList fields;
  if (OnGetTableFields) OnGetTableFields(name, fields);
  Query.AddTable(name, fields);
  const int n = static_cast<int>(Query.Tables.size()) - 1;
  QPointF place = at ? *at : QPointF(10 + (n % 3) * (kQueryBoxWidth + 40), 10 + (n / 3) * 160);
  // A box dropped onto another moves right until it covers none.
  const QSizeF size(kQueryBoxWidth, kQueryTitleHeight + std::max<qsizetype>(1, fields.size()) * kQueryRowHeight + 4);
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [other, otherPlace] : places_) {
      const TQueryTable* table = Query.FindTable(other);
      const qreal height = kQueryTitleHeight + std::max<qsizetype>(1, table ? table->Fields.size() : 1) * kQueryRowHeight + 4;
      if (QRectF(place, size).intersects(QRectF(otherPlace, QSizeF(kQueryBoxWidth, height)))) {
        place.setX(otherPlace.x() + kQueryBoxWidth + 30);
        moved = true;
      }
    }
  }
  places_[name] = place;
  Rebuild();
  Changed();
  return true;
}

void TQueryWorkArea::RemoveTable(const std::string& name) {
  if (Query.FindTable(name) == nullptr) return;
  if (OnRemoveTable) OnRemoveTable(name);
  Query.RemoveTable(name);
  places_.erase(name);
  Rebuild();
  Changed();
}

bool TQueryWorkArea::AddLink(const TQueryLink& link) {
  if (!Query.AddLink(link)) return false;
  Rebuild();
  Changed();
  return true;
}

void TQueryWorkArea::RemoveLink(int index) {
  if (index < 0 || index >= LinkCount()) return;
  Query.Links.erase(Query.Links.begin() + index);
  Rebuild();
  Changed();
}

void TQueryWorkArea::AddField(const std::string& table, const std::string& field) {
  Query.AddField(table, field);
  Changed();
}

void TQueryWorkArea::Changed() {
  if (OnChange) OnChange();
}

QPointF TQueryWorkArea::FieldAnchor(const std::string& table, const std::string& field, bool rightSide) const {
  const TQueryTable* found = Query.FindTable(table);
  const auto place = places_.find(table);
  if (found == nullptr || place == places_.end()) return {};
  const auto at = std::find(found->Fields.begin(), found->Fields.end(), field);
  const int row = static_cast<int>(at - found->Fields.begin());
  return place->second + QPointF(rightSide ? kQueryBoxWidth : 0, kQueryTitleHeight + row * kQueryRowHeight + kQueryRowHeight / 2.0);
}

QPoint TQueryWorkArea::FieldPoint(const std::string& table, const std::string& field) const {
  return mapFromScene(FieldAnchor(table, field, false) + QPointF(kQueryBoxWidth / 2.0, 0));
}

QPoint TQueryWorkArea::ClosePoint(const std::string& table) const {
  const auto place = places_.find(table);
  return place == places_.end() ? QPoint() : mapFromScene(place->second + QPointF(kQueryBoxWidth - 9, 9));
}

void TQueryWorkArea::Rebuild() {
  scene_->clear();
  const QPen border(Qt::black);
  for (const TQueryTable& table : Query.Tables) {
    const QPointF place = places_[table.Name];
    const qreal height = kQueryTitleHeight + std::max<qsizetype>(1, table.Fields.size()) * kQueryRowHeight + 4;
    auto* box = scene_->addRect(QRectF(place, QSizeF(kQueryBoxWidth, height)), border, QBrush(Qt::white));
    box->setData(kQueryTableKey, ToQString(table.Name));
    auto* title = scene_->addRect(QRectF(place, QSizeF(kQueryBoxWidth, kQueryTitleHeight)), border, QBrush(QColor(0x00, 0x00, 0x80)));
    title->setData(kQueryTableKey, ToQString(table.Name));
    auto* caption = scene_->addSimpleText(ToQString(table.Name));
    caption->setBrush(Qt::white);
    caption->setPos(place + QPointF(4, 3));
    caption->setData(kQueryTableKey, ToQString(table.Name));
    auto* close = scene_->addSimpleText(QStringLiteral("x"));
    close->setBrush(Qt::white);
    close->setPos(place + QPointF(kQueryBoxWidth - 12, 2));
    close->setData(kQueryTableKey, ToQString(table.Name));
    close->setData(kQueryCloseKey, true);
    int row = 0;
    for (const std::string& field : table.Fields) {
      const QRectF cell(place + QPointF(0, kQueryTitleHeight + row * kQueryRowHeight), QSizeF(kQueryBoxWidth, kQueryRowHeight));
      auto* hit = scene_->addRect(cell, Qt::NoPen, QBrush(Qt::white));
      hit->setData(kQueryTableKey, ToQString(table.Name));
      hit->setData(kQueryFieldKey, ToQString(field));
      auto* text = scene_->addSimpleText(ToQString(field));
      text->setPos(cell.topLeft() + QPointF(6, 1));
      text->setData(kQueryTableKey, ToQString(table.Name));
      text->setData(kQueryFieldKey, ToQString(field));
      ++row;
    }
  }
  for (int i = 0; i < LinkCount(); ++i) {
    const TQueryLink& link = Link(i);
    const bool leftToRight = places_[link.Table1].x() <= places_[link.Table2].x();
    auto* line = scene_->addLine(QLineF(FieldAnchor(link.Table1, link.Field1, leftToRight),
                                        FieldAnchor(link.Table2, link.Field2, !leftToRight)),
                                 QPen(Qt::yellow, 2));
    line->setData(kQueryLinkKey, i);
    line->setZValue(1);
  }
}

TQueryWorkArea::THit TQueryWorkArea::HitAt(const QPoint& viewPoint) const {
  THit hit;
  for (QGraphicsItem* item : items(viewPoint)) {
    if (item->data(kQueryLinkKey).isValid()) {
      hit.Link = item->data(kQueryLinkKey).toInt();
      return hit;
    }
    if (!item->data(kQueryTableKey).isValid()) continue;
    hit.Table = FromQString(item->data(kQueryTableKey).toString());
    hit.Close = item->data(kQueryCloseKey).toBool();
    if (item->data(kQueryFieldKey).isValid()) hit.Field = FromQString(item->data(kQueryFieldKey).toString());
    return hit;
  }
  return hit;
}

void TQueryWorkArea::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void TQueryWorkArea::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void TQueryWorkArea::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) return;
  event->acceptProposedAction();
  AddTable(FromQString(event->mimeData()->text()), mapToScene(event->position().toPoint()));
}

void TQueryWorkArea::mousePressEvent(QMouseEvent* event) {
  const THit hit = HitAt(event->position().toPoint());
  pressed_.reset();
  if (event->button() == Qt::RightButton && hit.Link >= 0) {
    RemoveLink(hit.Link);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (hit.Close) {
    RemoveTable(hit.Table);
    return;
  }
  if (!hit.Field.empty()) pressed_ = hit;
}

void TQueryWorkArea::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const THit from = *pressed_;
  pressed_.reset();
  const THit to = HitAt(event->position().toPoint());
  if (to.Field.empty() || to.Table == from.Table) return;
  AddLink({from.Table, from.Field, to.Table, to.Field});
}

void TQueryWorkArea::mouseDoubleClickEvent(QMouseEvent* event) {
  const THit hit = HitAt(event->position().toPoint());
  pressed_.reset();
  if (!hit.Field.empty()) AddField(hit.Table, hit.Field);
}

#pragma once
// The query builder's work area: the tables of the query as boxes listing
// their fields, and the links between fields as lines. A table comes in by a
// drop of its name (from the table list), a link by pressing on one table's
// field and releasing on another's; a double click on a field puts it into
// the field grid, a click on a box's "x" takes the table out, a right click
// on a link removes it. Every change is told through OnChange.
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointF>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/editors/zQueryDefinition.h"

class TQueryWorkArea : public QGraphicsView {
public:
  explicit TQueryWorkArea(QWidget* parent = nullptr);

  TQueryDefinition Query;
  // (table name, fields to fill): the fields of a table about to come in.
  std::function<void(const std::string& table, TStringList& fields)> OnGetTableFields;
  // (table name): before the table leaves; the handler removes its links.
  std::function<void(const std::string& table)> OnRemoveTable;
  std::function<void()> OnChange;

  // False when the table is there already or has no name.
  bool AddTable(const std::string& name, std::optional<QPointF> at = std::nullopt);
  void RemoveTable(const std::string& name);
  int LinkCount() const { return static_cast<int>(Query.Links.size()); }
  const TQueryLink& Link(int index) const { return Query.Links.at(static_cast<std::size_t>(index)); }
  bool AddLink(const TQueryLink& link);
  void RemoveLink(int index);
  void AddField(const std::string& table, const std::string& field);
  // The lines of the current query's SQL.
  TStringList SQLLines() const { return Query.SQLLines(); }
  // Where a field's row and a table's "x" show, in the view's coordinates.
  QPoint FieldPoint(const std::string& table, const std::string& field) const;
  QPoint ClosePoint(const std::string& table) const;
  // Draws the tables and links again from the query.
  void Rebuild();
  // Tells OnChange.
  void Changed();

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  struct THit {
    std::string Table, Field;
    bool Close = false;
    int Link = -1;
  };
  THit HitAt(const QPoint& viewPoint) const;
  QPointF FieldAnchor(const std::string& table, const std::string& field, bool rightSide) const;

  QGraphicsScene* scene_;
  std::map<std::string, QPointF> places_;
  std::optional<THit> pressed_;
};

#pragma once
// Row objects for the grid tests: properties are a table, states by name,
// and every write lands in a log the test shares with the grid's events.
#include <QCoreApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <map>
#include <string>

#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "utils/zCaseFold.h"

class TLoggedRow : public TVELNamedObject {
public:
  TLoggedRow(TStringList& log, std::string className = "TLoggedRow")
      : TVELNamedObject(nullptr), Log(log), className_(std::move(className)) {}
  TStringList& Log;
  std::map<std::string, std::string, TTextLess> Values;
  std::map<std::string, TVELPropertyState, TTextLess> States;

  std::string ClassName() const override { return className_; }
  std::string GetPropertyValue(std::string_view name) const override {
    const auto it = Values.find(std::string(name));
    return it != Values.end() ? it->second : std::string();
  }
  void SetPropertyValue(std::string_view name, std::string_view value) override {
    Log.push_back("SetPropertyValue(" + std::string(name) + ", " + std::string(value) + ")");
    Values[std::string(name)] = std::string(value);
  }
  TVELPropertyState GetPropertyState(std::string_view name) const override {
    const auto it = States.find(std::string(name));
    return it != States.end() ? it->second : TVELPropertyState::Editable;
  }

private:
  std::string className_;
};

// Lets queued calls (the grid's "edit this cell", posted keys, focus
// returns) run.
inline void PumpEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Escape in the focused cell's editor ends that edit, the typed text
// dropped, and nothing else: the window stays open. F2 opens the cell again.
inline void ExpectEscapeEndsOnlyTheCell(QWidget& window, TVELGrid& grid) {
  PumpEvents();
  if (!grid.View()->currentIndex().isValid()) grid.View()->setCurrentIndex(grid.Model().index(0, 0));
  PumpEvents();
  if (grid.EditLink() == nullptr) grid.DoEdit();
  ASSERT_NE(grid.EditLink(), nullptr) << "no cell of " << window.objectName().toStdString() << " is edited";
  TVELNamedObject* row = grid.EditLink()->Node()->Object;
  const std::string property = grid.ColumnProperties[static_cast<std::size_t>(grid.EditLink()->Column())];
  const std::string before = row->GetPropertyValue(property);
  QWidget* editor = grid.EditLink()->Editor();
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(QStringLiteral("typed then dropped"));
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Escape);
  PumpEvents();
  EXPECT_TRUE(window.isVisible()) << window.objectName().toStdString();
  EXPECT_EQ(grid.EditLink(), nullptr) << window.objectName().toStdString();
  EXPECT_EQ(row->GetPropertyValue(property), before) << window.objectName().toStdString();
  QTest::keyClick(grid.View(), Qt::Key_F2);
  EXPECT_NE(grid.EditLink(), nullptr) << window.objectName().toStdString();
}

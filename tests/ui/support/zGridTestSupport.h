#pragma once
// Row objects for the grid tests: properties are a table, states by name,
// and every write lands in a log the test shares with the grid's events.
#include <QCoreApplication>
#include <QtTest/QTest>

#include <map>
#include <string>

#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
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

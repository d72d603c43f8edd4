#pragma once
// The create, drop and alter engine bound to one connection. Every driver
// makes one (its own subclass or this class) for its connection and frees it;
// the engine runs its statements through the connection it is bound to.
#include "utils/zLogger.h"

class TDBConnection;

class TDBRestructure : public TVELLogger {
public:
  explicit TDBRestructure(TDBConnection* connection) : Connection(connection) {}
  ~TDBRestructure() override = default;

  TDBConnection* Connection = nullptr;  // not owned
};

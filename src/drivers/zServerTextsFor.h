#pragma once
// The server texts of a live connection's driver, for comparisons that
// read what the server means rather than how it spells it.
#include <memory>

#include "compare/zServerTexts.h"

class TDBConnection;

// The driver's way of asking its server, bound to the connection (which
// must stay connected while it is asked); none for a driver without one.
std::unique_ptr<TVELServerTexts> CreateServerTexts(TDBConnection& connection);

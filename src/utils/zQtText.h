#pragma once
// The one conversion pair between engine text and Qt's strings.
#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view engineText);
std::string FromQString(const QString& text);
// File names: engine text in, a path Qt and the system can open.
QString ToQPath(std::string_view enginePath);
std::string FromQPath(const QString& path);

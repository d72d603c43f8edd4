#pragma once
// The one conversion pair between engine text and Qt's strings, and the pair
// between paths (the system's bytes, see zEncoding.h) and Qt's file names.
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

QString ToQString(std::string_view engineText);
std::string FromQString(const QString& text);
QString ToQPath(const std::filesystem::path& path);
std::filesystem::path FromQPath(const QString& path);

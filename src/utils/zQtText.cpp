/*
 * Converts engine text as UTF-8, and paths through QFile's own file name encoding, so that a path
 * never goes through the text pair.
 */
#include "utils/zQtText.h"

#include <QFile>
#include <QList>

QString ToQString(std::string_view engineText) {
  return QString::fromUtf8(engineText.data(), static_cast<qsizetype>(engineText.size()));
}

std::string FromQString(const QString& text) { return text.toStdString(); }

QString ToQPath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

std::filesystem::path FromQPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

#include "utils/zQtText.h"

#include <QFile>
#include <QList>

#include "utils/zEncoding.h"

QString ToQString(std::string_view engineText) {
  QString out;
  out.reserve(static_cast<qsizetype>(engineText.size()));
  for (char c : engineText) {
    char32_t cp = Cp1252ToUnicode(static_cast<unsigned char>(c));
    out += QChar(static_cast<char16_t>(cp));  // all Windows-1252 code points lie in the BMP
  }
  return out;
}

std::string FromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (char32_t cp : text.toUcs4()) {
    int byte = UnicodeToCp1252(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

QString ToQPath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

std::filesystem::path FromQPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

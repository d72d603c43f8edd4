/*
 * Packs a dragged object's kind and identifier into private MIME data and unpacks them at the
 * drop.
 */
#include "ui/main/zToolWindowDrag.h"

#include <QMimeData>

QMimeData* NewObjectDragData(std::string_view kind, std::string_view identifier) {
  auto* data = new QMimeData;
  std::string text(kind);
  text += '\t';
  text += identifier;
  data->setData(kObjectDragMimeType, QByteArray::fromStdString(text));
  return data;
}

bool ReadObjectDragData(const QMimeData* data, std::string& kind, std::string& identifier) {
  if (data == nullptr || !data->hasFormat(kObjectDragMimeType)) return false;
  const std::string text = data->data(kObjectDragMimeType).toStdString();
  // The first tab splits the text, so an identifier may hold tabs but a kind may not.
  const std::size_t tab = text.find('\t');
  if (tab == std::string::npos) return false;
  kind = text.substr(0, tab);
  identifier = text.substr(tab + 1);
  return true;
}

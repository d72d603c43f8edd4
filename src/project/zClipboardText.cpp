#include "project/zClipboardText.h"

#include <algorithm>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"

namespace {

void AddObjectOnce(std::vector<TVELNamedObject*>& objects, TVELNamedObject* object) {
  if (object != nullptr && std::find(objects.begin(), objects.end(), object) == objects.end())
    objects.push_back(object);
}

}  // namespace

std::vector<TVELNamedObject*> ObjectsToCopy(const TVELDiagram& diagram, const TDGObject* clicked) {
  std::vector<TVELNamedObject*> objects;
  if (clicked != nullptr) {
    AddObjectOnce(objects, clicked->ModelObject);
    return objects;
  }
  const TDGSelection& selection = diagram.Selection();
  for (int i = 0; i < diagram.ControlCount(); ++i)
    if (selection.Contains(diagram.GetControl(i))) AddObjectOnce(objects, diagram.GetControl(i)->ModelObject);
  for (int i = 0; i < diagram.ConnectorCount(); ++i) {
    const TDGConnector* connector = diagram.GetConnector(i);
    if (connector->FromControl != nullptr && connector->ToControl != nullptr &&
        selection.Contains(connector->FromControl) && selection.Contains(connector->ToControl))
      AddObjectOnce(objects, connector->ModelObject);
  }
  return objects;
}

std::string ComposeClipboardText(const std::vector<std::string>& lines) {
  std::string text(kClipboardHeader);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string ClipboardBody(std::string_view text) {
  if (text.substr(0, kClipboardHeader.size()) != kClipboardHeader) return {};
  const std::size_t first = text.find('<', kClipboardHeader.size());
  if (first == std::string_view::npos) return {};
  // Another program may have handed the text on with other line breaks.
  std::string body;
  body.reserve(text.size() - first + 2);
  std::string_view rest = text.substr(first);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '\r' || c == '\n') {
      body += "\r\n";
      if (c == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') ++i;
    } else {
      body += c;
    }
  }
  if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) body += "\r\n";
  return body;
}

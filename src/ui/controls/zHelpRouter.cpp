#include "ui/controls/zHelpRouter.h"

#include <QDesktopServices>
#include <QUrl>

#include <string>
#include <system_error>

#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace fs = std::filesystem;

namespace {

// Topics come from the windows; a name with anything but letters, digits,
// "_" and "-" could reach outside the folder, so it opens the index.
bool IsPlainTopic(std::string_view topic) {
  if (topic.empty()) return false;
  for (const char c : topic) {
    const auto u = static_cast<unsigned char>(c);
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || c == '-'))
      return false;
  }
  return true;
}

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The page named after the topic, its letter case aside, or empty.
fs::path TopicPage(const fs::path& folder, std::string_view topic) {
  const std::string name = std::string(topic) + ".html";
  const fs::path exact = folder / ToSystemPath(name);
  if (IsFile(exact)) return exact;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (SameText(PathForMessage(it->path().filename()), name) && IsFile(it->path())) return it->path();
  return {};
}

}  // namespace

fs::path THelpRouter::HelpFolder() { return AppContext().DataRoot() / "help/"; }

fs::path THelpRouter::PageOf(std::string_view topic) {
  const fs::path folder = HelpFolder();
  const fs::path index = folder / "index.html";
  if (!IsFile(index)) return {};
  if (IsPlainTopic(topic))
    if (fs::path page = TopicPage(folder, topic); !page.empty()) return page;
  return index;
}

void THelpRouter::ShowTopic(std::string_view topic) {
  const fs::path page = PageOf(topic);
  if (page.empty()) {
    ShowError(Fmt("The help is not installed: \"%s\" was not found.", PathForMessage(HelpFolder() / "index.html")));
    return;
  }
  const bool opened = AppContext().ShellOpener ? AppContext().ShellOpener(page, page.parent_path())
                                               : QDesktopServices::openUrl(QUrl::fromLocalFile(ToQPath(page)));
  if (!opened)
    ShowError(Fmt("The help page \"%s\" could not be opened: no program to show HTML pages was found.",
                  PathForMessage(page)));
}

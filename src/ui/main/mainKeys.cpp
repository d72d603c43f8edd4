// The keys a Linux desktop user expects on the main window's commands, and
// the tool bar buttons' icons: the desktop theme's where it has one, the
// program's own otherwise, with the caption as the button's tooltip.
#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"

namespace {

struct TStandardKeyItem {
  const char* Path;
  QKeySequence::StandardKey Key;
  // Only while a diagram has the keys: the object browser, a panel's line
  // edit or a grid keeps its own Copy, Paste, Delete and Select all.
  bool DiagramOnly;
};
constexpr TStandardKeyItem kStandardKeys[] = {
    {"&File/&New project...", QKeySequence::New, false},
    {"&File/&Open project...", QKeySequence::Open, false},
    {"&File/&Save project", QKeySequence::Save, false},
    {"&File/Save project &as...", QKeySequence::SaveAs, false},
    {"&File/&Print...", QKeySequence::Print, false},
    {"&File/&Close project", QKeySequence::Close, false},
    {"&File/E&xit", QKeySequence::Quit, false},
    {"&Edit/Undo", QKeySequence::Undo, false},
    {"&Edit/Cu&t", QKeySequence::Cut, true},
    {"&Edit/&Copy", QKeySequence::Copy, true},
    {"&Edit/&Paste", QKeySequence::Paste, true},
    {"&Edit/&Delete", QKeySequence::Delete, true},
    {"&Edit/Select &all", QKeySequence::SelectAll, true},
    {"&Edit/S&earch", QKeySequence::Find, false},
    {"&View/Zoom in", QKeySequence::ZoomIn, false},
    {"&View/Zoom out", QKeySequence::ZoomOut, false},
    {"&Help/Help index...", QKeySequence::HelpContents, false},
};

struct TButtonIcon {
  const char* Name;
  // The freedesktop icon naming standard's name; none for the
  // program's own tools.
  const char* ThemeName;
  const char* OwnIcon;
};
constexpr TButtonIcon kButtonIcons[] = {
    {"sbNewProject", "document-new", "document-new"},
    {"sbOpen", "document-open", "document-open"},
    {"sbSave", "document-save", "document-save"},
    {"sbPrint", "document-print", "document-print"},
    {"sbExportAsImage", "image-x-generic", "image-x-generic"},
    {"sbCopy", "edit-copy", "edit-copy"},
    {"sbPaste", "edit-paste", "edit-paste"},
    {"sbDelete", "edit-delete", "edit-delete"},
    {"sbSearch", "edit-find", "edit-find"},
    {"sbAlign", nullptr, "align"},
    {"sbZoomIn", "zoom-in", "zoom-in"},
    {"sbZoomOut", "zoom-out", "zoom-out"},
    {"sbZoomTo100", "zoom-original", "zoom-original"},
    {"sbFitToView", "zoom-fit-best", "zoom-fit-best"},
    {"sbGenerateDatabase", nullptr, "generate-database"},
    {"sbCheckModel", nullptr, "check-model"},
    {"sbHelp", "help-contents", "help-contents"},
    {"sbToolPointer", nullptr, "tool-pointer"},
    {"sbToolHighlight", nullptr, "tool-highlight"},
    {"sbToolHand", nullptr, "tool-hand"},
    {"sbToolEntity", nullptr, "tool-entity"},
    {"sbToolIdentifyingRelationship", nullptr, "tool-identifying"},
    {"sbToolNonIdentifyingRelationship", nullptr, "tool-nonidentifying"},
    {"sbToolManyToManyRelationship", nullptr, "tool-manytomany"},
    {"sbToolSubcategory", nullptr, "tool-subcategory"},
    {"sbToolTextArea", nullptr, "tool-textarea"},
    {"sbGroupbox", nullptr, "tool-groupbox"},
};

QIcon ButtonIcon(const TButtonIcon& button) {
  const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(button.OwnIcon)));
  if (button.ThemeName == nullptr) return own;
  return QIcon::fromTheme(QLatin1String(button.ThemeName), own);
}

}  // namespace

void TFormMain::CreateCutItem() {
  // Copy, then Delete with its question: enabled when both are.
  QAction* copy = MenuItem("&Edit/&Copy");
  QAction* remove = MenuItem("&Edit/&Delete");
  if (copy == nullptr || remove == nullptr) return;
  auto* cut = new QAction("Cu&t", copy->parent());
  cut->setObjectName("mnuCut");
  MenuItem("&Edit")->menu()->insertAction(copy, cut);
  const auto follow = [copy, remove, cut] { cut->setEnabled(copy->isEnabled() && remove->isEnabled()); };
  connect(copy, &QAction::changed, cut, GuardedSlot(follow));
  connect(remove, &QAction::changed, cut, GuardedSlot(follow));
  follow();
  connect(cut, &QAction::triggered, this, GuardedSlot([copy, remove] {
            copy->trigger();
            remove->trigger();
          }));
}

void TFormMain::ApplyKeysAndIcons() {
  CreateCutItem();
  for (const TStandardKeyItem& entry : kStandardKeys) {
    QAction* item = MenuItem(entry.Path);
    if (item == nullptr) continue;
    item->setShortcuts(entry.Key);
    if (entry.DiagramOnly) {
      item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      DiagramPages->addAction(item);
    }
  }
  // The view menu's own keys where the standard one is missing on this
  // desktop: Ctrl+= is the key beside Ctrl+- on most layouts.
  if (QAction* zoomIn = MenuItem("&View/Zoom in"); zoomIn != nullptr)
    zoomIn->setShortcuts(QList<QKeySequence>(zoomIn->shortcuts()) << QKeySequence(Qt::CTRL | Qt::Key_Equal));

  // Enter on a diagram opens the selected object's editor.
  auto* open = new QAction("Open the selected object's editor", DiagramPages);
  open->setObjectName("actDiagramEnter");
  open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  open->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  DiagramPages->addAction(open);
  connect(open, &QAction::triggered, this, GuardedSlot([this] {
            if (QAction* properties = MenuItem("&Diagram/Object properties..."); properties != nullptr)
              properties->trigger();
          }));

  for (const TButtonIcon& button : kButtonIcons) {
    auto* action = findChild<QAction*>(QLatin1String(button.Name));
    if (action == nullptr) continue;
    action->setIcon(ButtonIcon(button));
    // The caption is the tooltip, with the key where the command has one.
    QString tip = action->text();
    if (!action->shortcut().isEmpty())
      tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    action->setToolTip(tip);
  }
  for (QToolBar* bar : ToolBars) {
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(22, 22));
  }
}

QSize InitialMainWindowSize(const QSize& available) {
  // Most of a large screen, never less than the windows were laid out for
  // nor more than the screen holds.
  const int width = std::min(available.width(), std::max(1000, available.width() * 4 / 5));
  const int height = std::min(available.height(), std::max(700, available.height() * 4 / 5));
  return {width, height};
}

void TFormMain::ApplyInitialSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(1000, 700);
    return;
  }
  resize(InitialMainWindowSize(screen->availableGeometry().size()));
}

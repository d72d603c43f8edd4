#pragma once
// The program's help: plain HTML pages in the folder "help" below the data
// root (beside the program once installed), one page per topic the windows
// open, named after the topic, and "index.html", the table of contents.
#include <filesystem>
#include <string_view>

class THelpRouter {
public:
  // The help folder, with a trailing "/".
  static std::filesystem::path HelpFolder();
  // The topic's page; the index for an empty topic, one without its page,
  // or one that is no plain name. Empty when the help folder or its index
  // is missing.
  static std::filesystem::path PageOf(std::string_view topic);
  // Opens the topic's page (through the context's ShellOpener when set,
  // else the desktop's browser). A missing help folder is one message that
  // names where it was looked for.
  static void ShowTopic(std::string_view topic);
};

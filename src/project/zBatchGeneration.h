#pragma once
// The "-generate" command line without a window, and what follows every
// project load for the main window and this mode alike.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/zNamedObject.h"

class TVELProject;

// Exit statuses of a batch run.
inline constexpr int kBatchSucceeded = 0;
// The project did not open, its model check failed, the generator logged
// errors, or a script or the project could not be written.
inline constexpr int kBatchFailed = 1;
inline constexpr int kBatchCommandLineError = 2;

// After a project file was read: the attribute packages synchronised with the
// model (askDeleteLinked decides about attributes whose package or item has
// gone) and the model validated for its target; messages to onMessage, one
// of them for each change the load and these steps made (zOpenRepairs.h).
void PrepareOpenedProject(TVELProject& project, const TVELMessageEvent& onMessage,
                          const std::function<bool()>& askDeleteLinked);

// A model message as one line: "<kind>: <object>: <text>".
std::string MessageLine(TVELMessageKind kind, const std::string& text, const TVELNamedObject* object);

// The arguments after the program's name, holding "-generate". Messages go to
// stderr, nothing waits for an answer (every question is answered No), and
// the exit status is returned. The options are read first and written at the
// end as the window's close writes them; the command line runs whatever the
// first-run flag says, and leaves it as it was.
int RunBatchCommandLine(const std::vector<std::string>& arguments);

#pragma once
// What the main window says and does while a project file opens: the texts
// of its boxes, and the steps after an older file was converted. Kept apart
// from the window so that the steps run on a project alone.
#include <filesystem>
#include <functional>
#include <string>

class TVELNamedObject;
class TVELProject;

inline constexpr const char* kNewerVersionWarning =
    "Warning: The project you're trying to open was created with a newer version of Varlo. Varlo will try to open "
    "the project.";
inline constexpr const char* kConversionCancelled = "User pressed cancel. Project not opened or converted.";
inline constexpr const char* kConvertedInfo = "File converted succesfully.";

// The box before the target of a version-2 file is asked; it names the
// backup the conversion has written.
std::string Version2ConversionText(const std::filesystem::path& file, const std::filesystem::path& backup);

// "Opening project..  <n>%".
std::string OpeningProgressText(int percent);

// The steps after a converted file was read, by the format it had: for "20"
// the intersection entities placed between their two entities, the notes the
// converter left handed to warning and cleared, three boxes through info and
// the old display style; below 60 the gradient; last the closing box.
void FinishConversion(TVELProject& project, const std::string& fileFormat,
                      const std::function<void(TVELNamedObject* object, const std::string& text)>& warning,
                      const std::function<void(const std::string& text)>& info);

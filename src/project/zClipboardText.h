#pragma once
// The text model objects travel in through the clipboard: a fixed header
// that marks it as this program's own, then the project-file elements of the
// objects and of their shapes on one diagram.
#include <string>
#include <string_view>
#include <vector>

class TDGObject;
class TVELDiagram;
class TVELNamedObject;
class TVELProject;

// Exactly these 38 characters open every clipboard text of the program; the
// number is the file format version of the elements that follow.
inline constexpr std::string_view kClipboardHeader = "***VARLO CLIPBOARD FORMATVERSION:60***";

// The objects a copy takes: the clicked shape's object, or the objects of the
// diagram's selected boxes and of every connector whose two ends are among
// them (a line to a box left out is not copied), in diagram order.
std::vector<TVELNamedObject*> ObjectsToCopy(const TVELDiagram& diagram, const TDGObject* clicked);

// The header, then each line ended by CR LF.
std::string ComposeClipboardText(const std::vector<std::string>& lines);

// The body of a clipboard text that begins with the header (compared with
// regard to case): from its first "<" to its end, every line ended by CR LF.
// Empty for any other text, and for the header alone.
std::string ClipboardBody(std::string_view text);

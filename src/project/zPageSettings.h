#pragma once
// The paper of a project's diagrams as "Page setup..." shows and stores it:
// orientation, paper size and custom size, kept as texts in the project's
// display preferences and pushed into every diagram. Not recorded for undo.
#include <string>

class TVELSettingsList;
class TVELProject;

struct TVELPageSettings {
  bool Landscape = false;
  // Index of the paper size table (kPaperSizeCount entries).
  int PaperSize = 4;
  // As the edits hold them; stored as typed.
  std::string CustomWidth;
  std::string CustomHeight;
};

// Custom sizes read as whole numbers (1 when not a number), raised to 100.
TVELPageSettings ReadPageSettings(const TVELSettingsList& preferences);
// With the custom size chosen, raises for a width or height below 100.
void CheckPageSettings(const TVELPageSettings& settings);
// Checks, writes the four keys and applies them to every diagram.
void WritePageSettings(TVELProject& project, const TVELPageSettings& settings);

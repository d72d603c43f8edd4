#pragma once
// Writes the selected differences of a comparison as one HTML page, kind by
// kind, each with its lines in two coloured columns. The page is UTF-8 and
// declares it; every text from the model or the settings is escaped, so only
// the page's own markup (line wraps, blanks and the marks of changed words)
// is markup.
#include <string>

#include "compare/zDifferences.h"
#include "elements/zSettingsList.h"

// Keys of the settings: FILENAME (the page file, engine text), TITLE,
// TEXTAFTERTITLE (one line of HTML, written as given), LEFT and RIGHT (the
// column headings).
// The file is replaced atomically: a failure raises and leaves a former file whole.
void ExportDifferencesToHtml(const TVELDifferences& differences, const TVELSettingsList& settings);

// The page, one entry per line (engine text), as the export writes it.
TStringList DifferencesHtmlLines(const TVELDifferences& differences, const TVELSettingsList& settings);
// One line text of a detail item prepared for its cell: wrapped after 60
// visible characters, escaped, blanks as "&nbsp;", "<BOLD>" marks in red.
std::string DifferenceLineToHtml(std::string_view text);

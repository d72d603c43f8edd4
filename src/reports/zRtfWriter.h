#pragma once
// RTF of a rich-text document as Qt's HTML reader built it: the frames,
// tables, blocks and fragments with their character and picture formats,
// on the page of the set-up. The result is 7-bit ASCII: everything beyond
// ASCII as \uN? (UTF-16 units).
// Pictures are the document's image resources, written as PNG.
#include <string>

#include "reports/zReportConvert.h"

class QTextDocument;

std::string WriteRtf(const QTextDocument& document, const TVELReportPageSetup& setup);

#pragma once
// The page families of a report, in the order the pages are written and the
// menu lists them: which settings switch a family's pages on, name their
// files and captions, and which property selections fill their tables.
#include <vector>

#include "elements/zObjectTypes.h"
#include "reports/zReportLists.h"

struct TVELReportKindPages {
  TVELObjectType Type;
  // "INCLUDETABLES" for the columns too.
  const char* IncludeKey;
  // The pages of tables and columns test the include setting themselves; the
  // others rely on an excluded kind having no objects.
  bool PagesNeedInclude;
  const char* ListFlag;
  const char* DetailsFlag;
  const char* MenuCaption;
  const char* ListCaption;
  const char* DetailsCaption;
  const char* ListFile;
  const char* DetailsFile;
  int ListKind;
  int DetailsKind;
  // The heading word of a details section: a fixed word, or (when null) the
  // value of HeadingKey; one of the two is always set. Sequences take the
  // target's label, this word when the target has none.
  const char* HeadingWord;
  const char* HeadingKey;
  // The word of the progress texts; null: the value of HeadingKey.
  const char* ProgressWord;
  TVELReportObjectSelection ObjectSelection;
};

const std::vector<TVELReportKindPages>& ReportKindPages();
// None for a type without pages of its own.
const TVELReportKindPages* FindKindPages(TVELObjectType type);

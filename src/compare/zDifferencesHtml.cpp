/*
 * Builds an HTML page from the selected differences and saves it. The page is put together as a
 * list of lines: the head with its titles, then one section per object kind, in it one block per
 * difference, and in the block one table row per detail item. Each line text passes through
 * DifferenceLineToHtml, which cuts it at blanks, escapes the pieces, turns change marks into
 * coloured spans and wraps long lines. Colours follow the status of the single item, not that of
 * the whole difference.
 */
#include "compare/zDifferencesHtml.h"

#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zStringUtils.h"

namespace {

const char* const kBoldOpen = "<BOLD>";
const char* const kBoldClose = "</BOLD>";
const char* const kMarkOpen = "<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">";
const char* const kMarkClose = "</SPAN></FONT>";
constexpr std::size_t kWrapWidth = 60;

// Text of the page: the markup characters as entities (quotes too, which
// reads the same in a cell).
std::string EscapeHtml(std::string_view text) { return EscapeXML(text); }

// The piece escaped, its change marks (any letter case) turned into the red span.
std::string PieceToHtml(std::string_view piece) {
  std::string out;
  std::size_t at = 0;
  while (at < piece.size()) {
    // Positions from the search count from 1 and 0 means not found, hence the + 1 here and the - 1
    // below. For "a<BOLD>b</BOLD>" the first round finds open = 2, writes "a" and the opening span
    // and goes on at 7; the second finds close = 9, writes "b" and the closing span and ends at
    // 15.
    const std::size_t open = FindTextFrom(kBoldOpen, piece, static_cast<long long>(at) + 1);
    const std::size_t close = FindTextFrom(kBoldClose, piece, static_cast<long long>(at) + 1);
    std::size_t next = std::string_view::npos;
    std::string_view mark;
    if (open != 0 && (close == 0 || open < close)) {
      next = open - 1;
      mark = kBoldOpen;
    } else if (close != 0) {
      next = close - 1;
      mark = kBoldClose;
    }
    if (next == std::string_view::npos) {
      out += EscapeHtml(piece.substr(at));
      break;
    }
    // Text is escaped between the marks, after they are found. Escaping the whole piece first
    // would turn their angle brackets into entities, and the search would no longer see them.
    out += EscapeHtml(piece.substr(at, next - at));
    out += mark == kBoldOpen ? kMarkOpen : kMarkClose;
    at = next + mark.size();
  }
  return out;
}

// The text without its change marks: what the reader sees of it.
std::string VisibleText(std::string_view text) {
  return ReplaceAllIgnoringCase(ReplaceAllIgnoringCase(text, kBoldOpen, ""), kBoldClose, "");
}

struct TColours {
  const char* leftBack;
  const char* leftText;
  const char* rightBack;
  const char* rightText;
};

// An item on one side gets colour in that column alone, and the opposite cell stays white.
// Unchanged and None share the grey of the default case.
TColours ColoursOf(TVELDifferenceStatus status) {
  switch (status) {
    case TVELDifferenceStatus::Changed: return {"#DBF1F3", "#000080", "#DBF1F3", "#000080"};
    case TVELDifferenceStatus::LeftOnly: return {"#D7FDAC", "#008000", "#FFFFFF", "#000000"};
    case TVELDifferenceStatus::RightOnly: return {"#FFFFFF", "#000000", "#D7FDAC", "#008000"};
    default: return {"#EEEEEE", "#000000", "#EEEEEE", "#000000"};
  }
}

void AddBlock(TStringList& lines, const TVELDifference& difference) {
  lines.push_back("<TR>");
  lines.push_back(
      "<TD COLSPAN=2 BGCOLOR=\"#666666\"><FONT FACE=\"courier\" size=\"2\" color=\"#FFFFFF\"><H3>");
  std::string heading;
  // The heading shows both names when both sides have the object, otherwise the one that exists.
  if (!difference.LeftName.empty() && !difference.RightName.empty())
    heading = difference.LeftName + " - " + difference.RightName;
  else
    heading = !difference.LeftName.empty() ? difference.LeftName : difference.RightName;
  lines.push_back(EscapeHtml(heading));
  lines.push_back("</H3></FONT></TD></TR>");
  for (const TVELDiffDetailsItem& item : difference.Details) {
    const TColours colours = ColoursOf(item.Status);
    lines.push_back("<TR>");
    lines.push_back(std::string("<TD BGCOLOR=") + colours.leftBack + "><FONT FACE=\"courier\" size=\"2\" COLOR=" +
                    colours.leftText + ">");
    lines.push_back(DifferenceLineToHtml(item.LeftString));
    lines.push_back("</FONT></TD>");
    lines.push_back(std::string("<TD BGCOLOR=") + colours.rightBack + "><FONT FACE=\"courier\" size=\"2\" COLOR=" +
                    colours.rightText + ">");
    lines.push_back(DifferenceLineToHtml(item.RightString));
    lines.push_back("</FONT></TD>");
    lines.push_back("</TR>");
  }
  lines.push_back("");
}

}  // namespace

std::string DifferenceLineToHtml(std::string_view text) {
  if (text.empty()) return "&nbsp;";
  TStringList pieces;
  // The marks contain no blank, so splitting cannot cut one in two. A marked phrase may spread
  // over several pieces, its opening mark in one and its closing mark in another; each piece
  // converts what it holds, and the spans still join up in the output.
  SplitString(text, pieces, " ");
  // Pieces and the page's own line breaks; a blank follows every piece
  // only when the line is wrapped.
  // The width counts characters: a line in any script wraps where one of
  // Latin letters of the same length would.
  const bool wrap = Utf8Length(TrimView(VisibleText(text))) > kWrapWidth;
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    out += PieceToHtml(pieces[i]);
    if (!wrap) {
      if (i + 1 < pieces.size()) out += "&nbsp;";
      continue;
    }
    out += "&nbsp;";
    count += Utf8Length(pieces[i]) + 1;
    // The break comes after the piece that passes the width, and a piece is not cut. Unmarked
    // words of nine letters count ten each with their blank: six give 60 and stay, the seventh
    // gives 70 and ends the line.
    if (count > kWrapWidth) {
      out += "<BR>";
      count = 0;
    }
  }
  return out.empty() ? "&nbsp;" : out;
}

TStringList DifferencesHtmlLines(const TVELDifferences& differences, const TVELSettingsList& settings) {
  const std::string title = EscapeHtml(settings.GetValue("TITLE"));
  TStringList lines = {
      "<html><head><meta charset=\"utf-8\"><title>" + title + "</title>",
      "<body bgcolor=\"#ffffff\">",
      "<FONT FACE=\"verdana\" size=\"2\" COLOR=#333333>",
      "<H1>" + title + "</H1>",
      settings.GetValue("TEXTAFTERTITLE"),
      "<BR><BR>",
      "<TABLE border=0 CELLSPACING=1 CELLPADDING=1 bgcolor=\"#ffffff\"> ",
      "<TR>",
      "<TD>",
      "<B>" + EscapeHtml(settings.GetValue("LEFT")) + "</B>",
      "</TD>",
      "<TD>",
      "<B>" + EscapeHtml(settings.GetValue("RIGHT")) + "</B>",
      "</TD>",
      "</TR>",
  };
  static const struct {
    TVELObjectType type;
    const char* anchor;
    const char* title;
  } sections[] = {
      {TVELObjectType::Entity, "tables", "Tables"},         {TVELObjectType::View, "views", "Views"},
      {TVELObjectType::Procedure, "procedures", "Procedures"}, {TVELObjectType::Sequence, "sequences", "Sequences"},
      {TVELObjectType::Domain, "domains", "Domains"},       {TVELObjectType::Rule, "rules", "Rules"},
  };
  for (const auto& section : sections) {
    TVELObjectRefs blocks;
    // Each call appends to the same list, so a section shows its Changed objects first, then Left
    // only, then Right only, in list order within each. Unchanged is not asked for, so a ticked
    // unchanged object does not appear.
    for (TVELDifferenceStatus status :
         {TVELDifferenceStatus::Changed, TVELDifferenceStatus::LeftOnly, TVELDifferenceStatus::RightOnly})
      CollectSelectedDifferences(differences, blocks, section.type, status);
    // A kind without blocks gets no section heading either.
    if (blocks.Count() == 0) continue;
    lines.push_back(std::string("<TR><TD colspan=2 BGCOLOR=\"#FFFFFF\"><FONT size=\"4\"><BR><H2><A NAME=\"") +
                    section.anchor + "\">" + section.title + "</A></H2></FONT></TD></TR>");
    for (const TVELDifference* block : blocks.Items<TVELDifference>()) AddBlock(lines, *block);
  }
  for (const char* line : {"</TABLE>", "</FONT>", "</BODY>", "</HTML>"}) lines.push_back(line);
  return lines;
}

void ExportDifferencesToHtml(const TVELDifferences& differences, const TVELSettingsList& settings) {
  // The whole page is built in memory before the file is written.
  const TStringList lines = DifferencesHtmlLines(differences, settings);
  SaveTextToFile(std::string(JoinLines(lines, false)), ToSystemPath(settings.GetValue("FILENAME")));
}

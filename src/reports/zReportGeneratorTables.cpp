// The building blocks of report pages: headings, tables of objects and of
// one object's properties, their cells, and the text shown for a property.
#include <cfenv>
#include <cmath>

#include "elements/zXMLUtils.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zNamedObjectsList.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "reports/zReportGenerator.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zNumberText.h"

using namespace ReportKeys;

namespace {

// The order is a contract with InlineStyle, which reads the entries by position: background,
// colour, size, weight, style, decoration. The seventh, the font family, is passed to InFont
// instead. The two arrays below follow the same order.
const char* const kObjectHeadingStyle[7] = {"CSSOBJECTNAMEBACKGROUND", "CSSOBJECTNAMECOLOR",
                                            "CSSOBJECTNAMEFONTSIZE",   "CSSOBJECTNAMEFONTWEIGHT",
                                            "CSSOBJECTNAMEFONTSTYLE",  "CSSOBJECTNAMEFONTDECORATION",
                                            "CSSOBJECTNAMEFONTFAMILY"};
const char* const kCaptionCellStyle[7] = {"CSSFIELDNAMEBACKGROUND", "CSSFIELDNAMECOLOR",
                                          "CSSFIELDNAMEFONTSIZE",   "CSSFIELDNAMEFONTWEIGHT",
                                          "CSSFIELDNAMEFONTSTYLE",  "CSSFIELDNAMEFONTDECORATION",
                                          "CSSFIELDNAMEFONTFAMILY"};
const char* const kValueCellStyle[7] = {"CSSFIELDDATABACKGROUND", "CSSFIELDDATACOLOR",
                                        "CSSFIELDDATAFONTSIZE",   "CSSFIELDDATAFONTWEIGHT",
                                        "CSSFIELDDATAFONTSTYLE",  "CSSFIELDDATAFONTDECORATION",
                                        "CSSFIELDDATAFONTFAMILY"};

// The characters of cell markup as a reader sees them: an entity or a "<BR>"
// is one character, and so are the bytes of one UTF-8 sequence, so a break
// put between two of them never splits a letter.
std::vector<std::string_view> CellCharacters(std::string_view text) {
  // The views point into the given text, so that text must outlive the result and stay unchanged
  // while it is used.
  std::vector<std::string_view> units;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    // Length of one UTF-8 character, the default unit. The branches below widen it when a longer
    // piece of markup starts here.
    std::size_t length = NextChar(text, i, cp);
    if (text[i] == '&') {
      std::size_t end = i + 1;
      // Accepts up to ten letters, digits or "#" after the ampersand, so a stray "&" does not make
      // the scan run through the rest of the text.
      while (end < text.size() && end - i <= 10 && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '#'))
        ++end;
      // Counts as an entity only with a closing semicolon and at least one character between. In
      // "&amp;" the scan stops at offset 4 and the unit is 5 bytes long; a lone "&" or "&;" leaves
      // the ampersand as a unit of its own.
      if (end < text.size() && text[end] == ';' && end > i + 1) length = end - i + 1;
    } else if (text[i] == '<' && SameText(text.substr(i, 4), "<BR>")) {
      length = 4;
    }
    units.push_back(text.substr(i, length));
    i += length;
  }
  return units;
}

}  // namespace

// Creates the filler on first use and keeps it until the dictionary's settings are a different
// object. Callers must expect null when there is no dictionary or it has no settings. The
// generator owns the result, and a pointer kept from earlier dangles once the filler is replaced.
TVELTemplateFiller* TVELReportGenerator::Filler() const {
  TVELDatabaseSettings* settings = DataDictionary != nullptr ? DataDictionary->DatabaseSettings.get() : nullptr;
  if (settings == nullptr) return nullptr;
  if (!filler_ || filler_->Settings != settings)
    // A comment beginning with "*" is text to show, not a switched-off template.
    filler_ = std::make_unique<TVELTemplateFiller>(settings, false);
  return filler_.get();
}

// Reads keys 0 to 5 and leaves out the font family, which callers set through InFont. The values
// are escaped because the result goes inside a quoted style attribute.
std::string TVELReportGenerator::InlineStyle(const char* const (&keys)[7]) const {
  return " background-color: " + EscapeXML(Setting(keys[0])) + ";" + " color: " + EscapeXML(Setting(keys[1])) + ";" +
         " font-size: " + EscapeXML(Setting(keys[2])) + ";" + " font-weight: " + EscapeXML(Setting(keys[3])) + ";" +
         " font-style: " + EscapeXML(Setting(keys[4])) + ";" + " font-decoration: " + EscapeXML(Setting(keys[5]));
}

// Inserts the markup unchanged, so the caller must have escaped any plain text in it. Only the
// font name is escaped here.
std::string TVELReportGenerator::InFont(std::string_view familyKey, std::string_view markup) const {
  return "<font face=\"" + EscapeXML(Setting(familyKey)) + ", Arial\">" + std::string(markup) + "</font>";
}

// Takes plain text and escapes it. HTML output refers to the style sheet's ".objectname" rule,
// while other output carries the same settings inline, so a change of look has to work in both
// branches.
std::string TVELReportGenerator::WriteObjectHeading(std::string_view text) const {
  if (IsHtmlOutput()) return "<div class=\"objectname\">" + EscapeXML(text) + "</div>";
  return "<table width=\"85%\" border=0><tr><td width=\"100%\" style=\"" + InlineStyle(kObjectHeadingStyle) + "\">" +
         InFont(kObjectHeadingStyle[6], EscapeXML(text)) + "</td></tr></table>";
}

std::string TVELReportGenerator::WriteSubHeading(std::string_view text) {
  return "<div class=\"details\">" + EscapeXML(text) + "</div>";
}

// Returns just the opening tag; each caller has to finish the table with WriteTableEnd.
std::string TVELReportGenerator::WriteTableStart() const {
  return IsHtmlOutput() ? "<table width=\"100%\" border=0 class=\"detailstable\">"
                        : "<table width=\"85%\" border=0 class=\"detailstable\">";
}

// A width of zero or less leaves the attribute out. Otherwise 150 without percent gives width=
// "150", and 33 with percent gives width= "33%".
std::string TVELReportGenerator::WriteNameCell(std::string_view caption, int width, bool percent) const {
  std::string widthPart;
  if (width > 0) widthPart = " width= \"" + IntToStr(width) + (percent ? "%\"" : "\"");
  if (IsHtmlOutput()) return "<td valign=\"top\"" + widthPart + " class=\"fieldname\">" + EscapeXML(caption) + "</td>";
  return "<td valign=\"top\"" + widthPart + " style=\"" + InlineStyle(kCaptionCellStyle) + "\">" +
         InFont(kCaptionCellStyle[6], EscapeXML(caption)) + "</td>";
}

// Expects the value as finished markup and does not escape it, unlike the caption of
// WriteNameCell; the link is plain text and is escaped here. Pass prepare as false to keep the
// value exactly as given.
std::string TVELReportGenerator::WriteValueCell(std::string_view value, std::string_view link, bool prepare) const {
  const std::string text = prepare ? WrapCellText(value) : std::string(value);
  std::string cell;
  std::string shown = text;
  if (IsHtmlOutput()) {
    cell = "<td valign=\"top\" class=\"fielddata\">";
  } else {
    cell = "<td valign=\"top\" style=\"" + InlineStyle(kValueCellStyle) + "\">";
    // The font tag is added after wrapping. The other way round, its blanks and letters would be
    // taken for cell text and upset the length checks in WrapCellText.
    shown = InFont(kValueCellStyle[6], text);
  }
  if (!link.empty()) return cell + "<A HREF=\"" + EscapeXML(link) + "\">" + shown + "</A></td>";
  return cell + shown + "</td>";
}

// Turns relative weights into percentages of their sum, so they need not add up to 100. Captions
// beyond the end of the weights get no width, nor does a weight that rounds to zero.
std::string TVELReportGenerator::WriteHeaderRow(const TStringList& captions, const std::vector<int>& widths) const {
  long long total = 0;
  for (int width : widths) total += width;
  std::string cells;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    int percent = 0;
    // Without any width the cells share the row as the browser sees fit.
    if (total > 0 && i < widths.size()) {
      // The rounding mode belongs to the whole thread, so it is saved and put back. With weights 1
      // and 7 the shares are 12.5 and 87.5, which round to 12 and 88 and still add up to 100.
      const int previous = std::fegetround();
      std::fesetround(FE_TONEAREST);  // a half goes to the even neighbour
      percent = static_cast<int>(std::nearbyint(static_cast<double>(widths[i]) * 100.0 / static_cast<double>(total)));
      std::fesetround(previous);
    }
    cells += WriteNameCell(captions[i], percent, true);
  }
  return WriteRow(cells);
}

// A kind without a selection gives an empty text. One with a selection must also have a catalogue
// and widths, since both are read for each selected key.
std::string TVELReportGenerator::HeaderOfKind(int kind) const {
  const TStringList* selection = ReportLists.GetListSelection(kind);
  const TVELStringMappingList* catalogue = ReportLists.GetListCatalogue(kind);
  const TVELStringMappingList* widths = ReportLists.GetListWidths(kind);
  if (selection == nullptr) return {};
  TStringList captions;
  std::vector<int> weights;
  for (const std::string& key : *selection) {
    captions.push_back(catalogue->GetLeft(key));
    weights.push_back(StrToIntOrZero(widths->GetRight(key)));
  }
  return WriteHeaderRow(captions, weights);
}

// Lists one object per row, with the selected properties as columns. An empty list gives a
// sentence in place of the table, built from the lower-cased caption: "Tables" becomes "No tables
// available."
std::string TVELReportGenerator::WriteListTable(const TVELNamedObjectsBase& objects, int kind,
                                                std::string_view detailsFlagKey, std::string_view detailsFileKey,
                                                bool linkNames, bool linkOwners) const {
  if (objects.Count() == 0)
    return "No " + EscapeXML(LowerCase(GetKindCaption(TVELReportLists::GetListObjectType(kind)))) + " available.";
  const TStringList* selection = ReportLists.GetListSelection(kind);
  const bool html = IsHtmlOutput();
  std::string text = WriteTableStart();
  AppendLine(text, HeaderOfKind(kind));
  for (TVELNamedObject* object : objects) {
    if (object == nullptr) continue;
    std::string nameLink, ownerLink;
    // A name is linked only when the details it would lead to are included in the report;
    // otherwise the link would have no target. The address is the details file, "#" and the
    // object's name.
    if (html && linkNames && Flag(detailsFlagKey)) nameLink = Setting(detailsFileKey) + "#" + object->GetName();
    const TVELNamedObject* owner = object->Owner != nullptr ? object->Owner->AsNamedObject() : nullptr;
    if (html && linkOwners && owner != nullptr && Flag(INCLUDEDETAILSOFTABLES))
      ownerLink = Setting(FILEENTITYDETAILS) + "#" + owner->GetName();
    std::string cells;
    for (const std::string& key : *selection) {
      // Mixing strings with a literal makes this conditional produce a temporary, and the const
      // reference keeps it alive to the end of the loop body.
      const std::string& link = SameText(key, "objectname") ? nameLink : SameText(key, "ownername") ? ownerLink : "";
      cells += WriteValueCell(GetReportValue(*object, key), link, true);
    }
    AppendLine(text, WriteRow(cells));
  }
  AppendLine(text, WriteTableEnd());
  return text;
}

// Returns an empty text for an empty list, so the caller can tell that there is nothing to show.
// The list is not const because sorting reorders the caller's own list, and that order remains
// afterwards.
std::string TVELReportGenerator::WriteSubTable(TVELNamedObjectsBase& objects, int kind, bool linkNames) const {
  if (objects.Count() == 0) return {};
  const TStringList* selection = ReportLists.GetListSelection(kind);
  std::string text = WriteTableStart();
  AppendLine(text, HeaderOfKind(kind));
  // A table's columns keep the order the table gives them.
  if (Flag(SORTOBJECTS) && kind != rlkTableColumns) objects.SelectionSortByName();
  for (TVELNamedObject* object : objects) {
    if (object == nullptr) continue;
    std::string nameLink;
    if (IsHtmlOutput() && linkNames && Flag(INCLUDEDETAILSOFCOLUMNS))
      nameLink = Setting(FILEATTRIBUTEDETAILS) + "#" + object->GetName();
    std::string cells;
    for (const std::string& key : *selection)
      cells += WriteValueCell(GetReportValue(*object, key), SameText(key, "objectname") ? nameLink : "", true);
    AppendLine(text, WriteRow(cells));
  }
  AppendLine(text, WriteTableEnd());
  return text;
}

std::string TVELReportGenerator::WriteSettingsTable(const TVELSettingsList& settings) const {
  std::string text = WriteTableStart();
  for (int i = 0; i < settings.Count(); ++i) {
    // Escaping comes first; done after the replacements it would turn each inserted <BR> into
    // visible text. Line breaks are accepted both as real characters and as the written form
    // "#13#10".
    std::string value = EscapeXML(settings.Values()[i]);
    value = ReplaceAllIgnoringCase(value, "#13#10", "<BR>");
    value = ReplaceAllIgnoringCase(value, "\r\n", "<BR>");
    if (value.empty()) continue;
    AppendLine(text, WriteRow(WriteNameCell(settings.GetName(i), 150, false) + WriteValueCell(value, "", false)));
  }
  AppendLine(text, WriteTableEnd());
  return text;
}

// Writes one row per selected property, caption on the left and value on the right. A missing
// selection leaves a table without rows, and an empty linkKey means that no cell is linked.
std::string TVELReportGenerator::WriteDetailsTable(TVELNamedObject& object, int kind, std::string_view linkKey,
                                                   std::string_view link) const {
  const TStringList* selection = ReportLists.GetListSelection(kind);
  const TVELStringMappingList* catalogue = ReportLists.GetListCatalogue(kind);
  std::string text = WriteTableStart();
  if (selection != nullptr)
    for (const std::string& key : *selection) {
      const std::string& cellLink = !linkKey.empty() && SameText(key, linkKey) ? std::string(link) : std::string();
      AppendLine(text, WriteRow(WriteNameCell(catalogue->GetLeft(key), 200, false) +
                                WriteValueCell(GetReportValue(object, key), cellLink, true)));
    }
  AppendLine(text, WriteTableEnd());
  return text;
}

std::string TVELReportGenerator::WritePropertyTable(TVELNamedObject& object, int kind) const {
  const TStringList* selection = ReportLists.GetListSelection(kind);
  const TVELStringMappingList* catalogue = ReportLists.GetListCatalogue(kind);
  std::string text = WriteTableStart();
  if (selection != nullptr)
    for (const std::string& key : *selection) {
      const std::string caption = catalogue->GetLeft(key);
      // Unlike WriteDetailsTable, this table drops properties whose caption is empty instead of
      // showing a row without a name.
      if (caption.empty()) continue;
      AppendLine(text, WriteRow(WriteNameCell(caption, 200, false) +
                                WriteValueCell(GetReportValue(object, key), "", true)));
    }
  AppendLine(text, WriteTableEnd());
  return text;
}

// Returns markup ready for WriteValueCell. The order of steps is fixed: read the property, fill
// templates, adjust column values, escape, then add blanks and line breaks as markup.
std::string TVELReportGenerator::GetReportValue(TVELNamedObject& object, std::string_view key) const {
  std::string value = object.GetPropertyValue(key);
  TVELTemplateFiller* filler = Filler();
  auto* trigger = dynamic_cast<TVELTrigger*>(&object);
  auto* column = dynamic_cast<TVELAttribute*>(&object);
  const bool code = key == "code";
  // Without a filler the property keeps its raw text, template marks included.
  if (filler != nullptr) {
    if (trigger != nullptr && SameText(key, "objectname")) {
      value = filler->FillTrigger(*trigger, value);
    } else if (SameText(key, "comment") || SameText(key, "note")) {
      // The first matching type fills the text; an object of another type keeps its comment as it
      // is. Rules are filled only for "code", in the branch below.
      if (column != nullptr) value = filler->FillColumn(*column, value);
      else if (auto* table = dynamic_cast<TVELEntity*>(&object)) value = filler->FillTable(*table, value);
      else if (auto* constraint = dynamic_cast<TVELConstraint*>(&object)) value = filler->FillConstraint(*constraint, value);
      else if (auto* index = dynamic_cast<TVELIndex*>(&object)) value = filler->FillIndex(*index, value);
      else if (auto* view = dynamic_cast<TVELView*>(&object)) value = filler->FillView(*view, value);
      else if (auto* procedure = dynamic_cast<TVELProcedure*>(&object)) value = filler->FillProcedure(*procedure, value);
      else if (trigger != nullptr) value = filler->FillTrigger(*trigger, value);
    } else if (code) {
      if (auto* view = dynamic_cast<TVELView*>(&object)) value = filler->FillView(*view, value);
      else if (auto* procedure = dynamic_cast<TVELProcedure*>(&object)) value = filler->FillProcedure(*procedure, value);
      else if (trigger != nullptr) value = filler->FillTrigger(*trigger, value);
      else if (auto* rule = dynamic_cast<TVELRule*>(&object)) value = filler->FillRule(*rule, value);
    }
  }
  if (!code && column != nullptr) {
    if (key == "key") {
      // The parentheses go and the rest stays, so "(PK)" is shown as "PK".
      std::erase(value, '(');
      std::erase(value, ')');
    } else if (SameText(key, "datatype") && value.starts_with("@")) {
      // A type text that starts with "@" is replaced by the type name held in the column's data
      // type object, which must exist in that case.
      value = column->GetDataType()->DataType;
    }
  }

  // Escapes the filled text, so characters brought in by a template are covered too. The markup
  // added below must come later or it would be escaped as well.
  std::string text = EscapeXML(value);
  if (code && IsHtmlOutput()) {
    std::string lines;
    for (const std::string& line : SplitLines(text)) {
      // Browsers collapse runs of blanks, so the indentation of code is written as "&nbsp;", one
      // for each leading blank. Blanks further inside the line are left alone.
      std::size_t blanks = 0;
      while (blanks < line.size() && line[blanks] == ' ') ++blanks;
      for (std::size_t i = 0; i < blanks; ++i) lines += "&nbsp;";
      // The second argument is a start position, not a count: this appends the line from its first
      // non-blank character on.
      lines.append(line, blanks);
      lines += "\r\n";
    }
    text = std::move(lines);
  }
  return ReplaceAllIgnoringCase(text, "\r\n", "<BR>");
}

std::string TVELReportGenerator::WrapCellText(std::string_view text) const {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    // Gives the browser or word processor a place to break after each comma: "a,b" becomes "a, b",
    // while "a, b" stays the same. A comma at the very end gets a blank too.
    if (text[i] == ',' && (i + 1 >= text.size() || text[i + 1] != ' ')) result += ' ';
  }
  if (IsHtmlOutput()) return result;

  const bool blank = result.find(' ') != std::string::npos;
  const bool underscore = result.find('_') != std::string::npos;
  // Lengths are counted in visible characters, so "&amp;" counts as one and not as five. The views
  // refer to result, which must not change from here on.
  const std::vector<std::string_view> characters = CellCharacters(result);
  if (underscore && !blank && characters.size() > 30) {
    // One blank in the middle lets a word processor break a long identifier.
    TStringList parts;
    SplitString(result, parts, "_");
    std::string joined = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
      // The blank goes before the middle underscore: four parts give "AA_BB _CC_DD", and three
      // give "AA _BB_CC".
      if (i == parts.size() / 2) joined += ' ';
      joined += "_" + parts[i];
    }
    return joined;
  }
  // The limit is higher than the piece length of 30, so texts of 31 to 34 characters stay whole.
  // One of 35 is broken into 30 and 5.
  if (!underscore && !blank && characters.size() > 34) {
    std::string pieces;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (i > 0 && i % 30 == 0) pieces += "<BR>";
      pieces += characters[i];
    }
    return pieces;
  }
  return result;
}

// Returns the caption unescaped, so callers must escape it for a page. A type without a case here
// gets an empty caption, so a new kind of object needs its own line.
std::string TVELReportGenerator::GetKindCaption(TVELObjectType type) const {
  switch (type) {
    case TVELObjectType::Entity: return Setting(CAPTIONENTITIES);
    case TVELObjectType::Relationship: return Setting(CAPTIONRELATIONSHIPS);
    case TVELObjectType::Domain: return Setting(CAPTIONDOMAINS);
    case TVELObjectType::Trigger: return Setting(CAPTIONTRIGGERS);
    case TVELObjectType::Sequence: return Setting(CAPTIONSEQUENCES);
    case TVELObjectType::Index: return Setting(CAPTIONINDEXES);
    case TVELObjectType::Attribute: return Setting(CAPTIONATTRIBUTES);
    case TVELObjectType::Procedure: return Setting(CAPTIONPROCEDURES);
    case TVELObjectType::View: return Setting(CAPTIONVIEWS);
    case TVELObjectType::Constraint: return Setting(CAPTIONCONSTRAINTS);
    case TVELObjectType::Rule: return Setting(CAPTIONRULES);
    default: return {};
  }
}

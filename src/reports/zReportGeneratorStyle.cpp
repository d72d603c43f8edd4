/*
 * Builds the CSS style sheet of a report from one table of declarations, and fills the document
 * settings with that table's defaults. The same rows serve both directions: ApplyStyleDefaults
 * writes each row's default under its key, and StyleSheetLines later reads the value back through
 * Setting under the same key. WriteStyleSheet joins those lines and saves them to the file named
 * by a setting, so the defaults or a stored template have to be in place before it is called. Row
 * order matters twice, as it fixes the order in which defaults are stored and the order of rules
 * in the finished sheet.
 */
#include "reports/zReportGenerator.h"

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"

using namespace ReportKeys;

namespace {

// One declaration of the style sheet: its rule's selector, the property text
// as written (blanks and letter case included: stored sheets were written
// so), the setting that gives its value and the setting's default.
struct TStyleDeclaration {
  // Compared by content with the previous row's selector. A change of text closes one rule and
  // opens the next, so this field also marks where a rule begins.
  const char* Selector;
  // Carries its own colon and any blank after it, because the value is appended directly.
  // "height:" with the value 23px gives "height:23px;", while "width: " with 90% gives "width:
  // 90%;".
  const char* Property;
  // Used both to store the default and to read the value for the sheet. Values already stored
  // under a key are no longer found once its spelling here changes, so treat the keys as part of
  // the stored format.
  const char* Key;
  // A null default skips the storing step alone. The row still produces a line in the sheet, and
  // if Setting returns an empty text for such a key the line reads "font-style: ;".
  const char* Default;  // null: the key gets no default
};

// Rows of one selector must stand together, since a selector that returns later would open a
// second rule. Order within a rule counts too, because in CSS a later declaration overrides an
// earlier one: in ".top" the padding of 10px comes first and the padding-bottom of 20px then
// changes the lower edge alone, and swapping the two would lose the 20px. The same holds between
// rules of equal weight, so ":hover" has to follow ":link" and ":visited" to take effect.
const TStyleDeclaration kStyleDeclarations[] = {
    {".top", "font-family : ", "CSSTOPFONTFAMILY", "Verdana"},
    {".top", "padding: ", "CSSTOPPADDING", "10px"},
    {".top", "padding-bottom: ", "CSSTOPPADDINGBOTTOM", "20px"},
    {".top", "background-color: ", "CSSTOPBACKGROUNDCOLOR", "#ffffff"},
    {".top", "font-size: ", "CSSTOPFONTSIZE", "13"},
    {".top", "font-weight: ", "CSSTOPFONTWEIGHT", "bold"},
    {".top", "color: ", "CSSTOPCOLOR", "#333333"},
    {".top", "width: ", "CSSTOPWIDTH", "90%"},
    {".bottom", "font-family: ", "CSSBOTTOMFONTFAMILY", "Verdana"},
    {".bottom", "padding: ", "CSSBOTTOMPADDING", "10px"},
    {".bottom", "background-color: ", "CSSBOTTOMBACKGROUNDCOLOR", "#f7f7f7"},
    {".bottom", "border: ", "CSSBOTTONBORDER", "1px solid silver"},
    {".bottom", "font-size: ", "CSSBOTTOMFONTSIZE", "10"},
    {".bottom", "text-align: ", "CSSBOTTOMTEXTALIGN", "right"},
    {".chapter", "font-family : ", "CSSCHAPTERFONTFAMILY", "Verdana"},
    {".chapter", "border-bottom: ", "CSSCHAPTERBORDERBOTTOM", "1px solid silver"},
    {".chapter", "border-top: ", "CSSCHAPTERBORDERTOP", "1px solid silver"},
    {".chapter", "border-left: ", "CSSCHAPTERBORDERLEFT", "1px solid silver"},
    {".chapter", "border-right: ", "CSSCHAPTERBORDERRIGHT", "1px solid silver"},
    {".chapter", "float: ", "CSSCHAPTERFLOAT", "left"},
    {".left", "font-family: ", "CSSLEFTFONTFAMILY", "Verdana"},
    {".left", "padding: ", "CSSLEFTPADDING", "5px"},
    {".left", "font-size: ", "CSSLEFTFONTSIZE", "10"},
    {".left", "width: ", "CSSLEFTWIDTH", "160px"},
    {".right", "font-family: ", "CSSRIGHTFONTFAMILY", "Verdana"},
    {".right", "padding: ", "CSSRIGHTPADDING", "20px"},
    {".right", "background-color: ", "CSSRIGHTBACKGROUND", "#ffffff"},
    {".right", "font-size: ", "CSSRIGHTFONTSIZE", "10"},
    {".title", "font-family: ", "CSSTITLEFONTFAMILY", "Verdana"},
    {".title", "color: ", "CSSTITLECOLOR", "#333333"},
    {".title", "padding-bottom: ", "CSSTITLEPADDINGBOTTOM", "10px"},
    {".title", "font-size: ", "CSSTITLEFONTSIZE", "13"},
    {".title", "font-weight: ", "CSSTITLEFONTWEIGHT", "bold"},
    {"#menu", "width: ", "CSSMENUWIDTH", "90%"},
    {"#menu", "padding: ", "CSSMENUPADDING", "3px 0"},
    {"#menu", "margin-left: ", "CSSMENUMARGINLEFT", "0px"},
    {"#menu", "margin-top: ", "CSSMENUMARGINTOP", "0px"},
    {"#menu", "margin-bottom: ", "CSSMENUMARGINBOTTOM", "30px"},
    {"#menu", "border-bottom: ", "CSSMENUBORDERBOTTOM", "1px solid silver"},
    {"#menu", "color: ", "CSSMENUCOLOR", "#333333"},
    {"#menu", "font-family: ", "CSSMENUFONTFAMILY", "Verdana"},
    {"#menu", "font-size: ", "CSSMENUFONTSIZE", "10"},
    {"#menu", "font-weight: ", "CSSMENUFONTWEIGHT", "normal"},
    {"#menu", "background-color: ", "CSSMENUBACKGROUNDCOLOR", "#e5ecf9"},
    {"#menu li", "display: ", "CSSMENULIDISPLAY", "inline"},
    {"#menu li", "list-style-type: ", "CSSMENULILISTSTYLETYPE", "none"},
    {"#menu li", "padding-right: ", "CSSMENULIPADDINGRIGHT", "5px"},
    {"#menu li", "padding-left: ", "CSSMENULIPADDINGLEFT", "5px"},
    {"#menu a", "margin-left: ", "CSSMENUAMARGINLEFT", "0px"},
    {"#menu a", "TEXT-DECORATION: ", "CSSMENUATEXTDECORATION", "underline"},
    {"#menu a", "color: ", "CSSMENUACOLOR", "#008000"},
    {"#menu a:link", "color: ", "CSSMENUALINKCOLOR", "#008000"},
    {"#menu a:visited", "color: ", "CSSMENUAVISITED", "#008000"},
    {"#menu a:hover", "color: ", "CSSMENUAHOVER", "#000"},
    {"#menu a#current", "color: ", "CSSMENUACURRENTCOLOR", "#333333"},
    {"#menu a#current", "TEXT-DECORATION: ", "CSSMENUACURRENTTEXTDECORATION", "none"},
    {".objectname", "color: ", "CSSOBJECTNAMECOLOR", "#333333"},
    {".objectname", "font-family: ", "CSSOBJECTNAMEFONTFAMILY", "Verdana"},
    {".objectname", "font-size: ", "CSSOBJECTNAMEFONTSIZE", "10"},
    {".objectname", "font-weight: ", "CSSOBJECTNAMEFONTWEIGHT", "bold"},
    {".objectname", "font-style: ", "CSSOBJECTNAMEFONTSTYLE", nullptr},
    {".objectname", "font-decoration: ", "CSSOBJECTNAMEFONTDECORATION", nullptr},
    {".objectname", "text-align: ", "CSSOBJECTNAMETEXTALIGN", "left"},
    {".objectname", "margin-bottom: ", "CSSOBJECTNAMEMARGINBOTTOM", "5px"},
    {".objectname", "margin-top: ", "CSSOBJECTNAMEMARGINTOP", "5px"},
    {".objectname", "padding-bottom: ", "CSSOBJECTNAMEPADDINGBOTTOM", "5px"},
    {".objectname", "padding-top: ", "CSSOBJECTNAMEPADDINGTOP", "5px"},
    {".objectname", "padding-left: ", "CSSOBJECTNAMEPADDINGLEFT", "5px"},
    {".objectname", "background: ", "CSSOBJECTNAMEBACKGROUND", "#efefef"},
    {".details", "color: ", "CSSDETAILSCOLOR", "#333333"},
    {".details", "font-family: ", "CSSDETAILSFONTFAMILY", "Verdana"},
    {".details", "font-size: ", "CSSDETAILSFONTSIZE", "10"},
    {".details", "font-weight: ", "CSSDETAILSFONTWEIGHT", "bold"},
    {".details", "text-align: ", "CSSDETAILSTEXTALIGN", "left"},
    {".details", "margin-top: ", "CSSDETAILSMARGINTOP", "0px"},
    {".details", "padding-bottom: ", "CSSDETAILSPADDINGBOTTOM", "5px"},
    {".details", "padding-top: ", "CSSDETAILSPADDINGTOP", "5px"},
    {".details", "padding-left: ", "CSSDETAILSPADDINGLEFT", "5px"},
    {".details", "background: ", "CSSDETAILSBACKGROUND", "#ffffff"},
    {".detailstable", "border: ", "CSSDETAILSTABLEBORDER", "1pt solid #CCCCCC"},
    {".detailstable", "margin-bottom: ", "CSSDETAILSTABLEMARGINBOTTOM", "0"},
    {".detailstable", "margin-left: ", "CSSDETAILSTABLEMARGINLEFT", "0"},
    {".detailstable", "margin-right: ", "CSSDETAILSTABLEMARGINRIGHT", "0"},
    {".detailstable", "margin-top: ", "CSSDETAILSTABLEMARGINTOP", "0"},
    {".detailstable", "padding-bottom: ", "CSSDETAILSTABLEPADDINGBOTTOM", "0"},
    {".detailstable", "padding-left: ", "CSSDETAILSTABLEPADDINGLEFT", "0"},
    {".detailstable", "padding-right: ", "CSSDETAILSTABLEPADDINGRIGHT", "0"},
    {".detailstable", "padding-top: ", "CSSDETAILSTABLEPADDINGTOP", "0"},
    {".fieldname", "color: ", "CSSFIELDNAMECOLOR", "#333333"},
    {".fieldname", "font-family: ", "CSSFIELDNAMEFONTFAMILY", "Verdana"},
    {".fieldname", "font-size: ", "CSSFIELDNAMEFONTSIZE", "10"},
    {".fieldname", "font-weight: ", "CSSFIELDNAMEFONTWEIGHT", "normal"},
    {".fieldname", "font-style: ", "CSSFIELDNAMEFONTSTYLE", nullptr},
    {".fieldname", "font-decoration: ", "CSSFIELDNAMEFONTDECORATION", nullptr},
    {".fieldname", "text-align: ", "CSSFIELDNAMETEXTALIGN", "left"},
    {".fieldname", "border: ", "CSSFIELDNAMEBORDER", "0pt solid #000000"},
    {".fieldname", "padding-bottom: ", "CSSFIELDNAMEPADDINGBOTTOM", "3px"},
    {".fieldname", "padding-left: ", "CSSFIELDNAMEPADDINGLEFT", "10px"},
    {".fieldname", "padding-right: ", "CSSFIELDNAMEPADDINGRIGHT", "2px"},
    {".fieldname", "padding-top: ", "CSSFIELDNAMEPADDINGTOP", "3px"},
    {".fieldname", "background: ", "CSSFIELDNAMEBACKGROUND", "#fff4c2"},
    {".fielddata", "color: ", "CSSFIELDDATACOLOR", "#333333"},
    {".fielddata", "font-family: ", "CSSFIELDDATAFONTFAMILY", "Verdana"},
    {".fielddata", "font-size: ", "CSSFIELDDATAFONTSIZE", "10"},
    {".fielddata", "font-weight: ", "CSSFIELDDATAFONTWEIGHT", "normal"},
    {".fielddata", "font-style: ", "CSSFIELDDATAFONTSTYLE", nullptr},
    {".fielddata", "font-decoration: ", "CSSFIELDDATAFONTDECORATION", nullptr},
    {".fielddata", "text-align: ", "CSSFIELDDATATEXTALIGN", "left"},
    {".fielddata", "border: ", "CSSFIELDDATABORDER", "0pt solid #000000"},
    {".fielddata", "padding-bottom: ", "CSSFIELDDATAPADDINGBOTTOM", "3px"},
    {".fielddata", "padding-left: ", "CSSFIELDDATAPADDINGLEFT", "10px"},
    {".fielddata", "padding-right: ", "CSSFIELDDATAPADDINGRIGHT", "2px"},
    {".fielddata", "padding-top: ", "CSSFIELDDATAPADDINGTOP", "3px"},
    {".fielddata", "background: ", "CSSFIELDDATABACKGROUND", "#F8F8F8"},
    {".fielddata A", "color: ", "CSSFIELDDATAACOLOR", "#008000"},
    {".fielddata A", "TEXT-DECORATION: ", "CSSFIELDDATAATEXTDECORATION", "underline"},
    {".fielddata A:hover", "color: ", "CSSFIELDDATAAHOVERCOLOR", "#008000"},
    {".fielddata A:hover", "TEXT-DECORATION: ", "CSSFIELDDATAAHOVERTEXTDECORATION", "underline"},
    {".fielddata A:active", "color: ", "CSSFIELDDATAAACTIVECOLOR", "#008000"},
    {".fielddata A:active", "TEXT-DECORATION: ", "CSSFIELDDATAAACTIVETEXTDECORATION", "underline"},
    {"div.row", "clear: ", "CSSDIVROWCLEAR", "both"},
    {"div.row", "height:", "CSSDIVROWHEIGHT", "23px"},
    {"div.row", "font-size: ", "CSSDIVROWFONTSIZE", "18px"},
    {"div.row", "margin: ", "CSSDIVROWMARGIN", "15px 0 1 1"},
    {".activetab", "padding-left: ", "CSSACTIVETABPADDINGLEFT", "8px"},
    {".activetab", "padding-top: ", "CSSACTIVETABPADDINGTOP", "3px"},
    {".activetab", "padding-right: ", "CSSACTIVETABPADDINGRIGHT", "8px"},
    {".activetab", "padding-bottom: ", "CSSACTIVETABPADDINGBOTTOM", "3px"},
    {".activetab", "border-left: ", "CSSACTIVETABBORDERLEFT", "1px solid silver"},
    {".activetab", "border-top: ", "CSSACTIVETABBORDERTOP", "1px solid silver"},
    {".activetab", "border-right: ", "CSSACTIVETABBORDERRIGHT", "1px solid silver"},
    {".activetab", "font-family: ", "CSSACTIVETABFONTFAMILY", "Verdana"},
    {".activetab", "font-size: ", "CSSACTIVETABFONTSIZE", "10"},
    {".activetab", "color: ", "CSSACTIVETABCOLOR", "#333333"},
    {".activetab", "TEXT-DECORATION: ", "CSSACTIVETABTEXTDECORATION", "none"},
    {".activetab", "background: ", "CSSACTIVETABBACKGROUND", "#ffffff"},
    {".activetab", "float: ", "CSSACTIVETABFLOAT", "left"},
    {".activetab", "margin-left: ", "CSSACTIVETABMARGINLEFT", "3px"},
    {".tab", "padding-left: ", "CSSTABPADDINGLEFT", "8px"},
    {".tab", "padding-top: ", "CSSTABPADDINGTOP", "3px"},
    {".tab", "padding-right: ", "CSSTABPADDINGRIGHT", "8px"},
    {".tab", "padding-bottom: ", "CSSTABPADDINGBOTTOM", "3px"},
    {".tab", "border-left: ", "CSSTABBORDERLEFT", "1px solid silver"},
    {".tab", "border-top: ", "CSSTABBORDERTOP", "1px solid silver"},
    {".tab", "border-right: ", "CSSTABBORDERRIGHT", "1px solid silver"},
    {".tab", "font-family: ", "CSSTABFONTFAMILY", "Verdana"},
    {".tab", "font-size: ", "CSSTABFONTSIZE", "10"},
    {".tab", "color: ", "CSSTABCOLOR", "#333333"},
    {".tab", "background: ", "CSSTABBACKGROUND", "#e5ecf9"},
    {".tab", "TEXT-DECORATION: ", "CSSTABTEXTDECORATION", "underline"},
    {".tab", "float: ", "CSSTABFLOAT", "left"},
    {".tab", "margin-left:", "CSSTABMARGINLEFT", "3px"},
    {".tab A", "color: ", "CSSTABACOLOR", "#008000"},
    {".tab A:link", "color: ", "CSSTABALINKCOLOR", "#008000"},
    {".tab A:visited", "color: ", "CSSTABAVISISTEDCOLOR", "#008000"},
    {".tab A:hover", "color: ", "CSSTABAHOVERCOLOR", "#000"},
    {"#objectbrowser", "padding: ", "CSSOBJECTBROWSERPADDING", "3px 0"},
    {"#objectbrowser", "margin-left: ", "CSSOBJECTBROWSERMARGINLEFT", "0px"},
    {"#objectbrowser", "margin-top: ", "CSSOBJECTBROWSERMARGINTOP", "20px"},
    {"#objectbrowser", "margin-bottom: ", "CSSOBJECTBROWSERMARGINBOTTOM", "30px"},
    {"#objectbrowser", "font-family: ", "CSSOBJECTBROWESERFONTFAMILY", "Verdana"},
    {"#objectbrowser", "font-size: ", "CSSOBJECTBROWSERFONTSIZE", "10pt"},
    {"#objectbrowser li", "display: ", "CSSOBJECTBROWSERLIDISPLAY", "list-item"},
    {"#objectbrowser li", "list-style-type: ", "CSSOBJECTBROWSERLILISTSTYLETYPE", "none"},
    {"#objectbrowser li", "padding-right: ", "CSSOBJECTBROWSERLIPADDINGRIGHT", "5px"},
    {"#objectbrowser li", "padding-left: ", "CSSOBJECTBROWSERLIPADDINGLEFT", "5px"},
    {"#objectbrowser a", "margin-left: ", "CSSOBJECTBROWSERAMARGINLEFT", "0px"},
    {"#objectbrowser a", "TEXT-DECORATION: ", "CSSOBJECTBROWSERATEXTDECORATION", "underline"},
    {"#objectbrowser a", "color: ", "CSSOBJECTBROWSERACOLOR", "#008000"},
    {"#objectbrowser a:link", "color: ", "CSSOBJECTBROWSERALINKCOLOR", "#008000"},
    {"#objectbrowser a:visited", "color: ", "CSSOBJECTBROWSERAVISITEDCOLOR", "#008000"},
    {"#objectbrowser a:hover", "color: ", "CSSOBJECTBROWSERAHOVERCOLOR", "#000"},
    {"#objectbrowser a#current", "color: ", "CSSOBJECTBROWSERACURRENTCOLOR", "#333333"},
    {"#objectbrowser a#current", "TEXT-DECORATION: ", "CSSOBJECTBROWSERACURRENTTEXTDECORATION", "none"},
};

// The chapter-name settings with defaults: only the single document's chapter
// heading reads one of them, but templates store them all.
const char* const kChapterNameDefaults[][2] = {
    {"CSSCHAPTERNAMECOLOR", "#009900"},      {"CSSCHAPTERNAMEFONTFAMILY", "Verdana"},
    {"CSSCHAPTERNAMEFONTSIZE", "14"},        {"CSSCHAPTERNAMEFONTWEIGHT", "bold"},
    {"CSSCHAPTERNAMETEXTALIGN", "left"},     {"CSSCHAPTERNAMEMARGINBOTTOM", "5px"},
    {"CSSCHAPTERNAMEMARGINTOP", "5px"},      {"CSSCHAPTERNAMEPADDINGBOTTOM", "5px"},
    {"CSSCHAPTERNAMEPADDINGTOP", "5px"},     {"CSSCHAPTERNAMEPADDINGLEFT", "5px"},
    {"CSSCHAPTERNAMEBACKGROUND", "#ffffff"},
};

// Tests just the start of the text, so it accepts both spellings found in the table, "font-family:
// " and "font-family : ". The comparison is case-sensitive, so a new row has to write the property
// in lower case to get the fallback fonts.
bool IsFontFamily(std::string_view property) { return property.starts_with("font-family"); }
// Also a case-sensitive test of the start. A size row it does not recognise would be written
// without the "pt" that a bare number needs.
bool IsFontSize(std::string_view property) { return property.starts_with("font-size"); }

}  // namespace

// Calls SetValue for every default without looking at what DocumentSettings holds already, so call
// it before loading a template or user choices, not after. The calls follow the order of the
// table, with two exceptions handled inside the loop: the menu's colour is held back, and the
// chapter-name settings, which have no rows of their own, are slipped in.
void TVELReportGenerator::ApplyStyleDefaults() {
  TVELSettingsList& s = DocumentSettings;
  // The file name and the switch for automatic creation are stored ahead of the style values.
  // WriteStyleSheet later takes its target from the first of them.
  s.SetValue(CSSFILENAMETOUSE, "quorbel.css");
  s.SetValue(CSSCREATEAUTOMATICALLY, "1");
  // Remembers the row that was held back until its place in the order comes. It stays null until
  // the loop reaches CSSMENUCOLOR.
  const TStyleDeclaration* menuColor = nullptr;
  for (const TStyleDeclaration& d : kStyleDeclarations) {
    // The menu's colour was added after its font settings and keeps its place
    // behind them in stored settings.
    if (SameText(d.Key, "CSSMENUCOLOR")) {
      // The pointer stays valid after the loop variable moves on, because it refers to an element
      // of the static table and not to a copy.
      menuColor = &d;
      continue;
    }
    // A row without a default stores nothing at all, which is different from storing an empty
    // text.
    if (d.Default != nullptr) s.SetValue(d.Key, d.Default);
    // The order becomes font family, font size, font weight, colour, background. This works
    // because the colour row stands before the weight row in the table; if the weight row were
    // moved ahead of it or removed, the colour would get no default.
    if (menuColor != nullptr && SameText(d.Key, "CSSMENUFONTWEIGHT")) s.SetValue(menuColor->Key, menuColor->Default);
    // CSSOBJECTNAMEBACKGROUND is the last ".objectname" row, so the chapter-name settings land
    // between that group and ".details". The row serves as a marker: without it none of the
    // chapter-name defaults would be stored.
    if (SameText(d.Key, "CSSOBJECTNAMEBACKGROUND"))
      for (const auto& entry : kChapterNameDefaults) s.SetValue(entry[0], entry[1]);
  }
}

// Makes one pass over the table and returns the sheet as separate lines: the selector, an opening
// brace, the declarations, a closing brace and a line holding one blank. It changes no settings,
// so it can be called repeatedly and reflects the values current at each call.
TStringList TVELReportGenerator::StyleSheetLines() const {
  TStringList lines;
  // Selector of the rule now open, empty before the first row. It is a view, which is fine here
  // because it points to string literals of the table.
  std::string_view selector;
  // Looks at the selector of the rule being ended, so it has to run before that variable takes the
  // new one. Before the first row it does nothing, which keeps a stray brace from the top of the
  // sheet.
  auto closeRule = [&] {
    if (selector.empty()) return;
    // The rule ".tab A" ends in a brace followed by a blank. The match is exact, so ".tab A:link"
    // and its neighbours end in a plain brace.
    lines.push_back(selector == ".tab A" ? "} " : "}");
    lines.push_back(" ");
  };
  for (const TStyleDeclaration& d : kStyleDeclarations) {
    // A new selector ends the open rule and starts another. From ".top" to ".bottom" this adds
    // "}", " ", ".bottom" and "{" before the first declaration of the new rule.
    if (selector != d.Selector) {
      closeRule();
      selector = d.Selector;
      lines.push_back(d.Selector);
      lines.push_back("{");
    }
    const std::string value = Setting(d.Key);
    // The ending completes the value as well as the line. A font family of Verdana becomes
    // "Verdana, Geneva, Arial, Helvetica, sans-serif;", and a font size of 13 becomes "13pt;",
    // whereas sizes with a unit such as 18px or 10pt just get the semicolon.
    std::string ending = ";";
    if (IsFontFamily(d.Property)) ending = ", Geneva, Arial, Helvetica, sans-serif;";
    else if (IsFontSize(d.Property) && IsBareNumber(value)) ending = "pt;";
    lines.push_back(d.Property + value + ending);
  }
  // The loop closes a rule when the next one begins, so the last rule has to be closed here.
  closeRule();
  return lines;
}

// Does not consult CSSCREATEAUTOMATICALLY, so the caller decides whether a sheet is wanted.
// HtmlFile is given the settings key, not a file name.
void TVELReportGenerator::WriteStyleSheet() {
  WriteFileAtomically(HtmlFile(CSSFILENAMETOUSE), std::string(JoinLines(StyleSheetLines(), true)));
}

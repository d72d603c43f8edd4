#pragma once
// Turns one SQL template of the target definition and one model object into
// the finished statement text. Templates are a small language: placeholders
// between percent signs (any case), optional groups in braces that vanish
// with an empty value, "<#" and "#>" for literal braces, a leading "*" that
// switches the template off, "#13#10" for a line break and "%terminator%".
//
// A template is rendered in one pass: values taken from the model (names,
// comments, checks, defaults, options) are inserted inert, so no later
// placeholder, group or decoding step reads them again, and they come out as
// the model holds them. The replacement order of each fill still decides
// which placeholder resolves a group. Code of views, procedures, rules and
// triggers is the user's own template: its placeholders and braces count,
// only its "<#" and "#>" (PostgreSQL's #> operator) stay as written. Fills
// nested in other fills ("%tablecolumns%", "%pkconstraint%", ...) hand their
// marks on until the outermost fill finishes the text.
//
// The only change a fill makes to the model is to GenerationState and
// CommentState of the objects it places in a statement.
#include <string>
#include <string_view>

#include "elements/zObjectTypes.h"
#include "utils/zMarkedText.h"

class TVELAttribute;
class TVELConstraint;
class TVELDataDictionary;
class TVELDataType;
class TVELDatabaseSettings;
class TVELDomain;
class TVELEntity;
class TVELIndex;
class TVELIndexColumn;
class TVELProcedure;
class TVELRule;
class TVELSequence;
class TVELTrigger;
class TVELView;

// "ON DELETE RESTRICT", "ON DELETE CASCADE", "ON DELETE SET NULL",
// "ON DELETE SET DEFAULT"; empty for any other action.
std::string DeleteRuleText(TVELReferentialAction action);
// The same with "ON UPDATE".
std::string UpdateRuleText(TVELReferentialAction action);

// The single step by which every placeholder is replaced: every occurrence
// (any case) takes the value; only the innermost group around the first
// occurrence is resolved, dropped whole for an empty value, else only its two
// braces are dropped. The value's own braces never count.
std::string ReplaceTemplatePlaceholder(std::string_view text, std::string_view placeholder, std::string_view value);

class TVELTemplateFiller {
public:
  // A template beginning with "*" yields "" while set; otherwise the "*" is dropped.
  bool HonourDisabled = true;
  // The model before the change (alter road): the old-name placeholders take
  // the names of the matching objects in it. Not owned.
  TVELDataDictionary* OldModel = nullptr;
  // The target whose TERMINATOR, delimiters and templates are used. Not owned.
  TVELDatabaseSettings* Settings = nullptr;
  // "%tableconstraints%" leaves out the unselected checks, unique constraints
  // and foreign keys only while set: the selection is not stored with a model,
  // so a model read back would otherwise lose every key of its tables.
  bool OnlySelected = false;
  // "%tablecolumns%" also writes the columns a child of INHERITS holds only
  // from its parents while set (comparisons, which read the columns and not
  // where they were declared).
  bool WritesInheritedColumns = false;

  TVELTemplateFiller() = default;
  explicit TVELTemplateFiller(TVELDatabaseSettings* settings, bool honourDisabled = true)
      : HonourDisabled(honourDisabled), Settings(settings) {}

  // ---- one object, one template. The replacement order of each fill decides
  // which placeholder resolves a group, so it is part of the behaviour.
  std::string FillTable(TVELEntity& table, std::string_view templ);
  std::string FillColumn(TVELAttribute& column, std::string_view templ);
  std::string FillIndex(TVELIndex& index, std::string_view templ);
  std::string FillIndexColumn(TVELIndex& index, TVELIndexColumn& column, std::string_view templ);
  std::string FillConstraint(TVELConstraint& constraint, std::string_view templ);
  std::string FillDomain(TVELDomain& domain, std::string_view templ);
  std::string FillSequence(TVELSequence& sequence, std::string_view templ);
  std::string FillView(TVELView& view, std::string_view templ);
  // A "DROP PROCEDURE" template becomes "DROP FUNCTION" for code that creates a function.
  std::string FillProcedure(TVELProcedure& procedure, std::string_view templ);
  std::string FillRule(TVELRule& rule, std::string_view templ);
  std::string FillTrigger(TVELTrigger& trigger, std::string_view templ);

  // "" when the constraint was already emitted; marks it emitted whenever the
  // template (not the result) is not empty, so a disabled template counts.
  std::string EmitConstraint(TVELConstraint& constraint, std::string_view templ);
  // Marks the index emitted whenever the template is not empty; never looks first.
  std::string EmitIndex(TVELIndex& index, std::string_view templ);

  // Parts of the fills above, also used on their own.
  std::string FillDataType(const TVELDataType& dataType, std::string_view text);
  std::string FillTableNames(const TVELEntity& table, std::string_view text);
  std::string FillTableColumns(TVELEntity& table);
  std::string FillTempTableColumns(TVELEntity& table);
  std::string FillTableConstraints(TVELEntity& table);
  std::string FillIndexColumns(TVELIndex& index);

  // ---- the template language
  std::string ApplyDisabledMarker(std::string_view templ) const;
  // "#13#10" to CR LF, then "<#" to "{" and "#>" to "}", every occurrence, any case.
  static std::string DecodeTemplate(std::string_view text);
  // "{" to "<#" and "}" to "#>".
  static std::string EscapeBraces(std::string_view text);
  // As EscapeBraces, and every CR LF to one blank.
  static std::string EscapeCommentText(std::string_view text);

private:
  // Each fill on marked text: the public fills wrap the template and hand
  // back the bytes; nested fills pass marked text on, so the values they
  // inserted stay inert in the outer fill.
  TMarkedText TableText(TVELEntity& table, const TMarkedText& templ);
  TMarkedText ColumnText(TVELAttribute& column, const TMarkedText& templ);
  TMarkedText IndexText(TVELIndex& index, const TMarkedText& templ);
  TMarkedText IndexColumnText(TVELIndex& index, TVELIndexColumn& column, const TMarkedText& templ);
  TMarkedText ConstraintText(TVELConstraint& constraint, const TMarkedText& templ);
  TMarkedText EmitConstraintText(TVELConstraint& constraint, const TMarkedText& templ);
  TMarkedText SequenceText(TVELSequence& sequence, const TMarkedText& templ);
  TMarkedText TableColumnsText(TVELEntity& table);
  TMarkedText TempTableColumnsText(TVELEntity& table);
  TMarkedText TableConstraintsText(TVELEntity& table);
  // The keys of numbered columns that lead no primary key, as elements of
  // CREATE TABLE: each column's first index or unique constraint it leads.
  TMarkedText AutoNumberKeysText(TVELEntity& table);
  TMarkedText IndexColumnsText(TVELIndex& index);
  TMarkedText DataTypeText(const TVELDataType& dataType, const TMarkedText& text);
  TMarkedText TableNamesText(const TVELEntity& table, const TMarkedText& text);
  static TMarkedText DropLast(TMarkedText text);
  // "%terminator%" (the target's text, itself template), then the decoding,
  // then the values inside the template's literals escaped as literal text.
  TMarkedText Finish(const TMarkedText& text) const;
  TMarkedText CommentLiteral(std::string_view comment) const;
  std::string QuoteSchema(std::string_view schema) const;
};

// What the alter road checks before its first statement: which views read
// what the run changes, whether the new model's views can be created once it
// is changed, and what a server would refuse part-way. A view is only its
// statement's text, so what it reads is found among the names that text
// mentions.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "generation/zDBRestructure.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zView.h"
#include "sqltext/zDBUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zLogger.h"
#include "utils/zStringUtils.h"

namespace {

bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || c == '@' || c >= 0x80;
}

// The names a statement's text mentions, folded: bare words and quoted names
// ("...", `...`, [...]) outside string literals and comments. A word right
// after AS names an output column or an alias, not something read, and is
// left out: a view that keeps a renamed column's old name as its own column
// reads only the new one.
std::unordered_set<std::string> NamesMentioned(std::string_view text) {
  std::unordered_set<std::string> names;
  bool afterAs = false;
  const auto take = [&](std::string_view word, bool quoted) {
    const bool isAs = !quoted && SameText(word, "AS");
    if (!afterAs && !isAs && !word.empty()) names.insert(FoldedText(word));
    afterAs = isAs;
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\'') {
      for (++i; i < n; ++i)
        if (text[i] == '\'') {
          if (i + 1 < n && text[i + 1] == '\'') {
            ++i;
            continue;
          }
          break;
        }
      ++i;
      afterAs = false;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
    } else if (c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      std::string word;
      for (++i; i < n; ++i) {
        if (text[i] == close) {
          if (close != ']' && i + 1 < n && text[i + 1] == close) {
            word += close;
            ++i;
            continue;
          }
          break;
        }
        word += text[i];
      }
      ++i;
      take(word, true);
    } else if (IsWordByte(static_cast<unsigned char>(c))) {
      const std::size_t start = i;
      while (i < n && IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
      take(text.substr(start, i - start), false);
    } else {
      ++i;
    }
  }
  return names;
}

bool Mentions(const std::unordered_set<std::string>& names, std::string_view name) {
  return !name.empty() && names.count(FoldedText(name)) != 0;
}

bool IsRunnableTemplate(std::string_view text) { return !(!text.empty() && text.front() == '*') && !IsBlankText(text); }

std::vector<TVELView*> ViewsOf(const TVELDataDictionary& model) {
  std::vector<TVELView*> views;
  for (TVELNamedObject* object : model)
    if (auto* view = dynamic_cast<TVELView*>(object); view != nullptr && view->ObjectType == TVELObjectType::View)
      views.push_back(view);
  return views;
}

std::vector<TVELEntity*> TablesOf(const TVELDataDictionary& model) {
  std::vector<TVELEntity*> tables;
  for (TVELNamedObject* object : model)
    if (auto* table = dynamic_cast<TVELEntity*>(object); table != nullptr && table->ObjectType == TVELObjectType::Entity)
      tables.push_back(table);
  return tables;
}

// What a change does to an old table that a view may read: the whole table
// (dropped, renamed, rebuilt) or some of its columns (dropped, renamed,
// retyped) stop being what the view was made on. A new default or
// nullability leaves every view alone.
struct TTouched {
  TVELEntity* Table = nullptr;
  bool Whole = false;
  std::vector<std::string> Columns;  // old names
};

}  // namespace

bool TDBRestructure::CollectViewsAroundChanges(const TVELDifferences* differences, TVELObjectRefs& around) {
  if (Model == nullptr || OldModel == nullptr) return true;
  // A target without views never created one to be in the way.
  if (!IsRunnableTemplate(Target().SQLCreateView)) return true;

  std::vector<TTouched> touched;
  for (TVELEntity* old : TablesOf(*OldModel)) {
    if (IsExcludedByDifferences(old, differences)) continue;
    auto* now = dynamic_cast<TVELEntity*>(Model->FindMatching(old));
    TTouched t{old};
    if (now == nullptr) {
      t.Whole = true;
    } else if (now->Changed) {
      t.Whole = !SameText(now->GetName(), old->GetName()) || MustRecreateTable(*now, *old);
      for (int i = 0; !t.Whole && i < old->Attributes.Count(); ++i) {
        TVELAttribute* column = old->GetAttribute(i);
        const auto* match = dynamic_cast<const TVELAttribute*>(now->Attributes.FindMatching(column));
        if (match == nullptr || !SameText(match->GetName(), column->GetName()) ||
            match->GetScriptDataType() != column->GetScriptDataType())
          t.Columns.push_back(column->GetName());
      }
    }
    if (t.Whole || !t.Columns.empty()) touched.push_back(std::move(t));
  }

  // The old views reading a touched table or column, and then the views
  // reading those: a server will not drop a view another one reads.
  std::vector<TVELView*> oldViews = ViewsOf(*OldModel);
  std::vector<std::unordered_set<std::string>> reads;
  reads.reserve(oldViews.size());
  for (TVELView* view : oldViews) reads.push_back(NamesMentioned(view->GetCode()));
  std::vector<bool> chosen(oldViews.size(), false);
  for (std::size_t v = 0; v < oldViews.size(); ++v) {
    for (const TTouched& t : touched) {
      if (!Mentions(reads[v], t.Table->GetName())) continue;
      bool hit = t.Whole;
      for (const std::string& column : t.Columns) hit = hit || Mentions(reads[v], column);
      if (hit) chosen[v] = true;
    }
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t v = 0; v < oldViews.size(); ++v) {
      if (chosen[v]) continue;
      for (std::size_t w = 0; w < oldViews.size() && !chosen[v]; ++w)
        if (chosen[w] && w != v && Mentions(reads[v], oldViews[w]->GetName())) chosen[v] = grew = true;
    }
  }
  // A view the new model does not hold is not made again: the run drops it
  // as a change of its own where it was chosen, and one left out of the run
  // stays the server's to keep or refuse (CheckBeforeLiveAlter).
  for (std::size_t v = 0; v < oldViews.size(); ++v)
    if (chosen[v] && Model->FindMatching(oldViews[v]) != nullptr) around.Add(oldViews[v]);

  // Every view the new model creates in this run must still find what it
  // reads: a table or column of the old model that the new one has under no
  // name would make its create statement fail after the change was made.
  std::unordered_set<std::string> newTableNames, newViewNames;
  for (TVELEntity* table : TablesOf(*Model)) newTableNames.insert(FoldedText(table->GetName()));
  for (TVELView* view : ViewsOf(*Model)) newViewNames.insert(FoldedText(view->GetName()));
  const int errorsBefore = ErrorCount;
  for (TVELView* view : ViewsOf(*Model)) {
    auto* old = dynamic_cast<TVELView*>(OldModel->FindMatching(view));
    const bool created = ((old == nullptr || view->Changed) && !IsExcludedByDifferences(view, differences)) ||
                         (old != nullptr && around.IndexOf(old) >= 0);
    if (!created) continue;
    const std::unordered_set<std::string> names = NamesMentioned(view->GetCode());
    // A name another table the view reads still has is read from there.
    std::unordered_set<std::string> columnsRead;
    for (TVELEntity* table : TablesOf(*Model))
      if (Mentions(names, table->GetName()))
        for (int i = 0; i < table->Attributes.Count(); ++i)
          columnsRead.insert(FoldedText(table->GetAttribute(i)->GetName()));
    std::vector<std::string> missing;
    for (const TTouched& t : touched) {
      auto* now = dynamic_cast<TVELEntity*>(Model->FindMatching(t.Table));
      const std::string oldName = FoldedText(t.Table->GetName());
      if (now == nullptr || !SameText(now->GetName(), t.Table->GetName())) {
        if (names.count(oldName) != 0 && newTableNames.count(oldName) == 0 && newViewNames.count(oldName) == 0)
          missing.push_back("table " + Quoted(t.Table->GetName()));
        continue;
      }
      if (names.count(oldName) == 0) continue;
      for (int i = 0; i < t.Table->Attributes.Count(); ++i) {
        const std::string& column = t.Table->GetAttribute(i)->GetName();
        if (Mentions(names, column) && columnsRead.count(FoldedText(column)) == 0)
          missing.push_back("column " + Quoted(t.Table->GetName() + "." + column));
      }
    }
    if (missing.empty()) continue;
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    Log(TVELMessageKind::Error, view,
        "View " + Quoted(view->GetName()) + " reads " + list +
            ", which the changed model no longer has; it could not be created again after the change. "
            "Nothing was changed.");
  }
  return ErrorCount == errorsBefore;
}

// ---- What a server checks before a live alter -------------------------------------

TDBRestructure::TLiveAlterChanges TDBRestructure::LiveAlterChanges(const TVELDifferences* differences) const {
  TLiveAlterChanges changes;
  if (Model == nullptr || OldModel == nullptr) return changes;
  for (TVELEntity* old : TablesOf(*OldModel)) {
    if (IsExcludedByDifferences(old, differences)) continue;
    auto* now = dynamic_cast<TVELEntity*>(Model->FindMatching(old));
    if (now == nullptr || !SameText(now->GetName(), old->GetName())) {
      changes.GoneTables.push_back({old, nullptr, now != nullptr});
      if (now == nullptr) continue;
    }
    if (!now->Changed) continue;
    for (int i = 0; i < old->Attributes.Count(); ++i) {
      TVELAttribute* column = old->GetAttribute(i);
      const auto* match = dynamic_cast<const TVELAttribute*>(now->Attributes.FindMatching(column));
      if (match == nullptr || !SameText(match->GetName(), column->GetName()))
        changes.GoneColumns.push_back({old, column, match != nullptr});
    }
    for (int i = 0; i < now->Attributes.Count(); ++i) {
      // A key's columns are NOT NULL whatever their own flag says.
      TVELAttribute* column = now->GetAttribute(i);
      if (!column->IsNotNull() && !column->IsPrimaryKey()) continue;
      const auto* match = dynamic_cast<const TVELAttribute*>(old->Attributes.FindMatching(column));
      if (match != nullptr ? !match->IsNotNull() && !match->IsPrimaryKey() : IsBlankText(column->GetDefaultValue()))
        changes.NewNotNull.emplace_back(old, column);
    }
  }
  return changes;
}

void TDBRestructure::RefuseViewsReadingGone(const TLiveAlterChanges& changes,
                                            const std::vector<std::pair<std::string, std::string>>& views) {
  std::unordered_set<std::string> goneTables;
  for (const auto& gone : changes.GoneTables) goneTables.insert(FoldedText(gone.Table->GetName()));
  for (const auto& entry : views) {
    // Named copies: the lambda below may not capture structured bindings.
    const std::string& view = entry.first;
    if (DroppedBeforeChanges(view)) continue;
    const std::unordered_set<std::string> names = NamesMentioned(entry.second);
    const auto refuse = [&](const TLiveAlterChanges::TGone& what) {
      if (!Mentions(names, what.Table->GetName())) return;
      if (what.Column != nullptr && !Mentions(names, what.Column->GetName())) return;
      const std::string subject = what.Column != nullptr
                                      ? "Column " + Quoted(what.Table->GetName() + "." + what.Column->GetName())
                                      : "Table " + Quoted(what.Table->GetName());
      Log(TVELMessageKind::Error, what.Table,
          subject + " cannot be " + (what.Renamed ? "renamed" : "dropped") + ": view " + Quoted(view) +
              ", which the model does not hold, reads it, and " + Target().dbmsname +
              " would leave the view broken. Drop or change the view first.");
    };
    for (const auto& what : changes.GoneTables) refuse(what);
    for (const auto& what : changes.GoneColumns)
      if (goneTables.count(FoldedText(what.Table->GetName())) == 0) refuse(what);
  }
}

std::vector<TDBRestructure::TNewCheck> TDBRestructure::NewChecksOnKeptTables(const TVELDifferences* differences) {
  std::vector<TNewCheck> checks;
  if (Model == nullptr || OldModel == nullptr) return checks;
  for (TVELEntity* old : TablesOf(*OldModel)) {
    if (IsExcludedByDifferences(old, differences)) continue;
    auto* now = dynamic_cast<TVELEntity*>(Model->FindMatching(old));
    if (now == nullptr || !now->Changed || MustRecreateTable(*now, *old)) continue;
    for (TVELConstraint* check : now->TableConstraints) {
      if (check->Kind != TVELConstraintKind::Check || IsBlankText(check->Value)) continue;
      const auto* was = dynamic_cast<const TVELConstraint*>(OldModel->FindMatching(check));
      if (was != nullptr && TrimView(was->Value) == TrimView(check->Value)) continue;
      checks.push_back({old, check->GetName(), check->Value, false});
    }
    // A new column holds no row's value of its own: only kept columns.
    for (TVELAttribute* column : now->Attributes) {
      const std::string check = column->GetCheckConstraint();
      const auto* was = dynamic_cast<const TVELAttribute*>(old->Attributes.FindMatching(column));
      if (IsBlankText(check) || was == nullptr || TrimView(was->GetCheckConstraint()) == TrimView(check)) continue;
      checks.push_back({old, column->GetName(), check, true});
    }
  }
  return checks;
}

bool TDBRestructure::DroppedBeforeChanges(std::string_view name) const {
  return droppedFirst_.count(FoldedText(TrimView(name))) != 0;
}

std::vector<std::vector<std::string>> TDBRestructure::QueryRows(const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  if (Connection == nullptr) return rows;
  Connection->OpenSQL(sql);
  TDBQuery& q = *Connection->Query;
  for (; !q.Eof(); q.Next()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const auto& field : q.Fields()) row.emplace_back(TrimView(q.FieldAsString(field.get())));
  }
  q.Close();
  return rows;
}

void TDBRestructure::RefuseBeforeStart(TVELNamedObject* object, const std::string& what) {
  Log(TVELMessageKind::Error, object, what + "; " + Target().dbmsname + " would refuse the change part-way.");
}

std::string TDBRestructure::TargetText(std::string_view templ) const {
  if (templ.empty() || templ.front() == '*' || IsBlankText(templ)) return {};
  std::string text = ReplaceTemplatePlaceholder(templ, "%terminator%", Target().TERMINATOR);
  return ReplaceAllIgnoringCase(text, "#13#10", "\r\n");
}

std::string TDBRestructure::TransactionNote(bool oneTransaction) const {
  const TVELDatabaseSettings& target = Target();
  // A client that runs on after an error would commit the statements around it.
  const std::string text =
      oneTransaction
          ? "The script runs in one transaction: run it so that it stops at its first error, and a failure "
            "leaves the database as it was."
          : target.dbmsname + " commits these statements one by one: a failure part-way leaves the statements "
                              "before it in the database.";
  return FormatCommentLine(text, target.BLOCKCOMMENTBEGIN, target.BLOCKCOMMENTEND);
}

void TDBRestructure::ReportStoppedAlter() {
  std::string text = "The alteration stopped at its first failing statement. " + Target().dbmsname +
                     " commits each statement, so the database is changed in part: " + std::to_string(ran_.size()) +
                     " statement(s) ran and stay, " + std::to_string(notRun_.size()) + " were not run.";
  const auto list = [&](const std::string& title, const std::vector<std::string>& statements) {
    text += "\r\n" + title + ":";
    if (statements.empty()) text += " none";
    for (const std::string& statement : statements) text += "\r\n" + statement;
  };
  list("Ran", ran_);
  list("Failed", failed_.empty() ? std::vector<std::string>{} : std::vector<std::string>{failed_});
  list("Not run", notRun_);
  Log(TVELMessageKind::Error, nullptr, text);
}

bool TDBRestructure::UndoStatement(const std::string& undo, const std::string& done, TVELNamedObject* object) {
  if (ScriptMode || !runFailed_ || !stopAtFailure_) return ExecuteStatement(undo, object);
  if (IsBlankText(undo) || undo.front() == '*') return false;
  try {
    Connection->ExecSQL(undo);
  } catch (const EVELError& e) {
    Log(TVELMessageKind::Error, object, e.Message() + "\r\n" + undo);
    return false;
  }
  Log(TVELMessageKind::Info, object, "SQL executed: \r\n" + undo);
  if (auto it = std::find(ran_.rbegin(), ran_.rend(), done); it != ran_.rend()) ran_.erase(std::next(it).base());
  return true;
}

void TDBRestructure::RefuseNotNullOverNullRows(const TLiveAlterChanges& changes, bool newColumns) {
  for (const auto& [table, column] : changes.NewNotNull) {
    const auto* old = dynamic_cast<const TVELAttribute*>(table->Attributes.FindMatching(column));
    if (old == nullptr && !newColumns) continue;
    std::string sql = "SELECT COUNT(*) FROM " + table->GetQuotedName();
    if (old != nullptr) sql += " WHERE " + old->GetQuotedName() + " IS NULL";
    const auto rows = QueryRows(sql);
    if (rows.empty() || rows.front().empty() || rows.front().front() == "0") continue;
    RefuseBeforeStart(column, "Column " + Quoted(table->GetName() + "." + column->GetName()) +
                                  " cannot become NOT NULL: " + rows.front().front() + " row(s) of the table " +
                                  (old != nullptr ? "hold NULL in it" : "would have no value in it"));
  }
}

bool TDBRestructure::DropByCatalogueName(TVELConstraint& constraint, const std::string& templ,
                                         const std::string& name) {
  const std::string mark = "\x1F" "constraintname" "\x1F";
  const std::string text =
      Filler->FillConstraint(constraint, ReplaceAllIgnoringCase(templ, "%quotedsimpleconstraintname%", mark));
  if (FindTextFrom(mark, text, 1) == 0) return false;
  return ExecuteStatement(ReplaceAllIgnoringCase(text, mark, Target().QuoteDDLName(std::string(TrimView(name)))),
                          &constraint);
}

/*
 * Splits test files written for psql and mysqltest into single statements and runs them against a
 * live server, keeping those the server accepted. SplitPsqlFile and SplitMysqltestFile walk the
 * text from front to back and sort its units into Statements or Skipped. What acts on the whole
 * server is sorted out there, so the runners send whatever Statements holds, in file order,
 * without a further check. RunOnPostgreSQL follows transactions so that rolled-back work is not
 * counted as accepted, while RunOnMariaDB stores each accepted statement with the delimiter a
 * client script needs. Both throw when they cannot connect.
 */
#include "zPeerSuiteRunner.h"

#include <libpq-fe.h>
#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "zMyTestServer.h"
#include "zPgTestServer.h"

namespace {

bool IdentStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || u >= 0x80;
}
bool IdentChar(char c) { return IdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The first word of a statement, lower-cased, past blanks and comments.
std::string FirstWord(std::string_view text, std::size_t words = 1) {
  std::string out;
  std::size_t i = 0;
  for (std::size_t taken = 0; taken < words; ++taken) {
    for (;;) {
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      if (text.substr(i, 2) == "--" || (text.substr(i, 1) == "#")) {
        // min turns a missing line end into the end of the text; substr would throw if i went past
        // it.
        i = std::min(text.size(), text.find('\n', i));
      } else if (text.substr(i, 2) == "/*") {
        const std::size_t end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? text.size() : end + 2;
      } else {
        break;
      }
    }
    const std::size_t start = i;
    while (i < text.size() && (IdentChar(text[i]) || text[i] == '$')) ++i;
    if (i == start) break;
    if (!out.empty()) out += ' ';
    out += Lower(text.substr(start, i - start));
  }
  return out;
}

bool Defines(std::string_view text) {
  const std::string word = FirstWord(text);
  return word == "create" || word == "alter" || word == "comment";
}

std::string Shortened(std::string_view text) {
  std::string one;
  for (char c : Trimmed(text)) one += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  if (one.size() > 60) one = one.substr(0, 57) + "...";
  return one;
}

// Line numbers by position.
class TLines {
public:
  explicit TLines(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts_.push_back(i + 1);
  }
  int At(std::size_t position) const {
    return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) + 1;
  }

private:
  std::vector<std::size_t> starts_;
};

std::size_t LineEnd(std::string_view text, std::size_t from) {
  const std::size_t end = text.find('\n', from);
  return end == std::string_view::npos ? text.size() : end;
}

void Skip(TPeerSplit& split, int line, std::string_view what, const std::string& why) {
  split.Skipped.push_back(std::to_string(line) + ": " + Shortened(what) + " (" + why + ")");
  if (Defines(what)) ++split.SkippedDefinitions;
}

// The end of a quoted text begun at from (the quote itself); a doubled quote
// stays inside, and so does an escaped one where backslashes escape.
std::size_t QuoteEnd(std::string_view text, std::size_t from, bool backslashes) {
  // Answers the position after the closing quote, or the text's end where none closes it. In
  // 'it''s' the pair in the middle is stepped over, so the literal ends at its last quote.
  const char quote = text[from];
  for (std::size_t i = from + 1; i < text.size(); ++i) {
    if (backslashes && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        ++i;
        continue;
      }
      return i + 1;
    }
  }
  return text.size();
}

// The end of a PostgreSQL comment begun at from ("/*"); they nest.
std::size_t BlockCommentEnd(std::string_view text, std::size_t from, bool nested) {
  int depth = 0;
  for (std::size_t i = from; i + 1 < text.size(); ++i) {
    if (text[i] == '/' && text[i + 1] == '*' && (nested || depth == 0)) {
      ++depth;
      ++i;
    } else if (text[i] == '*' && text[i + 1] == '/') {
      ++i;
      if (--depth == 0) return i + 1;
    }
  }
  return text.size();
}

// The dollar quote's tag ("$x$", "$$") begun at from, or "" where "$" begins
// none (a parameter "$1", a "$" inside a name).
std::string_view DollarTag(std::string_view text, std::size_t from) {
  if (from > 0 && IdentChar(text[from - 1])) return {};
  std::size_t i = from + 1;
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) return {};
  while (i < text.size() && IdentChar(text[i])) ++i;
  if (i >= text.size() || text[i] != '$') return {};
  return text.substr(from, i - from + 1);
}

// Statements the server takes for the whole cluster or its files, which no
// test database holds: the runner never sends them.
std::string PgServerWide(std::string_view statement) {
  const std::string two = FirstWord(statement, 2);
  for (const char* prefix : {"alter system", "create database", "drop database", "alter database", "create tablespace",
                             "drop tablespace", "alter tablespace", "load", "copy"})
    if (two == prefix || two.starts_with(std::string(prefix) + " ")) return "acts on the server, not the database";
  // The run's own roles sign every later session in.
  if (two == "alter role" || two == "alter user") {
    const std::string text = Lower(statement);
    for (const char* own : {"current_user", "session_user", "postgres", "tester"})
      if (text.find(own) != std::string::npos) return "changes the session's own role";
  }
  return {};
}

// MariaDB's accounts are the server's: the test user's password, changed by
// a file (directly, or by a routine or trigger it calls), would keep every
// later session out.
std::string MyServerWide(std::string_view statement) {
  const std::string two = FirstWord(statement, 2);
  for (const char* prefix : {"create user", "alter user", "drop user", "rename user", "grant", "revoke",
                             "set password", "create role", "drop role", "flush", "set global"})
    if (two == prefix || two.starts_with(std::string(prefix) + " ")) return "changes the server's accounts or settings";
  // The whole text is searched, not just its start, because a routine's body can change a password
  // too. A statement that only has a column of that name is therefore skipped as well.
  if (Lower(statement).find("password") != std::string::npos) return "changes the server's accounts or settings";
  return {};
}

bool IsCopyWithClientData(std::string_view statement) {
  if (FirstWord(statement) != "copy") return false;
  const std::string text = Lower(statement);
  return text.find("stdin") != std::string::npos || text.find("stdout") != std::string::npos;
}

}  // namespace

TPeerSplit SplitPsqlFile(std::string_view text) {
  TPeerSplit split;
  const TLines lines(text);
  std::string buffer;
  std::size_t start = 0;
  bool variables = false;
  // Set by \c and held until a statement is sent, so statements skipped in between do not lose the
  // new session.
  bool reconnect = false;
  bool copyData = false;
  int depth = 0;

  // Ends the unit in buffer: it is sent or skipped with a reason, and the state is reset for the
  // next one. The COPY test comes before PgServerWide, which refuses COPY as well; in the other
  // order copyData would stay false and the data lines would be read as SQL.
  const auto finish = [&](bool send, const std::string& why) {
    const int line = lines.At(start);
    if (!send)
      Skip(split, line, buffer, why);
    else if (variables)
      Skip(split, line, buffer, "uses psql variables");
    else if (IsCopyWithClientData(buffer)) {
      Skip(split, line, buffer, "COPY with the client's data");
      // Only COPY from stdin is followed by data lines in the file; one to stdout is not.
      copyData = Lower(buffer).find("stdin") != std::string::npos;
    } else if (const std::string reason = PgServerWide(buffer); !reason.empty()) {
      Skip(split, line, buffer, reason);
    } else {
      split.Statements.push_back({buffer, line, reconnect});
      reconnect = false;
    }
    buffer.clear();
    variables = false;
    depth = 0;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    if (copyData) {
      // The data begins on the line after the statement and ends at "\.".
      i = LineEnd(text, i) + 1;
      while (i < text.size()) {
        const std::size_t end = LineEnd(text, i);
        const bool last = Trimmed(text.substr(i, end - i)) == "\\.";
        i = end + 1;
        if (last) break;
      }
      copyData = false;
      continue;
    }
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (buffer.empty() && std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '-' && next == '-') {
      const std::size_t end = LineEnd(text, i);
      // A comment inside a statement stays in it. The line end is left for the next turn, which
      // adds it to the buffer, so the comment does not swallow the line after it.
      if (!buffer.empty()) buffer.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '\\') {
      // A meta-command runs to the line's end.
      const std::size_t end = LineEnd(text, i);
      const std::string_view command = text.substr(i, end - i);
      std::size_t nameEnd = 1;
      while (nameEnd < command.size() && std::isalpha(static_cast<unsigned char>(command[nameEnd]))) ++nameEnd;
      const std::string name = Lower(command.substr(1, nameEnd - 1));
      const int line = lines.At(i);
      i = end;
      if (name == "g" || name == "gx") {
        if (!Trimmed(buffer).empty()) finish(true, "");
      } else if (name == "gset" || name == "gexec" || name == "gdesc" || name == "crosstabview" ||
                 name == "watch") {
        if (!Trimmed(buffer).empty()) finish(false, "sent by \\" + name + ", whose rows are the client's");
      } else if (name == "r" || name == "reset") {
        buffer.clear();
        variables = false;
        depth = 0;
      } else {
        if (name == "c" || name == "connect") reconnect = true;
        if (name == "copy" && Lower(command).find("stdin") != std::string::npos) copyData = true;
        // The buffer is left as it is, so a statement begun before the command goes on after it.
        Skip(split, line, command, "psql meta-command");
      }
      continue;
    }
    if (buffer.empty()) start = i;
    if (c == '/' && next == '*') {
      const std::size_t end = BlockCommentEnd(text, i, true);
      if (buffer.empty()) {
        i = end;
        continue;
      }
      buffer.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    // Quoted text goes into the buffer whole, so semicolons, parentheses and colons in it have no
    // effect. The E counts as a prefix only when it is a word of its own, not the last letter of a
    // longer one.
    if (c == '\'' || c == '"') {
      // E'...' takes backslash escapes.
      const bool escapes = c == '\'' && !buffer.empty() && (buffer.back() == 'E' || buffer.back() == 'e') &&
                           (buffer.size() < 2 || !IdentChar(buffer[buffer.size() - 2]));
      const std::size_t end = QuoteEnd(text, i, escapes);
      buffer.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '$') {
      if (const std::string_view tag = DollarTag(text, i); !tag.empty()) {
        // The body is copied up to the same tag without a look inside, so the semicolons of a
        // function's body do not end the statement. Without a closing tag it runs to the end of
        // the file.
        const std::size_t close = text.find(tag, i + tag.size());
        const std::size_t end = close == std::string_view::npos ? text.size() : close + tag.size();
        buffer.append(text.substr(i, end - i));
        i = end;
        continue;
      }
    }
    // Matches :name, :'name' and :"name". In a cast such as x::int the first colon is ruled out by
    // the one after it and the second by the one before it; := has no name after its colon.
    if (c == ':' && (i == 0 || text[i - 1] != ':') && next != ':' &&
        (next == '\'' || next == '"' || IdentStart(next)))
      variables = true;
    // A semicolon in parentheses does not end a statement, as in the action list of CREATE RULE
    // ... DO (a; b). A stray closing parenthesis cannot take depth below zero.
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    buffer += c;
    ++i;
    if (c == ';' && depth == 0) {
      // A semicolon alone is no statement and is dropped without a Skipped line.
      if (Trimmed(buffer) == ";")
        buffer.clear();
      else
        finish(true, "");
    }
  }
  // psql sends what is left in its buffer at the end of the file.
  if (!Trimmed(buffer).empty()) finish(true, "");
  return split;
}

namespace {

// mysqltest's own commands (a statement whose first word is one of them is no SQL).
bool IsMysqltestCommand(const std::string& word) {
  static const char* const commands[] = {
      "append_file", "cat_file", "change_user", "character_set", "chmod", "connect", "connection", "copy_file",
      "copy_files_wildcard", "dec", "diff_files", "die", "dirty_close", "disconnect", "echo", "end_timer", "error",
      "eval", "exec", "exec_in_background", "execw", "exit", "expr", "file_exists", "force-cpdir", "force-rmdir",
      "horizontal_results", "inc", "let", "list_files", "list_files_append_file", "list_files_write_file",
      "lowercase_result", "mkdir", "move_file", "output", "partially_sorted_result", "perl", "ping", "query",
      "query_attributes", "query_get_value", "query_horizontal", "query_vertical", "real_sleep", "reap",
      "remove_file", "remove_files_wildcard", "replace_column", "replace_numeric_round", "replace_regex",
      "replace_result", "require", "result", "result_format", "rmdir", "save_master_pos", "send", "send_eval",
      "send_quit", "send_shutdown", "shutdown_server", "skip", "sleep", "sorted_result", "source", "start_timer",
      "sync_slave_with_master", "sync_with_master", "system", "vertical_results", "wait_for_slave_to_stop",
      "write_file", "write_line", "enable_prepare_warnings", "disable_prepare_warnings", "delimiter"};
  if (word.starts_with("disable_") || word.starts_with("enable_")) return true;
  return std::find(std::begin(commands), std::end(commands), word) != std::end(commands);
}

}  // namespace

TPeerSplit SplitMysqltestFile(std::string_view text) {
  TPeerSplit split;
  const TLines lines(text);
  std::string delimiter = ";";
  bool expectError = false;

  // Runs (or leaves out) one SQL statement of the file.
  const auto statement = [&](std::string_view sql, int line) {
    sql = Trimmed(sql);
    if (sql.empty()) return;
    // The flag stands for one statement: the next that is not empty uses it up.
    if (expectError) {
      Skip(split, line, sql, "the file expects it to fail");
      expectError = false;
      return;
    }
    if (FirstWord(sql) == "use") {
      Skip(split, line, sql, "the session stays on the test's database");
      return;
    }
    if (const std::string reason = MyServerWide(sql); !reason.empty()) {
      Skip(split, line, sql, reason);
      return;
    }
    split.Statements.push_back({std::string(sql), line, false});
  };
  // Skips the lines after a command up to its terminator line (perl, write_file).
  const auto skipText = [&](std::size_t& i, const std::string& terminator) {
    while (i < text.size()) {
      const std::size_t end = LineEnd(text, i);
      const bool last = Trimmed(text.substr(i, end - i)) == terminator;
      i = end + 1;
      if (last) break;
    }
  };
  // A command, from "--" or ended by the delimiter; i is past it.
  const auto command = [&](std::string_view unit, int line, std::size_t& i) {
    const std::string word = FirstWord(unit);
    std::string_view rest = Trimmed(unit);
    rest.remove_prefix(std::min(rest.size(), word.size()));
    rest = Trimmed(rest);
    if (word == "delimiter") {
      // The old delimiter still ends this command: with ";" in force, "delimiter |;" leaves "|" in
      // rest, and a later "delimiter ;|" brings ";" back.
      delimiter = std::string(rest);
    } else if (word == "error") {
      expectError = true;
    } else if (word == "query" || word == "send" ||
               ((word == "eval" || word == "send_eval") && rest.find('$') == std::string_view::npos)) {
      // query and send hand over their SQL as it stands, and so does eval when it holds no $ to
      // replace; eval with a variable goes to the branch further down.
      statement(rest, line);
    } else if (word == "perl" || word == "write_file" || word == "append_file") {
      // The text after runs to a line with the terminator (EOF unless named).
      std::string terminator = "EOF";
      if (word != "perl") {
        const std::string_view arguments = Trimmed(rest);
        if (const std::size_t space = arguments.find_first_of(" \t"); space != std::string_view::npos)
          terminator = std::string(Trimmed(arguments.substr(space)));
      } else if (!rest.empty()) {
        terminator = std::string(rest);
      }
      Skip(split, line, unit, "mysqltest command with a text of its own");
      // The text begins on the line after the command, so what is left of the command's own line
      // is passed first.
      i = LineEnd(text, i) + 1;
      skipText(i, terminator);
    } else if (word == "eval" || word == "send_eval") {
      Skip(split, line, rest, "built from mysqltest variables");
    } else {
      Skip(split, line, unit, "mysqltest command");
    }
  };

  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const std::size_t lineEnd = LineEnd(text, i);
    const std::string_view line = text.substr(i, lineEnd - i);
    const int number = lines.At(i);
    if (line.starts_with("#")) {
      i = lineEnd;
      continue;
    }
    // A "--" line is a command only when its first word is one; any other is a plain SQL comment
    // and is dropped.
    if (line.starts_with("--")) {
      const std::string word = FirstWord(line.substr(2));
      i = lineEnd;
      if (IsMysqltestCommand(word)) command(line.substr(2), number, i);
      continue;
    }
    const std::string word = FirstWord(line);
    if ((word == "if" || word == "while") && Trimmed(line.substr(word.size())).starts_with("(")) {
      // The block runs to its closing brace line; nested blocks open with a
      // line that ends in "{".
      int depth = 0;
      int definitions = 0;
      std::size_t at = i;
      // Lets the brace stand on a line after the condition: until the first "{" is met, a depth of
      // 0 does not end the block.
      bool opened = false;
      while (at < text.size()) {
        const std::size_t end = LineEnd(text, at);
        const std::string_view l = Trimmed(text.substr(at, end - at));
        at = end + 1;
        if (l.starts_with("}")) --depth;
        if (l.ends_with("{")) {
          ++depth;
          opened = true;
        }
        if (Defines(l)) ++definitions;
        if (opened && depth <= 0) break;
      }
      split.Skipped.push_back(std::to_string(number) + ": " + word + " block (mysqltest command)");
      split.SkippedDefinitions += definitions;
      i = at;
      continue;
    }
    // A statement or command runs to the delimiter, outside quotes and comments.
    std::size_t at = i;
    // The delimiter is compared before anything else at each position, and quoted text and block
    // comments are jumped over, so a ";" within them does not cut the statement. Backslashes
    // escape in single and double quotes, not in backquoted names.
    while (at < text.size() && text.compare(at, delimiter.size(), delimiter) != 0) {
      const char c = text[at];
      if (c == '\'' || c == '"' || c == '`')
        at = QuoteEnd(text, at, c != '`');
      else if (c == '/' && at + 1 < text.size() && text[at + 1] == '*')
        at = BlockCommentEnd(text, at, false);
      else
        ++at;
    }
    const std::string_view unit = text.substr(i, at - i);
    i = std::min(text.size(), at + delimiter.size());
    if (IsMysqltestCommand(word))
      command(unit, number, i);
    else
      statement(unit, number);
  }
  return split;
}

namespace {

// Where a transaction of the session stands, for deciding what it kept.
class TPgTransaction {
public:
  // The statement ran with the command tag given, the session now being in
  // the state given; answers the statements that are now kept for good.
  std::vector<std::string> After(const std::string& statement, bool ok, const std::string& tag,
                                 PGTransactionStatusType state, int& undone) {
    // Goes by the server's state and command tag rather than by the statement's words, so END
    // counts as the COMMIT it is. Outside a transaction an accepted statement is kept at once;
    // inside, it waits in pending_ until the transaction ends. BEGIN, CREATE TABLE and COMMIT thus
    // answer nothing, nothing, and then all three.
    std::vector<std::string> kept;
    const bool inside = state == PQTRANS_INTRANS || state == PQTRANS_INERROR;
    if (!open_ && !inside) {
      if (ok) kept.push_back(statement);
      return kept;
    }
    if (!open_) {
      open_ = true;
      pending_.clear();
      savepoints_.clear();
    }
    if (ok && inside) {
      if (tag == "SAVEPOINT") {
        // The size is taken before SAVEPOINT itself is added, so cutting back to it removes that
        // statement as well.
        savepoints_.push_back({LastName(statement), pending_.size()});
      } else if (tag == "ROLLBACK") {
        // ROLLBACK TO [SAVEPOINT] name: what came after the savepoint is undone.
        const std::string name = LastName(statement);
        // Names can repeat and the newest one counts, so the search runs from the back. After
        // BEGIN, SAVEPOINT a and CREATE TABLE the savepoint holds 1: ROLLBACK TO a adds 2 to
        // undone and leaves BEGIN.
        for (std::size_t s = savepoints_.size(); s-- > 0;) {
          if (savepoints_[s].first != name) continue;
          undone += static_cast<int>(pending_.size() - savepoints_[s].second);
          pending_.resize(savepoints_[s].second);
          // Savepoints set after this one are gone, but PostgreSQL keeps the one rolled back to,
          // so it can be used again.
          savepoints_.resize(s + 1);
          break;
        }
        return kept;
      }
      pending_.push_back(statement);
      return kept;
    }
    if (inside) return kept;  // refused inside the transaction
    // The transaction ended: kept when it committed.
    open_ = false;
    // COMMIT of a failed transaction comes back with the tag ROLLBACK, so it lands in the other
    // branch and the pending statements are counted as undone.
    if (ok && tag == "COMMIT") {
      kept = std::move(pending_);
      kept.push_back(statement);
    } else {
      undone += static_cast<int>(pending_.size());
    }
    pending_.clear();
    return kept;
  }
  int Pending() const { return static_cast<int>(pending_.size()); }

private:
  // Answers the last identifier: "ROLLBACK TO SAVEPOINT A;" gives a. An unquoted name is
  // lower-cased, as the server folds it, and a quoted one keeps its case, so a savepoint is found
  // under either form.
  static std::string LastName(const std::string& statement) {
    std::string_view text = Trimmed(statement);
    if (text.ends_with(";")) text.remove_suffix(1);
    text = Trimmed(text);
    std::size_t at = text.size();
    while (at > 0 && (IdentChar(text[at - 1]) || text[at - 1] == '"')) --at;
    std::string name(text.substr(at));
    if (name.size() >= 2 && name.front() == '"') return name.substr(1, name.size() - 2);
    return Lower(name);
  }

  bool open_ = false;
  std::vector<std::string> pending_;
  std::vector<std::pair<std::string, std::size_t>> savepoints_;
};

// libpq prints notices to stderr by default; this takes them and drops them.
void Quiet(void*, const char*) {}

PGconn* PgConnect(const TPgTestServer& server, const std::string& database) {
  // A statement that waits on a lock or loops is refused, not waited for.
  const char* keys[] = {"host", "port", "dbname", "user", "password", "options", "connect_timeout", nullptr};
  const char* values[] = {server.Host.c_str(),     server.Port.c_str(),
                          database.c_str(),        server.User.c_str(),
                          server.Password.c_str(), "-c statement_timeout=20000 -c lock_timeout=5000",
                          "20",                    nullptr};
  // keys and values go together by position and end at the null pair. The last argument of 0 makes
  // the database name count as it stands, not as a connection string.
  PGconn* connection = PQconnectdbParams(keys, values, 0);
  if (PQstatus(connection) != CONNECTION_OK) {
    // The text belongs to the connection, so it is copied before PQfinish, which a failed
    // connection needs too.
    const std::string message = PQerrorMessage(connection);
    PQfinish(connection);
    throw std::runtime_error("cannot connect to " + database + ": " + message);
  }
  PQsetNoticeProcessor(connection, Quiet, nullptr);
  return connection;
}

}  // namespace

TPeerRun RunOnPostgreSQL(const TPgTestServer& server, const std::string& database, const TPeerSplit& split) {
  TPeerRun run;
  PGconn* connection = PgConnect(server, database);
  TPgTransaction transaction;
  for (const TPeerStatement& statement : split.Statements) {
    if (statement.Reconnect || PQstatus(connection) != CONNECTION_OK) {
      // A new session ends the open transaction without committing it.
      PQfinish(connection);
      connection = PgConnect(server, database);
      // An idle state with ok false closes what was open: its pending statements are added to
      // Refused and none is accepted.
      for (const std::string& kept : transaction.After("", false, "", PQTRANS_IDLE, run.Refused))
        run.Accepted.push_back(kept);
    }
    ++run.Sent;
    PGresult* result = PQexec(connection, statement.Text.c_str());
    const ExecStatusType status = PQresultStatus(result);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
    // Copied here because PQclear frees the tag with the result.
    const std::string tag = PQcmdStatus(result);
    PQclear(result);
    if (status == PGRES_COPY_IN) {
      // The message makes the server end the COPY with an error rather than wait for rows.
      PQputCopyEnd(connection, "no data here");
      ok = false;
    } else if (status == PGRES_COPY_OUT) {
      char* row = nullptr;
      while (PQgetCopyData(connection, &row, 0) > 0) PQfreemem(row);
    }
    // A COPY leaves more results behind. They have to be read up to null before
    // PQtransactionStatus gives a settled state and the next PQexec finds the connection idle.
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT)
      while (PGresult* rest = PQgetResult(connection)) PQclear(rest);
    if (!ok) ++run.Refused;
    for (std::string& kept : transaction.After(statement.Text, ok, tag, PQtransactionStatus(connection), run.Refused))
      run.Accepted.push_back(std::move(kept));
  }
  // An open transaction at the end of the file is rolled back by the session's end.
  run.Refused += transaction.Pending();
  PQfinish(connection);
  return run;
}

namespace {

MYSQL* MyConnect(const TMyTestServer& server, const std::string& database) {
  MYSQL* connection = mysql_init(nullptr);
  const unsigned int timeout = 20;
  mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // CLIENT_MULTI_RESULTS lets a CALL give several result sets; it does not by itself allow several
  // statements in one text.
  if (mysql_real_connect(connection, server.Host.c_str(), server.User.c_str(), server.Password.c_str(),
                         database.c_str(), static_cast<unsigned>(std::stoi(server.Port)), nullptr,
                         CLIENT_MULTI_RESULTS) == nullptr) {
    const std::string message = mysql_error(connection);
    mysql_close(connection);
    throw std::runtime_error("cannot connect to " + database + ": " + message);
  }
  // A statement that waits on a lock or loops is refused, not waited for.
  mysql_query(connection, "SET SESSION max_statement_time = 20, lock_wait_timeout = 5, innodb_lock_wait_timeout = 5");
  return connection;
}

// The statement as the accepted script writes it: one holding ";" goes
// between delimiters of its own, as the client needs it.
std::string MyScriptStatement(const std::string& statement) {
  if (statement.find(';') == std::string::npos) return statement + ";";
  // A text with "//" in it gets "///", and so on until the delimiter is not found in it. A body
  // such as BEGIN SELECT 1; END goes between "DELIMITER //" and "DELIMITER ;", which gives the
  // client its usual delimiter back.
  std::string delimiter = "//";
  while (statement.find(delimiter) != std::string::npos) delimiter += "/";
  return "DELIMITER " + delimiter + "\n" + statement + delimiter + "\nDELIMITER ;";
}

}  // namespace

TPeerRun RunOnMariaDB(const TMyTestServer& server, const std::string& database, const TPeerSplit& split) {
  TPeerRun run;
  MYSQL* connection = MyConnect(server, database);
  for (const TPeerStatement& statement : split.Statements) {
    ++run.Sent;
    bool ok = mysql_real_query(connection, statement.Text.data(), statement.Text.size()) == 0;
    // Every result of the statement (a CALL gives several) is read.
    for (;;) {
      // A statement without rows gives null here. Each set has to be read, because the connection
      // refuses the next query while results are waiting.
      if (MYSQL_RES* result = mysql_store_result(connection)) mysql_free_result(result);
      const int next = mysql_next_result(connection);
      // 0 means another result follows, -1 that there is none, and above 0 that a later one
      // failed, which makes the whole statement count as refused.
      if (next > 0) ok = false;
      if (next != 0) break;
    }
    if (ok) {
      // Accepted takes the statement in its script form, delimiter included, not the bare text
      // that was sent.
      run.Accepted.push_back(MyScriptStatement(statement.Text));
      continue;
    }
    ++run.Refused;
    const unsigned error = mysql_errno(connection);
    if (error == 2006 || error == 2013) {  // the server closed the session
      mysql_close(connection);
      connection = MyConnect(server, database);
    }
  }
  mysql_close(connection);
  return run;
}

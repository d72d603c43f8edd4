#pragma once
// The engines' own regression files run as their own clients run them, one
// statement at a time into a fresh database, errors not stopping the run:
// psql's splitting for PostgreSQL's regress files, mysqltest's for MariaDB's
// main suite. What the server accepted (and a transaction kept) is the
// file's accepted script, in order; what the client would not send to the
// server (its own commands, statements built from its variables, data after
// COPY ... FROM stdin, statements the file expects to fail) is left out and
// counted, each with its reason.
#include <string>
#include <string_view>
#include <vector>

struct TPgTestServer;
struct TMyTestServer;

struct TPeerStatement {
  std::string Text;  // as the client sends it
  int Line = 0;      // where it begins in the file
  // psql's \c: a new session on the same database before this statement.
  bool Reconnect = false;
};

struct TPeerSplit {
  std::vector<TPeerStatement> Statements;
  // "<line>: <what> (<why>)" for each client command and statement left out.
  std::vector<std::string> Skipped;
  // Statements left out that would have defined something (CREATE, ALTER ...
  // built from the client's variables or inside its blocks): the accepted
  // script misses what they would have made.
  int SkippedDefinitions = 0;
};

// psql's rules: ";" ends a statement outside quotes, dollar quotes, comments
// and parentheses; a backslash begins a meta-command to the line's end
// (\g and \gx send the buffer, \gset, \gexec and the like send it to no
// server statement of ours, \c starts a new session, the rest do nothing
// here); COPY ... FROM stdin and its data up to "\." are left out, and so are
// statements that use the client's variables (:name, :'name', :"name").
TPeerSplit SplitPsqlFile(std::string_view text);

// mysqltest's rules: "--" begins a one-line command, "#" a comment line;
// other text runs to the current delimiter, and is a command when its first
// word is one of mysqltest's. "delimiter" changes the delimiter; "--error"
// (or "error") marks the next statement as expected to fail: it is left out;
// let, eval with variables, source, if and while blocks, perl and write_file
// texts, connections and the display switches are left out.
TPeerSplit SplitMysqltestFile(std::string_view text);

struct TPeerRun {
  int Sent = 0;
  std::vector<std::string> Accepted;  // each with its terminator, in order
  int Refused = 0;                    // refused by the server, or undone by a rollback
};

// Runs the statements on the server's database, each on its own, as the
// server's user; a statement running past a time limit is refused. A
// transaction's statements are accepted when it commits clean; those after
// a savepoint the transaction rolls back to are not.
TPeerRun RunOnPostgreSQL(const TPgTestServer& server, const std::string& database, const TPeerSplit& split);
TPeerRun RunOnMariaDB(const TMyTestServer& server, const std::string& database, const TPeerSplit& split);

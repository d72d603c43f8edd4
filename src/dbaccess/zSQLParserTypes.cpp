// Data type clauses of the script import, and their short form for the type
// texts of a catalogue.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <span>

#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

struct TTypeClause {
  std::string TypeName;
  std::string ArrayOptions;
  std::string Length = "0";
  int32_t Precision = 0;
  std::string Items;
  std::string Expression;
  bool AutoNumber = false;
  int32_t Seed = 0;
  int32_t Increment = 1;
  bool ZeroFill = false;
  bool Unsigned = false;
  std::string CharacterSet;
  std::string DTOptions;
};

bool ReadInt(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  int32_t parsed = 0;
  const auto result = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), end, parsed);
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

// ENUM and SET items: the non-blank tokens after "(" up to the first ")",
// commas left out, joined by ",".
template <class Expand>
std::string ReadItems(TTokenView tokens, int open, Expand&& expand) {
  std::string items;
  for (const std::string& item : TokensInParens(tokens, open)) {
    if (!items.empty()) items += ",";
    items += expand(item);
  }
  return items;
}

// Length and, after a comma, precision of "(" length [, precision] ")".
// False when a precision is written but is no integer.
bool ReadLengthAndPrecision(TTokenView tokens, int open, TTypeClause& clause) {
  const int length = NextNonBlankAfter(open, tokens);
  if (length < 0 || tokens[length] == ")") return true;
  clause.Length = tokens[length];
  const int comma = NextNonBlankAfter(length, tokens);
  if (!TokenIs(tokens, comma, ",")) return true;
  return ReadInt(TokenAt(tokens, NextNonBlankAfter(comma, tokens)), clause.Precision);
}

// IDENTITY [ ( seed [, increment] ) ]; values that are no integers keep the
// defaults. GENERATED ... AS IDENTITY [ ( options ) ] starts at 1 unless its
// START WITH says otherwise: a start of 0 is below the minimum such an
// identity has unless it names one. Where the engine gives START WITH plus
// the increment first (startsBefore), an identity that names no start starts
// at 0, so that its first value is 1 there too.
void ReadIdentity(TTokenView tokens, int identity, TTypeClause& clause, bool startsBefore = false) {
  clause.AutoNumber = true;
  const int open = NextNonBlankAfter(identity, tokens);
  int before = identity - 1;
  while (before >= 0 && IsBlankToken(tokens[static_cast<std::size_t>(before)])) --before;
  if (TokenIs(tokens, before, "AS")) {
    clause.Seed = startsBefore ? 0 : 1;
    ReadIdentityOptions(tokens, open, clause.Seed, clause.Increment);
    return;
  }
  if (!TokenIs(tokens, open, "(")) return;
  const int seed = NextNonBlankAfter(open, tokens);
  ReadInt(TokenAt(tokens, seed), clause.Seed);
  const int comma = seed < 0 ? -1 : NextNonBlankAfter(seed, tokens);
  if (TokenIs(tokens, comma, ",")) ReadInt(TokenAt(tokens, NextNonBlankAfter(comma, tokens)), clause.Increment);
}

// The first token after last that is one of the end words, or a "," or ")"
// outside the clause's parentheses; the list's size when none is.
int ClauseEnd(TTokenView tokens, int last, std::span<const std::string_view> ends) {
  int depth = 0;
  for (int i = last + 1; i < static_cast<int>(tokens.size()); ++i) {
    const std::string& token = tokens[static_cast<std::size_t>(i)];
    if (token == "(") {
      ++depth;
    } else if (token == ")") {
      if (depth-- == 0) return i;
    } else if (depth == 0) {
      if (token == "," || token == ";") return i;
      for (std::string_view word : ends)
        if (IsKeyword(token, word)) return i;
    }
  }
  return static_cast<int>(tokens.size());
}

// The first token after last that ends a type clause: a column or domain
// constraint word (AS of a generated column's short form among them), or a
// "," or ")" outside the type's parentheses; the list's size when none does.
int TypeClauseEnd(TTokenView tokens, int last) {
  static constexpr std::string_view kEnds[] = {
      "NOT",      "NULL",     "DEFAULT",   "CONSTRAINT",     "PRIMARY",       "UNIQUE",  "CHECK",
      "REFERENCES", "COLLATE", "GENERATED", "COMMENT",       "IDENTITY",      "AUTO_INCREMENT",
      "AUTOINCREMENT", "ON",   "CHARACTER", "UNSIGNED",      "ZEROFILL",      "USING",   "AS"};
  return ClauseEnd(tokens, last, kEnds);
}

// SQLite's reading of a column's type: every word up to the first column
// constraint word, a "," or the ")" closing the column list, with the
// parentheses of a length in it.
int DeclaredTypeEnd(TTokenView tokens, int start) {
  static constexpr std::string_view kEnds[] = {"CONSTRAINT", "PRIMARY", "NOT",        "NULL",      "UNIQUE", "CHECK",
                                               "DEFAULT",    "COLLATE", "REFERENCES", "GENERATED", "AS"};
  return ClauseEnd(tokens, start, kEnds);
}

void StoreClause(const TTypeClause& clause, TVELDataType& dataType, bool withArrayAndExpression,
                 bool withCharacterSet) {
  const bool computed = withArrayAndExpression && clause.TypeName == "AS";
  dataType.SetDataType(clause.TypeName);
  if (withArrayAndExpression) dataType.SetArrayOptions(clause.ArrayOptions);
  dataType.SetLength(clause.Length);
  dataType.SetPrecision(clause.Precision);
  dataType.SetAutoNumber(clause.AutoNumber);
  dataType.SetZeroFill(clause.ZeroFill);
  dataType.SetUnsigned(clause.Unsigned);
  if (withCharacterSet) dataType.SetCharacterSet(clause.CharacterSet);
  dataType.SetItems(clause.Items);
  if (withArrayAndExpression && (clause.TypeName == "XML" || clause.TypeName == "COMPUTED BY" || computed))
    dataType.SetExpression(clause.Expression);
  if (computed) {
    dataType.SetDataType("COMPUTEDFIELD");
    dataType.SetDTOptions(clause.DTOptions);
  }
  if (clause.AutoNumber) {
    dataType.SetSeed(clause.Seed);
    dataType.SetIncrement(clause.Increment);
  }
}

// Array bounds written with blanks or signs inside (INTEGER[3, 0:4],
// NUMERIC(9,2)[-1:5]) come in several tokens: they are put back into the
// first, so the bounds read as one text. Only brackets that follow a type
// name or hold a number are bounds; [name] is a quoted name.
void MergeArrayBounds(std::span<std::string> tokens, int start) {
  for (std::size_t i = static_cast<std::size_t>(start); i < tokens.size(); ++i) {
    std::string& token = tokens[i];
    const std::size_t open = token.find('[');
    if (open == std::string::npos) continue;
    const char after = open + 1 < token.size() ? token[open + 1] : '\0';
    const bool bounds = open > 0 || std::isdigit(static_cast<unsigned char>(after)) || after == '-' || after == '+';
    if (!bounds || token.find(']', open) != std::string::npos) return;
    std::size_t close = i + 1;
    while (close < tokens.size() && tokens[close].find(']') == std::string::npos) ++close;
    if (close >= tokens.size()) return;
    for (std::size_t j = i + 1; j <= close; ++j) {
      token += IsBlankToken(tokens[j]) ? std::string(" ") : tokens[j];
      // An empty token reads as a line break elsewhere: a blank stands for it.
      tokens[j] = " ";
    }
    return;
  }
}

// The segment size a BLOB gets where its statement names none.
constexpr int32_t kServerSegmentSize = 80;

}  // namespace

bool TVELSQLParser::ReadTypedComputedColumn(int start, TVELAttribute& attribute, std::span<std::string> tokens) {
  // type COMPUTED [BY] (expression): a computed column that declares the
  // type of its values. isql's extracts write every computed column so,
  // first with the expression NULL and then again in an ALTER TABLE.
  const TSLDatatypes* types = Model != nullptr ? Model->DataTypes.get() : nullptr;
  if (types == nullptr || types->IndexOfTypeName("COMPUTED BY") < 0 || IsKeyword(TokenAt(tokens, start), "COMPUTED"))
    return false;
  const int computed = FindToken("COMPUTED", start, tokens);
  if (computed <= start) return false;
  int open = NextNonBlankAfter(computed, tokens);
  if (TokenIs(tokens, open, "BY")) open = NextNonBlankAfter(open, tokens);
  const int close = TokenIs(tokens, open, "(") ? ClosingParen(tokens, open) : -1;
  if (close < 0) return false;
  TVELDataType& dataType = *attribute.DataType;
  dataType.SetDataType("COMPUTED BY");
  dataType.ResetToDefaults();
  dataType.SetExpression(ExpandStringRefs(JoinOneLine(tokens, open + 1, close - 1)));
  dataType.SetDTOptions(ExpandStringRefs(JoinOneLine(tokens, start, computed - 1)));
  return true;
}

namespace {

// What ParseDataType has read of one declaration so far; each of its steps
// below fills a part.
struct TTypeReading {
  TTypeClause Clause;
  // The type's name as written, for a domain of that name.
  std::string DomainName;
  // The last word of the type's name.
  int Last = 0;
  // The parentheses after the name; Close is -1 without them.
  int Open = -1;
  int Close = -1;
  // The last token of the name, its parentheses and time zone words.
  int TypeLast = 0;
  // Where the clauses after the type begin.
  int TypeEnd = 0;
  bool Listed = true;
  bool ZeroLength = false;
  // NUMBER(*,0): the model reads a scale of 0 as none, and NUMBER(*) is
  // another type (a float, where NUMBER(*,0) holds integers).
  bool StarZeroScale = false;
  bool ComputedColumn = false;
  // The declaration as the model keeps it written, where it does so.
  std::string Written;
  bool KeptDeclared = false;
  std::string ShortSegmentSize;
};

const TSLDatatypes* TargetTypes(const TVELSQLParser& parser) {
  return parser.Model != nullptr ? parser.Model->DataTypes.get() : nullptr;
}

// The type's name of up to four words, and brackets of an array written
// inside or after them.
void ReadTypeName(const TVELSQLParser& parser, std::span<std::string> tokens, int start, TTypeReading& reading) {
  auto typeWord = [&parser](const std::string& token) {
    return UnquoteIdentifier(parser.ExpandStringRefs(UpperCase(token)));
  };
  // A domain is looked up by the name as written: upper-cased, "ınteger"
  // would be "INTEGER" and find the type's name, not the domain's.
  auto writtenWord = [&parser](const std::string& token) {
    return UnquoteIdentifier(parser.ExpandStringRefs(token));
  };
  TTypeClause& clause = reading.Clause;
  std::string& domainName = reading.DomainName;
  reading.Last = start;
  const int next = NextNonBlankAfter(start, tokens);
  if (next < 0) {
    clause.TypeName = typeWord(tokens[start]);
    domainName = writtenWord(tokens[start]);
    const std::size_t open = clause.TypeName.find('[');
    if (open != std::string::npos && clause.TypeName.find(']') != std::string::npos) {
      clause.ArrayOptions = clause.TypeName.substr(open);
      clause.TypeName.resize(open);
      domainName.resize(std::min(domainName.size(), domainName.find('[')));
    }
    return;
  }
  const std::string own = parser.ExpandStringRefs(tokens[start]);
  const std::size_t open = own.find('['), close = own.find(']');
  const std::string nextText = parser.ExpandStringRefs(tokens[next]);
  if (open != std::string::npos && open >= 1 && close != std::string::npos && close >= 2) {
    clause.ArrayOptions = UpperCase(std::string_view(own).substr(open));
    tokens[start] = own.substr(0, open);
  } else if (nextText.find('[') != std::string::npos && nextText.find(']') != std::string::npos) {
    // The brackets may follow the type's last word: character varying[].
    const std::size_t bracket = nextText.find('[');
    clause.ArrayOptions = nextText.substr(bracket);
    if (bracket == 0) tokens[next].clear();
    else tokens[next] = nextText.substr(0, bracket);
  } else {
    const int bracket = FindTokenContaining("[", next, tokens);
    if (bracket >= 0 && tokens[bracket].find(']') != std::string::npos) {
      clause.ArrayOptions = parser.ExpandStringRefs(tokens[bracket]);
      tokens[bracket].clear();
    }
  }
  const std::string single = typeWord(tokens[start]);
  const std::string twoWords = single + " " + typeWord(tokens[next]);
  const TSLDatatypes* types = TargetTypes(parser);
  // Three words name a type too (BLOB SUB_TYPE TEXT, a text BLOB, not a
  // BLOB of bytes); the longest name the target's list knows wins.
  const int third = NextNonBlankAfter(next, tokens);
  const std::string threeWords = third < 0 ? std::string() : twoWords + " " + typeWord(tokens[third]);
  // ... and four (TIME WITH TIME ZONE).
  const int fourth = third < 0 ? -1 : NextNonBlankAfter(third, tokens);
  const std::string fourWords = fourth < 0 ? std::string() : threeWords + " " + typeWord(tokens[fourth]);
  if (types != nullptr && fourth >= 0 && types->IndexOfTypeName(fourWords) >= 0) {
    clause.TypeName = fourWords;
    domainName = writtenWord(tokens[start]) + " " + writtenWord(tokens[next]) + " " + writtenWord(tokens[third]) +
                 " " + writtenWord(tokens[fourth]);
    reading.Last = fourth;
  } else if (types != nullptr && third >= 0 && types->IndexOfTypeName(threeWords) >= 0) {
    clause.TypeName = threeWords;
    domainName = writtenWord(tokens[start]) + " " + writtenWord(tokens[next]) + " " + writtenWord(tokens[third]);
    reading.Last = third;
  } else if (types != nullptr && types->IndexOfTypeName(twoWords) >= 0) {
    clause.TypeName = twoWords;
    domainName = writtenWord(tokens[start]) + " " + writtenWord(tokens[next]);
    reading.Last = next;
  } else {
    clause.TypeName = single;
    domainName = writtenWord(tokens[start]);
  }
}

// The parentheses after the name, the time zone words after them and
// brackets after the length.
void ReadTypeSuffixes(const TVELSQLParser& parser, std::span<std::string> tokens, TTypeReading& reading) {
  const TSLDatatypes* types = TargetTypes(parser);
  TTypeClause& clause = reading.Clause;
  const int open = NextNonBlankAfter(reading.Last, tokens);
  const int close = TokenIs(tokens, open, "(") ? ClosingParen(tokens, open) : -1;
  reading.Open = open;
  reading.Close = close;
  // The time zone words may follow the precision: timestamp(3) with time zone.
  int typeLast = close >= 0 ? close : reading.Last;
  if (const int with = NextNonBlankAfter(typeLast, tokens);
      close >= 0 && types != nullptr && (TokenIs(tokens, with, "WITH") || TokenIs(tokens, with, "WITHOUT"))) {
    const int time = NextNonBlankAfter(with, tokens);
    const int zone = NextNonBlankAfter(time, tokens);
    const std::string zoned = clause.TypeName + " " + UpperCase(tokens[with]) + " TIME ZONE";
    if (TokenIs(tokens, time, "TIME") && TokenIs(tokens, zone, "ZONE") && types->IndexOfTypeName(zoned) >= 0) {
      clause.TypeName = zoned;
      typeLast = zone;
    }
  }
  reading.TypeLast = typeLast;

  // Brackets after the length: character varying(10)[].
  if (const int brackets = NextNonBlankAfter(typeLast, tokens); close >= 0 && clause.ArrayOptions.empty()) {
    const std::string text = parser.ExpandStringRefs(TokenAt(tokens, brackets));
    if (text.starts_with('[') && text.ends_with(']')) {
      clause.ArrayOptions = text;
      tokens[static_cast<std::size_t>(brackets)] = " ";
    }
  }
}

// Whether the declaration is kept as written (Written), and why.
void ChooseWrittenType(const TVELSQLParser& parser, std::span<std::string> tokens, int start, bool domainBound,
                       TTypeReading& reading) {
  const TSLDatatypes* types = TargetTypes(parser);
  TTypeClause& clause = reading.Clause;
  const TVELDataDictionary* model = parser.Model;
  const int open = reading.Open, close = reading.Close;
  // A type the target's list lacks, or a listed one followed by words its
  // templates do not write (interval hour to minute), is kept as the script
  // wrote it where the target keeps such names; elsewhere the model check
  // gives it the nearest listed type, which a Warning names.
  reading.Listed = types == nullptr || types->Count() == 0 || types->IndexOfTypeName(clause.TypeName) >= 0 ||
                   clause.TypeName == "AS";
  const int typeEnd = TypeClauseEnd(tokens, reading.TypeLast);
  reading.TypeEnd = typeEnd;
  const int extra = NextNonBlankAfter(reading.TypeLast, tokens);
  const bool extraWords = extra >= 0 && extra < typeEnd;
  const bool keeps = model != nullptr && model->DatabaseSettings->keepunlisteddatatypes;
  // A length of 0 reads as none in the model: timestamp(0) is kept as written.
  reading.ZeroLength = close >= 0 && TokenAt(tokens, NextNonBlankAfter(open, tokens)) == "0";
  if (const int length = NextNonBlankAfter(open, tokens); close >= 0 && TokenAt(tokens, length) == "*") {
    const int comma = NextNonBlankAfter(length, tokens);
    reading.StarZeroScale = TokenIs(tokens, comma, ",") && TokenAt(tokens, NextNonBlankAfter(comma, tokens)) == "0";
  }
  std::string& written = reading.Written;
  reading.ComputedColumn = clause.TypeName == "AS";
  // Where the engine keeps the type as declared, the declaration is kept
  // whole when the list would write it otherwise: a synonym (INT), words the
  // list's name lacks (INTEGER UNSIGNED) or a length its type does not take
  // (BIGINT(20)).
  const bool declaredTypes = keeps && model->DatabaseSettings->keepdeclareddatatypes && types != nullptr &&
                             !reading.ComputedColumn && !domainBound;
  if (declaredTypes) {
    const int declaredEnd = DeclaredTypeEnd(tokens, start);
    const TDefRec* record = types->FindListName(clause.TypeName);
    const int after = NextNonBlankAfter(close >= 0 ? close : reading.Last, tokens);
    const bool moreWords = after >= 0 && after < declaredEnd;
    const bool unwantedLength = close >= 0 && record != nullptr && (TSLDatatypes::RecordCapabilities(*record) & 1) == 0;
    if (record == nullptr || moreWords || unwantedLength || reading.ZeroLength) {
      written = parser.ExpandStringRefs(JoinOneLine(tokens, start, declaredEnd - 1));
      clause.ArrayOptions.clear();
    }
  }
  reading.KeptDeclared = declaredTypes && !written.empty();
  if (written.empty() && !domainBound && keeps && !reading.ComputedColumn &&
      (!reading.Listed || extraWords || reading.ZeroLength || reading.StarZeroScale)) {
    written = parser.ExpandStringRefs(JoinOneLine(tokens, start, typeEnd - 1));
    // The brackets are the array options, written after the name.
    if (!clause.ArrayOptions.empty() && written.ends_with(clause.ArrayOptions))
      written = std::string(TrimView(std::string_view(written).substr(0, written.size() - clause.ArrayOptions.size())));
  }
}

// What the parentheses after the name hold, or a computed column's
// expression.
void ReadTypeArguments(TVELSQLParser& parser, std::span<std::string> tokens, int start, TTypeReading& reading) {
  const TSLDatatypes* types = TargetTypes(parser);
  TTypeClause& clause = reading.Clause;
  const int open = reading.Open, close = reading.Close;
  if (reading.ComputedColumn) {
    // name AS expression [PERSISTED]: the expression as written, without the
    // one pair of parentheses the target's template puts around it (none
    // written is as good: [c] AS ISNULL(a, 0)).
    int stop = reading.TypeEnd - 1;
    while (stop > start && IsBlankToken(tokens[static_cast<std::size_t>(stop)])) --stop;
    if (stop > start && IsKeyword(tokens[static_cast<std::size_t>(stop)], "PERSISTED")) {
      clause.DTOptions = "PERSISTED";
      --stop;
    }
    clause.Expression = StripEnclosingParens(parser.ExpandStringRefs(JoinOneLine(tokens, start + 1, stop)));
  } else if (reading.Written.empty() && TokenIs(tokens, open, "(")) {
    auto expand = [&parser](const std::string& token) { return parser.ExpandStringRefs(token); };
    if (clause.TypeName == "ENUM" || clause.TypeName == "SET") {
      clause.Items = ReadItems(tokens, open, expand);
    } else if (clause.TypeName == "XML") {
      const int end = close < 0 ? static_cast<int>(tokens.size()) : close;
      std::string expression;
      for (int i = open + 1; i < end; ++i) {
        if (tokens[i].empty()) continue;
        expression += expand(tokens[i]);
      }
      clause.Expression = expression;
    } else if (clause.TypeName == "BLOB" && types != nullptr && types->IndexOfTypeName("BLOB SUB_TYPE TEXT") >= 0) {
      // BLOB (segment size[, sub type]): the short form of SEGMENT SIZE n
      // and SUB_TYPE n; sub type 1 is text.
      std::vector<std::string> parts(1);
      for (int i = open + 1; i < (close < 0 ? static_cast<int>(tokens.size()) : close); ++i) {
        const std::string& token = tokens[static_cast<std::size_t>(i)];
        if (token == ",") parts.emplace_back();
        else if (!IsBlankToken(token)) parts.back() += parser.ExpandStringRefs(token);
      }
      int32_t size = 0;
      if (ReadInt(parts[0], size) && size > 0 && size != kServerSegmentSize)
        reading.ShortSegmentSize = std::to_string(size);
      if (parts.size() > 1 && (parts[1] == "1" || SameText(parts[1], "TEXT"))) clause.TypeName = "BLOB SUB_TYPE TEXT";
    } else if (clause.TypeName == "COMPUTED BY") {
      // The type writes the parentheses around its expression itself.
      const int end = close < 0 ? static_cast<int>(tokens.size()) : close;
      clause.Expression = parser.ExpandStringRefs(JoinOneLine(tokens, open + 1, end - 1));
    } else if (!ReadLengthAndPrecision(tokens, open, clause)) {
      clause.Precision = 0;
      parser.AddMessage(nullptr, TVELMessageKind::Error,
                        Fmt("Precision expected but no valid value found for data type \"%s\".", clause.TypeName),
                        nullptr);
    }
  }
}

// The column's words about its type anywhere after it: numbering, CHARACTER
// SET, ZEROFILL, UNSIGNED.
void ReadColumnTypeWords(const TVELSQLParser& parser, std::span<std::string> tokens, int start,
                         TTypeReading& reading) {
  TTypeClause& clause = reading.Clause;
  if (FindToken("AUTO_INCREMENT", start, tokens) >= 0 || FindToken("AUTOINCREMENT", start, tokens) >= 0) {
    clause.AutoNumber = true;
  } else if (const int identity = FindToken("IDENTITY", start, tokens); identity >= 0) {
    ReadIdentity(tokens, identity, clause,
                 parser.Model != nullptr && parser.Model->DatabaseSettings->startbeforefirstvalue);
  }
  // CHARACTER SET in any case. The first CHARACTER may be the type's own
  // word (CHARACTER VARYING) or a column named so whose type is SET(...).
  for (int character = FindToken("CHARACTER", 0, tokens); character >= 0;
       character = FindToken("CHARACTER", character + 1, tokens)) {
    const int set = NextNonBlankAfter(character, tokens);
    const int name = set < 0 ? -1 : NextNonBlankAfter(set, tokens);
    if (name < 0 || !IsKeyword(tokens[set], "SET") || tokens[name] == "(") continue;
    clause.CharacterSet = parser.ExpandStringRefs(tokens[name]);
    break;
  }
  // The declaration kept whole holds these words already.
  clause.ZeroFill = !reading.KeptDeclared && FindToken("ZEROFILL", start, tokens) >= 0;
  clause.Unsigned = !reading.KeptDeclared && FindToken("UNSIGNED", start, tokens) >= 0;
}

// BLOB ... SEGMENT SIZE n, or the short form's size; the server's own size
// (80) goes unwritten.
void StoreSegmentSize(std::span<std::string> tokens, int start, const TTypeReading& reading, TVELDataType* stored) {
  if (const int segment = FindToken("SEGMENT", start, tokens);
      stored != nullptr && segment >= 0 && TokenIs(tokens, NextNonBlankAfter(segment, tokens), "SIZE")) {
    const std::string size = TokenAt(tokens, NonBlankAfter(segment, 2, tokens));
    int32_t value = 0;
    if (ReadInt(size, value) && value > 0 && value != kServerSegmentSize) stored->SetSegmentSize(std::to_string(value));
  } else if (stored != nullptr && !reading.ShortSegmentSize.empty()) {
    stored->SetSegmentSize(reading.ShortSegmentSize);
  }
}

// An identity the target's type cannot write (GENERATED ... AS IDENTITY
// on a target without identity columns) would go without a word.
void DropUnwritableIdentity(TVELSQLParser& parser, const TTypeReading& reading, TVELAttribute* attribute,
                            TVELDataType* stored) {
  const TSLDatatypes* types = TargetTypes(parser);
  if (reading.Clause.AutoNumber && attribute != nullptr && stored != nullptr && types != nullptr &&
      types->Count() > 0 && types->IndexOfTypeName(stored->DataType) >= 0 &&
      (types->GetCapabilities(stored->DataType) & tcAutoNumber) == 0) {
    const TVELEntity* table = attribute->GetEntity();
    parser.AddMessage(nullptr, TVELMessageKind::Warning,
                      Fmt("Column \"%s.%s\" is an identity column, which %s cannot write for type \"%s\"; it comes "
                          "in without its identity.",
                          table != nullptr ? table->GetName() : std::string(), attribute->GetName(),
                          parser.Model->DatabaseSettings->dbmsname, stored->DataType),
                      nullptr);
    stored->SetAutoNumber(false);
  }
}

// The line that says how a type the target's list lacks came in: kept as
// declared, kept as written, or as the list's nearest type.
void ReportUnlistedType(TVELSQLParser& parser, std::span<std::string> tokens, int start,
                        const TTypeReading& reading, const TVELAttribute* attribute, const TVELDomain* domain) {
  const TSLDatatypes* types = TargetTypes(parser);
  const std::string& written = reading.Written;
  std::string owner;
  if (attribute != nullptr) {
    const TVELEntity* table = attribute->GetEntity();
    owner = Fmt("Column \"%s.%s\"", table != nullptr ? table->GetName() : std::string(), attribute->GetName());
  } else {
    owner = Fmt("Domain \"%s\"", domain->GetName());
  }
  const std::string typeText = parser.ExpandStringRefs(JoinOneLine(tokens, start, reading.TypeEnd - 1));
  if (reading.KeptDeclared) {
    parser.AddMessage(nullptr, TVELMessageKind::Info,
                      Fmt("%s is declared \"%s\", which %s keeps as declared, with %s affinity.", owner, written,
                          parser.Model->DatabaseSettings->dbmsname, DeclaredTypeAffinity(written)),
                      nullptr);
    return;
  }
  if (!written.empty()) {
    parser.AddMessage(nullptr, TVELMessageKind::Info,
                      Fmt("%s is of type \"%s\", which %s does not list; it is kept as written.", owner, typeText,
                          parser.Model->DatabaseSettings->dbmsname),
                      nullptr);
    return;
  }
  TDefRec nearest;
  std::string ignored;
  types->FindBestMatch(-1, reading.Clause.TypeName, nearest, ignored);
  if (nearest.ListName.empty() || SameText(nearest.ListName, reading.Clause.TypeName)) return;
  parser.AddMessage(nullptr, TVELMessageKind::Warning,
                    Fmt("%s is of type \"%s\", which %s does not list; it comes in as \"%s\".", owner, typeText,
                        parser.Model->DatabaseSettings->dbmsname, nearest.ListName),
                    nullptr);
}

}  // namespace

void TVELSQLParser::ParseDataType(int start, TVELAttribute* attribute, std::span<std::string> tokens,
                                  TVELDomain* domain) {
  if (start < 0) throw EVELListIndexError(start);
  if (start >= static_cast<int>(tokens.size())) return;
  MergeArrayBounds(tokens, start);
  TTypeReading reading;
  ReadTypeName(*this, tokens, start, reading);
  const TSLDatatypes* types = TargetTypes(*this);
  if (attribute != nullptr && domain == nullptr && ReadTypedComputedColumn(start, *attribute, tokens)) return;
  ReadTypeSuffixes(*this, tokens, reading);

  // A domain is named as any object is: public."Flag", "a.b".
  std::string lookupName;
  if (reading.Last == start && tokens[start].find_first_of(".%\"") != std::string::npos) {
    std::string schema;
    SplitObjectName(tokens[start], schema, lookupName);
    lookupName.resize(std::min(lookupName.size(), lookupName.find('[')));
  } else {
    lookupName = GetLastNamePart(reading.DomainName);
  }
  // A bare name of a built-in type is that type where the server searches
  // its own catalogue first, whatever domain of another schema is named so.
  const bool builtIn = Model != nullptr && Model->DatabaseSettings->foldsunquotednamestolower && types != nullptr &&
                       tokens[start].find_first_of(".\"%") == std::string::npos &&
                       types->IndexOfTypeName(reading.Clause.TypeName) >= 0;
  TVELDomain* bound = attribute != nullptr && !builtIn ? FindDomain(lookupName) : nullptr;

  ChooseWrittenType(*this, tokens, start, bound != nullptr, reading);
  ReadTypeArguments(*this, tokens, start, reading);
  ReadColumnTypeWords(*this, tokens, start, reading);

  if (!reading.Written.empty()) reading.Clause.TypeName = reading.Written;
  TVELDataType* stored = nullptr;
  if (attribute != nullptr) {
    if (bound != nullptr) {
      attribute->SetDomainID(bound->ID);
    } else {
      StoreClause(reading.Clause, *attribute->DataType, true, true);
      stored = attribute->DataType.get();
    }
  }
  if (domain != nullptr) {
    StoreClause(reading.Clause, *domain->DataType, false, true);
    stored = domain->DataType.get();
  }
  StoreSegmentSize(tokens, start, reading, stored);
  DropUnwritableIdentity(*this, reading, attribute, stored);
  if (stored == nullptr || (reading.Listed && reading.Written.empty())) return;
  ReportUnlistedType(*this, tokens, start, reading, attribute, domain);
}

void ParseDataTypeText(std::string_view text, TVELDataType& dataType) {
  TStringList table;
  const std::string cut = ExtractLiterals(text, "'", table);
  TStringList tokens;
  SplitTokens(cut, tokens);
  for (std::string& token : tokens) token = ExpandLiteralRefs(token, table);
  const int first = NextNonBlankAfter(-1, tokens);
  if (first < 0) return;

  TTypeClause clause;
  clause.TypeName = UnquoteImportName(UpperCase(tokens[first]));
  const int open = NextNonBlankAfter(first, tokens);
  if (TokenIs(tokens, open, "(")) {
    if (clause.TypeName == "ENUM" || clause.TypeName == "SET")
      clause.Items = ReadItems(tokens, open, [](const std::string& token) { return token; });
    else if (!ReadLengthAndPrecision(tokens, open, clause))
      clause.Precision = 0;
  }
  if (FindToken("AUTO_INCREMENT", 0, tokens) >= 0) clause.AutoNumber = true;
  else if (const int identity = FindToken("IDENTITY", 0, tokens); identity >= 0) ReadIdentity(tokens, identity, clause);
  clause.ZeroFill = FindToken("ZEROFILL", 0, tokens) >= 0;
  clause.Unsigned = FindToken("UNSIGNED", 0, tokens) >= 0;
  StoreClause(clause, dataType, false, false);
}

void StoreDataTypePieces(TVELDataType& dataType, std::string_view typeName, std::string_view arrayOptions,
                         std::string_view length, int32_t precision) {
  TTypeClause clause;
  clause.TypeName = typeName;
  clause.ArrayOptions = arrayOptions;
  clause.Length = length;
  clause.Precision = precision;
  StoreClause(clause, dataType, true, true);
}

std::string_view DeclaredTypeAffinity(std::string_view declared) {
  if (IsBlankText(declared)) return "BLOB";
  const std::string upper = UpperCase(declared);
  if (upper.find("INT") != std::string::npos) return "INTEGER";
  if (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
      upper.find("TEXT") != std::string::npos)
    return "TEXT";
  if (upper.find("BLOB") != std::string::npos) return "BLOB";
  if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
      upper.find("DOUB") != std::string::npos)
    return "REAL";
  return "NUMERIC";
}

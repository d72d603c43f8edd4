#include "sqltext/zSQLScriptParser.h"

#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {
std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }
bool IsBlankToken(const TVELToken& t) { return t.Kind == tkWhitespace || t.Kind == tkEnd; }

// A token and where the tokenizer found it.
struct TTokenSlot {
  TVELToken Token;
  std::size_t Begin = 0, End = 0;
  bool Slice = false;  // the token's text is the script's from Begin to End
  std::string_view Text;  // into the script for a slice, else into Token.Text
};

// The tokens still to be split, read from the tokenizer only as far as the
// splitter looks ahead.
class TTokenWindow {
public:
  TTokenWindow(std::unique_ptr<TVELTokenReader> reader, std::string_view source)
      : reader_(std::move(reader)), source_(source), ring_(8) {}

  // The token k places ahead; null past the end.
  const TTokenSlot* At(std::size_t k) {
    if (k < count_) return &ring_[(head_ + k) & (ring_.size() - 1)];
    return ReadUpTo(k);
  }

  void Drop(std::size_t n) {
    head_ = (head_ + n) & (ring_.size() - 1);
    count_ -= n;
  }

private:
  const TTokenSlot* ReadUpTo(std::size_t k) {
    while (count_ <= k) {
      if (count_ == ring_.size()) Grow();
      TTokenSlot& slot = ring_[(head_ + count_) & (ring_.size() - 1)];
      if (!reader_->Next(slot.Token)) return nullptr;
      slot.Begin = reader_->LastBegin();
      slot.End = reader_->LastEnd();
      slot.Slice = reader_->LastIsSlice();
      slot.Text = slot.Slice ? source_.substr(slot.Begin, slot.End - slot.Begin) : std::string_view(slot.Token.Text);
      ++count_;
    }
    return &ring_[(head_ + k) & (ring_.size() - 1)];
  }

  // Doubles the ring (its size stays a power of two), the tokens ahead first.
  void Grow() {
    std::vector<TTokenSlot> larger(ring_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) {
      larger[i] = std::move(ring_[(head_ + i) & (ring_.size() - 1)]);
      // A short text moves with its string: the view follows it.
      if (!larger[i].Slice) larger[i].Text = larger[i].Token.Text;
    }
    ring_ = std::move(larger);
    head_ = 0;
  }

  std::unique_ptr<TVELTokenReader> reader_;
  std::string_view source_;
  std::vector<TTokenSlot> ring_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// The statement being gathered. Tokens mostly follow one another in the
// script, so they are kept as one stretch of the script and copied once.
class TStatementText {
public:
  explicit TStatementText(std::string_view source) : source_(source) {}

  bool Empty() const { return text_.empty() && from_ == to_; }

  void Append(const TTokenSlot& slot) {
    if (slot.Slice) {
      if (from_ != to_ && slot.Begin == to_) {
        to_ = slot.End;
        return;
      }
      Flush();
      from_ = slot.Begin;
      to_ = slot.End;
      return;
    }
    Flush();
    text_ += slot.Text;
  }

  // The whole text, for everything but appending.
  std::string& Text() {
    Flush();
    return text_;
  }

private:
  void Flush() {
    if (from_ != to_) text_.append(source_, from_, to_ - from_);
    from_ = to_ = 0;
  }

  std::string_view source_;
  std::string text_;
  std::size_t from_ = 0, to_ = 0;
};
}  // namespace

const std::string& TVELSQLScriptParser::GetStatement(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  return Statements[static_cast<std::size_t>(index)];
}

void TVELSQLScriptParser::Clear() {
  Statements.clear();
  Terminator = ";";
  Pending.clear();
}

bool TVELSQLScriptParser::StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool TVELSQLScriptParser::EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int TVELSQLScriptParser::CountChar(std::string_view text, char c) {
  int n = 0;
  for (char x : text)
    if (x == c) ++n;
  return n;
}

void TVELSQLScriptParser::SplitScript(std::string_view text) {
  if (!Tokenizer) throw EVELError("Tokenizer is not defined");
  // Tokens that are plain pieces of the script are read without copying them.
  TTokenWindow tokens(Tokenizer->ReadTokens(text, Trim ? toSkipComments : 0, false), text);

  TStatementText current(text);
  if (!Pending.empty()) current.Text() = Pending + (Trim ? " " : "\n");
  Pending.clear();
  Statements.clear();

  // Tokens are addressed relative to the window: i is always the first one
  // still in it, j how far a terminator or line break was read ahead.
  while (tokens.At(0)) {
    bool end = false;
    std::size_t j = 0;
    const TTokenSlot* first = tokens.At(0);
    switch (Mode) {
      case smSemicolon: end = first->Text == ";"; break;
      case smGo: end = UpperCase(first->Text) == "GO"; break;
      case smTerminator: {
        if (IsBlankToken(first->Token)) break;
        if (first->Text.size() >= Terminator.size()) {
          end = first->Text.size() == Terminator.size() && !Terminator.empty() &&
                FoldUpper(first->Text.front()) == FoldUpper(Terminator.front()) && SameText(first->Text, Terminator);
          break;
        }
        // A terminator may come as several tokens ("$$", "GO" after a break):
        // read ahead until as much text as the terminator holds is gathered.
        // Without a match only this token is taken, so that the terminator
        // can still start at the next one ("SELECT 2$$").
        std::string gathered(first->Text);
        std::size_t k = 0;
        while (gathered.size() < Terminator.size() && tokens.At(k + 1) && !IsBlankToken(tokens.At(k + 1)->Token))
          gathered += tokens.At(++k)->Text;
        if (!Terminator.empty() && SameText(gathered, Terminator)) {
          end = true;
          j = k;
        }
        break;
      }
      case smBlankLine: {
        if (first->Token.Kind != tkWhitespace) break;
        std::string gathered(first->Text);
        std::size_t k = 0;
        while (CountChar(gathered, '\n') < 2 && tokens.At(k + 1) && tokens.At(k + 1)->Token.Kind == tkWhitespace)
          gathered += tokens.At(++k)->Text;
        if (CountChar(gathered, '\n') >= 2 || EndsWith(current.Text(), "\n")) {
          end = true;
          j = k;
        } else {
          current.Text() = Trimmed(current.Text());
          if (!current.Empty()) current.Text() += ' ';
          tokens.Drop(k + 1);
          continue;
        }
        break;
      }
    }

    // Reading further ahead may move the tokens: the kind is kept, the token
    // itself is looked up again.
    const TVELTokenKind kind = tokens.At(j)->Token.Kind;
    if (kind == tkEnd) break;

    if (end) {
      const std::string trimmed = Trimmed(current.Text());
      // A statement of nothing (";;") is no statement.
      if (!trimmed.empty()) {
        if (Mode == smTerminator && StartsWithText(trimmed, "SET TERM ")) {
          Terminator = trimmed.substr(9);
        } else if (Mode == smTerminator && StartsWithText(trimmed, "DELIMITER ")) {
          Terminator = trimmed.substr(10);
        } else {
          std::string statement = Trim ? trimmed : current.Text();
          if (Mode == smBlankLine && EndsWith(statement, ";")) statement.pop_back();
          if (Trim) statement = Trimmed(statement);
          Statements.push_back(std::move(statement));
        }
      }
      current.Text().clear();
    } else if (Trim && kind == tkWhitespace) {
      if (!current.Empty()) current.Text() = Trimmed(current.Text()) + " ";
    } else {
      bool keep = true;
      if (Trim ? false : kind == tkWhitespace) {
        const TTokenSlot* next = tokens.At(j + 1);
        keep = !current.Empty() && next && next->Token.Kind != tkEnd && next->Token.Kind != tkWhitespace &&
               next->Text != Terminator;
      }
      const TTokenSlot& slot = *tokens.At(j);
      if (keep && current.Empty() && TrimView(slot.Text).empty()) keep = false;
      if (keep) current.Append(slot);
    }
    tokens.Drop(j + 1);
  }

  if (Trim) current.Text() = Trimmed(current.Text());
  if (!current.Empty()) Pending = current.Text();
}

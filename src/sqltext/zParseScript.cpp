#include "sqltext/zParseScript.h"

#include <cstdio>
#include <iterator>
#include <sstream>

#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The first character and every following one the member table accepts.
template <class Table>
[[gnu::always_inline]] inline void ReadRun(TVELCharStream& stream, const Table& member, std::string& text) {
  // The first character was read already.
  const std::size_t from = stream.Position() - 1;
  stream.SkipWhile(member);
  if (stream.WantsText()) text.assign(stream.Slice(from, stream.Position()));
}

void SetRange(std::array<bool, 256>& table, int from, int to, bool on) {
  if (to > 255) to = 255;
  if (from < 0) from = 0;
  for (int i = from; i <= to; ++i) table[static_cast<std::size_t>(i)] = on;
}
}  // namespace

// ---------------------------------------------------------------- states

void TVELNumberState::NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) {
  const std::size_t from = stream.Position() - 1;
  char c = first;
  bool have = true, minus = false, point = false, digit = false;
  if (c == '-') {
    minus = true;
    have = stream.Read(c);
  }
  while (have && IsDigit(c)) {
    digit = true;
    have = stream.Read(c);
  }
  if (have && c == '.') {
    point = true;
    have = stream.Read(c);
    while (have && IsDigit(c)) {
      digit = true;
      have = stream.Read(c);
    }
  }
  if (have) stream.StepBack();
  if (digit) {
    if (stream.WantsText()) token.Text.assign(stream.Slice(from, stream.Position()));
    token.Kind = point ? tkFloat : tkInteger;
    return;
  }
  // A lone "-" or "." (or "-.") is punctuation, not a number.
  if (minus && point) stream.StepBack();
  tokenizer.SymbolState().NextToken(stream, minus ? '-' : '.', token, tokenizer);
}

void TVELQuoteState::NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer&) {
  const std::size_t from = stream.Position() - 1;
  bool closed = false;
  char c;
  while (!closed && stream.Read(c)) closed = c == first;
  if (closed) {
    if (stream.WantsText()) token.Text.assign(stream.Slice(from, stream.Position()));
  } else {
    // An unterminated literal runs to the end and is closed as if read.
    token.Text.assign(stream.Slice(from, stream.Position()));
    token.Text += first;
    stream.MarkRewritten();
  }
  token.Kind = tkQuoted;
}

std::string TVELQuoteState::Quote(std::string_view text, char quote) const {
  std::string out(1, quote);
  out.append(text);
  out += quote;
  return out;
}

std::string TVELQuoteState::Unquote(std::string_view text, char quote) const {
  if (text.size() > 1 && text.front() == quote && text.back() == text.front())
    return std::string(text.substr(1, text.size() - 2));
  return std::string(text);
}

void TVELCommentState::NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer&) {
  std::string text(1, first);
  char c;
  while (stream.Read(c)) {
    if (IsLineBreak(c)) {
      stream.StepBack();
      break;
    }
    text += c;
  }
  token.Text = std::move(text);
  token.Kind = tkComment;
}

void TVELCppCommentState::NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) {
  char c;
  if (!stream.Read(c)) {
    tokenizer.SymbolState().NextToken(stream, first, token, tokenizer);
    return;
  }
  if (c == '*') {
    std::string text = "/*";
    char prev = 0;
    while (stream.Read(c)) {
      text += c;
      if (prev == '*' && c == '/') break;
      prev = c;
    }
    token.Text = std::move(text);
    token.Kind = tkComment;
    return;
  }
  if (c == '/') {
    std::string text = "//";
    while (stream.Read(c)) {
      text += c;
      if (IsLineBreak(c)) {
        // CR LF, LF CR, CR CR and LF LF are each taken as one line break.
        if (stream.Read(c)) {
          if (IsLineBreak(c))
            text += c;
          else
            stream.StepBack();
        }
        break;
      }
    }
    token.Text = std::move(text);
    token.Kind = tkComment;
    return;
  }
  stream.StepBack();
  tokenizer.SymbolState().NextToken(stream, first, token, tokenizer);
}

TVELSymbolNode::TVELSymbolNode(TVELSymbolNode* parent, unsigned char character)
    : Character(character), Parent(parent) {}

TVELSymbolNode* TVELSymbolNode::FindChild(unsigned char c) const {
  for (const auto& child : children_)
    if (child->Character == c) return child.get();
  return nullptr;
}

std::string TVELSymbolNode::GetText() const {
  std::string text = Parent ? Parent->GetText() : std::string();
  text += static_cast<char>(Character);
  return text;
}

TVELSymbolNode* TVELSymbolNode::AddChild(unsigned char c) {
  if (TVELSymbolNode* found = FindChild(c)) return found;
  if (children_.size() >= 256) return nullptr;
  children_.push_back(std::make_unique<TVELSymbolNode>(this, c));
  return children_.back().get();
}

TVELSymbolRootNode::TVELSymbolRootNode() : TVELSymbolNode(nullptr, 0) {
  children_.reserve(256);
  for (int c = 0; c < 256; ++c) {
    children_.push_back(std::make_unique<TVELSymbolNode>(this, static_cast<unsigned char>(c)));
    children_.back()->Valid = true;
  }
}

TVELSymbolNode* TVELSymbolRootNode::FindChild(unsigned char c) const { return children_[c].get(); }

std::string TVELSymbolRootNode::GetText() const { return std::string(); }

void TVELSymbolState::AddSymbol(std::string_view text) {
  TVELSymbolNode* node = &root_;
  for (char c : text) {
    TVELSymbolNode* next = node == &root_ ? root_.FindChild(Byte(c)) : node->AddChild(Byte(c));
    if (!next) return;
    node = next;
  }
  if (node != &root_) node->Valid = true;
}

void TVELSymbolState::NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer&) {
  // Every state hands over with the first character just read, so the
  // symbol is the text from there to where the longest valid one ends.
  const std::size_t from = stream.Position() - 1;
  TVELSymbolNode* node = root_.TVELSymbolRootNode::FindChild(Byte(first));
  char c;
  // Most symbols have no longer form: nothing more to read for them.
  while (node->HasChildren() && stream.Read(c)) {
    TVELSymbolNode* child = node->FindChild(Byte(c));
    if (!child) {
      stream.StepBack();
      break;
    }
    node = child;
  }
  // Fall back to the longest registered symbol along the path read.
  while (!node->Valid) {
    stream.StepBack();
    node = node->Parent;
  }
  if (stream.WantsText()) token.Text.assign(stream.Slice(from, stream.Position()));
  token.Kind = tkSymbol;
}

TVELWhitespaceState::TVELWhitespaceState() { SetRange(member_, 0, 32, true); }

void TVELWhitespaceState::SetWhitespaceChars(int from, int to, bool on) { SetRange(member_, from, to, on); }

void TVELWhitespaceState::NextToken(TVELCharStream& stream, char, TVELToken& token, TVELTokenizer&) {
  ReadRun(stream, member_, token.Text);
  token.Kind = tkWhitespace;
}

TVELWordState::TVELWordState() {
  SetRange(member_, 'a', 'z', true);
  SetRange(member_, 'A', 'Z', true);
  SetRange(member_, '0', '9', true);
  // Every byte of a character beyond ASCII: names may be in any script.
  SetRange(member_, 128, 255, true);
  // N'abc' and x-1 stay single words.
  member_['-'] = member_['_'] = member_['\''] = true;
}

void TVELWordState::SetWordChars(int from, int to, bool on) { SetRange(member_, from, to, on); }

void TVELWordState::NextToken(TVELCharStream& stream, char, TVELToken& token, TVELTokenizer&) {
  ReadRun(stream, member_, token.Text);
  token.Kind = tkWord;
}

// ---------------------------------------------------------------- objects

std::unique_ptr<TVELAbstractObject> TVELAbstractObject::Clone() const {
  throw EVELError("Clonning is not supported by this class");
}

std::string TVELAbstractObject::ToString() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return ClassName() + " <" + address + ">";
}

// ---------------------------------------------------------------- tokenizer

TVELTokenizer::TVELTokenizer() {
  SetCharacterState(0, 255, &symbol_);
  SetCharacterState(0, 32, &whitespace_);
  SetCharacterState('a', 'z', &word_);
  SetCharacterState('A', 'Z', &word_);
  SetCharacterState(128, 255, &word_);
  SetCharacterState('0', '9', &number_);
  SetCharacterState('-', '-', &number_);
  SetCharacterState('.', '.', &number_);
  SetCharacterState('"', '"', &quote_);
  SetCharacterState('\'', '\'', &quote_);
  SetCharacterState('/', '/', &comment_);
  symbol_.AddSymbol("<>");
  symbol_.AddSymbol("<=");
  symbol_.AddSymbol(">=");
}

void TVELTokenizer::SetCharacterState(int from, int to, TVELTokenizerState* state) {
  if (to > 255) to = 255;
  if (from < 0) from = 0;
  for (int i = from; i <= to; ++i) table_[static_cast<std::size_t>(i)] = state;
}

TVELTokenReader::TVELTokenReader(TVELTokenizer& tokenizer, std::string_view text, TVELTokenizerOptions options,
                                 bool textOfSlices)
    : tokenizer_(tokenizer), stream_(text), options_(options) {
  stream_.SetWantsText(textOfSlices || (options & (toUnquote | toCollapseWhitespace)) != 0);
}

// The reader's steps are inlined into Next and NextSpans: a script has a
// token every few bytes, and a call for each step cost more than the
// reading itself.
[[gnu::always_inline]] inline void TVELTokenReader::ReadWith(TVELTokenizerState* state, char first,
                                                             TVELToken& token) {
  // The tokenizer's own states are of known types: the commonest tokens are
  // read right here, the others by direct calls.
  TVELTokenizer& t = tokenizer_;
  if (state == &t.whitespace_ || state == &t.word_) {
    const bool blank = state == &t.whitespace_;
    ReadRun(stream_, blank ? t.whitespace_.Members() : t.word_.Members(), token.Text);
    token.Kind = blank ? tkWhitespace : tkWord;
  } else if (state == &t.symbol_ && t.symbol_.IsSingle(Byte(first))) {
    if (stream_.WantsText()) token.Text.assign(1, first);
    token.Kind = tkSymbol;
  } else if (state == &t.symbol_)
    t.symbol_.TVELSymbolState::NextToken(stream_, first, token, t);
  else if (state == &t.number_)
    t.number_.TVELNumberState::NextToken(stream_, first, token, t);
  else
    state->NextToken(stream_, first, token, t);
}

[[gnu::always_inline]] inline bool TVELTokenReader::NextFiltered(TVELToken& token, std::size_t& begin,
                                                                  std::size_t& end, bool& rewritten) {
  char c;
  for (;;) {
    begin = stream_.Position();
    if (!stream_.Read(c)) return false;
    TVELTokenizerState* state = tokenizer_.table_[Byte(c)];
    if (!state) {
      if (options_ & toSkipUnknown) continue;
      if (stream_.WantsText()) token.Text.assign(1, c);
      token.Kind = tkUnknown;
      end = stream_.Position();
      rewritten = false;
      return true;
    }
    stream_.TakeRewritten();
    ReadWith(state, c, token);
    end = stream_.Position();
    rewritten = stream_.TakeRewritten();
    constexpr TVELTokenizerOptions kFiltering =
        toUnquote | toSkipComments | toSkipWhitespace | toCollapseWhitespace | toNumbersAsOne;
    if (options_ & kFiltering) {
      if ((options_ & toUnquote) && state == &tokenizer_.quote_ && !token.Text.empty()) {
        token.Text = tokenizer_.quote_.Unquote(token.Text, token.Text.front());
        rewritten = true;
      }
      if ((token.Kind == tkComment && (options_ & toSkipComments)) ||
          (token.Kind == tkWhitespace && (options_ & toSkipWhitespace)))
        continue;
      if ((options_ & toCollapseWhitespace) && token.Kind == tkWhitespace) {
        if (previous_ == tkWhitespace) continue;
        token.Text = " ";
        rewritten = true;
      }
      if ((options_ & toNumbersAsOne) && (token.Kind == tkFloat || token.Kind == tkInteger || token.Kind == 4))
        token.Kind = tkNumber;
    }
    previous_ = token.Kind;
    return true;
  }
}

[[gnu::always_inline]] inline bool TVELTokenReader::Advance(TVELToken& token) {
  if (finished_) return false;
  if (holding_) {
    token = std::move(held_);
    lastBegin_ = heldBegin_;
    lastEnd_ = heldEnd_;
    lastRewritten_ = heldRewritten_;
    holding_ = false;
  } else if (!NextFiltered(token, lastBegin_, lastEnd_, lastRewritten_)) {
    finished_ = true;
    if (options_ & toNoEndToken) return false;
    token.Text.clear();
    token.Kind = tkEnd;
    lastBegin_ = lastEnd_ = stream_.Position();
    lastRewritten_ = false;
    return true;
  }
  // Digits directly followed by letters (12abc) form one name. An unknown
  // character kept in between separates them.
  if (token.Kind == tkInteger && NextFiltered(held_, heldBegin_, heldEnd_, heldRewritten_)) {
    if (held_.Kind == tkWord) {
      const bool adjoining = heldBegin_ == lastEnd_ && !lastRewritten_ && !heldRewritten_;
      if (stream_.WantsText()) {
        token.Text += held_.Text;
      } else if (!adjoining) {
        // Something skipped lay between: the joined text is no slice.
        token.Text.assign(stream_.Slice(lastBegin_, lastEnd_));
        token.Text.append(stream_.Slice(heldBegin_, heldEnd_));
      }
      token.Kind = tkWord;
      lastEnd_ = heldEnd_;
      lastRewritten_ = !adjoining;
    } else {
      holding_ = true;
    }
  }
  return true;
}

bool TVELTokenReader::Next(TVELToken& token) { return Advance(token); }

std::size_t TVELTokenReader::NextSpans(TVELTokenSpan* spans, std::size_t max) {
  std::size_t n = 0;
  while (n < max && Advance(spanToken_)) {
    TVELTokenSpan& span = spans[n++];
    span.Begin = lastBegin_;
    span.End = lastEnd_;
    span.Kind = spanToken_.Kind;
    span.Slice = !lastRewritten_;
    if (lastRewritten_ || stream_.WantsText()) span.Text = std::move(spanToken_.Text);
  }
  return n;
}

std::unique_ptr<TVELTokenReader> TVELTokenizer::ReadTokens(std::string_view text, TVELTokenizerOptions options,
                                                           bool textOfSlices) {
  return std::make_unique<TVELTokenReader>(*this, text, options, textOfSlices);
}

void TVELTokenizer::TokenizeToArray(std::string_view text, TVELTokenizerOptions options, TVELTokenDynArray& tokens) {
  tokens.clear();
  // Scripts average a token for every few characters; growing the array
  // step by step moved every token of a long script again and again.
  tokens.reserve(text.size() / 4 + 8);
  TVELTokenReader reader(*this, text, options);
  TVELToken token;
  while (reader.Next(token)) tokens.push_back(std::move(token));
}

TVELTokenDynArray TVELTokenizer::TokenizeText(std::string_view text, TVELTokenizerOptions options) {
  TVELTokenDynArray tokens;
  TokenizeToArray(text, options, tokens);
  return tokens;
}

void TVELTokenizer::TokenizeStreamToArray(std::istream& stream, TVELTokenizerOptions options,
                                          TVELTokenDynArray& tokens) {
  std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  TokenizeToArray(text, options, tokens);
}

TVELTokenDynArray TVELTokenizer::TokenizeStream(std::istream& stream, TVELTokenizerOptions options) {
  TVELTokenDynArray tokens;
  TokenizeStreamToArray(stream, options, tokens);
  return tokens;
}

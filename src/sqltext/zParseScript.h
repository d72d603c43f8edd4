#pragma once
// The SQL tokenizer: a character-driven state machine that cuts a script into
// a flat sequence of (text, kind) tokens. Whitespace and comments come back
// verbatim unless an option drops them; the statement splitter relies on the
// exact texts and on the kind numbers below.
#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The numbers are what token lists carry and what the splitter compares;
// 4, 8 and 10 are never produced (4 still counts as numeric for toNumbersAsOne).
enum TVELTokenKind : std::uint8_t {
  tkUnknown = 0,
  tkEnd = 1,
  tkFloat = 2,
  tkInteger = 3,
  tkNumber = 5,
  tkSymbol = 6,
  tkQuoted = 7,
  tkWord = 9,
  tkWhitespace = 11,
  tkComment = 12,
};

struct TVELToken {
  std::string Text;
  TVELTokenKind Kind = tkUnknown;
  bool operator==(const TVELToken&) const = default;
};
using TVELTokenDynArray = std::vector<TVELToken>;

// Option bits of the tokenize operations.
using TVELTokenizerOptions = unsigned;
inline constexpr TVELTokenizerOptions toSkipUnknown = 1;
inline constexpr TVELTokenizerOptions toSkipWhitespace = 2;
inline constexpr TVELTokenizerOptions toSkipComments = 4;
inline constexpr TVELTokenizerOptions toNoEndToken = 8;
inline constexpr TVELTokenizerOptions toCollapseWhitespace = 16;
inline constexpr TVELTokenizerOptions toNumbersAsOne = 32;
inline constexpr TVELTokenizerOptions toUnquote = 64;

// The characters being tokenized. States read forwards and step back over
// what does not belong to their token, never further than they have read.
class TVELCharStream {
public:
  explicit TVELCharStream(std::string_view text) : text_(text) {}
  bool Read(char& c) {
    if (pos_ >= text_.size()) return false;
    c = text_[pos_++];
    return true;
  }
  void StepBack() {
    if (pos_ > 0) --pos_;
  }
  // Reads on while the characters belong to the set.
  void SkipWhile(const std::array<bool, 256>& member) {
    while (pos_ < text_.size() && member[static_cast<unsigned char>(text_[pos_])]) ++pos_;
  }
  std::size_t Position() const { return pos_; }
  std::string_view Slice(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }

  // Whether states must write token texts that are exactly what they read;
  // a reader that asks for positions only leaves them out.
  bool WantsText() const { return wantsText_; }
  void SetWantsText(bool on) { wantsText_ = on; }
  // Set by a state whose token text differs from what it read (always written).
  void MarkRewritten() { rewritten_ = true; }
  bool TakeRewritten() {
    const bool was = rewritten_;
    rewritten_ = false;
    return was;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool wantsText_ = true;
  bool rewritten_ = false;
};

class TVELTokenizer;

class TVELTokenizerState {
public:
  virtual ~TVELTokenizerState() = default;
  // `first` has already been read; the state reads the rest of its token and
  // leaves the stream just after it.
  virtual void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) = 0;
};

class TVELNumberState : public TVELTokenizerState {
public:
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
};

class TVELQuoteState : public TVELTokenizerState {
public:
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
  virtual std::string Quote(std::string_view text, char quote) const;
  virtual std::string Unquote(std::string_view text, char quote) const;
};

// A plain line comment that stops before its line break.
class TVELCommentState : public TVELTokenizerState {
public:
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
};

// Entered by "/": block comments, "//" line comments, or the symbol "/".
class TVELCppCommentState : public TVELCommentState {
public:
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
};

// Node of the multi-character symbol tree.
class TVELSymbolNode {
public:
  TVELSymbolNode(TVELSymbolNode* parent, unsigned char character);
  virtual ~TVELSymbolNode() = default;
  virtual TVELSymbolNode* FindChild(unsigned char c) const;
  virtual std::string GetText() const;
  // The existing child for c, else a new one in the first empty slot; null
  // when all 256 slots are taken.
  TVELSymbolNode* AddChild(unsigned char c);
  bool HasChildren() const { return !children_.empty(); }

  int Character = 0;
  bool Valid = false;
  TVELSymbolNode* Parent = nullptr;

protected:
  // Filled from the front, at most 256; a missing slot is an empty one.
  std::vector<std::unique_ptr<TVELSymbolNode>> children_;
};

// Every single character is a valid symbol, child c sitting at slot c.
class TVELSymbolRootNode : public TVELSymbolNode {
public:
  TVELSymbolRootNode();
  TVELSymbolNode* FindChild(unsigned char c) const override;
  const TVELSymbolNode* ChildAt(unsigned char c) const { return children_[c].get(); }
  std::string GetText() const override;
};

class TVELSymbolState : public TVELTokenizerState {
public:
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
  virtual void AddSymbol(std::string_view text);
  // Whether the character is a symbol of its own that no longer one begins with.
  bool IsSingle(unsigned char c) const { return !root_.ChildAt(c)->HasChildren(); }

private:
  TVELSymbolRootNode root_;
};

class TVELWhitespaceState : public TVELTokenizerState {
public:
  TVELWhitespaceState();
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
  void SetWhitespaceChars(int from, int to, bool on);
  const std::array<bool, 256>& Members() const { return member_; }

private:
  std::array<bool, 256> member_{};
};

class TVELWordState : public TVELTokenizerState {
public:
  TVELWordState();
  void NextToken(TVELCharStream& stream, char first, TVELToken& token, TVELTokenizer& tokenizer) override;
  void SetWordChars(int from, int to, bool on);
  const std::array<bool, 256>& Members() const { return member_; }

private:
  std::array<bool, 256> member_{};
};

// Root of the engine's small object family; nothing may be copied through it.
class TVELAbstractObject {
public:
  virtual ~TVELAbstractObject() = default;
  virtual bool Equals(const TVELAbstractObject* other) const { return other == this; }
  // Raises "Clonning is not supported by this class".
  virtual std::unique_ptr<TVELAbstractObject> Clone() const;
  virtual std::string ClassName() const { return "TVELAbstractObject"; }
  virtual std::string ToString() const;  // class name and address
};

// A token as a reader gives it in bulk: its kind and where it lies in the
// text. Text is set only when the token is no slice of the text, or when
// the reader was asked for the texts of slices.
struct TVELTokenSpan {
  std::size_t Begin = 0, End = 0;
  TVELTokenKind Kind = tkUnknown;
  bool Slice = true;
  std::string Text;
};

// Pulls the tokens of one text one at a time, exactly as TokenizeToArray
// collects them, so that a long script never has to be held as tokens. The
// text must outlive the reader.
class TVELTokenReader {
public:
  // With textOfSlices false, a token whose text is exactly the part of the
  // text it spans (LastIsSlice) comes without its text: the caller reads it
  // from the text between LastBegin and LastEnd. Options that rewrite tokens
  // always give texts.
  TVELTokenReader(TVELTokenizer& tokenizer, std::string_view text, TVELTokenizerOptions options,
                  bool textOfSlices = true);
  // The next token; false once the end token (if asked for) was given.
  bool Next(TVELToken& token);
  // Up to max tokens at once, exactly as Next gives them; fewer only at the
  // end. Callers that cut long texts avoid a call for every token.
  std::size_t NextSpans(TVELTokenSpan* spans, std::size_t max);
  // Where the token Next gave last starts and ends in the text, and whether
  // its text is exactly that part of the text (an unterminated literal, a
  // joined name across a comment or a rewritten token is not).
  std::size_t LastBegin() const { return lastBegin_; }
  std::size_t LastEnd() const { return lastEnd_; }
  bool LastIsSlice() const { return !lastRewritten_; }

private:
  // The next token after the options' filtering, before digits and letters
  // are joined; false at the end of the text.
  // Defined, and used, in the tokenizer's own source only.
  inline bool NextFiltered(TVELToken& token, std::size_t& begin, std::size_t& end, bool& rewritten);
  inline void ReadWith(TVELTokenizerState* state, char first, TVELToken& token);
  // The work of Next, shared with NextSpans.
  inline bool Advance(TVELToken& token);

  TVELTokenizer& tokenizer_;
  TVELCharStream stream_;
  TVELTokenizerOptions options_;
  TVELToken held_;
  TVELToken spanToken_;  // NextSpans reads into it
  std::size_t heldBegin_ = 0, heldEnd_ = 0;
  std::size_t lastBegin_ = 0, lastEnd_ = 0;
  bool heldRewritten_ = false, lastRewritten_ = false;
  bool holding_ = false;
  bool finished_ = false;
  std::uint8_t previous_ = tkUnknown;  // kind of the last token a state read
};

class IVELTokenizer {
public:
  virtual ~IVELTokenizer() = default;
  virtual std::unique_ptr<TVELTokenReader> ReadTokens(std::string_view text, TVELTokenizerOptions options,
                                                      bool textOfSlices = true) = 0;
  virtual TVELTokenDynArray TokenizeText(std::string_view text, TVELTokenizerOptions options) = 0;
  virtual TVELTokenDynArray TokenizeStream(std::istream& stream, TVELTokenizerOptions options) = 0;
  virtual void TokenizeToArray(std::string_view text, TVELTokenizerOptions options, TVELTokenDynArray& tokens) = 0;
  virtual void TokenizeStreamToArray(std::istream& stream, TVELTokenizerOptions options, TVELTokenDynArray& tokens) = 0;
  // The owned states, so that a client can register symbols or change the
  // word and whitespace characters.
  virtual TVELCommentState& CommentState() = 0;
  virtual TVELNumberState& NumberState() = 0;
  virtual TVELQuoteState& QuoteState() = 0;
  virtual TVELSymbolState& SymbolState() = 0;
  virtual TVELWhitespaceState& WhitespaceState() = 0;
  virtual TVELWordState& WordState() = 0;
};

class TVELTokenizer : public TVELAbstractObject, public IVELTokenizer {
public:
  TVELTokenizer();
  // The table points into this object's own states.
  TVELTokenizer(const TVELTokenizer&) = delete;
  TVELTokenizer& operator=(const TVELTokenizer&) = delete;
  std::string ClassName() const override { return "TVELTokenizer"; }

  // Table entries from..to (to clipped to 255) point at the state; a null
  // state empties them.
  void SetCharacterState(int from, int to, TVELTokenizerState* state);

  std::unique_ptr<TVELTokenReader> ReadTokens(std::string_view text, TVELTokenizerOptions options,
                                              bool textOfSlices = true) override;
  TVELTokenDynArray TokenizeText(std::string_view text, TVELTokenizerOptions options) override;
  TVELTokenDynArray TokenizeStream(std::istream& stream, TVELTokenizerOptions options) override;
  void TokenizeToArray(std::string_view text, TVELTokenizerOptions options, TVELTokenDynArray& tokens) override;
  void TokenizeStreamToArray(std::istream& stream, TVELTokenizerOptions options, TVELTokenDynArray& tokens) override;

  TVELCommentState& CommentState() override { return comment_; }
  TVELNumberState& NumberState() override { return number_; }
  TVELQuoteState& QuoteState() override { return quote_; }
  TVELSymbolState& SymbolState() override { return symbol_; }
  TVELWhitespaceState& WhitespaceState() override { return whitespace_; }
  TVELWordState& WordState() override { return word_; }

private:
  friend class TVELTokenReader;
  TVELCppCommentState comment_;
  TVELNumberState number_;
  TVELQuoteState quote_;
  TVELSymbolState symbol_;
  TVELWhitespaceState whitespace_;
  TVELWordState word_;
  std::array<TVELTokenizerState*, 256> table_{};
};

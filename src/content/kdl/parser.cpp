// A KDL 2.0 parser: recursive descent straight over the UTF-8 text, keeping
// line and column (in code points) for error reports. It stops at the first
// error and reports the token it stood on and the last complete token.
#include "kdl.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kdl {
namespace {

// Both markers lie above 0x10FFFF, so they can never be mistaken for a decoded character.
constexpr char32_t kEof = 0xFFFFFFFF;
constexpr char32_t kBadUtf8 = 0xFFFFFFFE;

struct Decoded {
  char32_t cp;
  int len;
};

// Decodes the code point that starts at byte i. The end of the text has length 0, so a loop that
// adds len must test for the end itself; a bad sequence has length 1, so a scan still moves on.
Decoded decodeAt(std::string_view s, size_t i) {
  if (i >= s.size()) return {kEof, 0};
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return {c, 1};
  int len = (c >= 0xF0 && c <= 0xF4) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
  if (len == 0 || i + len > s.size()) return {kBadUtf8, 1};
  // The lead byte gives its low bits and each following byte adds six more: C3 A9 starts as 3 and
  // becomes 3 * 64 + 0x29 = 0xE9.
  char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = b(i + k);
    if ((cc & 0xC0) != 0x80) return {kBadUtf8, 1};
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and out-of-range values are not UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return {kBadUtf8, 1};
  return {cp, len};
}

// Encodes without checking the range, so keeping surrogates and the marker values out is up to the
// caller. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isUnicodeSpace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// CRLF is handled by the caller as one newline.
bool isNewline(char32_t c) {
  return c == 0x0A || c == 0x0D || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// kBadUtf8 is in this list so that one test covers both forbidden characters and broken bytes.
// U+FEFF is refused as well, which is why run() steps over a leading one before parsing starts.
bool isDisallowed(char32_t c) {
  return (c <= 0x08) || (c >= 0x0E && c <= 0x1F) || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) ||
         (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xFEFF || c == kBadUtf8;
}

// Digits, signs and dots pass this test, so it cannot tell a word from a number; identifier()
// makes that distinction from the first characters.
bool isIdentifierChar(char32_t c) {
  if (c == kEof || isUnicodeSpace(c) || isNewline(c) || isDisallowed(c)) return false;
  switch (c) {
    case '\\': case '/': case '(': case ')': case '{': case '}': case ';':
    case '[': case ']': case '=': case '"': case '#':
      return false;
    default:
      return true;
  }
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Decodes one escape at s[i] (a backslash) into out and moves i past it.
// On a bad escape, returns false with the reason.
bool decodeEscape(std::string_view s, size_t& i, std::string& out, std::string& error) {
  size_t k = i + 1;
  char e = k < s.size() ? s[k] : '\0';
  const char* simple = "nrt\\\"bfs";
  const char* meaning = "\n\r\t\\\"\b\f ";
  // The two strings pair up by position, so \s gives a space. The test of e matters because strchr
  // also finds the terminating zero, which here stands for the end of the text.
  if (const char* at = e ? std::strchr(simple, e) : nullptr) {
    out += meaning[at - simple];
    i = k + 1;
    return true;
  }
  if (e == 'u') {
    k += 1;
    if (k >= s.size() || s[k] != '{') {
      error = "a \\u escape is written \\u{hex digits}";
      return false;
    }
    ++k;
    char32_t v = 0;
    int n = 0;
    while (k < s.size() && hexValue(static_cast<unsigned char>(s[k])) >= 0) {
      // Six digits are enough for 10FFFF and keep v from overflowing.
      if (++n > 6) {
        error = "a \\u escape has at most six hex digits";
        return false;
      }
      v = v * 16 + static_cast<char32_t>(hexValue(static_cast<unsigned char>(s[k])));
      ++k;
    }
    if (n == 0 || k >= s.size() || s[k] != '}') {
      error = "a \\u escape is written \\u{hex digits}";
      return false;
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      error = "a \\u escape must name a Unicode scalar value";
      return false;
    }
    appendUtf8(out, v);
    i = k + 1;
    return true;
  }
  // A backslash before white space and line breaks swallows them all.
  bool swallowed = false;
  // Joins lines: a backslash, a line break and four spaces before "b" add nothing to out, and
  // decoding goes on at "b". With nothing to swallow, the character after the backslash is simply
  // not a known escape.
  while (k < s.size()) {
    Decoded d = decodeAt(s, k);
    if (!isUnicodeSpace(d.cp) && !isNewline(d.cp)) break;
    k += d.len;
    swallowed = true;
  }
  if (!swallowed) {
    error = "unknown escape in a string";
    return false;
  }
  i = k;
  return true;
}

// Carries no data: fail() stores the details in error_ before throwing, and run() catches it, so
// it does not leave the parser.
struct ParseFailure {};

// Each grammar method starts at the cursor and leaves it just past what it consumed. cp() looks
// without moving, next() moves, and mark() with reset() allows going back. src_ is only a view, so
// the text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view src) : src_(src) {}

  Document run() {
    Document doc;
    try {
      // A byte order mark is skipped but counted as a column, so the first character after it is
      // at column 2.
      if (src_.substr(0, 3) == "\xEF\xBB\xBF") advanceBytes(3, 1);
      doc.output = nodes(/*inBraces=*/false);
      if (cp() != kEof) fail("unexpected text after the last node");
    } catch (const ParseFailure&) {
      doc.output.clear();
      doc.errors.push_back(error_);
    }
    return doc;
  }

 private:
  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
  int col_ = 1;
  // Updated by tokenDone() and copied into the report by fail(); reset() does not roll it back.
  Token previous_;
  ParseError error_;
  // Number of open { blocks. A failure leaves it raised, which does no harm because the parse ends
  // there.
  int depth_ = 0;

  // ---- cursor -------------------------------------------------------------
  char32_t cp(size_t ahead = 0) const {
    // The lookahead counts code points, not bytes, and decodes again from pos_ on each call.
    // Unlike next(), it sees CRLF as two characters.
    size_t i = pos_;
    for (size_t k = 0; k < ahead; ++k) {
      Decoded d = decodeAt(src_, i);
      if (d.cp == kEof) return kEof;
      i += d.len;
    }
    return decodeAt(src_, i).cp;
  }

  void advanceBytes(size_t bytes, int columns) {
    pos_ += bytes;
    col_ += columns;
  }

  // Moves one code point, counting a newline (CRLF as one).
  void next() {
    Decoded d = decodeAt(src_, pos_);
    if (d.cp == kEof) return;
    if (d.cp == '\r' && cp(1) == '\n') {
      pos_ += 2;
      ++line_;
      col_ = 1;
      return;
    }
    pos_ += d.len;
    if (isNewline(d.cp)) {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
  }

  // Compares bytes, which is enough because the callers pass plain ASCII.
  bool startsWith(std::string_view s) const { return src_.substr(pos_, s.size()) == s; }

  struct Mark {
    size_t pos;
    int line, col;
  };
  Mark mark() const { return {pos_, line_, col_}; }
  void reset(const Mark& m) {
    pos_ = m.pos;
    line_ = m.line;
    col_ = m.col;
  }

  // Call this after moving past the token: its text runs from start up to the cursor, cut to 40
  // bytes.
  void tokenDone(const Mark& start) {
    previous_.text = std::string(src_.substr(start.pos, std::min<size_t>(pos_ - start.pos, 40)));
    previous_.startLine = start.line;
    previous_.startColumn = start.col;
  }

  // Reports the place where the cursor stands. Callers that find a fault late, such as an unclosed
  // string at the end of the text, therefore reset() to the opening first. At the end of the text
  // the token stays empty and has no line or column.
  [[noreturn]] void fail(std::string message) {
    error_.message = std::move(message);
    error_.previousToken = previous_;
    Token t;
    if (pos_ < src_.size()) {
      size_t end = pos_;
      // The token is the run of identifier characters here, or one character.
      while (end < src_.size() && end - pos_ < 40) {
        Decoded d = decodeAt(src_, end);
        if (!isIdentifierChar(d.cp)) break;
        end += d.len;
      }
      if (end == pos_) end = pos_ + std::max(1, decodeAt(src_, pos_).len);
      t.text = std::string(src_.substr(pos_, end - pos_));
      t.startLine = line_;
      t.startColumn = col_;
    }
    error_.token = t;
    throw ParseFailure{};
  }

  void checkAllowed() {
    char32_t c = cp();
    // The end of the text passes, since callers word that error in their own way.
    if (c != kEof && isDisallowed(c))
      fail(c == kBadUtf8 ? "the text is not valid UTF-8" : "a character that KDL does not allow here");
  }

  // ---- white space and comments ----------------------------------------------
  bool newline() {
    if (isNewline(cp())) {
      next();
      return true;
    }
    return false;
  }

  void blockComment() {
    // At "/*"; block comments nest.
    Mark start = mark();
    next();
    next();
    int level = 1;
    while (level > 0) {
      if (cp() == kEof) {
        reset(start);
        fail("a /* comment is never closed");
      }
      if (startsWith("/*")) {
        next(); next(); ++level;
      } else if (startsWith("*/")) {
        next(); next(); --level;
      } else {
        checkAllowed();
        next();
      }
    }
  }

  void lineComment() {
    // At "//"; runs to the end of the line (the newline is left for the caller).
    while (cp() != kEof && !isNewline(cp())) {
      checkAllowed();
      next();
    }
  }

  bool ws() {
    bool any = false;
    for (;;) {
      if (isUnicodeSpace(cp())) {
        next();
        any = true;
      } else if (startsWith("/*")) {
        blockComment();
        any = true;
      } else {
        return any;
      }
    }
  }

  // Line continuation: "\" then white space, then a comment or newline or the end.
  bool escline() {
    if (cp() != '\\') return false;
    Mark start = mark();
    next();
    ws();
    if (startsWith("//")) {
      lineComment();
      // The result is ignored because the comment may also run to the end of the text.
      newline();
      return true;
    }
    if (newline() || cp() == kEof) return true;
    reset(start);
    fail("a line continuation \\ must end its line");
  }

  // Space inside one node. It stops before a bare line break or "//", since node() takes those as
  // the node's end.
  bool nodeSpace() {
    bool any = false;
    for (;;) {
      if (ws()) any = true;
      else if (escline()) any = true;
      else return any;
    }
  }

  // Space between nodes, where line breaks and line comments mean nothing.
  bool lineSpace() {
    bool any = false;
    for (;;) {
      if (nodeSpace() || newline()) {
        any = true;
      } else if (startsWith("//")) {
        lineComment();
        any = true;
      } else {
        return any;
      }
    }
  }

  // ---- nodes -------------------------------------------------------------------
  std::vector<Node> nodes(bool inBraces) {
    std::vector<Node> out;
    for (;;) {
      lineSpace();
      checkAllowed();
      char32_t c = cp();
      if (c == kEof) {
        if (inBraces) fail("a { block is never closed with }");
        return out;
      }
      if (c == '}') {
        if (!inBraces) fail("a } with no { before it");
        return out;
      }
      bool dropped = slashdash();
      // A node behind /- is still parsed in full and only then thrown away, so a syntax error
      // inside it is reported too.
      Node n = node();
      if (!dropped) out.push_back(std::move(n));
    }
  }

  bool slashdash() {
    if (!startsWith("/-")) return false;
    Mark start = mark();
    next();
    next();
    tokenDone(start);
    // Lets the part that is commented out begin on a later line.
    lineSpace();
    return true;
  }

  // Reads an optional annotation, the name, and then arguments, properties and children until the
  // node ends. A semicolon, line break or line comment that ends it is consumed; a closing brace
  // is left for the enclosing block.
  Node node() {
    Node n;
    if (cp() == '(') {
      n.type = typeAnnotation();
      nodeSpace();
    }
    Mark nameStart = mark();
    auto name = stringToken();
    // These two characters get their own message, since a block or semicolon here usually means
    // the name was left out.
    if (!name) {
      if (cp() == '{' || cp() == ';') fail("a node needs a name before it");
      fail("expected a node name");
    }
    n.name = std::move(*name);
    tokenDone(nameStart);

    bool childrenSeen = false;
    for (;;) {
      // Remembers whether a separator came before the next part: a"b" is refused, while a{ } and
      // a/-1 need no space.
      bool spaced = nodeSpace();
      char32_t c = cp();
      if (c == kEof) return n;
      if (c == ';') {
        Mark m = mark();
        next();
        tokenDone(m);
        return n;
      }
      if (isNewline(c)) {
        next();
        return n;
      }
      if (startsWith("//")) {
        lineComment();
        newline();
        return n;
      }
      if (c == '}') return n;  // the last node in a block may end at its brace
      if (!spaced && c != '{' && !startsWith("/-"))
        fail("expected white space between the parts of a node");
      bool dropped = false;
      if (startsWith("/-")) {
        dropped = slashdash();
      }
      if (cp() == '{') {
        std::vector<Node> kids = childrenBlock();
        // A dropped block is parsed but does not count as the node's block, so "a /-{ x } { y }"
        // keeps y.
        if (!dropped) {
          if (childrenSeen) fail("a node can have only one { children } block");
          n.children = std::move(kids);
          childrenSeen = true;
        }
        continue;
      }
      if (childrenSeen) fail("arguments and properties must come before the { children } block");
      if (dropped && (cp() == ';' || cp() == '}' || cp() == kEof || isNewline(cp())))
        fail("/- must be followed by something to comment out");
      argOrProp(n, dropped);
    }
  }

  std::vector<Node> childrenBlock() {
    // Each block adds several nested calls (node, childrenBlock, nodes), so the limit protects the
    // stack.
    if (++depth_ > 256) fail("children nest too deeply");
    Mark open = mark();
    next();
    tokenDone(open);
    std::vector<Node> kids = nodes(/*inBraces=*/true);
    Mark close = mark();
    // nodes() only returns here with the cursor on the closing brace.
    next();  // the closing brace
    tokenDone(close);
    --depth_;
    return kids;
  }

  // Starts on the opening parenthesis and ends just past the closing one. Space after that is left
  // to the caller, which skips it.
  std::string typeAnnotation() {
    Mark open = mark();
    next();  // "("
    tokenDone(open);
    nodeSpace();
    Mark s = mark();
    auto t = stringToken();
    if (!t) fail("a type annotation needs a name: (name)");
    tokenDone(s);
    nodeSpace();
    if (cp() != ')') fail("a type annotation is closed with )");
    Mark close = mark();
    next();
    tokenDone(close);
    return *t;
  }

  void argOrProp(Node& n, bool dropped) {
    Mark start = mark();
    // An annotated part is always an argument, because an annotation cannot stand before a
    // property key.
    if (cp() == '(') {
      Value v;
      v.type = typeAnnotation();
      nodeSpace();
      valueBody(v);
      if (!dropped) n.values.push_back(std::move(v));
      return;
    }
    // A string followed by "=" is a property key.
    if (auto key = stringToken()) {
      tokenDone(start);
      Mark afterKey = mark();
      nodeSpace();
      if (cp() == '=') {
        Mark eq = mark();
        next();
        tokenDone(eq);
        nodeSpace();
        Value v;
        if (cp() == '(') {
          v.type = typeAnnotation();
          nodeSpace();
        }
        valueBody(v);
        if (!dropped) setProperty(n, std::move(*key), std::move(v));
        return;
      }
      // Gives back the space that was skipped while looking for "=". Without this, node() would
      // find no separator before "c" in "a b c" and refuse it.
      reset(afterKey);
      if (!dropped) n.values.push_back(Value::of(std::move(*key)));
      return;
    }
    Value v;
    valueBody(v);
    if (!dropped) n.values.push_back(std::move(v));
  }

  // A repeated key takes the new value in its old place: x=1 y=2 x=3 ends as x=3, y=2. Keys in a
  // parsed node are therefore unique.
  static void setProperty(Node& n, std::string key, Value v) {
    for (Property& p : n.properties) {
      if (p.key == key) {
        p.value = std::move(v);
        return;
      }
    }
    n.properties.push_back({std::move(key), std::move(v)});
  }

  // A value after any type annotation: a string, a number or a #keyword.
  void valueBody(Value& v) {
    Mark start = mark();
    if (auto s = stringToken()) {
      v.kind = Value::Kind::String;
      v.string = std::move(*s);
      tokenDone(start);
      return;
    }
    if (cp() == '#') {
      static const struct {
        std::string_view word;
        int what;
      } keywords[] = {{"#true", 0}, {"#false", 1}, {"#null", 2}, {"#inf", 3}, {"#-inf", 4}, {"#nan", 5}};
      for (const auto& k : keywords) {
        // The character after the word is checked as well, so #trueish is not read as #true.
        if (startsWith(k.word) && !isIdentifierChar(decodeAt(src_, pos_ + k.word.size()).cp)) {
          for (size_t i = 0; i < k.word.size(); ++i) next();
          switch (k.what) {
            case 0: v.kind = Value::Kind::Boolean; v.boolean = true; break;
            case 1: v.kind = Value::Kind::Boolean; v.boolean = false; break;
            case 2: v.kind = Value::Kind::Null; break;
            case 3: v.kind = Value::Kind::Number; v.number = INFINITY; break;
            case 4: v.kind = Value::Kind::Number; v.number = -INFINITY; break;
            default: v.kind = Value::Kind::Number; v.number = NAN; break;
          }
          tokenDone(start);
          return;
        }
      }
      fail("unknown keyword; KDL knows #true, #false, #null, #inf, #-inf and #nan");
    }
    char32_t c = cp();
    char32_t c1 = cp(1);
    // A lone sign never gets here, because stringToken() has already read it as a word. Something
    // like -.5 does and ends in the error below.
    if (isDigit(c) || ((c == '+' || c == '-') && isDigit(c1))) {
      v.kind = Value::Kind::Number;
      v.number = number();
      tokenDone(start);
      return;
    }
    if (c == kEof) fail("expected a value, found the end of the text");
    fail("expected a value (a string, a number or a #keyword)");
  }

  // ---- numbers -----------------------------------------------------------------
  double number() {
    Mark start = mark();
    bool negative = false;
    // The sign is taken off first so that it works for every base: -0x1F is read as 31 and then
    // negated.
    if (cp() == '+' || cp() == '-') {
      negative = cp() == '-';
      next();
    }
    double result;
    if (cp() == '0' && (cp(1) == 'x' || cp(1) == 'o' || cp(1) == 'b')) {
      int base = cp(1) == 'x' ? 16 : cp(1) == 'o' ? 8 : 2;
      next();
      next();
      result = radixDigits(base);
    } else {
      result = decimal();
    }
    // Refuses 12px or 1.2.3 as a whole instead of splitting it into a number and a word. The hash
    // and quote are named because they are not identifier characters.
    if (isIdentifierChar(cp()) || cp() == '#' || cp() == '"') {
      reset(start);
      fail("text runs straight on from a number; put a space between them, or quote the word");
    }
    return negative ? -result : result;
  }

  double radixDigits(int base) {
    auto digitValue = [&](char32_t c) {
      int d = hexValue(c);
      return (d >= 0 && d < base) ? d : -1;
    };
    // The first character must be a real digit, so 0x_1 is refused; later underscores are skipped.
    if (digitValue(cp()) < 0) fail("a number needs a digit after its 0x, 0o or 0b");
    double v = 0;
    while (digitValue(cp()) >= 0 || cp() == '_') {
      // Adds up in a double, so a long number loses precision instead of wrapping around. For
      // 0b1_01 the value goes 1, 2, 5.
      if (cp() != '_') v = v * base + digitValue(cp());
      next();
    }
    return v;
  }

  double decimal() {
    // Collects the number without its underscores, as strtod would stop at one: 1_000.5e3 becomes
    // "1000.5e3", which is 1000500.
    std::string text;
    auto digits = [&] {
      if (!isDigit(cp())) fail("expected a digit");
      while (isDigit(cp()) || cp() == '_') {
        if (cp() != '_') text += static_cast<char>(cp());
        next();
      }
    };
    digits();
    if (cp() == '.' && isDigit(cp(1))) {
      text += '.';
      next();
      digits();
    } else if (cp() == '.') {
      fail("a decimal point needs a digit after it");
    }
    if (cp() == 'e' || cp() == 'E') {
      text += 'e';
      next();
      if (cp() == '+' || cp() == '-') {
        text += static_cast<char>(cp());
        next();
      }
      digits();
    }
    return std::strtod(text.c_str(), nullptr);
  }

  // ---- strings -------------------------------------------------------------------
  // Any of the three string forms, or nothing (position unchanged) when the
  // text here is not a string.
  std::optional<std::string> stringToken() {
    char32_t c = cp();
    if (c == '"') return quotedString();
    // One hash followed by a word is a keyword such as #true, so it is left for valueBody().
    if (c == '#' && (cp(1) == '#' || cp(1) == '"')) return rawString();
    if (isIdentifierChar(c)) return identifier();
    return std::nullopt;
  }

  std::optional<std::string> identifier() {
    char32_t c0 = cp(), c1 = cp(1), c2 = cp(2);
    if (isDigit(c0)) return std::nullopt;  // a number
    // +5 and -.5 look like numbers and are not words, whereas - or -x is a word.
    if ((c0 == '+' || c0 == '-') && (isDigit(c1) || (c1 == '.' && isDigit(c2)))) return std::nullopt;
    if (c0 == '.' && isDigit(c1)) fail("a bare word may not start like a number (.5 is written 0.5)");
    Mark start = mark();
    std::string out;
    while (isIdentifierChar(cp())) {
      appendUtf8(out, cp());
      next();
    }
    // Only the whole word is refused, so "nullable" is fine. The cursor goes back so that the
    // report points at the word.
    if (out == "true" || out == "false" || out == "null" || out == "inf" || out == "-inf" || out == "nan") {
      reset(start);
      fail("\"" + out + "\" needs a # in KDL 2: write #" + out + " (or \"" + out + "\" for the word)");
    }
    return out;
  }

  bool multilineOpening(size_t quoteAt) const { return src_.substr(quoteAt, 3) == "\"\"\""; }

  std::string quotedString() {
    Mark start = mark();
    // Must be tested first, or the three quotes would be read as an empty string followed by a
    // stray quote.
    if (multilineOpening(pos_)) {
      next(); next(); next();
      return multilineBody(start, /*hashes=*/0, /*raw=*/false);
    }
    next();  // opening quote
    std::string out;
    for (;;) {
      char32_t c = cp();
      if (c == kEof) {
        reset(start);
        fail("a string is never closed with \"");
      }
      // An escaped quote is consumed by escape() below, so a quote seen here does close the
      // string.
      if (c == '"') {
        next();
        return out;
      }
      if (isNewline(c)) fail("a single-line string cannot hold a line break; use \"\"\" for several lines");
      if (c == '\\') {
        escape(out);
        continue;
      }
      checkAllowed();
      appendUtf8(out, c);
      next();
    }
  }

  void escape(std::string& out) {
    // decodeEscape() works on byte offsets and knows nothing of lines, so it gets a copy of the
    // position. On failure the cursor is still on the backslash, where the error belongs.
    size_t end = pos_;
    std::string error;
    if (!decodeEscape(src_, end, out, error)) fail(error);
    while (pos_ < end) next();  // keeps lines and columns right across swallowed line breaks
  }

  // Backslashes have no meaning here. The string ends only at a quote followed by as many hashes
  // as it opened with, so ##"a"#b"## holds a"#b.
  std::string rawString() {
    Mark start = mark();
    size_t hashes = 0;
    while (cp() == '#') {
      ++hashes;
      next();
    }
    if (cp() != '"') fail("a raw string is written #\"...\"#");
    if (multilineOpening(pos_)) {
      next(); next(); next();
      return multilineBody(start, hashes, /*raw=*/true);
    }
    next();
    std::string out;
    for (;;) {
      char32_t c = cp();
      if (c == kEof) {
        reset(start);
        fail("a raw string is never closed");
      }
      if (c == '"' && closesRaw(pos_ + 1, hashes)) {
        next();
        for (size_t i = 0; i < hashes; ++i) next();
        return out;
      }
      if (isNewline(c)) fail("a single-line raw string cannot hold a line break");
      checkAllowed();
      appendUtf8(out, c);
      next();
    }
  }

  bool closesRaw(size_t at, size_t hashes) const {
    // With zero hashes this is true at once, which lets multilineBody() use the same test for
    // plain strings.
    if (at + hashes > src_.size()) return false;
    for (size_t i = 0; i < hashes; ++i)
      if (src_[at + i] != '#') return false;
    return true;
  }

  // After the opening """ (and any hashes): the text must start on a new
  // line; the closing line holds only white space, which is removed from the
  // front of every line.
  std::string multilineBody(const Mark& start, size_t hashes, bool raw) {
    ws();
    if (!newline()) fail("a \"\"\" string starts its text on the next line");
    // Collect raw lines until a line that is white space then the closer.
    std::vector<std::string> lines;
    std::string current;
    for (;;) {
      char32_t c = cp();
      if (c == kEof) {
        reset(start);
        fail("a \"\"\" string is never closed");
      }
      if (startsWith("\"\"\"") && closesRaw(pos_ + 3, hashes)) {
        bool onlySpace = true;
        for (size_t i = 0; i < current.size();) {
          Decoded d = decodeAt(current, i);
          if (!isUnicodeSpace(d.cp)) { onlySpace = false; break; }
          i += d.len;
        }
        // Leaves the loop with the closing line's white space in current and the cursor on the
        // closer. If text stands before the quotes, the plain form fails, while the raw form takes
        // them as part of the text.
        if (onlySpace) break;
        if (!raw) {
          fail("the closing \"\"\" must stand on a line of its own");
        }
      }
      if (!raw && c == '\\') {
        // Keep the escape as written; it is decoded after dedenting. A
        // backslash escapes the next character, so \" never closes.
        current += '\\';
        next();
        // Goes back to the top of the loop, where the unclosed string is reported at its opening.
        if (cp() == kEof) continue;
        if (isNewline(cp())) {
          // an escaped line break: keep it in the line's text
          appendUtf8(current, cp() == '\r' && this->cp(1) == '\n' ? U'\n' : cp());
          // The line is not pushed here, so the text after an escaped break stays in the same
          // entry and needs no indent of its own.
          next();
          continue;
        }
        appendUtf8(current, cp());
        next();
        continue;
      }
      if (isNewline(c)) {
        lines.push_back(std::move(current));
        current.clear();
        next();
        continue;
      }
      checkAllowed();
      appendUtf8(current, c);
      next();
    }
    const std::string prefix = current;  // the closing line's white space
    next(); next(); next();
    for (size_t i = 0; i < hashes; ++i) next();

    // Joins the lines with the closing line's indent removed. With two spaces before the closer,
    // the lines "  a" and "    b" become "a" and "  b".
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      bool blank = true;
      for (size_t k = 0; k < l.size();) {
        Decoded d = decodeAt(l, k);
        if (!isUnicodeSpace(d.cp)) { blank = false; break; }
        k += d.len;
      }
      // Line breaks in the source, CRLF included, all become \n. None is added after the last
      // line.
      if (i) joined += '\n';
      // A line of white space only becomes empty and may lack the indent.
      if (blank) continue;
      // The indent must match character for character, so a tab does not stand in for spaces.
      if (l.compare(0, prefix.size(), prefix) != 0) fail("every line of a \"\"\" string must start with the closing line's indent");
      joined += l.substr(prefix.size());
    }
    if (raw) return joined;
    std::string out;
    for (size_t i = 0; i < joined.size();) {
      // Copying byte by byte is fine, because a backslash byte never occurs inside a longer UTF-8
      // sequence. Decoding after the indent is gone keeps an escaped tab or space from counting as
      // indentation.
      if (joined[i] != '\\') {
        out += joined[i++];
        continue;
      }
      std::string error;
      if (!decodeEscape(joined, i, out, error)) fail(error);
    }
    return out;
  }
};

}  // namespace

// Compares the annotation and only the field that the kind uses, so leftovers in the others do not
// matter. The defaulted comparisons of Property and Node rest on this.
bool Value::operator==(const Value& o) const {
  if (kind != o.kind || type != o.type) return false;
  switch (kind) {
    case Kind::String: return string == o.string;
    // NaN counts as equal to NaN here, or a tree holding #nan would not even equal its own copy.
    case Kind::Number: return number == o.number || (std::isnan(number) && std::isnan(o.number));
    case Kind::Boolean: return boolean == o.boolean;
    case Kind::Null: return true;
  }
  return false;
}

// Returns null for a missing key. The pointer leads into this node's properties, so it is no
// longer valid once that vector grows or the node is gone.
const Value* Node::property(std::string_view key) const {
  for (const Property& p : properties)
    if (p.key == key) return &p.value;
  return nullptr;
}

// Each call gets its own Parser, so no state carries over. The nodes hold their own strings, and
// the text may be dropped afterwards.
Document parse(std::string_view text) { return Parser(text).run(); }

}  // namespace kdl

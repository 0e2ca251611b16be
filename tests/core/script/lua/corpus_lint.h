// Checks that a script of the differential corpus stays inside what both reference
// interpreters (5.0 semantics, as ours, and 5.1, the oracle) run alike. A token-level scan with
// a little block tracking; findings are "line: message".
#pragma once

#include <set>
#include <string>
#include <vector>

namespace corpus_lint {

// One lexical unit of the script. The tokenizer creates it with orderFree false and fills the flag
// in once the whole source is read; the later checks look at neighbouring tokens by index.
struct Token {
  enum Kind { Name, Number, String, Symbol } kind;
  std::string text;
  int line;
  bool orderFree;  // the line carries the marker "lint: order-free"
};

// Names that do not exist in both interpreters, or whose results differ between them.
inline const std::set<std::string>& bannedNames() {
  // Matched against every name token, whatever its role, so a field as in string.gfind and a
  // script's own variable called arg are both reported.
  static const std::set<std::string> names = {
      "continue", "arg",      "gfind",   "getn",    "setn",     "mod",     "fmod",     "foreach",
      "foreachi", "select",   "running", "gmatch",  "maxn",     "load",    "module",   "package",
      "require",  "gcinfo",   "collectgarbage",     "newproxy", "towstring", "_VERSION", "wstring",
  };
  return names;
}

// Works in two passes: tokenize() reports what shows in the characters, then scan() walks the
// tokens with a stack of open blocks. Findings therefore come in pass order, not sorted by line.
// The members are never cleared, so each script needs a Linter of its own, as lint() makes.
class Linter {
 public:
  std::vector<std::string> run(const std::string& src) {
    tokenize(src);
    scan();
    return findings_;
  }

 private:
  std::vector<Token> toks_;
  std::vector<std::string> findings_;
  std::set<int> orderFreeLines_;

  void report(int line, const std::string& msg) { findings_.push_back(std::to_string(line) + ": " + msg); }

  static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Long bracket body starting after "[[": returns the index after "]]".
  size_t longBracket(const std::string& s, size_t i, int& line) {
    while (i + 1 < s.size() && !(s[i] == ']' && s[i + 1] == ']')) {
      // Lua 5.0 balances nested pairs, while here the first "]]" closes the text.
      if (s[i] == '[' && s[i + 1] == '[') report(line, "nested long bracket");
      if (s[i] == '\n') line++;
      i++;
    }
    // The index returned is then past the end of the source, which ends the tokenizer's loop.
    if (i + 1 >= s.size()) report(line, "unfinished long bracket");
    return i + 2;
  }

  void tokenize(const std::string& s) {
    int line = 1;
    size_t i = 0;
    auto push = [&](Token::Kind k, std::string text) { toks_.push_back({k, std::move(text), line, false}); };
    while (i < s.size()) {
      char c = s[i];
      if (c == '\n') {
        line++;
        i++;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        i++;
      } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        i += 2;
        if (s.compare(i, 2, "[[") == 0) {
          i = longBracket(s, i + 2, line);
        } else {
          // Only reported: the rest of the line is skipped as an ordinary comment, and the lines
          // after it are read as code.
          if (s.compare(i, 2, "[=") == 0) report(line, "long bracket with level");
          size_t end = s.find('\n', i);
          if (end == std::string::npos) end = s.size();
          if (s.substr(i, end - i).find("lint: order-free") != std::string::npos) orderFreeLines_.insert(line);
          i = end;
        }
      } else if (c == '[' && (s.compare(i, 2, "[[") == 0 || s.compare(i, 2, "[=") == 0)) {
        if (s[i + 1] == '=') {
          report(line, "long bracket with level");
          i += 2;
          continue;
        }
        int first = line;
        i = longBracket(s, i + 2, line);
        // Built by hand because push would use the line where the string ends; the text is left
        // empty.
        toks_.push_back({Token::String, "", first, false});
      } else if (c == '"' || c == '\'') {
        // Both tests are needed: the token test passes over a longer name ending in L, and the
        // character test passes over a call such as L "x", where a space intervenes.
        if (!toks_.empty() && toks_.back().kind == Token::Name && toks_.back().text == "L" && i > 0 && s[i - 1] == 'L')
          report(line, "wide string literal");
        size_t j = i + 1;
        while (j < s.size() && s[j] != c && s[j] != '\n') {
          // A backslash takes the next character with it, so an escaped quote does not close the
          // string and an escaped newline continues it on the next line.
          if (s[j] == '\\' && j + 1 < s.size()) {
            if (s[j + 1] == 'x') report(line, "\\x escape");
            if (s[j + 1] == '\n') line++;
            j++;
          }
          j++;
        }
        if (j >= s.size() || s[j] != c) report(line, "unfinished string");
        push(Token::String, s.substr(i + 1, j - i - 1));
        i = j + 1;
      } else if (isNameStart(c)) {
        size_t j = i;
        while (j < s.size() && (isNameStart(s[j]) || isDigit(s[j]))) j++;
        push(Token::Name, s.substr(i, j - i));
        i = j;
      } else if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
        size_t j = i;
        if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) report(line, "hexadecimal literal");
        // A sign belongs to the number only straight after an e: 1e-5 is one token, while 3-2
        // gives three.
        while (j < s.size() && (isDigit(s[j]) || isNameStart(s[j]) || s[j] == '.' ||
                                ((s[j] == '+' || s[j] == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
          j++;
        push(Token::Number, s.substr(i, j - i));
        i = j;
      } else {
        // The first match wins, so "..." must stand before "..".
        static const char* const multi[] = {"...", "..", "==", "~=", "<=", ">=", "<<", ">>"};
        std::string sym(1, c);
        for (const char* m : multi) {
          if (s.compare(i, std::char_traits<char>::length(m), m) == 0) {
            sym = m;
            break;
          }
        }
        if (sym == "/" && i + 1 < s.size()) {
          // Division by a literal zero: NaN and infinity print differently across platforms.
          size_t j = s.find_first_not_of(" \t", i + 1);
          // A digit or dot after the zero clears it: x / 0 is reported, x / 0.5 is not.
          if (j != std::string::npos && s[j] == '0' && (j + 1 >= s.size() || !(isDigit(s[j + 1]) || s[j + 1] == '.')))
            report(line, "division by zero");
        }
        if (sym == "#" || sym == "%" || sym == "^" || sym == "..." || sym == "&" || sym == "|" || sym == "<<" ||
            sym == ">>")
          report(line, "operator " + sym);
        push(Token::Symbol, sym);
        i += sym.size();
      }
    }
    // Done last because a marker comment follows the tokens of its line, which were pushed before
    // it was seen.
    for (Token& t : toks_) t.orderFree = orderFreeLines_.count(t.line) != 0;
  }

  // An entry of scan()'s stack. The names serve to tell a loop variable from a local that hides
  // it, and the Function kind marks where a closure begins.
  struct Block {
    enum Kind { Plain, For, Function, Repeat } kind;
    std::vector<std::string> loopVars;  // For: the loop's variables
    std::vector<std::string> locals;    // locals declared in the block
  };

  // Checks the upper bound itself, so callers may ask about i + 1 or i + 2 at the end of the
  // script.
  bool is(size_t i, Token::Kind k, const char* text) const {
    return i < toks_.size() && toks_[i].kind == k && toks_[i].text == text;
  }

  void scan() {
    std::vector<Block> blocks;
    bool pendingDo = false;  // the next "do" belongs to a for or while header
    for (size_t i = 0; i < toks_.size(); i++) {
      const Token& t = toks_[i];
      if (t.kind != Token::Name) continue;
      const std::string& w = t.text;
      if (bannedNames().count(w)) report(t.line, "name " + w);
      if ((w == "pairs" || w == "next") && !t.orderFree)
        report(t.line, w + " without an order-free marker");
      if (w == "break" && i + 1 < toks_.size() && toks_[i + 1].kind == Token::Number) report(t.line, "break N");
      if (w == "unpack") checkUnpack(i);
      if (w == "for") {
        Block b{Block::For, {}, {}};
        size_t j = i + 1;
        while (j < toks_.size() && !is(j, Token::Symbol, "=") && !is(j, Token::Name, "in")) {
          if (toks_[j].kind == Token::Name) b.loopVars.push_back(toks_[j].text);
          j++;
        }
        // Matches a single name between "in" and "do": "for k in t do" is reported, "for k in
        // next, t do" is not.
        if (is(j, Token::Name, "in") && j + 2 < toks_.size() && toks_[j + 1].kind == Token::Name &&
            is(j + 2, Token::Name, "do"))
          report(t.line, "for over a bare table");
        blocks.push_back(b);
        pendingDo = true;
        // Resumes at the "=" or "in", so the header's expressions, such as a call of pairs, are
        // still checked.
        i = j;
      } else if (w == "while") {
        // The block is pushed here and not at its "do", which pendingDo then absorbs; one "end"
        // thus pops one block.
        blocks.push_back({Block::Plain, {}, {}});
        pendingDo = true;
      } else if (w == "do") {
        if (pendingDo)
          pendingDo = false;
        else
          blocks.push_back({Block::Plain, {}, {}});
      } else if (w == "if") {
        blocks.push_back({Block::Plain, {}, {}});
      } else if (w == "function") {
        Block b{Block::Function, {}, {}};
        size_t j = i + 1;
        while (j < toks_.size() && !is(j, Token::Symbol, "(")) j++;
        // Parameters count as locals of the function, so they hide outer loop variables of the
        // same name. The scan resumes at the closing parenthesis.
        for (j++; j < toks_.size() && !is(j, Token::Symbol, ")"); j++)
          if (toks_[j].kind == Token::Name) b.locals.push_back(toks_[j].text);
        blocks.push_back(b);
        i = j;
      } else if (w == "repeat") {
        blocks.push_back({Block::Repeat, {}, {}});
      } else if (w == "end") {
        if (!blocks.empty()) blocks.pop_back();
      } else if (w == "until") {
        if (blocks.empty()) continue;
        // Copied because pop_back destroys the entry. Lua 5.1 lets the condition see the body's
        // locals and 5.0 does not, so such a name would mean different variables. Only the rest of
        // the "until" line is searched.
        Block b = blocks.back();
        blocks.pop_back();
        for (size_t j = i + 1; j < toks_.size() && toks_[j].line == t.line; j++) {
          if (toks_[j].kind != Token::Name) continue;
          for (const std::string& v : b.locals)
            if (toks_[j].text == v) report(t.line, "until reads the loop body's local " + v);
        }
      } else if (w == "local") {
        // Outside all blocks there is no loop variable to hide, so nothing is recorded.
        if (blocks.empty()) continue;
        // Takes the declared names and stops at the first other token: "local a, b = c" records a
        // and b. As i does not move, the names are visited again, but by then they are locals, so
        // "local i = 1" in a loop over i is not taken for an assignment to it.
        for (size_t j = i + 1; j < toks_.size() && toks_[j].line == t.line; j++) {
          if (toks_[j].kind == Token::Name && toks_[j].text != "function") blocks.back().locals.push_back(toks_[j].text);
          if (!(toks_[j].kind == Token::Name || is(j, Token::Symbol, ",") || is(j, Token::Name, "function"))) break;
        }
      } else {
        checkLoopVariable(blocks, i);
      }
    }
  }

  // unpack of a constructor with a nil element or an n field: the interpreters size it apart.
  void checkUnpack(size_t i) {
    // Only a constructor written directly in the call can be judged from the tokens.
    if (!is(i + 1, Token::Symbol, "(") || !is(i + 2, Token::Symbol, "{")) return;
    int depth = 0;
    for (size_t j = i + 2; j < toks_.size(); j++) {
      if (is(j, Token::Symbol, "{")) depth++;
      if (is(j, Token::Symbol, "}") && --depth == 0) return;
      // Looks at the outer constructor alone: unpack({1, {nil}}) passes, unpack({1, nil}) is
      // reported.
      if (depth != 1) continue;
      if (is(j, Token::Name, "nil")) report(toks_[j].line, "unpack of a table with a nil element");
      if (is(j, Token::Name, "n") && is(j + 1, Token::Symbol, "=")) report(toks_[j].line, "unpack of a table with a field n");
    }
  }

  // A loop variable used inside a closure made in the loop body, or assigned in the body.
  void checkLoopVariable(const std::vector<Block>& blocks, size_t i) {
    const Token& t = toks_[i];
    // A name after a dot or colon is a field or method, not the variable.
    if (i > 0 && (is(i - 1, Token::Symbol, ".") || is(i - 1, Token::Symbol, ":"))) return;
    bool inClosure = false;
    // Walks from the innermost block outwards and stops at the first declaration of the name.
    // Locals are tried before loop variables, since a local in the loop body hides the loop's own
    // variable.
    for (size_t b = blocks.size(); b-- > 0;) {
      const Block& blk = blocks[b];
      for (const std::string& v : blk.locals)
        if (v == t.text) return;  // shadowed by a local
      for (const std::string& v : blk.loopVars) {
        if (v != t.text) continue;
        if (inClosure) report(t.line, "closure captures loop variable " + t.text);
        // After a brace or comma, "i =" is read as a constructor key, as in {i = 1}.
        bool field = i > 0 && (is(i - 1, Token::Symbol, "{") || is(i - 1, Token::Symbol, ","));
        if (!inClosure && is(i + 1, Token::Symbol, "=") && !field) report(t.line, "assignment to loop variable " + t.text);
        return;
      }
      // Set after the function's own names were tried, so it affects only blocks outside it. In
      // "for i = 1, 3 do f = function() return i end end" the function is passed first, and
      // finding i in the loop then counts as a capture.
      if (blk.kind == Block::Function) inClosure = true;
    }
  }
};

// An empty result means that no check fired.
inline std::vector<std::string> lint(const std::string& src) { return Linter().run(src); }

}  // namespace corpus_lint

// The parser of resource scripts: one token of look-ahead over the lexer,
// a function per statement.
#include "script.h"

#include <map>
#include <set>

#include "files.h"
#include "lexer.h"
#include "pmwin.h"
#include "rc_error.h"

namespace rc {

namespace {

// The script's own #include counts as depth 1, so a chain of 16 nested headers is read and the
// 17th is refused. Header guards are not evaluated, so this limit is also what ends a header that
// includes itself.
constexpr int kMaxIncludeDepth = 16;

struct Symbol {
  // Every name resolves to a plain number at once; where serves only the message for a conflicting
  // redefinition.
  long value;
  std::string where;  // "file:line", or empty for the built-in names
};
using Symbols = std::map<std::string, Symbol>;

// The menu style and attribute names a script may use, with the values the
// menu window gives them.
Symbols builtin_symbols() {
  Symbols s;
  auto add = [&](const char* name, long v) { s[name] = {v, ""}; };
  add("MIS_TEXT", MIS_TEXT);
  add("MIS_BITMAP", MIS_BITMAP);
  add("MIS_SEPARATOR", MIS_SEPARATOR);
  add("MIS_OWNERDRAW", MIS_OWNERDRAW);
  add("MIS_SUBMENU", MIS_SUBMENU);
  add("MIS_BREAK", MIS_BREAK);
  add("MIS_STATIC", MIS_STATIC);
  add("MIA_NODISMISS", MIA_NODISMISS);
  add("MIA_FRAMED", MIA_FRAMED);
  add("MIA_CHECKED", MIA_CHECKED);
  add("MIA_DISABLED", MIA_DISABLED);
  add("MIA_HILITED", MIA_HILITED);
  return s;
}

const std::set<std::string> kLoadOptions = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE",
                                            "DISCARDABLE"};

class Parser {
 public:
  // symbols and include_dirs are held by reference and must outlive the parser. The constructor
  // loads the first token, because run() and every statement function expect tok_ to hold the
  // token not yet consumed.
  Parser(Lexer lexer, Symbols& symbols, const std::vector<std::string>& include_dirs)
      : lx_(std::move(lexer)), syms_(symbols), dirs_(include_dirs) {
    advance();
  }

  // Statements are handled strictly in order and names are looked up as they are read, so a
  // #define or #include must come before its first use. Directives are taken only here, between
  // statements; one inside a MENU block is refused by menu(). The result is moved out at the end,
  // so call this once per parser.
  Script run() {
    while (tok_.kind != Tok::end) {
      if (tok_.kind == Tok::directive) {
        // The copy is needed because advance() overwrites tok_.
        Token d = tok_;
        advance();
        directive(d);
      } else if (is_name("MENU")) {
        menu();
      } else if (is_name("POINTER")) {
        pointer();
      } else if (tok_.kind == Tok::name) {
        fail("unknown keyword '" + tok_.text + "'");
      } else {
        fail("expected MENU or POINTER, found " + describe(tok_));
      }
    }
    return std::move(script_);
  }

  // A header: only its #define and #include lines mean anything here; other
  // lines (declarations, guards) are a C compiler's business.
  static void read_header(const std::string& path, Symbols& syms,
                          const std::vector<std::string>& dirs, int depth) {
    auto text = read_text(path);
    if (!text) fail_at(path, 0, "cannot read this header");
    size_t at = 0;
    int line = 0;
    // With <=, text ending in a newline gives one last empty line, which is skipped. For "a\nb"
    // (size 3), at goes 0, 2, 4 and the loop ends.
    while (at <= text->size()) {
      size_t nl = text->find('\n', at);
      if (nl == std::string::npos) nl = text->size();
      std::string l = text->substr(at, nl - at);
      ++line;
      at = nl + 1;
      size_t p = l.find_first_not_of(" \t");
      if (p == std::string::npos || l[p] != '#') continue;
      std::string d = l.substr(p + 1);
      Lexer sub(d, path, line);
      Token kw = sub.next();
      if (kw.kind != Tok::name) continue;
      // Conditional lines such as #ifdef are passed over like any other, so the #define lines of
      // both branches are taken.
      if (kw.text == "define") define(sub, syms, path, line, false);
      else if (kw.text == "include") include(sub, syms, dirs, path, line, depth + 1);
    }
  }

 private:
  void advance() { tok_ = lx_.next(); }
  bool is_name(const char* s) const { return tok_.kind == Tok::name && tok_.text == s; }
  [[noreturn]] void fail(const std::string& msg) const { fail_at(lx_.file(), tok_.line, msg); }

  void directive(const Token& d) {
    Lexer sub(d.text, lx_.file(), d.line);
    Token kw = sub.next();
    if (kw.kind == Tok::name && kw.text == "define") define(sub, syms_, lx_.file(), d.line, true);
    else if (kw.kind == Tok::name && kw.text == "include")
      include(sub, syms_, dirs_, lx_.file(), d.line, 1);
    else fail_at(lx_.file(), d.line, "unsupported directive '#" + kw.text + "'");
  }

  // #define NAME value. In a header a value that is not a number (a string, a
  // macro with parameters) is passed over; in the script it is refused.
  static void define(Lexer& sub, Symbols& syms, const std::string& file, int line, bool strict) {
    Token name = sub.next();
    if (name.kind != Tok::name) {
      if (!strict) return;
      fail_at(file, line, "expected a name after #define");
    }
    long v = 0;
    // The trailing-token check sits inside the try so that, in a header, leftover text after a
    // value drops the line just as an unknown name does. A guard such as #define FOO_H has no
    // value, fails in term() and is dropped the same way.
    try {
      Expr e{sub, syms};
      v = e.parse();
      if (e.tok.kind != Tok::end)
        fail_at(file, line, "unexpected " + describe(e.tok) + " in #define");
    } catch (const Rc_error&) {
      if (strict) throw;
      return;
    }
    std::string where = file + ":" + std::to_string(line);
    // try_emplace keeps the first entry, so reaching the same header twice is harmless: 100 after
    // 100 passes, 100 then 101 is an error. This lies outside the try, so a conflict stops the
    // parse even when it comes from a header.
    auto [it, fresh] = syms.try_emplace(name.text, Symbol{v, where});
    if (!fresh && it->second.value != v) {
      std::string was =
          it->second.where.empty() ? "a built-in name" : "defined at " + it->second.where;
      fail_at(file, line, "'" + name.text + "' redefined with another value (" + was + ")");
    }
  }

  static void include(Lexer& sub, Symbols& syms, const std::vector<std::string>& dirs,
                      const std::string& file, int line, int depth) {
    Token name = sub.next();
    if (name.kind != Tok::string || name.text.empty())
      fail_at(file, line, "expected a file name in quotes after #include");
    if (depth > kMaxIncludeDepth) fail_at(file, line, "#include nested too deeply");
    std::string path = relative_to(file, name.text);
    // The first candidate is beside the including file, and each directory replaces it only while
    // nothing has been found. The loop ends both on success and when the directories run out, so
    // the check after it tells the two apart.
    for (size_t i = 0; !file_exists(path) && i < dirs.size(); ++i) path = dirs[i] + "/" + name.text;
    if (!file_exists(path)) fail_at(file, line, "cannot find include file '" + name.text + "'");
    read_header(path, syms, dirs, depth);
  }

  // value := term { '|' term }; term := number | name | '(' value ')'
  struct Expr {
    Lexer& lx;
    const Symbols& syms;
    // After parse() this holds the first token past the expression, which the caller must examine
    // or take over, since the lexer has already moved beyond it.
    Token tok{};
    // False makes parse() fetch the first token itself, as define() needs; value() passes true
    // because its first token is already in tok_.
    bool started = false;

    // Parentheses call back into this function with started already true, so the inner call begins
    // at the token after '('. For (1|2)|4 the inner call gives 3, term() consumes ')', and the
    // outer loop gives 7.
    long parse() {
      if (!started) {
        tok = lx.next();
        started = true;
      }
      long v = term();
      while (tok.kind == Tok::bar) {
        tok = lx.next();
        v |= term();
      }
      return v;
    }
    long term() {
      Token t = tok;
      if (t.kind == Tok::number) {
        tok = lx.next();
        return t.value;
      }
      if (t.kind == Tok::name) {
        auto it = syms.find(t.text);
        if (it == syms.end()) fail_at(lx.file(), t.line, "unknown name '" + t.text + "'");
        tok = lx.next();
        return it->second.value;
      }
      if (t.kind == Tok::lparen) {
        tok = lx.next();
        long v = parse();
        if (tok.kind != Tok::rparen) fail_at(lx.file(), tok.line, "expected ')'");
        tok = lx.next();
        return v;
      }
      fail_at(lx.file(), t.line, "expected a number or a name, found " + describe(t));
    }
  };

  // In the script the expression reads from the main lexer through the
  // parser's look-ahead token.
  long value(const char* what) {
    // Checking the first token here lets the message say what was wanted, such as an id or a
    // style, instead of the general one from term().
    if (tok_.kind != Tok::number && tok_.kind != Tok::name && tok_.kind != Tok::lparen)
      fail(std::string("expected ") + what + ", found " + describe(tok_));
    // Expr works on a copy of tok_ but advances the shared lexer, so tok_ is stale until the copy
    // back below. Without that, the parser would see the expression's first token again.
    Expr e{lx_, syms_, tok_, true};
    long v = e.parse();
    tok_ = e.tok;
    return v;
  }

  uint16_t resource_id(const char* kind) {
    // Saved first, because after value() the look-ahead may already be on a later line.
    int line = tok_.line;
    long v = value("an id");
    if (v < 1 || v > 0xFFFF)
      fail_at(lx_.file(), line,
              std::string(kind) + " id " + std::to_string(v) + " is out of range (1 to 65535)");
    return static_cast<uint16_t>(v);
  }

  // The options are accepted and dropped; nothing of them reaches the Script. Only unquoted names
  // match, so a pointer file named like an option must be written in quotes.
  void load_options() {
    while (tok_.kind == Tok::name && kLoadOptions.count(tok_.text)) advance();
  }

  // seen maps each id to the line that first used it. The caller picks the map and so the scope:
  // MENU 1 and POINTER 1 may coexist, and two menus may share item ids.
  void check_unique(const char* kind, uint16_t id, int line, std::map<uint16_t, int>& seen) {
    auto [it, fresh] = seen.try_emplace(id, line);
    if (!fresh)
      fail_at(lx_.file(), line,
              std::string(kind) + " " + std::to_string(id) + " is defined twice (first at line " +
                  std::to_string(it->second) + ")");
  }

  void menu() {
    int line = tok_.line;
    advance();
    Menu m;
    m.id = resource_id("MENU");
    check_unique("MENU", m.id, line, menu_lines_);
    load_options();
    // The two notations are not paired: a block opened with BEGIN may close with a brace, and the
    // reverse.
    if (!is_name("BEGIN") && tok_.kind != Tok::lbrace)
      fail("expected BEGIN after MENU " + std::to_string(m.id) + ", found " + describe(tok_));
    advance();
    std::map<uint16_t, int> item_lines;
    while (!is_name("END") && tok_.kind != Tok::rbrace) {
      if (tok_.kind == Tok::end)
        fail_at(lx_.file(), line, "MENU " + std::to_string(m.id) + " has no END");
      if (is_name("SUBMENU")) fail("SUBMENU is not supported");
      if (!is_name("MENUITEM")) {
        if (tok_.kind == Tok::name) fail("unknown keyword '" + tok_.text + "' in MENU");
        fail("expected MENUITEM or END, found " + describe(tok_));
      }
      int item_line = tok_.line;
      Menu_item it = menu_item();
      // Separators and items without an id all carry 0xFFFF, so that value may repeat within a
      // menu.
      if (it.id != 0xFFFF) check_unique("item id", it.id, item_line, item_lines);
      m.items.push_back(std::move(it));
    }
    advance();
    script_.menus.push_back(std::move(m));
  }

  // Entered with tok_ on MENUITEM; leaves it on the first token after the item, where the loop in
  // menu() goes on.
  Menu_item menu_item() {
    advance();
    Menu_item it;
    if (is_name("SEPARATOR")) {
      // A separator can never be chosen, so it is disabled, with no id.
      advance();
      it.style = MIS_SEPARATOR;
      it.attribute = MIA_DISABLED;
      it.id = 0xFFFF;
      return it;
    }
    if (tok_.kind != Tok::string)
      fail("expected the item's text in quotes, found " + describe(tok_));
    it.text = tok_.text;
    if (it.text.size() > 0xFFFF) fail("item text is too long");
    advance();
    if (tok_.kind != Tok::comma) fail("expected ',' and the item's id after its text");
    advance();
    int id_line = tok_.line;
    long id = value("the item's id");
    // -1 is how scripts write "no id"; the template holds it as 0xFFFF.
    if (id < -1 || id > 0xFFFF)
      fail_at(lx_.file(), id_line,
              "item id " + std::to_string(id) + " is out of range (-1 to 65535)");
    // Only -1 changes in the cast, becoming 0xFFFF, so a written 65535 means the same. Zero is
    // allowed here, unlike in resource_id().
    it.id = static_cast<uint16_t>(id);
    it.style = MIS_TEXT;
    if (tok_.kind == Tok::comma) {
      advance();
      // A written style replaces MIS_TEXT rather than adding to it. An attribute can only follow a
      // style; without one it stays 0.
      it.style = flags("a style");
      if (tok_.kind == Tok::comma) {
        advance();
        it.attribute = flags("an attribute");
      }
    }
    return it;
  }

  uint16_t flags(const char* what) {
    int line = tok_.line;
    long v = value(what);
    if (v < 0 || v > 0xFFFF)
      fail_at(lx_.file(), line, std::string(what) + " does not fit in 16 bits");
    return static_cast<uint16_t>(v);
  }

  void pointer() {
    int line = tok_.line;
    advance();
    Pointer_ref p;
    p.id = resource_id("POINTER");
    check_unique("POINTER", p.id, line, pointer_lines_);
    load_options();
    if (tok_.kind != Tok::name && tok_.kind != Tok::string)
      fail("expected the icon's file name after POINTER " + std::to_string(p.id) + ", found " +
           describe(tok_));
    // The path is taken relative to the script, with no search of the include directories and no
    // file_exists() check, unlike include().
    p.path = relative_to(lx_.file(), tok_.text);
    advance();
    script_.pointers.push_back(std::move(p));
  }

  Lexer lx_;
  Symbols& syms_;
  const std::vector<std::string>& dirs_;
  Token tok_;
  Script script_;
  std::map<uint16_t, int> menu_lines_, pointer_lines_;
};

}  // namespace

Script parse_script(const std::string& path, const std::vector<std::string>& include_dirs) {
  auto text = read_text(path);
  if (!text) fail_at(path, 0, "cannot read this file");
  // A fresh table for each call keeps one script's names out of the next. It is declared before
  // the parser, which refers to it throughout run().
  Symbols syms = builtin_symbols();
  Parser p(Lexer(std::move(*text), path), syms, include_dirs);
  return p.run();
}

}  // namespace rc

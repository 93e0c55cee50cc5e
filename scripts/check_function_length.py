#!/usr/bin/env python3
"""Fails when a function body in the sources is longer than 100 lines.

    scripts/check_function_length.py [ROOT]   (ROOT: the source tree, default this one)

Reads every .cpp and .h under ROOT's platform/, frame/, clock/, bitmap/ and
tools/ (not tests/) and prints one line per function that is too long.

How it reads C++ (no compiler involved, so it stays a plain text check):
- Comments, string and character literals (raw strings too) and
  preprocessor lines are blanked first, so a brace in them counts for
  nothing; line numbers are kept.
- Braces are matched. At namespace and class scope a '{' opens a function
  body when the declaration before it ends in ')' (with qualifiers such as
  const, noexcept or override after it), in a constructor's initialiser list
  after ") :", or in a trailing return type after "->"; after "namespace",
  extern "C", class, struct or union it opens a scope whose functions are
  looked at in turn. Any other '{' there is a table (an initialiser).
- A function's length is the number of lines strictly between its braces,
  blank lines and comments included, less the lines that lie wholly inside
  a table within it: a '{' is a table when it follows '=', ',',
  '(', a name, "return" or a type (a braced initialiser); what lies inside a table is
  all table, whatever its braces open. Any other '{' (after ')', else, do, try, ':', ';', a brace, or a
  lambda's ']' or trailing type) opens code. So a body that is one big
  table, or a function that fills a static table and returns it, counts only
  its own statements.
"""
import os
import re
import sys

LIMIT = 100
FOLDERS = ("platform", "frame", "clock", "bitmap", "tools")
QUALIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile", "&", "&&", "try"}
CODE_AFTER = {")", "]", "else", "do", "try", ":", ";", "{", "}", "mutable", "noexcept", "const"}
TABLE_AFTER = {"=", ",", "("}


def blank(text):
    """The text with comments, literals and preprocessor lines as spaces
    (newlines kept); a literal leaves a '0' behind so it still counts as a
    token."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":  # a directive, with its continued lines
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not is_name_char(text, i - 1):
            m = re.match(r'R"([^()\\ \n]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            out.append("0" + re.sub(r"[^\n]", " ", text[i + 1:end]))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append("0" + " " * (min(j, n - 1) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_name_char(text, i):
    return i >= 0 and (text[i].isalnum() or text[i] == "_")


TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.]*|->|::|&&|\|\||[<>=!]=|\S")


def tokens(text):
    """(token, line) pairs, lines counted from 1."""
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(), line


def is_name(tok):
    return tok[0].isalpha() or tok[0] == "_"


class Scope:
    def __init__(self, kind, line, name="", start=0):
        self.kind = kind  # "namespace", "class", "function", "code", "table"
        self.line = line  # of its '{'
        self.name = name
        self.start = start or line  # a function: where its declaration begins
        self.table_lines = set()  # for a function: lines wholly inside its tables


def function_name(decl):
    """The name a declaration gives its function: the name before its first
    parenthesis (an operator with its symbol, a member with its class)."""
    if "(" not in decl:
        return "?"
    k = decl.index("(")
    if k == 0:
        return "?"
    if decl[k - 1] == "operator":
        return "operator()"
    for j in (k - 2, k - 3):  # operator==, operator bool, operator[]
        if j >= 0 and decl[j] == "operator":
            name = "operator" + "".join(decl[j + 1:k])
            if j >= 2 and decl[j - 1] == "::":
                name = decl[j - 2] + "::" + name
            return name
    name = decl[k - 1]
    if k >= 2 and decl[k - 2] == "~":
        name = "~" + name
        k -= 1
    if k >= 3 and decl[k - 2] == "::":
        name = decl[k - 3] + "::" + name
    return name


def opens_function(decl):
    """Whether '{' after these tokens (a declaration at namespace or class
    scope) opens a function body."""
    if not decl:
        return False
    k = len(decl) - 1
    while k >= 0 and decl[k] in QUALIFIERS:
        k -= 1
    if k >= 0 and decl[k] == ")":
        return "(" in decl
    if "->" in decl and "(" in decl:  # a trailing return type
        return True
    return False


def outer_scope(decl, init_list):
    """What a '{' at namespace or class scope opens, after `decl`."""
    if init_list or opens_function(decl):
        return "function"
    if decl[:1] == ["namespace"] or decl[:2] == ["extern", "0"]:
        return "namespace"
    if any(t in ("class", "struct", "union") for t in decl) and "=" not in decl:
        return "class"
    return "table"


def inner_scope(decl, prev):
    """What a '{' inside a function opens, after `decl` and the token `prev`."""
    if prev in TABLE_AFTER:
        return "table"
    if prev in CODE_AFTER:
        return "code"
    if is_name(prev) or prev in (">", "::", "*", "&"):
        return "code" if after_arrow(decl) or prev in ("struct", "class") else "table"
    return "code"


def check(path, text, report):
    stack = [Scope("namespace", 0)]
    decl = []  # tokens since the last ';', '{' or '}'
    decl_line = 0  # the line of its first token
    init_list = False  # inside a constructor's initialiser list
    member_init_depth = 0  # inside a member's braced initialiser there
    prev = ";"
    for tok, line in tokens(blank(text)):
        outer = stack[-1].kind in ("namespace", "class")
        if member_init_depth:
            member_init_depth += {"{": 1, "}": -1}.get(tok, 0)
        elif tok == "{" and outer and init_list and (is_name(prev) or prev == ">"):
            member_init_depth = 1  # a(b), c{d}
        elif tok == "{":
            kind = outer_scope(decl, init_list) if outer else inner_scope(decl, prev)
            name = function_name(decl) if kind == "function" else ""
            stack.append(Scope(kind, line, name, decl_line))
            decl = []
            init_list = False
        elif tok == "}":
            close(stack, line, path, report)
            decl = []
        elif tok == ";":
            decl = []
            init_list = False
        else:
            if tok == ":" and prev == ")" and outer:
                init_list = True
            if not decl:
                decl_line = line
            decl.append(tok)
        prev = tok


def after_arrow(decl):
    """Whether the statement so far ends in a trailing return type, as a
    lambda's "-> bool {" does, or declares a local class."""
    for tok in reversed(decl):
        if tok == "->":
            return True
        if tok in ("struct", "class", "union"):
            return True
        if not (is_name(tok) or tok in ("::", "<", ">", "*", "&", ",")):
            return False
    return False


def close(stack, line, path, report):
    if len(stack) == 1:
        return  # an unmatched '}': nothing to measure
    scope = stack.pop()
    if scope.kind == "table":
        owner = next((s for s in reversed(stack) if s.kind == "function"), None)
        if owner is not None:
            owner.table_lines.update(range(scope.line + 1, line))
    elif scope.kind == "function":
        inside = set(range(scope.line + 1, line))
        length = len(inside - scope.table_lines)
        if length > LIMIT:
            report(f"{path}:{scope.start}: {scope.name} is {length} lines (at most {LIMIT})")


def scan(root):
    found = []
    for folder in FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                full = os.path.join(here, name)
                with open(full, encoding="utf-8", errors="replace") as f:
                    check(os.path.relpath(full, root), f.read(), found.append)
    return found


def lines_of(n, text="x += 1;"):
    return "".join(f"  {text}  // {k}\n" for k in range(n))


# What the checker must say of small sources: the names and lengths of the
# functions it reports, in order.
SELF_TEST = [
    ("101 lines", "int f() {\n" + lines_of(101) + "}\n", [("f", 101)]),
    ("100 lines", "int f() {\n" + lines_of(100) + "}\n", []),
    ("a member, a constructor with its initialisers, after the class's tables",
     "struct S {\n  int t[2] = {1,\n 2};\n  S() : a_{1}, b_(2) {\n" + lines_of(101) + "  }\n"
     "  int get() const noexcept {\n" + lines_of(101) + "  }\n  int a_, b_;\n};\n",
     [("S", 101), ("get", 101)]),
    ("a body that fills a table and returns it",
     "const int* table() {\n  static const int t[] = {\n" + lines_of(150, "1,") + "  };\n"
     "  return t;\n}\n", []),
    ("nested tables and a braced return",
     "Rect f() {\n  std::vector<Rect> v{\n" + lines_of(60, "{1, 2},") + "  };\n  return {\n"
     + lines_of(60, "3,") + "  };\n}\n", []),
    ("braced arguments",
     "void f() {\n  use({\n" + lines_of(101, "1,") + "  }, {\n" + lines_of(101, "2,") + "  });\n}\n",
     []),
    ("a table at namespace scope", "const int t[] = {\n" + lines_of(150, "1,") + "};\n", []),
    ("a lambda's body is code",
     "int f() {\n  auto g = [](int x) -> int {\n" + lines_of(100) + "  };\n  return g(1);\n}\n",
     [("f", 103)]),
    ("a local class is code",
     "int f() {\n  struct Local {\n" + lines_of(101, "int a;") + "  };\n  return 0;\n}\n",
     [("f", 104)]),
    ("braces in literals, comments and directives count for nothing",
     "void g() {\n  s = \"{\" '{' R\"x(\" {)x\";  // {\n  /* { */\n#define B {\n}\n"
     "namespace n {\nextern \"C\" {\nint h(int a,\n      int b) {\n" + lines_of(101) + "}\n}\n}\n",
     [("h", 101)]),
    ("a trailing return type", "auto f() -> int {\n" + lines_of(101) + "}\n", [("f", 101)]),
    ("a member defined outside its class, and an operator",
     "int A::f() {\n" + lines_of(101) + "}\nbool operator==(A a, A b) {\n" + lines_of(101) + "}\n",
     [("A::f", 101), ("operator==", 101)]),
]


def self_test():
    """Runs the checker on SELF_TEST and on a small tree with one function
    too long; true when every answer is the expected one."""
    ok = True
    for what, source, expected in SELF_TEST:
        found = []
        check("fixture.cpp", source, found.append)
        got = [tuple(re.match(r"fixture\.cpp:\d+: (\S+) is (\d+) lines", f).groups()) for f in found]
        want = [(name, str(n)) for name, n in expected]
        if got != want:
            print(f"self-test: {what}: reported {got}, expected {want}", file=sys.stderr)
            ok = False
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "platform", "win"))
        os.makedirs(os.path.join(root, "tests"))
        body = "void too_long() {\n" + lines_of(101) + "}\n"
        for part in (("platform", "win", "long.cpp"), ("tests", "long_test.cpp")):
            with open(os.path.join(root, *part), "w") as f:
                f.write(body)
        found = scan(root)
        if found != [f"platform/win/long.cpp:1: too_long is 101 lines (at most {LIMIT})"]:
            print(f"self-test: a tree: reported {found}", file=sys.stderr)
            ok = False
    return ok


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = scan(os.path.abspath(root))
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

/*
 * Compiles an xBase expression text into a tree of nodes that can then be evaluated many times.
 * The Lexer turns the source into tokens, and the recursive-descent Parser builds nodes from them.
 * The parser binds names to fields through CompileOptions::fields or to memory-variable slots, and
 * looks functions up in a registry; the global Memvars and Functions are the defaults. Subtrees
 * made only of constants are evaluated once during parsing and replaced by ConstNodes.
 * Expression::compile turns internal failures into a CompileError with a 1-based position and
 * returns nullptr; Expression::eval returns a reference into the tree.
 */
#include "xbase/expr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace xbase {

// Example: "position 5: unknown function FOO".
std::string CompileError::what() const { return "position " + std::to_string(position) + ": " + message; }

// ---------------------------------------------------------------------------
// Nodes. eval() returns a reference to the node's own result slot, to a
// constant or to a named value; the reference is valid until the node is
// evaluated again.

class Node {
 public:
  virtual ~Node() = default;
  // The returned reference may point at this node's slot, at a constant or at a variable slot. It
  // is overwritten by the next evaluation.
  virtual const Value& eval() = 0;
  // Only ConstNode returns true; the parser's folding decisions rest on this.
  virtual bool is_const() const { return false; }

 protected:
  // Each node writes into its own slot, so evaluation never allocates a new Value per node.
  Value result_;
};

namespace {

// Applies to every / and ^ result, whatever the decimals of the operands.
constexpr int kDivisionDecimals = 2;  // decimals of a quotient, as SET DECIMALS
// The limit on nested parse levels that Parser::Depth enforces. It keeps deep input such as many
// opening parentheses from exhausting the stack.
constexpr int kMaxDepth = 200;
// Longer source is rejected before it is parsed.
constexpr std::size_t kMaxSource = 64 * 1024;

[[noreturn]] void arg_error(const char* op) { throw Error(Error::kArgument, "Argument error", op); }

class ConstNode final : public Node {
 public:
  explicit ConstNode(Value v) { result_ = std::move(v); }
  const Value& eval() override { return result_; }
  bool is_const() const override { return true; }
};

class FieldNode final : public Node {
 public:
  explicit FieldNode(std::unique_ptr<FieldRef> ref) : ref_(std::move(ref)) {}
  const Value& eval() override {
    // The field is read again on every evaluation, so the result follows the current record.
    ref_->read(result_);
    return result_;
  }

 private:
  std::unique_ptr<FieldRef> ref_;
};

class MemvarNode final : public Node {
 public:
  explicit MemvarNode(Memvars::Slot* slot) : slot_(slot) {}
  const Value& eval() override {
    // The variable's existence is checked at evaluation time, not compile time. A variable may
    // therefore be created after the expression is compiled.
    if (!slot_->defined) throw Error(Error::kNoVar, "Variable does not exist", slot_->name);
    // Returns the slot's own value. The slot pointer is stored raw, so the Memvars object must
    // outlive the expression.
    return slot_->value;
  }

 private:
  Memvars::Slot* slot_;
};

enum class Op {
  Add, Sub, Mul, Div, Mod, Pow,
  Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains,
  // Neg and Plus are the unary signs; they share the symbols of Sub and Add in op_name.
  And, Or, Not, Neg, Plus
};

// The symbol is used in argument-error messages and is passed as the operator name to compare.
const char* op_name(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Pow: return "^";
    case Op::Eq: return "=";
    case Op::ExactEq: return "==";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Contains: return "$";
    case Op::And: return ".AND.";
    case Op::Or: return ".OR.";
    case Op::Not: return ".NOT.";
    case Op::Neg: return "-";
    case Op::Plus: return "+";
  }
  return "?";
}

// The larger of the two decimal counts is used for +, - and the % operator.
int max_dec(const Value& a, const Value& b) { return a.dec > b.dec ? a.dec : b.dec; }

class BinaryNode final : public Node {
 public:
  BinaryNode(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
      : op_(op), l_(std::move(l)), r_(std::move(r)) {}

  const Value& eval() override {
    switch (op_) {
      case Op::And: {
        const Value& a = l_->eval();
        if (a.type != Type::Logical) arg_error(".AND.");
        // Short circuit: .F. .AND. x returns .F. without evaluating x, so x's errors and field
        // reads do not happen. .OR. does the same with .T.
        if (!a.log) {
          result_.set_logical(false);
          return result_;
        }
        const Value& b = r_->eval();
        if (b.type != Type::Logical) arg_error(".AND.");
        result_.set_logical(b.log);
        return result_;
      }
      case Op::Or: {
        const Value& a = l_->eval();
        if (a.type != Type::Logical) arg_error(".OR.");
        if (a.log) {
          result_.set_logical(true);
          return result_;
        }
        const Value& b = r_->eval();
        if (b.type != Type::Logical) arg_error(".OR.");
        result_.set_logical(b.log);
        return result_;
      }
      default: break;
    }
    // The left operand is evaluated before the right. Both references stay valid while compute
    // runs, because compute writes only this node's own slot.
    const Value& a = l_->eval();
    const Value& b = r_->eval();
    compute(a, b);
    return result_;
  }

 private:
  void compute(const Value& a, const Value& b) {
    const char* name = op_name(op_);
    switch (op_) {
      case Op::Add:
        if (a.is_text() && b.is_text()) {
          result_.type = Type::Char;
          result_.str.assign(a.str);
          result_.str.append(b.str);
        } else if (a.type == Type::Num && b.type == Type::Num) {
          result_.set_number(a.num + b.num, max_dec(a, b));
        } else if (a.type == Type::Date && b.type == Type::Num) {
          // An empty date stays empty. The number is truncated by the cast, so adding 1.7 to a
          // date adds 1 day.
          result_.set_date(a.date > 0 ? a.date + static_cast<std::int32_t>(b.num) : 0);
        } else if (a.type == Type::Num && b.type == Type::Date) {
          result_.set_date(b.date > 0 ? b.date + static_cast<std::int32_t>(a.num) : 0);
        } else {
          arg_error(name);
        }
        return;
      case Op::Sub:
        if (a.is_text() && b.is_text()) {
          // The left text's trailing blanks move to the end.
          std::string_view t = rtrim(a.str);
          result_.type = Type::Char;
          result_.str.assign(t);
          result_.str.append(b.str);
          result_.str.append(a.str.size() - t.size(), ' ');
        } else if (a.type == Type::Num && b.type == Type::Num) {
          result_.set_number(a.num - b.num, max_dec(a, b));
        } else if (a.type == Type::Date && b.type == Type::Num) {
          result_.set_date(a.date > 0 ? a.date - static_cast<std::int32_t>(b.num) : 0);
        } else if (a.type == Type::Date && b.type == Type::Date) {
          // Subtracting one date from another gives the number of days between them, with 0
          // decimals.
          result_.set_number(static_cast<double>(a.date - b.date), 0);
        } else {
          arg_error(name);
        }
        return;
      case Op::Mul:
        if (a.type != Type::Num || b.type != Type::Num) arg_error(name);
        // The decimals add up and are capped at 15: 1.25 * 1.5 has 3 decimals.
        result_.set_number(a.num * b.num, a.dec + b.dec > 15 ? 15 : a.dec + b.dec);
        return;
      case Op::Div:
        if (a.type != Type::Num || b.type != Type::Num) arg_error(name);
        // Division by zero yields 0 and the program goes on.
        result_.set_number(b.num == 0 ? 0 : a.num / b.num, kDivisionDecimals);
        return;
      case Op::Mod:
        if (a.type != Type::Num || b.type != Type::Num) arg_error(name);
        // std::fmod keeps the dividend's sign, so -7 % 3 is -1 here; a zero divisor gives 0.
        result_.set_number(b.num == 0 ? 0 : std::fmod(a.num, b.num), max_dec(a, b));
        return;
      case Op::Pow: {
        if (a.type != Type::Num || b.type != Type::Num) arg_error(name);
        double r = std::pow(a.num, b.num);
        // Overflow, or a result that is not a number, becomes 0.
        result_.set_number(std::isfinite(r) ? r : 0, kDivisionDecimals);
        return;
      }
      case Op::Eq: result_.set_logical(compare(a, b, false, name) == 0); return;
      case Op::ExactEq:
        // == compares texts byte for byte, including trailing blanks. Other types go to compare
        // with its exact flag set, while = and the other relations pass false.
        if (a.is_text() && b.is_text())
          result_.set_logical(a.str == b.str);
        else
          result_.set_logical(compare(a, b, true, name) == 0);
        return;
      case Op::Ne: result_.set_logical(compare(a, b, false, name) != 0); return;
      case Op::Lt: result_.set_logical(compare(a, b, false, name) < 0); return;
      case Op::Le: result_.set_logical(compare(a, b, false, name) <= 0); return;
      case Op::Gt: result_.set_logical(compare(a, b, false, name) > 0); return;
      case Op::Ge: result_.set_logical(compare(a, b, false, name) >= 0); return;
      case Op::Contains:
        if (!a.is_text() || !b.is_text()) arg_error(name);
        // a $ b asks whether a occurs in b; an empty left text is never contained.
        result_.set_logical(!a.str.empty() && b.str.find(a.str) != std::string::npos);
        return;
      default: arg_error(name);
    }
  }

  Op op_;
  std::unique_ptr<Node> l_, r_;
};

class UnaryNode final : public Node {
 public:
  UnaryNode(Op op, std::unique_ptr<Node> e) : op_(op), e_(std::move(e)) {}
  const Value& eval() override {
    const Value& a = e_->eval();
    switch (op_) {
      case Op::Not:
        if (a.type != Type::Logical) arg_error(".NOT.");
        result_.set_logical(!a.log);
        break;
      case Op::Neg:
        if (a.type != Type::Num) arg_error("-");
        // Negating 0 returns 0 rather than -0.
        result_.set_number(a.num == 0 ? 0 : -a.num, a.dec);
        break;
      default:
        // Unary plus only checks that the operand is a number and copies it with its decimals.
        if (a.type != Type::Num) arg_error("+");
        result_.set_number(a.num, a.dec);
        break;
    }
    return result_;
  }

 private:
  Op op_;
  std::unique_ptr<Node> e_;
};

class IifNode final : public Node {
 public:
  IifNode(std::unique_ptr<Node> c, std::unique_ptr<Node> t, std::unique_ptr<Node> f)
      : c_(std::move(c)), t_(std::move(t)), f_(std::move(f)) {}
  const Value& eval() override {
    // The condition must be logical. Only the chosen branch is evaluated, and its reference is
    // returned as is, so the two branches may have different types.
    const Value& c = c_->eval();
    if (c.type != Type::Logical) arg_error("IIF");
    return c.log ? t_->eval() : f_->eval();
  }

 private:
  std::unique_ptr<Node> c_, t_, f_;
};

class CallNode final : public Node {
 public:
  CallNode(const FunctionDef* def, std::vector<std::unique_ptr<Node>> args)
      : def_(def), args_(std::move(args)), argv_(args_.size()) {}
  const Value& eval() override {
    // argv_ was sized once in the constructor. It is refilled with pointers to each argument's
    // current result, which stay valid during the call.
    for (std::size_t i = 0; i < args_.size(); ++i) argv_[i] = &args_[i]->eval();
    // The argument count was checked against min_args and max_args at compile time, so the
    // function can index its arguments directly. The function name goes into Args for error
    // messages.
    def_->fn(Args(argv_.data(), static_cast<int>(argv_.size()), def_->name.c_str()), result_);
    return result_;
  }
  bool foldable() const {
    // Omitted arguments are constant NIL nodes, so they do not block folding.
    if (!def_->pure) return false;
    for (const auto& a : args_)
      if (!a->is_const()) return false;
    return true;
  }

 private:
  const FunctionDef* def_;
  std::vector<std::unique_ptr<Node>> args_;
  std::vector<const Value*> argv_;
};

// ---------------------------------------------------------------------------
// Lexer

enum class Tok { End, Number, String, Ident, Arrow, LParen, RParen, Comma, Op, True, False, And, Or, Not };

struct Token {
  Tok kind = Tok::End;
  // compile reports this plus one, so positions seen outside the parser are 1-based.
  std::size_t pos = 0;  // 0-based
  std::string text;     // identifier (upper case), string contents, operator
  double num = 0;
  int dec = 0;
};

// Used only inside this file. compile catches it and copies its message and position into the
// CompileError.
class CompileFailure {
 public:
  CompileFailure(std::string m, std::size_t p) : message(std::move(m)), pos(p) {}
  std::string message;
  std::size_t pos;
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  Token next() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    Token t;
    t.pos = i_;
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    // A number may start with a point when a digit follows, as in ".5".
    if (is_digit(static_cast<unsigned char>(c)) ||
        (c == '.' && i_ + 1 < s_.size() && is_digit(static_cast<unsigned char>(s_[i_ + 1])))) {
      return number(t);
    }
    if (c == '"' || c == '\'' || c == '[') {
      char close = c == '[' ? ']' : c;
      // There is no escape inside a literal: the text ends at the first closing delimiter, so
      // [a"b] gives a"b.
      std::size_t end = s_.find(close, i_ + 1);
      if (end == std::string_view::npos) throw CompileFailure("unterminated text literal", i_);
      t.kind = Tok::String;
      t.text.assign(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
      return t;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t b = i_;
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
      t.kind = Tok::Ident;
      // Identifiers are upper-cased here, so field, variable and function names match regardless
      // of case.
      t.text = upper(s_.substr(b, i_ - b));
      return t;
    }
    if (c == '.') {
      // .T. .F. .Y. .N. .AND. .OR. .NOT.
      std::size_t end = s_.find('.', i_ + 1);
      // end - i_ at most 4 allows words of one to three letters between the dots, such as ".NOT.";
      // any other word is an error.
      if (end != std::string_view::npos && end - i_ <= 4) {
        std::string w = upper(s_.substr(i_ + 1, end - i_ - 1));
        Tok k = w == "T" || w == "Y"  ? Tok::True
                : w == "F" || w == "N" ? Tok::False
                : w == "AND"           ? Tok::And
                : w == "OR"            ? Tok::Or
                : w == "NOT"           ? Tok::Not
                                       : Tok::End;
        if (k != Tok::End) {
          t.kind = k;
          i_ = end + 1;
          return t;
        }
      }
      throw CompileFailure("unexpected '.'", i_);
    }
    // Two-character operators are tried before single characters, so "<=" is not read as "<"
    // followed by "=".
    auto two = s_.substr(i_, 2);
    if (two == "->") {
      i_ += 2;
      t.kind = Tok::Arrow;
      return t;
    }
    static const char* kTwo[] = {"==", "<>", "!=", "<=", ">=", "**"};
    for (const char* op : kTwo) {
      if (two == op) {
        i_ += 2;
        t.kind = Tok::Op;
        // "**" is stored as "^", so the parser only ever sees one power operator.
        t.text = std::strcmp(op, "**") == 0 ? "^" : op;
        return t;
      }
    }
    ++i_;
    switch (c) {
      case '(': t.kind = Tok::LParen; return t;
      case ')': t.kind = Tok::RParen; return t;
      case ',': t.kind = Tok::Comma; return t;
      // '!' is a prefix .NOT.; "!=" was already taken above as an operator.
      case '!': t.kind = Tok::Not; return t;
      case '+': case '-': case '*': case '/': case '%': case '^':
      // '#' is read as an operator and parse_relation treats it as not equal.
      case '=': case '<': case '>': case '#': case '$':
        t.kind = Tok::Op;
        t.text.assign(1, c);
        return t;
      default: break;
    }
    throw CompileFailure("unexpected character", t.pos);
  }

 private:
  Token number(Token& t) {
    std::size_t b = i_;
    int dec = 0;
    while (i_ < s_.size() && is_digit(static_cast<unsigned char>(s_[i_]))) ++i_;
    // "1.AND." is 1 followed by .AND., not 1. followed by garbage.
    if (i_ < s_.size() && s_[i_] == '.' && !(i_ + 1 < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_ + 1])))) {
      ++i_;
      while (i_ < s_.size() && is_digit(static_cast<unsigned char>(s_[i_]))) {
        ++i_;
        ++dec;
      }
    }
    std::string text(s_.substr(b, i_ - b));
    t.kind = Tok::Number;
    // The decimal count is the number of digits written after the point, so "12.50" is 12.5 with 2
    // decimals.
    t.num = std::strtod(text.c_str(), nullptr);
    t.dec = dec;
    return t;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Parser: precedence from low to high is .OR., .AND., .NOT., relations,
// + -, * / %, ^, unary sign.

class Parser {
 public:
  Parser(std::string_view src, const CompileOptions& o)
      : lex_(src),
        opt_(o),
        memvars_(o.memvars ? *o.memvars : Memvars::global()),
        functions_(o.functions ? *o.functions : Functions::global()) {
    // Reads the first token, so tok_ always holds the token not yet consumed.
    advance();
  }

  std::unique_ptr<Node> parse() {
    auto n = parse_or();
    // The whole source must be consumed; "1 2" fails at the second number.
    if (tok_.kind != Tok::End) throw CompileFailure("unexpected " + describe(tok_), tok_.pos);
    return n;
  }

 private:
  // The depth counter goes up on construction and back down on destruction. Guards sit in
  // parse_or, parse_not, parse_unary and parse_primary, and every recursive cycle passes through
  // at least one of them.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) throw CompileFailure("expression nested too deeply", p_.tok_.pos);
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  static std::string describe(const Token& t) {
    switch (t.kind) {
      case Tok::End: return "end of expression";
      case Tok::Number: return "number";
      case Tok::String: return "text";
      case Tok::Ident: return "'" + t.text + "'";
      case Tok::Arrow: return "'->'";
      case Tok::LParen: return "'('";
      case Tok::RParen: return "')'";
      case Tok::Comma: return "','";
      case Tok::Op: return "'" + t.text + "'";
      case Tok::True:
      case Tok::False: return "logical literal";
      case Tok::And: return "'.AND.'";
      case Tok::Or: return "'.OR.'";
      case Tok::Not: return "'.NOT.'";
    }
    return "token";
  }

  void advance() { tok_ = lex_.next(); }
  bool is_op(const char* s) const { return tok_.kind == Tok::Op && tok_.text == s; }

  void expect(Tok k, const char* what) {
    if (tok_.kind != k) throw CompileFailure(std::string("expected ") + what + ", found " + describe(tok_), tok_.pos);
    advance();
  }

  // Evaluates a node made only of constants once, here.
  std::unique_ptr<Node> fold(std::unique_ptr<Node> n, std::size_t pos) {
    // Evaluation errors on constants are reported at compile time at the operator's position. For
    // example, 1 + 'a' fails to compile.
    try {
      // The computed value is copied into a new ConstNode, and the evaluated subtree is released
      // when n goes out of scope.
      return std::make_unique<ConstNode>(n->eval());
    } catch (const Error& e) {
      throw CompileFailure(e.what(), pos);
    }
  }

  std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r, std::size_t pos) {
    bool constant = l->is_const() && r->is_const();
    std::unique_ptr<Node> n = std::make_unique<BinaryNode>(op, std::move(l), std::move(r));
    return constant ? fold(std::move(n), pos) : std::move(n);
  }

  std::unique_ptr<Node> unary(Op op, std::unique_ptr<Node> e, std::size_t pos) {
    bool constant = e->is_const();
    std::unique_ptr<Node> n = std::make_unique<UnaryNode>(op, std::move(e));
    return constant ? fold(std::move(n), pos) : std::move(n);
  }

  std::unique_ptr<Node> parse_or() {
    Depth d(*this);
    auto l = parse_and();
    // The loops make the binary operators left-associative: a - b - c is (a - b) - c.
    while (tok_.kind == Tok::Or) {
      std::size_t pos = tok_.pos;
      advance();
      l = binary(Op::Or, std::move(l), parse_and(), pos);
    }
    return l;
  }

  std::unique_ptr<Node> parse_and() {
    auto l = parse_not();
    while (tok_.kind == Tok::And) {
      std::size_t pos = tok_.pos;
      advance();
      l = binary(Op::And, std::move(l), parse_not(), pos);
    }
    return l;
  }

  std::unique_ptr<Node> parse_not() {
    // .NOT. sits below the relations, so .NOT. a = b means .NOT. (a = b).
    if (tok_.kind == Tok::Not) {
      Depth d(*this);
      std::size_t pos = tok_.pos;
      advance();
      return unary(Op::Not, parse_not(), pos);
    }
    return parse_relation();
  }

  std::unique_ptr<Node> parse_relation() {
    auto l = parse_additive();
    while (tok_.kind == Tok::Op) {
      Op op;
      const std::string& t = tok_.text;
      if (t == "=") op = Op::Eq;
      else if (t == "==") op = Op::ExactEq;
      else if (t == "<>" || t == "!=" || t == "#") op = Op::Ne;
      else if (t == "<") op = Op::Lt;
      else if (t == "<=") op = Op::Le;
      else if (t == ">") op = Op::Gt;
      else if (t == ">=") op = Op::Ge;
      else if (t == "$") op = Op::Contains;
      else break;
      std::size_t pos = tok_.pos;
      advance();
      l = binary(op, std::move(l), parse_additive(), pos);
    }
    return l;
  }

  std::unique_ptr<Node> parse_additive() {
    auto l = parse_multiplicative();
    while (is_op("+") || is_op("-")) {
      Op op = tok_.text == "+" ? Op::Add : Op::Sub;
      std::size_t pos = tok_.pos;
      advance();
      l = binary(op, std::move(l), parse_multiplicative(), pos);
    }
    return l;
  }

  std::unique_ptr<Node> parse_multiplicative() {
    auto l = parse_power();
    while (is_op("*") || is_op("/") || is_op("%")) {
      Op op = tok_.text == "*" ? Op::Mul : tok_.text == "/" ? Op::Div : Op::Mod;
      std::size_t pos = tok_.pos;
      advance();
      l = binary(op, std::move(l), parse_power(), pos);
    }
    return l;
  }

  std::unique_ptr<Node> parse_power() {
    auto l = parse_unary();
    // Left-associative: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
    while (is_op("^")) {
      std::size_t pos = tok_.pos;
      advance();
      l = binary(Op::Pow, std::move(l), parse_unary(), pos);
    }
    return l;
  }

  std::unique_ptr<Node> parse_unary() {
    // Signs bind tighter than ^, because parse_power calls parse_unary: -2 ^ 2 is (-2) ^ 2 = 4.
    if (is_op("-") || is_op("+")) {
      Depth d(*this);
      Op op = tok_.text == "-" ? Op::Neg : Op::Plus;
      std::size_t pos = tok_.pos;
      advance();
      return unary(op, parse_unary(), pos);
    }
    return parse_primary();
  }

  std::unique_ptr<Node> parse_primary() {
    Depth d(*this);
    Token t = tok_;
    switch (t.kind) {
      case Tok::Number:
        advance();
        // The constant keeps the decimal count of the literal as written.
        return std::make_unique<ConstNode>(Value::number(t.num, t.dec));
      case Tok::String:
        advance();
        return std::make_unique<ConstNode>(Value::text(t.text));
      case Tok::True:
      case Tok::False:
        advance();
        return std::make_unique<ConstNode>(Value::logical(t.kind == Tok::True));
      case Tok::LParen: {
        advance();
        auto e = parse_or();
        expect(Tok::RParen, "')'");
        // Parentheses add no node; the inner node is returned as is.
        return e;
      }
      case Tok::Ident: return parse_name();
      default: break;
    }
    throw CompileFailure("unexpected " + describe(t), t.pos);
  }

  std::unique_ptr<Node> parse_name() {
    Token name = tok_;
    advance();
    if (tok_.kind == Tok::LParen) return parse_call(name);
    if (tok_.kind == Tok::Arrow) {
      advance();
      if (tok_.kind != Tok::Ident) throw CompileFailure("expected a name after '->'", tok_.pos);
      Token field = tok_;
      advance();
      // M-> and MEMVAR-> always mean a variable. FIELD-> and _FIELD-> mean the current work area
      // (an empty alias). Any other alias must name a field that binds, or compilation fails.
      if (name.text == "M" || name.text == "MEMVAR") return memvar(field);
      return field_node(name.text == "FIELD" || name.text == "_FIELD" ? std::string() : name.text, name.pos, field,
                        true);
    }
    // A bare name is a field of the current work area, else a named value.
    if (auto n = field_node("", name.pos, name, false)) return n;
    return memvar(name);
  }

  std::unique_ptr<Node> memvar(const Token& t) {
    // Binds to the slot returned for the name at compile time; MemvarNode checks at evaluation
    // time whether it is defined.
    return std::make_unique<MemvarNode>(&memvars_.slot(t.text));
  }

  std::unique_ptr<Node> field_node(const std::string& alias, std::size_t alias_pos, const Token& field,
                                   bool required) {
    std::string error;
    std::unique_ptr<FieldRef> ref;
    if (opt_.fields) ref = opt_.fields->bind(alias, field.text, &error);
    // A message set by bind is reported at the alias position, even when a reference was also
    // returned.
    if (!error.empty()) throw CompileFailure(error, alias_pos);
    if (!ref) {
      if (!required) return nullptr;
      std::string where = alias.empty() ? std::string() : alias + "->";
      throw CompileFailure("unknown field " + where + field.text, field.pos);
    }
    return std::make_unique<FieldNode>(std::move(ref));
  }

  std::unique_ptr<Node> parse_call(const Token& name) {
    advance();  // '('
    std::vector<std::unique_ptr<Node>> args;
    std::vector<std::size_t> arg_pos;
    if (tok_.kind != Tok::RParen) {
      while (true) {
        arg_pos.push_back(tok_.pos);
        // An omitted argument, as in STR(x,,2), is NIL.
        if (tok_.kind == Tok::Comma || tok_.kind == Tok::RParen)
          args.push_back(std::make_unique<ConstNode>(Value{}));
        else
          args.push_back(parse_or());
        if (tok_.kind == Tok::Comma) {
          advance();
          continue;
        }
        break;
      }
    }
    expect(Tok::RParen, "')' or ','");
    // IIF and IF are handled here and never looked up in the registry. A constant condition picks
    // its branch now, and the other branch is dropped without being evaluated.
    if (name.text == "IIF" || name.text == "IF") {
      if (args.size() != 3) throw CompileFailure("IIF takes 3 arguments", name.pos);
      if (args[0]->is_const()) {
        const Value& c = args[0]->eval();
        if (c.type != Type::Logical) throw CompileFailure("Argument error: IIF", arg_pos[0]);
        return std::move(args[c.log ? 1 : 2]);
      }
      return std::make_unique<IifNode>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
    }
    const FunctionDef* def = functions_.find(name.text);
    if (!def) throw CompileFailure("unknown function " + name.text, name.pos);
    int n = static_cast<int>(args.size());
    // Example message: "STR takes 1 to 3 arguments".
    if (n < def->min_args || n > def->max_args)
      throw CompileFailure(name.text + " takes " +
                               (def->min_args == def->max_args
                                    ? std::to_string(def->min_args)
                                    : std::to_string(def->min_args) + " to " + std::to_string(def->max_args)) +
                               " arguments",
                           name.pos);
    auto call = std::make_unique<CallNode>(def, std::move(args));
    // A pure function whose arguments are all constant is called once here, so errors it raises
    // become compile errors at the function name.
    if (call->foldable()) return fold(std::move(call), name.pos);
    return call;
  }

  Lexer lex_;
  const CompileOptions& opt_;
  Memvars& memvars_;
  Functions& functions_;
  Token tok_;
  int depth_ = 0;
};

}  // namespace

Expression::Expression(std::string source, std::unique_ptr<Node> root)
    : source_(std::move(source)), root_(std::move(root)) {}

Expression::~Expression() = default;

std::unique_ptr<Expression> Expression::compile(std::string_view source, const CompileOptions& options,
                                                CompileError* error) {
  try {
    // Too long a source is reported at position kMaxSource + 1, once the position is made 1-based
    // below.
    if (source.size() > kMaxSource) throw CompileFailure("expression too long", kMaxSource);
    Parser p(source, options);
    auto root = p.parse();
    return std::unique_ptr<Expression>(new Expression(std::string(source), std::move(root)));
  } catch (const CompileFailure& f) {
    if (error) {
      error->message = f.message;
      // Positions are made 1-based for the caller.
      error->position = f.pos + 1;
    }
  } catch (const Error& e) {
    if (error) {
      error->message = e.what();
      // A runtime Error that escapes parsing has no source position, so it is reported at position
      // 1.
      error->position = 1;
    }
  }
  // Failure always returns nullptr. The error argument is optional, and without it the details are
  // simply lost.
  return nullptr;
}

// The reference is valid until the next eval, which may overwrite it.
const Value& Expression::eval() { return root_->eval(); }

// True when the whole tree folded into one constant at compile time.
bool Expression::is_constant() const { return root_->is_const(); }

}  // namespace xbase

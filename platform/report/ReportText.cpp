/*
 * Makes display text from database values and evaluates the expressions of computed fields.
 * TExpression parses its text once with TParser into a tree of nodes and collects the fields and
 * names used on the way; Evaluate then walks the tree with Eval, taking fields, page numbers and
 * sums from the context. Inside an expression a value is either text or Currency, and AsText,
 * AsNumber and FromField convert between these and the database types. FormatValue does the German
 * formatting for values and for numbers joined to text. Syntax errors show up on construction,
 * unknown names only on evaluation.
 */
#include "ReportText.h"

#include <QDateTime>
#include <QString>

#include <cctype>
#include <vector>

#include "ReportTemplate.h"
#include "Rtf.h"
#include "Translation.h"

namespace kelmoria::report {

// Placeholders count from 1, and one without an argument stays in the text.
std::string FormatMsg(std::string text, std::initializer_list<std::string> args) {
  int i = static_cast<int>(args.size());
  // from the highest number down, so %1 does not eat the start of %10
  for (auto it = std::rbegin(args); it != std::rend(args); ++it, --i) {
    std::string key = "%" + std::to_string(i);
    // Searching goes on behind the inserted argument, so an argument that contains its own
    // placeholder cannot cause an endless loop.
    for (auto pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + it->size()))
      text.replace(pos, key.size(), *it);
  }
  return text;
}

namespace {

// Expects bare digits. A point goes in wherever the number of digits left is a multiple of three:
// 1234567 has 7 digits, so points come before index 1 and 4, giving 1.234.567.
std::string Group(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// In the format a comma asks for grouping and a point starts the decimals; the output has them the
// German way round. With "#,##0.00 €" the amount 1234.5 becomes "1.234,50 €".
std::string FormatNumber(Currency value, std::string_view format) {
  if (format.empty()) {
    std::string s = value.ToString();
    for (auto& c : s)
      if (c == '.') c = ',';
    return s;
  }
  auto first = format.find_first_of("#0");
  auto last = format.find_last_of("#0");
  // A format without any digit placeholder is printed as it stands, without the value.
  if (first == std::string_view::npos) return std::string(format);
  // Only the part from the first to the last placeholder is the pattern, so commas and points in
  // the text before or after it do not count as grouping or decimals.
  std::string_view pattern = format.substr(first, last - first + 1);
  std::string prefix(format.substr(0, first)), suffix(format.substr(last + 1));
  bool grouping = pattern.find(',') != std::string_view::npos;
  int decimals = 0, optional = 0;
  if (auto dot = pattern.find('.'); dot != std::string_view::npos)
    for (char c : pattern.substr(dot + 1)) {
      if (c == '0') ++decimals;
      if (c == '#') ++optional;
    }
  // At most four decimals are asked for, however many the format names.
  int shown = std::min(decimals + optional, 4);
  std::string s = value.ToString(shown);
  bool negative = !s.empty() && s[0] == '-';
  // The sign has to go before grouping: Group would count it as a digit and turn -123 into
  // "-.123".
  if (negative) s.erase(0, 1);
  // Zeros at the end are dropped only down to the decimals marked with 0. With "0.0#" the fraction
  // 50 becomes 5, while 05 stays.
  std::string whole = s, frac;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    whole = s.substr(0, dot);
    frac = s.substr(dot + 1);
  }
  while (static_cast<int>(frac.size()) > decimals && !frac.empty() && frac.back() == '0') frac.pop_back();
  if (grouping) whole = Group(whole);
  if (negative && (value.Raw() != 0)) whole = "-" + whole;
  return prefix + whole + (frac.empty() ? "" : "," + frac) + suffix;
}

QDateTime ToQt(TDateTime d) {
  auto p = d.Decode();
  return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second));
}

}  // namespace

// Text is returned unchanged whatever the format. All number types go through Currency to share
// one formatter, and types not handled here, such as an empty value, give an empty text.
std::string FormatValue(const db::TValue& value, std::string_view format) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* c = std::get_if<Currency>(&value)) return FormatNumber(*c, format);
  if (const auto* i = std::get_if<std::int32_t>(&value)) return FormatNumber(Currency(*i), format);
  if (const auto* i = std::get_if<std::int64_t>(&value)) return FormatNumber(Currency(*i), format);
  if (const auto* d = std::get_if<double>(&value)) return FormatNumber(Currency::FromDouble(*d), format);
  if (const auto* t = std::get_if<TDateTime>(&value)) {
    QDateTime q = ToQt(*t);
    // For dates the format is Qt's own pattern language, where MM is the month and mm the minute.
    if (!format.empty()) return q.toString(QString::fromUtf8(format.data(), format.size())).toStdString();
    // Without a format, a time of exactly midnight is taken as a plain date and not shown.
    return q.time() == QTime(0, 0) ? q.toString("dd.MM.yyyy").toStdString() : q.toString("dd.MM.yyyy hh:mm:ss").toStdString();
  }
  return {};
}

std::string RtfToPlainText(std::string_view rtf) {
  std::string out = rtf::RtfToPlainText(rtf);
  // Input that is not RTF keeps its trailing blanks and line ends; only converted RTF is trimmed.
  if (!rtf::IsRtf(rtf)) return out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// ---- expressions ----------------------------------------------------------

struct TExpression::Node {
  // The kind decides which members count: Literal uses value, FieldRef pipeline and field, Name
  // only field, Neg only a, and the four operators a and b.
  enum Kind { Literal, FieldRef, Name, Neg, Add, Sub, Mul, Div } kind = Literal;
  TExprValue value;
  std::string pipeline, field;
  std::unique_ptr<Node> a, b;
};

namespace {

// Recursive descent: Expr handles + and -, Term * and /, Factor the operands, which gives the
// usual precedence. The text is only viewed and the two lists belong to the caller, so all must
// outlive the parser; the nodes hold copies.
class TParser {
 public:
  TParser(std::string_view text, const std::string& where, std::vector<std::pair<std::string, std::string>>& fields,
          std::vector<std::string>& names)
      : s_(text), where_(where), fields_(fields), names_(names) {}

  std::unique_ptr<TExpression::Node> Parse() {
    auto n = Expr();
    Blank();
    // Anything left after a complete expression is an error, for example the second number in "1
    // 2".
    if (p_ < s_.size()) Error(_("unerwartetes Zeichen"));
    return n;
  }

 private:
  using N = TExpression::Node;
  [[noreturn]] void Error(const std::string& what) {
    // The position counts bytes, starting at 1.
    throw EReportError(FormatMsg(_("%1: fehlerhafter Ausdruck „%2“ (%3 an Stelle %4)"),
                                 {where_, std::string(s_), what, std::to_string(p_ + 1)}));
  }
  void Blank() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  std::unique_ptr<N> Make(N::Kind k, std::unique_ptr<N> a, std::unique_ptr<N> b = {}) {
    auto n = std::make_unique<N>();
    n->kind = k;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  std::unique_ptr<N> Expr() {
    auto l = Term();
    for (;;) {
      Blank();
      if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) {
        char op = s_[p_++];
        // The tree so far becomes the left operand, so 10 - 3 - 2 is (10 - 3) - 2 = 5.
        l = Make(op == '+' ? N::Add : N::Sub, std::move(l), Term());
      } else {
        return l;
      }
    }
  }
  std::unique_ptr<N> Term() {
    auto l = Factor();
    for (;;) {
      Blank();
      if (p_ < s_.size() && (s_[p_] == '*' || s_[p_] == '/')) {
        char op = s_[p_++];
        l = Make(op == '*' ? N::Mul : N::Div, std::move(l), Factor());
      } else {
        return l;
      }
    }
  }
  static bool IdentChar(char c) {
    // Bytes from 0x80 up belong to UTF-8 sequences, so names may contain umlauts.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  }
  std::unique_ptr<N> Factor() {
    Blank();
    if (p_ >= s_.size()) Error(_("Ausdruck endet zu früh"));
    char c = s_[p_];
    auto n = std::make_unique<N>();
    if (c == '-') {
      ++p_;
      // Takes just one factor, so the minus binds tighter than * and /.
      return Make(N::Neg, Factor());
    }
    if (c == '(') {
      ++p_;
      auto e = Expr();
      Blank();
      if (p_ >= s_.size() || s_[p_] != ')') Error(_("„)“ fehlt"));
      ++p_;
      return e;
    }
    if (c == '"' || c == '\'') {
      // There is no escape character; a text containing one kind of quote is put in the other
      // kind.
      auto end = s_.find(c, p_ + 1);
      if (end == std::string_view::npos) Error(_("Text ohne Ende"));
      n->value = std::string(s_.substr(p_ + 1, end - p_ - 1));
      p_ = end + 1;
      return n;
    }
    if (c == '[') {
      auto end = s_.find(']', p_ + 1);
      if (end == std::string_view::npos) Error(_("„]“ fehlt"));
      std::string ref(s_.substr(p_ + 1, end - p_ - 1));
      p_ = end + 1;
      n->kind = N::FieldRef;
      // Splits at the first point: [A.B.C] is field "B.C" of pipeline "A". Without a point the
      // pipeline stays empty.
      if (auto dot = ref.find('.'); dot != std::string::npos) {
        n->pipeline = ref.substr(0, dot);
        n->field = ref.substr(dot + 1);
      } else {
        n->field = ref;
      }
      if (n->field.empty()) Error(_("Feldname fehlt"));
      fields_.emplace_back(n->pipeline, n->field);
      return n;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t e = p_;
      while (e < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[e])) || s_[e] == '.' || s_[e] == ',')) ++e;
      std::string num(s_.substr(p_, e - p_));
      // Comma and point both serve as decimal separator here, so 1,5 equals 1.5 and thousands
      // separators are not possible.
      for (auto& ch : num)
        if (ch == ',') ch = '.';
      try {
        n->value = Currency::FromString(num);
      } catch (const std::exception&) {
        Error(_("ungültige Zahl"));
      }
      // Moved on only after the conversion, so an error points to the start of the number.
      p_ = e;
      return n;
    }
    if (IdentChar(c)) {
      size_t e = p_;
      while (e < s_.size() && IdentChar(s_[e])) ++e;
      n->kind = N::Name;
      n->field = std::string(s_.substr(p_, e - p_));
      names_.push_back(n->field);
      p_ = e;
      return n;
    }
    Error(_("unerwartetes Zeichen"));
  }

  std::string_view s_;
  size_t p_ = 0;
  const std::string& where_;
  std::vector<std::pair<std::string, std::string>>& fields_;
  std::vector<std::string>& names_;
};

std::string AsText(const TExprValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return FormatValue(std::get<Currency>(v), "");
}

Currency AsNumber(const TExprValue& v) {
  if (const auto* c = std::get_if<Currency>(&v)) return *c;
  std::string s = std::get<std::string>(v);
  if (s.empty()) return Currency();
  std::string t;
  // Text is read the German way, unlike number literals: points are dropped and the comma becomes
  // the point, so "1.234,50" is converted as 1234.50.
  for (char ch : s)
    if (ch != '.') t += ch == ',' ? '.' : ch;
  try {
    return Currency::FromString(t);
  } catch (const std::exception&) {
    throw EReportError(FormatMsg(_("„%1“ ist keine Zahl"), {s}));
  }
}

// Dates enter expressions as formatted text, and an empty field as empty text, which AsNumber
// later counts as zero.
TExprValue FromField(const db::TValue& v) {
  if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
  if (const auto* c = std::get_if<Currency>(&v)) return *c;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return Currency(*i);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Currency(*i);
  if (const auto* d = std::get_if<double>(&v)) return Currency::FromDouble(*d);
  if (std::holds_alternative<TDateTime>(v)) return FormatValue(v, "");
  return std::string();
}

TExprValue Eval(const TExpression::Node& n, const TExprContext& ctx) {
  using N = TExpression::Node;
  switch (n.kind) {
    case N::Literal: return n.value;
    case N::FieldRef: return FromField(ctx.FieldValue(n.pipeline, n.field));
    case N::Name: {
      // Page and Pages are checked first, so a sum with one of these names cannot be reached.
      if (n.field == "Page") return Currency(ctx.Page);
      if (n.field == "Pages") return Currency(ctx.Pages);
      Currency v;
      if (ctx.SumValue && ctx.SumValue(n.field, v)) return v;
      throw EReportError(FormatMsg(_("unbekannter Name „%1“"), {n.field}));
    }
    case N::Neg: return -AsNumber(Eval(*n.a, ctx));
    case N::Add: {
      auto a = Eval(*n.a, ctx), b = Eval(*n.b, ctx);
      // One text operand is enough to join instead of add, and evaluation runs from the left: 1 +
      // 2 + "x" gives "3x", but "x" + 1 + 2 gives "x12".
      if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) return AsText(a) + AsText(b);
      return std::get<Currency>(a) + std::get<Currency>(b);
    }
    case N::Sub: return AsNumber(Eval(*n.a, ctx)) - AsNumber(Eval(*n.b, ctx));
    case N::Mul: return AsNumber(Eval(*n.a, ctx)) * AsNumber(Eval(*n.b, ctx));
    case N::Div: {
      // The divisor comes first; when it is zero the dividend is not evaluated at all.
      Currency d = AsNumber(Eval(*n.b, ctx));
      if (d.Raw() == 0) return Currency();  // an empty total shows 0, not an error page
      return AsNumber(Eval(*n.a, ctx)) / d;
    }
  }
  return std::string();
}

}  // namespace

TExpression::TExpression(std::string_view text, const std::string& where) {
  // The parser fills fields_ and names_ while it builds the tree.
  root_ = TParser(text, where, fields_, names_).Parse();
}
// Defined here because Node is a complete type only in this file, and deleting the tree needs
// that.
TExpression::~TExpression() = default;

// Leaves the tree unchanged, so one parsed expression can be evaluated for record after record.
TExprValue TExpression::Evaluate(const TExprContext& ctx) const { return Eval(*root_, ctx); }
// Listed in the order of the text, with repeated references kept.
const std::vector<std::pair<std::string, std::string>>& TExpression::Fields() const { return fields_; }
const std::vector<std::string>& TExpression::Names() const { return names_; }

// A text result stays text even if it looks like a number, so FormatValue will not apply a number
// format to it.
db::TValue ToValue(const TExprValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::get<Currency>(v);
}

}  // namespace kelmoria::report

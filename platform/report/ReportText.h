#pragma once
// Texts of the engine: message placeholders, display formats of values,
// the plain text of a rich-text field, and the small expression language
// of computed fields.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "Database.h"

namespace kelmoria::report {

// Fills %1, %2 ... of a (translated) message.
std::string FormatMsg(std::string text, std::initializer_list<std::string> args);

// A value as a report shows it. Numbers: "#,##0.00" with German marks
// ("." groups thousands, "," before decimals), text before and after the
// pattern kept ("#,##0.00 €"); dates: "dd.MM.yyyy", "hh:mm" and the like;
// no format: the value's plain form.
std::string FormatValue(const db::TValue& value, std::string_view format);

// The text of an RTF document (paragraphs as line feeds, trailing line
// feeds and blanks dropped); a text that is no RTF is returned as it is.
// A truncated document raises rtf::ERtfError.
std::string RtfToPlainText(std::string_view rtf);

// Computed fields: literals ("Seite ", 12, 0.5), fields in brackets
// ([Betrag] of the band's pipeline, [Pipeline.Feld] of another), the
// names of sums, Page and Pages, the operators + - * / and parentheses.
// "+" joins texts when one side is a text.
using TExprValue = std::variant<std::string, Currency>;

struct TExprContext {
  std::function<db::TValue(const std::string& pipeline, const std::string& field)> FieldValue;
  std::function<bool(const std::string& name, Currency& value)> SumValue;
  int Page = 0, Pages = 0;
};

class TExpression {
 public:
  // Throws EReportError naming the element on a syntax error.
  TExpression(std::string_view text, const std::string& where);
  ~TExpression();
  TExprValue Evaluate(const TExprContext& ctx) const;
  // Fields the expression reads, as pairs (pipeline or empty, field).
  const std::vector<std::pair<std::string, std::string>>& Fields() const;
  const std::vector<std::string>& Names() const;  // sums and Page/Pages
  struct Node;

 private:
  std::unique_ptr<Node> root_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::vector<std::string> names_;
};

db::TValue ToValue(const TExprValue& v);

}  // namespace kelmoria::report

#pragma once
// The value type both expression languages compute with, its conversions
// and the number formats they share.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmoria::configurator {

// A value conversion or operation the value kinds do not support; the
// evaluator reports it as a type mismatch.
class EOCDValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TOCDValueKind : std::uint8_t { Empty, Integer, SmallInt, Decimal, Boolean, Text, Set };

// A value of the relation language. SmallInt is the 8-bit integer that
// sign() and a division by zero give; it counts as an integer.
class TOCDValue {
 public:
  TOCDValue() = default;
  TOCDValue(const TOCDValue&) = default;
  TOCDValue(TOCDValue&&) noexcept = default;
  // Values without text are the common case: an empty text is not copied,
  // the old one only cut to nothing (its buffer stays).
  TOCDValue& operator=(const TOCDValue& o) {
    m_kind = o.m_kind;
    m_int = o.m_int;
    m_double = o.m_double;
    if (!o.m_text.empty()) m_text = o.m_text;
    else m_text.clear();
    return *this;
  }
  TOCDValue& operator=(TOCDValue&& o) noexcept {
    m_kind = o.m_kind;
    m_int = o.m_int;
    m_double = o.m_double;
    if (!o.m_text.empty()) m_text = std::move(o.m_text);
    else m_text.clear();
    return *this;
  }
  static TOCDValue Integer(std::int32_t v) { return TOCDValue(TOCDValueKind::Integer, v); }
  static TOCDValue SmallInt(std::int32_t v) { return TOCDValue(TOCDValueKind::SmallInt, v); }
  static TOCDValue Decimal(double v);
  static TOCDValue Boolean(bool v);
  static TOCDValue Text(std::string v);
  static TOCDValue Set(std::uint32_t mask);

  TOCDValueKind Kind() const { return m_kind; }
  bool IsEmpty() const { return m_kind == TOCDValueKind::Empty; }
  bool IsText() const { return m_kind == TOCDValueKind::Text; }
  bool IsBoolean() const { return m_kind == TOCDValueKind::Boolean; }
  bool IsDecimal() const { return m_kind == TOCDValueKind::Decimal; }
  bool IsSet() const { return m_kind == TOCDValueKind::Set; }
  bool IsIntegerKind() const { return m_kind == TOCDValueKind::Integer || m_kind == TOCDValueKind::SmallInt; }
  // Integers, booleans and decimals.
  bool IsNumeric() const { return IsIntegerKind() || IsBoolean() || IsDecimal(); }

  std::int32_t IntValue() const { return m_int; }
  double DecimalValue() const { return m_double; }
  bool BoolValue() const { return m_int != 0; }
  std::uint32_t SetMask() const { return static_cast<std::uint32_t>(m_int); }
  const std::string& TextValue() const { return m_text; }

  // The text form: integers in decimal, decimals in the general number
  // format with ".", booleans "True"/"False", empty as "".
  std::string ToText() const;
  // General conversions; EOCDValueError where they cannot be made. Empty
  // counts as 0 and false, true as -1.
  double ToDouble() const;
  std::int32_t ToInt32() const;  // decimals rounded half to even
  bool ToBool() const;

  void Clear() {
    m_kind = TOCDValueKind::Empty;
    m_int = 0;
    m_text.clear();
  }
  // As `*this = Boolean(v)`.
  void AssignBoolean(bool v) {
    m_kind = TOCDValueKind::Boolean;
    m_int = v ? 1 : 0;
    m_double = 0.0;
    m_text.clear();
  }
  // Makes this a text, reusing its buffer.
  void AssignText(std::string_view text) {
    m_kind = TOCDValueKind::Text;
    AssignInPlace(m_text, text);
  }
  // Copies into the string's own buffer when it is large enough.
  static void AssignInPlace(std::string& to, std::string_view text) {
    if (text.size() <= to.capacity()) {
      to.resize(text.size());
      if (!text.empty()) std::char_traits<char>::copy(to.data(), text.data(), text.size());
    } else {
      to.assign(text.data(), text.size());
    }
  }

  friend bool operator==(const TOCDValue& a, const TOCDValue& b);

 private:
  TOCDValue(TOCDValueKind k, std::int32_t v) : m_kind(k), m_int(v) {}

  TOCDValueKind m_kind = TOCDValueKind::Empty;
  std::int32_t m_int = 0;  // integers, booleans, set masks
  double m_double = 0.0;
  std::string m_text;
};

// Decimal number in the general format (at most 15 significant digits).
std::string FormatGeneral(double v);
// Text read as a decimal number with the given separator: optional blanks
// around it, sign, digits, fraction, exponent.
bool ParseDecimal(std::string_view text, char separator, double& out);

}  // namespace kelmoria::configurator

// Any bytes as relation code, run in every relation kind: the run ends in a
// result or an exception, never in a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "OCDInterpreter.h"
#include "OCDParser.h"

using namespace kelmoria::configurator;

namespace {

// Answers follow from the arguments and the nesting depth alone, so the same input takes the same
// course again.
class TFuzzHost : public IOCDInterpreterHost {
 public:
  TInterpreter_OCD* Interpreter = nullptr;
  // Keeps a restriction met inside a nested run from starting another one.
  int Nested = 0;

  void OnGetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) override {
    // The name's length picks the kind of value, so names of different length bring empty,
    // integer, decimal and text operands into one relation.
    switch (Identifer.size() % 4) {
      case 0: Value.Clear(); break;
      case 1: Value = TOCDValue::Integer(static_cast<int>(Identifer.size())); break;
      case 2: Value = TOCDValue::Decimal(1.5); break;
      default: Value = TOCDValue::Text(Identifer); break;
    }
  }
  void OnSetOCDPropertyValue(const std::string&, TOCDValue&) override {}
  void OnSetDefaultPropertyValue(const std::string&, TOCDValue&) override {}
  void OnSpecified(const std::string& p, bool& s) override { s = p.size() % 2 == 0; }
  void OnMerkmalExists(const std::string& n, bool& e) override { e = n.size() % 2 == 1; }
  void OnMerkmalsKlasseExists(const std::string& n, bool& e) override { e = !n.empty(); }
  void OnTablePreCondition(const std::string&, const TOCDStringList&, bool& r) override { r = true; }
  void OnTableAction(const std::string&, const TOCDStringList&, const TOCDStringList&, const TOCDStringList&) override {}
  void OnTablePriceAction(const std::string&, const TOCDStringList& v, const TOCDStringList&, const std::string&,
                          TOCDValue& r) override {
    if (!v.empty()) r = TOCDValue::Text(v.front());
  }
  void OnTableRestriction(const std::string&, const TOCDStringList&, const TOCDStringList&, bool& r) override { r = true; }
  void OnValueRestriction(const std::string& m, const TOCDStringList&) override {
    // A host may run another relation from here.
    if (Interpreter != nullptr && Nested == 0 && !m.empty()) {
      ++Nested;
      // The nested run replaces the source of the interpreter that is still busy with the outer
      // relation. Its errors are dropped so that the outer run continues.
      try {
        Interpreter->SetSource(m + " = 1");
        Interpreter->Run("1", "C", TLanguageVersion::lvOCD21);
      } catch (const std::exception&) {
      }
      --Nested;
    }
  }
  void OnSetVarCond(const std::string&, double, bool) override {}
  void OnVarCondExists(const std::string& n, bool& e) override { e = !n.empty(); }
  void OnUserMessage(const std::string&) override {}
  void OnSetVisibility(const std::string&, bool) override {}
};

// Argument pairs for Run; the mode byte selects one of them per input.
const char* const kKinds[][2] = {{"1", "C"}, {"2", "C"}, {"3", "C"}, {"3", "P"}, {"4", "C"}, {"5", "C"}, {"6", "C"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The mode byte counts towards the limit, and without it there is nothing to run.
  if (size == 0 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

  // The scanner's own classification agrees with the classification of its text.
  {
    // Two parsers walk the same source in step: one reports the kind while scanning, the other
    // returns the token text, which is then classified separately.
    TOCDParser fast, slow;
    fast.SetSource(source);
    slow.SetSource(source);
    std::string literal;
    try {
      // Left at the end token or through an EInterpreterError from either parser.
      for (;;) {
        std::size_t start = 0;
        const TTokenTyp kind = fast.Next(start, literal);
        const std::string text = slow.Token();
        // The one difference let through is a token scanned as invalid whose text begins with a
        // single quote, whatever kind ClassifyToken gives it.
        if (kind != ClassifyToken(text) && !(kind == ocd::ttInvalid && !text.empty() && text[0] == '\'')) {
          __builtin_trap();
        }
        if (kind == ocd::ttEnd) break;
      }
    } catch (const EInterpreterError&) {
    }
  }

  TFuzzHost host;
  TInterpreter_OCD interpreter;
  // Has to be set before Run, since OnValueRestriction starts nested runs only when it knows the
  // interpreter.
  host.Interpreter = &interpreter;
  // The top bit runs the relation with no host at all.
  interpreter.SetHost((mode & 0x80) ? nullptr : &host);
  interpreter.SetPlaceHolderOn((mode & 0x40) != 0);
  // The two upper bits are masked off because they are switches: mode 0x45 gives 5, the pair "5"
  // and "C", with placeholders on and the host attached.
  const auto* kind = kKinds[(mode & 0x3F) % 7];
  interpreter.SetSource(source);
  // An exception derived from std::exception is an accepted outcome here; the result's text
  // conversion is inside the block too, so it is exercised under the same rule.
  try {
    interpreter.Run(kind[0], kind[1], TLanguageVersion::lvOCD21);
    (void)interpreter.VResult().ToText();
  } catch (const std::exception&) {
  }
  return 0;
}

// Feeds arbitrary text to the OFML scanner and both evaluators, with a
// host that answers some variables and catalogue functions (one of them
// recursive). Every failure must be one of the documented exceptions.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "OFMLInterpreter.h"

using namespace kelmoria;
using namespace kelmoria::configurator;

namespace {

// Names not listed leave value or source as it was passed in. The text "12,5" has a decimal comma.
// Function g calls itself with no end condition, so a run that reaches it finishes only when the
// evaluator stops it.
void Attach(TOFMLInterpreter& ip) {
  ip.SetOnGetVarValue([](const std::string& name, TOCDValue& value) {
    if (name == "B") value = TOCDValue::Decimal(1600.0);
    else if (name == "N") value = TOCDValue::Text("12,5");
    else if (name == "T") value = TOCDValue::Text("abc");
  });
  ip.SetOnGetFunction([](const std::string& name, std::string& source) {
    if (name == "f") source = "2 argc $0 $1 -";
    else if (name == "g") source = "1 g";
    else if (name == "h") source = "${B:-1} ${Q:-2+${B}} +";
  });
}

template <typename F>
void Guarded(F&& run) {
  try {
    run();
  } catch (const EOFMLInterpreterError&) {
  } catch (const EConvertError&) {
  } catch (const EOverflow&) {
  } catch (const EZeroDivide&) {
  } catch (const EInvalidOp&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);

  Guarded([&] {
    TOFMLParser parser;
    parser.SetSource(source);
    // If each token takes at least one character, n characters give at most n tokens and then the
    // empty one. For "ab" that is three calls, and the loop allows four.
    for (std::size_t guard = 0; guard <= source.size() + 1; ++guard) {
      const std::string token = parser.Token();
      (void)ClassifyOFMLToken(token);
      if (token.empty()) return;
    }
    // Not one of the types Guarded catches, so it escapes and ends the fuzz run.
    throw std::logic_error("scanner does not advance");
  });

  TOFMLInterpreterPre list;
  Attach(list);
  for (const bool material : {false, true}) {
    Guarded([&] {
      // The list is reused, and a run that threw may have left values on its stack.
      list.ClearStack();
      list.SetIsMaterial(material);
      list.SetSource(source);
      std::vector<std::string> values;
      list.Run(values);
    });
  }
  Guarded([&] {
    list.ClearStack();
    TOFMLInterpreter single;
    Attach(single);
    single.SetSource(source);
    single.Run();
  });
  return 0;
}

// Any bytes as relation code (first byte even; bit 5 a host of handles
// for the compiled runs) or as a graphic expression (first byte odd; bit 1
// the list evaluator, bit 2 material mode, bit 3 handles for the compiled
// runs), run read from the text and compiled side by side: the same runs
// one after the other on one evaluator of each kind, and any difference in
// value, error, host calls or state left behind traps.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "OCDInterpreter.h"
#include "OFMLInterpreter.h"
#include "OFMLValues.h"

using namespace kelmoria::configurator;

namespace {

// The kind goes in front so that an integer 2 and a text "2" count as different results.
std::string Show(const TOCDValue& v) {
  return std::to_string(static_cast<int>(v.Kind())) + ":" + v.ToText();
}

// --- relation code

class TLogHost : public IOCDInterpreterHost {
 public:
  // The interpreter this host is attached to, re-entered for nested runs; null switches nesting
  // off.
  TInterpreter_OCD* Interpreter = nullptr;
  // Host calls in the order they arrive. RunRelation empties it before a run and makes it part of
  // the compared text.
  std::string Log;
  // Above zero while a nested run is active, which limits nesting to one level.
  int Nested = 0;
  bool Handles = false;
  // Grows over all runs of a comparison and is not cleared in between, so a handle kept from an
  // earlier run still finds its name.
  std::vector<std::string> Names;  // by handle

  // Leaves no trace in Log: handles are switched on for the compiled side alone, and the two logs
  // must stay equal. A name asked for twice gets two handles, and -1 refuses one.
  int OCDPropertyHandle(const std::string& n) override {
    if (!Handles) return -1;
    Names.push_back(n);
    return static_cast<int>(Names.size() - 1);
  }
  void OnGetOCDPropertyValueAt(int h, const std::string& n, TOCDValue& v) override {
    // A handle must be one given out here for exactly this name, and the value must arrive empty.
    // A negative handle skips the check and counts as a read by name.
    if (h >= 0 && (static_cast<std::size_t>(h) >= Names.size() || Names[static_cast<std::size_t>(h)] != n ||
                   !v.IsEmpty())) {
      __builtin_trap();
    }
    // Reading by handle ends in the same method as reading by name, so both leave the same log
    // entry and give the same answer.
    OnGetOCDPropertyValue(n, v);
  }

  void OnGetOCDPropertyValue(const std::string& n, TOCDValue& v) override {
    // A host may run another relation while a property is read, one that
    // names many properties not met before.
    if (Interpreter != nullptr && Nested == 0 && n.size() == 6) {
      ++Nested;
      // For "ABCDEF" this builds "ABCDEF_0 = 1 or ABCDEF_1 > 0" and so on up to "ABCDEF_39 > 0",
      // forty different names in one relation.
      std::string nested = n + "_0 = 1";
      for (int i = 1; i < 40; ++i) nested += " or " + n + "_" + std::to_string(i) + " > 0";
      try {
        Interpreter->SetSource(nested);
        Interpreter->Run("2", "C", TLanguageVersion::lvOCD21);
        Log += "nested " + Show(Interpreter->VResult()) + ";";
      } catch (const std::exception& e) {
        // Caught here so that the outer run goes on and Nested is counted down again; the message
        // goes into the log, so both sides have to fail alike.
        Log += std::string("nested error ") + e.what() + ";";
      }
      --Nested;
    }
    Log += "get " + n + ";";
    // The answer depends on nothing but the name's length, so both hosts answer alike: a name of 5
    // characters is empty, one of 6 gives the integer 6, one of 8 the text "2,5".
    switch (n.size() % 5) {
      case 0: v.Clear(); break;
      case 1: v = TOCDValue::Integer(static_cast<int>(n.size())); break;
      case 2: v = TOCDValue::Decimal(1.5); break;
      case 3: v = TOCDValue::Text("2,5"); break;
      default: v = TOCDValue::Text(n); break;
    }
  }
  void OnSetOCDPropertyValue(const std::string& n, TOCDValue& v) override { Log += "set " + n + "=" + Show(v) + ";"; }
  void OnSetDefaultPropertyValue(const std::string& n, TOCDValue& v) override {
    Log += "default " + n + "=" + Show(v) + ";";
  }
  void OnSpecified(const std::string& p, bool& s) override {
    Log += "specified " + p + ";";
    s = p.size() % 2 == 0;
  }
  void OnMerkmalExists(const std::string& n, bool& e) override {
    Log += "exists " + n + ";";
    e = n.size() % 2 == 1;
  }
  void OnMerkmalsKlasseExists(const std::string& n, bool& e) override {
    Log += "class " + n + ";";
    e = !n.empty();
  }
  void OnTablePreCondition(const std::string& t, const TOCDStringList& v, bool& r) override {
    Log += "pre " + t + Join(v) + ";";
    r = v.size() % 2 == 0;
  }
  void OnTableAction(const std::string& t, const TOCDStringList& v, const TOCDStringList& i,
                     const TOCDStringList& s) override {
    Log += "table " + t + Join(v) + Join(i) + Join(s) + ";";
  }
  void OnTablePriceAction(const std::string& t, const TOCDStringList& v, const TOCDStringList& i,
                          const std::string& w, TOCDValue& r) override {
    Log += "price " + t + Join(v) + Join(i) + w + ";";
    // With an empty list the result stays as the interpreter passed it in.
    if (!v.empty()) r = TOCDValue::Text(v.front());
  }
  void OnTableRestriction(const std::string& t, const TOCDStringList& v, const TOCDStringList& i, bool& r) override {
    Log += "tablerestriction " + t + Join(v) + Join(i) + ";";
    r = true;
  }
  void OnValueRestriction(const std::string& m, const TOCDStringList& v) override {
    Log += "restrict " + m + Join(v) + ";";
    // A host may run another relation from here.
    if (Interpreter != nullptr && Nested == 0 && !m.empty()) {
      ++Nested;
      try {
        Interpreter->SetSource(m + " = 1 and " + m + " > 0");
        Interpreter->Run("1", "C", TLanguageVersion::lvOCD21);
        Log += "nested " + Show(Interpreter->VResult()) + ";";
      } catch (const std::exception& e) {
        Log += std::string("nested error ") + e.what() + ";";
      }
      --Nested;
    }
  }
  void OnSetVarCond(const std::string& n, double f, bool p) override {
    Log += "varcond " + n + " " + FormatGeneral(f) + (p ? " p;" : ";");
  }
  void OnVarCondExists(const std::string& n, bool& e) override {
    Log += "varcond? " + n + ";";
    e = !n.empty();
  }
  void OnUserMessage(const std::string& m) override { Log += "message " + m + ";"; }
  void OnSetVisibility(const std::string& n, bool v) override { Log += "visibility " + n + (v ? " 1;" : " 0;"); }

 private:
  // The comma after each entry keeps an empty list, "[]", apart from a list holding one empty
  // text, "[,]".
  static std::string Join(const TOCDStringList& l) {
    std::string out = "[";
    for (const auto& s : l) out += s + ",";
    return out + "]";
  }
};

// The first two arguments of Run; "3" is the only one paired with both "C" and "P".
const char* const kKinds[][2] = {{"1", "C"}, {"2", "C"}, {"3", "C"}, {"3", "P"}, {"4", "C"}, {"5", "C"}, {"6", "C"}};

// Packs all that can be observed of one run into a single string, so that comparing two runs is
// one string comparison.
std::string RunRelation(TInterpreter_OCD& ip, TLogHost& host, const std::string& source, const char* const* kind) {
  host.Log.clear();
  std::string out;
  ip.SetSource(source);
  try {
    ip.Run(kind[0], kind[1], TLanguageVersion::lvOCD21);
    out = "value " + Show(ip.VResult());
  } catch (const EInterpreterError& e) {
    out = "error " + std::to_string(e.ErrCode) + "@" + std::to_string(e.ErrPos) + " " + e.what();
  } catch (const std::exception& e) {
    out = std::string("error ") + e.what();
  }
  // Read after successful runs too, so an error left over from an earlier run also has to match on
  // both sides.
  const EInterpreterError& last = ip.LastError();
  return out + (ip.VResultException() ? " exc1" : " exc0") + " last " + std::to_string(last.ErrCode) + "@" +
         std::to_string(last.ErrPos) + " " + last.what() + " log " + host.Log;
}

void CompareRelations(std::uint8_t mode, const std::string& source) {
  // Bit 0 has already chosen between relation and graphic expression, so it is shifted out. The
  // other bits serve twice: mode 0x22 gives 17 % 7 = 3, the pair "3" and "P", and also switches
  // handles on.
  const auto* kind = kKinds[(mode >> 1) % 7];
  const bool withHost = (mode & 0x80) == 0;
  TLogHost hostText, hostCompiled;
  TInterpreter_OCD fromText, compiled;
  // Only this side is switched to reading from the text; the other keeps its default setting.
  fromText.SetCompiledExpressions(false);
  hostText.Interpreter = &fromText;
  hostCompiled.Interpreter = &compiled;
  hostCompiled.Handles = (mode & 0x20) != 0;
  fromText.SetHost(withHost ? &hostText : nullptr);
  compiled.SetHost(withHost ? &hostCompiled : nullptr);
  fromText.SetPlaceHolderOn((mode & 0x40) != 0);
  compiled.SetPlaceHolderOn((mode & 0x40) != 0);
  // The text twice (compiled, then from the compiled form), then a text
  // whose error shows the token value the runs before left.
  const std::string runs[] = {source, source, "begin"};
  // Interpreters and hosts live through all three runs, because what one run leaves behind is part
  // of the comparison.
  for (const std::string& run : runs) {
    if (RunRelation(fromText, hostText, run, kind) != RunRelation(compiled, hostCompiled, run, kind)) {
      __builtin_trap();
    }
  }
}

// --- graphic expressions

struct TGraphicHost {
  std::string Log;
  std::vector<std::string> Names;  // by handle

  // Serves reads by name and by handle alike, so the log does not show which way was taken. A
  // length divisible by 5 leaves the value as it came.
  void Answer(const std::string& n, TOCDValue& v) {
    Log += "var " + n + ";";
    switch (n.size() % 5) {
      case 0: break;
      case 1: v = TOCDValue::Decimal(static_cast<double>(n.size())); break;
      case 2: v = TOCDValue::Text("2.5"); break;
      case 3: v = TOCDValue::Integer(3); break;
      default: v = TOCDValue::Text(n); break;
    }
  }
  // The callbacks hold a pointer to this host, so it must stay in place for as long as the
  // interpreter may call them.
  void Attach(TOFMLInterpreter& ip, bool handles = false) {
    ip.SetOnGetVarValue([this](const std::string& n, TOCDValue& v) { Answer(n, v); });
    if (handles) {
      ip.SetVarHandles(
          [this](const std::string& n) {
            Names.push_back(n);
            // every other name read by name
            return Names.size() % 2 == 0 ? -1 : static_cast<int>(Names.size() - 1);
          },
          [this](int h, const std::string& n, TOCDValue& v) {
            // Unlike the relation host, a negative handle traps here as well: the cast turns it
            // into a huge index.
            if (static_cast<std::size_t>(h) >= Names.size() || Names[static_cast<std::size_t>(h)] != n) __builtin_trap();
            Answer(n, v);
          });
    }
    // The body given for "self" names itself again, which leads a call into recursion. Names not
    // listed leave the text as it came.
    ip.SetOnGetFunction([this](const std::string& n, std::string& s) {
      Log += "function " + n + ";";
      if (n == "half") s = "2 /";
      else if (n == "args") s = "2 argc $0 $1 -";
      else if (n == "self") s = "1 self";
      else if (n == "lay") s = "${L:-1}";
      else if (n == "MAnbauSeite") s = "${MCPUHalter}";
    });
  }
};

template <typename TInterpreter>
std::string RunGraphic(TInterpreter& ip, TGraphicHost& host, const std::string& source, bool material) {
  // The stack is shared by all evaluators, as the static access below shows. Without clearing it,
  // the second run of a pair would start on the slots of the first.
  TOFMLInterpreterPre{}.ClearStack();
  host.Log.clear();
  ip.SetIsMaterial(material);
  ip.SetSource(source);
  std::string out;
  try {
    if constexpr (std::is_same_v<TInterpreter, TOFMLInterpreterPre>) {
      // Starts with an entry of its own, so that a list which Run fails to replace on one side
      // shows up as a difference.
      std::vector<std::string> values{"stale"};
      ip.Run(values);
      out = "list";
      for (const auto& v : values) out += " " + v;
    } else {
      ip.Run();
      out = "value " + Show(ip.VResult());
    }
  } catch (const std::exception& e) {
    out = std::string("error ") + e.what();
  }
  // Layer, log, recorded values and stack are added after an exception too, so the state a failed
  // run leaves is compared as well.
  out += " layer " + ip.VResultLayer() + " log " + host.Log + " recorded";
  std::vector<std::string> names, values;
  ip.GetValueList(&names, &values);
  for (std::size_t i = 0; i < names.size(); ++i) out += " " + names[i] + "=" + values[i];
  out += " stack";
  // Top is the index of the uppermost slot, not a count, hence the inclusive bound.
  for (int i = 0; i <= TOFMLStack::Top(); ++i) out += " " + Show(TOFMLStack::Slot(i));
  return out;
}

// Both sides use the same evaluator type and differ only in SetCompiled and, when bit 3 is set, in
// handles.
template <typename TInterpreter>
void CompareGraphics(std::uint8_t mode, const std::string& source) {
  const bool material = (mode & 4) != 0;
  // Declared ahead of the interpreters and therefore destroyed after them, as the attached
  // callbacks point into the hosts.
  TGraphicHost hostText, hostCompiled;
  TInterpreter fromText, compiled;
  fromText.SetCompiled(false);
  hostText.Attach(fromText);
  hostCompiled.Attach(compiled, (mode & 8) != 0);
  // The text twice (its tokens cut, then compiled), then a text whose
  // default is the token value the runs before left.
  const std::string runs[] = {source, source, "${top:-*}"};
  for (const std::string& run : runs) {
    if (RunGraphic(fromText, hostText, run, material) != RunGraphic(compiled, hostCompiled, run, material)) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no mode byte. The upper limit includes that byte, so a source has at most
  // 4095 characters.
  if (size == 0 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  // Built with an explicit length, so zero bytes stay in the source; an input of one byte gives an
  // empty source.
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  // Mode 0x0D, for example, ends in 01 and takes the single-value evaluator, with material mode
  // and handles both on.
  if ((mode & 3) == 1) CompareGraphics<TOFMLInterpreter>(mode, source);
  else if ((mode & 3) == 3) CompareGraphics<TOFMLInterpreterPre>(mode, source);
  else CompareRelations(mode, source);
  return 0;
}

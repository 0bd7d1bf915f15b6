#pragma once
// Evaluators of the OFML expression language (postfix, no syntax tree):
// TOFMLInterpreter evaluates a text to one value, TOFMLInterpreterPre to the
// list of all values left on the operand stack. The operand stack is one
// per thread and shared by every evaluator of the thread, so a called
// catalogue function works on its caller's stack.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "OFMLBuildInFunctions.h"
#include "OFMLParser.h"
#include "OFMLValues.h"
#include "OCDValue.h"

namespace kelmoria::configurator {

struct TOFMLThreadStack;

// One token of a source as the scanner cut it, eight bytes so that tens of
// thousands of texts stay cheap to hold: the text is a stretch of the
// source or of the entry's text pool, its start and length packed in one
// word (or, for a long one, an index into the entry's stretches); a number
// literal's value is kept in the entry and made a value only when taken.
struct TOFMLTokenRecord {
  static constexpr std::uint8_t kInPool = 1;     // the text differs from the source
  static constexpr std::uint8_t kBadNumber = 2;  // a literal that does not convert
  static constexpr std::uint8_t kHasValue = 4;   // the value becomes the current value
  static constexpr std::uint8_t kIsReal = 8;     // a number literal held as a real
  static constexpr std::uint8_t kLongText = 16;  // span indexes the stretches
  static constexpr std::uint8_t kNumberInText = 32;  // converted again when taken
  // The built-in an identifier names (its index, or none), found once per
  // state of the function list.
  static constexpr std::uint16_t kNoFunc = 0xFFFF;
  static constexpr std::uint16_t kFuncUnknown = 0xFFFE;
  // Start below 2^24 and length below 255 fit in span directly.
  static constexpr std::uint32_t kShortLenLimit = 0xFF;
  static constexpr std::uint32_t kShortPosLimit = 1u << 24;
  static constexpr std::uint16_t kMaxNumbers = 0xFFFF;

  std::int8_t kind = 0;
  std::uint8_t flags = 0;
  // An identifier's built-in, or a number literal's index in the numbers.
  mutable std::uint16_t aux = kFuncUnknown;
  std::uint32_t span = 0;
  bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
};

// The operand stack of the calling thread.
class TOFMLStack {
 public:
  static constexpr int Capacity = 100;
  static constexpr int MaxNesting = 99;

  // A boolean is stored as 1 or 0. "Stack overflow" when full.
  static void Push(TOCDValue value);
  // "Stack underflow" when empty.
  static TOCDValue Pop();
  // -1 when empty.
  static int Top();
  static const TOCDValue& Slot(int index);
  // Depth of catalogue function calls.
  static int Nesting();
  static void SetNesting(int depth);
};

struct TVar {
  std::string VarName;
  TOCDValue VarValue;
};

// Newest entry first; names compared ignoring case.
class TVarList {
 public:
  void AddVar(std::string name, TOCDValue value);
  TVar* FindVar(std::string_view name);
  const TVar* FindVar(std::string_view name) const;
  bool GetValue(std::string_view name, TOCDValue& value) const;
  // Adds the name when absent; an existing entry keeps its value.
  bool SetValue(std::string_view name, const TOCDValue& value);
  void Clear() { m_items.clear(); }
  std::size_t Count() const { return m_items.size(); }
  const TVar& operator[](std::size_t i) const { return m_items[i]; }

 private:
  std::vector<TVar> m_items;
};

// Asked for the value of a variable; leaves it empty when there is none.
using TOnGetVarValue = std::function<void(const std::string& name, TOCDValue& value)>;
// Asked for the source text of a catalogue function; leaves it empty when
// there is none.
using TOnGetFunction = std::function<void(const std::string& name, std::string& source)>;
// A compiled text asks once per variable name for a handle and then for
// values by it; the answer must be what TOnGetVarValue gives for the name.
// A handle of -1 reads by name.
using TOnGetVarHandle = std::function<int(const std::string& name)>;
using TOnGetVarValueAt = std::function<void(int handle, const std::string& name, TOCDValue& value)>;

// The escapes of variable names: "__" is "_", "_hh" a character by its
// hexadecimal code.
std::string DecodeVariableName(std::string_view text);

class TOFMLInterpreter {
 public:
  TOFMLInterpreter();
  virtual ~TOFMLInterpreter();
  TOFMLInterpreter(const TOFMLInterpreter&) = delete;
  TOFMLInterpreter& operator=(const TOFMLInterpreter&) = delete;

  const std::string& Source() const { return FSource; }
  // An equal or shorter text is copied into the buffer of the last one.
  void SetSource(const std::string& source) { TOCDValue::AssignInPlace(FSource, source); }
  void SetSource(std::string&& source) { FSource = std::move(source); }
  const TOCDValue& VResult() const { return FVResult; }
  const std::string& VResultLayer() const { return FLayerName; }
  bool IsMaterial() const { return FIsMaterial; }
  void SetIsMaterial(bool value) { FIsMaterial = value; }
  TBuildInFunctionList& BuildInFunction() { return FFuncList; }
  const TVarList& VarList() const { return FVarList; }

  // Bounds of the per-evaluator cache of cut tokens, and its content.
  static constexpr std::size_t kMaxCachedSources = 65536;
  static constexpr std::size_t kMaxCachedBytes = std::size_t(64) << 20;
  std::size_t CachedSources() const { return FTokenCount; }
  std::size_t CachedBytes() const { return FTokenCacheBytes; }

  // Texts are compiled on their second run (once their tokens are cut) and
  // run compiled from then on; switched off, every run steps through the
  // tokens. Both give the same values, errors and host calls.
  void SetCompiled(bool on) { FCompileOn = on; }
  bool Compiled() const { return FCompileOn; }

  const TOnGetVarValue& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(TOnGetVarValue handler) {
    FOnGetVarValue = std::move(handler);
    ++FHandleStamp;
  }
  // Used together with OnGetVarValue, which the texts not compiled ask.
  void SetVarHandles(TOnGetVarHandle handle, TOnGetVarValueAt valueAt) {
    FOnGetVarHandle = std::move(handle);
    FOnGetVarValueAt = std::move(valueAt);
    ++FHandleStamp;
  }
  const TOnGetVarValueAt& OnGetVarValueAt() const { return FOnGetVarValueAt; }
  // The handles are asked again (the host's variables changed).
  void ResetVarHandles() { ++FHandleStamp; }
  const TOnGetFunction& OnGetFunction() const { return FOnGetFunction; }
  void SetOnGetFunction(TOnGetFunction handler) { FOnGetFunction = std::move(handler); }

  // Resets the result, the variable list and the layer name and evaluates
  // the source; the operand stack is left as it is. Failures raise
  // EOFMLInterpreterError or the value errors (EConvertError, EZeroDivide,
  // EOverflow, EInvalidOp).
  virtual void Run();

  // Names and values (as text) of the variables recorded in the last run.
  void GetValueList(std::vector<std::string>* valueNames, std::vector<std::string>* values) const;

 protected:
  virtual void Evaluate();

  // The calling thread's stack, fetched once per run.
  void Push(TOCDValue&& value);
  void Push(const TOCDValue& value);
  TOCDValue Pop();
  TOFMLThreadStack* FStack = nullptr;

  // One token's step; false at the end of the text.
  bool Step(bool listMode);
  void NextToken() {
    const TOFMLTokenRecord& rec = FTokenIndex < FRecordCount ? FRecords[FTokenIndex++] : NextRecord();
    TTyp1 = rec.kind;
    TokenStr1 = RecordText(rec);
    if (rec.Has(TOFMLTokenRecord::kHasValue)) TakeValue(rec);
  }
  void TakeValue(const TOFMLTokenRecord& rec);
  TOCDValue RecordValue(const TOFMLTokenRecord& rec) const;
  // The step of an operator token; false for any other token.
  bool Operate(TOFMLTokenTyp op, bool listMode);
  // The value of a variable reference once its tokens are read.
  // slot: the bound name of a compiled reference, or -1.
  TOCDValue ResolveVariable(const std::string& name, const TOCDValue& def, TOFMLTokenTyp defKind,
                            const TOCDValue& addend, int slot = -1);
  // Variable names of compiled texts, bound once to the host's handle.
  struct TVarSlot {
    std::string name;
    std::uint64_t stamp = 0;
    int handle = -1;
    // The last real asked and what it normalises to: a real with more than
    // 15 digits goes through its text only when it changes.
    bool realKnown = false;
    std::uint64_t realIn = 0;
    double realOut = 0.0;
  };
  void NormalizeAsked(int slot, TOCDValue& value);
  std::uint32_t SlotFor(const std::string& name) const;
  void AskVariable(const std::string& name, int slot, TOCDValue& value);
  mutable std::deque<TVarSlot> FVarSlots;  // stays in place while a host is asked
  mutable std::unordered_map<std::string, std::uint32_t> FVarSlotOf;
  std::uint64_t FHandleStamp = 1;
  TOnGetVarHandle FOnGetVarHandle;
  TOnGetVarValueAt FOnGetVarValueAt;
  // A text compiled: its steps with what they need made beforehand (values,
  // decoded names, the built-ins named), ending where the tokens are
  // stepped through again (the rest of a text the compiled form does not
  // cover) or at the end.
  struct TProgram;
  struct TProgramBuild;
  void RunSteps(bool listMode);
  const TProgram* Program(bool listMode);
  void CompileProgram(TProgramBuild& b, bool listMode) const;
  void CompileNumbers(TProgramBuild& b) const;
  std::uint32_t RunNumbers(const TProgram& p);
  TOCDValue FAsked;  // the answer of a host while numbers are pending
  int CompileVariable(TProgramBuild& b, std::size_t& at, std::size_t& value, int level) const;
  void InstallProgram(const TProgramBuild& b, bool listMode);
  void Execute(const TProgram& p, bool listMode);
  TOCDValue ResolveCompiled(const TProgram& p, std::uint32_t variable);
  bool CallFunction(std::string_view name, TOCDValue& value);
  bool CallBuildIn(const TBuildInFunction& f, TOCDValue& value);
  bool CallCatalogueFunction(std::string_view name, TOCDValue& value);
  const TOCDValue& CurrentValue();
  TOCDValue ReadVariable(int level);
  void ForwardGetVarValue(const std::string& name, TOCDValue& value);
  [[noreturn]] void NotImplemented() const;

  TOFMLParser FParser;
  std::string FSource;
  TOCDValue FVResult;
  TVarList FVarList;
  TBuildInFunctionList FFuncList;
  std::string FLayerName;
  bool FIsMaterial = false;
  std::unique_ptr<std::array<TOCDValue, TOFMLStack::Capacity>> TempStack;
  // The value of the current token (kept by tokens without a value): made
  // from the record of that index when asked for, or FToken1Kept.
  static constexpr std::size_t kKeptToken1 = static_cast<std::size_t>(-1);
  std::size_t FToken1Index = kKeptToken1;
  TOCDValue FToken1Kept;
  TOCDValue FToken1Made;
  std::size_t FToken1MadeIndex = kKeptToken1;
  TOFMLTokenTyp TTyp1 = otEnd;
  std::string_view TokenStr1;  // valid until the next token
  std::string FPeriodText;

  // Tokens are cut once per source and replayed on later runs of the same
  // text; the scanner goes on where the recorded tokens end, so errors and
  // the order of reading stay those of a fresh scan.
  const TOFMLTokenRecord& NextRecord();
  // The cut tokens of the texts run lately, each text in one block: the
  // records, the number values, the text and the pooled token texts, so
  // that a run touches one stretch of memory. When the count or the byte
  // bound would be passed, texts not run since the clock hand last passed
  // them go first (a hit only marks its entry, it moves nothing).
  union TNumber {
    std::int64_t integer;
    double real;
  };
  struct TTokenBlock;
  // Eight bytes so that the table of tens of thousands of texts stays in
  // the near caches: the block's address above bit 16, ten bits of its
  // hash (to skip most other texts unread) and its length in cache lines
  // (to fetch it whole).
  struct TTokenSlot {
    std::uint64_t word = 0;
    TTokenBlock* Block() const { return reinterpret_cast<TTokenBlock*>(word >> 16); }
    std::uint32_t Tag() const { return static_cast<std::uint32_t>(word >> 6) & 0x3FF; }
    std::uint32_t Lines() const { return static_cast<std::uint32_t>(word) & 0x3F; }
  };
  static TTokenSlot MakeSlot(TTokenBlock* block);
  struct TTextSpan {
    std::uint32_t pos;
    std::uint32_t len;
  };
  std::string_view RecordText(const TOFMLTokenRecord& rec) const {
    const char* base = rec.Has(TOFMLTokenRecord::kInPool) ? FPool : FText;
    if (!rec.Has(TOFMLTokenRecord::kLongText)) return std::string_view(base + (rec.span >> 8), rec.span & 0xFF);
    const TTextSpan& s = FSpans[rec.span];
    return std::string_view(base + s.pos, s.len);
  }
  static std::uint8_t ConvertNumber(int kind, std::string_view text, TNumber& number);
  void SelectTokens();
  void UseBlock(TTokenBlock* block);
  // The views read the records of this block.
  void ReadFrom(TTokenBlock* block);
  // The records cut in a run go into the text's block at its end.
  void SealTokens();
  void InsertSlot(TTokenBlock* block);
  TTokenSlot* FindSlot(const TTokenBlock* block);
  void EraseSlot(TTokenSlot* slot);
  void ClearTokenCache();
  std::vector<TTokenSlot> FTokenSlots;  // open addressing, a power of two
  std::vector<TTokenBlock*> FTokenClock;
  std::size_t FTokenHand = 0;
  std::size_t FTokenCount = 0;
  std::size_t FTokenCacheBytes = 0;
  // The block of the text being run and the views the records are read
  // through (into the block, or into the scratch copies while records are
  // added in this run).
  TTokenBlock* FBlock = nullptr;
  TOFMLTokenRecord* FRecords = nullptr;
  std::size_t FRecordCount = 0;
  const TNumber* FNumbers = nullptr;
  const TTextSpan* FSpans = nullptr;
  const char* FText = nullptr;
  const char* FPool = nullptr;
  bool FScratchOpen = false;
  std::vector<TOFMLTokenRecord> FScratchRecords;
  std::vector<TNumber> FScratchNumbers;
  std::vector<TTextSpan> FScratchSpans;
  std::string FScratchPool;
  std::size_t FTokenIndex = 0;
  // Records the parser has cut this run; kParserIdle until it is needed.
  static constexpr std::size_t kParserIdle = static_cast<std::size_t>(-1);
  std::size_t FParserIndex = kParserIdle;
  TOnGetVarValue FOnGetVarValue;
  TOnGetFunction FOnGetFunction;
  bool FCompileOn = true;

 private:
  TOFMLArgs FArgs;
};

class TOFMLInterpreterPre : public TOFMLInterpreter {
 public:
  using TOFMLInterpreter::Run;
  // Evaluates the source and moves every value of the stack into the list,
  // the top first; reals are written with "." decimals.
  void Run(std::vector<std::string>& valueList);
  // Empties the operand stack; call before every top-level run.
  void ClearStack();
  // Clears every slot (the top index stays); the value type has no null,
  // so the slots become empty.
  void ClearStackVariantNull();

 protected:
  void Evaluate() override;
};

}  // namespace kelmoria::configurator

#pragma once
// Interpreter of the OCD relation language. It runs directly on the source
// text: every statement and expression is read at the moment it runs, and
// blocks and look-aheads move the scanner back. There is no syntax tree;
// the scanner only remembers the tokens it cut from a text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "AsciiCase.h"
#include "OCDConst.h"
#include "OCDParser.h"
#include "OCDValue.h"
#include "typen_OCD.h"

namespace kelmoria::configurator {

using TOCDStringList = std::vector<std::string>;

// What a relation needs of the article it runs for. The article model
// implements it; an interpreter without a host behaves as one whose
// callbacks are all missing.
class IOCDInterpreterHost {
 public:
  virtual ~IOCDInterpreterHost() = default;
  // Value holds the name's text on entry.
  virtual void OnGetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) = 0;
  virtual void OnSetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) = 0;
  virtual void OnSetDefaultPropertyValue(const std::string& Identifer, TOCDValue& Value) = 0;
  virtual void OnSpecified(const std::string& aProperty, bool& aSpecified) = 0;
  virtual void OnMerkmalExists(const std::string& Name, bool& exists) = 0;
  virtual void OnMerkmalsKlasseExists(const std::string& Name, bool& exists) = 0;
  virtual void OnTablePreCondition(const std::string& TableName, const TOCDStringList& ValueList, bool& aResult) = 0;
  virtual void OnTableAction(const std::string& TableName, const TOCDStringList& ValueList,
                             const TOCDStringList& InferencesList, const TOCDStringList& SelfList) = 0;
  virtual void OnTablePriceAction(const std::string& TableName, const TOCDStringList& ValueList,
                                  const TOCDStringList& InferencesList, const std::string& WerteName,
                                  TOCDValue& aResult) = 0;
  virtual void OnTableRestriction(const std::string& TableName, const TOCDStringList& ValueList,
                                  const TOCDStringList& InferencesList, bool& aResult) = 0;
  virtual void OnValueRestriction(const std::string& Merkmal, const TOCDStringList& Values) = 0;
  virtual void OnSetVarCond(const std::string& Name, double Factor, bool isPricingFactor) = 0;
  virtual void OnVarCondExists(const std::string& Name, bool& exists) = 0;
  virtual void OnUserMessage(const std::string& aMessageID) = 0;
  virtual void OnSetVisibility(const std::string& Name, bool Visibility) = 0;
  // A compiled expression asks once per name for a handle and then reads
  // the property by it; the answer must be the one OnGetOCDPropertyValue
  // gives for the name. -1 (and a host without handles) reads by name;
  // with a handle, Value is empty on entry.
  virtual int OCDPropertyHandle(const std::string& Identifer) {
    (void)Identifer;
    return -1;
  }
  virtual void OnGetOCDPropertyValueAt(int Handle, const std::string& Identifer, TOCDValue& Value) {
    (void)Handle;
    OnGetOCDPropertyValue(Identifer, Value);
  }
};

constexpr int kMaxInterpreterArgs = 33;

// Arguments of one call or index.
struct TInterpreterArgs {
  int Count = 0;
  std::vector<TOCDValue> Values;
  std::string Identifer;
  bool Indexed = false;

  // Argument i, or the empty value when the call gave fewer.
  const TOCDValue& Arg(int i) const;
  void Clear() {
    Count = 0;
    Indexed = false;
  }
};

// Equality of the short texts met on every run (a kind, a domain, a name)
// without a call to memcmp.
inline bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

struct TInterpreterVar {
  std::string Identifer;
  TOCDValue Value;
  // Set by a binding of the constraint sections; such a variable stands for
  // the property its value names.
  bool Bound = false;
};

// The variables of one run.
class TInterpreterVarList {
 public:
  TInterpreterVar* FindVar(std::string_view Identifer) { return FindVar(Identifer, FirstLetterBit(Identifer)); }
  // `bit`: FirstLetterBit of the name, when the caller keeps it.
  TInterpreterVar* FindVar(std::string_view Identifer, std::uint64_t bit) {
    // two ASCII first letters that differ decide as SameName would; bit 0
    // (a name without one, whose upper case may be any) has the names compared
    if (bit != 1 && (m_firstLetters & (bit | 1)) == 0) return nullptr;
    return FindVarByName(Identifer);
  }
  bool GetValue(std::string_view Identifer, TOCDValue& Value);
  TInterpreterVar& SetValue(std::string_view Identifer, const TOCDValue& Value, bool bound = false);
  // For a name known to have no variable yet; kept inline, as it runs on
  // every property read.
  [[gnu::always_inline]] TInterpreterVar& AddVar(std::string_view Identifer, const TOCDValue& Value) {
    TInterpreterVar& v = AddVar(Identifer, FirstLetterBit(Identifer));
    v.Value = Value;
    return v;
  }
  // The same, its value left for the caller to set; `bit`: FirstLetterBit
  // of the name.
  [[gnu::always_inline]] TInterpreterVar& AddVar(std::string_view Identifer, std::uint64_t bit) {
    // a slot kept from the last run often holds the name already (the
    // slots' end as a pointer: no division by their size)
    TInterpreterVar* const kept = m_vars.data() + m_count;
    TInterpreterVar& v = kept < m_vars.data() + m_vars.size() && SameBytes(kept->Identifer, Identifer)
                             ? *kept
                             : NewSlot(Identifer);
    ++m_count;
    m_firstLetters |= bit;
    v.Bound = false;
    return v;
  }
  // Takes back the last AddVar (its first letter may stay in the mask).
  void DropLast() { --m_count; }
  void DeleteVar(std::string_view Identifer);
  void Clear() {
    m_count = 0;
    m_firstLetters = 0;
    m_epoch = NextEpoch();
  }
  int Count() const { return static_cast<int>(m_count); }

  // Changes whenever a variable may have moved, and differs between lists:
  // an index taken in one epoch names the same variable for all of it
  // (variables are only added at the end then).
  std::uint64_t Epoch() const { return m_epoch; }
  std::size_t IndexOf(const TInterpreterVar& v) const { return static_cast<std::size_t>(&v - m_vars.data()); }
  TInterpreterVar& At(std::size_t index) { return m_vars[index]; }
  static std::uint64_t FirstLetterBit(std::string_view name) {
    if (name.empty() || (name[0] & 0x80) != 0) return 1;
    return std::uint64_t{1} << (static_cast<unsigned char>(LowerAscii(name[0])) & 63);
  }

 private:
  static std::uint64_t NextEpoch();
  TInterpreterVar* FindVarByName(std::string_view Identifer);
  // The slot after the last variable, made or renamed for Identifer.
  TInterpreterVar& NewSlot(std::string_view Identifer);
  std::vector<TInterpreterVar> m_vars;  // slots kept between runs
  std::size_t m_count = 0;
  std::uint64_t m_firstLetters = 0;  // FirstLetterBit of every name added since Clear
  std::uint64_t m_epoch = NextEpoch();
};

using TInterpreterFunc = void (*)(TOCDValue& result, const TInterpreterArgs& args);

struct TInterpreterMethod {
  std::string UnitName;
  std::string Identifer;
  int ParamCount = 0;
  std::vector<std::int16_t> ParamTypes;
  std::int16_t ResTyp = 0;
  TInterpreterFunc Func = nullptr;
};

// Built-in functions by name, case ignored.
class TInterpreterIdentiferList {
 public:
  void Add(TInterpreterMethod m);
  // False when no function can have this name (a quick test before Find).
  bool MayHave(std::string_view Identifer) const {
    if (Identifer.empty() || Identifer.size() > 31) return false;
    const unsigned char c = static_cast<unsigned char>(Identifer[0]) | 0x20;
    return c >= 'a' && c <= 'z' && (m_lengths[c - 'a'] >> Identifer.size() & 1u) != 0;
  }
  void Sort();
  const TInterpreterMethod* Find(std::string_view Identifer) const;
  int Count() const { return static_cast<int>(m_items.size()); }

 private:
  std::vector<TInterpreterMethod> m_items;
  std::vector<std::string> m_keys;  // lower-case names, sorted with m_items
  std::uint32_t m_lengths[26] = {};  // per first letter: the name lengths present
};

// The expression evaluator: values, operators, conversions, identifier
// resolution and the treatment of undefined values per relation kind.
class TInterpreterExpression {
 public:
  TInterpreterExpression();
  virtual ~TInterpreterExpression();
  TInterpreterExpression(const TInterpreterExpression&) = delete;
  TInterpreterExpression& operator=(const TInterpreterExpression&) = delete;

  const std::string& Source() const { return m_parser.Source(); }
  void SetSource(std::string_view source);

  // Runs the source with the relation's type ("1" to "6") and domain
  // ("C" or "P"). Here: one expression into VResult.
  virtual void Run(std::string_view aOCDType, std::string_view aOCDDomain, TLanguageVersion aOCDLanguage);

  void AddFunction(std::string UnitName, std::string Identifier, TInterpreterFunc GetFunc, int ParamCount,
                   std::vector<std::int16_t> ParamTypes, std::int16_t ResTyp);

  const TOCDValue& VResult() const { return m_run.vResult; }
  bool VResultException() const { return m_run.vResultException; }
  const EInterpreterError& LastError() const { return m_run.lastError; }

  bool PlaceHolderOn() const { return m_placeHolderOn; }
  void SetPlaceHolderOn(bool on) { m_placeHolderOn = on; }
  int BaseErrLine() const { return m_baseErrLine; }
  void SetBaseErrLine(int line) { m_baseErrLine = line; }

  // Expressions are compiled on their first run and run compiled from then
  // on; switched off, every run reads them from the text. Both give the
  // same values, errors and host calls.
  void SetCompiledExpressions(bool on) { m_compileOn = on; }
  bool CompiledExpressions() const { return m_compileOn; }

  IOCDInterpreterHost* Host() const { return m_host; }
  void SetHost(IOCDInterpreterHost* host) {
    m_host = host;
    ++m_hostStamp;
  }
  // The host's property handles are asked again (its properties changed).
  void ResetPropertyHandles() { ++m_hostStamp; }

  static constexpr int kStackSize = 7001;
  // Machine stack a run may use before it fails as the operand stack does,
  // whatever the frame sizes of the build.
  static constexpr std::ptrdiff_t kStackBudget = 2 * 1024 * 1024;

 protected:
  virtual bool GetValue(const std::string& Identifer, TOCDValue& Value, TInterpreterArgs& Args);
  virtual bool GetFieldValue(const std::string& Identifer, TOCDValue& Value, TInterpreterArgs& Args);
  virtual bool SetValue(const std::string& Identifer, const TOCDValue& Value, TInterpreterArgs& Args);
  virtual bool GetElement(const TOCDValue& Value, TOCDValue& Result, TInterpreterArgs& Args);
  virtual void SetElement(TOCDValue& Value, TInterpreterArgs& Args);
  virtual void InterpretIdentifierStatement(std::string& Name);

  // --- run state ---------------------------------------------------------
  struct TToken {
    TTokenTyp kind = ocd::ttEnd;
    std::size_t start = 0;
    std::size_t end = 0;
  };
  struct TRunState {
    std::string source;  // only while a nested run holds the parser
    std::size_t pos = 0;
    TToken token;
    TTokenTyp prevKind = ocd::ttEnd;
    TOCDValue tokenValue;
    std::string type;
    std::string domain;
    TLanguageVersion language = TLanguageVersion::lvOCD21;
    TInterpreterVarList vars;
    TOCDValue vResult;
    bool vResultException = true;
    EInterpreterError lastError{-1, -1};
    bool undefined = false;
    int depth = 0;
    // statement level
    TOCDStringList varConds;
    TOCDStringList restrictionTableParameters;
    bool hasObjectsPart = false;
    // A condition run as one expression: the state of its first token, whose
    // token value is set by the first state entered after it (the end state
    // mostly brings one of its own); -1 when none waits.
    int firstValue = -1;
  };

  void StartRun(std::string_view aOCDType, std::string_view aOCDDomain, TLanguageVersion aOCDLanguage);

  // Tokens.
  void NextToken();
  TTokenTyp Kind() const { return m_run.token.kind; }
  std::string TokenText() const;
  int TokenPos() const;
  bool AtEnd() const { return m_run.token.kind == ocd::ttEnd; }
  struct TSaved {
    std::size_t pos;
    TToken token;
    TTokenTyp prevKind;
    TOCDValue value;
  };
  void TakeMemberName(std::string& name);
  TSaved Save() const { return {m_parser.Pos(), m_run.token, m_run.prevKind, m_run.tokenValue}; }
  void Restore(const TSaved& s);
  // Moves the scanner so that the token starting at `pos` is read next.
  void JumpTo(std::size_t pos);
  void Expect(TTokenTyp kind, const char* expected);

  [[noreturn]] void Fail(int code, std::string name = {}, std::string name2 = {}) const;
  // At a byte offset of the source.
  [[noreturn]] void FailAt(int code, std::size_t offset, std::string name = {}, std::string name2 = {}) const;
  [[noreturn]] void FailExpected(std::string expected) const;
  [[noreturn]] void FailNotImplemented(std::string what) const;

  // Relation kind.
  char TypeCh() const { return m_typeCh; }
  bool Is(char type, char domain) const { return m_typeCh == type && m_domainCh == domain; }
  // The inline members defined in OCDInterpreter.cpp are called there only.
  [[gnu::always_inline]] inline void SetType(std::string_view type);

  // Expressions.
  enum class TExpect : std::uint8_t { Any, Boolean, Integer, Text };
  // A whole expression starting at the current token; `entry`: its
  // compiled entry when the caller knows it.
  [[gnu::always_inline]] inline TOCDValue Expression(int entry = -1);
  TOCDValue TypedExpression(TExpect expect, int entry = -1);
  // required: an operand must stand here (inside a parenthesis); the right
  // side of an operator (pending >= 0) always needs one.
  TOCDValue Evaluate(int pending, bool required = false);
  TOCDValue Operand();
  // A source cut off where an operand must follow: the end, or a token
  // that closes a list or a parenthesis.
  bool NoOperandHere() const;
  // selfForm: $self.X, whose "specified" asks the value, not the host.
  TOCDValue IdentifierOperand(bool selfForm = false);
  // A condition that starts with $self.X: the statement level passes the
  // $self over, and X's "specified" still looks at the value.
  TOCDValue SelfCondition();
  TOCDValue SpecifiedPrefix();
  TOCDValue SetLiteral();
  TOCDValue SubstrOperand();
  TOCDValue TablePreCondition();
  TOCDValue InList(const TOCDValue& left);
  bool InTextMatch(const TOCDValue& left, const TOCDValue& literal) const;
  // `left op right` for the operators other than and, or and in.
  TOCDValue Combine(TTokenTyp op, TOCDValue& left, TOCDValue& right, bool undefined, bool hasSecond,
                    TOCDValue& second) const;
  // The comparisons of Combine.
  bool Compare(TTokenTyp op, TOCDValue& left, TOCDValue& right, bool undefined, bool hasSecond,
               TOCDValue& second) const;
  // `=` of an undefined side in a condition or a price.
  bool EqualUnlessUndefined(bool eq, bool undefined) const {
    if (undefined && Is('1', 'C')) return true;
    if (undefined && Is('3', 'P')) return false;
    return eq;
  }
  // out becomes `left op right`, a comparison without a value made; out
  // may be left itself.
  void CombineInto(TTokenTyp op, TOCDValue& left, TOCDValue& right, bool hasSecond, TOCDValue& second,
                   TOCDValue& out) const;
  // and, or into left: `ul` tells whether the left side was undefined.
  void CombineLogical(TTokenTyp op, TOCDValue& left, const TOCDValue& right, bool ul) {
    if (!ul && !m_run.undefined && left.IsBoolean() && right.IsBoolean()) {
      // two defined truth values, the common case: nothing depends
      const bool a = left.BoolValue(), b = right.BoolValue();
      left.AssignBoolean(op == ocd::ttAnd ? (a && b) : (a || b));
      return;
    }
    CombineLogicalSlow(op, left, right, ul);
  }
  void CombineLogicalSlow(TTokenTyp op, TOCDValue& left, const TOCDValue& right, bool ul);
  TOCDValue NotResult(const TOCDValue& operand) const;

  // Compiled expressions: per source text, the expressions met at each
  // start token, as trees of operands and operator steps and, made from
  // them, programs of stack ops.
  struct TCompiled;
  struct TCEval;
  struct TCOperand;
  struct TCStep;
  struct TCState;
  // Runs the expression at the current token compiled; false when it
  // cannot be (the caller reads it from the text then).
  bool RunCompiled(TOCDValue& v, int known = -1);
  [[gnu::always_inline]] inline TCompiled* CompiledForSource();
  int FindCompiledEntry(const TCompiled& c) const;
  int FindCompiledEntry(const TCompiled& c, const TToken& token, std::size_t pos, TTokenTyp prevKind) const;
  // A condition text that is one expression and nothing else runs its
  // compiled entry at once: the entry, with the scanner put where the
  // first token leaves it; -1 when the text is run statement by statement
  // (`undecided`: it is not known yet which).
  int WholeRunEntry(bool& undecided);
  // After the first statement of a condition run, whose first token left
  // the scanner at `first`: whether the text was just that expression.
  void NoteWholeRun(const TCState& first);
  // Compiles the expression at the current token; returns its entry.
  int CompileEntry(TCompiled& c);
  int CompileEvaluate(TCompiled& c, int pending, int depth, bool required = false);
  int CompileOperand(TCompiled& c, int depth);
  void CompileInList(TCompiled& c, TCStep& step);
  void CompileArguments(TCompiled& c, int depth);
  void CompileNext(TCompiled& c);
  int CompileState(TCompiled& c);
  void EnterState(const TCompiled& c, int state);
  // Sets the token value the first token of a condition run as one
  // expression left waiting, if one waits.
  void TakeFirstValue();
  // The tree of an entry laid out as a program for a stack of values.
  void FlattenEval(TCompiled& c, int eval, int height, int& maxHeight);
  void FlattenOperand(TCompiled& c, int operand, int height, int& maxHeight);
  // Runs ops [begin, end) on the value stack; the result is left on top.
  void RunOps(TCompiled& c, std::size_t begin, std::size_t end);
  // out (which may be left) becomes whether left is in the step's list.
  void InListCompiled(const TCompiled& c, const TCStep& step, const TOCDValue& left, TOCDValue& out);
  void ReadArguments(TInterpreterArgs& args, TTokenTyp close);
  TOCDValue ReadIdentifier(const std::string& name);
  // Names of compiled identifiers, bound once: the built-in they call, the
  // host's handle and the variable of the run they were last found as.
  struct TNameSlot {
    std::string name;
    const TInterpreterMethod* function = nullptr;
    std::uint64_t functionStamp = 0;
    std::uint64_t hostStamp = 0;
    int handle = -1;
    std::uint64_t varEpoch = 0;
    std::size_t varIndex = 0;
    std::uint64_t letterBit = TInterpreterVarList::FirstLetterBit(name);
  };
  int SlotFor(const std::string& name);
  // GetValue for a bound name, without looking it up by name: the run's
  // variable that holds the value, or `scratch` filled (a built-in, a
  // binding); null for a name not declared.
  TOCDValue* GetSlotValue(int slot, TOCDValue& scratch);
  TOCDValue ReadValueAsType1(const std::string& name);
  bool AskSpecified(const std::string& name);
  void Push();
  void Pop() { --m_run.depth; }
  void CopyToResultException(const TOCDValue& v) {
    if (v.IsBoolean()) m_run.vResultException = v.BoolValue();
  }

  // Host calls; a host may run further relations on this object from any
  // callback: the state of this run is saved then and put back afterwards.
  class TCallbackScope {
   public:
    explicit TCallbackScope(TInterpreterExpression& owner)
        : m_owner(owner), m_mark(owner.m_savedCount), m_prevMark(owner.m_callbackMark) {
      owner.m_callbackMark = m_mark;
    }
    // inline: one on every property read
    [[gnu::always_inline]] ~TCallbackScope() {
      if (m_owner.m_savedCount > m_mark) m_owner.RestoreAfterNestedRun(m_mark);
      m_owner.m_callbackMark = m_prevMark;
    }
    TCallbackScope(const TCallbackScope&) = delete;
    TCallbackScope& operator=(const TCallbackScope&) = delete;

   private:
    TInterpreterExpression& m_owner;
    std::size_t m_mark;
    std::size_t m_prevMark;
  };
  // A run that starts inside a host callback of this object's run puts
  // that run aside; inline, as every run and every text handed over asks.
  void SaveForNestedRun() {
    if (m_activeRuns != 0 && m_callbackMark == m_savedCount) PutRunAside();
  }
  void PutRunAside();
  // Puts back the run a host callback's nested run interrupted.
  void RestoreAfterNestedRun(std::size_t mark);
  // Asks the host for a property; Value holds its name on the way in.
  void AskHost(const std::string& name, TOCDValue& Value);
  // Inside a catch: keeps the error, with the current position, as the last
  // one and throws it on.
  [[noreturn]] void NoteErrorAndRethrow();

  TOCDParser m_parser;
  TRunState m_run;
  std::string m_typeText;
  char m_typeCh = 0;
  char m_domainCh = 0;
  IOCDInterpreterHost* m_host = nullptr;
  TInterpreterIdentiferList m_functions;
  std::uint64_t m_functionStamp = 1;
  std::uint64_t m_hostStamp = 1;
  // each stays in place while a host is asked (it may run relations that bind more)
  std::vector<std::unique_ptr<TNameSlot>> m_slots;
  std::unordered_map<std::string, int> m_slotOf;
  std::vector<std::unique_ptr<TInterpreterArgs>> m_argsPool;
  std::size_t m_argsDepth = 0;
  TInterpreterArgs m_noArgs;
  bool m_placeHolderOn = false;
  bool m_selfNext = false;  // the next identifier operand was written $self.X
  int m_baseErrLine = 0;

  bool m_compileOn = true;
  // Values of the compiled programs; a nested run stacks above the one it
  // interrupts. `ul` keeps whether the left side of an and/or was undefined.
  struct TStackSlot {
    TOCDValue value;
    bool ul = false;
  };
  std::vector<TStackSlot> m_cStack;
  std::size_t m_cTop = 0;
  int m_compiledState = -1;  // where a failure of the compiled run stands in the text
  bool m_compileValueSeen = false;

  int m_activeRuns = 0;
  const char* m_stackBase = nullptr;
  std::size_t m_callbackMark = static_cast<std::size_t>(-1);
  std::vector<TRunState> m_saved;
  std::size_t m_savedCount = 0;  // m_saved.size(), asked twice on every property read
};

// The statement level: relation kinds, blocks, constraint sections, table
// calls, variant conditions and the host callbacks of the statements.
class TInterpreterFunction : public TInterpreterExpression {
 public:
  TInterpreterFunction() = default;

  void Run(std::string_view aOCDType, std::string_view aOCDDomain, TLanguageVersion aOCDLanguage) override;

 protected:
  void InterpretIdentifierStatement(std::string& Name) override;

 private:
  // Returns false when the statement stops the run.
  bool Statement(std::vector<std::size_t>& blocks);
  bool OptionalCondition();
  void Block(std::vector<std::size_t>& blocks);
  void SetVarCond(const std::string& name, double factor, bool pricing);
  void VarcondStatement();
  void PricingFactorStatement();
  void DefaultStatement(bool remove);
  void VisibilityStatement();
  void UserMessageStatement();
  void TableAction();
  bool ObjectsSection();
  void RestrictionsSection();
  void ValueRestriction();
  void TableRestriction();
  void InferencesPart(const std::string& table, const TOCDStringList& values);
  std::string ReadRestrictionValue(const std::string& name);
};

// The class the article model creates.
class TInterpreter_OCD : public TInterpreterFunction {};

}  // namespace kelmoria::configurator

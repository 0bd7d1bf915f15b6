#include "OFMLInterpreter.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "DelphiTypes.h"

namespace kelmoria::configurator {

using namespace ofml;

// The numbers a compiled text computes off the shared stack (see
// RunNumbers): they stand above its top and are written onto it as soon
// as anything else reaches the stack, so that a host or a called function
// sees the stack the token steps would have left.
struct TOFMLNumber {
  double real;
  bool integer;  // held exactly in real
};

struct TOFMLPendingNumbers {
  TOFMLNumber values[TOFMLStack::Capacity];
  int count = 0;
  bool written = false;
};

struct TOFMLThreadStack {
  std::array<TOCDValue, TOFMLStack::Capacity> slots;
  int top = -1;
  int nesting = 0;
  TOFMLPendingNumbers* pending = nullptr;

  void WritePending() {
    TOFMLPendingNumbers& n = *pending;
    pending = nullptr;
    n.written = true;
    for (int k = 0; k < n.count; ++k) {
      const TOFMLNumber& v = n.values[k];
      slots[static_cast<std::size_t>(++top)] =
          v.integer ? TOCDValue::Integer(static_cast<std::int32_t>(v.real)) : TOCDValue::Decimal(v.real);
    }
  }

  void Push(TOCDValue&& value) {
    if (top >= TOFMLStack::Capacity - 1) throw EOFMLInterpreterError("Stack overflow");
    TOCDValue& slot = slots[static_cast<std::size_t>(++top)];
    slot = std::move(value);
    if (slot.IsBoolean()) slot = TOCDValue::Integer(slot.BoolValue() ? 1 : 0);
  }
  void Push(const TOCDValue& value) {
    if (top >= TOFMLStack::Capacity - 1) throw EOFMLInterpreterError("Stack overflow");
    TOCDValue& slot = slots[static_cast<std::size_t>(++top)];
    slot = value;
    if (slot.IsBoolean()) slot = TOCDValue::Integer(slot.BoolValue() ? 1 : 0);
  }
  // The two operands of an operator, popped as two single pops would be
  // ("Stack underflow" with the top gone when only one is there). They
  // stay readable until the next push.
  void PopTwo(TOCDValue*& l, TOCDValue*& r) {
    if (top < 1) {
      if (top == 0) --top;
      throw EOFMLInterpreterError("Stack underflow");
    }
    r = &slots[static_cast<std::size_t>(top)];
    l = &slots[static_cast<std::size_t>(top - 1)];
    top -= 2;
  }
  // A constant of a compiled text, written into the slot's own buffer.
  template <typename TProgram>
  void PushConstant(const TProgram& p, std::uint32_t constant) {
    if (top >= TOFMLStack::Capacity - 1) throw EOFMLInterpreterError("Stack overflow");
    TOCDValue& slot = slots[static_cast<std::size_t>(top + 1)];
    p.Assign(constant, slot);
    ++top;
  }
  TOCDValue Pop() {
    if (top < 0) throw EOFMLInterpreterError("Stack underflow");
    return std::move(slots[static_cast<std::size_t>(top--)]);
  }
};

namespace {


// Nested variable references are read recursively; a bound keeps a
// malicious text from exhausting the machine stack.
constexpr int kMaxReferenceNesting = 256;

// The graphic primitives and the like, which the list evaluator pushes
// as their text.
bool IsGraphicKeyword(TOFMLTokenTyp t) {
  return (t >= otImp && t <= otTop) || (t >= otEgms && t <= otHline) || (t >= otVline && t <= otPolyg);
}

bool IsVariableNameToken(TOFMLTokenTyp t) {
  return t == otIdentifier || t == otTop || t == otPoint || t == otTextKw || t == otFrame || t == otHole;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsRealKind(const TOCDValue& v) { return v.IsDecimal(); }

// Text coercion of the comparisons and of "+": a text on one side turns the
// other side into text.
void CoerceToText(TOCDValue& l, TOCDValue& r) {
  if (r.IsText() && !l.IsText()) l = TOCDValue::Text(ToText(l));
  if (l.IsText() && !r.IsText()) r = TOCDValue::Text(ToText(r));
}

bool CompareStep(TOFMLTokenTyp op, TOCDValue l, TOCDValue r, bool coerce) {
  if (coerce) CoerceToText(l, r);
  // An empty operand beside a real counts as 0 and takes the tolerance too.
  if (IsRealKind(l) || IsRealKind(r)) {
    const double diff = ToReal(l) - ToReal(r);
    constexpr double tol = 1e-12;
    switch (op) {
      case otEqual: return std::fabs(diff) <= tol;
      case otNotEqual: return std::fabs(diff) > tol;
      case otGreater: return diff > tol;
      case otLess: return diff < -tol;
      case otGreaterEqual: return diff >= -tol;
      default: return diff <= tol;
    }
  }
  const int c = Compare(l, r);
  switch (op) {
    case otEqual: return c == 0;
    case otNotEqual: return c != 0;
    case otGreater: return c > 0;
    case otLess: return c < 0;
    case otGreaterEqual: return c >= 0;
    default: return c <= 0;
  }
}

}  // namespace

// --- Stack

namespace {

TOFMLThreadStack& ThreadStack() {
  thread_local TOFMLThreadStack stack;
  if (stack.pending) stack.WritePending();
  return stack;
}

}  // namespace

void TOFMLStack::Push(TOCDValue value) { ThreadStack().Push(std::move(value)); }

TOCDValue TOFMLStack::Pop() { return ThreadStack().Pop(); }

int TOFMLStack::Top() { return ThreadStack().top; }

const TOCDValue& TOFMLStack::Slot(int index) { return ThreadStack().slots.at(static_cast<std::size_t>(index)); }

int TOFMLStack::Nesting() { return ThreadStack().nesting; }

void TOFMLStack::SetNesting(int depth) { ThreadStack().nesting = depth; }

// --- Variable list

void TVarList::AddVar(std::string name, TOCDValue value) {
  if (FindVar(name)) return;
  m_items.insert(m_items.begin(), TVar{std::move(name), std::move(value)});
}

TVar* TVarList::FindVar(std::string_view name) {
  for (auto& v : m_items)
    if (SameText(v.VarName, name)) return &v;
  return nullptr;
}

const TVar* TVarList::FindVar(std::string_view name) const {
  for (const auto& v : m_items)
    if (SameText(v.VarName, name)) return &v;
  return nullptr;
}

bool TVarList::GetValue(std::string_view name, TOCDValue& value) const {
  const TVar* v = FindVar(name);
  if (!v) return false;
  value = v->VarValue;
  return true;
}

bool TVarList::SetValue(std::string_view name, const TOCDValue& value) {
  if (!FindVar(name)) AddVar(std::string(name), value);
  return FindVar(name) != nullptr;
}

// --- Names

std::string DecodeVariableName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '_' && i + 1 < text.size() && text[i + 1] == '_') {
      out += '_';
      i += 2;
    } else if (c == '_' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7' &&
               HexValue(text[i + 2]) >= 0) {
      const char code = static_cast<char>((text[i + 1] - '0') * 16 + HexValue(text[i + 2]));
      if (code == '$' || code == '-' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        out += code;
      } else if (code >= 'a' && code <= 'z') {
        out += static_cast<char>(code - 'a' + 'A');
      } else {
        out += '_';
      }
      i += 3;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// --- Single-value evaluator

TOFMLInterpreter::TOFMLInterpreter()
    : FFuncList(TBuildInFunctionList::Standard()),
      TempStack(std::make_unique<std::array<TOCDValue, TOFMLStack::Capacity>>()) {}

// One text's cut tokens in one allocation: this header, the records, the
// number values, the text, the pooled token texts.
struct alignas(8) TOFMLInterpreter::TTokenBlock {
  std::uint64_t funcStamp = 0;  // the state the funcIndex were found in
  std::uint32_t hash = 0;
  std::uint32_t textLen = 0;
  std::uint32_t recordCount = 0;
  std::uint32_t numberCount = 0;
  std::uint32_t poolLen = 0;
  std::uint32_t spanCount = 0;
  std::uint32_t endPos = 0;  // where the last record ends in the source
  std::uint32_t clockIndex = 0;
  // Texts tend to be run in the same order again (an article's documents
  // are read through in one order): where the text run after this one
  // last time was, to fetch its block while this one runs and to find it
  // without the table. That block may be gone since: it is only read when
  // the clock still holds it at that place.
  std::uint32_t nextIndex = 0;
  bool used = false;
  std::uint8_t nextLines = 0;
  std::uintptr_t nextBlock = 0;
  // The compiled text behind the pool (on an 8-byte boundary), for one
  // evaluator kind; none while 0.
  std::uint32_t programLen = 0;
  bool programList = false;

  static std::size_t Size(std::size_t text, std::size_t records, std::size_t numbers, std::size_t spans,
                          std::size_t pool) {
    return sizeof(TTokenBlock) + records * sizeof(TOFMLTokenRecord) + numbers * sizeof(TNumber) +
           spans * sizeof(TTextSpan) + text + pool;
  }
  std::size_t TokenBytes() const { return Size(textLen, recordCount, numberCount, spanCount, poolLen); }
  std::size_t ProgramOffset() const { return (TokenBytes() + 7) & ~std::size_t(7); }
  std::size_t Bytes() const { return programLen ? ProgramOffset() + programLen : TokenBytes(); }
  TProgram* Program() { return reinterpret_cast<TProgram*>(reinterpret_cast<char*>(this) + ProgramOffset()); }
  TOFMLTokenRecord* Records() { return reinterpret_cast<TOFMLTokenRecord*>(this + 1); }
  TNumber* Numbers() { return reinterpret_cast<TNumber*>(Records() + recordCount); }
  TTextSpan* Spans() { return reinterpret_cast<TTextSpan*>(Numbers() + numberCount); }
  char* Text() { return reinterpret_cast<char*>(Spans() + spanCount); }
  char* Pool() { return Text() + textLen; }
};

namespace {

// The share of the table and the clock one text takes besides its block.
constexpr std::size_t kSlotCharge = 2 * 8 + sizeof(void*);
// Records of the scratch copies kept for the next text.
constexpr std::size_t kScratchKeep = 4096;
// A hit fetches at most this much of its block ahead of reading it.
constexpr std::size_t kPrefetchBytes = 2048;

// The cache lines a block spans (it need not start on one), at most as
// many as are fetched ahead.
std::size_t LinesOf(const void* at, std::size_t bytes) {
  const std::size_t lines = ((reinterpret_cast<std::uintptr_t>(at) & 63) + bytes + 63) / 64;
  return std::min(lines, kPrefetchBytes / 64);
}

// Fetches whole lines from the one the block starts in.
template <int Locality>
void PrefetchLines(std::uintptr_t at, std::size_t lines) {
  const char* line = reinterpret_cast<const char*>(at & ~std::uintptr_t(63));
  for (std::size_t k = 0; k < lines; ++k) __builtin_prefetch(line + 64 * k, 0, Locality);
}

__extension__ typedef unsigned __int128 TWideWord;

std::uint64_t MixWords(std::uint64_t a, std::uint64_t b) {
  const TWideWord product = static_cast<TWideWord>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t LoadWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Hashed on every change of text: two words per multiply, so a text of a
// hundred characters costs a handful of nanoseconds.
std::uint32_t TextHash(std::string_view text) {
  constexpr std::uint64_t kOdd0 = 0xa0761d6478bd642full;
  constexpr std::uint64_t kOdd1 = 0xe7037ed1a0b428dbull;
  const char* at = text.data();
  std::size_t left = text.size();
  std::uint64_t h = kOdd0 ^ (left * kOdd1);
  for (; left >= 16; left -= 16, at += 16) h = MixWords(LoadWord(at) ^ kOdd1 ^ h, LoadWord(at + 8) ^ kOdd0);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (left >= 8) {
    a = LoadWord(at);
    b = LoadWord(at + left - 8);  // overlaps the first word
  } else if (left > 0) {
    for (std::size_t k = 0; k < left; ++k) a |= std::uint64_t(static_cast<unsigned char>(at[k])) << (8 * k);
  }
  h = MixWords(a ^ kOdd1 ^ h, b ^ kOdd0);
  h = MixWords(h ^ kOdd0, kOdd1 ^ text.size());
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

TOFMLInterpreter::~TOFMLInterpreter() { ClearTokenCache(); }

void TOFMLInterpreter::Push(TOCDValue&& value) { FStack->Push(std::move(value)); }

void TOFMLInterpreter::Push(const TOCDValue& value) { FStack->Push(value); }

TOCDValue TOFMLInterpreter::Pop() { return FStack->Pop(); }

void TOFMLInterpreter::Run() {
  FStack = &ThreadStack();
  FVResult = TOCDValue();
  FVarList.Clear();
  if (FToken1Index != kKeptToken1) {
    FToken1Kept = CurrentValue();  // the records may go with the cache
    FToken1Index = kKeptToken1;
  }
  if (!FBlock || FBlock->textLen != FSource.size() ||
      std::memcmp(FBlock->Text(), FSource.data(), FSource.size()) != 0) {
    // the value made from a record of this text is made again from the next
    FToken1MadeIndex = kKeptToken1;
    SelectTokens();
  }
  FTokenIndex = 0;
  FParserIndex = kParserIdle;  // the source goes to the parser only when a token is missing
  FLayerName.clear();
  if (FSource.empty()) return;
  try {
    Evaluate();
  } catch (...) {
    SealTokens();
    throw;
  }
  SealTokens();
}

void TOFMLInterpreter::ClearTokenCache() {
  for (TTokenBlock* block : FTokenClock) ::operator delete(block);
  FTokenClock.clear();
  FTokenSlots.clear();
  FTokenCount = 0;
  FTokenCacheBytes = 0;
  FBlock = nullptr;
}

namespace {

std::uint32_t SlotTag(std::uint32_t hash) { return hash >> 22; }

}  // namespace

TOFMLInterpreter::TTokenSlot TOFMLInterpreter::MakeSlot(TTokenBlock* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  // user space addresses use 48 bits on the platforms built for
  if (static_cast<std::uint64_t>(address) >> 48) throw std::bad_alloc();
  const std::uint64_t lines = LinesOf(block, block->Bytes());  // below 0x40
  return TTokenSlot{static_cast<std::uint64_t>(address) << 16 | std::uint64_t(SlotTag(block->hash)) << 6 | lines};
}

void TOFMLInterpreter::InsertSlot(TTokenBlock* block) {
  // at most three quarters full
  if ((FTokenCount + 1) * 4 > FTokenSlots.size() * 3) {
    std::vector<TTokenSlot> old(std::max<std::size_t>(64, FTokenSlots.size() * 2));
    old.swap(FTokenSlots);
    const std::size_t mask = FTokenSlots.size() - 1;
    for (const TTokenSlot& slot : old) {
      if (!slot.word) continue;
      std::size_t i = slot.Block()->hash & mask;
      while (FTokenSlots[i].word) i = (i + 1) & mask;
      FTokenSlots[i] = slot;
    }
  }
  const std::size_t mask = FTokenSlots.size() - 1;
  std::size_t i = block->hash & mask;
  while (FTokenSlots[i].word) i = (i + 1) & mask;
  FTokenSlots[i] = MakeSlot(block);
}

TOFMLInterpreter::TTokenSlot* TOFMLInterpreter::FindSlot(const TTokenBlock* block) {
  const std::size_t mask = FTokenSlots.size() - 1;
  std::size_t i = block->hash & mask;
  while (FTokenSlots[i].Block() != block) i = (i + 1) & mask;
  return &FTokenSlots[i];
}

// Linear probing without tombstones: the entries behind the hole that may
// take its place move up.
void TOFMLInterpreter::EraseSlot(TTokenSlot* slot) {
  const std::size_t mask = FTokenSlots.size() - 1;
  std::size_t hole = static_cast<std::size_t>(slot - FTokenSlots.data());
  for (std::size_t j = (hole + 1) & mask; FTokenSlots[j].word; j = (j + 1) & mask) {
    const std::size_t home = FTokenSlots[j].Block()->hash & mask;
    if (((j - home) & mask) >= ((j - hole) & mask)) {
      FTokenSlots[hole] = FTokenSlots[j];
      hole = j;
    }
  }
  FTokenSlots[hole] = TTokenSlot{};
}

void TOFMLInterpreter::ReadFrom(TTokenBlock* block) {
  FBlock = block;
  FRecords = block->Records();
  FRecordCount = block->recordCount;
  FNumbers = block->Numbers();
  FSpans = block->Spans();
  FText = block->Text();
  FPool = block->Pool();
}

void TOFMLInterpreter::SelectTokens() {
  TTokenBlock* before = FBlock;
  FBlock = nullptr;
  if (before && before->nextBlock && before->nextIndex < FTokenClock.size() &&
      reinterpret_cast<std::uintptr_t>(FTokenClock[before->nextIndex]) == before->nextBlock) {
    TTokenBlock* next = FTokenClock[before->nextIndex];
    if (next->textLen == FSource.size() && std::memcmp(next->Text(), FSource.data(), FSource.size()) == 0) {
      UseBlock(next);
      return;
    }
  }
  const std::uint32_t hash = TextHash(FSource);
  TTokenBlock* block = nullptr;
  if (!FTokenSlots.empty()) {
    const std::size_t mask = FTokenSlots.size() - 1;
    const std::uint32_t tag = SlotTag(hash);
    for (std::size_t i = hash & mask; FTokenSlots[i].word; i = (i + 1) & mask) {
      const TTokenSlot slot = FTokenSlots[i];
      if (slot.Tag() != tag) continue;
      // the text and its records are read right away: fetch the block
      // whole rather than one cache miss after the other, and without
      // pushing the table out of the near caches (a block is read once a
      // run, the table on every change of text)
      TTokenBlock* candidate = slot.Block();
      PrefetchLines<0>(reinterpret_cast<std::uintptr_t>(candidate), slot.Lines());
      if (candidate->hash == hash && candidate->textLen == FSource.size() &&
          std::memcmp(candidate->Text(), FSource.data(), FSource.size()) == 0) {
        block = candidate;
        break;
      }
    }
  }
  if (block && before) {
    // no block has gone on a hit
    before->nextIndex = block->clockIndex;
    before->nextBlock = reinterpret_cast<std::uintptr_t>(block);
    before->nextLines = static_cast<std::uint8_t>(LinesOf(block, block->Bytes()));
  }
  if (!block) {
    const std::size_t fresh = TTokenBlock::Size(FSource.size(), 0, 0, 0, 0) + kSlotCharge;
    while (FTokenCount > 0 && (FTokenCount >= kMaxCachedSources || FTokenCacheBytes + fresh > kMaxCachedBytes)) {
      if (FTokenHand >= FTokenClock.size()) FTokenHand = 0;
      TTokenBlock* hand = FTokenClock[FTokenHand];
      if (hand->used) {
        hand->used = false;
        ++FTokenHand;
        continue;
      }
      // the last of the clock takes the place of the one that goes
      TTokenBlock* last = FTokenClock.back();
      FTokenClock[FTokenHand] = last;
      last->clockIndex = static_cast<std::uint32_t>(FTokenHand);
      FTokenClock.pop_back();
      EraseSlot(FindSlot(hand));
      FTokenCacheBytes -= hand->Bytes() + kSlotCharge;
      ::operator delete(hand);
      --FTokenCount;
    }
    block = new (::operator new(TTokenBlock::Size(FSource.size(), 0, 0, 0, 0))) TTokenBlock;
    block->hash = hash;
    block->textLen = static_cast<std::uint32_t>(FSource.size());
    std::memcpy(block->Text(), FSource.data(), FSource.size());
    block->clockIndex = static_cast<std::uint32_t>(FTokenClock.size());
    FTokenClock.push_back(block);
    InsertSlot(block);
    ++FTokenCount;
    FTokenCacheBytes += block->Bytes() + kSlotCharge;
  }
  UseBlock(block);
}

void TOFMLInterpreter::UseBlock(TTokenBlock* block) {
  // a block that is only read is not written back from the caches
  if (!block->used) block->used = true;
  ReadFrom(block);
  FScratchOpen = false;
  if (block->nextBlock) {
    // a prefetch does not fault on an address that is no longer ours
    if (block->nextIndex < FTokenClock.size()) __builtin_prefetch(&FTokenClock[block->nextIndex], 0, 3);
    PrefetchLines<3>(block->nextBlock, block->nextLines);
  }
}

void TOFMLInterpreter::SealTokens() {
  if (!FScratchOpen) return;
  FScratchOpen = false;
  TTokenBlock* old = FBlock;
  if (FScratchRecords.size() == old->recordCount) {
    // the scanner failed before it cut a token: the block stays as it is
    ReadFrom(old);
    return;
  }
  const std::size_t bytes =
      TTokenBlock::Size(old->textLen, FScratchRecords.size(), FScratchNumbers.size(), FScratchSpans.size(),
                        FScratchPool.size());
  TTokenBlock* block = new (::operator new(bytes)) TTokenBlock(*old);
  block->programLen = 0;  // compiled from the whole text only
  block->recordCount = static_cast<std::uint32_t>(FScratchRecords.size());
  block->numberCount = static_cast<std::uint32_t>(FScratchNumbers.size());
  block->spanCount = static_cast<std::uint32_t>(FScratchSpans.size());
  block->poolLen = static_cast<std::uint32_t>(FScratchPool.size());
  std::memcpy(block->Records(), FScratchRecords.data(), FScratchRecords.size() * sizeof(TOFMLTokenRecord));
  if (!FScratchNumbers.empty())
    std::memcpy(block->Numbers(), FScratchNumbers.data(), FScratchNumbers.size() * sizeof(TNumber));
  if (!FScratchSpans.empty())
    std::memcpy(block->Spans(), FScratchSpans.data(), FScratchSpans.size() * sizeof(TTextSpan));
  std::memcpy(block->Text(), old->Text(), old->textLen);
  std::memcpy(block->Pool(), FScratchPool.data(), FScratchPool.size());
  FTokenClock[block->clockIndex] = block;
  *FindSlot(old) = MakeSlot(block);
  FTokenCacheBytes = FTokenCacheBytes - old->Bytes() + bytes;
  ::operator delete(old);
  // the copies of one huge text are not kept for the ones to come
  if (FScratchRecords.capacity() > kScratchKeep) {
    std::vector<TOFMLTokenRecord>().swap(FScratchRecords);
    std::vector<TNumber>().swap(FScratchNumbers);
    std::vector<TTextSpan>().swap(FScratchSpans);
    std::string().swap(FScratchPool);
  }
  ReadFrom(block);
}

void TOFMLInterpreter::GetValueList(std::vector<std::string>* valueNames, std::vector<std::string>* values) const {
  if (!valueNames || !values) return;
  valueNames->clear();
  values->clear();
  for (std::size_t i = 0; i < FVarList.Count(); ++i) {
    valueNames->push_back(FVarList[i].VarName);
    values->push_back(ToText(FVarList[i].VarValue));
  }
}

void TOFMLInterpreter::Evaluate() {
  RunSteps(false);
  FVResult = FStack->top < 0 ? TOCDValue() : Pop();
}

// The value of a number literal and the flags it gives its record.
std::uint8_t TOFMLInterpreter::ConvertNumber(int kind, std::string_view text, TNumber& number) {
  std::uint8_t flags = 0;
  if (kind == otInteger) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value);
    if (res.ec != std::errc() || res.ptr != end) flags |= TOFMLTokenRecord::kBadNumber;
    if (value >= INT32_MIN && value <= INT32_MAX) {
      number.integer = value;
    } else {
      flags |= TOFMLTokenRecord::kIsReal;
      number.real = static_cast<double>(value);
    }
  } else {
    double value = 0.0;
    if (!TryTextToFloat(std::string(text), value)) flags |= TOFMLTokenRecord::kBadNumber;
    flags |= TOFMLTokenRecord::kIsReal;
    number.real = value;
  }
  return flags;
}

const TOFMLTokenRecord& TOFMLInterpreter::NextRecord() {
  if (FTokenIndex < FRecordCount) return FRecords[FTokenIndex++];
  if (FParserIndex == kParserIdle) {
    FParser.SetSource(FSource);
    FParserIndex = 0;
  }
  if (!FScratchOpen) {
    // records are added in scratch copies and go into the block at the end
    // of the run
    FScratchRecords.assign(FRecords, FRecords + FRecordCount);
    FScratchNumbers.assign(FNumbers, FNumbers + FBlock->numberCount);
    FScratchSpans.assign(FSpans, FSpans + FBlock->spanCount);
    FScratchPool.assign(FPool, FBlock->poolLen);
    FScratchOpen = true;
  }
  if (FParserIndex != FTokenIndex) {
    // the scanner goes on behind the last record
    FParser.Resume(FBlock->endPos, FRecords[FRecordCount - 1].kind == otColon);
    FParserIndex = FTokenIndex;
  }
  std::string_view text;
  TOFMLTokenRecord rec;
  rec.kind = static_cast<std::int8_t>(FParser.Next(text));
  const std::string& parsed = FParser.Source();
  std::size_t pos;
  if (text.data() >= parsed.data() && text.data() + text.size() <= parsed.data() + parsed.size()) {
    pos = static_cast<std::size_t>(text.data() - parsed.data());
  } else {
    rec.flags |= TOFMLTokenRecord::kInPool;
    pos = FScratchPool.size();
    FScratchPool.append(text);
  }
  if (pos < TOFMLTokenRecord::kShortPosLimit && text.size() < TOFMLTokenRecord::kShortLenLimit) {
    rec.span = static_cast<std::uint32_t>(pos << 8 | text.size());
  } else {
    rec.flags |= TOFMLTokenRecord::kLongText;
    rec.span = static_cast<std::uint32_t>(FScratchSpans.size());
    FScratchSpans.push_back(TTextSpan{static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(text.size())});
  }
  if (rec.kind == otInteger || rec.kind == otDecimal) {
    TNumber number{0};
    rec.flags |= ConvertNumber(rec.kind, text, number);
    if (FScratchNumbers.size() < TOFMLTokenRecord::kMaxNumbers) {
      rec.aux = static_cast<std::uint16_t>(FScratchNumbers.size());
      FScratchNumbers.push_back(number);
    } else {
      rec.flags |= TOFMLTokenRecord::kNumberInText;
    }
  }
  if (rec.kind == otInteger || rec.kind == otDecimal || rec.kind == otIdentifier || rec.kind == otText)
    rec.flags |= TOFMLTokenRecord::kHasValue;
  FBlock->endPos = static_cast<std::uint32_t>(FParser.Pos());
  FScratchRecords.push_back(rec);
  FRecords = FScratchRecords.data();
  FRecordCount = FScratchRecords.size();
  FNumbers = FScratchNumbers.data();
  FSpans = FScratchSpans.data();
  FPool = FScratchPool.data();
  ++FTokenIndex;
  ++FParserIndex;
  return FScratchRecords.back();
}

// Tokens without a value leave the value of the token before.
void TOFMLInterpreter::TakeValue(const TOFMLTokenRecord& rec) {
  if (rec.Has(TOFMLTokenRecord::kBadNumber)) {
    const std::string text(RecordText(rec));
    if (rec.kind == otInteger) throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
    throw EOFMLInterpreterError(text + " konnte nicht in einen Float - Wert konvertiert werden.");
  }
  FToken1Index = FTokenIndex - 1;
}

TOCDValue TOFMLInterpreter::RecordValue(const TOFMLTokenRecord& rec) const {
  const std::string_view text = RecordText(rec);
  switch (rec.kind) {
    case otInteger:
    case otDecimal: {
      TNumber n{0};
      if (rec.Has(TOFMLTokenRecord::kNumberInText)) ConvertNumber(rec.kind, text, n);
      else n = FNumbers[rec.aux];
      return rec.Has(TOFMLTokenRecord::kIsReal) ? TOCDValue::Decimal(n.real)
                                                 : TOCDValue::Integer(static_cast<std::int32_t>(n.integer));
    }
    case otText: return TOCDValue::Text(std::string(text.substr(1, text.size() - 2)));
    default: return TOCDValue::Text(std::string(text));
  }
}

const TOCDValue& TOFMLInterpreter::CurrentValue() {
  if (FToken1Index == kKeptToken1) return FToken1Kept;
  if (FToken1MadeIndex != FToken1Index) {
    FToken1Made = RecordValue(FRecords[FToken1Index]);
    FToken1MadeIndex = FToken1Index;
  }
  return FToken1Made;
}

void TOFMLInterpreter::NotImplemented() const {
  throw EOFMLInterpreterError("Not implemented: " + std::string(TokenStr1));
}

bool TOFMLInterpreter::Step(bool listMode) {
  NextToken();
  switch (TTyp1) {
    case otEnd: return false;
    case otIdentifier: {
      TOCDValue value;
      if (FBlock->funcStamp != FFuncList.Stamp()) {
        for (std::size_t i = 0; i < FRecordCount; ++i)
          if (FRecords[i].kind == otIdentifier) FRecords[i].aux = TOFMLTokenRecord::kFuncUnknown;
        FBlock->funcStamp = FFuncList.Stamp();
      }
      const TOFMLTokenRecord& rec = FRecords[FTokenIndex - 1];
      if (rec.aux == TOFMLTokenRecord::kFuncUnknown) {
        const TBuildInFunction* f = FFuncList.FindFunc(TokenStr1);
        rec.aux = f ? static_cast<std::uint16_t>(f - &FFuncList[0]) : TOFMLTokenRecord::kNoFunc;
      }
      const bool found = rec.aux != TOFMLTokenRecord::kNoFunc ? CallBuildIn(FFuncList[rec.aux], value)
                                                                    : CallCatalogueFunction(TokenStr1, value);
      if (!found) throw EOFMLInterpreterError("No Value for " + std::string(TokenStr1));
      Push(std::move(value));
      break;
    }
    case otInteger:
    case otDecimal: Push(CurrentValue()); break;
    case otText: Push(NormalizeNumber(CurrentValue())); break;
    case otPeriod: {
      if (listMode) {
        NextToken();
        double value = 0.0;
        if (TTyp1 != otInteger || !TryTextToFloat("0." + std::string(TokenStr1), value))
          throw EOFMLInterpreterError("Not implemented: \"." + std::string(TokenStr1) + "\"");
        Push(TOCDValue::Decimal(value));
      } else {
        FPeriodText = "0.";
        FPeriodText += RecordText(NextRecord());
        TokenStr1 = FPeriodText;
        TTyp1 = otDecimal;
        Push(NormalizeNumber(TOCDValue::Text(FPeriodText)));
      }
      break;
    }
    case otDollar: Push(ReadVariable(0)); break;
    case otBlock: {
      if (!listMode) NotImplemented();
      TOCDValue value;
      const std::string name(TokenStr1);
      if (CallFunction(name, value)) Push(std::move(value));
      else Push(TOCDValue::Text(name));
      break;
    }
    default:
      if (IsGraphicKeyword(TTyp1)) {
        if (!listMode) NotImplemented();
        Push(TOCDValue::Text(std::string(TokenStr1)));
      } else if (!Operate(TTyp1, listMode)) {
        NotImplemented();
      }
  }
  return true;
}

namespace {

// An arithmetic step whose operands are numbers, at least one of them a
// real (or any two numbers divided): the real result is made where the
// left operand stands, as the general step makes it, without values moved
// through the stack. False leaves both operands for the general step,
// which also raises the errors of a bad result.
bool RealStep(TOFMLThreadStack& s, TOFMLTokenTyp op) {
  if (s.top < 1) return false;
  TOCDValue& l = s.slots[static_cast<std::size_t>(s.top - 1)];
  const TOCDValue& r = s.slots[static_cast<std::size_t>(s.top)];
  const bool lReal = l.IsDecimal(), rReal = r.IsDecimal();
  if (!(lReal || l.IsIntegerKind()) || !(rReal || r.IsIntegerKind())) return false;
  if (!lReal && !rReal && op != otDivide) return false;  // integers stay integers
  const double a = lReal ? l.DecimalValue() : static_cast<double>(l.IntValue());
  const double b = rReal ? r.DecimalValue() : static_cast<double>(r.IntValue());
  double x = 0;
  switch (op) {
    case otMul: x = a * b; break;
    case otPlus: x = a + b; break;
    case otMinus: x = a - b; break;
    case otDivide:
      if (b == 0.0) return false;
      x = a / b;
      break;
    default: return false;
  }
  if (!std::isfinite(x)) return false;
  l = TOCDValue::Decimal(x);
  --s.top;
  return true;
}

}  // namespace

bool TOFMLInterpreter::Operate(TOFMLTokenTyp op, bool listMode) {
  if ((op == otMul || op == otDivide || op == otPlus || op == otMinus) && RealStep(*FStack, op)) return true;
  switch (op) {
    case otMul: {
      TOCDValue *l, *r;
      FStack->PopTwo(l, r);
      Push(Multiply(*l, *r));
      break;
    }
    case otDivide: {
      TOCDValue *l, *r;
      FStack->PopTwo(l, r);
      Push(Divide(*l, *r));
      break;
    }
    case otPlus: {
      TOCDValue *l, *r;
      FStack->PopTwo(l, r);
      if (!listMode) CoerceToText(*l, *r);
      Push(Add(*l, *r));
      break;
    }
    case otMinus: {
      TOCDValue *l, *r;
      FStack->PopTwo(l, r);
      Push(Subtract(*l, *r));
      break;
    }
    case otEqual:
    case otNotEqual:
    case otGreater:
    case otLess:
    case otGreaterEqual:
    case otLessEqual: {
      TOCDValue r = Pop();
      TOCDValue l = Pop();
      const bool coerce = !listMode || op == otEqual || op == otNotEqual;
      Push(TOCDValue::Integer(CompareStep(op, std::move(l), std::move(r), coerce)));
      break;
    }
    case otAnd:
    case otOr: {
      const TOCDValue r = Pop();
      const TOCDValue l = Pop();
      const bool a = ToTruth(l);
      const bool b = ToTruth(r);
      Push(TOCDValue::Integer(op == otAnd ? (a && b) : (a || b)));
      break;
    }
    case otNot: Push(TOCDValue::Integer(!ToTruth(Pop()))); break;
    case otArgc: {
      const int n = ToInt(Pop());
      // Slot 0 receives the deepest of the n values; counts beyond the
      // slots run into "Stack underflow" without writing past them.
      for (int k = 0; k < n; ++k) {
        TOCDValue v = Pop();
        const int slot = n - 1 - k;
        if (slot < TOFMLStack::Capacity) (*TempStack)[static_cast<std::size_t>(slot)] = std::move(v);
      }
      break;
    }
    case otPop:
      if (listMode) NotImplemented();
      Pop();
      break;
    case otSwap: {
      if (listMode) NotImplemented();
      TOCDValue r = Pop();
      TOCDValue l = Pop();
      Push(std::move(r));
      Push(std::move(l));
      break;
    }
    case otDup: {
      TOCDValue r = Pop();
      Push(static_cast<const TOCDValue&>(r));
      Push(std::move(r));
      break;
    }
    case otModf: {
      double integral = 0.0;
      const double fraction = std::modf(ToReal(Pop()), &integral);
      Push(TOCDValue::Decimal(integral));
      Push(TOCDValue::Decimal(fraction));
      break;
    }
    case otCloseBracket: {
      if (!listMode) NotImplemented();
      const int n = ToInt(Pop());
      std::string joined;
      for (int k = 0; k < n; ++k) {
        std::string text = ToText(Pop());
        if (joined.empty()) joined = std::move(text);
        else joined = text + ";" + joined;
      }
      Push(TOCDValue::Text("[" + joined + "]"));
      break;
    }
    default: return false;
  }
  return true;
}

TOCDValue TOFMLInterpreter::ReadVariable(int level) {
  if (level > kMaxReferenceNesting) throw EOFMLInterpreterError("Rekursion!");
  NextToken();
  if (TTyp1 == otInteger) {
    // Argument reference $n; slots outside the array read as empty.
    const std::int64_t n = CurrentValue().IntValue();
    return (n >= 0 && n < TOFMLStack::Capacity) ? (*TempStack)[static_cast<std::size_t>(n)] : TOCDValue();
  }

  std::string name;
  TOCDValue def;
  TOFMLTokenTyp defKind = otInvalid;
  TOCDValue addend;
  if (TTyp1 == otOpenBrace) {
    NextToken();
    if (!IsVariableNameToken(TTyp1))
      throw EOFMLInterpreterError("variable excpected but " + std::string(TokenStr1) + " found.");
    name = DecodeVariableName(TokenStr1);
    if (FLayerName.empty()) FLayerName = name;
    NextToken();
    if (TTyp1 == otColon) {
      NextToken();  // the "-" of ":-"
      NextToken();
    }
    if (TTyp1 == otDollar) {
      // A nested reference is a value already; it is not called.
      def = ReadVariable(level + 1);
      defKind = otText;
      NextToken();
      if (TTyp1 != otCloseBrace) throw EOFMLInterpreterError("} excpected but " + std::string(TokenStr1) + " found.");
    } else if (TTyp1 == otCloseBrace) {
      def = TOCDValue::Text(name);
      defKind = otIdentifier;
    } else {
      def = CurrentValue();
      defKind = TTyp1;
      NextToken();
      if (TTyp1 == otPlus) {
        NextToken();  // the "$" of the addend
        addend = ReadVariable(level + 1);
        NextToken();
      }
      if (TTyp1 != otCloseBrace) throw EOFMLInterpreterError("} excpected but " + std::string(TokenStr1) + " found.");
    }
  } else if (TTyp1 == otIdentifier) {
    name = DecodeVariableName(TokenStr1);
    def = TOCDValue::Text(name);
    defKind = otIdentifier;
  }

  return ResolveVariable(name, def, defKind, addend);
}

std::uint32_t TOFMLInterpreter::SlotFor(const std::string& name) const {
  const auto [at, added] = FVarSlotOf.try_emplace(name, static_cast<std::uint32_t>(FVarSlots.size()));
  if (added) FVarSlots.push_back(TVarSlot{name});
  return at->second;
}

void TOFMLInterpreter::AskVariable(const std::string& name, int slot, TOCDValue& value) {
  if (slot >= 0 && FOnGetVarValueAt) {
    TVarSlot& s = FVarSlots[static_cast<std::size_t>(slot)];
    if (s.stamp != FHandleStamp) {
      s.stamp = FHandleStamp;
      s.handle = FOnGetVarHandle ? FOnGetVarHandle(s.name) : -1;
    }
    if (s.handle >= 0) {
      FOnGetVarValueAt(s.handle, s.name, value);
      return;
    }
  }
  FOnGetVarValue(name, value);
}

void TOFMLInterpreter::NormalizeAsked(int slot, TOCDValue& value) {
  if (slot < 0 || !value.IsDecimal()) {
    NormalizeNumberInPlace(value);
    return;
  }
  const double in = value.DecimalValue();
  if (std::fabs(in) < 1e15 && in == std::trunc(in)) return;  // written without "." or exponent
  TVarSlot& s = FVarSlots[static_cast<std::size_t>(slot)];
  std::uint64_t bits = 0;
  std::memcpy(&bits, &in, sizeof bits);
  if (!s.realKnown || s.realIn != bits) {
    NormalizeNumberInPlace(value);
    s.realKnown = true;
    s.realIn = bits;
    s.realOut = value.DecimalValue();  // a real stays a real
    return;
  }
  if (s.realOut != in) value = TOCDValue::Decimal(s.realOut);
}

TOCDValue TOFMLInterpreter::ResolveVariable(const std::string& name, const TOCDValue& def, TOFMLTokenTyp defKind,
                                            const TOCDValue& addend, int slot) {
  TOCDValue v;
  const auto callDefault = [&] {
    if (defKind == otInteger || defKind == otText) return;
    const std::string fn = ToText(def);
    if (!fn.empty()) CallFunction(fn, v);
  };
  if (FIsMaterial) {
    callDefault();
    if (v.IsEmpty() && FOnGetVarValue) AskVariable(name, slot, v);
    if (v.IsEmpty()) v = def;
    else NormalizeNumberInPlace(v);
  } else {
    if (FOnGetVarValue) AskVariable(name, slot, v);
    if (!v.IsEmpty()) {
      NormalizeNumberInPlace(v);
    } else {
      callDefault();
      if (v.IsEmpty()) v = def;
    }
  }
  if (!addend.IsEmpty()) v = Add(v, addend);
  return v;
}

bool TOFMLInterpreter::CallBuildIn(const TBuildInFunction& f, TOCDValue& value) {
  if (FStack->pending) FStack->WritePending();  // a default named a built-in while numbers were pending
  for (int i = 0; i < f.ParamCount; ++i) FArgs[static_cast<std::size_t>(i)] = Pop();
  f.Func(value, FArgs);
  return true;
}

bool TOFMLInterpreter::CallFunction(std::string_view name, TOCDValue& value) {
  if (const TBuildInFunction* f = FFuncList.FindFunc(name)) return CallBuildIn(*f, value);
  return CallCatalogueFunction(name, value);
}

bool TOFMLInterpreter::CallCatalogueFunction(std::string_view name, TOCDValue& value) {
  if (!FOnGetFunction) return false;
  std::string source;
  FOnGetFunction(std::string(name), source);
  if (source.empty()) return false;
  if (TOFMLStack::Nesting() >= TOFMLStack::MaxNesting) throw EOFMLInterpreterError("Rekursion!");

  auto callee = std::make_unique<TOFMLInterpreter>();
  TOFMLStack::SetNesting(TOFMLStack::Nesting() + 1);
  struct TGuard {
    TOFMLInterpreter& callee;
    ~TGuard() {
      callee.SetOnGetVarValue(nullptr);
      callee.SetOnGetFunction(nullptr);
      TOFMLStack::SetNesting(TOFMLStack::Nesting() - 1);
    }
  } guard{*callee};
  callee->SetOnGetVarValue([this](const std::string& n, TOCDValue& v) { ForwardGetVarValue(n, v); });
  callee->SetOnGetFunction([this](const std::string& n, std::string& s) {
    if (FOnGetFunction) FOnGetFunction(n, s);
  });
  callee->SetSource(std::move(source));
  callee->Run();
  value = callee->VResult();
  if (FLayerName.empty()) FLayerName = callee->VResultLayer();
  return true;
}

void TOFMLInterpreter::ForwardGetVarValue(const std::string& name, TOCDValue& value) {
  if (!FOnGetVarValue) return;
  FOnGetVarValue(name, value);
  // Fixed answers for three attachment variables, whatever the host says.
  if (name == "MAnbauAusrichtung" || name == "MAnbauSeite") value = TOCDValue::Text("AVOhne");
  else if (name == "MCPUHalter") value = TOCDValue::Text("LI");
  if (!value.IsEmpty()) FVarList.SetValue(name, value);
}

// --- Compiled texts
//
// A text whose tokens are all cut is compiled once: each step keeps its
// value made, its built-in found, its variable reference read and its
// names decoded. Each step also knows which token's value is the current
// one after it, so that a failure leaves the evaluator as stepping through
// the tokens would. A token the compiled form does not cover (and a
// reference that does not read) hands the rest of the text to the token
// steps. The compiled text goes into the text's block behind its tokens,
// so that a run reads one stretch of memory.

namespace {

struct TStopCompile {};

constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

}  // namespace

struct TOFMLInterpreter::TProgram {
  enum class TOp : std::uint8_t { Push, Operate, BuildIn, Catalogue, Variable, Interpret, End };
  struct TStep {
    TOp op = TOp::End;
    std::int8_t kind = otEnd;
    std::uint16_t func = 0;
    std::uint32_t arg = 0;             // Push, Catalogue: a constant; Variable: a variable
    std::uint32_t value = kNoIndex;    // the token whose value is current
    std::uint32_t next = 0;            // the token after the step
  };
  struct TVariable {
    bool argument = false;
    bool setsLayer = false;
    std::int8_t defKind = otInvalid;
    std::uint32_t nested = kNoIndex;
    std::uint32_t addend = kNoIndex;
    std::uint32_t value = kNoIndex;
    std::uint32_t name = 0;  // constants
    std::uint32_t slot = kNoIndex;
    std::uint32_t def = 0;
    std::int64_t index = 0;
  };
  struct TConstant {
    enum class TKind : std::uint8_t { Empty, Integer, Real, Text };
    TKind kind = TKind::Empty;
    std::uint32_t off = 0;
    std::uint32_t len = 0;
    union {
      std::int64_t integer;
      double real;
    };
  };
  // The leading steps again over numbers alone, up to the first step
  // that needs more (see RunNumbers); constant operands computed here.
  struct TNumberStep {
    enum class TOp : std::uint8_t { Number, Variable, Operate, Real, Resume };
    TOp op = TOp::Resume;
    std::int8_t kind = otEnd;  // Operate: the operator
    std::uint8_t params = 0;   // Real: its operands; Variable: 1 for a plain reference
    std::uint8_t depth = 1;    // Number: the slots its steps take at most
    std::uint32_t arg = 0;     // Number: a number; Variable: a variable; Real: a built-in
    std::uint32_t step = 0;   // the step it stands for (the first of those computed here)
    std::uint32_t value = kNoIndex;  // Variable: the token whose value is current
  };
  std::uint64_t funcStamp = 0;
  std::uint32_t stepCount = 0;
  std::uint32_t variableCount = 0;
  std::uint32_t constantCount = 0;
  std::uint32_t numberCount = 0;
  std::uint32_t numberStepCount = 0;
  std::uint32_t poolLen = 0;

  const TStep* Steps() const { return reinterpret_cast<const TStep*>(this + 1); }
  const TVariable* Variables() const { return reinterpret_cast<const TVariable*>(Steps() + stepCount); }
  const TConstant* Constants() const { return reinterpret_cast<const TConstant*>(Variables() + variableCount); }
  const TOFMLNumber* Numbers() const { return reinterpret_cast<const TOFMLNumber*>(Constants() + constantCount); }
  const TNumberStep* NumberSteps() const { return reinterpret_cast<const TNumberStep*>(Numbers() + numberCount); }
  const char* Pool() const { return reinterpret_cast<const char*>(NumberSteps() + numberStepCount); }
  std::string_view Text(std::uint32_t constant) const {
    const TConstant& c = Constants()[constant];
    return std::string_view(Pool() + c.off, c.len);
  }
  void Assign(std::uint32_t constant, TOCDValue& to) const {
    const TConstant& c = Constants()[constant];
    switch (c.kind) {
      case TConstant::TKind::Integer: to = TOCDValue::Integer(static_cast<std::int32_t>(c.integer)); return;
      case TConstant::TKind::Real: to = TOCDValue::Decimal(c.real); return;
      case TConstant::TKind::Text: to.AssignText(Text(constant)); return;
      case TConstant::TKind::Empty: break;
    }
    to = TOCDValue();
  }
  TOCDValue Value(std::uint32_t constant) const {
    const TConstant& c = Constants()[constant];
    switch (c.kind) {
      case TConstant::TKind::Integer: return TOCDValue::Integer(static_cast<std::int32_t>(c.integer));
      case TConstant::TKind::Real: return TOCDValue::Decimal(c.real);
      case TConstant::TKind::Text: return TOCDValue::Text(std::string(Text(constant)));
      case TConstant::TKind::Empty: break;
    }
    return TOCDValue();
  }
};

// The parts of a program while it is compiled.
struct TOFMLInterpreter::TProgramBuild {
  std::vector<TProgram::TStep> steps;
  std::vector<TProgram::TVariable> variables;
  std::vector<TProgram::TConstant> constants;
  std::vector<TOFMLNumber> numbers;
  std::vector<TProgram::TNumberStep> numberSteps;
  std::string pool;

  std::uint32_t Constant(const TOCDValue& v) {
    TProgram::TConstant c;
    c.integer = 0;
    switch (v.Kind()) {
      case TOCDValueKind::Empty: break;
      case TOCDValueKind::Integer:
        c.kind = TProgram::TConstant::TKind::Integer;
        c.integer = v.IntValue();
        break;
      case TOCDValueKind::Decimal:
        c.kind = TProgram::TConstant::TKind::Real;
        c.real = v.DecimalValue();
        break;
      case TOCDValueKind::Text: return Text(v.TextValue());
      default: throw TStopCompile{};
    }
    constants.push_back(c);
    return static_cast<std::uint32_t>(constants.size() - 1);
  }
  std::uint32_t Text(std::string_view text) {
    TProgram::TConstant c;
    c.integer = 0;
    c.kind = TProgram::TConstant::TKind::Text;
    c.off = static_cast<std::uint32_t>(pool.size());
    c.len = static_cast<std::uint32_t>(text.size());
    pool.append(text);
    constants.push_back(c);
    return static_cast<std::uint32_t>(constants.size() - 1);
  }
  std::size_t Bytes() const {
    return (sizeof(TProgram) + steps.size() * sizeof(TProgram::TStep) +
            variables.size() * sizeof(TProgram::TVariable) + constants.size() * sizeof(TProgram::TConstant) +
            numbers.size() * sizeof(TOFMLNumber) + numberSteps.size() * sizeof(TProgram::TNumberStep) +
            pool.size() + 7) &
           ~std::size_t(7);
  }
};

void TOFMLInterpreter::RunSteps(bool listMode) {
  if (const TProgram* p = Program(listMode)) {
    Execute(*p, listMode);
    return;
  }
  while (Step(listMode)) {
  }
}

const TOFMLInterpreter::TProgram* TOFMLInterpreter::Program(bool listMode) {
  if (!FCompileOn || !FBlock || FScratchOpen) return nullptr;
  if (FBlock->programLen) {
    if (FBlock->programList != listMode) return nullptr;  // compiled for the other evaluator kind
    if (FBlock->Program()->funcStamp == FFuncList.Stamp()) return FBlock->Program();
  }
  // compiled once the tokens of the whole text are cut
  if (FRecordCount == 0 || FRecords[FRecordCount - 1].kind != otEnd) return nullptr;
  if (FRecordCount >= kNoIndex || FBlock->TokenBytes() > (std::size_t(1) << 30)) return nullptr;
  TProgramBuild b;
  CompileProgram(b, listMode);
  CompileNumbers(b);
  InstallProgram(b, listMode);
  return FBlock->Program();
}

void TOFMLInterpreter::InstallProgram(const TProgramBuild& b, bool listMode) {
  static_assert(sizeof(TProgram) % 8 == 0 && alignof(TProgram) <= 8 && alignof(TProgram::TVariable) <= 8);
  static_assert(sizeof(TProgram::TConstant) % 8 == 0 && sizeof(TOFMLNumber) % 8 == 0 &&
                sizeof(TProgram::TNumberStep) % 8 == 0);
  TTokenBlock* old = FBlock;
  const std::size_t tokens = old->TokenBytes();
  const std::size_t offset = old->ProgramOffset();
  const std::size_t programLen = b.Bytes();
  auto* block = new (::operator new(offset + programLen)) TTokenBlock(*old);
  std::memcpy(reinterpret_cast<char*>(block + 1), reinterpret_cast<const char*>(old + 1), tokens - sizeof(TTokenBlock));
  block->programLen = static_cast<std::uint32_t>(programLen);
  block->programList = listMode;
  auto* p = new (block->Program()) TProgram;
  p->funcStamp = FFuncList.Stamp();
  p->stepCount = static_cast<std::uint32_t>(b.steps.size());
  p->variableCount = static_cast<std::uint32_t>(b.variables.size());
  p->constantCount = static_cast<std::uint32_t>(b.constants.size());
  p->numberCount = static_cast<std::uint32_t>(b.numbers.size());
  p->numberStepCount = static_cast<std::uint32_t>(b.numberSteps.size());
  p->poolLen = static_cast<std::uint32_t>(b.pool.size());
  char* at = reinterpret_cast<char*>(p + 1);
  const auto put = [&at](const void* from, std::size_t bytes) {
    if (bytes) std::memcpy(at, from, bytes);
    at += bytes;
  };
  put(b.steps.data(), b.steps.size() * sizeof(TProgram::TStep));
  put(b.variables.data(), b.variables.size() * sizeof(TProgram::TVariable));
  put(b.constants.data(), b.constants.size() * sizeof(TProgram::TConstant));
  put(b.numbers.data(), b.numbers.size() * sizeof(TOFMLNumber));
  put(b.numberSteps.data(), b.numberSteps.size() * sizeof(TProgram::TNumberStep));
  put(b.pool.data(), b.pool.size());
  FTokenClock[block->clockIndex] = block;
  *FindSlot(old) = MakeSlot(block);
  FTokenCacheBytes = FTokenCacheBytes - old->Bytes() + block->Bytes();
  ::operator delete(old);
  ReadFrom(block);
  TokenStr1 = {};
}

namespace {

// The token at `at`, taken as reading it would take it: its value becomes
// the current one; a literal that does not convert is left to the steps.
const TOFMLTokenRecord& TakeRecord(const TOFMLTokenRecord* records, std::size_t count, std::size_t at,
                                   std::size_t& value) {
  if (at >= count) throw TStopCompile{};
  const TOFMLTokenRecord& rec = records[at];
  if (rec.Has(TOFMLTokenRecord::kHasValue)) {
    if (rec.Has(TOFMLTokenRecord::kBadNumber)) throw TStopCompile{};
    value = at;
  }
  return rec;
}

std::uint32_t Index32(std::size_t index) { return index == static_cast<std::size_t>(-1) ? kNoIndex : static_cast<std::uint32_t>(index); }

}  // namespace

void TOFMLInterpreter::CompileProgram(TProgramBuild& b, bool listMode) const {
  using TOp = TProgram::TOp;
  std::size_t at = 0;
  std::size_t value = kKeptToken1;
  for (;;) {
    const std::size_t start = at;
    const std::size_t valueBefore = value;
    const std::size_t variables = b.variables.size();
    const std::size_t constants = b.constants.size();
    const std::size_t pool = b.pool.size();
    TProgram::TStep step;
    try {
      const TOFMLTokenRecord& rec = TakeRecord(FRecords, FRecordCount, at++, value);
      switch (rec.kind) {
        case otEnd: step.op = TOp::End; break;
        case otInteger:
        case otDecimal:
          step.op = TOp::Push;
          step.arg = b.Constant(RecordValue(rec));
          break;
        case otText:
          step.op = TOp::Push;
          step.arg = b.Constant(NormalizeNumber(RecordValue(rec)));
          break;
        case otIdentifier:
          if (const TBuildInFunction* f = FFuncList.FindFunc(RecordText(rec))) {
            step.op = TOp::BuildIn;
            step.func = static_cast<std::uint16_t>(f - &FFuncList[0]);
          } else {
            step.op = TOp::Catalogue;
            step.arg = b.Text(RecordText(rec));
          }
          break;
        case otDollar:
          step.op = TOp::Variable;
          step.arg = static_cast<std::uint32_t>(CompileVariable(b, at, value, 0));
          break;
        case otPop:
        case otSwap:
          if (listMode) throw TStopCompile{};
          step.op = TOp::Operate;
          step.kind = rec.kind;
          break;
        case otCloseBracket:
          if (!listMode) throw TStopCompile{};
          step.op = TOp::Operate;
          step.kind = rec.kind;
          break;
        case otMul:
        case otDivide:
        case otPlus:
        case otMinus:
        case otEqual:
        case otNotEqual:
        case otGreater:
        case otLess:
        case otGreaterEqual:
        case otLessEqual:
        case otAnd:
        case otOr:
        case otNot:
        case otArgc:
        case otDup:
        case otModf:
          step.op = TOp::Operate;
          step.kind = rec.kind;
          break;
        default:
          if (!listMode || !IsGraphicKeyword(static_cast<TOFMLTokenTyp>(rec.kind))) throw TStopCompile{};
          step.op = TOp::Push;
          step.arg = b.Text(RecordText(rec));
      }
    } catch (const TStopCompile&) {
      step = TProgram::TStep{};
      step.op = TOp::Interpret;
      at = start;
      value = valueBefore;
      b.variables.resize(variables);
      b.constants.resize(constants);
      b.pool.resize(pool);
    }
    step.value = Index32(value);
    step.next = static_cast<std::uint32_t>(at);
    b.steps.push_back(step);
    if (step.op == TOp::End || step.op == TOp::Interpret) return;
  }
}

int TOFMLInterpreter::CompileVariable(TProgramBuild& b, std::size_t& at, std::size_t& value, int level) const {
  if (level > kMaxReferenceNesting) throw TStopCompile{};
  TProgram::TVariable v;
  const TOFMLTokenRecord& first = TakeRecord(FRecords, FRecordCount, at++, value);
  if (first.kind == otInteger) {
    v.argument = true;
    v.index = RecordValue(first).IntValue();
  } else if (first.kind == otOpenBrace) {
    const TOFMLTokenRecord& nameRec = TakeRecord(FRecords, FRecordCount, at++, value);
    if (!IsVariableNameToken(static_cast<TOFMLTokenTyp>(nameRec.kind))) throw TStopCompile{};
    const std::string name = DecodeVariableName(RecordText(nameRec));
    v.name = b.Text(name);
    v.slot = SlotFor(name);
    v.setsLayer = true;
    const TOFMLTokenRecord* current = &TakeRecord(FRecords, FRecordCount, at++, value);
    if (current->kind == otColon) {
      TakeRecord(FRecords, FRecordCount, at++, value);  // the "-" of ":-"
      current = &TakeRecord(FRecords, FRecordCount, at++, value);
    }
    if (current->kind == otDollar) {
      v.nested = static_cast<std::uint32_t>(CompileVariable(b, at, value, level + 1));
      v.defKind = otText;
      if (TakeRecord(FRecords, FRecordCount, at++, value).kind != otCloseBrace) throw TStopCompile{};
    } else if (current->kind == otCloseBrace) {
      v.def = v.name;
      v.defKind = otIdentifier;
    } else {
      if (value == kKeptToken1) throw TStopCompile{};  // the value of a token before the text
      v.def = b.Constant(RecordValue(FRecords[value]));
      v.defKind = current->kind;
      const TOFMLTokenRecord* next = &TakeRecord(FRecords, FRecordCount, at++, value);
      if (next->kind == otPlus) {
        TakeRecord(FRecords, FRecordCount, at++, value);  // the "$" of the addend
        v.addend = static_cast<std::uint32_t>(CompileVariable(b, at, value, level + 1));
        next = &TakeRecord(FRecords, FRecordCount, at++, value);
      }
      if (next->kind != otCloseBrace) throw TStopCompile{};
    }
  } else if (first.kind == otIdentifier) {
    const std::string name = DecodeVariableName(RecordText(first));
    v.name = b.Text(name);
    v.slot = SlotFor(name);
    v.def = v.name;
    v.defKind = otIdentifier;
  } else {
    v.name = b.Text({});
    v.def = b.Constant(TOCDValue());
  }
  v.value = Index32(value);
  b.variables.push_back(v);
  return static_cast<int>(b.variables.size() - 1);
}

void TOFMLInterpreter::Execute(const TProgram& p, bool listMode) {
  using TOp = TProgram::TOp;
  const TProgram::TStep* steps = p.Steps();
  for (std::uint32_t i = p.numberStepCount ? RunNumbers(p) : 0; i < p.stepCount; ++i) {
    const TProgram::TStep& step = steps[i];
    FToken1Index = step.value == kNoIndex ? kKeptToken1 : step.value;
    switch (step.op) {
      case TOp::Push: FStack->PushConstant(p, step.arg); break;
      case TOp::Operate: {
        const auto op = static_cast<TOFMLTokenTyp>(step.kind);
        // two numbers stay numbers without the general step
        if ((op == otMul || op == otDivide || op == otPlus || op == otMinus) && RealStep(*FStack, op)) break;
        Operate(op, listMode);
        break;
      }
      case TOp::BuildIn: {
        TOCDValue v;
        CallBuildIn(FFuncList[step.func], v);
        Push(std::move(v));
        break;
      }
      case TOp::Catalogue: {
        TOCDValue v;
        if (!CallCatalogueFunction(p.Text(step.arg), v))
          throw EOFMLInterpreterError("No Value for " + std::string(p.Text(step.arg)));
        Push(std::move(v));
        break;
      }
      case TOp::Variable: FStack->Push(ResolveCompiled(p, step.arg)); break;
      case TOp::Interpret:
        FTokenIndex = step.next;
        while (Step(listMode)) {
        }
        return;
      case TOp::End:
        FTokenIndex = step.next;
        TTyp1 = otEnd;
        return;
    }
  }
}

TOCDValue TOFMLInterpreter::ResolveCompiled(const TProgram& p, std::uint32_t variable) {
  const TProgram::TVariable& v = p.Variables()[variable];
  if (v.argument) {
    return (v.index >= 0 && v.index < TOFMLStack::Capacity) ? (*TempStack)[static_cast<std::size_t>(v.index)]
                                                           : TOCDValue();
  }
  static const std::string kNoName;
  const int slot = v.slot == kNoIndex ? -1 : static_cast<int>(v.slot);
  const std::string& name = slot < 0 ? kNoName : FVarSlots[static_cast<std::size_t>(slot)].name;
  if (v.setsLayer && FLayerName.empty()) FLayerName = name;
  const auto defKind = static_cast<TOFMLTokenTyp>(v.defKind);
  if (v.nested != kNoIndex) {
    const TOCDValue def = ResolveCompiled(p, v.nested);
    FToken1Index = v.value == kNoIndex ? kKeptToken1 : v.value;
    return ResolveVariable(name, def, defKind, TOCDValue(), slot);
  }
  if (v.addend == kNoIndex && !FIsMaterial && (defKind == otInteger || defKind == otText)) {
    // ResolveVariable of a default that is no call and of no addend
    FToken1Index = v.value == kNoIndex ? kKeptToken1 : v.value;
    TOCDValue value;
    if (FOnGetVarValue) AskVariable(name, slot, value);
    if (value.IsEmpty()) p.Assign(v.def, value);
    else NormalizeAsked(slot, value);
    return value;
  }
  TOCDValue addend;
  if (v.addend != kNoIndex) addend = ResolveCompiled(p, v.addend);
  FToken1Index = v.value == kNoIndex ? kKeptToken1 : v.value;
  return ResolveVariable(name, p.Value(v.def), defKind, addend, slot);
}

// --- Numbers off the stack
//
// The leading steps of a compiled text that push numbers, read variables
// and compute with +, -, *, / and the real built-ins run over plain
// numbers beside the shared stack, with every step of constant operands
// computed once when the text is compiled. The numbers go onto the stack
// where the first other step begins, before a step that would fail (which
// the general step then raises), when a variable gives no number, and
// whenever a host, a called function or a built-in reaches the stack.

namespace {

// +, -, * and / on two numbers as Operate computes them: integers stay
// integers (beyond 32 bits reals), anything else is real. False where
// Operate raises an error.
inline bool NumberOperate(TOFMLTokenTyp op, TOFMLNumber& l, const TOFMLNumber& r) {
  if (l.integer && r.integer && op != otDivide) {
    const auto a = static_cast<std::int64_t>(l.real);
    const auto b = static_cast<std::int64_t>(r.real);
    const std::int64_t x = op == otPlus ? a + b : op == otMinus ? a - b : a * b;
    l.real = static_cast<double>(x);
    l.integer = x >= INT32_MIN && x <= INT32_MAX;
    return true;
  }
  double x = 0;
  switch (op) {
    case otPlus: x = l.real + r.real; break;
    case otMinus: x = l.real - r.real; break;
    case otMul: x = l.real * r.real; break;
    default:
      if (r.real == 0.0) return false;
      x = l.real / r.real;
  }
  if (!std::isfinite(x)) return false;
  l = TOFMLNumber{x, false};
  return true;
}

// A value as the stack would hold it, when it is a number.
bool AsNumber(const TOCDValue& v, TOFMLNumber& n) {
  switch (v.Kind()) {
    case TOCDValueKind::Integer: n = TOFMLNumber{static_cast<double>(v.IntValue()), true}; return true;
    case TOCDValueKind::Boolean: n = TOFMLNumber{v.BoolValue() ? 1.0 : 0.0, true}; return true;
    case TOCDValueKind::Decimal: n = TOFMLNumber{v.DecimalValue(), false}; return true;
    default: return false;
  }
}

}  // namespace

void TOFMLInterpreter::CompileNumbers(TProgramBuild& b) const {
  using TOp = TProgram::TNumberStep::TOp;
  using TStepOp = TProgram::TOp;
  std::vector<TProgram::TNumberStep>& out = b.numberSteps;
  // the numbers of the last steps when they are constants, to compute
  // a step of them here
  const auto constantsAtEnd = [&](std::size_t n) {
    if (out.size() < n) return false;
    for (std::size_t k = out.size() - n; k < out.size(); ++k)
      if (out[k].op != TOp::Number) return false;
    return true;
  };
  // n constants and the step i of them become one number; the steps it
  // stands for take, one above the other, the slots they took
  const auto replaceByNumber = [&](std::size_t n, std::uint32_t i, const TOFMLNumber& value) {
    TProgram::TNumberStep folded;
    folded.op = TOp::Number;
    folded.step = n ? out[out.size() - n].step : i;
    int depth = 1;
    for (std::size_t k = 0; k < n; ++k)
      depth = std::max(depth, static_cast<int>(k) + out[out.size() - n + k].depth);
    folded.depth = static_cast<std::uint8_t>(std::min(depth, 255));  // beyond the stack either way
    out.resize(out.size() - n);
    folded.arg = static_cast<std::uint32_t>(b.numbers.size());
    b.numbers.push_back(value);
    out.push_back(folded);
  };
  std::uint32_t i = 0;
  for (; i < b.steps.size(); ++i) {
    const TProgram::TStep& step = b.steps[i];
    TProgram::TNumberStep n;
    n.step = i;
    if (step.op == TStepOp::Push) {
      const TProgram::TConstant& c = b.constants[step.arg];
      TOFMLNumber number;
      if (c.kind == TProgram::TConstant::TKind::Integer)
        number = TOFMLNumber{static_cast<double>(static_cast<std::int32_t>(c.integer)), true};
      else if (c.kind == TProgram::TConstant::TKind::Real)
        number = TOFMLNumber{c.real, false};
      else
        break;
      n.op = TOp::Number;
      n.arg = static_cast<std::uint32_t>(b.numbers.size());
      b.numbers.push_back(number);
    } else if (step.op == TStepOp::Variable) {
      n.op = TOp::Variable;
      n.arg = step.arg;
      n.value = step.value;
      // a name with a literal default, which no function is asked for
      const TProgram::TVariable& v = b.variables[step.arg];
      n.params = !v.argument && v.nested == kNoIndex && v.addend == kNoIndex &&
                 (v.defKind == otInteger || v.defKind == otText);
    } else if (step.op == TStepOp::Operate &&
               (step.kind == otPlus || step.kind == otMinus || step.kind == otMul || step.kind == otDivide)) {
      if (constantsAtEnd(2)) {
        TOFMLNumber l = b.numbers[out[out.size() - 2].arg];
        const TOFMLNumber r = b.numbers[out.back().arg];
        if (NumberOperate(step.kind, l, r)) {
          replaceByNumber(2, i, l);
          continue;
        }
      }
      n.op = TOp::Operate;
      n.kind = step.kind;
    } else if (step.op == TStepOp::BuildIn && FFuncList[step.func].Real) {
      const TBuildInFunction& f = FFuncList[step.func];
      const auto params = static_cast<std::size_t>(f.ParamCount);
      if (params > 4) break;
      if (constantsAtEnd(params)) {
        double args[4];
        for (std::size_t k = 0; k < params; ++k) args[k] = b.numbers[out[out.size() - 1 - k].arg].real;
        double r = 0;
        if (f.Real(args, r)) {
          replaceByNumber(params, i, TOFMLNumber{r, false});
          continue;
        }
      }
      n.op = TOp::Real;
      n.params = static_cast<std::uint8_t>(params);
      n.arg = step.func;
    } else {
      break;
    }
    out.push_back(n);
  }
  if (out.empty()) return;
  TProgram::TNumberStep resume;
  resume.op = TOp::Resume;
  resume.step = i;
  out.push_back(resume);
}

std::uint32_t TOFMLInterpreter::RunNumbers(const TProgram& p) {
  using TOp = TProgram::TNumberStep::TOp;
  TOFMLPendingNumbers pending;
  TOFMLNumber* values = pending.values;
  int& count = pending.count;
  // the numbers that fit above the stack's top
  const int room = TOFMLStack::Capacity - 1 - FStack->top;
  const TOFMLNumber* numbers = p.Numbers();
  FStack->pending = &pending;
  try {
    for (const TProgram::TNumberStep* s = p.NumberSteps();; ++s) {
      switch (s->op) {
        case TOp::Number:
          if (count + s->depth > room) break;
          values[count++] = numbers[s->arg];
          continue;
        case TOp::Operate:
          if (count < 2 || !NumberOperate(s->kind, values[count - 2], values[count - 1])) break;
          --count;
          continue;
        case TOp::Real: {
          const TBuildInFunction& f = FFuncList[s->arg];
          if (count < s->params || (s->params == 0 && count >= room)) break;
          double args[4];
          for (int k = 0; k < s->params; ++k) args[k] = values[count - 1 - k].real;
          double r = 0;
          if (!f.Real(args, r)) break;
          count -= s->params;
          values[count++] = TOFMLNumber{r, false};
          continue;
        }
        case TOp::Variable: {
          if (s->params && !FIsMaterial) {
            // ResolveCompiled of a plain reference, answered in place
            const TProgram::TVariable& var = p.Variables()[s->arg];
            FToken1Index = var.value == kNoIndex ? kKeptToken1 : var.value;
            const int slot = var.slot == kNoIndex ? -1 : static_cast<int>(var.slot);
            static const std::string kNoName;
            TVarSlot* bound = slot < 0 ? nullptr : &FVarSlots[static_cast<std::size_t>(slot)];
            const std::string& name = bound ? bound->name : kNoName;
            if (var.setsLayer && FLayerName.empty()) FLayerName = name;
            FAsked.Clear();
            if (FOnGetVarValue) {
              // AskVariable of a name whose handle is known
              if (bound && bound->stamp == FHandleStamp && bound->handle >= 0 && FOnGetVarValueAt)
                FOnGetVarValueAt(bound->handle, bound->name, FAsked);
              else
                AskVariable(name, slot, FAsked);
            }
            if (FAsked.IsEmpty()) {
              const TProgram::TConstant& def = p.Constants()[var.def];
              if (!pending.written && count < room && def.kind == TProgram::TConstant::TKind::Integer) {
                values[count++] = TOFMLNumber{static_cast<double>(static_cast<std::int32_t>(def.integer)), true};
                continue;
              }
              p.Assign(var.def, FAsked);
            } else if (FAsked.IsDecimal() && std::fabs(FAsked.DecimalValue()) < 1e15 &&
                       FAsked.DecimalValue() == std::trunc(FAsked.DecimalValue())) {
              // a whole real stays as it is (NormalizeAsked)
              if (!pending.written && count < room) {
                values[count++] = TOFMLNumber{FAsked.DecimalValue(), false};
                continue;
              }
            } else {
              NormalizeAsked(slot, FAsked);
            }
            if (!pending.written && count < room && AsNumber(FAsked, values[count])) {
              ++count;
              continue;
            }
            if (!pending.written) FStack->WritePending();
            FStack->Push(FAsked);
            return s->step + 1;
          }
          FToken1Index = s->value == kNoIndex ? kKeptToken1 : s->value;
          TOCDValue v = ResolveCompiled(p, s->arg);
          if (!pending.written && count < room && AsNumber(v, values[count])) {
            ++count;
            continue;
          }
          if (!pending.written) FStack->WritePending();
          FStack->Push(std::move(v));
          return s->step + 1;
        }
        case TOp::Resume: break;
      }
      if (!pending.written) FStack->WritePending();
      return s->step;
    }
  } catch (...) {
    if (!pending.written) FStack->WritePending();
    throw;
  }
}

// --- List evaluator

void TOFMLInterpreterPre::Run(std::vector<std::string>& valueList) {
  TOFMLStack::SetNesting(0);
  TOFMLInterpreter::Run();
  if (FSource.empty()) {
    valueList.clear();
    return;
  }
  // The strings of the last list are written over, keeping their buffers.
  std::size_t n = 0;
  while (FStack->top >= 0) {
    if (n == valueList.size()) valueList.emplace_back();
    const TOCDValue& top = FStack->slots[static_cast<std::size_t>(FStack->top)];
    if (top.IsText()) {
      AssignText(valueList[n++], Pop());
    } else {
      // a value without text is popped in place
      AssignText(valueList[n++], top);
      --FStack->top;
    }
  }
  valueList.resize(n);
}

void TOFMLInterpreterPre::Evaluate() { RunSteps(true); }

void TOFMLInterpreterPre::ClearStack() { ThreadStack().top = -1; }

void TOFMLInterpreterPre::ClearStackVariantNull() {
  for (auto& slot : ThreadStack().slots) slot = TOCDValue();
}

}  // namespace kelmoria::configurator

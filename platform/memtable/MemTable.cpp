/*
 * Keeps a table in memory with a cursor, an edit buffer, a log of changes, filters, sorting,
 * calculated fields and aggregates. Rows live in rows_ in table order; view_ holds pointers to the
 * visible ones in sorted order and is rebuilt lazily, so methods call rebuild before they read
 * pos_ or view_. Edit, Append and Insert fill buffer_, SetValue writes into it, and Post stores it
 * as a row and moves that row within the view. Row statuses record what changed since loading,
 * until ApplyChanges hands the changes to a writer and merges them, or CancelUpdates takes them
 * back. Listeners are told after changes, once at the end while controls are disabled.
 */
#include "MemTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Translation.h"

namespace kelmoria::memtable {

// Each row is allocated on its own and owned by rows_, so its address stays the same when rows_
// grows; view_, editRow_ and insertAt_ rely on that and must let go of a row before it is freed.
struct TRow {
  std::vector<TValue> cur;
  std::vector<TValue> orig;  // values before the first change (modified, deleted)
  // Tells whether orig is filled; it is set at the first change only, so later changes keep the
  // oldest values.
  bool hasOrig = false;
  TUpdateStatus status = TUpdateStatus::Unchanged;
  std::uint64_t order = 0;  // ascending with the row's place in the table
  // One slot per field, indexed by field number like cur, though just the calculated ones are
  // used. Mutable because a const read fills it on demand.
  mutable std::vector<TValue> calc;
  mutable bool calcValid = false;
};

namespace {

// Methods that return a reference hand this out when there is no row or no value.
const TValue kNull;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Room left between the orders of neighbouring rows, so that a row inserted
// between two rarely makes the table renumber.
constexpr std::uint64_t kOrderGap = std::uint64_t(1) << 16;

// Replaces the first occurrence only; a message with two placeholders is filled by nested calls,
// one for each.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
  auto p = s.find(what);
  if (p != std::string::npos) s.replace(p, what.size(), with);
  return s;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The cast
// is needed since toupper is undefined for negative char values, which UTF-8 bytes can be.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Counts the bytes that begin a character; continuation bytes have the form 10xxxxxx. "Größe" has
// 7 bytes and gives 5.
std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// to_chars writes the shortest text that reads back as the same double, with a point whatever the
// locale; 64 bytes are ample for that.
std::string NumberText(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// Null becomes the empty text, a date its plain number rather than a calendar date, and a blob its
// bytes unchanged.
std::string ValueAsString(const TValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return NumberText(d); }
    std::string operator()(Currency c) const { return c.ToString(); }
    std::string operator()(TDateTime d) const { return NumberText(d.Value()); }
    std::string operator()(const db::TBytes& b) const { return std::string(b.begin(), b.end()); }
  };
  return std::visit(V{}, v);
}

// Null counts as 0. Text may use a comma or a point as decimal sign and must be a number to its
// last character: "1,5" gives 1.5, while "1.234,5" turns into "1.234.5", stops at the second point
// and throws. Empty text throws too, so convert sorts it out beforehand for numeric fields.
double ValueAsFloat(const TValue& v) {
  struct V {
    double operator()(std::monostate) const { return 0; }
    double operator()(const std::string& s) const {
      double d = 0;
      std::string t = s;
      std::replace(t.begin(), t.end(), ',', '.');
      auto r = std::from_chars(t.data(), t.data() + t.size(), d);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw EMemTableError(Replace(_("\"%s\" ist kein gültiger Gleitkommawert."), "%s", s));
      return d;
    }
    double operator()(std::int32_t i) const { return i; }
    double operator()(std::int64_t i) const { return static_cast<double>(i); }
    double operator()(double d) const { return d; }
    double operator()(Currency c) const { return c.ToDouble(); }
    double operator()(TDateTime d) const { return d.Value(); }
    double operator()(const db::TBytes&) const { throw EMemTableError(_("Ein Blob ist keine Zahl.")); }
  };
  return std::visit(V{}, v);
}

// Text must be a whole number, so "2,5" throws, whereas a double or Currency is rounded, halves
// away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t ValueAsInteger(const TValue& v) {
  if (auto s = std::get_if<std::string>(&v)) {
    std::int64_t i = 0;
    auto r = std::from_chars(s->data(), s->data() + s->size(), i);
    if (r.ec != std::errc() || r.ptr != s->data() + s->size())
      throw EMemTableError(Replace(_("\"%s\" ist kein gültiger Integerwert."), "%s", *s));
    return i;
  }
  // Integers are returned directly, since a detour through double would lose digits beyond 53
  // bits.
  if (auto i = std::get_if<std::int32_t>(&v)) return *i;
  if (auto i = std::get_if<std::int64_t>(&v)) return *i;
  return std::llround(ValueAsFloat(v));
}

// Integers and Currency values are taken over without passing through double, so no binary
// rounding gets in.
Currency ValueAsCurrency(const TValue& v) {
  if (auto c = std::get_if<Currency>(&v)) return *c;
  if (auto s = std::get_if<std::string>(&v)) {
    std::string t = *s;
    std::replace(t.begin(), t.end(), ',', '.');
    return Currency::FromString(t);
  }
  // The raw value counts ten-thousandths, so 3 becomes 30000. Widening comes first because a
  // 32-bit product would overflow from 214749 on.
  if (auto i = std::get_if<std::int32_t>(&v)) return Currency::FromRaw(std::int64_t(*i) * 10000);
  if (auto i = std::get_if<std::int64_t>(&v)) return Currency::FromRaw(*i * 10000);
  if (std::holds_alternative<std::monostate>(v)) return Currency();
  return Currency::FromDouble(ValueAsFloat(v));
}

// Returns -1, 0 or 1 and serves sorting, Locate and the Min and Max aggregates. Null sorts before
// every value and equals only null, so it differs from 0. Two texts are compared byte by byte,
// which puts "Z" before "a".
int CompareValues(const TValue& a, const TValue& b) {
  const bool an = db::IsNull(a), bn = db::IsNull(b);
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (auto sa = std::get_if<std::string>(&a)) {
    if (auto sb = std::get_if<std::string>(&b)) return sa->compare(*sb) < 0 ? -1 : (*sa == *sb ? 0 : 1);
  }
  // Two amounts are compared as Currency, not as doubles, so that equal means exactly equal.
  if (auto ca = std::get_if<Currency>(&a)) {
    if (auto cb = std::get_if<Currency>(&b)) return *ca < *cb ? -1 : (*ca == *cb ? 0 : 1);
  }
  // As soon as one side is text or a blob, both are compared as text: the number 10 sorts before
  // the text "9".
  if (std::holds_alternative<db::TBytes>(a) || std::holds_alternative<db::TBytes>(b) ||
      std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
    const std::string x = ValueAsString(a), y = ValueAsString(b);
    return x < y ? -1 : (x == y ? 0 : 1);
  }
  const double x = ValueAsFloat(a), y = ValueAsFloat(b);
  return x < y ? -1 : (x == y ? 0 : 1);
}

// ---- TRowRef

const TValue& TRowRef::Value(std::size_t field) const {
  // A calculated field is worked out at its first read and kept in the row until calcValid is
  // reset; at() rejects a bad field number before either vector is indexed.
  if (table_->fields_.at(field).Calculated) {
    if (!row_->calcValid) table_->calc(*row_);
    return row_->calc[field];
  }
  return row_->cur[field];
}
const TValue& TRowRef::Value(const std::string& field) const { return Value(table_->FieldIndex(field)); }
// An inserted row has no old values, and an unchanged row answers with its current ones. A
// calculated field gives null, since its results are kept in calc and not in cur or orig.
const TValue& TRowRef::OldValue(const std::string& field) const {
  const std::size_t i = table_->FieldIndex(field);
  if (row_->status == TUpdateStatus::Inserted) return kNull;
  return row_->hasOrig ? row_->orig[i] : row_->cur[i];
}
std::string TRowRef::AsString(const std::string& field) const { return ValueAsString(Value(field)); }
bool TRowRef::IsNull(const std::string& field) const { return db::IsNull(Value(field)); }
TUpdateStatus TRowRef::Status() const { return row_->status; }

// ---- TMemTable

TMemTable::TMemTable() { ResetStatusFilter(); }
// Defaulted here because deleting the rows needs the full definition of TRow, which stands above.
TMemTable::~TMemTable() = default;

// Fields are fixed while the table is open: every row holds one value per field, and reads index
// cur by field number without a further check.
void TMemTable::AddField(TFieldDef def) {
  if (Active()) throw EMemTableError(_("Die Tabelle ist geöffnet; Felder können nicht hinzugefügt werden."));
  if (FindField(def.Name) >= 0) throw EMemTableError(Replace(_("Feld '%s' ist doppelt vorhanden."), "%s", def.Name));
  fields_.push_back(std::move(def));
}

// Aggregates and the index refer to fields by number, so they cannot outlive the field list.
void TMemTable::ClearFields() {
  Close();
  fields_.clear();
  aggregates_.clear();
  index_.clear();
}

int TMemTable::FindField(const std::string& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (SameName(fields_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// The throwing form of FindField, for callers that need the field to exist.
std::size_t TMemTable::FieldIndex(const std::string& name) const {
  const int i = FindField(name);
  if (i < 0) throw EMemTableError(Replace(_("Feld '%s' nicht gefunden."), "%s", name));
  return static_cast<std::size_t>(i);
}

// Also empties a table that is already open. The state must be Browse before First, which requires
// an open table and would otherwise try to post.
void TMemTable::CreateDataSet() {
  if (fields_.empty()) throw EMemTableError(_("Die Tabelle hat keine Felder."));
  rows_.clear();
  state_ = TState::Browse;
  invalidate();
  First();
  notify();
}

// Drops an unposted edit without posting it. The view still points at the freed rows, so it has to
// be invalidated before anything reads it.
void TMemTable::Close() {
  rows_.clear();
  buffer_.clear();
  editRow_ = nullptr;
  state_ = TState::Inactive;
  invalidate();
  pos_ = -1;
  eof_ = bof_ = true;
  notify();
}

// A pending edit is cancelled before the rows go, because editRow_ may point at one of them.
void TMemTable::EmptyDataSet() {
  needActive();
  if (state_ != TState::Browse) Cancel();
  rows_.clear();
  invalidate();
  First();
  notify();
}

void TMemTable::needActive() const {
  if (!Active()) throw EMemTableError(_("Die Tabelle ist nicht geöffnet."));
}

void TMemTable::needBrowse(const char* what) const {
  needActive();
  if (state_ != TState::Browse)
    throw EMemTableError(Replace(_("%s ist nur im Anzeigemodus möglich."), "%s", what));
}

// The status is tested first, so the predicate is not asked about rows whose status is hidden. The
// predicate counts only while filtered_ is on.
bool TMemTable::visible(const TRow& row) const {
  if (!statusFilter_.count(row.status)) return false;
  if (filtered_ && filter_ && !filter_(TRowRef(*this, row))) return false;
  return true;
}

// Nothing is recomputed here; the next read of the view or of an aggregate does it.
void TMemTable::invalidate() {
  viewValid_ = false;
  aggregatesValid_ = false;
}

// The order of the visible rows: the index fields, then the place in the
// table, so rows with equal keys keep the order in which they stand.
bool TMemTable::sortsBefore(const TRow* a, const TRow* b) const {
  // Descending reverses the comparison of its own field only; the tie-break by order stays
  // ascending. As orders are unique, no two rows are equal here, which lets a binary search land
  // on exactly the wanted row.
  for (const auto& [field, desc] : index_) {
    const int c = CompareValues(TRowRef(*this, *a).Value(field), TRowRef(*this, *b).Value(field));
    if (c != 0) return desc ? c > 0 : c < 0;
  }
  return a->order < b->order;
}

// Const because reads trigger it; the view is a cache. viewValid_ is set last, so an exception
// from the filter or a calculated key leaves the view marked as stale.
void TMemTable::rebuild() const {
  if (viewValid_) return;
  view_.clear();
  view_.reserve(rows_.size());
  for (const auto& r : rows_)
    if (visible(*r)) view_.push_back(r.get());
  if (index_.size() == 1) {
    // One key: sorted on copies of it lying side by side, not through the
    // rows scattered over the heap, the same order as sortsBefore.
    struct TKeyed {
      TValue Key;
      std::uint64_t Order;
      TRow* Row;
    };
    const auto [field, desc] = index_.front();
    std::vector<TKeyed> keyed;
    keyed.reserve(view_.size());
    // Reading the key may run OnCalcFields, which therefore happens here once per row and not
    // inside the comparisons.
    for (TRow* r : view_) keyed.push_back({TRowRef(*this, *r).Value(field), r->order, r});
    // The init capture is needed because desc is a structured binding, which a C++17 lambda cannot
    // capture by name.
    std::sort(keyed.begin(), keyed.end(), [desc = desc](const TKeyed& a, const TKeyed& b) {
      const int c = CompareValues(a.Key, b.Key);
      if (c != 0) return desc ? c > 0 : c < 0;
      return a.Order < b.Order;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) view_[i] = keyed[i].Row;
  } else if (!index_.empty()) {
    std::sort(view_.begin(), view_.end(), [this](const TRow* a, const TRow* b) { return sortsBefore(a, b); });
  }
  viewValid_ = true;
}

// Where a row stands in the (valid) view, judged by the values it was
// sorted with; kNone when it is not visible.
std::size_t TMemTable::viewPosition(const TRow* row) const {
  // The row under the cursor is answered without a search.
  if (pos_ >= 0 && pos_ < static_cast<int>(view_.size()) && view_[pos_] == row) return static_cast<std::size_t>(pos_);
  auto it = std::lower_bound(view_.begin(), view_.end(), row,
                             [this](const TRow* a, const TRow* b) { return sortsBefore(a, b); });
  // A row that is not in the view ends up here as well; the full scan then confirms its absence.
  if (it == view_.end() || *it != row) it = std::find(view_.begin(), view_.end(), row);  // keys of an unstable calc
  return it == view_.end() ? kNone : static_cast<std::size_t>(it - view_.begin());
}

// After one row changed (at `at` in the view, kNone: not in it): the row
// leaves, stays or takes its new place in the view, without sorting it
// anew. Returns the row's place, kNone when it is not visible.
std::size_t TMemTable::reposition(TRow* row, std::size_t at) {
  // The values of the row may have changed even if its place did not, so the aggregates are stale
  // in either case.
  aggregatesValid_ = false;
  try {
    const bool show = visible(*row);
    if (at != kNone) {
      // Comparing with the two neighbours is enough, as the rest of the view is still sorted. With
      // keys 10, 20, 30 a change of 20 to 25 stays at position 1; a change to 35 goes on to be
      // taken out and put in at position 2.
      if (show && (at == 0 || sortsBefore(view_[at - 1], row)) &&
          (at + 1 == view_.size() || sortsBefore(row, view_[at + 1])))
        return at;
      // The row has to be out before the search: left at its old place with new keys, it would
      // break the sorted order lower_bound depends on.
      view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (!show) return kNone;
    // A row that sorts after the last one is appended without a search, as when rows are added to
    // a table without an index.
    auto it = !view_.empty() && !sortsBefore(view_.back(), row)
                  ? std::lower_bound(view_.begin(), view_.end(), row,
                                     [this](const TRow* a, const TRow* b) { return sortsBefore(a, b); })
                  : view_.end();
    it = view_.insert(it, row);  // may move the view: its begin is taken after
    return static_cast<std::size_t>(it - view_.begin());
  } catch (...) {
    viewValid_ = false;  // a filter or calculated key that throws: built anew when next read
    throw;
  }
}

// Stores a new row before `before` (null: at the end), with an order
// between its neighbours'; renumbers every row when there is no room.
TRow* TMemTable::storeRow(std::unique_ptr<TRow> row, const TRow* before) {
  auto at = rows_.end();
  if (before) at = std::find_if(rows_.begin(), rows_.end(), [before](auto& p) { return p.get() == before; });
  // Kept as a number because the insertion below may invalidate the iterator.
  const auto k = static_cast<std::size_t>(at - rows_.begin());
  TRow* r = row.get();
  rows_.insert(at, std::move(row));
  // Before the first row the lower bound is 0, and orders start at kOrderGap, so there is room at
  // the front too.
  const std::uint64_t lo = k > 0 ? rows_[k - 1]->order : 0;
  if (k + 1 == rows_.size()) {
    r->order = lo + kOrderGap;
  } else if (const std::uint64_t hi = rows_[k + 1]->order; hi - lo >= 2) {
    // Takes the middle of the gap: between 65536 and 131072 the new order is 98304. Inserting at
    // the same spot again and again halves the gap, so 16 rows fit and the 17th makes the table
    // renumber.
    r->order = lo + (hi - lo) / 2;
  } else {
    // Renumbering follows the table order, so the rows keep their relation to each other and a
    // sorted view stays sorted.
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->order = (i + 1) * kOrderGap;
  }
  return r;
}

// Rebuilds the view first, so it can run the filter and OnCalcFields. Null means that the cursor
// stands on no row.
TRow* TMemTable::current() const {
  rebuild();
  if (pos_ < 0 || pos_ >= static_cast<int>(view_.size())) return nullptr;
  return view_[pos_];
}

// After a change of what is visible: keep the cursor on `keep` when it is still
// visible, else on the same position (clamped).
void TMemTable::fixCursor(TRow* keep) {
  invalidate();
  rebuild();
  // keep must still be a row of this table, because the search reads its values; callers that
  // remove rows pass null for a freed one.
  placeCursor(keep ? viewPosition(keep) : kNone);
}

// The cursor on the row at `at` of the valid view, or (kNone) on the same
// position, clamped.
void TMemTable::placeCursor(std::size_t at) {
  if (at != kNone) {
    pos_ = static_cast<int>(at);
    eof_ = bof_ = false;
    return;
  }
  if (view_.empty()) {
    pos_ = -1;
    eof_ = bof_ = true;
  } else {
    // When the row at position 4 of five is gone, the cursor moves to 3; when one in the middle is
    // gone, the number stays and the following row comes under the cursor.
    pos_ = std::clamp(pos_, 0, static_cast<int>(view_.size()) - 1);
    eof_ = bof_ = false;
  }
}

void TMemTable::notify() {
  if (disableCount_ > 0) {
    // However many changes follow while controls are off, they end in a single call when
    // EnableControls brings the count back to 0.
    pendingNotify_ = true;
    return;
  }
  // Listeners may add or remove listeners while they run, which would invalidate an iteration over
  // the list itself.
  auto copy = listeners_;
  for (auto& [owner, f] : copy) f();
}

void TMemTable::AddListener(void* owner, std::function<void()> listener) {
  listeners_.emplace_back(owner, std::move(listener));
}
// Takes out every entry registered under this owner.
void TMemTable::RemoveListener(void* owner) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [owner](auto& l) { return l.first == owner; }),
                   listeners_.end());
}
void TMemTable::DisableControls() { ++disableCount_; }
// Calls nest: after two DisableControls the first EnableControls changes nothing visible. A
// surplus call is ignored instead of making the count negative.
void TMemTable::EnableControls() {
  if (disableCount_ > 0 && --disableCount_ == 0 && pendingNotify_) {
    pendingNotify_ = false;
    notify();
  }
}

// Counts the visible rows, not those stored.
std::size_t TMemTable::RecordCount() const {
  if (!Active()) return 0;
  rebuild();
  return view_.size();
}

// Zero-based, and -1 when the cursor is on no row.
int TMemTable::RecNo() const {
  rebuild();
  return pos_;
}

bool TMemTable::MoveTo(std::size_t position) {
  needActive();
  // Posting comes before the position is checked, since it can move, add or hide a row; the
  // position refers to the view after that.
  if (state_ != TState::Browse) Post();
  rebuild();
  if (position >= view_.size()) return false;
  pos_ = static_cast<int>(position);
  eof_ = bof_ = false;
  notify();
  return true;
}

bool TMemTable::First() {
  needActive();
  if (state_ != TState::Browse) Post();
  rebuild();
  pos_ = view_.empty() ? -1 : 0;
  bof_ = true;
  // In an empty view both end flags are set at once, so a loop that tests either one does not
  // start.
  eof_ = view_.empty();
  notify();
  return !view_.empty();
}

bool TMemTable::Last() {
  needActive();
  if (state_ != TState::Browse) Post();
  rebuild();
  pos_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  notify();
  return !view_.empty();
}

bool TMemTable::Next() {
  needActive();
  if (state_ != TState::Browse) Post();
  rebuild();
  bof_ = false;
  // On the last row the cursor stays where it is and only eof_ is set, without a notification. A
  // loop that runs until eof_ thus still sees the last row once.
  if (pos_ + 1 >= static_cast<int>(view_.size())) {
    eof_ = true;
    return false;
  }
  ++pos_;
  eof_ = false;
  notify();
  return true;
}

bool TMemTable::Prior() {
  needActive();
  if (state_ != TState::Browse) Post();
  rebuild();
  eof_ = false;
  // Mirrors Next: the cursor stays on the first row and bof_ marks the failed step.
  if (pos_ <= 0) {
    bof_ = true;
    return false;
  }
  --pos_;
  bof_ = false;
  notify();
  return true;
}

// Searches the visible rows from the top and stops at the first match; without one the cursor
// stays where it was.
bool TMemTable::Locate(const std::string& field, const TValue& value) {
  needActive();
  if (state_ != TState::Browse) Post();
  const std::size_t f = FieldIndex(field);
  // The wanted value is brought to the field's type first, so the text "12" finds the integer 12,
  // and empty text finds a null in a string field.
  const TValue want = convert(f, value);
  rebuild();
  for (std::size_t i = 0; i < view_.size(); ++i) {
    if (CompareValues(TRowRef(*this, *view_[i]).Value(f), want) == 0) {
      pos_ = static_cast<int>(i);
      eof_ = bof_ = false;
      notify();
      return true;
    }
  }
  return false;
}

// Reads a row without moving the cursor; a position beyond the view throws std::out_of_range.
TRowRef TMemTable::RowAt(std::size_t position) const {
  rebuild();
  return TRowRef(*this, *view_.at(position));
}

// Chooses whose values the table shows: the row being calculated, else the edit buffer, else the
// row under the cursor. This is how an OnCalcFields handler reads its row through the ordinary
// accessors. An empty vector stands for no row.
const std::vector<TValue>& TMemTable::readValues() const {
  if (calcRow_) return calcRow_->cur;
  if (state_ == TState::Edit || state_ == TState::Insert) return buffer_;
  TRow* r = current();
  if (!r) {
    static const std::vector<TValue> none;
    return none;
  }
  return r->cur;
}

void TMemTable::calc(const TRow& row) const {
  row.calc.assign(fields_.size(), TValue{});
  // Set before the handler runs, so that reading a calculated field of the same row inside it
  // returns what is there so far instead of starting the calculation again.
  row.calcValid = true;
  if (!OnCalcFields) return;
  // Calculations can nest, when a handler reads a calculated field of another row, so the outer
  // row and target are put back afterwards, also after an exception.
  const TRow* savedRow = calcRow_;
  auto* savedTarget = calcTarget_;
  calcRow_ = &row;
  calcTarget_ = &row.calc;
  try {
    OnCalcFields(const_cast<TMemTable&>(*this));
  } catch (...) {
    calcRow_ = savedRow;
    calcTarget_ = savedTarget;
    throw;
  }
  calcRow_ = savedRow;
  calcTarget_ = savedTarget;
}

const TValue& TMemTable::Value(std::size_t field) const {
  if (field >= fields_.size()) throw EMemTableError(_("Feldnummer außerhalb des Bereichs."));
  if (fields_[field].Calculated) {
    // While a handler runs, it sees the calculated values it has already set.
    if (calcTarget_) return (*calcTarget_)[field];
    // Calculated values belong to stored rows, so during an edit they read as null until the row
    // is posted.
    if (state_ == TState::Edit || state_ == TState::Insert) return kNull;
    TRow* r = current();
    if (!r) return kNull;
    return TRowRef(*this, *r).Value(field);
  }
  const auto& v = readValues();
  return v.empty() ? kNull : v[field];
}

const TValue& TMemTable::Value(const std::string& field) const { return Value(FieldIndex(field)); }

const TValue& TMemTable::OldValue(const std::string& field) const {
  const std::size_t f = FieldIndex(field);
  if (state_ == TState::Insert) return kNull;
  // During an edit the old values come from the row being edited, not from the buffer.
  TRow* r = state_ == TState::Edit ? editRow_ : current();
  if (!r) return kNull;
  return TRowRef(*this, *r).OldValue(fields_[f].Name);
}

std::string TMemTable::AsString(const std::string& field) const { return ValueAsString(Value(field)); }
double TMemTable::AsFloat(const std::string& field) const { return ValueAsFloat(Value(field)); }
std::int64_t TMemTable::AsInteger(const std::string& field) const { return ValueAsInteger(Value(field)); }
Currency TMemTable::AsCurrency(const std::string& field) const { return ValueAsCurrency(Value(field)); }
bool TMemTable::IsNull(const std::string& field) const { return db::IsNull(Value(field)); }

TUpdateStatus TMemTable::UpdateStatus() const {
  if (state_ == TState::Insert) return TUpdateStatus::Inserted;
  TRow* r = state_ == TState::Edit ? editRow_ : current();
  // Without a row the answer is Unchanged.
  return r ? r->status : TUpdateStatus::Unchanged;
}

// Brings a value to the type of its field, so that stored values of one field share a type or are
// null; the sums in AggregateValue and the typed comparisons build on it.
TValue TMemTable::convert(std::size_t field, TValue value) const {
  const TFieldDef& def = fields_[field];
  if (db::IsNull(value)) return value;
  switch (def.Kind) {
    case TFieldKind::String: {
      std::string s = ValueAsString(value);
      // Empty text is stored as null, so a required field also rejects it.
      if (s.empty()) return TValue{};
      // Size counts characters, not bytes: "Größe" fits a field of size 5. A size of 0 means no
      // limit.
      if (def.Size > 0 && Utf8Length(s) > static_cast<std::size_t>(def.Size))
        throw EMemTableError(Replace(Replace(_("Der Text für das Feld '%s' ist länger als %d Zeichen."), "%s", def.Name),
                                     "%d", std::to_string(def.Size)));
      return s;
    }
    case TFieldKind::Integer: {
      if (auto s = std::get_if<std::string>(&value); s && s->empty()) return TValue{};
      return static_cast<std::int32_t>(ValueAsInteger(value));
    }
    case TFieldKind::Float: {
      if (auto s = std::get_if<std::string>(&value); s && s->empty()) return TValue{};
      return ValueAsFloat(value);
    }
    case TFieldKind::Currency: {
      if (auto s = std::get_if<std::string>(&value); s && s->empty()) return TValue{};
      return ValueAsCurrency(value);
    }
    case TFieldKind::Date:
      if (auto d = std::get_if<TDateTime>(&value)) return *d;
      // Anything that is not a date already is read as the number of the date, the one
      // ValueAsFloat gives back.
      return TDateTime(ValueAsFloat(value));
    case TFieldKind::Blob:
      if (auto b = std::get_if<db::TBytes>(&value)) return b->empty() ? TValue{} : value;
      {
        std::string s = ValueAsString(value);
        if (s.empty()) return TValue{};
        return db::TBytes(s.begin(), s.end());
      }
  }
  return value;
}

void TMemTable::SetValue(std::size_t field, TValue value) {
  if (field >= fields_.size()) throw EMemTableError(_("Feldnummer außerhalb des Bereichs."));
  if (fields_[field].Calculated) {
    // A calculated field can be written only from inside OnCalcFields, where calcTarget_ points at
    // the row's results.
    if (!calcTarget_) throw EMemTableError(Replace(_("Feld '%s' ist ein berechnetes Feld."), "%s", fields_[field].Name));
    (*calcTarget_)[field] = convert(field, std::move(value));
    return;
  }
  if (state_ != TState::Edit && state_ != TState::Insert)
    throw EMemTableError(_("Datensatz ist nicht im Bearbeitungs- oder Einfügemodus."));
  // Only the buffer changes; the stored row keeps its values until Post. If the conversion throws,
  // the buffer keeps its old value.
  buffer_[field] = convert(field, std::move(value));
}

void TMemTable::SetValue(const std::string& field, TValue value) { SetValue(FieldIndex(field), std::move(value)); }

void TMemTable::Edit() {
  needActive();
  if (state_ == TState::Edit || state_ == TState::Insert) return;
  TRow* r = current();
  // With no row to edit, a new one is started instead.
  if (!r) {
    Append();
    return;
  }
  editRow_ = r;
  // Works on a copy, so Cancel merely has to drop it.
  buffer_ = r->cur;
  state_ = TState::Edit;
  notify();
}

void TMemTable::Append() {
  needActive();
  if (state_ != TState::Browse) Post();
  buffer_.assign(fields_.size(), TValue{});
  insertAt_ = nullptr;
  editRow_ = nullptr;
  state_ = TState::Insert;
  try {
    // Runs in the Insert state so that the handler can set default values; if it throws, the new
    // record is abandoned.
    if (OnNewRecord) OnNewRecord(*this);
  } catch (...) {
    Cancel();
    throw;
  }
  notify();
}

void TMemTable::Insert() {
  needActive();
  if (state_ != TState::Browse) Post();
  // Read after the pending edit is posted, which can move the cursor.
  TRow* before = current();
  Append();
  // Must follow Append, which resets insertAt_. Null, with no current row, means the end. It
  // settles the place in the table; with an index the keys decide where the row shows.
  insertAt_ = before;
}

void TMemTable::Post() {
  needActive();
  if (state_ == TState::Browse) return;
  // The handler may still change the buffer, so the required fields are checked after it. If
  // either throws, nothing is stored and the edit stays open.
  if (BeforePost) BeforePost(*this);
  CheckRequiredFields();
  // One posted row moves in the view; the view is not built anew.
  rebuild();
  TRow* row = nullptr;
  std::size_t at = kNone;
  if (state_ == TState::Insert) {
    auto r = std::make_unique<TRow>();
    r->cur = std::move(buffer_);
    r->status = TUpdateStatus::Inserted;
    row = storeRow(std::move(r), insertAt_);
  } else {
    row = editRow_;
    at = viewPosition(row);  // found by the values before the change
    // Posting without a real change leaves the status as it was, so the row does not enter the
    // change log.
    if (row->cur != buffer_) {
      // Only the first change saves the old values: a row loaded with 5 and posted with 7 and then
      // 9 keeps 5 in orig. An inserted row stays Inserted.
      if (row->status == TUpdateStatus::Unchanged) {
        row->orig = row->cur;
        row->hasOrig = true;
        row->status = TUpdateStatus::Modified;
      }
      row->cur = std::move(buffer_);
    }
  }
  // Must come before reposition, which may read calculated fields as sort keys or in the filter.
  row->calcValid = false;
  buffer_.clear();
  editRow_ = nullptr;
  insertAt_ = nullptr;
  // The edit is closed before reposition: should a filter or calculation throw there, the row is
  // already stored and no edit is left half open.
  state_ = TState::Browse;
  // The cursor follows the posted row; if the filter hides it, the cursor keeps its position.
  placeCursor(reposition(row, at));
  if (AfterPost) AfterPost(*this);
  notify();
}

void TMemTable::CheckRequiredFields() const {
  if (state_ != TState::Edit && state_ != TState::Insert) return;
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].Required && !fields_[i].Calculated && db::IsNull(buffer_[i]))
      throw EMemTableError(Replace(_("Feld '%s' muss einen Wert haben."), "%s", fields_[i].Name));
}

// Does nothing outside an edit. The stored row was not touched, so dropping the buffer undoes
// everything.
void TMemTable::Cancel() {
  if (state_ != TState::Edit && state_ != TState::Insert) return;
  buffer_.clear();
  editRow_ = nullptr;
  insertAt_ = nullptr;
  state_ = TState::Browse;
  placeCursor(current() ? static_cast<std::size_t>(pos_) : kNone);  // no row changed
  notify();
}

// Frees the row; the caller must see to it that the view no longer uses the pointer.
void TMemTable::removeRow(TRow* row) {
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [row](auto& p) { return p.get() == row; }), rows_.end());
}

void TMemTable::Delete() {
  needActive();
  // A record not yet posted has no row to delete, so dropping the buffer is enough.
  if (state_ == TState::Insert) {
    Cancel();
    return;
  }
  if (state_ == TState::Edit) Cancel();
  TRow* r = current();
  if (!r) throw EMemTableError(_("Keine Daten zum Löschen vorhanden."));
  const auto at = static_cast<std::size_t>(pos_);
  // A row added since the last merge vanishes altogether, as there is nothing to report about it
  // later. It leaves the view before it is freed.
  if (r->status == TUpdateStatus::Inserted) {
    view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(at));
    aggregatesValid_ = false;
    removeRow(r);
  } else {
    // A row modified earlier keeps the values from before that first change.
    if (!r->hasOrig) {
      r->orig = r->cur;
      r->hasOrig = true;
    }
    r->status = TUpdateStatus::Deleted;
    reposition(r, at);  // stays where the status filter shows deleted rows
  }
  // The position stays, so the next row comes under the cursor, or the last one if the end was
  // deleted.
  placeCursor(kNone);
  notify();
}

// Loaded rows stay Unchanged and bypass the events and the check of required fields. The values go
// to the fields in order, skipping calculated ones: with A, calculated B and C, the values 1 and 2
// land in A and C. Missing values stay null, surplus ones are ignored.
void TMemTable::AppendLoaded(const std::vector<TValue>& values) {
  needActive();
  auto r = std::make_unique<TRow>();
  r->cur.assign(fields_.size(), TValue{});
  std::size_t v = 0;
  for (std::size_t i = 0; i < fields_.size() && v < values.size(); ++i) {
    if (fields_[i].Calculated) continue;
    r->cur[i] = convert(i, values[v++]);
  }
  TRow* row = storeRow(std::move(r), nullptr);
  // While the controls are off (a load) the view is sorted once when next
  // read; otherwise the row takes its place in it.
  if (viewValid_ && !ControlsDisabled())
    reposition(row, kNone);
  else
    invalidate();
  // The cursor is not moved: after loading into an empty table it stands on no row until First or
  // another move.
  notify();
}

int TMemTable::ChangeCount() const {
  int n = 0;
  // Goes through all stored rows, so deleted and filtered ones count as well.
  for (const auto& r : rows_)
    if (r->status != TUpdateStatus::Unchanged) ++n;
  return n;
}

// Takes the present state as the new base: deleted rows are freed, all others become Unchanged and
// lose their old values.
void TMemTable::MergeChangeLog() {
  needActive();
  TRow* keep = current();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [&](auto& r) {
                               if (r->status == TUpdateStatus::Deleted) {
                                 // fixCursor reads the row it is to keep, so a pointer to a freed
                                 // one must be cleared.
                                 if (r.get() == keep) keep = nullptr;
                                 return true;
                               }
                               return false;
                             }),
              rows_.end());
  for (auto& r : rows_) {
    r->status = TUpdateStatus::Unchanged;
    r->hasOrig = false;
    r->orig.clear();
  }
  fixCursor(keep);
  notify();
}

void TMemTable::CancelUpdates() {
  needActive();
  if (state_ != TState::Browse) Cancel();
  TRow* keep = current();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [&](auto& r) {
                               // Rows added since the last merge have no earlier state to return
                               // to and are removed.
                               if (r->status == TUpdateStatus::Inserted) {
                                 if (r.get() == keep) keep = nullptr;
                                 return true;
                               }
                               return false;
                             }),
              rows_.end());
  for (auto& r : rows_) {
    // Modified and deleted rows alike get their saved values back; deleted ones show again through
    // the reset status.
    if (r->hasOrig) r->cur = std::move(r->orig);
    r->orig.clear();
    r->hasOrig = false;
    r->status = TUpdateStatus::Unchanged;
    r->calcValid = false;
  }
  fixCursor(keep);
  notify();
}

void TMemTable::RevertRecord() {
  needActive();
  if (state_ != TState::Browse) Cancel();
  TRow* r = current();
  // A deleted row can be reverted only while the status filter shows it, since the cursor has to
  // stand on it.
  if (!r || r->status == TUpdateStatus::Unchanged) return;
  if (r->status == TUpdateStatus::Inserted) {
    removeRow(r);
    fixCursor(nullptr);
  } else {
    if (r->hasOrig) r->cur = std::move(r->orig);
    r->orig.clear();
    r->hasOrig = false;
    r->status = TUpdateStatus::Unchanged;
    r->calcValid = false;
    fixCursor(r);
  }
  notify();
}

void TMemTable::SetStatusFilter(std::set<TUpdateStatus> statuses) {
  // Checked for an open table because the constructor comes through here while it is still closed.
  if (Active() && state_ != TState::Browse) Post();
  TRow* keep = Active() ? current() : nullptr;
  statusFilter_ = std::move(statuses);
  fixCursor(keep);
  notify();
}

void TMemTable::ResetStatusFilter() {
  // Deleted rows are hidden by default but stay in rows_ for ApplyChanges.
  SetStatusFilter({TUpdateStatus::Unchanged, TUpdateStatus::Modified, TUpdateStatus::Inserted});
}

// The predicate takes effect only once SetFiltered turns filtering on. Setting it anew also has
// every row tested again.
void TMemTable::SetFilter(std::function<bool(const TRowRef&)> predicate) {
  if (Active() && state_ != TState::Browse) Post();
  TRow* keep = Active() ? current() : nullptr;
  filter_ = std::move(predicate);
  fixCursor(keep);
  notify();
}

void TMemTable::SetFiltered(bool on) {
  if (filtered_ == on) return;
  if (Active() && state_ != TState::Browse) Post();
  TRow* keep = Active() ? current() : nullptr;
  filtered_ = on;
  fixCursor(keep);
  notify();
}

void TMemTable::SetIndex(std::vector<TIndexField> fields) {
  std::vector<std::pair<std::size_t, bool>> index;
  // Names are resolved into a local list first, so an unknown one throws and leaves the old
  // sorting in place. An empty list restores the table order.
  for (const auto& f : fields) index.emplace_back(FieldIndex(f.Name), f.Descending);
  TRow* keep = Active() ? current() : nullptr;
  index_ = std::move(index);
  fixCursor(keep);
  notify();
}

// The returned number is what AggregateValue expects; it holds until ClearFields.
int TMemTable::AddAggregate(TAggregateKind kind, const std::string& field) {
  aggregates_.push_back({kind, FieldIndex(field)});
  aggregatesValid_ = false;
  return static_cast<int>(aggregates_.size()) - 1;
}

// Computes all aggregates in one go over the visible rows and keeps them until the data or the
// view changes. Nulls are skipped: with values 4, null and 6, Sum is 10 and Count is 2. Without
// any value Count is 0 and the others are null.
TValue TMemTable::AggregateValue(int aggregate) const {
  if (!aggregatesValid_) {
    rebuild();
    aggregateValues_.assign(aggregates_.size(), TValue{});
    for (std::size_t a = 0; a < aggregates_.size(); ++a) {
      const auto& ag = aggregates_[a];
      const TFieldKind kind = fields_[ag.Field].Kind;
      TValue result;
      std::int32_t count = 0;
      for (const TRow* r : view_) {
        const TValue& v = TRowRef(*this, *r).Value(ag.Field);
        if (db::IsNull(v)) continue;
        ++count;
        switch (ag.Kind) {
          case TAggregateKind::Sum:
            // The result keeps one type throughout the loop, which std::get depends on: Currency
            // stays exact, integers add up in 64 bits so that large sums of 32-bit values fit, the
            // rest is summed as double.
            if (kind == TFieldKind::Currency)
              result = (db::IsNull(result) ? Currency() : std::get<Currency>(result)) + ValueAsCurrency(v);
            else if (kind == TFieldKind::Integer)
              result = (db::IsNull(result) ? std::int64_t(0) : std::get<std::int64_t>(result)) + ValueAsInteger(v);
            else
              result = (db::IsNull(result) ? 0.0 : std::get<double>(result)) + ValueAsFloat(v);
            break;
          case TAggregateKind::Min:
            if (db::IsNull(result) || CompareValues(v, result) < 0) result = v;
            break;
          case TAggregateKind::Max:
            if (db::IsNull(result) || CompareValues(v, result) > 0) result = v;
            break;
          case TAggregateKind::Count:
            break;
        }
      }
      if (ag.Kind == TAggregateKind::Count) result = count;
      aggregateValues_[a] = result;
    }
    aggregatesValid_ = true;
  }
  // A number that AddAggregate did not return throws std::out_of_range.
  return aggregateValues_.at(aggregate);
}

void TMemTable::ApplyChanges(const std::vector<TUpdateStatus>& order,
                             const std::function<void(const TRowRef&)>& write) {
  needActive();
  if (state_ != TState::Browse) Post();
  std::vector<const TRow*> changed;
  // Collected from rows_ and not from the view, so deleted and filtered rows are included, in
  // table order.
  for (const auto& r : rows_)
    if (r->status != TUpdateStatus::Unchanged) changed.push_back(r.get());
  if (!order.empty()) {
    std::vector<const TRow*> sorted;
    // Groups the rows by status in the given sequence and keeps the table order within each group;
    // with Deleted before Inserted, a key is freed before a new row takes it again.
    for (TUpdateStatus s : order)
      for (const TRow* r : changed)
        if (r->status == s) sorted.push_back(r);
    changed = std::move(sorted);
  }
  // If write throws, the merge is not reached and every change stays marked, also those already
  // written. The rows must not be removed from inside write, as the list holds plain pointers to
  // them.
  for (const TRow* r : changed) write(TRowRef(*this, *r));
  MergeChangeLog();
}

}  // namespace kelmoria::memtable

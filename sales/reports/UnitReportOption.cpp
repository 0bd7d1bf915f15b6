/*
 * Copies the lines of a document from a report pipeline into an in-memory table and, when asked,
 * folds repeated articles into a row that is already there. FillLines drives the work: it resets
 * the target, walks the source once and merges, appends or drops each line. The subclasses settle
 * which further kinds are kept, when two articles are equal and which columns are summed. Filling
 * and comparing depend on each other, because FillRow stores some values in changed form and the
 * comparisons have to allow for it.
 */
#include "UnitReportOption.h"

#include <algorithm>

namespace kelmoria {

namespace {

// Null, empty text and an empty blob all count as empty. A number never does, so Same treats 0 and
// a missing price as different.
bool IsEmpty(const db::TValue& v) {
  if (db::IsNull(v)) return true;
  if (const auto* s = std::get_if<std::string>(&v)) return s->empty();
  if (const auto* b = std::get_if<db::TBytes>(&v)) return b->empty();
  return false;
}

bool IsNumber(const db::TValue& v) {
  return std::holds_alternative<Currency>(v) || std::holds_alternative<double>(v) ||
         std::holds_alternative<std::int32_t>(v) || std::holds_alternative<std::int64_t>(v);
}

// Two empty values count as equal; numbers by their amount, the rest by text.
bool Same(const db::TValue& a, const db::TValue& b) {
  if (IsEmpty(a) || IsEmpty(b)) return IsEmpty(a) && IsEmpty(b);
  // Mixed numeric types meet as Currency, so an integer 5 equals a double 5.0. A number against
  // text falls through to the text comparison.
  if (IsNumber(a) && IsNumber(b)) return ValueCurrency(a) == ValueCurrency(b);
  return ValueText(a) == ValueText(b);
}

// A field the table lacks reads as null; the static value gives the returned reference something
// lasting to point to. The row must be below RowCount().
const db::TValue& Cell(const TClientDataSet& t, std::size_t row, const std::string& field) {
  static const db::TValue none;
  const int i = t.FieldIndex(field);
  return i < 0 ? none : t.Rows()[row][static_cast<std::size_t>(i)];
}

db::TValue* CellPtr(TClientDataSet& t, std::size_t row, const std::string& field) {
  const int i = t.FieldIndex(field);
  return i < 0 ? nullptr : &t.Rows()[row][static_cast<std::size_t>(i)];
}

// The flag rule: equal, or the target's empty (a stored "N") and the source's "N".
bool SameFlag(const db::TValue& source, const db::TValue& target) {
  return Same(source, target) || (IsEmpty(target) && ValueText(source) == "N");
}

// A null pointer stands for a missing field and changes nothing. With whole set, both summands
// become integers before they are added and the cell ends up as an int32. Null counts as 0 either
// way.
void AddTo(db::TValue* cell, const db::TValue& add, bool whole) {
  if (!cell) return;
  if (whole) {
    *cell = static_cast<std::int32_t>(ValueInt(*cell) + ValueInt(add));
  } else {
    *cell = ValueCurrency(*cell) + ValueCurrency(add);
  }
}

}  // namespace

std::string ValueText(const db::TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* c = std::get_if<Currency>(&v)) return c->ToString();
  // Doubles go through Currency so that their text has the same form as that of a Currency with
  // the same amount.
  if (const auto* d = std::get_if<double>(&v)) return Currency::FromDouble(*d).ToString();
  if (const auto* b = std::get_if<db::TBytes>(&v)) return std::string(b->begin(), b->end());
  return {};
}

int ValueInt(const db::TValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<int>(*i);
  // Only Currency and double get this far, since both integer types have returned above. Raw()
  // counts in units of 1/Scale, so the value is rounded to whole units first and the division then
  // leaves no remainder.
  if (IsNumber(v)) return static_cast<int>(ValueCurrency(v).RoundTo(0).Raw() / Currency::Scale);
  if (const auto* s = std::get_if<std::string>(&v)) {
    try {
      // stoi stops at the first character that is not part of the number, so "12 x" gives 12. Text
      // that does not start with a number, or one out of range, throws and yields 0.
      return std::stoi(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

Currency ValueCurrency(const db::TValue& v) {
  if (const auto* c = std::get_if<Currency>(&v)) return *c;
  if (const auto* d = std::get_if<double>(&v)) return Currency::FromDouble(*d);
  if (const auto* i = std::get_if<std::int32_t>(&v)) return Currency(*i);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Currency(*i);
  if (const auto* s = std::get_if<std::string>(&v)) {
    try {
      return Currency::FromString(*s);
    } catch (const std::exception&) {
      return {};
    }
  }
  return {};
}

void TClientDataSet::SetFields(std::vector<std::string> fields) {
  fields_ = std::move(fields);
  // Cells are found by field position, so rows laid out for the old field list cannot stay.
  Clear();
}

int TClientDataSet::FieldIndex(const std::string& field) const {
  auto it = std::find(fields_.begin(), fields_.end(), field);
  return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

void TCustomReportOption::CopyStructure(const report::TReportPipeline& source, TClientDataSet& target) {
  target.SetFields(source.FieldNames());
}

bool TCustomReportOption::TakesKind(int kind) const {
  switch (kind) {
    case vzArtikel:
      return true;
    case vzMemo:
      return FMemos;
    case vzTitel:
      return FTitelzeilen;
    // Subtotals and unknown kinds end here; TReportOption admits subtotals in its override before
    // asking this method.
    default:
      return false;
  }
}

void TCustomReportOption::FillRow(const report::TReportPipeline& source, const TClientDataSet& target,
                                  std::vector<db::TValue>& row) const {
  const auto& fields = target.FieldNames();
  row.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    db::TValue v = source.Value(f);
    if (f == "Bild" && !FArtikelbilder) {
      v = {};
    } else if ((f == "Alternativ" || f == "Optional" || f == "Sonderanfertigung") && ValueText(v) == "N") {
      // The "N" is stored as empty text, so a later line's "N" meets an empty cell. SameFlag and
      // the purchase comparison accept that pair; without this allowance equal lines would not
      // merge.
      v = std::string();
    }
    row[i] = std::move(v);
  }
}

void TCustomReportOption::AppendLine(const report::TReportPipeline& source, TClientDataSet& target,
                                     std::size_t& current) const {
  // A null or unreadable kind becomes 0 in ValueInt, which is vzArtikel, so such a line is kept as
  // an article. A dropped line leaves current unchanged.
  if (!TakesKind(ValueInt(source.Value("Vorgangszeilentyp")))) return;
  std::vector<db::TValue> row;
  FillRow(source, target, row);
  target.AddRow(std::move(row));
  current = target.RowCount() - 1;
}

// Searches the rows from "from" up to but not including "to". The first equal article absorbs the
// line and becomes current; false tells FillLines to append the line instead.
bool TCustomReportOption::MergeInto(const report::TReportPipeline& source, TClientDataSet& target, std::size_t from,
                                    std::size_t to, std::size_t& current) const {
  for (std::size_t r = from; r < to; ++r) {
    if (ValueInt(Cell(target, r, "Vorgangszeilentyp")) != vzArtikel) continue;
    if (IsSameArticle(source, target, r)) {
      MergeLine(source, target, r);
      current = r;
      return true;
    }
  }
  return false;
}

void TCustomReportOption::FillLines(report::TReportPipeline& source, TClientDataSet& target) {
  CopyStructure(source, target);
  std::size_t current = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    const bool artikel = ValueInt(source.Value("Vorgangszeilentyp")) == vzArtikel;
    const std::size_t n = target.RowCount();
    if (artikel && FZusammenfassen == 1) {
      if (MergeInto(source, target, 0, n, current)) continue;
    } else if (artikel && FZusammenfassen == 2 && n > 0) {
      auto isTitle = [&](std::size_t r) { return ValueInt(Cell(target, r, "Vorgangszeilentyp")) == vzTitel; };
      // Finds the title group around the current row. With the rows title, article, article and
      // current 2, from walks back to 0, steps past the title to 1, and to stops at 3. Rows ahead
      // of the first title form a group of their own. If the current row is a title at the end,
      // the range is empty and the article is appended.
      std::size_t from = std::min(current, n - 1);
      while (from > 0 && !isTitle(from)) --from;
      if (isTitle(from)) ++from;
      std::size_t to = from;
      while (to < n && !isTitle(to)) ++to;
      if (MergeInto(source, target, from, to, current)) continue;
    }
    AppendLine(source, target, current);
  }
  target.First();
}

// ---- customer documents

bool TReportOption::TakesKind(int kind) const {
  return kind == vzZwischensumme ? FZwischensummen : TCustomReportOption::TakesKind(kind);
}

void TReportOption::FillRow(const report::TReportPipeline& source, const TClientDataSet& target,
                            std::vector<db::TValue>& row) const {
  TCustomReportOption::FillRow(source, target, row);
  const int nr = target.FieldIndex("Artikelnummer");
  // Must follow the base call, which fills the row. A line without its own number shows the
  // manufacturer's number in its place.
  if (nr >= 0 && IsEmpty(row[static_cast<std::size_t>(nr)]))
    row[static_cast<std::size_t>(nr)] = source.Value("Artikelnummer Hersteller");
}

bool TReportOption::IsSameArticle(const report::TReportPipeline& s, const TClientDataSet& t, std::size_t r) const {
  if (ValueText(s.Value("Sonderanfertigung")) == "J") return false;
  // The stored number may be the manufacturer's, put there by FillRow. An incoming line with no
  // Artikelnummer but manufacturer number "H7" therefore matches a row whose Artikelnummer holds
  // "H7".
  const db::TValue& nr = Cell(t, r, "Artikelnummer");
  bool same;
  if (IsEmpty(nr))
    same = Same(s.Value("Artikelnummer Hersteller"), Cell(t, r, "Artikelnummer Hersteller"));
  else if (IsEmpty(s.Value("Artikelnummer")))
    same = Same(nr, s.Value("Artikelnummer Hersteller"));
  else
    same = Same(nr, s.Value("Artikelnummer"));
  return same && Same(s.Value("VK Preis"), Cell(t, r, "VK Preis")) &&
         Same(s.Value("Listenpreis"), Cell(t, r, "Listenpreis")) && Same(s.Value("ReInit"), Cell(t, r, "ReInit")) &&
         SameFlag(s.Value("Alternativ"), Cell(t, r, "Alternativ")) &&
         SameFlag(s.Value("Optional"), Cell(t, r, "Optional"));
}

// Only quantity and total change; the other columns keep the values of the first line. Quantities
// 2 and 3 with totals 20 and 30 become 5 and 50.
void TReportOption::MergeLine(const report::TReportPipeline& s, TClientDataSet& t, std::size_t r) const {
  AddTo(CellPtr(t, r, "Menge"), s.Value("Menge"), true);
  AddTo(CellPtr(t, r, "Gesamtpreis"), s.Value("Gesamtpreis"), false);
}

// ---- purchase documents

bool TReportOptionBL::TakesKind(int kind) const {
  return kind == vzZwischensumme ? false : TCustomReportOption::TakesKind(kind);
}

bool TReportOptionBL::IsSameArticle(const report::TReportPipeline& s, const TClientDataSet& t, std::size_t r) const {
  if (ValueText(s.Value("Sonderanfertigung")) == "J") return false;
  // An empty cell here may be a stored "N", so it is accepted below. A stored "J" is refused, as a
  // source "J" has already returned.
  const db::TValue& sonder = Cell(t, r, "Sonderanfertigung");
  return ValueText(s.Value("Artikelnummer Hersteller")) == ValueText(Cell(t, r, "Artikelnummer Hersteller")) &&
         Same(s.Value("VK Preis"), Cell(t, r, "VK Preis")) && Same(s.Value("Listenpreis"), Cell(t, r, "Listenpreis")) &&
         Same(s.Value("ReInit"), Cell(t, r, "ReInit")) &&
         (Same(s.Value("Sonderanfertigung"), sonder) || IsEmpty(sonder));
}

void TReportOptionBL::MergeLine(const report::TReportPipeline& s, TClientDataSet& t, std::size_t r) const {
  // The same folding as for customer documents, on the purchase columns: the ordered quantity as a
  // whole number, the purchase total as Currency.
  AddTo(CellPtr(t, r, "bestellte Menge"), s.Value("bestellte Menge"), true);
  AddTo(CellPtr(t, r, "Gesamt EK"), s.Value("Gesamt EK"), false);
}

}  // namespace kelmoria

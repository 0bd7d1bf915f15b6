/*
 * Rounds prices by catalogue rules and keeps the rules fetched for a rounding id. GetRounding
 * gathers the cached rules of an id; when there are none it asks the connection for XML,
 * AddRulesFromXML turns that into owned TRounding objects, and the gathering is repeated. The list
 * it hands out holds plain pointers into the cache, so the cache must outlive it.
 * RundungenAnwenden then passes one price through those rules in turn.
 */
#include "UnitRounding.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <pugixml.hpp>

namespace kelmoria::configurator {

namespace {

constexpr std::int64_t kScale = Currency::Scale;

// Whole units below or at the amount, and the remainder in ten-thousandths.
std::int64_t FloorUnits(std::int64_t raw) {
  std::int64_t q = raw / kScale;
  // Integer division truncates toward zero, so a negative amount with a remainder needs one less:
  // -1.5 is raw -15000, the quotient is -1 and the floor -2.
  if (raw % kScale < 0) --q;
  return q;
}

std::int64_t WholeUnits(const std::string& typ, Currency p, bool& rounded) {
  const std::int64_t raw = p.Raw();
  const std::int64_t floor = FloorUnits(raw);
  const std::int64_t rest = raw - floor * kScale;  // 0 .. 9999
  rounded = true;
  if (typ == "DOWN") return floor;
  if (typ == "UP") return rest == 0 ? floor : floor + 1;
  if (typ == "COM") {
    // Halves away from zero.
    if (raw >= 0) return rest >= kScale / 2 ? floor + 1 : floor;
    // Below zero the floor is the value farther from zero, so an exact half stays on it: -2.5 has
    // floor -3 and rest 5000 and gives -3, while -2.4 has rest 6000 and gives -2.
    return rest > kScale / 2 ? floor + 1 : floor;
  }
  if (typ == "ECOM") {
    if (rest > kScale / 2) return floor + 1;
    if (rest < kScale / 2) return floor;
    return (floor % 2 == 0) ? floor : floor + 1;
  }
  // For an unknown type the 0 is ignored: the caller keeps the unrounded amount but still applies
  // both additions.
  rounded = false;
  return 0;
}

const Currency kLargest = Currency::FromRaw(std::numeric_limits<std::int64_t>::max());

std::int32_t RuleInteger(const pugi::xml_node& rule, const char* name) {
  const std::string text = rule.child(name).child_value();
  if (text.empty()) return 0;
  std::int32_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12a" and " 12" fail, as does a number beyond 32 bits.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size())
    throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
  return value;
}

Currency RuleAmount(const pugi::xml_node& rule, const char* name, Currency fallback) {
  const std::string text = rule.child(name).child_value();
  if (text.empty()) return fallback;
  return Currency::FromString(text);
}

}  // namespace

TRounding::TRounding(std::string aRoundingID, std::int32_t aNumber, Currency aMin, Currency aMax, std::string aTyp,
                     Currency aRPrecision, Currency aAddBefore, Currency aAddAfter)
    : FRoundingID(std::move(aRoundingID)),
      FNumber(aNumber),
      FMin(aMin),
      FMax(aMax),
      FTyp(std::move(aTyp)),
      FRPrecision(aRPrecision),
      FAddBefore(aAddBefore),
      FAddAfter(aAddAfter) {}

void TRounding::RundungAnwenden(Currency& aPrice) const {
  if (aPrice < FMin || aPrice >= FMax) return;
  Currency p = aPrice + FAddBefore;
  const bool scaled = FRPrecision > Currency();
  // Division makes the precision the unit to round to: 12.37 at precision 0.05 becomes 247.4, COM
  // gives 247, and the multiplication below returns 12.35.
  if (scaled) p /= FRPrecision;
  bool rounded = false;
  const std::int64_t units = WholeUnits(FTyp, p, rounded);
  if (rounded) {
    // The limit applies to the count of units, not to the price: at precision 0.01 it is reached
    // just above 21,474,836.47.
    if ((FTyp == "DOWN" || FTyp == "UP") &&
        (units < std::numeric_limits<std::int32_t>::min() || units > std::numeric_limits<std::int32_t>::max()))
      throw EOverflow("Integer-Überlauf");
    p = Currency(units);
  }
  if (scaled) p *= FRPrecision;
  aPrice = p + FAddAfter;
}

std::unique_ptr<TRounding> DefaultRounding() {
  return std::make_unique<TRounding>("", 0, Currency(), kLargest, "COM", Currency::FromRaw(100), Currency(),
                                     Currency());
}

int TAbstractRoundingList::Add(TRounding* item) {
  FItems.push_back(item);
  return Count() - 1;
}

void TAbstractRoundingList::Remove(TRounding* item) {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
}

int TAbstractRoundingList::IndexOf(const TRounding* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TRoundingListPointer::RundungenAnwenden(Currency& aPrice) const {
  for (const TRounding* r : FItems) r->RundungAnwenden(aPrice);
}

TRoundingListCache::TRoundingListCache(IRoundingConnection* aComConnection) : FComCon(aComConnection) {}

TRoundingListCache::~TRoundingListCache() = default;

void TRoundingListCache::Fill(TRoundingListPointer& list, const std::string& aRoundingID) const {
  for (TRounding* r : FItems)
    if (r->RoundingID() == aRoundingID) list.Add(r);
}

// Matching looks at the rounding id alone; manufacturer and series only go into the request, so
// one cache must serve a single series.
std::unique_ptr<TRoundingListPointer> TRoundingListCache::GetRounding(const std::string& aManuID,
                                                                      const std::string& aSeriesID,
                                                                      const std::string& aRoundingID) {
  if (aRoundingID.empty()) return nullptr;
  auto list = std::make_unique<TRoundingListPointer>();
  Fill(*list, aRoundingID);
  if (list->Count() > 0 || !FComCon || !FComCon->Connected()) return list;
  std::string xml;
  try {
    xml = FComCon->ocdGetRounding(aManuID, aSeriesID, aRoundingID);
  } catch (...) {
    // One retry after a successful reconnect; otherwise the first exception goes on to the caller,
    // as does one from the second call.
    if (!FComCon->Reconnect()) throw;
    xml = FComCon->ocdGetRounding(aManuID, aSeriesID, aRoundingID);
  }
  // An empty answer is skipped because pugixml reports a document without a root element as an
  // error; the id then stays uncached and is asked for again next time.
  if (!xml.empty()) AddRulesFromXML(xml, aRoundingID);
  Fill(*list, aRoundingID);
  return list;
}

void TRoundingListCache::AddRulesFromXML(std::string_view xml, const std::string& aRoundingID) {
  pugi::xml_document doc;
  if (const pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size()); !res)
    throw EConvertError(std::string("Ungültige Rundungsdaten: ") + res.description());
  const pugi::xml_node root = doc.document_element();
  for (const pugi::xml_node rule : root.children()) {
    if (rule.type() != pugi::node_element) continue;
    auto r = std::make_unique<TRounding>(aRoundingID, RuleInteger(rule, "Nr"), RuleAmount(rule, "Min", Currency()),
                                         RuleAmount(rule, "Max", kLargest), rule.child("Typ").child_value(),
                                         RuleAmount(rule, "RP", Currency()), RuleAmount(rule, "AddB", Currency()),
                                         RuleAmount(rule, "AddA", Currency()));
    Add(r.get());
    FOwned.push_back(std::move(r));
  }
}

}  // namespace kelmoria::configurator

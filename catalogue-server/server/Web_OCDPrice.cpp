// Stored prices, the price profile calculation, roundings, texts and user
// messages.
#include <charconv>

#include "DelphiTypes.h"
#include "OcdXml.h"
#include "Translation.h"
#include "Web_OCD.h"

namespace kelmoria::katalia {

namespace {

// A stored amount rounded half away from zero to four decimals; the
// conversion message when it is no number.
Currency AmountAwayFromZero(const std::string& text) {
  Currency exact = Currency::FromString(text);  // validates, rounds half-even
  std::size_t dot = text.find('.');
  if (dot == std::string::npos) return exact;
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos || end <= dot + 4) return exact;
  // more than four decimals: cut after the fourth and look at the fifth
  std::string cut = text.substr(0, dot + 5);
  Currency c = Currency::FromString(cut);
  char fifth = text[dot + 5];
  if (fifth >= '5' && fifth <= '9') c += (text.find('-') != std::string::npos) ? Currency::FromRaw(-1) : Currency::FromRaw(1);
  return c;
}

std::int64_t IntegerOr(const std::string& text, std::int64_t fallback) {
  std::int64_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  return (ec == std::errc() && p == e && !text.empty()) ? v : fallback;
}

// Whole part toward zero, and the rest.
Currency Trunc(Currency p) { return Currency::FromRaw(p.Raw() - p.Raw() % Currency::Scale); }
std::int64_t FracRaw(Currency p) { return p.Raw() % Currency::Scale; }
Currency RoundAwayToInteger(Currency p) {
  std::int64_t raw = p.Raw(), rest = raw % Currency::Scale;
  std::int64_t whole = raw - rest;
  if (rest >= Currency::Scale / 2) whole += Currency::Scale;
  if (rest <= -Currency::Scale / 2) whole -= Currency::Scale;
  return Currency::FromRaw(whole);
}

const char* TextTable(std::int32_t t) {
  switch (t) {
    case ArtShortText: return "ARTSHORTTEXT2";
    case ArtLongText: return "ARTLONGTEXT2";
    case PropClassText: return "PROPCLASSTEXT2";
    case PropertyText: return "PROPERTYTEXT2";
    case PropValueText: return "PROPVALUETEXT2";
    case PriceText: return "PRICETEXT2";
    default: return nullptr;
  }
}

}  // namespace

TOcdResult TWeb_OCD::ocdGetArticlePricesDB14(TText ManufacturerID, TText SerieID, TText ArticleID, TText,
                                             TOut PriceXML) {
  PriceXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      db::TStatement* q;
      if (!ArticleID.empty())
        q = &OpenQuery(c,
                       "select first 1 P.XML from PRICE_XML P "
                       "join SERIES S on S.SERIES_COUNTER = P.SERIES_COUNTER "
                       "join ARTICLE A on A.ARTICLEID_COUNTER = P.ARTICLEID_COUNTER "
                       "where A.ARTICLEID = ? and S.SERIESID = ?",
                       {ArticleID, SerieID});
      else
        q = &OpenQuery(c,
                       "select first 1 P.XML from PRICE_XML P "
                       "join SERIES S on S.SERIES_COUNTER = P.SERIES_COUNTER "
                       "where S.SERIESID = ? and P.ARTICLEID_COUNTER is null",
                       {SerieID});
      if (q->Fetch()) PriceXML = DecompressColumn(q->Field(0).AsBytes());
    });
  });
}

TOcdResult TWeb_OCD::pprPriceProfile(TText ManufacturerID, TText SerieID, TText ArticleID, TText VarCode,
                                     TText CurrencyID, TOut PriceItemsXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, PriceItemsXML);
    bool changed = false;
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      std::string seriesKey = SerieID;
      if (seriesKey.size() >= 2 && seriesKey[0] == 'S' && seriesKey[1] >= '0' && seriesKey[1] <= '9')
        seriesKey.erase(0, 1);
      db::TStatement& m =
          OpenQuery(c, "select first 1 PPR_REGION from MANUFACTURER where MANUFACTURERID = ?", {ManufacturerID});
      std::string region = m.Fetch() ? m.Field(0).AsString() : std::string();
      if (region.empty()) return;
      db::TStatement& p = OpenQuery(
          c,
          "select first 1 MANU, VARCODE, SPRICE from PPR_PROFILE where MANU = ? "
          "and (SERIES = ? or SERIES = '*') and (ARTICLE = ? or ARTICLE = '*') "
          "and (VARCODE = ? or VARCODE = '*') and (COUNTRY = ? or COUNTRY = '*') "
          "and (SCURR = ? or SCURR = '' or SCURR is null) "
          "order by VARCODE desc, ARTICLE desc, SERIES desc, COUNTRY desc, SCURR desc",
          {ManufacturerID, seriesKey, ArticleID, VarCode, region, CurrencyID});
      if (!p.Fetch() || p.Field(0).AsString() != ManufacturerID) return;
      const std::string profileVarCode = p.Field(1).AsString();
      const std::string sprice = p.Field(2).AsString();
      pugi::xml_node items = doc.document_element().child("pprSI");
      if (!items || sprice.empty()) return;
      db::TStatement& f =
          OpenQuery(c, "select first 1 FACTOR, ROUNDING from PPR_FORMULA where FINDEX = ?", {sprice});
      const bool haveFormula = f.Fetch();
      const std::string factorText = haveFormula ? f.Field(0).AsString() : std::string();
      const std::string roundingIndex = haveFormula ? f.Field(1).AsString() : std::string();
      if (!haveFormula) {
        if (profileVarCode == "*") return;
        // a fixed price for this variant replaces every price
        std::int64_t fixed = Currency::FromString(sprice).Raw();
        while (items.first_child()) items.remove_child(items.first_child());
        items.append_child("pprS").text().set(std::to_string(fixed).c_str());
        changed = true;
        return;
      }
      const Currency factor = AmountAwayFromZero(factorText);
      // the rows of the rounding table, read once for every price
      struct TRow {
        Currency Min, Max;
        std::string Type, Step, Before, After;
      };
      std::vector<TRow> rows;
      db::TStatement& r = OpenQuery(c,
                                    "select RMINIMUM, RMAXIMUM, RTYPE, RPRECISION, RADD_BEFORE, RADD_AFTER "
                                    "from PPR_ROUNDING where RINDEX = ? and RMINIMUM is not null and "
                                    "RMAXIMUM is not null",
                                    {roundingIndex});
      while (r.Fetch())
        rows.push_back({r.Field(0).AsCurrency(), r.Field(1).AsCurrency(), r.Field(2).AsString(),
                        r.Field(3).AsString(), r.Field(4).AsString(), r.Field(5).AsString()});
      for (pugi::xml_node item = items.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        Currency price = Currency::FromRaw(IntegerOr(item.child_value(), -1));
        Currency absolute = price < Currency() ? -price : price;
        const TRow* row = nullptr;
        for (const auto& candidate : rows)
          if (candidate.Min <= absolute && candidate.Max > absolute) {
            row = &candidate;
            break;
          }
        price = price * factor;
        if (row) {
          std::string type = UpperCase(row->Type);
          Currency step = AmountAwayFromZero(row->Step);
          Currency before = AmountAwayFromZero(row->Before);
          Currency after = AmountAwayFromZero(row->After);
          price += before;
          if (step > Currency()) {
            price = price / step;
            if (type == "DOWN")
              price = Trunc(price);
            else if (type == "UP") {
              if (FracRaw(price) > 0) price = Trunc(price + Currency(1));
            } else if (type == "COM")
              price = RoundAwayToInteger(price);
            price = price * step;
          }
          price += after;
        }
        item.text().set(std::to_string(price.Raw()).c_str());
        changed = true;
      }
    });
    // nothing applied: the caller's text stays exactly as sent
    if (changed) PriceItemsXML = WriteDocument(doc, true);
  });
}

TOcdResult TWeb_OCD::ocdGetRounding(TText ManufacturerID, TText SerieID, TText RoundingID, TOut RoundingXML) {
  RoundingXML.clear();
  return RunFrame([&] {
    if (SerieID.empty() || RoundingID.empty()) return;
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      db::TStatement& q = OpenQuery(c,
                                    "select R.NUMBER, R.MINIMUM, R.MAXIMUM, R.TYPE, R.RPRECISION, R.ADDBEFORE, "
                                    "R.ADDAFTER from ROUNDING R join SERIES S on S.SERIES_COUNTER = R.SERIES_COUNTER "
                                    "where S.SERIESID = ? and R.ROUNDINGID = ? order by R.NUMBER",
                                    {SerieID, RoundingID});
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD rounding");
      static const char* const names[] = {"Nr", "Min", "Max", "Typ", "RP", "AddB", "AddA"};
      while (q.Fetch()) {
        pugi::xml_node item = root.append_child("RoundingI");
        AddValue(item, names[0], std::to_string(q.Field(0).AsInt32()));
        for (std::size_t i = 1; i < std::size(names); ++i) AddValue(item, names[i], q.Field(i).AsString());
      }
      RoundingXML = WriteAnswer(doc);
    });
  });
}

TOcdResult TWeb_OCD::ocdGetText(TText ManufacturerID, TText SerieID, TText TextID, TText Language,
                                std::int32_t TextTabelle, TOut TextXML) {
  TextXML.clear();
  return RunFrame([&] {
    if (SerieID.empty() || TextID.empty() || Language.empty()) return;
    const char* table = TextTable(TextTabelle);
    if (!table) throw std::runtime_error("Unknown ocd text table!");
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      db::TStatement& q = OpenQuery(c,
                                    std::string("select T.TEXTLINE from ") + table +
                                        " T join SERIES S on S.SERIES_COUNTER = T.SERIES_COUNTER "
                                        "where S.SERIESID = ? and T.TEXTID = ? and T.LANGUAGE = ? "
                                        "and T.SCOPE = 'C' order by T.LINENR",
                                    {SerieID, TextID, Language});
      pugi::xml_document doc;
      pugi::xml_node text = AddAnswerRoot(doc, "Kelmoria OCD text").append_child("Text");
      while (q.Fetch()) AddValue(text, "Li", q.Field(0).AsString());
      TextXML = WriteAnswer(doc);
    });
  });
}

TOcdResult TWeb_OCD::ocdGetUserMessage(TText ManufacturerID, TText SerieID, TText TextID, TText Language,
                                       TOut UserMessageXML) {
  UserMessageXML.clear();
  return RunFrame([&] {
    if (SerieID.empty() || TextID.empty() || Language.empty()) return;
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      db::TStatement& q = OpenQuery(c,
                                    "select T.TEXTLINE from USERMESSAGE2 T "
                                    "join SERIES S on S.SERIES_COUNTER = T.SERIES_COUNTER "
                                    "where S.SERIESID = ? and upper(T.TEXTID) = ? and T.LANGUAGE = ? "
                                    "and T.SCOPE = 'C' order by T.LINENR",
                                    {SerieID, UpperCase(TextID), Language});
      pugi::xml_document doc;
      pugi::xml_node text = AddAnswerRoot(doc, "Kelmoria OCD user message").append_child("TextI");
      while (q.Fetch()) AddValue(text, "Li", q.Field(0).AsString());
      UserMessageXML = WriteAnswer(doc);
    });
  });
}

}  // namespace kelmoria::katalia

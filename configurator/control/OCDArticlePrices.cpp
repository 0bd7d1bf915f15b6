// Price items, variant conditions and the evaluation of the sales price.
#include "OCDArticlePrices.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include <pugixml.hpp>

#include "ComConnection.h"
#include "OCDArticle.h"
#include "Translation.h"
#include "article_ocd.h"

namespace kelmoria::configurator {

namespace {

const std::vector<std::string> kSalesTypes = {"S", "GS", "NS"};
const std::vector<std::string> kPurchaseTypes = {"P"};

bool IsCurrencyCode(const std::string& c) {
  return c.size() == 3 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

bool ReadInteger(const std::string& text, std::int64_t& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  return !text.empty() && ec == std::errc() && p == e;
}

// An amount times a factor, half-even to four decimals.
Currency Times(Currency aAmount, double aFactor) {
  if (aFactor == 1.0) return aAmount;
  return aAmount * Currency::FromDouble(aFactor);
}

Currency Percent(Currency aPercent, Currency aOf) { return aPercent * aOf / 100; }

}  // namespace

// ---- variant conditions ----------------------------------------------------------

int TOCDArticleVarCond::FindVarCond(const std::string& aPreisebene, const std::string& aRelObjID,
                                    const std::string& aName) const {
  const std::string name = UpperCaseText(aName);
  for (std::size_t i = 0; i < fVarCondArr.size(); ++i) {
    const TVarCond& c = fVarCondArr[i];
    if ((c.Preisebene == aPreisebene || aPreisebene == "*") && (c.RelObjID == aRelObjID || aRelObjID == "*") &&
        c.VCName == name)
      return static_cast<int>(i);
  }
  return -1;
}

void TOCDArticleVarCond::AddVarCond(const std::string& aPreisebene, const std::string& aRelObjID,
                                    const std::string& aName, double aPricefactor, bool IsPricingFactor) {
  const int found = FindVarCond(aPreisebene, aRelObjID, aName);
  if (found < 0 && !IsPricingFactor)
    fVarCondArr.push_back({aPreisebene, aRelObjID, UpperCaseText(aName), aPricefactor});
  else if (found >= 0 && IsPricingFactor)
    fVarCondArr[static_cast<std::size_t>(found)].VCPricingFactor *= aPricefactor;
}

bool TOCDArticleVarCond::ExistVarCond(const std::string& aName) const { return FindVarCond("*", "*", aName) >= 0; }

double TOCDArticleVarCond::GetPricingFactor(const std::string& aName) const {
  const int i = FindVarCond("*", "*", aName);
  return i < 0 ? 1.0 : fVarCondArr[static_cast<std::size_t>(i)].VCPricingFactor;
}

void TOCDArticleVarCond::GetPricingFactor(const std::string& aName, std::vector<double>& aPricefactor) const {
  aPricefactor.clear();
  const std::string name = UpperCaseText(aName);
  for (const TVarCond& c : fVarCondArr)
    if (c.VCName == name) aPricefactor.push_back(c.VCPricingFactor);
}

// ---- items --------------------------------------------------------------------------

void TOCDArticlePriceItem::RundungenAnwenden(Currency& aPrice) const {
  if (FPRoundings) {
    FPRoundings->RundungenAnwenden(aPrice);
    return;
  }
  static const std::unique_ptr<TRounding> kDefault = DefaultRounding();
  kDefault->RundungAnwenden(aPrice);
}

TOCDArticlePrices::TOCDArticlePrices(TOCD_CacheManager* aOCD_CacheManager, TOCDArticle* aArticle,
                                     TOCDArticleVarCond* aVarConds)
    : fOCD_CacheManager(aOCD_CacheManager), fArticle(aArticle), fVarConds(aVarConds) {}

std::string TOCDArticlePrices::ArticleName() const { return fArticle ? fArticle->Get_ArticleBasicNumber() : ""; }

std::string TOCDArticlePrices::RowName(int aRow, const std::string& aVarCond, const std::string& aLevel) const {
  return WithArgs(_("Artikel %1, Preiszeile %2 (Variantenbedingung „%3“, Stufe „%4“)"),
                  {ArticleName(), std::to_string(aRow), aVarCond, aLevel});
}

int TOCDArticlePrices::PriceItemByKey(const std::string& VarCond, const std::string& PriceType,
                                      const std::string& Level, const std::string& Currency) const {
  for (std::size_t i = 0; i < fArticlePrices.size(); ++i) {
    const TOCDArticlePriceItem& p = *fArticlePrices[i];
    if (p.fPIVariantcondition == VarCond && p.fPIPriceType == PriceType && p.fPIPricelevel == Level &&
        p.fPICurrency == Currency)
      return static_cast<int>(i);
  }
  return -1;
}

void TOCDArticlePrices::LoadPriceItems(const std::string& aPriceXML, bool aIsSeriesPrice) {
  if (aPriceXML.empty() || !fLoadError.empty()) return;
  pugi::xml_document doc;
  if (!doc.load_string(aPriceXML.c_str())) {
    fLoadError = WithArgs(_("Artikel %1: Die Preisliste ist kein gültiges XML."), {ArticleName()});
    return;
  }
  const TDateTime today = TDateTime::Date();
  int row = 0;
  for (pugi::xml_node n : doc.document_element().children("PriceI")) {
    ++row;
    auto item = std::make_unique<TOCDArticlePriceItem>();
    item->fIsSeriesPrice = aIsSeriesPrice;
    std::string value, fix, from, to;
    for (pugi::xml_node c : n.children()) {
      const std::string name = c.name();
      const std::string text = c.child_value();
      if (name == "Var") item->fPIVariantcondition = text;
      else if (name == "Typ") item->fPIPriceType = text;
      else if (name == "Lev") item->fPIPricelevel = text;
      else if (name == "Rul") item->fPIPricerule = text;
      else if (name == "PVal") value = text;
      else if (name == "FVal") fix = text;
      else if (name == "Cur") item->fPICurrency = text;
      else if (name == "DFr") from = text;
      else if (name == "DTo") to = text;
      else if (name == "RID") item->FPRoundingID = text;
    }
    const std::string where = RowName(row, item->fPIVariantcondition, item->fPIPricelevel);
    // a row that does not read breaks the list: no price from part of it
    try {
      item->fPIPricevalue = StrToCurr(value, OCDFormatComma);
      std::int64_t f = 0;
      if (!ReadInteger(fix, f)) throw EConvertError(WithArgs(_("„%1“ ist keine ganze Zahl"), {fix}));
      item->fPIFixvalue = f != 0;
      if (!from.empty()) item->fPIDateFrom = TDateTime::ParseDate(from);
      if (!to.empty()) item->fPIDateTo = TDateTime::ParseDate(to);
    } catch (const std::exception& e) {
      fLoadError = where + ": " + e.what();
      return;
    }
    if (!IsCurrencyCode(item->fPICurrency)) {
      fLoadError = WithArgs(_("%1: unbekannte Währung „%2“."), {where, item->fPICurrency});
      return;
    }
    if (!item->IsDateValid(today)) continue;
    const int existing =
        PriceItemByKey(item->fPIVariantcondition, item->fPIPriceType, item->fPIPricelevel, item->fPICurrency);
    if (existing < 0) {
      if (!item->FPRoundingID.empty() && fOCD_CacheManager && fArticle)
        item->FPRoundings = fOCD_CacheManager->GetRounding(fArticle->BasicCatalogXCF().SerieID, item->FPRoundingID);
      fArticlePrices.push_back(std::move(item));
      continue;
    }
    // an article price hides a series price; within one list the latest date wins
    TOCDArticlePriceItem& old = *fArticlePrices[static_cast<std::size_t>(existing)];
    if (old.fIsSeriesPrice == item->fIsSeriesPrice && item->fPIDateFrom >= old.fPIDateFrom) {
      old.fPIDateFrom = item->fPIDateFrom;
      old.fPIPricevalue = item->fPIPricevalue;
    }
  }
}

// ---- evaluation -----------------------------------------------------------------------

struct TOCDArticlePrices::TStep {
  const std::vector<std::string>& Types;
  const char* Level;
};

bool TOCDArticlePrices::Considered(const TOCDArticlePriceItem& p, const TStep& s) const {
  return std::find(s.Types.begin(), s.Types.end(), p.fPIPriceType) != s.Types.end() && p.fPIPricelevel == s.Level &&
         p.IsDateValid(fPriceDate) && !(p.fPIFixvalue && p.fPICurrency != fPriceCurrency);
}

void TOCDArticlePrices::AddComponent(Currency aAmount) { fComponents.push_back(aAmount); }

Currency TOCDArticlePrices::Basis(const std::vector<std::string>& aTypes) {
  const TStep step{aTypes, "B"};
  Currency total;
  std::vector<double> factors;
  for (int pass = 0; pass < 2; ++pass)
    for (auto& item : fArticlePrices) {
      TOCDArticlePriceItem& p = *item;
      if (!Considered(p, step) || p.fPIVariantcondition.empty() != (pass == 0)) continue;
      if (pass == 0) {
        Currency a = p.fPIPricevalue;
        p.RundungenAnwenden(a);
        total += a;
        AddComponent(a);
        p.fPriceRelevance = true;
        continue;
      }
      if (!fVarConds->ExistVarCond(p.fPIVariantcondition)) continue;
      p.fPriceRelevance = true;
      fVarConds->GetPricingFactor(p.fPIVariantcondition, factors);
      for (double f : factors) {
        Currency a = Times(p.fPIPricevalue, f);
        p.RundungenAnwenden(a);
        total += a;
        AddComponent(a);
        p.fDebugPricingFactor += f;
      }
    }
  return total;
}

Currency TOCDArticlePrices::Extras(const std::vector<std::string>& aTypes, Currency aTotal) {
  const TStep step{aTypes, "X"};
  std::vector<double> factors;
  for (int pass = 0; pass < 2; ++pass)
    for (auto& item : fArticlePrices) {
      TOCDArticlePriceItem& p = *item;
      if (!Considered(p, step) || p.fPIVariantcondition.empty() != (pass == 0)) continue;
      if (pass == 1 && !fVarConds->ExistVarCond(p.fPIVariantcondition)) continue;
      p.fPriceRelevance = true;
      std::vector<Currency> amounts;
      if (pass == 0) {
        amounts.push_back(p.fPIFixvalue ? p.fPIPricevalue : Percent(p.fPIPricevalue, fPriceBasis));
      } else if (p.fPIFixvalue) {
        fVarConds->GetPricingFactor(p.fPIVariantcondition, factors);
        for (double f : factors) {
          amounts.push_back(Times(p.fPIPricevalue, f));
          p.fDebugPricingFactor += f;
        }
      } else {
        const double f = fVarConds->GetPricingFactor(p.fPIVariantcondition);
        amounts.push_back(Percent(Times(p.fPIPricevalue, f), fPriceBasis));
        p.fDebugPricingFactor = f;
      }
      for (Currency a : amounts) {
        p.RundungenAnwenden(a);
        aTotal += a;
        AddComponent(a);
      }
    }
  return aTotal;
}

Currency TOCDArticlePrices::Discounts(const std::vector<std::string>& aTypes, Currency aTotal) {
  const TStep step{aTypes, "D"};
  for (int pass = 0; pass < 2; ++pass)
    for (auto& item : fArticlePrices) {
      TOCDArticlePriceItem& p = *item;
      if (!Considered(p, step) || p.fPIVariantcondition.empty() != (pass == 0)) continue;
      Currency a;
      if (pass == 0) {
        a = p.fPIFixvalue ? p.fPIPricevalue : Percent(p.fPIPricevalue, fPriceBasis);
      } else {
        if (!fVarConds->ExistVarCond(p.fPIVariantcondition)) continue;
        const double f = fVarConds->GetPricingFactor(p.fPIVariantcondition);
        if (p.fPIFixvalue)
          a = Times(p.fPIPricevalue, f);
        else if (p.fPIPricerule == "1")
          a = Percent(Times(p.fPIPricevalue, f), fPriceBasis);
        else if (p.fPIPricerule == "2")
          a = Percent(Times(p.fPIPricevalue, f), aTotal);
        else
          continue;
        p.fDebugPricingFactor = f;
      }
      p.fPriceRelevance = true;
      p.RundungenAnwenden(a);
      aTotal -= a;
      AddComponent(-a);
    }
  return aTotal;
}

void TOCDArticlePrices::EvaluatePrice(const std::string& aCurrency, TDateTime aDate) {
  fValid = false;
  fPrice = Currency();
  fPriceCurrency.clear();
  fPriceBasis = fPriceExtra = fPriceDiscount = Currency();
  for (auto& p : fArticlePrices) {
    p->fPriceRelevance = false;
    p->fDebugPricingFactor = 0;
  }
  if (!fLoadError.empty()) throw EOCDArticleError(fLoadError);
  // conditions and factors are made anew: a second evaluation multiplies nothing twice
  if (fArticle) fArticle->RunPriceRelations();

  const TOCDArticlePriceItem* earliest = nullptr;
  bool haveWanted = false;
  for (const auto& p : fArticlePrices) {
    if (p->fPICurrency == aCurrency) haveWanted = true;
    if (!earliest || p->fPIDateFrom < earliest->fPIDateFrom) earliest = p.get();
  }
  fPriceCurrency = haveWanted ? aCurrency : earliest ? earliest->fPICurrency : std::string();
  fPriceDate = aDate;
  fComponents.clear();
  fUsedPriceIsPurchasePrice = false;

  fPriceBasis = Basis(kSalesTypes);
  if (fPriceBasis == Currency()) {
    fComponents.clear();
    fPriceBasis = Basis(kPurchaseTypes);
    fUsedPriceIsPurchasePrice = fPriceBasis != Currency();
  }
  auto choose = [&](auto step, Currency from) {
    if (fUsedPriceIsPurchasePrice) return (this->*step)(kPurchaseTypes, from);
    const std::size_t before = fComponents.size();
    Currency total = (this->*step)(kSalesTypes, from);
    if (total != from) return total;
    fComponents.resize(before);
    total = (this->*step)(kPurchaseTypes, from);
    if (total != from) fUsedPriceIsPurchasePrice = true;
    return total;
  };
  const Currency withExtras = choose(&TOCDArticlePrices::Extras, fPriceBasis);
  fPriceExtra = withExtras - fPriceBasis;
  const Currency withDiscounts = choose(&TOCDArticlePrices::Discounts, withExtras);
  fPriceDiscount = withDiscounts - withExtras;

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria OCD external table properties";
  root.append_attribute("version") = 1;
  pugi::xml_node items = root.append_child("pprSI");
  for (Currency c : fComponents) items.append_child("pprS").text().set(std::to_string(c.Raw()).c_str());
  root.append_child("pprPI");
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  std::string xml = out.str();

  TComConnection* con = fOCD_CacheManager ? fOCD_CacheManager->ComCon() : nullptr;
  if (fArticle && con && con->Connected()) {
    const TOCDCatalogXCFRec& rec = fArticle->BasicCatalogXCF();
    if (auto answer = CallOCD(con, katalia::dispid::pprPriceProfile,
                              {rec.ManufacturerID, rec.SerieID, rec.XCFArticleID, std::string(), fPriceCurrency, xml}))
      xml = AnswerText(*answer, 5);
  }
  const Currency sum = SumOfProfile(xml);
  fXMLPriceList.clear();
  std::istringstream in(xml);
  for (std::string l; std::getline(in, l);) fXMLPriceList.push_back(l);
  fPrice = sum;
  fValid = true;
}

Currency TOCDArticlePrices::SumOfProfile(const std::string& aXML) const {
  pugi::xml_document doc;
  if (!doc.load_string(aXML.c_str()))
    throw EOCDArticleError(
        WithArgs(_("Artikel %1: Die Antwort des Preisprofils ist kein gültiges XML."), {ArticleName()}));
  Currency sum;
  int index = 0;
  for (pugi::xml_node c : doc.document_element().child("pprSI").children()) {
    if (c.type() != pugi::node_element) continue;
    ++index;
    std::int64_t raw = 0;
    // a component that is no whole number would turn into a wrong price
    if (!ReadInteger(c.child_value(), raw))
      throw EOCDArticleError(
          WithArgs(_("Artikel %1: Der Preisbestandteil %2 des Preisprofils ist keine ganze Zahl („%3“)."),
                   {ArticleName(), std::to_string(index), c.child_value()}));
    sum += Currency::FromRaw(raw);
  }
  return sum;
}

Currency TOCDArticlePrices::GetPriceValue() {
  if (!fValid) EvaluatePrice("EUR", TDateTime::Date());
  return fPrice;
}

std::string TOCDArticlePrices::GetPriceUnit() {
  if (!fValid) EvaluatePrice("EUR", TDateTime::Date());
  return fPriceCurrency;
}

std::string TOCDArticlePrices::GetPriceType() {
  if (!fValid) EvaluatePrice("EUR", TDateTime::Date());
  return fUsedPriceIsPurchasePrice ? "P" : "GS";
}

std::string TOCDArticlePrices::GetPriceAsString() {
  if (!fValid) EvaluatePrice("EUR", TDateTime::Date());
  std::string digits = fPrice.ToString(2);  // "-1234567.89"
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  return (negative ? "-" : "") + grouped + "," + digits.substr(dot + 1) + " " + fPriceCurrency + " " +
         (fUsedPriceIsPurchasePrice ? _("(HEK)") : _("(Liste)"));
}

}  // namespace kelmoria::configurator

// The article: lazy loading from the catalogue server, initialisation of
// the configuration, the relation passes and what the host reads.
#include "OCDArticle.h"
#include "TreeViewManagerOCD.h"

#include <cstdio>
#include <sstream>

#include "ComConnection.h"
#include "OCDArticleGraphicODB.h"
#include "OCDParser.h"
#include "Translation.h"
#include "article_ocd.h"
#include "convert_OCD.h"

namespace kelmoria::configurator {

// Builds a configured article on demand from a catalogue record. Loading climbs from lsoNone over
// lsoBasic to lsoCommercial, each step asking the server through Call and raising the status once
// its data is in. InitConfiguration sits on top: it loads, selects starting values, repeats
// relation passes until they settle and sets fArticleInitStatus, after which the price, end number
// and variant text getters read results without new work. SetArticleInitStatus(false) makes the
// next such getter configure again. Relations, prices and scheme work on one shared set of article
// properties, so the order of the steps inside InitConfiguration matters.
bool RelationsRunning = false;

namespace {

// Fills the slot of an argument the server writes. The answer is read at the same index:
// ocdGetArticleBasics passes kOut as its fifth argument and LoadBasics reads index 4, while
// ocdGetArticleArtBase has it fourth and is read at 3.
const rpc::TRpcValue kOut{};

// Cut at the separator (outside double quotes when asked); empty parts and
// carriage returns dropped.
std::vector<std::string> SplitAt(const std::string& text, char separator, bool quotesKeep) {
  std::vector<std::string> out;
  std::string item;
  bool quoted = false;
  for (char c : text) {
    if (c == '\r') continue;
    // The quotes stay in the part, so a later step has to remove them. With ';' and quotesKeep,
    // A="x;y";;B=1 gives A="x;y" and B=1; a quote that is never closed keeps the rest of the text
    // in one part.
    if (quotesKeep && c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      if (!item.empty()) out.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // The last part has no separator behind it and is added here.
  if (!item.empty()) out.push_back(item);
  return out;
}

// The last line gets a break too, and an empty list gives an empty text.
std::string WithLineBreaks(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace

// The cache manager is kept as a plain pointer and used again in the destructor, so it must
// outlive the article. The prices hold the address of fARVarCond, which RunPriceRelations clears
// and fills for them.
TOCDArticle::TOCDArticle(TOCD_CacheManager* aOCD_CacheManager, const TOCDCatalogXCFRec& aOCDCatalogXCF,
                         const std::string& aCatalogPath, const std::string& aCatalogSerieID)
    : fOCD_CacheManager(aOCD_CacheManager),
      fDebugPropertyCatalogSerieID(aCatalogSerieID.empty() ? aOCDCatalogXCF.SerieID : aCatalogSerieID),
      fBasicCatalogXCF(aOCDCatalogXCF),
      fCatalogPath(aCatalogPath),
      fARParser(std::make_unique<TOCDArticleParser>(this)),
      fIsValidValueParser(std::make_unique<TOCDArticleParser>(this)),
      fArticleProperties(std::make_unique<TOCDArticleProperties>(aOCD_CacheManager, this)) {
  fARPrices = std::make_unique<TOCDArticlePrices>(fOCD_CacheManager, this, &fARVarCond);
  fARScheme = std::make_unique<TOCDArticleScheme>(this);
  fTreeViewManager = std::make_unique<TOCDArticleTreeViewManager>(this);
  try {
    // A version record that cannot be read must not stop the article from being built; the place
    // holder is then switched off.
    fARParser->Interpreter().SetPlaceHolderOn(fOCD_CacheManager->GetVersionRec(fBasicCatalogXCF.SerieID).PlaceHolderOn);
  } catch (const std::exception&) {
    fARParser->Interpreter().SetPlaceHolderOn(false);
  }
}

TOCDArticle::~TOCDArticle() { fOCD_CacheManager->ClearAllRelObjectsValidation(nullptr); }

// ---- server calls and loading ---------------------------------------------------

void TOCDArticle::RequireConnection() const {
  // A cache manager without a connection object passes here; an existing but dropped connection
  // raises. Callers therefore handle the missing object themselves, as Call does by returning
  // nothing.
  TComConnection* con = fOCD_CacheManager->ComCon();
  if (con && !con->Connected())
    throw EOCDArticleError(WithArgs(_("Artikel %1: Der Katalogserver ist nicht erreichbar. Der Artikel wird beim "
                                      "nächsten Aufruf neu geladen."),
                                    {fBasicCatalogXCF.XCFArticleID}));
}

std::optional<rpc::TRpcAnswer> TOCDArticle::Call(std::int32_t aDispId, std::vector<rpc::TRpcValue> aArgs) {
  TComConnection* con = fOCD_CacheManager->ComCon();
  if (!con) return std::nullopt;
  RequireConnection();
  std::optional<rpc::TRpcAnswer> answer;
  try {
    answer = CallOCD(con, aDispId, std::move(aArgs));
  } catch (const std::exception& e) {
    // CallOCD has already reconnected and repeated the call where it could, so this error is
    // final. It is rethrown as EOCDArticleError with the article id in its text.
    throw EOCDArticleError(WithArgs(_("Artikel %1: %2"), {fBasicCatalogXCF.XCFArticleID, e.what()}));
  }
  // skipped because the link went away between the calls
  if (!answer) RequireConnection();
  return answer;
}

bool TOCDArticle::LoadBasics() {
  // A repeated call costs nothing once the basics are there. The status rises after the XML was
  // read, so an exception on the way leaves lsoNone and the next call asks the server again.
  if (fArticleLoadStatus != TOCDArticleLoadStatus::lsoNone) return true;
  if (!fOCD_CacheManager->ComCon()) return false;
  auto answer = Call(katalia::dispid::ocdGetArticleBasics,
                     {fBasicCatalogXCF.ManufacturerID, fBasicCatalogXCF.SerieID, fBasicCatalogXCF.XCFArticleID,
                      std::string("DE"), kOut});
  if (!answer) return false;
  if (!LoadBasicsFromXML(AnswerText(*answer, 4))) return false;
  fArticleLoadStatus = TOCDArticleLoadStatus::lsoBasic;
  return true;
}

bool TOCDArticle::LoadBasicsFromXML(const std::string& aXML) {
  // Clearing comes first because AddPropertyClass appends: a second load after a failure would
  // otherwise add the classes twice. An empty answer, or one whose first child is not Article,
  // still counts as loaded and leaves the article without property classes.
  fArticleProperties->Clear();
  if (aXML.empty()) return true;
  pugi::xml_document doc;
  ParseAnswer(doc, aXML, "ocdGetArticleBasics");
  pugi::xml_node article = doc.document_element().first_child();
  if (!article || std::string(article.name()) != "Article") return true;
  try {
    for (pugi::xml_node c : article.children()) {
      const std::string name = c.name();
      if (name == "Typ") fBasicArticle.ArticleTyp = c.child_value();
      // the catalogue leaves RELOBJID null for an article without relations
      // and keeps FASTSUPPLY as free text: neither refuses the article
      else if (name == "RoId") fBasicArticle.RelObjID = *c.child_value() ? ElementInteger(c) : 0;
      else if (name == "FSup") {
        if (!TryStrToFloat(c.child_value(), fBasicArticle.FastSupply, OCDFormatPoint)) fBasicArticle.FastSupply = 0.0;
      }
      else if (name == "OrUn") fBasicArticle.OrderUnit = c.child_value();
      else if (name == "SchId") fBasicArticle.SchemeID = c.child_value();
      else if (name == "ShTxt") fBasicArticle.ShortText = c.child_value();
      else if (name == "Text") {
        // The lines of a Text element replace the earlier ones, so a repeated load does not double
        // the long text.
        fStaticLongText.clear();
        for (pugi::xml_node line : c.children()) fStaticLongText.push_back(line.child_value());
      } else if (name == "ProClI") {
        fArticleProperties->AddPropertyClass(c);
      }
    }
  } catch (...) {
    // An element that cannot be read may come after some ProClI elements; the classes added so far
    // are dropped before the error goes on.
    fArticleProperties->Clear();
    throw;
  }
  return true;
}

bool TOCDArticle::LoadCommercial() {
  if (fArticleLoadStatus == TOCDArticleLoadStatus::lsoNone && !LoadBasics()) return false;
  // The comparison relies on the order of the status values, with lsoCommercial above lsoBasic.
  if (fArticleLoadStatus >= TOCDArticleLoadStatus::lsoCommercial) return true;
  RequireConnection();
  const std::string& manu = fBasicCatalogXCF.ManufacturerID;
  const std::string& serie = fBasicCatalogXCF.SerieID;
  const std::string& id = fBasicCatalogXCF.XCFArticleID;
  try {
    // An id of 0 means no relations, so fARRelOb stays null and the code using it has to accept
    // that.
    fARRelOb = fBasicArticle.RelObjID > 0
                   ? fOCD_CacheManager->GetRelationObjectClass(serie, fBasicArticle.RelObjID)
                   : nullptr;
    fArticleProperties->Init();
    // the pools skip their calls when the link went away
    RequireConnection();
    // Prices are fetched twice: first for this article, then for the series without an article id.
    // The flag of LoadPriceItems tells the two sets apart.
    auto ownPrices = Call(katalia::dispid::ocdGetArticlePricesDB14, {manu, serie, id, std::string("DE"), kOut});
    fARPrices->LoadPriceItems(ownPrices ? AnswerText(*ownPrices, 4) : std::string(), false);
    auto seriesPrices =
        Call(katalia::dispid::ocdGetArticlePricesDB14, {manu, serie, std::string(), std::string("DE"), kOut});
    fARPrices->LoadPriceItems(seriesPrices ? AnswerText(*seriesPrices, 4) : std::string(), true);
    auto artBase = Call(katalia::dispid::ocdGetArticleArtBase, {manu, serie, id, kOut});
    fArticleProperties->LoadArtBase(artBase ? AnswerText(*artBase, 3) : std::string());
    auto layers = Call(katalia::dispid::odbGetArticleLayers, {manu, serie, id, kOut});
    fArticleProperties->LoadArticleLayers(layers ? AnswerText(*layers, 3) : std::string());
    fARScheme->LoadScheme();
  } catch (...) {
    // nothing half-loaded stays: the next call loads again from the start
    fARRelOb = nullptr;
    // The prices and the scheme are replaced by new objects below, so no pointer to the old ones
    // may be kept across a load.
    fArticleProperties->Unload();
    fARPrices = std::make_unique<TOCDArticlePrices>(fOCD_CacheManager, this, &fARVarCond);
    fARScheme = std::make_unique<TOCDArticleScheme>(this);
    throw;
  }
  // Set after the last step. When a step raised, the status is still lsoBasic, so a retry repeats
  // the commercial calls but not ocdGetArticleBasics.
  fArticleLoadStatus = TOCDArticleLoadStatus::lsoCommercial;
  return true;
}

// For getters that should give an empty text instead of raising when the server fails. The error
// is dropped here; code that needs its message calls LoadBasics.
bool TOCDArticle::BasicsLoad() {
  try {
    return LoadBasics();
  } catch (const std::exception&) {
    return false;
  }
}

// ---- configuration ----------------------------------------------------------------

void TOCDArticle::SetArticleInitStatus(bool aValue) {
  // Withdrawing the status also invalidates prices and scheme, as both were derived from the
  // configuration that no longer holds.
  fArticleInitStatus = aValue;
  if (aValue) return;
  fARPrices->Invalidate();
  fARScheme->Invalidate();
}

void TOCDArticle::RunPriceRelations() {
  // The prices read this object through the pointer given to them, so conditions of an earlier run
  // must go before the relations write new ones. The properties' relations run before the
  // article's own.
  fARVarCond.Clear();
  fArticleProperties->RunPriceActions();
  fARParser->RunPriceAction(fARRelOb, {});
}

// InitConfiguration returns at once when the configuration stands; otherwise this getter can
// trigger server calls and relation passes, and can raise. The price getters below work the same
// way.
std::string TOCDArticle::Get_EndArticleNumber() {
  InitConfiguration(nullptr);
  return fARScheme->ArticleScheme();
}

double TOCDArticle::Get_SalesPrice() {
  InitConfiguration(nullptr);
  return fARPrices->GetPriceValue().ToDouble();
}

std::string TOCDArticle::Get_SalesPriceCurrency() {
  InitConfiguration(nullptr);
  return fARPrices->GetPriceUnit();
}

std::string TOCDArticle::Get_SalesPriceType() {
  InitConfiguration(nullptr);
  return fARPrices->GetPriceType();
}

std::string TOCDArticle::Get_SalesPriceText() {
  InitConfiguration(nullptr);
  return fARPrices->GetPriceAsString();
}

void TOCDArticle::ApplyVariantCode(const std::string& aVariantID, std::vector<std::string>& aPresets) {
  // An equals sign marks a plain list: A=1;B="x;y" adds the presets A=1 and B="x;y". Any other
  // text is taken as a code and handed to the scheme, which receives the preset list to fill.
  if (aVariantID.find('=') != std::string::npos) {
    for (auto& item : SplitAt(aVariantID, ';', true)) aPresets.push_back(item);
    return;
  }
  if (!fARScheme->Scheme().empty()) {
    fARScheme->BuildCode(&aVariantID, &aPresets);
    return;
  }
  // a coded variant cannot be read without a code scheme
  fParserErrors.push_back(WithArgs(_("Artikel %1: Der Variantencode %2 kann nicht gelesen werden."),
                                   {fBasicCatalogXCF.XCFArticleID, aVariantID}));
}

// Three ways lead to the starting values: a given list is applied as it is, a later run reapplies
// what the properties hold, and the first run preselects, runs the reactions and adds profile and
// variant presets. All then share the relation run and the closing steps. An exception leaves
// fArticleInitStatus false, so the next getter starts over.
bool TOCDArticle::InitConfiguration(const std::vector<std::string>* aReInitList) {
  if (fArticleInitStatus) return true;
  fErrorCountParser = 0;
  // The error log and count describe the latest configuration run, not the whole life of the
  // article.
  fParserErrors.clear();
  fOCD_CacheManager->ClearAllRelObjectsValidation(this);
  LoadCommercial();
  fARVarCond.Clear();
  fArticleProperties->ResetValueRestrictions();
  // Tested before fFirstInitDone, so an article restored from a list skips preselection, profile
  // and variant even on its first run.
  if (aReInitList) {
    fArticleProperties->ApplyReInit(SplitNameValueLines(*aReInitList));
  } else if (fFirstInitDone) {
    TRelationsRunningScope running;
    fArticleProperties->ApplyPreInit(nullptr);
  } else {
    fArticleProperties->PreselectAll();
    {
      TRelationsRunningScope running;
      fARParser->RunConfigReAction(fARRelOb, true);
    }
    // The relations settle once on the preselected values before the presets are applied, and run
    // again below because the presets can change those values.
    RunRelations();
    std::vector<std::string> presets;
    // the dealer's own standard first: a variant of the catalogue record overrides it
    if (auto profile = fOCD_CacheManager->GetRootNodeUserProfile(fBasicCatalogXCF.ManufacturerID))
      presets = SplitAt(*profile, '\n', false);
    // Appended behind the profile lines: with A=1 in the profile and A=2 in the variant the list
    // holds both, in this order.
    if (!fBasicCatalogXCF.XCFVariant_ID.empty()) ApplyVariantCode(fBasicCatalogXCF.XCFVariant_ID, presets);
    if (!presets.empty()) {
      const std::vector<TNameValueLine> lines = SplitNameValueLines(presets);
      TRelationsRunningScope running;
      fArticleProperties->ApplyPreInit(&lines);
    }
  }
  RunRelations();
  // Text and obligations are taken after the relations have settled; read earlier, they would
  // describe values a later pass may still change. The 2C flags are reset before their relations
  // set them anew.
  fArticleProperties->GetVariantText(fVariantLongText);
  fArticleProperties->Reset2CObligatory();
  fArticleProperties->RunAll2CRelations();
  // Set before the callback below, so a handler that calls a getter gets the finished result
  // instead of entering this method again.
  fArticleInitStatus = true;
  // The first run stays silent; the graphic event is meant for changes to an article that was
  // already configured.
  if (fFirstInitDone && OnArticleGraphicChange) OnArticleGraphicChange(this, nullptr);
  fFirstInitDone = true;
  return true;
}

// Constraints run first, then actions. When something was executed the pass ends and RunRelations
// starts another; a quiet pass reapplies the kept values and, if that changed something, runs the
// constraints again before a last round of actions.
void TOCDArticle::RunPass(int& aExecuted) {
  std::vector<TOCD_RelObjectClass*> list;
  auto build = [&] {
    list.clear();
    // This first entry is null for an article without relations of its own.
    list.push_back(fARRelOb);
    fArticleProperties->CollectRelationObjects(list);
  };
  fArticleProperties->ResetRestrictedBy4C();
  fARParser->RunConfigConstraint(fARRelOb, aExecuted);
  build();
  fARParser->RunConfigAction(list, aExecuted);
  if (aExecuted != 0) return;
  if (fArticleProperties->ApplyPreInit(nullptr)) {
    ResetRestrictableProperties();
    fArticleProperties->ResetRestrictedBy4C();
    fARParser->RunConfigConstraint(fARRelOb, aExecuted);
  }
  // Collected afresh, because the reapplied values can bring other relation objects into play than
  // the first list held.
  build();
  fARParser->RunConfigAction(list, aExecuted);
}

void TOCDArticle::Reset3CSetProperties() {
  TOCDArticleProperties& props = *fArticleProperties;
  for (int i = 0; i < props.PropertyCountAll(); ++i) {
    TOCDArticleProperty* p = props.ArticlePropertyAtIndex(i);
    // Values from a 3C relation are undone so the coming passes can set them again. Those set by a
    // default relation or by a 5C relation of the article are left alone.
    if ((p->Scope() == "RG" || p->Scope() == "R") && !p->SetRelations3C().empty() && !p->FSetBySetDefaultRelation &&
        !p->FSetBy5CFromArticle) {
      p->RemoveDynamicValues();
      p->ClearValue();
      // Comes after the clearing, so the article base can put its own value back into the emptied
      // property.
      p->PreselectFromArtBase();
    }
  }
}

void TOCDArticle::ResetRestrictableProperties() {
  TOCDArticleProperties& props = *fArticleProperties;
  for (int i = 0; i < props.PropertyCountAll(); ++i) {
    TOCDArticleProperty* p = props.ArticlePropertyAtIndex(i);
    // Exactly one article base value leaves nothing to choose, so that property keeps its value;
    // with none or with three it is emptied and the constraints decide again. Scope C is left
    // untouched.
    if (p->Scope() != "C" && p->OCDProperty()->PRRestrictable() && p->ArticleArtBase().size() != 1) p->ClearValue();
  }
}

// The resets run once before the loop, not per pass, so what one pass sets is still there for the
// next.
void TOCDArticle::RunRelations() {
  TRelationsRunningScope running;
  Reset3CSetProperties();
  ResetRestrictableProperties();
  constexpr int kMaxPasses = 10;
  int passes = 0;
  int executed = 0;
  do {
    executed = 0;
    RunPass(executed);
    // Relations that keep triggering each other would loop forever, so the tenth pass is the last.
    // If passes one and two execute something and the third does not, the loop ends at three.
    ++passes;
  } while (executed > 0 && passes < kMaxPasses);
  // Reached after ten passes, also when the tenth was quiet: the kept values are applied a last
  // time without another relation run.
  if (passes >= kMaxPasses) fArticleProperties->ApplyPreInit(nullptr);
}

// Judges the present state and does not configure first, unlike the getters; one counted parser
// error is enough to make the article invalid.
bool TOCDArticle::IsCommercialValid(bool aInclude2CObligatory) {
  return fArticleProperties->IsObligationMet(aInclude2CObligatory) && fErrorCountParser <= 0;
}

bool TOCDArticle::IsVisiblePropertiesWithValue() { return fArticleProperties->HaveAllVisiblePropertiesText(); }

void TOCDArticle::ReInitCommercial(const std::string& AReInit) {
  const std::vector<std::string> lines = SplitAt(AReInit, '\n', false);
  // Without this the next call would return at once and ignore the lines.
  SetArticleInitStatus(false);
  InitConfiguration(&lines);
}

void TOCDArticle::ReInitCommercialCopyProfile(const std::string& AReInit) {
  for (const TNameValueLine& line : SplitNameValueLines(SplitAt(AReInit, '\n', false))) {
    TOCDArticleProperties& props = *fArticleProperties;
    for (int i = 0; i < props.PropertyCountAll(); ++i) {
      TOCDArticleProperty* p = props.ArticlePropertyAtIndex(i);
      // The search goes on after a hit, so each property of that name gets the value. Names that
      // match nothing are skipped, and no relations are started from here.
      if (p->Name() == line.Name) p->SetValue(TValueSource::pvUser, TOCDValue::Text(convert_OCD::Dequote(line.Value)));
    }
  }
}

// Finds the owner by comparing object addresses, from the article over classes and properties down
// to single values. The first holder wins; if none is found, the relation's own name is the
// answer.
std::string TOCDArticle::RelationOwner(const TOCD_RelObject* aRelObject) const {
  auto holds = [&](const TOCD_RelObjectClass* c) {
    if (!c) return false;
    for (int i = 0; i < c->RelObjectCount(); ++i)
      if (c->GetRelObjectByIndex(i) == aRelObject) return true;
    return false;
  };
  if (holds(fARRelOb)) return _("Beziehungswissen des Artikels");
  const TOCDArticleProperties& props = *fArticleProperties;
  for (int k = 0; k < props.PropertyClassCount(); ++k) {
    const TOCDArticlePropertyClass* c = props.PropertyClassAtIndex(k);
    if (holds(c->RelOb())) return WithArgs(_("Eigenschaftsklasse %1"), {c->APCName()});
    for (int i = 0; i < c->PropertyCount(); ++i) {
      const TOCDArticleProperty* p = c->ArticlePropertyAtIndex(i);
      if (holds(p->OCDProperty()->PRRelOb())) return WithArgs(_("Eigenschaft %1"), {p->Name()});
      for (int v = 0; v < p->ArticlePropValues().CountAll(); ++v) {
        const TOCD_PropertyValue* def = p->ArticlePropValues().GetAtIndex(v)->PropertyValue();
        if (holds(def->PVRelOb()))
          return WithArgs(_("Eigenschaft %1, Wert %2"), {p->Name(), def->GetInitialValue()});
      }
    }
  }
  return WithArgs(_("Beziehung %1"), {aRelObject->Name()});
}

std::string TOCDArticle::GetErrorLog() const { return WithLineBreaks(fParserErrors); }

TOCDArticleGraphicODB& TOCDArticle::GraphicODB() {
  // Made at first use, so an article whose graphics are not asked for does not pay for them.
  if (!fGraphicODB) fGraphicODB = std::make_unique<TOCDArticleGraphicODB>(this);
  return *fGraphicODB;
}

void TOCDArticle::GetODBList(std::string& aODB2D, std::string& aODB3D) {
  // Both texts are emptied before the configuration runs, so a failure there does not leave old
  // XML with the caller.
  aODB2D.clear();
  aODB3D.clear();
  InitConfiguration(nullptr);
  GraphicODB().BuildODBXML(aODB2D, aODB3D);
}

// LayerXML is input and output. Materials chosen through the current property values are written
// into it first, then the server completes the result.
void TOCDArticle::GetLayer(std::string& LayerXML) {
  std::vector<const TOCDArticlePropertyValue*> carriers;
  for (int i = 0; i < fArticleProperties->PropertyCountAll(); ++i)
    if (const TOCDArticlePropertyValue* v = fArticleProperties->ArticlePropertyAtIndex(i)->GetCurrentPropertyValue())
      if (!v->LayerMaterialList().empty()) carriers.push_back(v);
  pugi::xml_document doc;
  if (!LayerXML.empty()) ParseAnswer(doc, LayerXML, "odbGetMaterials");
  for (pugi::xml_node item : doc.document_element().children("odbLaI")) {
    pugi::xml_node layer, material, manufacturer, source;
    for (pugi::xml_node c : item.children()) {
      const std::string name = c.name();
      if (name == "OLa") layer = c;
      else if (name == "OMa") material = c;
      else if (name == "OMs") manufacturer = c;
      else if (name == "OSs") source = c;
    }
    if (!layer || !material) continue;
    const std::string wanted = UpperCaseText(layer.child_value());
    for (const TOCDArticlePropertyValue* v : carriers)
      for (const std::string& entry : v->LayerMaterialList()) {
        const auto eq = entry.find('=');
        // Layer names are compared in upper case. The entry top=oak1 matches the layer Top and
        // writes OAK1; when several entries match, the last one stays.
        if (UpperCaseText(entry.substr(0, eq)) != wanted) continue;
        material.text().set(UpperCaseText(entry.substr(eq + 1)).c_str());
        if (manufacturer) manufacturer.text().set(fOCD_CacheManager->ManfacturerRec()->ManufacturerShort.c_str());
        if (source) source.text().set("BASICS");
      }
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  LayerXML = out.str();
  TComConnection* con = fOCD_CacheManager->ComCon();
  // Without a link the caller still gets the XML with the local materials. CallOCD is used
  // directly here, so its error goes out without the article text that Call would add.
  if (!con || !con->Connected()) return;
  if (auto answer = CallOCD(con, katalia::dispid::odbGetMaterials, {LayerXML})) LayerXML = AnswerText(*answer, 0);
}

void TOCDArticle::GetBitmap(std::string& BitmapXML) {
  TComConnection* con = fOCD_CacheManager->ComCon();
  // BitmapXML stays as the caller passed it when the link or the basics are missing; otherwise the
  // answer's second argument replaces it.
  if (!con || !con->Connected() || !BasicsLoad()) return;
  if (auto answer = CallOCD(con, katalia::dispid::odbGetBitmaps, {std::int32_t{1}, BitmapXML}))
    BitmapXML = AnswerText(*answer, 1);
}

// ---- getters ----------------------------------------------------------------------

std::string TOCDArticle::Get_ArticleShortText() { return BasicsLoad() ? fBasicArticle.ShortText : std::string(); }

// Comes from the cache manager's manufacturer record, so neither this getter nor the long name
// below loads the article.
std::string TOCDArticle::Get_ArticleManufactur() { return fOCD_CacheManager->ManfacturerRec()->ManufacturerID; }

std::string TOCDArticle::Get_ArticleManufacturLong() {
  const TOCDManufacturerRec* m = fOCD_CacheManager->ManfacturerRec();
  return m->NAME.empty() ? m->MANUFACTURER_NAME : m->NAME;
}

std::string TOCDArticle::Get_ArticleConcernID() { return fOCD_CacheManager->ManfacturerRec()->CONCERN_NAME; }

// The series id is known from the start, but it is given out once the basics could be loaded; an
// article the server cannot deliver reports an empty series.
std::string TOCDArticle::Get_ArticleSerie() { return BasicsLoad() ? fBasicCatalogXCF.SerieID : std::string(); }

std::string TOCDArticle::Get_ArticleProgram_ID() {
  return BasicsLoad() ? fOCD_CacheManager->GetSerieRec(fBasicCatalogXCF.SerieID).Program_ID : std::string();
}

std::string TOCDArticle::Get_ArticleSerieLong() {
  return fOCD_CacheManager->GetSerieRec(fBasicCatalogXCF.SerieID).Textline;
}

std::string TOCDArticle::Get_ArticleSerieIdentity() {
  if (!BasicsLoad()) return {};
  return convert_OCD::DateRangeText(fBasicCatalogXCF.SerieDateFrom, fBasicCatalogXCF.SerieDateTo);
}

std::string TOCDArticle::Get_BasicText() { return BasicsLoad() ? WithLineBreaks(fStaticLongText) : std::string(); }

std::string TOCDArticle::Get_VariantsText() {
  InitConfiguration(nullptr);
  return WithLineBreaks(fVariantLongText);
}

std::string TOCDArticle::Get_ArticleVersion() {
  int y = 0, m = 0, d = 0;
  fOCD_CacheManager->ManfacturerRec()->CONVERT_DATE.DecodeDate(y, m, d);
  char buf[16];
  // Day, month and two-digit year: 7 March 2024 becomes 07.03.24. The remainders keep each part at
  // two digits, well within the buffer.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d % 100, m % 100, y % 100);
  return buf;
}

std::string TOCDArticle::Get_ArticleCurrentReInit() {
  InitConfiguration(nullptr);
  // the manufacturer node's path: the source folder follows the link
  const TComConnection* con = fOCD_CacheManager->ComCon();
  // Also stands for a missing connection object and for each type other than socket and web. Over
  // a socket the result reads ROOT;NET;OCD;, then the manufacturer id, a semicolon and the
  // properties' text.
  const char* source = "LOC";
  if (con && con->ConType() == TConType::ctSocket) source = "NET";
  if (con && con->ConType() == TConType::ctWeb) source = "INT";
  return std::string("ROOT;") + source + ";OCD;" + fOCD_CacheManager->ManufacturerID() + ";" +
         fArticleProperties->GetReInitText();
}

std::string TOCDArticle::GetEditablePropertiesForPlausiPruefung() {
  InitConfiguration(nullptr);
  return fArticleProperties->GetEditablePropertiesText();
}

}  // namespace kelmoria::configurator

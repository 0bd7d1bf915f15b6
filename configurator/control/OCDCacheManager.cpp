/*
 * Answers questions about a manufacturer's catalogue data from memory and asks the server at the
 * first need. TOCD_CacheManager gets the series object from TOCD_SeriePool, and that object passes
 * its own series ID on to the caches it holds for functions, program information, 2D/3D documents,
 * roundings and messages. Preview textures and external tables are kept by the manager across
 * series. Where CallOCD brings no answer nothing is stored, so a later request asks again. In the
 * server calls an empty TRpcValue holds a place for the answer, and AnswerText takes that place
 * counted from zero.
 */
#include "OCDCacheManager.h"

#include <algorithm>

#include "AsciiCase.h"
#include "ComConnection.h"
#include "OCDStreams.h"
#include "Translation.h"
#include "convert_OCD.h"
#include "zqUtils.h"
#include "zqUtilsGraphics.h"

namespace kelmoria::configurator {

using rpc::TRpcValue;

namespace {

// Ends each line with a line break, the last one included, so an empty list gives "" while a list
// with one empty text gives "\r\n". The two stay distinct as cache keys, and Split can restore
// both.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Undoes Joined: the closing line break makes no extra entry because the loop ends when start
// reaches the end of the text. A last line without a break is still taken, as substr then runs to
// the end.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

}  // namespace

// ---- rounding link --------------------------------------------------------------

bool TRoundingConnection::Connected() const { return fComCon && fComCon->Connected(); }
bool TRoundingConnection::Reconnect() { return fComCon && fComCon->Reconnect(); }

// Failure is reported by EOCDCallError in both cases, a missing interface and a failed call, so an
// empty return means that the server answered with an empty text. The method name is put into the
// message because the caught text need not contain it.
std::string TRoundingConnection::ocdGetRounding(const std::string& ManufacturerID, const std::string& SerieID,
                                                const std::string& RoundingID) {
  std::shared_ptr<IOCDDisp> disp = fComCon ? fComCon->GetOCDInterface() : nullptr;
  if (!disp) throw EOCDCallError(_("Keine Verbindung zum Katalogserver."));
  try {
    rpc::TRpcAnswer a =
        disp->Invoke({katalia::dispid::ocdGetRounding, {ManufacturerID, SerieID, RoundingID, TRpcValue{}}});
    return AnswerText(a, 3);
  } catch (const std::exception& e) {
    throw EOCDCallError(_("Katalogserver, Methode ") + "ocdGetRounding: " + e.what());
  }
}

// ---- functions, program information, 2D/3D documents -------------------------------

void TODB_SerieFunctions::LoadFunctions(const std::string& ManuID, const std::string& SerieID) {
  auto answer = CallOCD(fOCD_CacheManager->ComCon(), katalia::dispid::odbFuncs, {ManuID, SerieID, TRpcValue{}});
  if (!answer) return;  // asked again next time
  std::string xml = AnswerText(*answer, 2);
  auto doc = std::make_unique<pugi::xml_document>();
  // An empty answer still leaves an empty document behind. FXML is the mark for "loaded", so a
  // series without functions is not asked for again.
  if (!xml.empty()) ParseAnswer(*doc, xml, "odbFuncs");
  FXML = std::move(doc);
  for (pugi::xml_node f : FXML->document_element().children()) {
    if (f.type() != pugi::node_element) continue;
    pugi::xml_node name = f.child("FNa");
    if (!name) continue;  // no name: nothing to call it by
    std::string key = UpperAscii(name.child_value());
    // Names are compared upper-cased, so "Calc" and "CALC" collide. The check comes first because
    // emplace would silently keep the first body and lose the second.
    if (FFuncs.count(key))
      throw std::runtime_error(_("Doppelter Funktionsname in den Katalogfunktionen: ") + name.child_value());
    FFuncs.emplace(key, f.child("FBo").child_value());
  }
}

// The arguments ManuID and SerieID count just for the loading call; afterwards the look-up goes by
// function name alone, as the object belongs to one series. An empty text means an unknown name,
// an empty body or no server answer.
std::string TODB_SerieFunctions::GetFunction(const std::string& ManuID, const std::string& SerieID,
                                             const std::string& FuncName) {
  if (!FXML) LoadFunctions(ManuID, SerieID);
  auto it = FFuncs.find(UpperAscii(FuncName));
  return it == FFuncs.end() ? std::string() : it->second;
}

void TODB_SerieProgInfo::LoadProgInfo(const std::string& aSerieID) {
  auto answer = CallOCD(fOCD_CacheManager->ComCon(), katalia::dispid::odbProgInfo,
                        {fOCD_CacheManager->ManufacturerID(), aSerieID, TRpcValue{}});
  if (!answer) return;  // no server answer: nothing kept
  auto doc = std::make_unique<pugi::xml_document>();
  std::string xml = AnswerText(*answer, 2);
  if (!xml.empty()) ParseAnswer(*doc, xml, "odbProgInfo");
  // Stored after parsing, so an exception from ParseAnswer leaves fProgInfoXML unset and the next
  // request loads again.
  fProgInfoXML = std::move(doc);
}

std::string TODB_SerieProgInfo::GetPropValuePrefix(const std::string& aSerieID) {
  if (!fProgInfoXML) LoadProgInfo(aSerieID);
  // The loop has no break, so the last matching entry wins, and an entry with an empty value
  // counts as a prefix too. "S" applies when no entry exists.
  if (!fPropValuePrefix) {
    std::optional<std::string> prefix;
    if (fProgInfoXML)
      for (pugi::xml_node e : fProgInfoXML->document_element().children())
        if (UpperAscii(e.child_value("PTy")) == "@EPDFPROPVALPREFIX") prefix = e.child_value("PVa");
    // Without a document the default is returned but not kept, so that an answer arriving on a
    // later call can still decide.
    if (!fProgInfoXML) return prefix.value_or("S");
    fPropValuePrefix = prefix.value_or("S");
  }
  return *fPropValuePrefix;
}

namespace {

// Strips leading blanks, then one pair of enclosing quotes, then shrinks runs of underscores to
// one: the item "BR__X" in quotes becomes BR_X. The search starts anew after each replacement, so
// "A____B" also ends as "A_B".
std::string NormalizePrefixItem(std::string item) {
  while (item.size() > 1 && item[0] == ' ') item.erase(0, 1);
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
  for (std::size_t p; (p = item.find("__")) != std::string::npos;) item.replace(p, 2, "_");
  return item;
}

}  // namespace

// An entry without a use text sets a general prefix, which later entries may replace; the first
// entry whose rule fits the property ends the search. A rule is a keyword followed by beginnings
// of property names: for "[@PROPKEY,BR,H]" the property BREITE fits through BR. The NOT keywords
// fit when none of the beginnings does.
std::string TODB_SerieProgInfo::GetPropInfoPicPrefix(const std::string& aSerieID, const std::string& aPropertyName) {
  if (!fProgInfoXML) LoadProgInfo(aSerieID);
  if (!fProgInfoXML) return {};
  std::string result;
  bool seen = false;
  for (pugi::xml_node e : fProgInfoXML->document_element().children()) {
    if (std::string(e.child_value("PTy")) != "@PROPINFOPICPREFIX") continue;
    seen = true;
    std::string use = e.child_value("PUs");
    if (use.empty()) {
      result = e.child_value("PVa");
      continue;
    }
    use.erase(std::remove_if(use.begin(), use.end(), [](char c) { return c == '[' || c == ']'; }), use.end());
    std::vector<std::string> items;
    ExtractStringsQuoted(",", "", use, items);
    if (items.empty()) continue;
    bool matches = false;
    for (std::size_t i = 1; i < items.size(); ++i) {
      std::string item = NormalizePrefixItem(items[i]);
      // Compares the beginning of the name, with letter case counting. A NOT rule without further
      // items never gets here, so matches stays false and the rule fits any property.
      if (aPropertyName.rfind(item, 0) == 0) matches = true;
    }
    const std::string& first = items[0];
    if ((first == "@PROPKEY" || first == "@PROPNAME") && matches) {
      result = e.child_value("PVa");
      break;
    }
    if ((first == "@PROPKEYNOT" || first == "@PROPNAMENOT") && !matches) {
      result = e.child_value("PVa");
      break;
    }
  }
  // Tells "there are entries, but they give this property no prefix" apart from "no such entries
  // at all", which stays empty.
  if (seen && result.empty()) result = "NO_PRAEFIX";
  return result;
}

TOBD2D3D::TOBD2D3D(TOCD_CacheManager* aCacheManager, const std::string& ManuID, const std::string& SerieID,
                   const std::string& ODBName)
    : fOCD_CacheManager(aCacheManager), fODBName(UpperAscii(ODBName)) {
  auto a2 = CallOCD(fOCD_CacheManager->ComCon(), katalia::dispid::odbGet2D, {ManuID, SerieID, ODBName, TRpcValue{}});
  auto a3 = CallOCD(fOCD_CacheManager->ComCon(), katalia::dispid::odbGet3D, {ManuID, SerieID, ODBName, TRpcValue{}});
  if (a2) f2D = AnswerText(*a2, 3);
  if (a3) f3D = AnswerText(*a3, 3);
  // One missing answer is enough to count as unanswered. GetODB2D3D still hands out the half that
  // came, but does not keep it.
  fAnswered = a2.has_value() && a3.has_value();
}

void TODB2D3DList::GetODB2D3D(const std::string& ManuID, const std::string& SerieID, const std::string& ODBName,
                              std::string& aODB2D, std::string& aODB3D) {
  // The list is searched by name alone, without letter case, since it belongs to one series; the
  // server gets the name as the caller wrote it.
  const std::string name = UpperAscii(ODBName);
  for (const auto& e : f2D3DList)
    if (e->ODBName() == name) {
      aODB2D = e->ODB2D();
      aODB3D = e->ODB3D();
      return;
    }
  auto e = std::make_unique<TOBD2D3D>(fOCD_CacheManager, ManuID, SerieID, ODBName);
  // The texts are copied out before the object is moved into the list, because e is null after the
  // move.
  aODB2D = e->ODB2D();
  aODB3D = e->ODB3D();
  // documents the server did not answer for are not kept
  if (e->Answered()) f2D3DList.push_back(std::move(e));
}

// ---- user messages ------------------------------------------------------------------

TUserMessage::TUserMessage(std::string aTextID, std::string aLanguage, std::string aText)
    : FTextID(UpperAscii(std::move(aTextID))), FLanguage(std::move(aLanguage)), FText(std::move(aText)) {}

// The text ID is matched without letter case, the language exactly. The returned pointer belongs
// to the cache and survives growth of the list, as the messages are held by unique_ptr.
const TUserMessage* TUserMessageCache::Find(const std::string& aTextID, const std::string& aLanguage) const {
  const std::string id = UpperAscii(aTextID);
  for (const auto& m : FItems)
    if (m->TextID() == id && m->Language() == aLanguage) return m.get();
  return nullptr;
}

// On a miss the server is asked, its lines are stored as one message, and the search is repeated.
// If there is still nothing, aText is returned but not stored, so the same ID is asked for again
// next time.
std::string TUserMessageCache::GetUserMessage(const std::string& aManuID, const std::string& aSeriesID,
                                              const std::string& aTextID, const std::string& aLanguage,
                                              std::string aText) {
  const TUserMessage* m = Find(aTextID, aLanguage);
  if (!m) {
    auto answer =
        CallOCD(FComCon, katalia::dispid::ocdGetUserMessage, {aManuID, aSeriesID, aTextID, aLanguage, TRpcValue{}});
    std::string xml = answer ? AnswerText(*answer, 4) : std::string();
    if (!xml.empty()) {
      pugi::xml_document doc;
      ParseAnswer(doc, xml, "ocdGetUserMessage");
      std::vector<std::string> lines;
      for (pugi::xml_node li : doc.document_element().child("TextI").children("Li")) lines.push_back(li.child_value());
      if (!lines.empty()) {
        std::string text;
        // The line break goes before each line but the first: "A" and "B" give "A\nB" without a
        // break at the end.
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
        FItems.push_back(std::make_unique<TUserMessage>(aTextID, aLanguage, text));
      }
    }
    m = Find(aTextID, aLanguage);
  }
  return m ? m->Text() : aText;
}

// ---- preview textures -------------------------------------------------------------

const QImage* TPreviewTextureCache::GetPreviewTextureOCD(TComConnection* aComCon, const std::string& aManufID,
                                                         const std::string& aMaterialname) {
  const std::string name = UpperAscii(aMaterialname);
  for (const auto& item : fTextureItems)
    if (item.fMaterialName == name) return item.fBitmap.get();
  auto answer = CallOCD(aComCon, katalia::dispid::odbPreviewTexture,
                        {aManufID, std::string("BASICS"), name, TRpcValue{}, TRpcValue{}});
  if (!answer) return nullptr;  // no server answer: asked again next time
  const std::string type = UpperAscii(AnswerText(*answer, 3));
  const std::optional<rpc::TRpcBytes> bytes = AnswerBytes(*answer, 4);
  if (!bytes) {
    // the server has no picture: remembered as such
    fTextureItems.push_back({name, nullptr});
    return nullptr;
  }
  TMemoryStream stream;
  convert_OCD::VariantToStream(*bytes, stream);
  // An empty picture and a type other than JPG or PNG also give null, but unlike a missing picture
  // they are not remembered.
  if (stream.Size() == 0) return nullptr;
  const std::string& data = stream.DataString();
  const char* format = type == "JPG" ? "JPG" : type == "PNG" ? "PNG" : nullptr;
  if (!format) return nullptr;
  QImage picture;
  // The format is given explicitly, so the data must be what the server's type says. Unreadable
  // data raises an error instead of passing as "no picture".
  if (!picture.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), format))
    throw std::runtime_error(_("Das Vorschaubild des Materials lässt sich nicht lesen: ") + aMaterialname);
  // JPG pictures go through JPEGToScaledBitmap, PNG pictures are kept in their own size.
  auto image = std::make_unique<QImage>(
      type == "JPG" ? JPEGToScaledBitmap(picture, 50, 25) : picture);
  fTextureItems.push_back({name, std::move(image)});
  // The cache keeps ownership; callers get a pointer that they must not delete.
  return fTextureItems.back().fBitmap.get();
}

// ---- external tables --------------------------------------------------------------

void TExternalTableCache::AddCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                                        const std::string& aInterferenceProperty,
                                        const std::vector<std::string>& aInputValues,
                                        const std::vector<std::string>& aInferencesList,
                                        const std::vector<std::string>& aOutputValues) {
  // Appends without looking for an equal set. Callers are expected to try GetCacheValue first, as
  // QueryExternalTable does.
  fSets.push_back({aSeriesID, aTableName, aInterferenceProperty, Joined(aInputValues), Joined(aInferencesList),
                   Joined(aOutputValues)});
}

// A hit needs the same spelling in all parts and the same order of entries: "A=1", "B=2" is
// another key than "B=2", "A=1". On a miss aOutputValues is left alone. A stored empty result is a
// hit too, so the return value, not the list, tells whether the query is known.
bool TExternalTableCache::GetCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                                        const std::string& aInterferenceProperty,
                                        const std::vector<std::string>& aInputValues,
                                        const std::vector<std::string>& aInferencesList,
                                        std::vector<std::string>& aOutputValues) const {
  const std::string input = Joined(aInputValues), inferences = Joined(aInferencesList);
  // The search runs on after a match, so among equal sets the one added last supplies the values.
  bool found = false;
  for (const auto& s : fSets)
    if (s.fSeriesID == aSeriesID && s.fTableName == aTableName && s.fInterferenceProperty == aInterferenceProperty &&
        s.fInputValues == input && s.fInferencesList == inferences) {
      aOutputValues = Split(s.fOutputValues);
      found = true;
    }
  return found;
}

// ---- series -----------------------------------------------------------------------

TOCD_Serie::TOCD_Serie(TOCD_CacheManager* aCacheManager)
    : fOCD_CacheManager(aCacheManager),
      fodbFunctions(aCacheManager),
      fodbProgInfo(aCacheManager),
      f2D3DList(aCacheManager),
      fRoundingConnection(aCacheManager->ComCon()),
      FRoundingCache(&fRoundingConnection),
      FUserMessageCache(aCacheManager->ComCon()) {}

std::string TOCD_Serie::GetODBFunction(const std::string& ManuID, const std::string& FuncName) {
  return fodbFunctions.GetFunction(ManuID, fSerie.SerieID, FuncName);
}

void TOCD_Serie::GetODB2D3D(const std::string& ManuID, const std::string& ODBName, std::string& aODB2D,
                            std::string& aODB3D) {
  f2D3DList.GetODB2D3D(ManuID, fSerie.SerieID, ODBName, aODB2D, aODB3D);
}

// For database versions up to 6 the manufacturers listed here get a fixed prefix whatever the
// program information says; others keep the value read. With version 6, H1 gives "_"; with version
// 7 it gives the catalogue's entry or "S".
std::string TOCD_Serie::GetODBProgInfo_PropValuePrefix() {
  std::string prefix = fodbProgInfo.GetPropValuePrefix(fSerie.SerieID);
  if (fSerieVersion.DBVersion_qvo <= 6) {
    const std::string& id = fOCD_CacheManager->ManufacturerID();
    if (id == "H0" || id == "H2" || id == "H3" || id == "H5") prefix = "S";
    if (id == "H1" || id == "H6") prefix = "_";
  }
  return prefix;
}

std::string TOCD_Serie::GetODBProgInfo_PropInfoPicPrefix(const std::string& aPropertyName) {
  std::string prefix = fodbProgInfo.GetPropInfoPicPrefix(fSerie.SerieID, aPropertyName);
  // The fixed prefixes also replace an empty result and "NO_PRAEFIX", so the check has to follow
  // the look-up.
  if (fSerieVersion.DBVersion_qvo < 7) {
    const std::string& id = fOCD_CacheManager->ManufacturerID();
    if (id == "H0") prefix = "DRX";
    if (id == "H5") prefix = "SSX";
  }
  return prefix;
}

std::unique_ptr<TRoundingListPointer> TOCD_Serie::GetRounding(const std::string& aRoundingID) {
  return FRoundingCache.GetRounding(fOCD_CacheManager->ManufacturerID(), fSerie.SerieID, aRoundingID);
}

std::string TOCD_Serie::GetUserMessage(const std::string& aTextID, const std::string& aLanguage) {
  return FUserMessageCache.GetUserMessage(fOCD_CacheManager->ManufacturerID(), fSerie.SerieID, aTextID, aLanguage);
}

TOCD_Serie* TOCD_SeriePool::GetSerie(const std::string& aSerieID) {
  return GetSerie(fOCD_CacheManager->ManufacturerID(), aSerieID);
}

// The pool is keyed by the upper-cased series ID alone; ManuID matters just when the server is
// asked. An unknown series gives null and is not remembered, so each further request for it goes
// to the server again.
TOCD_Serie* TOCD_SeriePool::GetSerie(const std::string& ManuID, const std::string& aSerieID) {
  if (auto it = fSerie_IDs.find(UpperAscii(aSerieID)); it != fSerie_IDs.end()) return it->second.get();
  auto answer = CallOCD(fOCD_CacheManager->ComCon(), katalia::dispid::ocdGetSerie,
                        {ManuID, aSerieID, std::string("DE"), TRpcValue{}});
  if (!answer) return nullptr;
  std::string line = AnswerText(*answer, 3);
  if (line.empty()) return nullptr;
  auto s = std::make_unique<TOCD_Serie>(fOCD_CacheManager);
  // The series object gets its ID here, after construction, and its look-ups depend on it. That is
  // why it enters the pool after this step; on an unreadable line it is destroyed with the
  // exception.
  if (!convert_OCD::ParseSerieLine(line, s->fSerie, s->fSerieVersion))
    throw EConvertError(_("Katalogserver, Methode ") + "ocdGetSerie: " + _("Die Antwort ist keine Serienzeile."));
  // Taken before the move, which empties s. The pool owns the object, and the pointer stays good
  // while the entry is in the map.
  TOCD_Serie* result = s.get();
  fSerie_IDs.emplace(UpperAscii(aSerieID), std::move(s));
  return result;
}

// ---- cache manager -----------------------------------------------------------------

TOCD_CacheManager::TOCD_CacheManager(TComConnection* aComCon, const TOCDManufacturerRec* aManufacturOCD,
                                     void* aParentNode)
    : fComConnection(aComCon), fManufacturOCD(aManufacturOCD), fParentNode(aParentNode) {
  fSeriePool = std::make_unique<TOCD_SeriePool>(this);
  // The relation pool has to exist before the property class pool, which is given a plain pointer
  // to it.
  fRelObPool = std::make_unique<TOCD_RelObjectPool>(aComCon);
  fPropertyClassPool = std::make_unique<TOCD_PropertyClassPool>(fRelObPool.get(), aComCon);
  fTextureCache = std::make_unique<TPreviewTextureCache>();
  fExternalTableCache = std::make_unique<TExternalTableCache>();
}

// The pointer leads into the map. AddPriceProfile can replace the entry or drop it with the rest,
// so the result must be used or copied before the next add.
const TOCD_CacheManager::TPriceProfileAnswer* TOCD_CacheManager::FindPriceProfile(const std::string& aKey) const {
  auto it = fPriceProfiles.find(aKey);
  return it == fPriceProfiles.end() ? nullptr : &it->second;
}

void TOCD_CacheManager::AddPriceProfile(const std::string& aKey, TPriceProfileAnswer aAnswer) {
  // every configuration tried makes a key: keep the memory bounded
  constexpr std::size_t kMaxPriceProfiles = 4096;
  // At the limit the whole store is cleared rather than single entries: the call that finds 4096
  // entries clears them and then inserts its own.
  if (fPriceProfiles.size() >= kMaxPriceProfiles) ClearPriceProfiles();
  fPriceProfiles.insert_or_assign(aKey, std::move(aAnswer));
}

// Takes the parts down in the reverse order of construction, so the property class pool goes
// before the relation pool it points to.
TOCD_CacheManager::~TOCD_CacheManager() {
  fExternalTableCache.reset();
  fTextureCache.reset();
  fPropertyClassPool.reset();
  fRelObPool.reset();
  fSeriePool.reset();
}

// An unknown series gives a default record, the same as GetVersionRec does; callers that must tell
// the difference have to look at its contents.
TOCDSerieRec TOCD_CacheManager::GetSerieRec(const std::string& aSerieID) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSerieID);
  return s ? s->Serie() : TOCDSerieRec{};
}

TOCDVersionRec TOCD_CacheManager::GetVersionRec(const std::string& aSerieID) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSerieID);
  return s ? s->SerieVersion() : TOCDVersionRec{};
}

TOCD_PropertyClass* TOCD_CacheManager::GetProperyClass(const std::string& aSerieID, const std::string& aPC_ID) {
  return fPropertyClassPool->GetPropertyClass(ManufacturerID(), aSerieID, aPC_ID);
}

TOCD_RelObjectClass* TOCD_CacheManager::GetRelationObjectClass(const std::string& aSerieID, std::int32_t aRelOb_ID) {
  return fRelObPool->GetRelObjectClass(ManufacturerID(), aSerieID, aRelOb_ID);
}

std::unique_ptr<TRoundingListPointer> TOCD_CacheManager::GetRounding(const std::string& aSeriesID,
                                                                     const std::string& aRoundingID) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSeriesID);
  return s ? s->GetRounding(aRoundingID) : nullptr;
}

std::string TOCD_CacheManager::GetUserMessage(const std::string& aSeriesID, const std::string& aTextID,
                                              const std::string& aLanguage) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSeriesID);
  return s ? s->GetUserMessage(aTextID, aLanguage) : std::string();
}

// Tries the manager's own manufacturer first and the given one second. Since the pool ignores the
// manufacturer on a hit, a series once loaded for another manufacturer is found by the first call.
TOCD_Serie* TOCD_CacheManager::SerieFor(const std::string& ManuID, const std::string& aSerieID) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSerieID);
  return s ? s : fSeriePool->GetSerie(ManuID, aSerieID);
}

std::string TOCD_CacheManager::GetODBFunction(const std::string& ManueID, const std::string& SerieID,
                                              const std::string& FunctionName) {
  TOCD_Serie* s = SerieFor(ManueID, SerieID);
  return s ? s->GetODBFunction(ManueID, FunctionName) : std::string();
}

void TOCD_CacheManager::GetODB2D3D(const std::string& ManuID, const std::string& aSerieID,
                                   const std::string& aODBName, std::string& aODB2D, std::string& aODB3D) {
  // Cleared first, so an unknown series does not leave the caller's old texts standing as if they
  // were the answer.
  aODB2D.clear();
  aODB3D.clear();
  if (TOCD_Serie* s = SerieFor(ManuID, aSerieID)) s->GetODB2D3D(ManuID, aODBName, aODB2D, aODB3D);
}

const pugi::xml_document* TOCD_CacheManager::GetODBFunctionsXML(const std::string& ManuID,
                                                                const std::string& aSerieID) {
  TOCD_Serie* s = SerieFor(ManuID, aSerieID);
  if (!s) return nullptr;
  // Any function look-up loads the document on first use, so the name does not matter and the
  // result is dropped. The document returned below belongs to the series object.
  s->GetODBFunction(ManuID, "Dummy");
  return s->SerieFunctionsXML();
}

const QImage* TOCD_CacheManager::GetODBPreviewTexture(const std::string& ManuID, const std::string& aMaterialName) {
  return fTextureCache->GetPreviewTextureOCD(fComConnection, ManuID, aMaterialName);
}

// Empty means that the series was not found; a known series without an entry gives "S" or its
// fixed prefix instead.
std::string TOCD_CacheManager::GetODBPropValuePrefix(const std::string& aSerieID) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSerieID);
  return s ? s->GetODBProgInfo_PropValuePrefix() : std::string();
}

std::string TOCD_CacheManager::GetODBPropInfoPicPrefix(const std::string& aSerieID, const std::string& aPropertyName) {
  TOCD_Serie* s = fSeriePool->GetSerie(aSerieID);
  return s ? s->GetODBProgInfo_PropInfoPicPrefix(aPropertyName) : std::string();
}

bool TOCD_CacheManager::GetExternalTableCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                                                   const std::string& aInterferenceProperty,
                                                   const std::vector<std::string>& aInputValues,
                                                   const std::vector<std::string>& aInferencesList,
                                                   std::vector<std::string>& aOutputValues) const {
  return fExternalTableCache->GetCacheValue(aSeriesID, aTableName, aInterferenceProperty, aInputValues,
                                            aInferencesList, aOutputValues);
}

void TOCD_CacheManager::SetExternalTableCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                                                   const std::string& aInterferenceProperty,
                                                   const std::vector<std::string>& aInputValues,
                                                   const std::vector<std::string>& aInferencesList,
                                                   const std::vector<std::string>& aOutputValues) {
  fExternalTableCache->AddCacheValue(aSeriesID, aTableName, aInterferenceProperty, aInputValues, aInferencesList,
                                     aOutputValues);
}

// Clears the validations when the article differs from that of the last call: for calls with A, A,
// B, A the second one clears nothing, the third and fourth do. The pointer serves for comparison
// and is not dereferenced here.
void TOCD_CacheManager::ClearAllRelObjectsValidation(const void* aLastRelObjArticle) {
  if (aLastRelObjArticle != fLastRelObjArticle) fRelObPool->ClearRelObjectsValidation();
  fLastRelObjArticle = aLastRelObjArticle;
}

}  // namespace kelmoria::configurator

/*
 * Keeps the program's settings as one XML document in memory: the constructor loads it, the read
 * methods look up elements in it, and the write methods change it and rewrite the whole file
 * through Save. Settings that belong to a manuId sit in child elements of the manu element with
 * that id; connect strings and BricsCAD paths sit under global, tree headers under user. Values
 * travel as attribute text in TAttr lists, and ToBool and ToInt turn them into typed values.
 * GetBricsCADPaths saves as well, because it drops paths that no longer exist.
 */
#include "Unit_AppSettings.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FirebirdMigrationUtils.h"
#include "UnitBase64.h"

namespace fs = std::filesystem;

namespace kelmoria::dbtools {
namespace {

bool SameText(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

// Follows the Linux link to the running executable; the result is empty when the link cannot be
// read.
fs::path ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

// First child of that name (with the attribute value when given), else a new one.
pugi::xml_node FindOrAddElem(pugi::xml_node parent, const char* name, const char* attr = nullptr,
                             const std::string& value = {}) {
  // The attribute value is compared exactly, so ids that differ in case give two elements. A
  // missing attribute compares as an empty text. With duplicates the first one in the document
  // wins, for reading and writing alike.
  for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name))
    if (!attr || value == n.attribute(attr).value()) return n;
  // The new element exists in memory only, until some later Save writes the document.
  pugi::xml_node n = parent.append_child(name);
  if (attr) n.append_attribute(attr) = value.c_str();
  return n;
}

struct TAttr {
  const char* name;
  std::string value;  // default on read, value on write
};

// Reads attributes; a missing one gives its default. Only the element is
// created: an empty attribute saved by a later write would read back as a
// value instead of the default.
void ReadAttrs(pugi::xml_node n, std::vector<TAttr>& attrs) {
  // A present but empty attribute replaces the default with an empty text. ToBool and ToInt then
  // fall back to the default their caller passes, while plain texts stay empty.
  for (auto& a : attrs)
    if (pugi::xml_attribute x = n.attribute(a.name)) a.value = x.value();
}
// Replaces the whole attribute set, so an attribute left out of the list is lost. For that reason
// it must not be used on a manu, series or VSTHeader element, whose id is needed to find it again.
void WriteAttrs(pugi::xml_node n, const std::vector<TAttr>& attrs) {
  n.remove_attributes();
  for (const auto& a : attrs) n.append_attribute(a.name) = a.value.c_str();
}

std::string B(bool v) { return v ? "-1" : "0"; }
// Accepts the words true and false in any case, or a whole number where everything but 0 is true:
// "-1" and "1" give true, "0" gives false, "yes" gives def.
bool ToBool(const std::string& s, bool def) {
  if (SameText(s, "true")) return true;
  if (SameText(s, "false")) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // strtol leaves end on the terminating zero for an empty text too, so the empty case needs its
  // own test; otherwise "" would read as 0 and hide the default.
  if (s.empty() || *end) return def;
  return v != 0;
}
// The whole text must be a number: "12" gives 12, while "12px" and "" give def.
int ToInt(const std::string& s, int def) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  return (s.empty() || *end) ? def : static_cast<int>(v);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

}  // namespace

// A set but empty XDG_CONFIG_HOME counts as unset. With HOME as "/home/u" the folder becomes
// "/home/u/.config/Kelmoria/Quorx2"; without HOME the base is "/.config".
fs::path TAppSettings::GetSettingsFolder() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  fs::path base = (x && *x) ? fs::path(x) : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/") / ".config";
  return base / "Kelmoria" / "Quorx2";
}

fs::path TAppSettings::GetSettingsFileName() { return GetSettingsFolder() / "quorx2.xml"; }

TAppSettings::TAppSettings() : doc_(std::make_unique<pugi::xml_document>()) {
  // The order matters: the user's own file hides the one in the program folder, which serves only
  // as long as the user has none.
  fs::path candidates[] = {GetSettingsFileName(), ProgramFolder() / "quorx2.xml"};
  for (const auto& f : candidates) {
    std::error_code ec;
    if (f.empty() || !fs::is_regular_file(f, ec)) continue;
    // pugixml drops the XML declaration by default. It is kept here because Save takes the output
    // encoding from it.
    pugi::xml_parse_result r = doc_->load_file(f.c_str(), pugi::parse_default | pugi::parse_declaration);
    // A damaged file stops the construction instead of falling through to the next candidate.
    // Going on with other or empty settings would let the next Save overwrite the user's file.
    if (!r)
      throw ESettingsFileError("Die Einstellungsdatei \"" + f.string() + "\" ist fehlerhaft: " + r.description());
    encoding_ = r.encoding;
    loadedFrom_ = f;
    break;
  }
  // Reached without a root element only when no file was found. The other methods hang their
  // elements below the root, and pugixml ignores additions to a null node, so without this nothing
  // could be stored.
  if (!doc_->document_element()) doc_->append_child("quorx2_settings");
}

TAppSettings::~TAppSettings() = default;

// Writes to the user's file even when the settings came from the program folder; from then on the
// constructor finds the user's file first.
void TAppSettings::Save() {
  fs::path f = GetSettingsFileName();
  fs::create_directories(f.parent_path());
  pugi::xml_encoding enc = pugi::encoding_utf8;
  pugi::xml_node decl = doc_->first_child();
  if (decl.type() == pugi::node_declaration) {
    // The bytes must match the encoding the declaration names, since the next load decodes by it.
    // Other names and a missing encoding attribute give UTF-8.
    std::string e = LowerAscii(decl.attribute("encoding").value());
    if (e == "iso-8859-1" || e == "windows-1252" || e == "latin1") enc = pugi::encoding_latin1;
    else if (e == "utf-16") enc = pugi::encoding_utf16_le;
  } else if (encoding_ == pugi::encoding_latin1) {
    enc = pugi::encoding_latin1;
  }
  // the whole document through a temporary file, so a failure leaves the old one
  fs::path tmp = f;
  // The temporary file lies in the same folder as its target, so the rename stays within one file
  // system and replaces the old file in a single step.
  tmp += ".tmp";
  if (!doc_->save_file(tmp.c_str(), "  ", pugi::format_default, enc))
    throw ESettingsFileError("Die Einstellungsdatei \"" + f.string() + "\" kann nicht geschrieben werden.");
  fs::rename(tmp, f);
}

pugi::xml_node TAppSettings::Root() { return doc_->document_element(); }

// Creates both levels when missing, so even a read of an unknown manuId adds elements to the
// document in memory.
pugi::xml_node TAppSettings::Manu(const std::string& manuId, const char* child) {
  return FindOrAddElem(FindOrAddElem(Root(), "manu", "id", manuId), child);
}

void TAppSettings::ReadConnectStrings(std::vector<std::string>& aListe, std::string& aDefault) {
  aListe.clear();
  // Uses plain child lookups, which pass null nodes along in pugixml; a document without connect
  // strings gives an empty list and gains no elements.
  pugi::xml_node cs = Root().child("global").child("connectstrings");
  for (pugi::xml_node n = cs.child("connectstring"); n; n = n.next_sibling("connectstring")) {
    aListe.push_back(n.text().get());
    // When no entry is marked, aDefault keeps the value the caller put in; when several are
    // marked, the last one wins.
    if (std::string(n.attribute("default").value()) == "1") aDefault = n.text().get();
  }
}

void TAppSettings::AddConnectString(const std::string& aConnectString) {
  // New entries are stored in lower case. One already present in another spelling keeps its text
  // and just becomes the default: adding "SRV:A" to a stored "Srv:a" leaves "Srv:a" with default
  // "1".
  const std::string s = LowerAscii(aConnectString);
  pugi::xml_node cs = FindOrAddElem(FindOrAddElem(Root(), "global"), "connectstrings");
  bool found = false;
  for (pugi::xml_node n = cs.child("connectstring"); n; n = n.next_sibling("connectstring")) {
    bool same = SameText(n.text().get(), s);
    found = found || same;
    // Removed and appended again so that older entries without the attribute get one too; each
    // entry but the matching one ends up with "0".
    n.remove_attribute("default");
    n.append_attribute("default") = same ? "1" : "0";
  }
  if (!found) {
    pugi::xml_node n = cs.append_child("connectstring");
    n.text() = s.c_str();
    n.append_attribute("default") = "1";
  }
  SortConnectStrings();
  Save();
}

// Rebuilds the list from the texts and the default mark alone, so other attributes of an entry do
// not survive. It does not save; AddConnectString does that afterwards.
void TAppSettings::SortConnectStrings() {
  pugi::xml_node cs = FindOrAddElem(FindOrAddElem(Root(), "global"), "connectstrings");
  std::vector<std::string> texts;
  std::string def;
  for (pugi::xml_node n = cs.first_child(); n; n = n.next_sibling()) {
    texts.push_back(n.text().get());
    if (std::string(n.attribute("default").value()) == "1") def = n.text().get();
  }
  // Ordered without regard to case; entries that differ only in case keep their document order.
  std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return LowerAscii(a) < LowerAscii(b); });
  while (cs.first_child()) cs.remove_child(cs.first_child());
  for (const auto& t : texts) {
    pugi::xml_node n = cs.append_child("connectstring");
    n.text() = t.c_str();
    // The default is found again by its exact text, as the elements that carried the mark are gone
    // by now.
    n.append_attribute("default") = (!def.empty() && t == def) ? "1" : "0";
  }
}

// Returns the stored paths that still exist, sorted, with SetIndex as the position of the default,
// or -1 when none is marked or the marked one is gone. Stored "b" (default) and "a" give {"a",
// "b"} and SetIndex 1.
void TAppSettings::GetBricsCADPaths(std::vector<std::string>& Paths, int& SetIndex) {
  pugi::xml_node bc = FindOrAddElem(FindOrAddElem(Root(), "global"), "bricscad");
  std::vector<std::string> found;
  std::string def;
  for (pugi::xml_node n = bc.last_child(); n;) {
    // Taken before the node may be removed, because a removed node can no longer lead to its
    // neighbour.
    pugi::xml_node prev = n.previous_sibling();
    if (std::string(n.name()) == "path") {
      std::error_code ec;
      if (fs::exists(n.text().get(), ec)) {
        found.push_back(n.text().get());
        if (std::string(n.attribute("default").value()) == "1") def = n.text().get();
      } else {
        bc.remove_child(n);
      }
    }
    n = prev;
  }
  std::sort(found.begin(), found.end());
  // The index is worked out only after the sort, which moves the entries.
  SetIndex = -1;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!def.empty() && found[i] == def) SetIndex = static_cast<int>(i);
  Paths = found;
  // Makes the removal of vanished paths permanent, so this read also writes the file and can throw
  // ESettingsFileError.
  Save();
}

void TAppSettings::AddOrSetDefaultBricsCADPath(const std::string& Path, bool SetDefault) {
  pugi::xml_node bc = FindOrAddElem(FindOrAddElem(Root(), "global"), "bricscad");
  for (pugi::xml_node n = bc.first_child(); n; n = n.next_sibling()) {
    // Compared without regard to case, so one program folder in two spellings does not become two
    // entries.
    if (std::string(n.name()) == "path" && SameText(n.text().get(), Path)) {
      if (SetDefault) WriteAttrs(n, {{"default", "1"}});
      return;
    }
    if (SetDefault) WriteAttrs(n, {{"default", "0"}});
  }
  pugi::xml_node n = bc.append_child("path");
  n.text() = Path.c_str();
  // Without SetDefault the new entry carries no default attribute, which GetBricsCADPaths reads as
  // not being the default.
  if (SetDefault) n.append_attribute("default") = "1";
  Save();
}

void TAppSettings::FindAndCheckBricsCADPaths(std::vector<std::string>& Paths, int& SetIndex) {
  // Loads the known paths first; the search below adds only what they lack.
  GetBricsCADPaths(Paths, SetIndex);
  for (const char* var : {"ProgramW6432", "PROGRAMFILES(X86)"}) {
    const char* base = std::getenv(var);
    if (!base || !*base) continue;
    std::error_code ec;
    // When the folder is missing, the error code turns the iterator into an end iterator and the
    // loop runs zero times.
    for (const auto& e : fs::directory_iterator(fs::path(base) / "Bricsys", ec)) {
      std::string name = LowerAscii(e.path().filename().string());
      fs::path exe = e.path() / "bricscad.exe";
      // The name must begin with "bricscad v", so a folder "BricsCAD V24 en_US" is taken and one
      // named "BricsCAD" is passed over.
      if (!e.is_directory() || name.rfind("bricscad v", 0) != 0 || !fs::exists(exe)) continue;
      // Paths grows during the search, so a program reached through both variables is added once.
      bool known = std::any_of(Paths.begin(), Paths.end(), [&](const std::string& p) { return SameText(p, exe.string()); });
      if (known) continue;
      AddOrSetDefaultBricsCADPath(exe.string(), !Paths.empty());
      Paths.push_back(exe.string());
    }
  }
}

TExportSettings TAppSettings::ReadExportSettings(const std::string& manuId) {
  TExportSettings d;
  // The positions are a contract with the a[0] to a[19] reads below; an entry inserted in the
  // middle shifts all that follow. Booleans and numbers start as empty texts, which makes ToBool
  // and ToInt return the values of the default-constructed d.
  std::vector<TAttr> a = {{"ex_dir", d.aExportDir}, {"ex_xcf", ""}, {"ex_ofml", ""}, {"ex_ocd", ""}, {"ex_addons", ""},
                          {"ex_Ebase", ""}, {"ex_ocd4", ""}, {"ex_startpcon", ""}, {"ex_postbuildbatch", ""},
                          {"ex_series", ""}, {"ex_closeplanner", ""}, {"ex_changemanu", ""}, {"ex_newshort", ""},
                          {"ex_woprices", ""}, {"ex_ppr", ""}, {"ex_pprstring", ""}, {"ex_combopathindex", ""},
                          {"ex_ocdversionfromseries", ""}, {"ex_region", ""}, {"ex_inplists", ""}};
  ReadAttrs(Manu(manuId, "export"), a);
  TExportSettings s;
  s.aExportDir = a[0].value;
  s.aXCF = ToBool(a[1].value, d.aXCF);
  s.aOFML = ToBool(a[2].value, d.aOFML);
  s.aOCD = ToBool(a[3].value, d.aOCD);
  s.aAddOns = ToBool(a[4].value, d.aAddOns);
  s.aEbase = ToBool(a[5].value, d.aEbase);
  s.aOCD4 = ToBool(a[6].value, d.aOCD4);
  s.aStartpCon = ToBool(a[7].value, d.aStartpCon);
  s.aPostBuildBatch = a[8].value;
  s.aSelectedSerieIDs = a[9].value;
  s.aClosePlanner = ToBool(a[10].value, d.aClosePlanner);
  s.aChangeHersteller = ToBool(a[11].value, d.aChangeHersteller);
  s.aNewKuerzel = a[12].value;
  s.aWithoutPrices = ToBool(a[13].value, d.aWithoutPrices);
  s.aWritePPRToManuCFG = ToBool(a[14].value, d.aWritePPRToManuCFG);
  s.aPPRForManuCFG = a[15].value;
  s.aComboPathsIndex = ToInt(a[16].value, d.aComboPathsIndex);
  s.aGetOCDVersionFromSeries = ToBool(a[17].value, d.aGetOCDVersionFromSeries);
  s.aVertriebsgebietID = ToInt(a[18].value, d.aVertriebsgebietID);
  s.aInpLists = ToBool(a[19].value, d.aInpLists);
  return s;
}

void TAppSettings::WriteExportSettings(const std::string& manuId, const TExportSettings& s) {
  // The names must match those of ReadExportSettings exactly, including the capital in ex_Ebase,
  // because XML attribute names are case-sensitive; a name that differs would read back as its
  // default.
  WriteAttrs(Manu(manuId, "export"),
             {{"ex_dir", s.aExportDir}, {"ex_xcf", B(s.aXCF)}, {"ex_ofml", B(s.aOFML)}, {"ex_ocd", B(s.aOCD)},
              {"ex_addons", B(s.aAddOns)}, {"ex_Ebase", B(s.aEbase)}, {"ex_ocd4", B(s.aOCD4)},
              {"ex_startpcon", B(s.aStartpCon)}, {"ex_postbuildbatch", s.aPostBuildBatch},
              {"ex_series", s.aSelectedSerieIDs}, {"ex_closeplanner", B(s.aClosePlanner)},
              {"ex_changemanu", B(s.aChangeHersteller)}, {"ex_newshort", s.aNewKuerzel},
              {"ex_woprices", B(s.aWithoutPrices)}, {"ex_ppr", B(s.aWritePPRToManuCFG)},
              {"ex_pprstring", s.aPPRForManuCFG}, {"ex_combopathindex", std::to_string(s.aComboPathsIndex)},
              {"ex_ocdversionfromseries", B(s.aGetOCDVersionFromSeries)},
              {"ex_region", std::to_string(s.aVertriebsgebietID)}, {"ex_inplists", B(s.aInpLists)}});
  Save();
}

std::string TAppSettings::ReadLastEditedSeries(const std::string& manuId) {
  // Gives an empty text when no series was saved for this manuId.
  std::vector<TAttr> a = {{"id", ""}};
  ReadAttrs(Manu(manuId, "serieedited"), a);
  return a[0].value;
}
void TAppSettings::WriteLastEditedSeries(const std::string& manuId, const std::string& seriesId) {
  WriteAttrs(Manu(manuId, "serieedited"), {{"id", seriesId}});
  Save();
}

void TAppSettings::ReadCataloguePicSettings(const std::string& manuId, int& width, int& height, bool& use) {
  std::vector<TAttr> a = {{"xcfpicwidth", ""}, {"xcfpicheight", ""}, {"xcfpicuse", ""}};
  ReadAttrs(Manu(manuId, "xcfpicset"), a);
  // Sizes that are missing or not a whole number become 100, so "250px" gives 100 as well.
  width = ToInt(a[0].value, 100);
  height = ToInt(a[1].value, 100);
  use = ToBool(a[2].value, false);
}
void TAppSettings::WriteCataloguePicSettings(const std::string& manuId, int width, int height, bool use) {
  // Written as one set: all three values are replaced together, even if only one changed.
  WriteAttrs(Manu(manuId, "xcfpicset"),
             {{"xcfpicwidth", std::to_string(width)}, {"xcfpicheight", std::to_string(height)}, {"xcfpicuse", B(use)}});
  Save();
}

std::string TAppSettings::ReadLastExportTranslationDB(const std::string& manuId) {
  std::vector<TAttr> a = {{"lasttranslationdb", ""}};
  ReadAttrs(Manu(manuId, "translation"), a);
  return a[0].value;
}
void TAppSettings::WriteLastExportTranslationDB(const std::string& manuId, const std::string& db) {
  WriteAttrs(Manu(manuId, "translation"), {{"lasttranslationdb", db}});
  Save();
}

TPriceFilterSettings TAppSettings::ReadPriceFilterSettingsExcel(const std::string& manuId) {
  std::vector<TAttr> a = {{"exportextraprice", ""}, {"filtercurr", ""}, {"filterdatefrom", ""}, {"filterdateto", ""},
                          {"filterpl", ""}};
  // The element name must stay as spelled here and in WritePriceFilterSettingsExcel, or filters
  // already stored are no longer found.
  ReadAttrs(Manu(manuId, "pricefiletrexcel"), a);
  TPriceFilterSettings s;
  // A missing value means true here, whatever TPriceFilterSettings itself starts with.
  // FilterString is not part of this element and keeps its initial value.
  s.ExportExtraPrice = ToBool(a[0].value, true);
  s.FilterCurr = a[1].value;
  s.FilterDateFrom = a[2].value;
  s.FilterDateTo = a[3].value;
  s.FilterPL = ToInt(a[4].value, 0);
  return s;
}
void TAppSettings::WritePriceFilterSettingsExcel(const std::string& manuId, const TPriceFilterSettings& s) {
  WriteAttrs(Manu(manuId, "pricefiletrexcel"),
             {{"exportextraprice", B(s.ExportExtraPrice)}, {"filtercurr", s.FilterCurr},
              {"filterdatefrom", s.FilterDateFrom}, {"filterdateto", s.FilterDateTo},
              {"filterpl", std::to_string(s.FilterPL)}});
  Save();
}

TPriceFilterSettings TAppSettings::ReadPriceFilterSettingsSerie(const std::string& manuId, const std::string& seriesId) {
  std::vector<TAttr> a = {{"filterstring", ""}, {"filtercurr", ""}, {"filterdatefrom", ""}, {"filterdateto", ""},
                          {"filterpl", ""}};
  // The filter sits in a series element inside the manu element, so the same seriesId under two
  // manuIds has two separate filters.
  pugi::xml_node series = FindOrAddElem(FindOrAddElem(Root(), "manu", "id", manuId), "series", "id", seriesId);
  ReadAttrs(FindOrAddElem(series, "pricefilter"), a);
  // ExportExtraPrice is neither stored nor read for a series and keeps the value
  // TPriceFilterSettings starts with.
  TPriceFilterSettings s;
  s.FilterString = a[0].value;
  s.FilterCurr = a[1].value;
  s.FilterDateFrom = a[2].value;
  s.FilterDateTo = a[3].value;
  s.FilterPL = ToInt(a[4].value, 0);
  return s;
}
void TAppSettings::WritePriceFilterSettingsSerie(const std::string& manuId, const std::string& seriesId,
                                                 const TPriceFilterSettings& s) {
  pugi::xml_node series = FindOrAddElem(FindOrAddElem(Root(), "manu", "id", manuId), "series", "id", seriesId);
  // The attributes go to the pricefilter child; writing them to the series element itself would
  // wipe its id.
  WriteAttrs(FindOrAddElem(series, "pricefilter"),
             {{"filterstring", s.FilterString}, {"filtercurr", s.FilterCurr}, {"filterdatefrom", s.FilterDateFrom},
              {"filterdateto", s.FilterDateTo}, {"filterpl", std::to_string(s.FilterPL)}});
  Save();
}

TCleanupSettings TAppSettings::ReadSeriesCleanupConfigSettings(const std::string& manuId) {
  std::vector<TAttr> a = {{"cleanquorx2entries", ""}, {"cleanoldentries", ""}, {"standardentries", ""},
                          {"cleanoampath", ""}, {"cleanoampathdefaultonly", ""}, {"cleanproginfo", ""},
                          {"cleanproginfodefaultonly", ""}, {"cleanproginfopath", ""},
                          {"cleanproginfopathdefaultonly", ""}, {"cleanlanguageentries", ""},
                          {"cleanonlyemptylanguageheaders", ""}, {"additionalentries", ""}};
  ReadAttrs(Manu(manuId, "cleanupconfig"), a);
  TCleanupSettings d, s;
  // Three lists run in parallel: entry i of the attributes, of fields and of defaults must mean
  // the same setting. A new flag has to go to the same place in each, before additionalentries,
  // and the loop bound and the index 11 must grow with it.
  bool* fields[] = {&s.CleanQuorx2Entries, &s.CleanOldEntries, &s.CleanStandardEntries, &s.CleanOAMPath,
                    &s.CleanOAMPathDefaultOnly, &s.CleanProginfo, &s.CleanProginfoDefaultOnly, &s.CleanProginfoPath,
                    &s.CleanProginfoPathDefaultOnly, &s.CleanLanguageEntries, &s.CleanOnlyEmptyLanguageHeaders};
  const bool* defaults[] = {&d.CleanQuorx2Entries, &d.CleanOldEntries, &d.CleanStandardEntries, &d.CleanOAMPath,
                            &d.CleanOAMPathDefaultOnly, &d.CleanProginfo, &d.CleanProginfoDefaultOnly,
                            &d.CleanProginfoPath, &d.CleanProginfoPathDefaultOnly, &d.CleanLanguageEntries,
                            &d.CleanOnlyEmptyLanguageHeaders};
  for (int i = 0; i < 11; ++i) *fields[i] = ToBool(a[i].value, *defaults[i]);
  // Turns the marker back into line breaks: "a&#xDb" becomes "a", a line break and "b".
  // WriteSeriesCleanupConfigSettings does the reverse, so both must use the same marker.
  s.AdditionalEntries = ReplaceAll(a[11].value, "&#xD", "\r\n");
  return s;
}

void TAppSettings::WriteSeriesCleanupConfigSettings(const std::string& manuId, const TCleanupSettings& s) {
  // "-1" for true as every other boolean of the file; "1" still reads as true
  const auto b = B;
  // Only "\r\n" pairs become the marker in additionalentries; a lone "\n" is handed on as it is.
  // pugixml escapes the ampersand on saving, so the marker loads again as plain text.
  WriteAttrs(Manu(manuId, "cleanupconfig"),
             {{"cleanquorx2entries", b(s.CleanQuorx2Entries)}, {"cleanoldentries", b(s.CleanOldEntries)},
              {"standardentries", b(s.CleanStandardEntries)}, {"cleanoampath", b(s.CleanOAMPath)},
              {"cleanoampathdefaultonly", b(s.CleanOAMPathDefaultOnly)}, {"cleanproginfo", b(s.CleanProginfo)},
              {"cleanproginfodefaultonly", b(s.CleanProginfoDefaultOnly)},
              {"cleanproginfopath", b(s.CleanProginfoPath)},
              {"cleanproginfopathdefaultonly", b(s.CleanProginfoPathDefaultOnly)},
              {"cleanlanguageentries", b(s.CleanLanguageEntries)},
              {"cleanonlyemptylanguageheaders", b(s.CleanOnlyEmptyLanguageHeaders)},
              {"additionalentries", ReplaceAll(s.AdditionalEntries, "\r\n", "&#xD")}});
  Save();
}

std::string TAppSettings::ReadDefaultLanguage(const std::string& manuId) {
  // "DE" applies only while the attribute is missing; a language saved as an empty text comes back
  // empty.
  std::vector<TAttr> a = {{"lang", "DE"}};
  ReadAttrs(Manu(manuId, "defaultlang"), a);
  return a[0].value;
}
void TAppSettings::WriteDefaultLanguage(const std::string& manuId, const std::string& lang) {
  WriteAttrs(Manu(manuId, "defaultlang"), {{"lang", lang}});
  Save();
}

std::string TAppSettings::ReadXOCDImportDir(const std::string& manuId) {
  // The drive root is returned until a folder has been written for this manuId.
  std::vector<TAttr> a = {{"dir", "C:\\"}};
  ReadAttrs(Manu(manuId, "xocdimport"), a);
  return a[0].value;
}
void TAppSettings::WriteXOCDImportDir(const std::string& manuId, const std::string& dir) {
  WriteAttrs(Manu(manuId, "xocdimport"), {{"dir", dir}});
  Save();
}

// Header data is kept per formClass under user, independent of any manuId. The bytes are stored as
// Base64 text, since XML text cannot hold arbitrary binary data.
std::vector<std::uint8_t> TAppSettings::ReadVirtualTreeViewHeaderSettings(const std::string& formClass) {
  pugi::xml_node n = FindOrAddElem(FindOrAddElem(Root(), "user"), "VSTHeader", "id", formClass);
  std::string bytes = kelmoria::Base64Decode(n.text().get());
  return {bytes.begin(), bytes.end()};
}
void TAppSettings::WriteVirtualTreeViewHeaderSettings(const std::string& formClass,
                                                      const std::vector<std::uint8_t>& data) {
  pugi::xml_node n = FindOrAddElem(FindOrAddElem(Root(), "user"), "VSTHeader", "id", formClass);
  // The view takes its length from the vector, so zero bytes inside the data do not cut it short.
  // Only the element's text is set, which leaves the id attribute in place for the next lookup.
  n.text() = kelmoria::Base64Encode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())).c_str();
  Save();
}

}  // namespace kelmoria::dbtools

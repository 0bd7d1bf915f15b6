#include "Translation.h"

#include "AppHooks.h"
#include "SharedSlots.h"

#include <libintl.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace kelmoria {
namespace {

bool g_active = false;
std::string g_language = "de";

struct TExclusions {
  std::set<std::string, std::less<>> Classes;
  // class name -> lower-case property names
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> Properties;
};

TExclusions& Exclusions() {
  static TExclusions table;
  return table;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool IsPlainCLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// glibc's gettext ignores LANGUAGE while LC_MESSAGES is the plain C locale,
// and the toolkit resets the locale from the environment when it starts;
// C.UTF-8 is always there and lets LANGUAGE pick our catalogue.
void KeepMessagesLocale() {
  if (IsPlainCLocale(std::setlocale(LC_MESSAGES, nullptr))) std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace

std::string LanguageFromEnvironment() {
  std::string code;
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') {
      code = value;
      break;
    }
  }
  code = code.substr(0, code.find(':'));
  // "ks_IN@devanagari" is not German
  code = code.substr(0, code.find_first_of(".@"));
  return code.find("de") != std::string::npos ? "de" : "en";
}

void InitTranslation(const std::string& localeDir) {
  const std::string language = LanguageFromEnvironment();
  if (IsPlainCLocale(std::setlocale(LC_MESSAGES, ""))) std::setlocale(LC_MESSAGES, "C.UTF-8");
  // The toolkit took the user's locale for every category when it started.
  // Numbers in files, SQL texts and the readers' strtod/printf keep the
  // point ("1963.5", not "1963,5"); the interface formats its numbers
  // through QLocale, which reads the user's settings itself.
  std::setlocale(LC_NUMERIC, "C");
  ::setenv("LANGUAGE", language.c_str(), 1);
  ::bindtextdomain(TranslationTextDomain, localeDir.c_str());
  // the catalogues are UTF-8 and so is every string of ours, whatever
  // LC_CTYPE says
  ::bind_textdomain_codeset(TranslationTextDomain, "UTF-8");
  // also tells gettext to drop what it cached under the old LANGUAGE
  ::textdomain(TranslationTextDomain);
  g_language = language;
  g_active = true;
  if (SharedSlots().App.TranslateToolkit) SharedSlots().App.TranslateToolkit(language);
}

void SwitchTranslationOff() {
  g_active = false;
  g_language = "de";
}

std::string CurrentLanguage() { return g_language; }

std::string Translate(std::string_view text) {
  // gettext answers the empty key with the catalogue header
  if (text.empty()) return {};
  std::string key(text);
  if (!g_active) return key;
  KeepMessagesLocale();
  return ::dgettext(TranslationTextDomain, key.c_str());
}

std::string TranslateIn(std::string_view context, std::string_view text) {
  if (text.empty()) return {};
  std::string key(text);
  if (!g_active) return key;
  KeepMessagesLocale();
  // gettext keys an entry with a msgctxt as context EOT text
  const std::string keyed = std::string(context) + '\004' + key;
  const char* found = ::dgettext(TranslationTextDomain, keyed.c_str());
  return found == keyed ? key : std::string(found);
}

// ---- exclusion table ----------------------------------------------------

void TP_GlobalIgnoreClass(std::string_view className) { Exclusions().Classes.emplace(className); }

void TP_GlobalIgnoreClassProperty(std::string_view className, std::string_view propertyName) {
  auto& props = Exclusions().Properties;
  auto it = props.find(className);
  if (it == props.end()) it = props.emplace(std::string(className), std::set<std::string, std::less<>>{}).first;
  it->second.insert(Lower(propertyName));
}

bool IsClassIgnored(std::string_view className) { return Exclusions().Classes.contains(className); }

bool IsPropertyIgnored(std::string_view className, std::string_view propertyName) {
  const auto& props = Exclusions().Properties;
  auto it = props.find(className);
  return it != props.end() && it->second.contains(Lower(propertyName));
}

bool IsClassIgnored(const TInheritsFn& inherits) {
  for (const auto& name : Exclusions().Classes)
    if (inherits(name.c_str())) return true;
  return false;
}

bool IsPropertyIgnored(const TInheritsFn& inherits, std::string_view propertyName) {
  const std::string name = Lower(propertyName);
  for (const auto& [className, names] : Exclusions().Properties)
    if (names.contains(name) && inherits(className.c_str())) return true;
  return false;
}

void ClearTranslationExclusions() {
  Exclusions().Classes.clear();
  Exclusions().Properties.clear();
}

void InstallDefaultTranslationExclusions() {
  TP_GlobalIgnoreClassProperty("QAction", "Category");
  TP_GlobalIgnoreClassProperty("QWidget", "HelpKeyword");
  TP_GlobalIgnoreClassProperty("QWidget", "ImeName");
  TP_GlobalIgnoreClassProperty("QStackedWidget", "Pages");
  for (const char* p : {"DefaultExpression", "FieldName", "KeyFields", "LookupKeyFields", "LookupResultField", "Origin"})
    TP_GlobalIgnoreClassProperty("TField", p);
  TP_GlobalIgnoreClassProperty("TFieldDef", "Name");
  for (const char* p : {"DataField", "ValueChecked", "ValueUnchecked"}) TP_GlobalIgnoreClassProperty("TwwDBComboBox", p);
  for (const char* c : {"TDBCheckBox", "TwwDBEdit", "TDBMemo", "TwwDBRichEdit"}) TP_GlobalIgnoreClassProperty(c, "DataField");
  TP_GlobalIgnoreClassProperty("TIBSQL", "UniqueRelationName");

  for (const char* c : {"TFont", "TWebBrowser", "TParam", "TIBDatabase", "TIBTransaction", "TIBDataSet", "TIBSQL",
                        "TGLBaseSceneObject", "TGLLibMaterial", "TGLMaterial"})
    TP_GlobalIgnoreClass(c);

  // the address editor and its frame
  TP_GlobalIgnoreClassProperty("TFrameAdressEdit", "FOS_Kuerzel");
  TP_GlobalIgnoreClassProperty("TFormAdressEdit", "FOS_Kuerzel");
  TP_GlobalIgnoreClassProperty("TFormAdressEdit", "Transaction");
}

std::string WithArgs(std::string text, std::initializer_list<std::string> args) {
  int n = 1;
  for (const std::string& a : args)
    if (const auto pos = text.find("%" + std::to_string(n++)); pos != std::string::npos) text.replace(pos, 2, a);
  return text;
}

}  // namespace kelmoria

#pragma once
// Run-time translation through GNU gettext. German is the source language:
// the German text is the catalogue key, so a missing catalogue or entry
// shows German. The widget side (walking a form's object tree) lives in
// shared/ui; this part has no Qt so engines and servers can use it too.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelmoria {

// Catalogues are <localeDir>/<lang>/LC_MESSAGES/kelmoria.mo.
inline constexpr const char* TranslationTextDomain = "kelmoria";

// The language for this user: "de" when the environment's language code
// contains "de", else "en". Reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG in
// that order and takes the first that is set and not empty; of a LANGUAGE
// list only the first entry counts, and charset and modifier are ignored.
std::string LanguageFromEnvironment();

// Switches translation on with the language of LanguageFromEnvironment.
// Sets LANGUAGE to that code, so gettext uses our catalogue whatever
// system locales are installed.
void InitTranslation(const std::string& localeDir);

// Back to untranslated German (Translate returns its argument).
void SwitchTranslationOff();

// "de" or "en"; "de" while translation is off.
std::string CurrentLanguage();

// The catalogue's text for a German source text; the text itself when the
// catalogue has none. The empty text stays empty.
std::string Translate(std::string_view text);
inline std::string _(std::string_view text) { return Translate(text); }
// The same for a text that means different things in different places (a
// menu "Einfügen" that inserts beside a command "Einfügen" that pastes):
// the catalogue's entry with that msgctxt, else the text itself.
std::string TranslateIn(std::string_view context, std::string_view text);
// The text with %1, %2, ... replaced by the arguments in order (each
// marker once), for translated texts that name values.
std::string WithArgs(std::string text, std::initializer_list<std::string> args);

// Marks a text for extraction into the catalogue without translating it,
// for tables translated later by Translate.
constexpr std::string_view MarkForTranslation(std::string_view text) { return text; }

// ---- exclusion table ----------------------------------------------------
// Object classes and properties the component translation leaves alone.
// Class names are matched exactly and without namespace (the widget side
// asks along the inheritance chain); property names ignore case, since the
// table uses capitalised names ("DataField") and Qt properties start in
// lower case.

void TP_GlobalIgnoreClass(std::string_view className);
void TP_GlobalIgnoreClassProperty(std::string_view className, std::string_view propertyName);

bool IsClassIgnored(std::string_view className);
bool IsPropertyIgnored(std::string_view className, std::string_view propertyName);

// Same questions for an object known only by an "is it of class X or
// derived from X" test (the metaobject chain on the widget side).
using TInheritsFn = std::function<bool(const char* className)>;
bool IsClassIgnored(const TInheritsFn& inherits);
bool IsPropertyIgnored(const TInheritsFn& inherits, std::string_view propertyName);

void ClearTranslationExclusions();

// The sales shell's exclusions. Actions, controls and notebooks are named
// by their Qt classes (QAction, QWidget, QStackedWidget); data-access,
// scene and address-editor classes keep their names, which our own classes
// of the same name carry.
void InstallDefaultTranslationExclusions();

}  // namespace kelmoria

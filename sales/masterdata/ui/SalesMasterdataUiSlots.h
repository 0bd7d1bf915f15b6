#pragma once
// What the address, article and purchasing windows call of other parts.
// The program's wiring fills them once at start (apps/Merkant/Wiring.cpp);
// a null member means the part is not there and the button behind it stays
// disabled (or, where a member says so, the built-in default runs).

#include <functional>
#include <optional>
#include <string>

#include "SalesMasterdataSlots.h"

class QDialog;
class QString;
class QWidget;

namespace kelmoria {

class TUnterartikelListe;

// What the address editor windows call (masterdata/ui).
struct TAdrEditorHooks {
  // Searches addresses like the new one (blocked ones included) and, when it finds some, shows them modally;
  // true when the save may go on (the duplicate check window). Null: no check.
  std::function<bool(QWidget* parent, TDMMain& dm, const TAehnlicheAdresseAnfrage& anfrage)> AehnlicheAdressen;
  // Telephony: whether the line is open now, and dialling a number (the main window). Null: the call buttons
  // stay disabled.
  std::function<bool()> TelefonAktiv;
  std::function<void(const std::string& number)> Waehlen;
  // The options dialog on a page (6 info texts, 8 places) as a chooser; true for OK, key receives the page's
  // current key (core/ui). Null: the page buttons do nothing.
  std::function<bool(TDMMain& dm, int pageCode, TUID& key)> ShowOptionen;
  // Error boxes of the address windows; tests fill it. Null: a message box.
  std::function<void(QWidget* parent, const std::string& text)> ShowError;
  // Runs a modal dialog of the address windows; tests fill it. Null: exec().
  std::function<int(QDialog* dialog)> RunDialog;
};

// Dialogs of other parts the purchasing windows open; null: the button is disabled.
struct TBestellwesenHooks {
  // The electronic purchase order (OEX) for a purchase order (the exchange part).
  std::function<void(QWidget* owner, TDMBL& bl, const std::string& blID, const std::string& bestellnummer)>
      ShowOEXExportMail;
  // The manufacturer order confirmations of a purchase order (masterdata/ui).
  std::function<void(QWidget* owner, const std::string& caption, const std::string& blID)> ShowHerstABVorgang;
  // The order list on an order number, "Vorgang anzeigen" (the documents part).
  std::function<void(QWidget* owner, const std::string& vorgangsnummer)> ShowVorgangsliste;
  // Rich text of the tenant as plain text, for the article texts of the lists (masterdata/ui). Null: no text.
  std::function<std::string(const std::string& richText)> RichTextToPlain;
  // An editor's text as the tenant's rich text, pre- and post-text of a purchase order (masterdata/ui). Null: the
  // text pages stay read-only and write nothing.
  std::function<std::string(const QString& text)> TextToRichText;
  // The text-module window: the chosen module's rich text, nullopt on cancel (masterdata/ui).
  std::function<std::optional<std::string>(QWidget* owner)> TextbausteinWaehlen;
};

// What the article editor windows call (masterdata/ui).
struct TArtikelEditHooks {
  // The children page in place of the article list frame; tests fill it. Null: the article list frame.
  std::function<TUnterartikelListe*(QWidget* parent, TDMMain& dm)> UnterartikelListe;
  // The options dialog on a page (6 info texts) (core/ui). Null: the info-field button does nothing.
  std::function<bool(TDMMain& dm, int pageCode, TUID& key)> ShowOptionen;
  // Boxes of the editor windows; tests fill them. Null: message boxes.
  std::function<void(QWidget* parent, const std::string& text)> ShowError;
  std::function<bool(QWidget* parent, const std::string& text)> AskYesNo;
  // The typed text, nothing when cancelled; tests fill it. Null: an input dialog.
  std::function<std::optional<std::string>(QWidget* parent, const std::string& caption, const std::string& prompt,
                                           const std::string& text)>
      InputBox;
  // Runs the modal dialog; tests fill it. Null: exec().
  std::function<int(QDialog* dialog)> RunDialog;
};

struct TSalesMasterdataUiSlots {
  // What the address editor's windows call.
  TAdrEditorHooks AdrEditor;
  // What the article editor's windows call.
  TArtikelEditHooks ArtikelEdit;
  // The other parts' dialogs of the purchasing windows.
  TBestellwesenHooks Bestellwesen;
};

// The process's one set.
TSalesMasterdataUiSlots& SalesMasterdataUiSlots();

}  // namespace kelmoria

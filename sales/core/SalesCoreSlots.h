#pragma once
// The hooks of the sales core: what its modules, the login and the main
// window call of parts built around them; the ones that carry windows are
// in ui/SalesCoreUiSlots.h. The program's wiring fills them
// once at start (apps/Merkant/Wiring.cpp); a null member means the part is
// not there, and the action behind it stays disabled (or, where a member
// says so, the built-in default runs).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UnitConfig.h"

namespace kelmoria {

namespace db {
class TAttachment;
}
class TDMMain;
class TDBUpdaterBase;
class IDMImportqvo;
class ITapiLine;
class ITapiManager;

using TDBUpdaterFactory = std::function<std::unique_ptr<TDBUpdaterBase>(TDMMain& owner)>;
using TMandantVerbundenHandler = std::function<void(TDMMain& dm)>;
using TTapiLineFactory = std::function<std::unique_ptr<ITapiLine>()>;
using TDMImportqvoFactory = std::function<std::unique_ptr<IDMImportqvo>(TDMMain& DM)>;

struct TSalesCoreSlots {
  // ---- modules
  // The schema updater of a tenant at an older version; tests fill it. Null: the built-in TDBUpdater.
  TDBUpdaterFactory DBUpdater;
  // Runs after a tenant is connected at the current version (a failure is only logged); the report store.
  // Null: nothing runs.
  TMandantVerbundenHandler MandantVerbunden;
  // The shipped layout under its fixed T_REP_BIN key, for the updater; the program's templates.
  // Null: the stored layouts stay.
  std::function<std::optional<std::string>(const std::string& key)> StandardLayout;
  // The telephony back end of the sales manager; tests fill it. Null: no devices, the line cannot be opened.
  TTapiLineFactory TapiLine;
  // The planning part's reader of a project file for the first-run wizard. Null: TDMImportqvoOrte (places only).
  TDMImportqvoFactory DMImportqvo;

  // ---- windows
  // Options dialog on a page code (0 all pages, 10 invoice settings); core/ui. Null: "Voreinstellungen" disabled.
  std::function<void(int PageCode)> ShowOptionen;
  // The notes window; orders/ui. Null: "Notizen" disabled.
  std::function<void()> ShowNotizen;
  // The address editor on the own company; masterdata/ui. Null: "Eigene Adresse" disabled.
  std::function<void()> EditEigeneAdresse;
  // The document editor on a new document after the creation wizard; orders/ui. Null: "Neuer Vorgang"
  // disabled.
  std::function<void()> NeuerVorgang;
  // The document editor on an existing document chosen by kind and number; orders/ui. Null: "Vorgang öffnen"
  // disabled.
  std::function<void()> VorgangOeffnen;
  // The newsletter sign-up dialog; core/ui. Null: not offered.
  std::function<void()> ShowNewsletterAnmeldung;
  // The telephony manager: the sales one when SalesMode, else the do-nothing one; masterdata/ui. Null: no telephony.
  std::function<ITapiManager*(bool SalesMode)> GetTapiManager;
  // The incoming-call window shown with the caller's number; masterdata/ui. Null: no window.
  std::function<void(const std::string& Number)> ShowIncomingCall;
  // The incoming-call window closed at call end; masterdata/ui. Null: nothing to close.
  std::function<void()> CloseIncomingCall;
};

// The process's one set.
TSalesCoreSlots& SalesCoreSlots();

}  // namespace kelmoria

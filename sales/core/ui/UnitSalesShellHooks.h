#pragma once
// What the sales shell needs of the parts built around it: the tenant and
// login side of the main data module, the telephony manager, and the
// windows of later parts. The shell only calls these; whoever provides a
// part fills its slot at start. An empty slot means the part is not
// there: its action stays disabled.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "UnitConfig.h"
#include "UnitTTapiManager.h"

class QMdiArea;
class QMenuBar;
class QWidget;

namespace kelmoria {

class TForm1Sales;

// ---- telephony ------------------------------------------------------------

// The telephony manager as the main window drives it is the program's one
// telephony interface (UnitTTapiManager.h).
using ISalesTelephony = ITapiManager;
using TNullTelephony = TTapiManagerCompleteLight;

// ---- the tenant and login side of the main data module ---------------------

// Created by the main window during its creation (creating it connects
// the tenant list in sales mode) and freed when the window is destroyed.
class ISalesStartUp {
 public:
  virtual ~ISalesStartUp() = default;

  // Shows the login window modally; true when the user logged in. Sets
  // AktUser and AktMandant of the settings object.
  virtual bool Login(QWidget* Owner) = 0;
  virtual void GrantAllRights() = 0;

  virtual void ConnectMandant(const std::string& DatabasePath) = 0;
  virtual bool IsConnected() const = 0;
  virtual void Disconnect() = 0;
  virtual TUID GetEigeneAdrID() = 0;
  // The account of the planning-only mode (an installation setting).
  virtual std::string PlanungsAccountName() const = 0;
  virtual TUID CreatePlanungsVorgang() = 0;
  virtual void ClearPlanungsdaten() = 0;
  virtual void BestellwesenBereinigen() = 0;

  // The tenant's settings list.
  virtual bool SettingsContains(const std::string& Name) = 0;
  virtual bool SettingsGetBool(const std::string& Name, bool Default) = 0;
  virtual std::string SettingsGetValue(const std::string& Name, const std::string& Default) = 0;
  virtual void SettingsSetBool(const std::string& Name, bool Value) = 0;
  virtual void SettingsSave() = 0;

  // Number prepared for dialling.
  virtual std::string NormalizeForDialing(const std::string& Number) = 0;

  // Texts for the about box; may raise.
  virtual std::string ServerVersion() = 0;
  virtual std::string DBVersion() = 0;
};

using TSalesStartUpFactory = std::function<std::unique_ptr<ISalesStartUp>()>;

// ---- windows and dialogs of later parts ------------------------------------

// A view opened by a navigation action: the new window (already a child
// of the work area) and its own menu to merge, if any.
struct TSalesView {
  QWidget* Window = nullptr;
  QMenuBar* Menu = nullptr;
};
using TSalesViewFactory = std::function<TSalesView(TForm1Sales& Main)>;

struct TSalesShellHooks {
  // The planning data module, created on first call (splash window).
  std::function<void()> GetDMqvo;
  // Views by action name ("A_Adresse", "A_Projekte", "A_StornoJournal" ...).
  std::map<std::string, TSalesViewFactory> Views;
  // Options dialog on a page code (0 all pages, 10 invoice settings).
  std::function<void(int PageCode)> ShowOptionen;
  std::function<void()> ShowNotizen;
  // The document editor on a new document (after its small creation
  // dialog) and on an existing one chosen by kind and number.
  std::function<void()> NeuerVorgang;
  std::function<void()> VorgangOeffnen;
  std::function<void()> EditEigeneAdresse;
  std::function<void()> ShowNewsletterAnmeldung;
  // First-run wizard of the planning-only mode; true for OK.
  std::function<bool(QWidget* Owner)> RunErstanmeldungWizzard;
  // The order editor of the planning-only mode on the working order, as a
  // maximised child of the work area; it opens OpenFile and empties it.
  std::function<QWidget*(QMdiArea* Area, const TUID& VorgangID)> OpenPlanungsVorgang;
  // Telephony manager: the sales one when SalesMode, else the do-nothing one.
  std::function<ISalesTelephony*(bool SalesMode)> GetTapiManager;
  // Incoming-call window: show with the caller's number, close at call end.
  std::function<void(const std::string& Number)> ShowIncomingCall;
  std::function<void()> CloseIncomingCall;
};

// The process's one set of slots.
TSalesShellHooks& SalesShellHooks();

// Ending the program from start-up code: takes effect when the message
// loop runs next; code after the request still runs.
void RequestTerminate();
bool TerminateRequested();
void ResetTerminateRequest();

}  // namespace kelmoria

#pragma once
// What the sales shell needs of the parts built around it: the tenant and
// login side of the main data module, the telephony manager, and the
// windows of later parts, whose slots are in SalesCoreSlots.h.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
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

// Ending the program from start-up code: takes effect when the message
// loop runs next; code after the request still runs.
void RequestTerminate();
bool TerminateRequested();
void ResetTerminateRequest();

}  // namespace kelmoria

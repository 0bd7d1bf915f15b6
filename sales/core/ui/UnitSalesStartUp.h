#pragma once
// The main data module as the main window starts it: TDMMain with the
// windows of the start (splash status line, message boxes, the tenant-list
// choice, the login window) on its side.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "UnitDMMain.h"
#include "UnitSalesShellHooks.h"

namespace kelmoria {

// What TDMMain shows during the start, as windows.
class TDMMainWindowsUI : public TDMMainUI {
 public:
  void SetStatus(const std::string& text) override;
  void ProcessMessages() override;
  void ShowError(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void ShowConfirmation(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::optional<std::string> ChooseTenantList(const std::string& localPath, const std::string& serverPath) override;
  void RequestTerminate() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
};

class TSalesStartUp : public ISalesStartUp {
 public:
  // Creates TDMMain and runs its creation handler; a failure of the
  // tenant-list connection is shown by the general handler and the start
  // goes on without tenant list. Sets the global DMMain.
  explicit TSalesStartUp(std::unique_ptr<TDMMainUI> UI = std::make_unique<TDMMainWindowsUI>());
  ~TSalesStartUp() override;

  TDMMain& DM() { return *FDM; }

  bool Login(QWidget* Owner) override;
  void GrantAllRights() override;
  void ConnectMandant(const std::string& DatabasePath) override;
  bool IsConnected() const override;
  void Disconnect() override;
  TUID GetEigeneAdrID() override;
  std::string PlanungsAccountName() const override;
  TUID CreatePlanungsVorgang() override;
  void ClearPlanungsdaten() override;
  void BestellwesenBereinigen() override;

  bool SettingsContains(const std::string& Name) override;
  bool SettingsGetBool(const std::string& Name, bool Default) override;
  std::string SettingsGetValue(const std::string& Name, const std::string& Default) override;
  void SettingsSetBool(const std::string& Name, bool Value) override;
  void SettingsSave() override;

  std::string NormalizeForDialing(const std::string& Number) override;
  std::string ServerVersion() override;
  std::string DBVersion() override;

 private:
  std::unique_ptr<TDMMainUI> FUI;
  std::unique_ptr<TDMMain> FDM;
  // the tenant's settings of this run, until the settings table is read
};

// Whether the start has failed: a start-up step ended the program after an
// error, or the tenant list could not be connected. The program then ends
// with a non-zero code.
bool SalesStartFailed();
void SetSalesStartFailed(bool failed = true);

// The factory the main window takes.
TSalesStartUpFactory SalesStartUpFactory();

// The account of the planning-only mode: HKLM "PLANUNG_ACCOUNT", default "dusko".
std::string PlanungsAccount();

}  // namespace kelmoria

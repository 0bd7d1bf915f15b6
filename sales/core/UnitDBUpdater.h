#pragma once
// The schema updater: brings a tenant database of version 7 to 25 to
// version 27 under its own administrative connection, one step per version.
//
// Every step ends by writing the version it reached and committing
// (retaining), and every script item is written so that it can run again
// on a database where it already ran. An upgrade that stopped half way
// therefore resumes at the step that failed when it is started again.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitDMMain.h"

namespace kelmoria {

// The layouts of the standard reports come from TSalesCoreSlots::StandardLayout
// by their fixed T_REP_BIN key; the updater only writes what it is given.
// The layout of a component ("ReportAB", "ReportAngebot", ...); nullopt when
// there is none (the stored layout is then left as it is).
std::optional<db::TBytes> StandardLayoutOf(const std::string& component);

// A standard layout component and its fixed T_REP_BIN key.
struct TStandardReport {
  const char* Component;
  const char* Key;
};
const std::vector<TStandardReport>& StandardReports();

// One item of a script holder: one statement of one or more lines.
using TScriptItems = std::vector<std::string>;

// Script holders by name ("Update8auf9", "Statistics", ...); empty for an
// unknown name.
const TScriptItems& UpdateScript(const std::string& name);

class TDBUpdater : public TDBUpdaterBase {
 public:
  static constexpr int FirstVersion = 7;
  static constexpr int FinalVersion = 35;
  static constexpr const char* FinalVersionText = "5.8.3";

  // ui shows the wait cursor; it may be null.
  explicit TDBUpdater(TDMMainUI* ui = nullptr, TDatabaseLogin login = AdminLogin());
  ~TDBUpdater() override;  // rolls back an open transaction and disconnects

  // True when the database is at version 27 afterwards; failures are not
  // shown here (LastError keeps the reason for the log).
  bool UpdateDatabase(const std::string& path) override;
  bool ConnectAdmin(const std::string& path);
  int GetDBVersion();
  void WriteVersion();
  // The version a finished step reached, written before its commit point.
  void WriteReachedVersion(int version);
  void EndTransaction(bool commit);
  void CommitRetaining();
  // Script text runs as it stands: colons in procedure bodies stay.
  void ExecScript(const std::string& text);
  void ExecStatement(const std::string& text) { ExecScript(text); }

  void WriteReportTemplate(const std::string& key, const db::TBytes& layout);
  void InsertReportTemplate(const std::string& key, const std::string& formKey, int kind, const db::TBytes& layout,
                            const std::string& name);
  // Writes the named layouts with their fixed keys (those the provider has).
  void WriteLayouts(const std::vector<std::string>& components);
  // Inserts a standard layout with its report entry unless its key exists.
  void InsertLayout(const std::string& component, const std::string& formKey, int kind, const std::string& name);

  void ConvertPictures();             // BMP -> JPEG in T_ART.BILD
  void NormalizeManufacturerCodes();  // T_ADR_FOS.FOS in upper case, unique
  void MigratePasswords();            // T_ADR_MITARBEITER.KONTO_PW -> bcrypt
  void UpdateStatistics();            // index statistics; stops quietly at the first failure

  // Runs the step from version `from` to from + 1 (7 <= from <= 25).
  void RunStep(int from);

  // Called after each script item of a step has run (step = its start
  // version, item = 0-based position); what it throws ends the upgrade.
  std::function<void(int step, std::size_t item)> AfterItem;
  const std::string& LastError() const { return lastError_; }

  db::TAttachment IBDatabase1;
  db::TTransaction IBT;

 private:
  void RunItems(int step, const TScriptItems& items, const std::vector<std::size_t>& commitBefore = {});
  void RunLines(int step, const TScriptItems& lines);
  void SwitchTriggers(const std::vector<std::string>& names, bool active);
  // Switches the triggers off, runs work and switches them on again, also
  // after a failure.
  void WithTriggersOff(const std::vector<std::string>& names, const std::function<void()>& work);

  TDMMainUI* ui_;
  TDatabaseLogin login_;
  std::string lastError_;
};

}  // namespace kelmoria

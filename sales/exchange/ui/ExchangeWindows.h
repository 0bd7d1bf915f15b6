#pragma once
// The order exchange in the sales program: file choice, the message boxes
// and the project choice of the import, and the registration that fills
// SalesExchangeSlots.

#include <QString>
#include <QWidget>

#include "UnitDMVorgangExport.h"

namespace kelmoria {

// The import's and export's questions as message boxes over parent.
class TQtVorgangExportDialogs : public TVorgangExportDialogs {
 public:
  TQtVorgangExportDialogs(QWidget* parent, db::TAttachment* database) : parent_(parent), database_(database) {}
  void Error(const std::string& text) override;
  void Warning(const std::string& text) override;
  void Information(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  TAntwort ConfirmYesNoAbort(const std::string& text) override;
  // The projects of the tenant in a list; OK gives the chosen one.
  std::optional<TUID> ProjektAuswahl() override;

 private:
  QWidget* parent_;
  db::TAttachment* database_;
};

// The file name for a quote export; empty when the user cancels.
QString ExportDateiname(QWidget* parent, const QString& vorschlag);
// Compressed unless the name ends in ".xml" (any case).
bool ExchangeDateiKomprimiert(const std::string& fileName);

// Fills SalesExchangeSlots for the sales program's main window and tenant.
void RegisterExchangeWindows();

// After RegisterExchangeWindows: "Vorgang importieren" also takes an older
// planning file, which becomes a new document through its own import, and
// the planning-only mode's working document lives in an exchange file
// (orders.PlanungsdateiSchreiben, orders.PlanungsdateiLesen).
void RegisterPlanungsdateien();

}  // namespace kelmoria

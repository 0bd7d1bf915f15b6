#pragma once
// The stock of one article inside the article editor: per master store,
// one line for all customer stores, the per-customer purchasing sums,
// the master-store total as footer, and the stock transfer.

#include <memory>
#include <string>

#include "Database.h"
#include "UnitStandardLook.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kelmoria {

class TDMLager;
class TDMMain;

class TFrameBestellLager : public TFrame {
  Q_OBJECT
 public:
  explicit TFrameBestellLager(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameBestellLager() override;  // CloseLager with rollback

  // In the article editor's transaction.
  void OpenLager(db::TTransaction* transaction, const std::string& artID);
  void CloseLager(bool commit);
  // Re-reads both views and the footer.
  void Refresh();
  // "Lagerumbuchung": the transfer wizard for the article; after OK the views are re-read.
  void A_LagerumbuchungExecute();
  void wwDBGrid1UpdateFooter();

  TDMLager& Lager() { return *FLager; }

  QGroupBox* GroupBox1 = nullptr;
  QTableWidget* wwDBGrid1 = nullptr;
  QLabel* FooterLager = nullptr;
  QLabel* FooterLagerbestand = nullptr;
  QTableWidget* wwDBGrid2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

 private:
  TDMMain& FDM;
  std::unique_ptr<TDMLager> FLager;
};

}  // namespace kelmoria

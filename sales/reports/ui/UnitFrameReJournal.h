#pragma once
// The invoice journal on screen: the period filter, the list of booked
// invoices and credit notes, and the booking export. The child window
// "Rechnungsausgangsjournal" of the main window holds one frame.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "UnitAbstractChildForm.h"
#include "UnitJournalListModel.h"
#include "UnitReJournal.h"

class QDateEdit;
class QPushButton;
class QTableView;
class QMdiArea;

namespace kelmoria {

class TDMMain;
class TFormReportReJournal;

// The listed bookings as grid rows.
class TReJournalModel : public TJournalListModel {
  Q_OBJECT
 public:
  explicit TReJournalModel(TDMReJournal& journal, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 protected:
  int Rows() const override;

 private:
  TDMReJournal& journal_;
};

class TFrameReJournal : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameReJournal(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameReJournal() override;

  // Remembers the project (empty: all) and reopens the list for the
  // period of the pickers (both set) or for all dates.
  void Refresh(const std::string& projID);
  TDMReJournal& Journal() { return *FDMReJournal; }

  QDateEdit* DateTimePickerVon = nullptr;
  QDateEdit* DateTimePickerBis = nullptr;
  QTableView* wwDBGrid1 = nullptr;
  QPushButton* BitBtnAusgabe = nullptr;
  QPushButton* BitBtnExport = nullptr;
  TReJournalModel* Model = nullptr;

  // Failures of the list and the export; tests fill it. Default: a message box.
  std::function<void(const std::string& text)> ShowError;
  // The export's target file, empty when cancelled; tests fill it. Default: a save dialog.
  std::function<QString()> AskExportFile;

  // The output dialog over the listed bookings; tests fill RunDialog. Default: exec().
  void A_AusgabeExecute();
  std::function<void(TFormReportReJournal& form)> RunDialog;
  void A_ExportExecute();
  void TitleClicked(int section);

 private:
  void Report(const std::exception& e);
  TDMMain& dm_;
  std::unique_ptr<TDMReJournal> FDMReJournal;
  std::string FProjID;
};

class TChildFormReJournal : public TAbstractChildForm {
  Q_OBJECT
 public:
  TChildFormReJournal(TDMMain& dm, QMdiArea* area = nullptr);
  TFrameReJournal* Frame = nullptr;
};

// Views "A_ReJournal" of the main window and the real journal of the stock postings.
void RegisterReJournal();
// The project editor's "Rechnungsjournal" page: the journal made on the page when it has none yet, then read
// for the project.
void ZeigeProjektReJournal(QWidget* page, TDMMain& dm, const std::string& projID);

}  // namespace kelmoria

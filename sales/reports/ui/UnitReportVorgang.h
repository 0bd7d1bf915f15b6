#pragma once
// Printing of one customer document (quote to credit note) from the
// reports of its kind: the document's pipelines beside the base window's,
// the line options, the customer's contact person, and the two line files
// (BüroPlus, ASCII) as further file formats.

#include "UnitBPAusgabe.h"
#include "UnitCustomReportForm.h"
#include "UnitVorgangDruck.h"

class QCheckBox;

namespace kelmoria {

class TFormReportVorgang : public TCustomReportForm, public TBPAusgabe {
  Q_OBJECT
 public:
  explicit TFormReportVorgang(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportVorgang() override;
  void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
               int vorgangsart) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  void LoadUserSettings() override;
  void SaveUserSettings() override;
  void FillEMailCombo() override;
  void RadioGroupFormateClick(int index) override;
  void BitBtn1Click() override;
  void BitBtn3Click() override;
  void RadioGroup1Click(int index);
  void LoadAdressen();
  void LoadVorgangsdaten();
  TVorgangDruckOptionen Optionen() const;

  std::unique_ptr<TVorgangDruck> FDruck;
  std::vector<std::pair<TUID, std::string>> FKontakte;
  // the planning-only mode (from the settings at creation): the
  // representative pipelines show the clerk
  bool NurPlanung = false;

  QGroupBox* GroupBox4 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
            *CheckBox5 = nullptr;
  QButtonGroup* RadioGroup1 = nullptr;
  QLabel* LabelKontakte = nullptr;
  QComboBox* ComboBoxKontakte = nullptr;
  // the file formats "Büro Plus (*.txt)" (5) and "Standard ASCII (*.csv)" (6)
  QGroupBox* TabSheetASCII = nullptr;
  QLineEdit *EditASCIIFile = nullptr, *EditVorgangsname = nullptr, *EditSammelartikelnummer = nullptr,
            *EditTrennzeichenZeilenwechsel = nullptr;
  QCheckBox *CheckBoxKuerzelAdd = nullptr, *CheckBoxArtInText = nullptr;

 private:
  bool Loaded();
  report::TReportPipeline* main_ = nullptr;
};

// The document's print: the window on its reports; after OK the postings
// and the printed status. An editor that holds the document passes its
// transaction: the reports read what it shows and the status goes with its
// save. Failures are shown over parent; true after OK.
bool DruckeVorgang(QWidget* parent, TDMMain& dm, const TUID& vorgangID, db::TTransaction* editor = nullptr);

// reports.DruckeVorgang and planung.Report: the document reports for the
// document list and the document editor.
void RegisterVorgangDruck();

}  // namespace kelmoria

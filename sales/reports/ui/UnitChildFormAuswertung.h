#pragma once
// The child window "Auswertung": one of the five revenue statistics, its
// selection and its period; "Ausgabe" opens the statistic's output dialog
// over the query built here.

#include <functional>
#include <string>

#include "ReportEngine.h"
#include "UnitAbstractChildForm.h"
#include "UnitUmsatzStatistik.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelmoria {

class TCustomReportFormAuswertung;
class TDMMain;

class TChildFormAuswertung : public TAbstractChildForm {
  Q_OBJECT
 public:
  explicit TChildFormAuswertung(TDMMain& dm, QMdiArea* area = nullptr);
  ~TChildFormAuswertung() override;

  // The page of entry n (0 to 4) of the list.
  void ShowSeite(int n);
  void ZeitraumChange(int entry);
  TStatistikZeitraum Zeitraum() const;
  std::string GetZeitraumText() const;
  void OpenStatistik(const TStatistikAbfrage& abfrage);
  // "Ausgabe": the output of the shown page.
  void Ausgabe();

  QListWidget* ListBox1;
  QStackedWidget* PageControl1;
  QLineEdit *EditAdressnummer, *EditArtikelnummer, *EditProjektnummer;
  QToolButton *ButtonAdresse, *ButtonArtikel, *ButtonProjekt;
  QComboBox *ComboWarengruppe, *ComboVertreter, *ComboZeitraum;
  QCheckBox* CheckUntergruppen;
  QDateEdit *DateVon, *DateBis;
  QPushButton *BtnSchliessen, *BtnAusgabe;
  report::TQueryPipeline FStatistik;

  // Tests fill these. Defaults: exec(), a message box, the choosers.
  std::function<void(TCustomReportFormAuswertung& form)> RunDialog;
  std::function<void(const std::string& text)> ShowError;
  std::function<std::string()> ChooseAdresse, ChooseArtikel, ChooseProjekt;
  // the clock of the period entries
  std::function<TDateTime()> Now = [] { return TDateTime::Now(); };

 private:
  void FillLookups();
  void Run(TCustomReportFormAuswertung& form);
  std::string ProjektAuswahl();
  TDMMain& dm_;
  db::TTransaction IBTStatistik, IBTLookup;
  masterdata::TParams params_;
};

// Views "A_Auswertung" of the main window.
void RegisterUmsatzStatistik();

}  // namespace kelmoria

#pragma once
// The window of the fixed evaluation lists: the list's description, a
// period for the lists that have one, the read-only grid and the export
// to a spreadsheet file that the desktop then opens.

#include <QDialog>

#include <memory>
#include <string>

#include "Database.h"
#include "UnitAuswertung.h"
#include "UnitSylk.h"

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kelmoria {

class TDMMain;
namespace db {
class TResultSetModel;
}

class TFormAuswertungEinfach : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAuswertungEinfach(TDMMain& dm, QWidget* parent = nullptr);
  ~TFormAuswertungEinfach() override;

  // Caption, description, period, query and columns of the list; a
  // database failure raises its message.
  void Setup(TAuswertungsListe liste);
  // Reopens a list with a period for the dates of the pickers.
  void Aktualisieren();
  // Writes the shown columns of all rows to "tmp.slk" in the user's
  // temporary folder and has the desktop open it; a failure raises its message and
  // opens nothing. Gives the file written.
  std::string Export();
  // The grid's columns and rows as the export writes them.
  TSylkTable Tabelle() const;

  QAction* A_Close = nullptr;
  QAction* A_Export = nullptr;
  QGroupBox* GroupBoxFilter = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QDateEdit* DateTimePicker2 = nullptr;
  QPushButton* ButtonAktualisieren = nullptr;
  QLabel* LabelBeschreibung = nullptr;
  QTableView* wwDBGrid1 = nullptr;
  db::TResultSetModel* Model = nullptr;

 protected:
  void done(int result) override;

 private:
  void Open();
  void ShowError(const std::exception& e);

  db::TTransaction IBTransaction1;
  std::unique_ptr<db::TStatement> IBQuery1;
  std::vector<TAuswertungSpalte> spalten_;
  std::vector<int> breite_;  // characters, by result column
  bool zeitraum_ = false;
};

// Creates the window, sets the list up, shows it modally and frees it; a
// failure of the set-up is shown.
void ShowAuswertung(TDMMain& dm, TAuswertungsListe liste, QWidget* parent = nullptr);

// The launchers of the address and article lists' evaluation lists.
void RegisterAuswertungen();
// The five lists of the document list's "Listen" menu, by their place there
// (Vorlaufliste, Wochenzahlen, erweiterte Wochenzahlen, Gesamtumsatz Kunden,
// offene Angebote).
void ZeigeVorgangsAuswertung(QWidget* parent, TDMMain& dm, int liste);

}  // namespace kelmoria

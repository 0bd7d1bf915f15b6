#pragma once
// The document list: its filter panel, the list of documents, its actions
// and when each is offered; the window around it (MDI child for the active
// documents, the archive or all documents, or modal to pick a document);
// the expert filter "Vorgang suchen"; the dialogs that archive or convert
// the shown documents; the appointment reminder handed to the desktop.

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable.h"
#include "UnitDMVorgang.h"
#include "UnitFrmModalMDI.h"
#include "UnitVorgangOperationen.h"
#include "UnitVorgangSuchen.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolBar;
class QToolButton;
class QMenu;

namespace kelmoria {

class TDMMain;
class TFrameAdressSuche;

// Which actions the current document allows.
struct TListeFreigabe {
  bool New = true, Edit = true, Delete = true, Change = true, Copy = true, Archiv = true, Backup = true,
       Versionen = true, Export = true, Vortext = true, Bearbeiter = true, AlleArchivieren = true, AlleWandeln = true,
       Erinnerung = true, Print = true, Import = true, ChangeKunde = true, KundeAusProjekt = true, HerstABs = true;
};
// k: the current document (null: none); backupListe: the list shows backup
// copies; eigeneAdresse: its customer is the own company; keinNeu: archive
// mode or backup list (no new documents there). Import follows New: it
// makes a new document as well.
TListeFreigabe ListeFreigabe(const TVorgangKopf* k, bool backupListe, bool eigeneAdresse, bool keinNeu);

// The customer change of a document in the main module's transaction:
// aendern makes it (false: cancelled, nothing stays); the user then decides
// whether it is kept. A failure is rolled back and reported. True when the
// change was committed.
bool KundenadresseAendern(TDMMain& dm, const std::function<int(const QString& text, unsigned buttons)>& ask,
                          const std::function<bool()>& aendern);

// The appointment as an .ics file in the temporary folder, opened with the
// desktop's calendar.
class TDesktopTerminSink : public ITerminSink {
 public:
  bool Uebergeben(const TTermin& t) override;
};

class TVorgangListeModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TVorgangListeModel(TDMMain& dm, TDMVorgang& v, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void Neu();  // the module's list changed
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  static const char* const Spalten[];

 private:
  TDMVorgang& v_;
  std::vector<std::pair<int, QString>> arten_;
  int shown_ = 0;
};

class TFrameVorgangsliste : public QWidget {
  Q_OBJECT
 public:
  TFrameVorgangsliste(TDMMain& dm, QWidget* parent = nullptr, TVorgangDialogs* dialogs = nullptr);
  ~TFrameVorgangsliste() override;
  // projID empty: every project; mode 0 all, 1 archive, 2 active; backupVorgang: the backup copies of that number.
  void Init(const std::string& projID, int archivModus, const std::string& backupVorgang);
  void ApplyFilter();
  TUID GetVorgangID() const { return DM->GetVorgangID(); }
  void SetAuswahlModus();
  void SetKundeFilter(const QString& text);
  void SetSuchtext(const QString& text);
  void UpdateActions();
  void SelectRow(int row);
  // The history popup rebuilt for the current document; choosing an entry filters by its number.
  void HistorieAufbauen(QMenu* menu);

  std::unique_ptr<TDMVorgang> DM;
  std::unique_ptr<TVorgangOperationen> Ops;
  TVorgangListeModel* Model;
  QComboBox *ComboVorgangsart, *ComboBoxZeitraum;
  QLineEdit *Edit1, *Edit2, *Edit3, *EditFilterArtikelnummerMatchcodeKurztext, *EditHerstAB;
  TFrameAdressSuche* FrameAdressSuche1;
  QPushButton* BtnExpert;
  QToolButton* BtnHistorie;
  QTableView* wwDBGrid1;
  QToolBar* ToolBar1;
  QMenuBar* JvMainMenu1;
  QAction *A_Close, *A_New, *A_Edit, *A_Delete, *A_Copy, *A_Change, *A_Archiv, *A_Backup, *A_Versionen, *A_Print, *A_Import, *A_Export,
      *A_VortextDeInt, *A_NachtextDeInit, *A_ChangeBearbeiter, *A_AlleArchivieren, *A_AlleWandeln,
      *A_AddOutlookErinnerung, *A_Change_Kunde, *A_Refresh_Kunde_Aus_Projekt, *A_HerstABs;
  QMenu* PopupMenu1;
  // Every action of the list with its rule; the named members point into it.
  const TActionTable& Actions() const { return actions_; }
  std::vector<TExpertBedingung> Expert;
  // Questions and windows; tests replace them.
  std::function<int(const QString& text, unsigned buttons)> Ask;
  std::function<int(QDialog& dialog)> RunDialog;
  // The editor and the conversion wizard on a document; tests replace them.
  std::function<void(const std::string& vorgangID)> Bearbeiten;
  std::function<TUID(const std::string& vorgangID)> Wandeln;
  // Where reminders go (not owned; null: the desktop's calendar).
  ITerminSink* TerminSink = nullptr;
  // The file name chosen for an export (tests fill it). Null: the save dialog.
  std::function<std::string()> ExportDateiname;
  // The file chosen for an import (tests fill it). Null: the open dialog.
  std::function<std::string()> ImportDateiname;

 private:
  void BuildActions();
  void NeuExecute();
  void EditExecute();
  void WandelnExecute();
  void DruckenExecute();
  void BearbeiterExecute();
  void KundeWechseln();
  void KundeAusProjekt();
  void Guarded(const std::function<void()>& f);
  void Neu(const std::string& id);
  void AlleBearbeiten(bool wandeln);
  void Erinnerung();
  void ExportExecute();
  void ImportExecute();
  TDMMain& dm_;
  std::unique_ptr<TVorgangDialogs> ownDialogs_;
  int archivModus_ = 2;
  std::string projID_;
  bool auswahl_ = false;
  bool filling_ = false;
  TDesktopTerminSink desktop_;
  TActionTable actions_;
  TListeFreigabe freigabe_;
};

class TFormVorgangsliste : public TFrmModalMDI {
  Q_OBJECT
 public:
  // An MDI child of the main window's work area.
  TFormVorgangsliste(TDMMain& dm, TAsMDIChild, QMdiArea* area);
  // A modal window (a document to pick, or the backup copies).
  TFormVorgangsliste(TDMMain& dm, QWidget* owner);
  void Init(int archivModus, bool auswahl, const std::string& backupVorgang, const std::string& projID);
  TUID GetVorgangID() const { return FrameVorgangsliste1->GetVorgangID(); }
  TFrameVorgangsliste* FrameVorgangsliste1;
  QWidget* PanelOK;

 private:
  void Build(TDMMain& dm);
};

// "Vorgang suchen": a value per field; the conditions on OK.
class TFormVorgangSuchen : public QDialog {
  Q_OBJECT
 public:
  TFormVorgangSuchen(const std::vector<TExpertBedingung>& bisher, QWidget* parent = nullptr);
  std::vector<TExpertBedingung> Bedingungen() const;
  std::vector<QLineEdit*> Edits;
  QPushButton *BtnOK, *BtnLeeren;
};

// The archive-all and convert-all dialog.
class TFormVorgaengeMultiedit : public QDialog {
  Q_OBJECT
 public:
  TFormVorgaengeMultiedit(TDMMain& dm, TVorgangOperationen& ops, bool wandeln, QWidget* parent = nullptr);
  void FillFromVorgangsliste();
  // The question, then the run; the dialog closes with OK when it went through.
  void Ausfuehren();
  void AlleSetzen(bool an);
  std::vector<TMultiZeile> Zeilen;
  QTableWidget* Grid;
  QPushButton *BtnAlle, *BtnKeine, *BtnAusfuehren, *BtnAbbrechen;
  QComboBox* ComboZielart = nullptr;
  QLabel* Hinweis;
  std::function<int(const QString& text, unsigned buttons)> Ask;

 private:
  void FillGrid();
  TVorgangOperationen& ops_;
  bool wandeln_;
  std::vector<std::pair<int, QString>> arten_;
};

// Registers the list windows of "Vorgänge", "archivierte Vorgänge" and "alle Vorgänge".
void RegisterVorgangListeWindows();

}  // namespace kelmoria

#pragma once
// The project windows: the head frame of a project, the project list
// (filter with its delayed re-query, actions), the list window of active or
// archived projects, the project editor and the creation wizard.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "ActionTable.h"
#include "UnitDMProjekte.h"
#include "UnitFormWizzard.h"
#include "UnitFrmModalMDI.h"

class QAction;
class QComboBox;
class QLabel;
class QDialog;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;

namespace kelmoria {

class TDMKontakt;
class TDMMain;
class TFrameAdressEdit;
class TFrameKontaktEdit;
class TFrameNotizen;
class TFrameProjVorgangKondition;
class TFrameAdressSuche;
class TFrameKontaktSuche;
class TFrameRichEdit;
class TFrameWarenkorb;
class TFrameVorgangsliste;
class TChoiceModel;

// Questions of the windows: the result of the pressed button (mrYes ...).
using TProjektAsk = std::function<int(const QString& text, unsigned buttons)>;

// Number, matchcode, title and description of a project.
class TFrameProjektKopf : public TFrame {
  Q_OBJECT
 public:
  TFrameProjektKopf(TDMMain& dm, QWidget* parent = nullptr);
  void Show(const TProjekt* p);
  void Store(TProjekt& p) const;
  // true: only the number is disabled; false: everything read-only.
  void LockFields(bool nurNummer);
  // The number edit holds text (blanks count); otherwise false, with the
  // warning first when warn is set.
  bool CheckProjektnummer(bool warn);

  QLabel* LabelProjektnummer;
  QLineEdit* EditProjektnummer;
  QComboBox* wwDBComboBoxMatchcode;
  QLineEdit* EditTitel;
  TFrameRichEdit* RichEditBeschreibung;
  TProjektAsk Ask;
};

class TFrameProjekte : public TFrame {
  Q_OBJECT
 public:
  TFrameProjekte(TDMMain& dm, QWidget* parent = nullptr, TVorgangDialogs* dialogs = nullptr);
  ~TFrameProjekte() override;
  void Init(bool archiv, bool openAfterNew);
  void ApplyFilter();
  TUID GetProjID() const { return DM->GetProjID(); }
  std::string GetProjektnummer() const { return DM->GetProjektnummer(); }
  bool Archiv() const { return archiv_; }
  void UpdateActions();
  // The list's commands, one row each; the rules follow the current project.
  const TActionTable& Actions() const { return actions_; }

  void A_NewExecute();
  void A_EditExecute();
  void A_DeArchivierenExecute();
  void A_RemoveKundeExecute();
  void A_RemoveVertreterExecute();

  std::unique_ptr<TDMProjekte> DM;
  QTimer* Timer1;
  QLineEdit *EditProjektnummer, *EditMatchcode, *EditProjekttitel;
  // "Exp": the expert search "Projekt suchen" over the list
  QPushButton* BtnExpert;
  std::vector<std::pair<std::string, std::string>> Expert;
  // The expert search dialog is handed to it (tests); null: shown modally.
  std::function<int(QDialog&)> RunExpert;
  TFrameAdressSuche* FrameAdressSuche1;
  QTableWidget* wwDBGridProjekte;
  QToolBar* ToolBar1;
  QMenuBar* MainMenu1;
  QAction *A_Close, *A_New, *A_Edit, *A_Delete, *A_Print, *A_Archiv, *A_DeArchivieren, *A_Vorgaenge, *A_AddKunde,
      *A_RemoveKunde, *A_AddVertreter, *A_RemoveVertreter;
  TProjektAsk Ask;
  // The wizard and the editor; tests replace them. Null: the standard windows.
  std::function<std::string()> NeuesProjekt;  // the new project's ID, empty on cancel
  std::function<void(const std::string& projID)> Bearbeiten;
  // Runs every query a change armed; the list re-queried so far.
  int Abfragen = 0;

 private:
  void BuildActions();
  void ArmTimer();
  void FillGrid();
  void Guarded(const std::function<void()>& f);
  TDMMain& dm_;
  TActionTable actions_;
  bool archiv_ = false;
  bool filling_ = false;
};

class TFormProjekte : public TFrmModalMDI {
  Q_OBJECT
 public:
  TFormProjekte(TDMMain& dm, QWidget* area);
  ~TFormProjekte() override;
  void SetArchiv(bool archiv);
  std::unique_ptr<TVorgangDialogs> dialogs_;
  TFrameProjekte* FrameProjekte1;
};

// One project: the head above the pages customer address, representative,
// documents, notes, log, purchasing basket, archived documents and project
// conditions;
// "Speichern", "Rückgängig", close. Everything is stored in the project's
// transaction with one commit.
class TFormProjektEdit : public TFrmModalMDI {
  Q_OBJECT
 public:
  TFormProjektEdit(TDMMain& dm, QWidget* area, TVorgangDialogs* dialogs = nullptr);
  ~TFormProjektEdit() override;
  // false (with "Fehler beim Holen der Daten!") when it cannot be loaded.
  bool LoadProjekt(const std::string& projID);
  TUID GetProjID() const { return projID_; }
  bool Save(bool save, bool hardCommit);
  bool IsModified();

  std::unique_ptr<TVorgangDialogs> dialogs_;
  std::unique_ptr<TDMProjekte> DM;
  std::unique_ptr<TDMKontakt> Kontakt;  // the representative copy, in the project's transaction
  TFrameProjektKopf* FrameProjektKopf1;
  QTabWidget* JvPageControl1;
  QWidget *TabKunde, *TabVertreter, *TabVorgaenge, *TabNotizen, *TabLog, *TabBestellwesen, *TabArchiv, *TabKonditionen;
  QWidget* TabReJournal = nullptr;  // only with the invoice journal
  QStackedWidget *StackKunde, *StackVertreter;
  TFrameAdressEdit* FrameAdressEdit1;
  QLabel* PanelKeinKunde;
  TFrameKontaktEdit* FrameKontaktEdit1;
  QLabel* PanelKeinVertreter;
  TFrameVorgangsliste* FrameVorgangsliste1;  // the project's active documents
  TFrameNotizen* FrameNotizen1;
  QTableWidget* GridLog;
  TFrameWarenkorb* FrameWarenkorb1;  // the purchasing basket of this project's documents
  TFrameVorgangsliste* FrameVorgangsliste2;  // the project's archived documents
  TFrameProjVorgangKondition* FrameProjVorgangKondition1;
  QPushButton *BtnSpeichern, *BtnRueckgaengig, *BtnSchliessen, *BtnNeuerVorgang;
  TProjektAsk Ask;
  // The creation wizard on this project; tests replace it. Null: the wizard, then the document editor.
  std::function<std::string(const std::string& projID)> NeuerVorgang;
  // A document of the lists opened; tests replace it. Null: the document editor.
  std::function<void(const std::string& vorgangID)> VorgangBearbeiten;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // back in this window: documents converted or archived elsewhere are listed as they are now
  bool event(QEvent* e) override;

 private:
  void FillVorgaenge();
  void FillVorgaenge(TFrameVorgangsliste* liste, bool archiv, QString& stand);
  void FillLog();
  void LoadSeiten();
  void ShowKopf();
  void PageChanged(int index);
  bool HatKunde() const;
  bool HatVertreter() const;
  TDMMain& dm_;
  TUID projID_;
  bool seitenGeladen_ = false;
  QString standVorgaenge_, standArchiv_;  // what the two document lists were last read from
  TProjekt gezeigt_;  // the head as the frame showed it after loading or saving
};

class TFormProjektAnlegenWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  TFormProjektAnlegenWizzard(TDMMain& dm, QWidget* owner = nullptr, TVorgangDialogs* dialogs = nullptr);
  ~TFormProjektAnlegenWizzard() override;
  TUID GetProjID() const;

  std::unique_ptr<TDMProjekte> DM;
  QFrame *Panel1, *Panel2, *Panel3, *Panel4, *Panel5;
  TFrameProjektKopf* FrameProjektKopf1;
  TFrameAdressSuche* FrameAdressSuche1;
  QLabel* LabelAnschrift;
  TFrameKontaktSuche* FrameKontaktSuche1;
  QLabel* LabelKontakt;

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;
  void StepShown(int step) override;

 private:
  void KundeGewaehlt();
  void KontaktGewaehlt();
  TDMMain& dm_;
  TUID stored_;
};

// The invoice and the delivery address of an address, for display.
QString AnschriftenText(TDMMain& dm, const std::string& adrID);

// The main window's views "A_Projekte" and "A_ArchivProjekte".
void RegisterProjektWindows();

}  // namespace kelmoria

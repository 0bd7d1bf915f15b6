#pragma once
// The creation wizard of a document: project, head fields, texts, customer
// and representative step by step; the head is posted and committed on the
// last step, so cancelling at any step leaves nothing behind.

#include <memory>
#include <string>

#include "UnitFormWizzard.h"
#include "UnitVorgangTypes.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace kelmoria {

class TDMMain;
class TDMProjekte;
class TDMVorgang;
class TFrameAdressSuche;
class TFrameKontaktSuche;
class TFrameProjektKopf;
class TFrameVorgangKopfEinzel;
class TFrameVorgangKopfTexte;

class TFormVorgangAnlegenWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  TFormVorgangAnlegenWizzard(TDMMain& dm, QWidget* owner = nullptr, TVorgangDialogs* dialogs = nullptr);
  ~TFormVorgangAnlegenWizzard() override;
  // Once before showing; an empty project lets the user choose one.
  void Init(const std::string& projID);
  TUID GetVorgangID() const;
  TUID GetProjID() const { return projID_; }
  // OK on the last step: the number question, then the head posted and
  // committed; a refusal or failure keeps the wizard on its step.
  void done(int r) override;
  bool Speichern();

  void ProjektGewaehlt();
  void ArtGewaehlt();
  void KundeGewaehlt();
  void Button1Click();  // "Lagerbestellung"
  void KontaktGewaehlt();

  // The duplicate-number question (mrYes, mrNo, mrAbort); tests answer it.
  std::function<int(const QString& text)> AskNummer;

  std::unique_ptr<TVorgangDialogs> dialogs_;
  std::unique_ptr<TDMProjekte> Projekte;
  std::unique_ptr<TDMVorgang> Vorgang;
  QFrame *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6, *Panel7;
  QComboBox* wwDBLookupCombo1;  // the project
  TFrameProjektKopf* FrameProjektKopf1;
  TFrameVorgangKopfEinzel* FrameVorgangKopfEinzel1;
  TFrameVorgangKopfTexte* FrameVorgangKopfTexte1;
  QAction *A_VortextVorlage, *A_NachtextVorlage;
  TFrameAdressSuche* FrameAdressSuche1;
  QPushButton* Button1;
  QLabel* LabelAnschrift;
  TFrameKontaktSuche* FrameKontaktSuche1;
  QLabel* LabelKontakt;

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;
  void StepShown(int step) override;

 private:
  void ZeigeKunde();
  void ZeigeKontakt();
  TDMMain& dm_;
  TUID vorgangID_, projID_;
  bool projektFest_ = false;
  // the number last drawn for the chosen kind; another text in the field is the user's and stays
  std::string gezogen_;
};

}  // namespace kelmoria

/*
 * Collects a new document head over seven wizard pages and stores it only when the last page is
 * confirmed. Init opens the project list and appends a fresh head, whose edit buffer is then the
 * state the pages share: the handlers for project, kind, customer and representative write to it
 * at once, while head fields and texts wait in their frames until LeavingStep carries them over.
 * Closing with OK runs Speichern, which settles the number, posts and commits. Init therefore has
 * to run before the wizard is shown, because the handlers and checks expect a current head.
 */
#include "UnitVorgangAnlegenWizzard.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "Translation.h"
#include "UnitAdressSuche.h"
#include "UnitChoiceModel.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitDMProjekte.h"
#include "UnitDMVorgang.h"
#include "UnitDialogHelpers.h"
#include "UnitFormVorgangKopfEdit.h"
#include "UnitKontaktSuche.h"
#include "UnitProjekte.h"
#include "UnitStandardLook.h"
#include "UnitVorgangDialogs.h"

namespace kelmoria {

// dialogs_ is declared ahead of dm_ and so is initialised first; it must take the parameter dm,
// because the member reference is not bound at that point.
TFormVorgangAnlegenWizzard::TFormVorgangAnlegenWizzard(TDMMain& dm, QWidget* owner, TVorgangDialogs* dialogs)
    : TFormWizzard(owner), dialogs_(std::make_unique<TVorgangDialogsUI>(dm, this)), dm_(dm) {
  // Both modules get a plain pointer. The wizard's own dialogs object is declared before them in
  // the class and is therefore destroyed after them, so the pointer holds for their whole life.
  TVorgangDialogs* d = dialogs ? dialogs : dialogs_.get();
  Projekte = std::make_unique<TDMProjekte>(dm, d);
  Vorgang = std::make_unique<TDMVorgang>(dm, d);
  AskNummer = [this](const QString& text) {
    return MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo | mbAbort, this);
  };
  setObjectName(QStringLiteral("FormVorgangAnlegenWizzard"));
  setWindowTitle(T("Vorgang anlegen"));
  setModal(true);
  QWidget* area = StepArea();
  Panel1 = WizardPage(area, "Panel1",
                T("Dieser Assistent wird Ihnen bei der Anlage eines neuen Vorgangs helfen. Folgen Sie einfach den "
                  "Anweisungen auf dem Bildschirm. Klicken Sie auf \"Weiter\" um mit der Anlage eines neuen "
                  "Vorgangs zu beginnen."));
  static_cast<QVBoxLayout*>(Panel1->layout())->addStretch();

  Panel2 = WizardPage(area, "Panel2", T("Vorgang zu Projekt:"));
  wwDBLookupCombo1 = new QComboBox(Panel2);
  wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
  Panel2->layout()->addWidget(wwDBLookupCombo1);
  FrameProjektKopf1 = new TFrameProjektKopf(dm, Panel2);
  FrameProjektKopf1->LockFields(false);
  Panel2->layout()->addWidget(FrameProjektKopf1);

  Panel3 = WizardPage(area, "Panel3", {});
  FrameVorgangKopfEinzel1 = new TFrameVorgangKopfEinzel(dm, Panel3);
  Panel3->layout()->addWidget(FrameVorgangKopfEinzel1);
  static_cast<QVBoxLayout*>(Panel3->layout())->addStretch();

  Panel4 = WizardPage(area, "Panel4", {});
  FrameVorgangKopfTexte1 = new TFrameVorgangKopfTexte(Panel4);
  Panel4->layout()->addWidget(FrameVorgangKopfTexte1);
  A_VortextVorlage = new QAction(T("Vortext von Vorlage laden"), this);
  A_NachtextVorlage = new QAction(T("Nachtext von Vorlage laden"), this);

  Panel5 = WizardPage(area, "Panel5",
                T("Wählen Sie hier die Kundenadresse für den neuen Vorgang aus.\nWird der Vorgang aus einem Projekt "
                  "heraus angelegt, so wird automatisch die im Projekt eingestellte\nKundenadresse übernommen. Es "
                  "kann dennoch eine andere Kundenadresse gewählt werden.\nDurch den Schalter \"Lagerbestellung\" "
                  "wird die eigene Adresse als Kundenadresse gewählt. Damit ist es\nmöglich Artikel für seine "
                  "Stammlager zu bestellen. Dies ist nur möglich, wenn als Vorgangsart eine\n\"Bestellung vom "
                  "Kunden\" gewählt wurde."));
  Panel5->layout()->addWidget(new QLabel(T("Geben Sie hier die Kundenadresse für den Vorgang an:"), Panel5));
  FrameAdressSuche1 = new TFrameAdressSuche(dm, Panel5);
  FrameAdressSuche1->setObjectName(QStringLiteral("FrameAdressSuche1"));
  Panel5->layout()->addWidget(FrameAdressSuche1);
  Button1 = new QPushButton(T("Lagerbestellung"), Panel5);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setEnabled(false);
  Panel5->layout()->addWidget(Button1);
  LabelAnschrift = new QLabel(Panel5);
  LabelAnschrift->setObjectName(QStringLiteral("LabelAnschrift"));
  LabelAnschrift->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  Panel5->layout()->addWidget(LabelAnschrift);
  static_cast<QVBoxLayout*>(Panel5->layout())->addStretch();

  Panel6 = WizardPage(area, "Panel6",
                T("Auswahl eines Vertreters zum Vorgang. Standardmäßig ist der Vertreter des Projektes ausgewählt."));
  FrameKontaktSuche1 = new TFrameKontaktSuche(dm, Panel6);
  FrameKontaktSuche1->setObjectName(QStringLiteral("FrameKontaktSuche1"));
  Panel6->layout()->addWidget(FrameKontaktSuche1);
  LabelKontakt = new QLabel(Panel6);
  LabelKontakt->setObjectName(QStringLiteral("LabelKontakt"));
  Panel6->layout()->addWidget(LabelKontakt);
  static_cast<QVBoxLayout*>(Panel6->layout())->addStretch();

  Panel7 = WizardPage(area, "Panel7", T("Um den Vorgang zu erstellen klicken Sie auf \"weiter\"."));
  static_cast<QVBoxLayout*>(Panel7->layout())->addStretch();
  // The page order must match the titles in InitSteps, seven of each. LeavingStep and StepShown
  // count from 1, so step 2 is Panel2 with the project and step 4 is Panel4 with the texts; moving
  // a page means changing those numbers too.
  SetPages({Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel7});

  FrameKontaktSuche1->FillKontakte();
  // QComboBox emits activated only for a choice made by the user. Init can therefore set the index
  // without starting ProjektGewaehlt, and has to do that work itself.
  connect(wwDBLookupCombo1, &QComboBox::activated, this, [this] { ProjektGewaehlt(); });
  connect(FrameVorgangKopfEinzel1->wwDBComboBox1, &QComboBox::activated, this, [this] { ArtGewaehlt(); });
  connect(FrameAdressSuche1, &TFrameAdressSuche::AdresseChanged, this, [this] { KundeGewaehlt(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // The typed text goes into the head before the template is applied. Without that first step
  // ReadFrom would put the head's older text over what the user has just written.
  connect(A_VortextVorlage, &QAction::triggered, this, [this] {
    FrameVorgangKopfTexte1->WriteTo(*Vorgang);
    Vorgang->A_VortextVonVorlageExecute();
    FrameVorgangKopfTexte1->ReadFrom(*Vorgang);
  });
  connect(A_NachtextVorlage, &QAction::triggered, this, [this] {
    FrameVorgangKopfTexte1->WriteTo(*Vorgang);
    Vorgang->A_NachtextVonVorlageExecute();
    FrameVorgangKopfTexte1->ReadFrom(*Vorgang);
  });
  FrameKontaktSuche1->OnKontaktChange = [this] { KontaktGewaehlt(); };
  resize(960, 640);
  FormCreate();
  ApplyStandardLook(this);
  ShowStep();
}

// The head module's end drops an unsaved head; a head saved on the last step is committed already.
TFormVorgangAnlegenWizzard::~TFormVorgangAnlegenWizzard() {
  // The frame is a child widget and is deleted by the QWidget base only after this class's members
  // are gone. A late callback would reach KontaktGewaehlt, which uses the destroyed Vorgang.
  FrameKontaktSuche1->OnKontaktChange = nullptr;
  // An exception leaving a destructor ends the program, so a failure while closing the project
  // list is swallowed here.
  try {
    Projekte->Close();
  } catch (...) {
  }
}

void TFormVorgangAnlegenWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({T("Vorgang anlegen"), T("Projektdaten"), T("Vorgangskopf"), T("Texte"),
                                T("Kundenadresse"), T("Vertreter"), T("Fertigstellen")});
}

void TFormVorgangAnlegenWizzard::Init(const std::string& projID) {
  TWaitCursorGuard wait;
  FrameAdressSuche1->SetAdrTypen(14);
  const int formular = dm_.Lookups().GetFormularID("TFormVorgangAnlegenWizzard");
  Projekte->Open("", projID, {}, formular);
  Vorgang->Init(projID, "", "", formular);
  Vorgang->Open("");
  // Append puts the head into insert mode, the state ProjektGewaehlt insists on before it changes
  // the project.
  Vorgang->Append();
  projektFest_ = !projID.empty();
  wwDBLookupCombo1->clear();
  for (const auto& p : Projekte->Liste())
    wwDBLookupCombo1->addItem(Q(p.TITEL) + QStringLiteral("  |  ") + Q(p.PROJ_IDENT) + QStringLiteral("  |  ") +
                                  Q(p.MATCHCODE),
                              Q(p.ID.str()));
  // A project given by the caller is final: the list is shown but locked, and ProjektGewaehlt
  // refuses as well.
  wwDBLookupCombo1->setEnabled(!projektFest_);
  // With a free choice the current row of the project list counts as chosen. Project ID and
  // addresses are taken over here, so a user who accepts the preset without touching the list
  // still gets a complete head.
  if (!projektFest_ && Projekte->Current()) {
    TVorgangKopf& k = Vorgang->EditBuffer();
    k.PROJ_ID = Projekte->GetProjID();
    Vorgang->ProjektAdressenUebernehmen(k.PROJ_ID.str());
  }
  // The entries were added in the order of Liste(), which is why the module's row number can serve
  // as the index.
  wwDBLookupCombo1->setCurrentIndex(Projekte->Row());
  FrameProjektKopf1->Show(Projekte->Current());
  // This has to come before ArtGewaehlt, which reads the kind from this frame's selection.
  FrameVorgangKopfEinzel1->SetDataSource(*Vorgang);
  // the preset kind has its number from the start, as a chosen one has
  if (Vorgang->Current()->VORGANGSNUMMER.empty()) ArtGewaehlt();
  FrameVorgangKopfTexte1->SetDataSources(*Vorgang, A_VortextVorlage, A_NachtextVorlage);
  ZeigeKunde();
  ZeigeKontakt();
}

// Before saving this is the ID of the head still being entered, so a filled result does not prove
// that the document was stored. GetProjID, in contrast, stays empty until Speichern has succeeded.
TUID TFormVorgangAnlegenWizzard::GetVorgangID() const {
  if (!vorgangID_.empty()) return vorgangID_;
  return Vorgang->Current() ? Vorgang->Current()->ID : TUID();
}

void TFormVorgangAnlegenWizzard::ZeigeKunde() {
  const TVorgangKopf* k = Vorgang->Current();
  LabelAnschrift->setText(k ? AnschriftenText(dm_, k->KUNDEN_ID.str()) : QString());
}

void TFormVorgangAnlegenWizzard::ZeigeKontakt() {
  const TVorgangKopf* k = Vorgang->Current();
  LabelKontakt->setText(k ? Q(KontaktText(dm_, k->VERTRETER_ID.str())) : QString());
}

void TFormVorgangAnlegenWizzard::ProjektGewaehlt() {
  if (Vorgang->State() != TKopfState::Insert || projektFest_) return;
  const std::string id = wwDBLookupCombo1->currentData().toString().toStdString();
  TVorgangKopf& k = Vorgang->EditBuffer();
  // Picking the same project again changes nothing. Otherwise the project's addresses would be
  // taken over a second time and could replace a customer chosen on a later page.
  if (id.empty() || id == k.PROJ_ID.str()) return;
  Projekte->Locate(id);
  k.PROJ_ID = TUID(id);
  Vorgang->ProjektAdressenUebernehmen(id);
  FrameProjektKopf1->Show(Projekte->Current());
  ZeigeKunde();
  ZeigeKontakt();
}

// Takes over the chosen kind and draws a number for it. Init calls it too, so its failures stay
// silent and do not stop the wizard from opening; an empty number is reported when step 3 is left.
void TFormVorgangAnlegenWizzard::ArtGewaehlt() {
  bool ok = false;
  const int art = FrameVorgangKopfEinzel1->Arten->Value(FrameVorgangKopfEinzel1->wwDBComboBox1->currentIndex())
                      .toInt(&ok);
  if (!ok) return;
  try {
    Vorgang->EditBuffer().VORGANGSART = art;
    const std::string getippt = FrameVorgangKopfEinzel1->EditVorgangsnummer->text().trimmed().toStdString();
    // Only an empty field or the number drawn last is replaced. If 1001 was drawn and still stands
    // there, a change of kind draws a new one; if the user has typed 77, it stays.
    if (getippt.empty() || getippt == gezogen_) {
      Vorgang->SetNaechsteVorgangsnummer(art);
      gezogen_ = Vorgang->Current()->VORGANGSNUMMER;
      FrameVorgangKopfEinzel1->EditVorgangsnummer->setText(Q(gezogen_));
    }
    // a stock order for the own stores is a customer order
    Button1->setEnabled(art == vaBestellungKunde);
  } catch (const std::exception&) {
    Button1->setEnabled(false);
  }
}

void TFormVorgangAnlegenWizzard::KundeGewaehlt() {
  const bool leer = FrameAdressSuche1->wwDBLookupCombo1->currentText().isEmpty();
  // An emptied search field removes the customer from the head instead of keeping the one found
  // before.
  Vorgang->EditBuffer().KUNDEN_ID = leer ? TUID() : FrameAdressSuche1->GetAdrID();
  ZeigeKunde();
}

void TFormVorgangAnlegenWizzard::Button1Click() {
  Vorgang->EditBuffer().KUNDEN_ID = dm_.GetEigeneAdrID(true);
  ZeigeKunde();
}

void TFormVorgangAnlegenWizzard::KontaktGewaehlt() {
  // Trimming turns an ID made of blanks into an empty one, so that empty() is enough to tell that
  // there is no representative.
  Vorgang->EditBuffer().VERTRETER_ID = TUID(blanks::Trim(FrameKontaktSuche1->GetKontaktID().str()));
  ZeigeKontakt();
}

void TFormVorgangAnlegenWizzard::LeavingStep(int step, bool forward) {
  // Going back is not checked, so a half-filled page never traps the user.
  if (!forward) return;
  if (step == 2 && Vorgang->Current()->PROJ_ID.empty())
    throw EWarnung(_("Projektnummer muss einen Wert haben."));
  if (step == 3) {
    bool ok = false;
    const int art =
        FrameVorgangKopfEinzel1->Arten->Value(FrameVorgangKopfEinzel1->wwDBComboBox1->currentIndex()).toInt(&ok);
    if (!ok) throw EWarnung(_("Vorgangsart muss einen Wert haben!"));
    Vorgang->EditBuffer().VORGANGSART = art;
    // The frame is written to the head first, because the checks below read number and delivery
    // date from the head and not from the input fields.
    FrameVorgangKopfEinzel1->WriteTo(*Vorgang);
    const TVorgangKopf& k = *Vorgang->Current();
    if (k.VORGANGSNUMMER.empty()) throw EWarnung(_("Vorgangsnummer muss einen Wert haben!"));
    // Only these three kinds need a delivery date; the other kinds pass with the field empty.
    if ((art == vaBestellungKunde || art == vaRechnung || art == vaLieferschein) && !k.LIEFERTERMIN)
      throw EWarnung(_("Liefertermin muss einen Wert haben!"));
  }
  if (step == 4) FrameVorgangKopfTexte1->WriteTo(*Vorgang);
}

void TFormVorgangAnlegenWizzard::done(int r) {
  // The ID is set only after a successful save, so a second call with OK cannot store the document
  // twice. Any other result goes straight to the base class and saves nothing.
  if (r == mrOk && vorgangID_.empty()) {
    try {
      if (!Speichern()) return;
    } catch (const std::exception& e) {
      // the head stays in insert mode on the last step
      ShowException(e, this);
      return;
    }
  }
  TFormWizzard::done(r);
}

bool TFormVorgangAnlegenWizzard::Speichern() {
  TVorgangKopf& k = Vorgang->EditBuffer();
  if (dm_.IsVorgangsnummerVorhanden(k.VORGANGSNUMMER)) {
    // No and Abort have the same effect: nothing is stored and the wizard stays open, so the user
    // can go back and type another number.
    if (AskNummer(T("Vorgangsnummer bereits vorhanden! Möchten Sie automatisch die nächst höhere verwenden?")) != mrYes)
      return false;
    Vorgang->SetNaechsteVorgangsnummer(k.VORGANGSART);
    FrameVorgangKopfEinzel1->EditVorgangsnummer->setText(Q(k.VORGANGSNUMMER));
    // k refers to the live edit buffer and so already shows the new number. If that one is taken
    // too, the save ends with an error instead of drawing again.
    if (dm_.IsVorgangsnummerVorhanden(k.VORGANGSNUMMER))
      throw std::runtime_error(_("Fehler beim Holen der neuen Vorgangsnummer."));
  }
  // Copied by value, because k points into the module's buffer, which posting and closing may
  // change.
  const TUID id = k.ID, proj = k.PROJ_ID;
  bool save = true;
  // The check above reserves nothing: two workstations can both find 1001 free, and the database
  // then turns one of them away. That case gets a message of its own; other database errors pass
  // on unchanged to done.
  try {
    Vorgang->PostVorgang(save);  // copies customer and representative into the document
  } catch (const db::EDatabaseError& e) {
    // a typed number stored (or being stored) at another workstation since the check
    if (e.KeyName() == "T_VORGANG_IDX3" || e.KeyName() == "E_DOPPELTE_VORGANGSNUMMER" ||
        std::string(e.what()).find("lock conflict") != std::string::npos ||
        std::string(e.what()).find("deadlock") != std::string::npos)
      throw std::runtime_error(_("Die Vorgangsnummer wurde eben an einem anderen Arbeitsplatz vergeben. Bitte "
                                 "klicken Sie noch einmal auf \"weiter\"."));
    throw;
  }
  Vorgang->CloseVorgang(true, true);
  // Set only after the commit. After a failure the ID is still empty, so the next click on the
  // last page runs the whole save again, including the number check.
  vorgangID_ = id;
  projID_ = proj;
  return true;
}

void TFormVorgangAnlegenWizzard::StepShown(int step) {
  // A locked project list is skipped, since a disabled widget cannot take the focus.
  if (step == 2 && wwDBLookupCombo1->isEnabled()) wwDBLookupCombo1->setFocus();
  if (step == 3) FrameVorgangKopfEinzel1->wwDBComboBox1->setFocus();
}

}  // namespace kelmoria

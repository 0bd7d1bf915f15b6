/*
 * Wraps the address frame in a dialog and offers it to the program as modal editing, modal
 * creation and creation without questions. The callers fill the public fields first; the first
 * Show or WindowActivate event then runs Activate, which hands those fields to the frame and loads
 * the address. OK saves through the frame and accepts, while the other ways of closing run through
 * done, which tells the frame to drop the input. The flags loaded_, loadFailed_ and saved_ keep
 * loading and discarding from happening twice. RegisterAdressEditor connects all this to the slots
 * through which other modules reach the editor.
 */
#include "UnitAdressEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdrUiHelpers.h"
#include "UnitDMAdr.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameAdressEdit.h"
#include "UnitMessages.h"
#include "UnitOptionen.h"
#include "UnitSalesShellHooks.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "UnitFormAdressDuplettenPruefung.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

namespace {
// Full mode is the default: without a configuration object this is true, and ForceSalesLight alone
// turns it off.
bool SalesMode() { return !(qvoConfig && qvoConfig->ForceSalesLight); }

// Falls back to the program's data module and raises when there is none, so the failure comes
// before a dialog is built.
TDMMain& MainDM(TDMMain* dm) {
  if (dm) return *dm;
  if (!DMMain) throw std::runtime_error(Msg(TMsg::ObjektNichtInitialisiert));
  return *DMMain;
}

// A RunDialog hook takes the place of exec(); its result is compared with QDialog::Accepted, so it
// has to return the dialog codes.
int RunModal(QDialog& dialog) {
  return SalesMasterdataUiSlots().AdrEditor.RunDialog ? SalesMasterdataUiSlots().AdrEditor.RunDialog(&dialog) : dialog.exec();
}
}  // namespace

TFormAdressEdit::TFormAdressEdit(TDMMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FormAdressEdit");
  setWindowTitle(QStr(_("Adresse Bearbeiten")));
  setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(1200, 760);
  auto* layout = new QVBoxLayout(this);

  PanelHinweis = new QWidget(this);
  auto* hinweis = new QHBoxLayout(PanelHinweis);
  ImageHinweis = new QLabel(PanelHinweis);
  ImageHinweis->setPixmap(QIcon::fromTheme("dialog-information").pixmap(32, 32));
  LabelHinweis = new QLabel(
      QStr(_("Hinweis: Änderungen an den Adressdaten innerhalb eines Projektes/Vorgangs werden nicht automatisch in den "
             "Stammdaten nachgehalten. Bitte ändern Sie bei dauerhaften Anpassungen der Adresse zuerst die "
             "Stammdatenadresse und nutzen Sie anschließend die Funktion ")) +
          u'"' + QStr(_("Adresse in allen aktiven Vorgängen aktualisieren")) + u'"' +
          QStr(_(" aus den Adressstammdaten.")),
      PanelHinweis);
  LabelHinweis->setWordWrap(true);
  hinweis->addWidget(ImageHinweis, 0, Qt::AlignTop);
  hinweis->addWidget(LabelHinweis, 1);
  layout->addWidget(PanelHinweis);

  FrameAdressEdit1 = new TFrameAdressEdit(dm_, this);
  layout->addWidget(FrameAdressEdit1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtn1 = new QPushButton(SalesGlyph("OKBITMAP"), QStr(_("OK")), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(SalesGlyph("CANCELBITMAP"), QStr(_("Abbrechen")), this);
  BitBtn2->setObjectName("BitBtn2");
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TFormAdressEdit::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  MarkAsForm(this);
  ApplyStandardLook(this);
  TranslateComponent(this);
  // The note starts hidden because the kind of address is known only after loading; Activate shows
  // it again for a project address.
  ImageHinweis->hide();
  LabelHinweis->hide();
  PanelHinweis->hide();
}

TFormAdressEdit::~TFormAdressEdit() = default;

// The base class handles the event first, so the dialog has done its own show or activation work
// before the load may open an error box.
bool TFormAdressEdit::event(QEvent* e) {
  const bool result = QDialog::event(e);
  if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) Activate();
  return result;
}

void TFormAdressEdit::Activate() {
  if (loadFailed_) return;
  if (loaded_) {
    // Back from an options or postal dialog: new entries appear, the input stays.
    RunShowingErrors(this, [this] { FrameAdressEdit1->RefreshChoiceLists(); });
    return;
  }
  // Set before the load, so an activation arriving while it runs takes the refresh branch instead
  // of loading again.
  loaded_ = true;
  setWindowTitle(QStr(_("Adresse")) + QStr(Msg(AdrID.empty() ? TMsg::TrennerNeu : TMsg::TrennerBearbeiten)));
  try {
    // LoadAdresse comes last, so transaction, type, code and name are in place when it runs.
    FrameAdressEdit1->SetTransaction(Transaction);
    FrameAdressEdit1->Adr_Typ = Adr_Typ;
    FrameAdressEdit1->FOS_Kuerzel = FOS_Kuerzel;
    FrameAdressEdit1->Name = Name;
    FrameAdressEdit1->LoadAdresse(AdrID.str());
  } catch (const std::exception& e) {
    // Held by another user, deleted meanwhile: the window does not open.
    loadFailed_ = true;
    // loadFailed_ is already set here: closing the box activates this window again, and Activate
    // must then return at once.
    ShowAdrError(this, e.what());
    // Queued: the window may still be on its way into its modal loop.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  if (SalesMode() && FrameAdressEdit1->IstProjektAdresse()) {
    PanelHinweis->show();
    ImageHinweis->show();
    LabelHinweis->show();
  }
}

void TFormAdressEdit::BitBtn1Click() {
  // Enter triggers the default button without moving the focus. Taking it out of the input field
  // lets a control that finishes its input on focus loss do so before Save.
  BitBtn1->setFocus();
  try {
    // False means the save was refused; the window stays open with the input and saved_ stays
    // unset, so a later cancel still discards.
    if (!FrameAdressEdit1->Save(true)) return;
  } catch (const std::exception& e) {
    ShowAdrError(this, e.what());
    return;
  }
  saved_ = true;
  accept();
}

void TFormAdressEdit::keyPressEvent(QKeyEvent* e) {
  // Other keys, and Escape while no address is loaded, keep the normal QDialog handling; without a
  // loaded address there is no input to ask about.
  if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier || !loaded_ || loadFailed_) {
    QDialog::keyPressEvent(e);
    return;
  }
  switch (EscapeFrage(this, !saved_ && FrameAdressEdit1->HasChanges())) {
    case TEscapeAntwort::Speichern:
      // Takes the same way as the button, so a refused or failing save leaves the window open.
      BitBtn1Click();
      break;
    case TEscapeAntwort::Verwerfen:
      reject();
      break;
    case TEscapeAntwort::Weiter:
      break;
  }
}

// Cancel button, Escape and the window's close box all end here through reject(), which makes it
// the one place for discarding.
void TFormAdressEdit::done(int result) {
  if (result != QDialog::Accepted && !saved_) {
    // Set before the call, so a second done() does not discard again, even when Save(false)
    // raised. Such a failure is shown, but the window closes all the same.
    saved_ = true;  // discarded once
    try {
      FrameAdressEdit1->Save(false);
    } catch (const std::exception& e) {
      ShowAdrError(this, e.what());
    }
  }
  QDialog::done(result);
}

bool ShowAdresseEditor(QWidget* parent, const TUID& id, TDMMain* dm) {
  TFormAdressEdit form(MainDM(dm), parent ? parent : Form1Sales);
  form.AdrID = id;
  return RunModal(form) == QDialog::Accepted;
}

bool ShowNeueAdresseEditor(QWidget* parent, TAdresstyp typ, TDMMain* dm) {
  TFormAdressEdit form(MainDM(dm), parent ? parent : Form1Sales);
  // AdrID stays empty, which marks the address as new.
  form.Adr_Typ = typ;
  return RunModal(form) == QDialog::Accepted;
}

TUID CreateAdresse(TAdresstyp typ, const std::string& fosKuerzel, const std::string& name, TDMMain* dm) {
  TFormAdressEdit form(MainDM(dm), Form1Sales);
  form.Adr_Typ = typ;
  form.FOS_Kuerzel = fosKuerzel;
  form.Name = name;
  form.show();
  // show() already delivers the Show event and thereby loads; this call then merely refreshes the
  // choice lists.
  form.Activate();
  if (!form.Loaded()) return {};
  // Read before saving: the record has its key as soon as it is loaded into the frame.
  const TUID id = form.FrameAdressEdit1->Adr().GetRecordID();
  // OK pressed on the shown window; a failing save raises to the caller.
  form.FrameAdressEdit1->setFocus();
  if (!form.FrameAdressEdit1->Save(true)) {
    // Goes through done(), so the refused new address is discarded before the empty key is
    // returned.
    form.reject();
    return {};
  }
  // Hidden instead of closed with a result: done() does not run, and no Save(false) follows the
  // successful save.
  form.hide();
  return id;
}

void RegisterAdressEditor() {
  SalesMasterdataSlots().AdressEditor = [](TDMMain& dm, const std::string& adrID, TAdresstyp typ) {
    // The type matters for a new address only; with a key it is not passed on.
    if (adrID.empty()) return ShowNeueAdresseEditor(Form1Sales, typ, &dm);
    return ShowAdresseEditor(Form1Sales, TUID(adrID), &dm);
  };
  auto& hooks = SalesMasterdataUiSlots().AdrEditor;
  // a new master is first checked against similar addresses
  hooks.AehnlicheAdressen = [](QWidget* parent, TDMMain& dm, const TAehnlicheAdresseAnfrage& a) {
    return AehnlicheAdressenPruefen(dm, a.AdrID, a.Name1, a.Name2, a.Name3, a.Strasse, a.PLZ, parent);
  };
  // "Eigene Adresse" of the main window
  SalesCoreSlots().EditEigeneAdresse = [] {
    RunShellAction([] { ShowAdresseEditor(nullptr, DMMain->GetEigeneAdrID(true)); });
  };
  // This slot and the two below are filled only while empty, so a service registered earlier stays
  // in force.
  if (!hooks.ShowOptionen)
    hooks.ShowOptionen = [](TDMMain& dm, int page, TUID& key) {
      return ShowOptionen(dm, Form1Sales, page, key) == mrOk;
    };
  // The main window's telephony manager, as its own dialling uses it.
  if (!hooks.TelefonAktiv)
    hooks.TelefonAktiv = [] {
      // The slot is read at each call, so a telephony manager registered later is still found;
      // without one, telephony counts as inactive.
      const auto& get = SalesCoreSlots().GetTapiManager;
      ISalesTelephony* tapi = get ? get(SalesMode()) : nullptr;
      return tapi && tapi->GetActive();
    };
  if (!hooks.Waehlen)
    hooks.Waehlen = [](const std::string& number) {
      if (Form1Sales) Form1Sales->Dial(number);
    };
}

}  // namespace kelmoria

/*
 * Lets the user edit one address record on a tabbed frame, while the data module TDMAdr holds the
 * tables and does the loading and saving. The constructor builds the controls, registers their
 * fields with three binders (address, supplier conditions, FOS) and then attaches the module's
 * tables. Callers hand over a transaction with SetTransaction, then call LoadAdresse, and finish
 * with Save. Controls without a binder, such as type, block mark, payment terms, currency and
 * representative, write to the module's tables in their own signal handlers. What the frame shows
 * or allows depends on three things: sales mode, the module's read-only state and the address
 * type.
 */
#include "UnitFrameAdressEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitAdrRabatte.h"
#include "UnitAdrUiHelpers.h"
#include "UnitAdressEdit.h"
#include "UnitChoiceModel.h"
#include "UnitDMAdr.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameAnschriftenEdit.h"
#include "UnitFrameAnschriftenUebersicht.h"
#include "UnitFrameKontakte.h"
#include "UnitFrameRechnungsLieferAnschrift.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "UnitNumberFields.h"
#include "UnitSalesFormat.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

using memtable::TState;

namespace {
// Options page of the info texts.
constexpr int kOptInfotexte = 6;

// Puts a in place of the first %s and b in place of the next, so "%s am: %s" with "u1" and "5.3."
// gives "u1 am: 5.3.". A text with a single placeholder needs no b, and one without placeholders
// comes back unchanged.
std::string Fill(std::string text, const std::string& a, const std::string& b = {}) {
  if (auto p = text.find("%s"); p != std::string::npos) text.replace(p, 2, a);
  if (auto p = text.find("%s"); p != std::string::npos) text.replace(p, 2, b);
  return text;
}

// A missing configuration counts as sales mode; only a set ForceSalesLight switches it off.
bool SalesMode() { return !(qvoConfig && qvoConfig->ForceSalesLight); }

// The range has to be set, because Qt's default of 0 to 99.99 would clamp negative percentages and
// those from 100 upwards.
QDoubleSpinBox* Prozent(QWidget* parent) {
  auto* s = new QDoubleSpinBox(parent);
  SelectAllOnFocus(s);
  s->setDecimals(2);
  s->setRange(-1000, 1000);
  s->setAlignment(Qt::AlignRight);
  return s;
}
}  // namespace

// The module's questions as message boxes of the window.
class TAdrWindowDialogs : public TAdrDialogs, public TLockDialogs {
 public:
  // One object implements both dialog interfaces, which is why the frame passes the same pointer
  // twice when it creates TDMAdr.
  explicit TAdrWindowDialogs(QWidget* owner) : owner_(owner) {}
  void ShowError(const std::string& text) override { ShowAdrError(owner_, text); }
  // Every result other than mrYes counts as no, so a caller can treat false as "do nothing".
  bool AskYesNo(const std::string& text) override {
    return MessageDlg(QStr(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, owner_) == mrYes;
  }
  bool Confirm(const std::string& text) override { return AskYesNo(text); }
  bool WarnYesNo(const std::string& text) override {
    return MessageDlg(QStr(text), TMsgDlgType::mtWarning, mbYes | mbNo, owner_) == mrYes;
  }
  void Information(const std::string& text) override {
    MessageDlg(QStr(text), TMsgDlgType::mtInformation, mbOK, owner_);
  }

 private:
  // Not owned. It is the frame, which itself owns this object through dialogs_.
  QWidget* owner_;
};

TFrameAdressEdit::TFrameAdressEdit(TDMMain& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName("FrameAdressEdit");
  TWaitCursorGuard wait;
  // Has to exist before the module, which receives it as a raw pointer.
  dialogs_ = std::make_unique<TAdrWindowDialogs>(this);
  adr_ = std::make_unique<TDMAdr>(dm_, dialogs_.get(), dialogs_.get());
  adresse_ = new TMemTableBinder(this);
  kondition_ = new TMemTableBinder(this);
  fos_ = new TMemTableBinder(this);
  // The state is asked from the module at each call, not copied, so the binders follow it when
  // another record is opened.
  for (auto* b : {adresse_, kondition_, fos_}) b->ReadOnly = [this] { return adr_->NurLesen(); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  // The Build methods register fields with the binders, so they can run only after the binders
  // exist; the tables are attached further down, once all fields are known.
  BuildKopf();
  layout->addWidget(GroupKopf);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl1");
  layout->addWidget(PageControl, 1);

  TabAdressen = new QWidget(PageControl);
  auto* adressen = new QHBoxLayout(TabAdressen);
  FrameAnschriftEdit1 = new TFrameAnschriftEdit(TabAdressen, &dm_);
  FrameRechnungsLieferAnschrift1 = new TFrameRechnungsLieferAnschrift(TabAdressen);
  adressen->addWidget(FrameAnschriftEdit1, 3);
  adressen->addWidget(FrameRechnungsLieferAnschrift1, 2);
  PageControl->addTab(TabAdressen, QStr(_("Adressen")));

  TabUebersicht = new QWidget(PageControl);
  auto* uebersicht = new QVBoxLayout(TabUebersicht);
  auto* splitter = new QSplitter(Qt::Vertical, TabUebersicht);
  FrameAnschriftUebersicht1 = new TFrameAnschriftUebersicht(splitter, &dm_);
  FrameKontakte1 = new TFrameKontakte(splitter);
  splitter->addWidget(FrameAnschriftUebersicht1);
  splitter->addWidget(FrameKontakte1);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  uebersicht->addWidget(splitter);
  PageControl->addTab(TabUebersicht, QStr(_("Adressübersicht")));

  TabZusatz = new QWidget(PageControl);
  BuildZusatz();
  PageControl->addTab(TabZusatz, QStr(_("Zusatz")));

  TabLieferanten = new QWidget(PageControl);
  BuildLieferanten();
  PageControl->addTab(TabLieferanten, QStr(_("Lieferanten")));

  TabRabatte = new QWidget(PageControl);
  auto* rabatte = new QVBoxLayout(TabRabatte);
  FrameAdrRabatte1 = new TFrameAdrRabatte(TabRabatte);
  rabatte->addWidget(FrameAdrRabatte1);
  PageControl->addTab(TabRabatte, QStr(_("Rabatte")));

  // The discounts and the block are sales matters.
  const bool sales = SalesMode();
  // The page is hidden, not left out: FrameAdrRabatte1 exists in both modes, and LoadAdresse and
  // RefreshChoiceLists call it without asking for the mode.
  PageControl->setTabVisible(PageControl->indexOf(TabRabatte), sales);
  CheckGesperrt->setVisible(sales);
  GroupSperre->setVisible(sales);
  ShowLieferanten(false);

  // Bindings to the module's rows.
  FrameAnschriftEdit1->SetDataSource(&adr_->Anschriften, &adr_->Orte, true);
  // When the current postal address changes, the module follows first; the texts and the count are
  // then read from its new state.
  FrameAnschriftEdit1->OnScrolled = [this] {
    adr_->AnschriftScrolled();
    RefreshAnschriften();
  };
  FrameAnschriftEdit1->ReopenOrte = [this] { adr_->OpenOrte(); };
  FrameAnschriftUebersicht1->SetAdr(adr_.get());
  FrameAdrRabatte1->SetAdr(adr_.get());
  FrameKontakte1->SetKontakte(adr_->Kontakte.get());
  adresse_->SetTable(&adr_->Adressen);
  kondition_->SetTable(&adr_->Kondition->CDSKondition);
  fos_->SetTable(&adr_->FOS);

  TChoiceModel typen;
  dm_.Lookups().FillAdrTypCombo(&typen, false);
  // The choice models are locals of this constructor, so the combo boxes must hold the entries
  // themselves.
  FillComboEntries(ComboTyp, typen.Entries());
  TChoiceModel basis, kalkart;
  FillAufschlagbasisCombo(&basis, "L");
  FillKalkArtCombo(&kalkart);
  FillComboEntries(ComboAufschlagbasis, basis.Entries());
  FillComboEntries(ComboKalkart, kalkart.Entries());
  // Runs after the two combo boxes of this binder have their entries, since a stored value can be
  // selected only once its entry is there.
  kondition_->Load();
  ShowInfoLabels();

  // Coming back to the address page reads the texts again, as rows may have changed on another
  // page. The connection is made last because QTabWidget already emits currentChanged when its
  // first page is added, at a time when the module's tables are not yet attached.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
    if (PageControl->widget(index) != TabAdressen) return;
    try {
      RefreshAnschriften();
    } catch (const std::exception&) {
      // a half-typed row may not give its texts yet
    }
  });
}

// QWidget's own destructor would delete the children only after the members, adr_ included, are
// gone, and the children would then point to a dead module. Each deleted child removes itself from
// children(), so the loop ends with an empty list.
TFrameAdressEdit::~TFrameAdressEdit() {
  // Frames, models and bindings listen to the module's rows: they go first.
  while (!children().isEmpty()) delete children().first();
  // Released by hand while dialogs_ is still alive, because the module was given pointers to it;
  // this way the order of the members in the class does not matter.
  adr_.reset();
}

// Needs adresse_ but no table yet. The three info labels stay empty here and get their captions
// from ShowInfoLabels.
void TFrameAdressEdit::BuildKopf() {
  GroupKopf = new QGroupBox(QStr(_("Kopfdaten ")), this);
  GroupKopf->setObjectName("GroupBoxKopf");
  auto* g = new QGridLayout(GroupKopf);
  EditMatchcode = new QLineEdit(GroupKopf);
  EditMatchcode->setObjectName("wwDBEditMatchcode");
  ComboTyp = new QComboBox(GroupKopf);
  ComboTyp->setObjectName("wwDBComboBoxTyp");
  EditNummer = new QLineEdit(GroupKopf);
  EditNummer->setObjectName("wwDBEditNummer");
  g->addWidget(AdrLabel(GroupKopf, "Matchcode / Suchbegriff:", true), 0, 0);
  g->addWidget(EditMatchcode, 0, 1, 1, 3);
  g->addWidget(AdrLabel(GroupKopf, "Typ:", true), 1, 0);
  g->addWidget(ComboTyp, 1, 1);
  g->addWidget(AdrLabel(GroupKopf, "Nummer:", true), 1, 2);
  g->addWidget(EditNummer, 1, 3);
  A_InfoText = new QAction(QStr(_("...")), this);
  A_InfoText->setObjectName("A_InfoText");
  A_InfoText->setIconText(A_InfoText->text());  // tool buttons drop trailing dots otherwise
  for (int i = 0; i < 3; ++i) {
    LabelInfo[i] = new QLabel(GroupKopf);
    ComboInfo[i] = new QComboBox(GroupKopf);
    // Editable, so the list only offers texts and the user may type a different one.
    ComboInfo[i]->setEditable(true);
    ComboInfo[i]->setObjectName(QStringLiteral("wwDBComboBoxInfo%1").arg(i + 1));
    g->addWidget(LabelInfo[i], i, 4);
    g->addWidget(ComboInfo[i], i, 5);
  }
  auto* info = new QToolButton(GroupKopf);
  info->setDefaultAction(A_InfoText);
  g->addWidget(info, 0, 6);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(5, 2);

  adresse_->Bind(EditMatchcode, "MATCHCODE", QStr(_("Matchcode / Suchbegriff:")), true);
  adresse_->Bind(EditNummer, "ADRESSNUMMER", QStr(_("Nummer:")));
  for (int i = 0; i < 3; ++i) adresse_->Bind(ComboInfo[i], "INFO" + std::to_string(i + 1), LabelInfo[i]->text());
  // activated fires for a choice made by the user, not for setCurrentIndex. LoadAdresse can
  // therefore select the type without TypChanged drawing a new number for an existing address.
  connect(ComboTyp, &QComboBox::activated, this, [this](int index) {
    RunShowingErrors(this, [&] { TypChanged(index); });
  });
  connect(EditNummer, &QLineEdit::editingFinished, this, [this] { RunShowingErrors(this, [this] { NummerEdited(); }); });
  connect(A_InfoText, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      TUID key;
      // The options window is reached through a slot that may be unset; the button then merely
      // reads the labels again.
      if (SalesMasterdataUiSlots().AdrEditor.ShowOptionen) SalesMasterdataUiSlots().AdrEditor.ShowOptionen(dm_, kOptInfotexte, key);
      ShowInfoLabels();
    });
  });
}

// Only the account number and the block remark are bound to fields here. The three combo boxes
// list keys of master tables, while the address keeps its own rows, so each has a handler that
// carries the choice over and is selected by FillZusatzCombos.
void TFrameAdressEdit::BuildZusatz() {
  auto* outer = new QVBoxLayout(TabZusatz);
  auto* group = new QGroupBox(QStr(_("Zusatzinformationen ")), TabZusatz);
  outer->addWidget(group);
  auto* g = new QGridLayout(group);
  int row = 0;
  // Creates the action, hands it back through the reference and returns a tool button for it. The
  // action belongs to the frame, so its lifetime is not tied to the button.
  auto button = [&](QAction*& action, const char* name, const char* caption, const char* hint) {
    action = new QAction(QStr(_(caption)), this);
    action->setObjectName(name);
    action->setToolTip(QStr(_(hint)));
    action->setIconText(action->text());
    auto* b = new QToolButton(group);
    b->setDefaultAction(action);
    return b;
  };
  QAction *zahlbed, *waehrung, *vertreter;
  ComboZahlbed = new QComboBox(group);
  ButtonZahlbed = button(zahlbed, "A_ZahlBed", "...", "Zahlungsbedingungen voreinstellen.");
  g->addWidget(AdrLabel(group, "Zahlungsbedingungen:"), row, 0);
  g->addWidget(ComboZahlbed, row, 1);
  // The row number rises with the last widget of a line, so label, field and button share one row.
  g->addWidget(ButtonZahlbed, row++, 2);
  ComboWaehrung = new QComboBox(group);
  ButtonWaehrung = button(waehrung, "A_Waehrung", "...", "Währungseingabe");
  g->addWidget(AdrLabel(group, "Währung:"), row, 0);
  g->addWidget(ComboWaehrung, row, 1);
  g->addWidget(ButtonWaehrung, row++, 2);
  ComboVertreter = new QComboBox(group);
  ButtonVertreterLoeschen = button(vertreter, "A_ZusVertreter_Loeschen", "Vertreter entfernen", "Vertreter entfernen");
  vertreter->setIcon(QIcon::fromTheme("edit-delete"));
  ButtonVertreterLoeschen->setToolButtonStyle(Qt::ToolButtonIconOnly);
  g->addWidget(AdrLabel(group, "zugehöriger Vertreter:"), row, 0);
  g->addWidget(ComboVertreter, row, 1);
  g->addWidget(ButtonVertreterLoeschen, row++, 2);
  EditFibu = new QLineEdit(group);
  ButtonNummerUebernehmen = new QPushButton(QStr(_("Adressnummer übernehmen")), group);
  g->addWidget(AdrLabel(group, "Fibu-Kontonummer:"), row, 0);
  g->addWidget(EditFibu, row, 1);
  g->addWidget(ButtonNummerUebernehmen, row++, 2);
  CheckGesperrt = new QCheckBox(QStr(_("Adresse gesperrt")), group);
  g->addWidget(CheckGesperrt, row++, 1);
  GroupSperre = new QGroupBox(QStr(_("Bemerkung zur Sperre ")), group);
  auto* s = new QVBoxLayout(GroupSperre);
  MemoSperre = new QPlainTextEdit(GroupSperre);
  s->addWidget(MemoSperre);
  g->addWidget(GroupSperre, row++, 0, 1, 3);
  g->setColumnStretch(1, 1);
  outer->addStretch();

  adresse_->Bind(EditFibu, "FIBU_NUMMER", QStr(_("Fibu-Kontonummer:")));
  adresse_->Bind(MemoSperre, "SPERRBEMERKUNG", QStr(_("Bemerkung zur Sperre ")));
  // clicked, unlike toggled, stays silent on setChecked. Loading an address or resetting the box
  // in GesperrtClicked therefore adds no line to the remark.
  connect(CheckGesperrt, &QCheckBox::clicked, this, [this](bool on) { GesperrtClicked(on); });
  connect(ButtonNummerUebernehmen, &QPushButton::clicked, this, [this] {
    EditFibu->setText(EditNummer->text());
    // setText does not emit textEdited, so the signal is sent by hand to make the copied number
    // count as typed input.
    emit EditFibu->textEdited(EditFibu->text());
  });
  connect(zahlbed, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      // The module's action may change both the list and the current value, so the combo boxes are
      // filled and selected anew afterwards. The next two actions work the same way.
      adr_->A_ZahlBed();
      FillZusatzCombos();
    });
  });
  connect(waehrung, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      adr_->A_Waehrung();
      FillZusatzCombos();
    });
  });
  connect(vertreter, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      adr_->A_ZusVertreter_Loeschen();
      FillZusatzCombos();
    });
  });
  connect(ComboZahlbed, &QComboBox::activated, this, [this] {
    RunShowingErrors(this, [this] {
      // Locate moves the master table to the chosen row, and the assignment below reads from that
      // row. If the key is not found, for example because the entry carries none, nothing is
      // changed.
      if (adr_->NurLesen() || !adr_->MasterZahlbed.Locate("ID", ComboZahlbed->currentData().toString().toStdString()))
        return;
      adr_->Zahlbed.Edit();
      // The address keeps the text, not the key of the master row; FillZusatzCombos therefore
      // finds the selection again by comparing ZAHL_TEXT.
      adr_->Zahlbed.SetValue("ZAHL_TEXT", adr_->MasterZahlbed.Value("ZAHL_TEXT"));
    });
  });
  connect(ComboWaehrung, &QComboBox::activated, this, [this] {
    RunShowingErrors(this, [this] {
      if (adr_->NurLesen() ||
          !adr_->MasterWaehrungen.Locate("ID", ComboWaehrung->currentData().toString().toStdString()))
        return;
      adr_->Waehrung.Edit();
      // Here the short code is copied, and it is also what FillZusatzCombos compares.
      adr_->Waehrung.SetValue("KUERZEL", adr_->MasterWaehrungen.Value("KUERZEL"));
    });
  });
  connect(ComboVertreter, &QComboBox::activated, this, [this] {
    RunShowingErrors(this, [this] {
      if (adr_->NurLesen()) return;
      adr_->ZusVertreter.Edit();
      // Unlike the two above, this row stores the key itself. It is posted at once and the combo
      // boxes are refilled, which also updates the enabled state of the delete button.
      adr_->ZusVertreter.SetValue("VERT_ID", ComboVertreter->currentData().toString().toStdString());
      adr_->ZusVertreter.Post();
      FillZusatzCombos();
    });
  });
}

// The fields on this page belong to two tables: all but the last go through kondition_, the last
// one through fos_. Save has to commit both binders.
void TFrameAdressEdit::BuildLieferanten() {
  auto* outer = new QVBoxLayout(TabLieferanten);
  auto* group = new QGroupBox(QStr(_("Lieferantenkonditionen")), TabLieferanten);
  outer->addWidget(group);
  auto* g = new QGridLayout(group);
  int row = 0;
  // Label and field land in the same grid row, because row is raised only by the second addWidget.
  auto add = [&](const char* caption, QWidget* w) {
    auto* l = AdrLabel(group, caption);
    l->setWordWrap(true);
    g->addWidget(l, row, 0);
    g->addWidget(w, row++, 1);
  };
  EditKundennummer = new QLineEdit(group);
  ComboKalkart = new QComboBox(group);
  SpinProzEK = Prozent(group);
  SpinProzAufpreis = Prozent(group);
  SpinProzAufschlag = Prozent(group);
  ComboAufschlagbasis = new QComboBox(group);
  SpinProzLiefer = Prozent(group);
  SpinProzVertragen = Prozent(group);
  SpinProzMontage = Prozent(group);
  EditFOS = new QLineEdit(group);
  add("Kundenummer:", EditKundennummer);
  add("Kalkulationsart:", ComboKalkart);
  add("Einkaufsrabatt in Prozent auf Listenpreis bei Listenpreiskalkulation:", SpinProzEK);
  add("Prozentualer Aufschlag auf EK bei Aufschlagskalkulation:", SpinProzAufpreis);
  add("Aufschlag auf Listenpreis in Prozent bei Listenpreiskalkulationsart:", SpinProzAufschlag);
  add("Preisbasis für Aufschläge:", ComboAufschlagbasis);
  add("Anlieferungsaufschlag [%]:", SpinProzLiefer);
  add("Vertragsaufschlag [%]:", SpinProzVertragen);
  add("Montageaufschlag [%]:", SpinProzMontage);
  add("Herstellerkürzel:", EditFOS);
  auto* note = new QLabel(QStr(_("Diese Konditionseinstellungen sind global und gelten für neu erstellte Projekte / "
                                 "Vorgänge. Änderungen haben keine Auswirkungen auf bestehende Projekte / Vorgänge.")),
                          group);
  note->setWordWrap(true);
  g->addWidget(note, row++, 0, 1, 2);
  g->setColumnStretch(0, 2);
  g->setColumnStretch(1, 1);
  outer->addStretch();

  kondition_->Bind(EditKundennummer, "KUNDENNUMMER", QStr(_("Kundenummer:")));
  kondition_->Bind(ComboKalkart, "KALKART", QStr(_("Kalkulationsart:")));
  kondition_->Bind(SpinProzEK, "PROZ_EK");
  kondition_->Bind(SpinProzAufpreis, "PROZ_AUFPREIS");
  kondition_->Bind(SpinProzAufschlag, "PROZ_AUFSCHLAG");
  kondition_->Bind(ComboAufschlagbasis, "AUFSCHLAGBASIS", QStr(_("Preisbasis für Aufschläge:")));
  kondition_->Bind(SpinProzLiefer, "PROZ_LIEFER");
  kondition_->Bind(SpinProzVertragen, "PROZ_VERTRAGEN");
  kondition_->Bind(SpinProzMontage, "PROZ_MONTAGE");
  fos_->Bind(EditFOS, "FOS", QStr(_("Herstellerkürzel:")), true);
}

// Has to come before LoadAdresse and RefreshChoiceLists; the latter dereferences the module's
// transaction without testing it for null.
void TFrameAdressEdit::SetTransaction(db::TTransaction* transaction) {
  adr_->SetTransaction(transaction);
  adr_->ShowEvents = false;
  adr_->FormularID = dm_.Lookups().GetFormularID("TFrameAdressEdit");
}

// Opens the record, puts it into editing and fills every page from it. Adr_Typ, FOS_Kuerzel and
// Name serve as defaults for a new address, so they must be set before the call. The module's
// tables are opened and given their defaults first, then the lists are filled, then the binders
// load, and the enabled states come last.
void TFrameAdressEdit::LoadAdresse(const std::string& id) {
  TWaitCursorGuard wait;
  adr_->OpenRecord(id);
  adr_->Edit();
  // After Edit() the state tells the two cases apart: Insert means a new address, otherwise an
  // existing one is being changed.
  const bool neu = adr_->Adressen.State() == TState::Insert;
  if (neu) {
    // The first postal row shows its defaults (salutation, place, both marks) at once.
    if (adr_->Anschriften.RecordCount() == 0 && adr_->Anschriften.State() == TState::Browse) {
      adr_->Anschriften.Append();
      adr_->Kontakte->SetAnschriftID(adr_->Anschriften.AsString("ID"));  // new contacts hang on it
    }
    adr_->Adressen.SetValue("ADR_TYP", static_cast<std::int32_t>(Adr_Typ));
    // The number depends on the type, so it is drawn for the same Adr_Typ that was just written.
    adr_->Adressen.SetValue("ADRESSNUMMER", adr_->GetNextAdressnummer(Adr_Typ));
    if (!FOS_Kuerzel.empty()) adr_->SetFOSKuerzel(FOS_Kuerzel);
    if (!Name.empty()) adr_->SetName(Name);
  }
  // Remembers the last accepted number, which NummerEdited compares with and falls back to. It is
  // read after the new number has been written.
  nummer_ = adr_->Adressen.AsString("ADRESSNUMMER");
  adr_->OpenOrte();
  FrameAnschriftEdit1->FillOrte();
  FrameAdrRabatte1->FillWarengruppen();
  FillZusatzCombos();
  adresse_->Load();
  kondition_->Load();
  fos_->Load();
  // The entries carry the type as text, so the number is converted before the search. An unknown
  // type gives -1 and leaves the box without a selection.
  ComboTyp->setCurrentIndex(ComboTyp->findData(QString::number(adr_->Adressen.AsInteger("ADR_TYP"))));
  CheckGesperrt->setChecked(adr_->Adressen.AsString("GESPERRT") == "J");
  RefreshAnschriften();
  ShowLieferanten(!adr_->Adressen.IsNull("ADR_TYP") && adr_->Adressen.AsInteger("ADR_TYP") == adLieferant);
  adr_->OpenInfoTexte();
  // Loads the address binder a second time, because refilling the info boxes disturbs the texts
  // they show.
  FillInfoTexte();
  SetReadOnly(adr_->NurLesen());
  // Type and number can be changed only while a new address is entered in sales mode. This must
  // follow SetReadOnly, which also reaches EditNummer through its binder.
  const bool nummerFrei = neu && SalesMode() && !adr_->NurLesen();
  ComboTyp->setEnabled(nummerFrei);
  EditNummer->setEnabled(nummerFrei);
  FrameAnschriftUebersicht1->UpdateActions();
  FrameAdrRabatte1->UpdateActions();
  FrameKontakte1->UpdateActions();
}

// The binders cover their own controls; the ones listed below are unbound and are switched one by
// one. ComboTyp is missing from the list because LoadAdresse sets it by a stricter rule.
void TFrameAdressEdit::SetReadOnly(bool readOnly) {
  for (auto* b : {adresse_, kondition_, fos_}) b->SetReadOnly(readOnly);
  FrameAnschriftEdit1->SetReadOnly(readOnly);
  for (QWidget* w : std::initializer_list<QWidget*>{ComboZahlbed, ComboWaehrung, ComboVertreter, ButtonZahlbed,
                                                    ButtonWaehrung, ButtonVertreterLoeschen, CheckGesperrt,
                                                    ButtonNummerUebernehmen})
    w->setEnabled(!readOnly);
}

// Reading the texts can throw while a row is half typed; the page change handler catches that.
void TFrameAdressEdit::RefreshAnschriften() {
  FrameRechnungsLieferAnschrift1->SetAnschriften(adr_->GetAnschriftText(1), adr_->GetAnschriftText(0));
  FrameAnschriftEdit1->UpdateAnzahl();
}

// Reads the choice lists again for the address already open, without opening the record anew.
// Without an active transaction it does nothing and the old lists stay.
void TFrameAdressEdit::RefreshChoiceLists() {
  if (!adr_->Transaction()->Active()) return;
  adr_->OpenInfoTexte();
  FillInfoTexte();
  adr_->OpenOrte();
  FrameAnschriftEdit1->FillOrte();
  FrameAdrRabatte1->FillWarengruppen();
  FillZusatzCombos();
  ShowInfoLabels();
}

void TFrameAdressEdit::FillInfoTexte() {
  memtable::TMemTable* lists[] = {&adr_->InfoTexte1, &adr_->InfoTexte2, &adr_->InfoTexte3};
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string> entries;
    for (std::size_t r = 0; r < lists[i]->RecordCount(); ++r) {
      // Empty texts are left out, so the list shows no blank entries.
      const std::string v = lists[i]->RowAt(r).AsString("INFO");
      if (!v.empty()) entries.push_back(v);
    }
    FillComboEntries(ComboInfo[i], entries);
  }
  // New entries can change the text a combo box shows, so the stored values are loaded back into
  // the controls.
  adresse_->Load();
}

void TFrameAdressEdit::ShowInfoLabels() {
  std::string l1, l2, l3;
  try {
    // All three captions are fetched into locals before a label is touched, so an exception cannot
    // leave a mix of old and new captions.
    dm_.ShowInfoFelder(l1, l2, l3, "ADR");
  } catch (const std::exception&) {
    // no tenant yet: the labels stay as they are
    return;
  }
  LabelInfo[0]->setText(QStr(l1));
  LabelInfo[1]->setText(QStr(l2));
  LabelInfo[2]->setText(QStr(l3));
}

// Rebuilds the three lists and selects what the address currently holds. Each entry is the visible
// text, a tab and the key, and the handlers in BuildZusatz read that key back as currentData().
void TFrameAdressEdit::FillZusatzCombos() {
  std::vector<std::string> entries;
  auto& mz = adr_->MasterZahlbed;
  for (std::size_t i = 0; i < mz.RecordCount(); ++i)
    entries.push_back(mz.RowAt(i).AsString("ZAHL_TEXT") + "\t" + mz.RowAt(i).AsString("ID"));
  FillComboEntries(ComboZahlbed, entries);
  int current = -1;
  // A row still being inserted is not in RecordCount, so it is added by hand: 0 stored rows plus 1
  // in Insert state gives 1, and its text can be compared. With neither, the value is not read and
  // current stays -1, which means no selection.
  if (adr_->Zahlbed.Active() && adr_->Zahlbed.RecordCount() + (adr_->Zahlbed.State() == TState::Insert) > 0)
    for (std::size_t i = 0; i < mz.RecordCount(); ++i)
      if (mz.RowAt(i).AsString("ZAHL_TEXT") == adr_->Zahlbed.AsString("ZAHL_TEXT")) current = static_cast<int>(i);
  ComboZahlbed->setCurrentIndex(current);

  entries.clear();
  auto& mw = adr_->MasterWaehrungen;
  current = -1;
  for (std::size_t i = 0; i < mw.RecordCount(); ++i) {
    // An entry reads like "EUR   Euro", with the key after the tab; the comparison below uses the
    // short code alone.
    entries.push_back(mw.RowAt(i).AsString("KUERZEL") + "   " + mw.RowAt(i).AsString("NAME") + "\t" +
                      mw.RowAt(i).AsString("ID"));
    if (adr_->Waehrung.Active() && mw.RowAt(i).AsString("KUERZEL") == adr_->Waehrung.AsString("KUERZEL"))
      current = static_cast<int>(i);
  }
  FillComboEntries(ComboWaehrung, entries);
  ComboWaehrung->setCurrentIndex(current);

  entries.clear();
  auto& v = adr_->Vertreter;
  // Without an assigned representative the key stays empty, and the table is not read while it has
  // no row.
  const std::string vert = adr_->ZusVertreter.RecordCount() > 0 ? adr_->ZusVertreter.AsString("VERT_ID") : std::string();
  current = -1;
  for (std::size_t i = 0; i < v.RecordCount(); ++i) {
    entries.push_back(v.RowAt(i).AsString("NAME") + "\t" + v.RowAt(i).AsString("ID"));
    if (v.RowAt(i).AsString("ID") == vert) current = static_cast<int>(i);
  }
  FillComboEntries(ComboVertreter, entries);
  ComboVertreter->setCurrentIndex(current);
  // Needs both: the record may be changed and the module reports that there is something to
  // remove.
  ButtonVertreterLoeschen->setEnabled(!adr_->NurLesen() && adr_->A_ZusVertreter_LoeschenEnabled());
}

// Each choice of a type draws a new number for it and replaces the current one, even one typed by
// hand. Outside insert or edit the choice is ignored.
void TFrameAdressEdit::TypChanged(int index) {
  if (index < 0 || adr_->Adressen.State() == TState::Browse) return;
  const auto typ = static_cast<TAdresstyp>(ComboTyp->itemData(index).toInt());
  adr_->Adressen.SetValue("ADR_TYP", static_cast<std::int32_t>(typ));
  adr_->Adressen.SetValue("ADRESSNUMMER", adr_->GetNextAdressnummer(typ));
  // Keeps the comparison value in step; otherwise NummerEdited would take the drawn number for one
  // typed by hand and look it up.
  nummer_ = adr_->Adressen.AsString("ADRESSNUMMER");
  adresse_->Load();
  // The supplier page follows the type at once, before anything is saved.
  ShowLieferanten(typ == adLieferant);
}

void TFrameAdressEdit::NummerEdited() {
  auto& a = adr_->Adressen;
  if (a.State() == TState::Browse || !EditNummer->isEnabled()) return;
  const std::string typed = EditNummer->text().toStdString();
  // editingFinished also fires when the field is merely left, so an unchanged number ends here
  // without a lookup.
  if (typed == nummer_) return;
  // A number typed by hand that another address has is refused at once, not only at the save.
  if (!typed.empty() && adr_->AdressnummerVergeben(typed)) {
    // The old number goes back into the row and the control before the exception is thrown. Should
    // the message box make the field lose focus and fire editingFinished again, the text equals
    // nummer_ and the check above ends the call.
    a.SetValue("ADRESSNUMMER", nummer_);
    adresse_->Load();
    EditNummer->setFocus();
    // RunShowingErrors around the caller turns this into a message.
    throw std::runtime_error(Fill(_("Die Adressnummer %s ist bereits vergeben."), typed));
  }
  // An empty number gets here too, as it is accepted without a lookup.
  nummer_ = typed;
}

// Sets or lifts the block and adds a line to the remark saying who did it and when. Earlier lines
// stay, so the remark grows into a log.
void TFrameAdressEdit::GesperrtClicked(bool checked) {
  auto& a = adr_->Adressen;
  if (a.State() == TState::Browse || adr_->NurLesen()) {
    // The click has already flipped the box, so it is set back to what the row holds.
    CheckGesperrt->setChecked(a.AsString("GESPERRT") == "J");
    return;
  }
  a.SetValue("GESPERRT", std::string(checked ? "J" : "N"));
  const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
  const QString when = DateTimeText(QDateTime::currentDateTime());
  // The format is chosen by the new state, and the user fills the first placeholder, the time the
  // second. The user is empty when there is no configuration.
  const std::string line =
      Fill(_(checked ? "Gesperrt von: %s am: %s" : "Sperrung aufgehoben von: %s am: %s"), user, when.toStdString());
  QString memo = MemoSperre->toPlainText();
  // The line break is added only after existing text, so the first entry does not start with a
  // blank line.
  if (!memo.isEmpty()) memo += '\n';
  MemoSperre->setPlainText(memo + QStr(line));  // the memo's change writes the field
}

// Hides the page but keeps its controls and bindings; Save commits them whether or not the page is
// visible.
void TFrameAdressEdit::ShowLieferanten(bool on) { PageControl->setTabVisible(PageControl->indexOf(TabLieferanten), on); }

bool TFrameAdressEdit::IsModified() { return adr_->IsModified(); }

// Finds out whether the user has really entered something. The table's state alone cannot tell,
// because LoadAdresse puts each opened record into editing. A new address counts as changed even
// if nothing was typed.
bool TFrameAdressEdit::HasChanges() {
  const auto& a = adr_->Adressen;
  if (a.State() == TState::Insert) return true;
  // RecNo must not be negative, because the cast to size_t would turn -1 into a huge row index.
  if (a.State() == TState::Edit && a.RecNo() >= 0) {
    // RowAt gives the row as stored and Value the one being edited, so comparing field by field
    // shows real differences. Calculated fields and BEARBEITER are left out, since a difference
    // there does not count as input.
    const auto stored = a.RowAt(static_cast<std::size_t>(a.RecNo()));
    for (std::size_t i = 0; i < a.Fields().size(); ++i)
      if (!a.Fields()[i].Calculated && a.Fields()[i].Name != "BEARBEITER" && a.Value(i) != stored.Value(i))
        return true;
  }
  // an address without currency row gets an empty one to fill: that is no input yet
  return adr_->Anschriften.ChangeCount() > 0 || adr_->Waehrung.ChangeCount() > 0 ||
         adr_->ZusVertreter.ChangeCount() > 0 || adr_->Zahlbed.ChangeCount() > 0 || adr_->Kontakte->IsModified() ||
         adr_->Kondition->IsModified();
}

bool TFrameAdressEdit::IstProjektAdresse() { return adr_->IstProjektAdresse(); }

// Returns false only when the question about similar addresses is answered with no; a missing
// remark or a refused text arrives as an exception. With commit false the controls are not read
// and all checks are skipped, and the module gets its call directly.
bool TFrameAdressEdit::Save(bool commit) {
  auto& a = adr_->Adressen;
  if (commit) {
    // Every control hands its value over; a text too long for its field is refused by name.
    adresse_->Commit();
    FrameAnschriftEdit1->Commit();
    kondition_->Commit();
    fos_->Commit();
    // A blocked address needs a remark. The check reads the row, so it has to come after the
    // binders have handed over their values.
    if (a.State() != TState::Browse && a.AsString("GESPERRT") == "J" && a.AsString("SPERRBEMERKUNG").empty())
      throw std::runtime_error(Fill(_("Feld '%s' muss einen Wert haben"), _("Bemerkung zur Sperre")));
    // Only a new address that belongs to neither a project nor a Vorgang is checked for similar
    // ones.
    const bool neuerStamm = a.State() == TState::Insert && a.IsNull("PROJ_ID") && a.IsNull("VORGANG_ID");
    if (SalesMode() && neuerStamm && SalesMasterdataUiSlots().AdrEditor.AehnlicheAdressen) {
      TAehnlicheAdresseAnfrage anfrage;
      anfrage.AdrID = TUID(a.AsString("ID"));
      auto& an = adr_->Anschriften;
      // A first postal row that is still being inserted is not counted yet, so its state is tested
      // as well; without any row the name and street stay empty.
      if (an.RecordCount() > 0 || an.State() == TState::Insert) {
        anfrage.Name1 = an.AsString("NAME1");
        anfrage.Name2 = an.AsString("NAME2");
        anfrage.Name3 = an.AsString("NAME3");
        anfrage.Strasse = an.AsString("STRASSE");
        // The postal row holds just the key of its place, so the matching row is searched in Orte.
        for (std::size_t i = 0; i < adr_->Orte.RecordCount(); ++i)
          if (adr_->Orte.RowAt(i).AsString("ID") == an.AsString("LAND_PLZ_ORT")) {
            const std::string plzOrt = adr_->Orte.RowAt(i).AsString("PLZ_ORT");
            // Takes the part before the first ", ", so "12345, Ort" gives "12345". Without a
            // separator find returns npos and the whole text is used.
            anfrage.PLZ = plzOrt.substr(0, plzOrt.find(", "));
          }
      }
      // On no, the method ends before the module's Save, so the entered data stays in the frame
      // for further editing.
      if (!SalesMasterdataUiSlots().AdrEditor.AehnlicheAdressen(window(), dm_, anfrage)) return false;
    }
  }
  adr_->Save(commit);
  return true;
}

}  // namespace kelmoria

/*
 * Runs the editor of one document, with a line page and, where a planning frame is registered, a
 * planning page. Both pages work on the same head, in its transaction head_->IBT, and share the
 * history in Undo. The constructor only builds and connects; LoadVorgang then opens head,
 * conditions, lines and plan in that order and decides whether the document may be changed.
 * Closing runs through done, QuerySave and Save, which end the plan first, then the lines, then
 * the head. BearbeiteVorgang wraps the editor in a loop so that a converted document opens in
 * turn.
 */
#include "UnitVorgangEdit.h"

#include <algorithm>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QToolBar>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitBestellenWizzard.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitAdressEdit.h"
#include "UnitDMKontakt.h"
#include "UnitDMMain.h"
#include "UnitDMVorgangKondition.h"
#include "UnitDialogHelpers.h"
#include "UnitFormVorgangKopfEdit.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitFrameProjVorgangKondition.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitFrameqvoPlanungBasis.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UnitKontaktSuche.h"
#include "UnitStandardLook.h"
#include "UnitUndoVZ.h"
#include "UnitAdressauswahl.h"
#include "UnitVorgangListe.h"
#include "QtText.h"
#include "SharedSlots.h"
#include "UnitVorgangOperationen.h"
#include "UnitVorgangWandelnWizzard.h"

namespace kelmoria {

namespace {
// Replaces the first %s only and leaves a text without one as it is. The inserted name is not
// searched again, so a %s inside a file name does no harm.
std::string FillName(std::string t, const std::string& name) {
  const auto p = t.find("%s");
  if (p != std::string::npos) t.replace(p, 2, name);
  return t;
}
// A failed save in German, the database's own words after it.
std::string SpeicherFehler(const std::exception& e) {
  // Other exceptions already carry a message meant for the user, such as the one for a missing
  // file choice, and are shown unchanged.
  if (!dynamic_cast<const db::EDatabaseError*>(&e)) return e.what();
  return std::string(_("Der Vorgang konnte nicht gespeichert werden: er wird an einem anderen Arbeitsplatz geändert "
                       "oder die Datenbank ist nicht erreichbar. Ihre Eingaben bleiben erhalten.")) +
         "\r" + e.what();
}
}  // namespace

TFormVorgangEdit::TFormVorgangEdit(TDMMain& dm, QWidget* owner, TVorgangDialogs* dialogs, QMdiArea* mdiArea)
    : TFrmModalMDI(owner, mdiArea),
      dm_(dm),
      ownDialogs_(dm, this),
      dialogs_(dialogs ? *dialogs : ownDialogs_),
      head_(std::make_unique<TDMVorgang>(dm, &dialogs_)) {
  setObjectName(QStringLiteral("FormVorgangEdit"));
  setMinimumSize(800, 600);
  if (!IsMDIChild()) setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  // kWarnung travels as an extra bit among the buttons. Warnung passes mbOK | kWarnung: the bit
  // selects the warning style and is masked out, so that the message box sees mbOK alone.
  Ask = [this](const QString& text, unsigned buttons) {
    const bool warnung = (buttons & kWarnung) != 0;
    return MessageDlg(text, warnung ? TMsgDlgType::mtWarning : TMsgDlgType::mtConfirmation, buttons & ~kWarnung, this);
  };
  RunDialog = [](QDialog* d) { return d->exec(); };
  BestellenWizzard = [this](const std::string& id) {
    TFormBestellenWizzard w(dm_, this);
    w.Planungsmodus = NurPlanung();
    // The wish to switch to purchasing is only noted on the main form. BestellwesenWennGewuenscht
    // acts on it once the editor has been closed.
    w.SetWechselInsBestellwesen = [](bool on) {
      if (Form1Sales) Form1Sales->WechselInsBestellwesen = on;
    };
    w.Init(id);
    // lines without a default supplier are not offered: nothing to show
    if (w.Daten().Zeilen.empty()) return;
    Run(w);
  };
  // A cancelled file dialog returns an empty name, which Save and OpenClick take as "no file
  // chosen".
  WaehleDatei = [this](bool speichern) {
    const QString filter = T("Planung") + QStringLiteral(" (*.qvos *.qvo)");
    const QString f = speichern ? QFileDialog::getSaveFileName(this, T("Speichern unter"), Q(dateiName_), filter)
                                : QFileDialog::getOpenFileName(this, T("Öffnen"), Q(dateiName_), filter);
    return f.toStdString();
  };
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  PanelNurLesen = new QWidget(this);
  PanelNurLesen->setObjectName(QStringLiteral("PanelNurLesen"));
  auto* pl = new QHBoxLayout(PanelNurLesen);
  auto* bild = new QLabel(PanelNurLesen);
  bild->setPixmap(QIcon::fromTheme("dialog-warning").pixmap(24, 24));
  pl->addWidget(bild);
  LabelNurLesen = new QLabel(T("Sie befinden sich im Einsehmodus! Alle Änderungen werden nicht übernommen."),
                             PanelNurLesen);
  QFont f = LabelNurLesen->font();
  f.setBold(true);
  LabelNurLesen->setFont(f);
  pl->addWidget(LabelNurLesen, 1);
  PanelNurLesen->hide();
  l->addWidget(PanelNurLesen);
  FrameVorgangszeilen1 = new TFrameVorgangszeilen(dm, &dialogs_, this);
  l->addWidget(FrameVorgangszeilen1, 1);
  // The planning page is optional. FrameqvoPlanung1 may therefore be null, and code that uses it
  // has to test for that first.
  if (SalesOrdersUiSlots().PlanungsFrame) {
    FrameqvoPlanung1 = SalesOrdersUiSlots().PlanungsFrame(this);
    FrameqvoPlanung1->setObjectName(QStringLiteral("FrameqvoPlanung1"));
    l->addWidget(FrameqvoPlanung1, 1);
    FrameqvoPlanung1->hide();
    FrameqvoPlanung1->OnDeleteClick = [this](const TIntegerDynArray& g) {
      // The planner knows only graphics, so the line list stays empty and DeleteClick looks up the
      // lines that belong to them.
      DeleteClick({{}, g, {}, {}});
      // the line page shows the lines and totals that are left
      FrameVorgangszeilen1->VZ().RefreshCurrent();
    };
    FrameqvoPlanung1->OnRefresh2DBeschriftung = [this] { Refresh2DBeschriftung(); };
    FrameqvoPlanung1->OnSaveClick = [this] { SaveClick(); };
    FrameqvoPlanung1->OnExitClick = [this] { ExitClick(); };
    FrameqvoPlanung1->OnPageChange = [this](int i) { SwitchView(i); };
    FrameqvoPlanung1->OnGetPlanungName = [this] {
      if (NurPlanung()) return dateiName_.empty() ? _("Neu") : QFileInfo(Q(dateiName_)).completeBaseName().toStdString();
      const TVorgangKopf* k = head_->Current();
      return k ? k->VORGANGSNUMMER + " " + k->MATCHCODE : std::string();
    };
    // plan and lines share one history
    FrameqvoPlanung1->UndoVerwaltung = &Undo;
    // Copying, pasting, cloning, new and open run inside Guarded when the planner starts them, so
    // an exception ends in an error window and does not travel back into the planner. The line
    // page's events below are connected without it and let the exception reach their caller.
    FrameqvoPlanung1->OnCopyClick = [this](const TIntegerDynArray& g, const TPlanungBytes& block) {
      Guarded([&] { CopyClick({}, g, block); });
    };
    FrameqvoPlanung1->OnPasteClick = [this](bool userInsert) { Guarded([&] { PasteClick(userInsert); }); };
    FrameqvoPlanung1->OnFastCopyClick = [this](const TIntegerDynArray& g) { FastCopyClick({}, g); };
    FrameqvoPlanung1->OnFastPasteClick = [this](bool) { Guarded([&] { FastPasteClick(); }); };
    FrameqvoPlanung1->OnCloneClick = [this](const TIntegerDynArray& neu, const TIntegerDynArray& alt) {
      Guarded([&] { CloneClick(neu, alt); });
    };
    FrameqvoPlanung1->OnNewClick = [this] { Guarded([&] { NewClick(); }); };
    FrameqvoPlanung1->OnOpenClick = [this](const std::string& datei) { Guarded([&] { OpenClick(datei); }); };
    FrameqvoPlanung1->OnSaveAsClick = [this] { SaveAsClick(); };
  }

  auto& ev = FrameVorgangszeilen1->Events;
  ev.OnSaveClick = [this] { SaveClick(); };
  ev.OnExitClick = [this] { ExitClick(); };
  ev.OnDeleteClick = [this](const TDeleteRequest& r) { DeleteClick(r); };
  ev.OnFastCopyClick = [this](const TUIDArray& ids, const TIntegerDynArray& g) { FastCopyClick(ids, g); };
  ev.OnFastPasteClick = [this](int) { FastPasteClick(); };
  ev.OnCopyClick = [this](const TUIDArray& ids, db::TBytes& block, const TIntegerDynArray& g) {
    CopyClick(ids, g, block);
  };
  ev.OnPasteClick = [this](int userInsert) { PasteClick(userInsert != 0); };
  ev.OnNewClick = [this] { NewClick(); };
  ev.OnOpenClick = [this](const std::string& datei) { OpenClick(datei); };
  ev.OnSaveAsClick = [this] { SaveAsClick(); };
  ev.OnCanFastPaste = [this] { return !fastCopyIDs_.empty(); };
  ev.OnVorgangEditClick = [this] { KopfClick(); };
  ev.OnKundenAdresseClick = [this] { KundeClick(); };
  ev.OnChangeKundeClick = [this] { ChangeKundeClick(); };
  // Without a planner the graphic ID is 0, the value that the rest of the editor reads as "no
  // graphic".
  ev.OnPlatzhalterGrafik = [this]() -> std::int32_t { return FrameqvoPlanung1 ? FrameqvoPlanung1->AddPlaneObject() : 0; };
  ev.OnGetBlockStream = [this](std::int32_t grafikID) {
    TPlanungBytes stream;
    if (FrameqvoPlanung1) FrameqvoPlanung1->SaveToBlockStream(stream, {grafikID}, false);
    return db::TBytes(stream.begin(), stream.end());
  };
  ev.OnEigeneAdresseClick = [this] { EigeneAdresseClick(); };
  ev.OnVertreterClick = [this] { VertreterClick(); };
  ev.OnVertreterAddClick = [this] { VertreterAddClick(); };
  ev.OnVertreterRemoveClick = [this] { VertreterRemoveClick(); };
  ev.OnKonditionenClick = [this] { KonditionenClick(); };
  ev.OnPrintClick = [this](bool b) { PrintClick(b); };
  ev.OnUpdateActions = [this](int) { UpdateVertreterActions(); };
  ev.OnTabChange = [this](int i) { SwitchView(i); };
  ev.OnRefresh2DBeschriftung = [this] { Refresh2DBeschriftung(); };
  // the article actions work through the planning
  if (FrameqvoPlanung1) FrameVorgangszeilen1->SetArtikelPlanungDienste(FrameqvoPlanung1);
  // the line page is the only page while there is no planner
  FrameVorgangszeilen1->SetShortCuts();
  undoAction_.OnUpdate = [this](const TUndoAction& a) {
    QAction* u = FrameVorgangszeilen1->Action("A_Undo");
    if (!a.Caption.empty()) u->setText(Q(a.Caption));
    u->setToolTip(Q(a.Hint.empty() ? a.Caption : a.Hint));
  };
  Undo.SetUndoAction(&undoAction_);
  // converting closes the editor first (saved or not, as the close question
  // decides); BearbeiteVorgang then runs the wizard and opens the result
  A_Wandeln = new QAction(T("Vorgang wandeln"), this);
  A_Wandeln->setObjectName(QStringLiteral("A_Wandeln"));
  A_Wandeln->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
  A_Wandeln->setToolTip(T("Vorgang wandeln"));
  addAction(A_Wandeln);
  FrameVorgangszeilen1->ToolBar1->addAction(A_Wandeln);
  connect(A_Wandeln, &QAction::triggered, this, [this] {
    // Set before closing, because the wish has to stand when exec returns and BearbeiteVorgang
    // asks for it.
    wandeln_ = true;
    close();
    if (!closing_) wandeln_ = false;  // the close was refused
  });
  resize(1200, 700);
  ApplyStandardLook(this);
  Loaded();
}

TFormVorgangEdit::~TFormVorgangEdit() {
  // The callbacks capture this editor, while the line page is a child widget that is deleted only
  // after the editor's own members. Emptying them keeps a late event from reaching a
  // half-destroyed object.
  FrameVorgangszeilen1->Events = {};
  // The history lets go of the toolbar action first, so clearing it cannot update a button any
  // more. The entries are built on the line module and therefore have to go while that still
  // exists.
  Undo.SetUndoAction(nullptr);
  Undo.Clear();
  // the planning (and the planner in it) goes before the head's transaction it stores in
  FrameVorgangszeilen1->VZ().FrameqvoPlanung = nullptr;
  delete FrameqvoPlanung1;
  FrameqvoPlanung1 = nullptr;
  // The head has only a plain pointer to the conditions object, which belongs to the editor;
  // cutting it makes the order in which the two are destroyed irrelevant.
  head_->Kondition = nullptr;
}

void TFormVorgangEdit::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    dialogs_.Error(e.what());
  }
}

void TFormVorgangEdit::Warnung(const std::string& text) { Ask(Q(text), mbOK | kWarnung); }

int TFormVorgangEdit::Run(QDialog& d) { return RunDialog(&d); }

// A free-standing window only remembers the ID here and loads in showEvent, where a failure can
// close it.
void TFormVorgangEdit::OpenVorgang(const std::string& vorgangID) {
  vorgangID_ = vorgangID;
  // the main window's child is shown already: it loads at once
  if (!IsMDIChild() || loaded_) return;
  try {
    LoadVorgang();
  } catch (const std::exception& e) {
    dialogs_.Error(e.what());
    return;
  }
  // a planning file named on the command line is taken in once, at the start
  if (!NurPlanung() || !qvoConfig || qvoConfig->OpenFile.empty()) return;
  const std::string datei = qvoConfig->OpenFile;
  qvoConfig->OpenFile.clear();
  // A named file that does not exist is passed over without a message; OpenClick itself would
  // report it.
  if (QFileInfo::exists(Q(datei))) Guarded([&] { OpenClick(datei); });
}

void TFormVorgangEdit::showEvent(QShowEvent* e) {
  TFrmModalMDI::showEvent(e);
  // Show events also come later, for instance after the window was minimised; the document is
  // loaded at the first one only.
  if (loaded_) return;
  setWindowState(windowState() | Qt::WindowMaximized);
  try {
    LoadVorgang();
  } catch (const std::exception& ex) {
    dialogs_.Error(ex.what());
    // Nothing was loaded, so a close from here on must skip the save question. The end is queued
    // because exec starts its event loop only after show has returned: closing at once would find
    // no loop to end.
    closing_ = true;
    QMetaObject::invokeMethod(this, [this] { QDialog::done(QDialog::Rejected); }, Qt::QueuedConnection);
  }
}

void TFormVorgangEdit::LoadVorgang() {
  // Set before the work begins, so a failed load is not tried again with the next show event.
  loaded_ = true;
  int formular = 0;
  try {
    formular = dm_.Lookups().GetFormularID("TFormVorgangEdit");
  } catch (const std::exception&) {
    // The form ID is not essential: if it cannot be found, the document opens with 0.
    formular = 0;
  }
  head_->Init("", vorgangID_, "", formular);
  head_->Open("");
  // The document may have been deleted since the list was read. The exception makes showEvent
  // close the editor again.
  if (!head_->Locate(vorgangID_))
    throw std::runtime_error(_("Der Vorgang ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."));
  const TVorgangKopf k = *head_->Current();
  UpdateCaption();
  kondition_ = std::make_unique<TDMVorgangKondition>(dm_, &dialogs_);
  head_->Kondition = kondition_.get();
  kondition_->Open(vorgangID_, k.PROJ_ID, head_->IBT);
  // The lines get the head's transaction, so that one commit or rollback covers head, conditions
  // and lines together.
  FrameVorgangszeilen1->Init(k.PROJ_ID, vorgangID_, &Undo, &head_->IBT, FrameqvoPlanung1);
  // The call goes through the member each time, so a replacement for BestellenWizzard assigned
  // after loading still takes effect.
  FrameVorgangszeilen1->VZ().ShowBestellenWizzard = [this](const std::string& id) {
    if (BestellenWizzard) BestellenWizzard(id);
  };
  if (FrameqvoPlanung1) {
    FrameqvoPlanung1->LoadPlanung(FrameVorgangszeilen1->VZ(), k.PROJ_ID.str(), vorgangID_.str());
    FrameqvoPlanung1->Deactivate();
  }

  // read-only decision, first match wins
  bool nurLesen = true;
  // Only these three kinds are locked by follow-up lines. A document of another kind stays
  // editable even if something was already made from it.
  const bool gewandelt = (k.VORGANGSART == vaBestellungKunde || k.VORGANGSART == vaLieferschein ||
                          k.VORGANGSART == vaRechnung) &&
                         head_->HatFolgezeilen(vorgangID_);
  // Each warning leaves nurLesen at true, and only the last branch opens the document for editing.
  // An archived document that was also converted shows the archive warning alone.
  if (k.ARCHIV == "J")
    Warnung(_("Der aktuelle Vorgang ist ein Archivvorgang. Alle Änderungen am Vorgang werden nicht gespeichert!"));
  else if (k.BACKUP_STATUS == 1)
    Warnung(_("Der aktuelle Vorgang ist ein Backupvorgang. Alle Änderungen am Vorgang werden nicht gespeichert!"));
  else if (gewandelt && !FrameVorgangszeilen1->VZ().IsNichtsBestellt())
    Warnung(_("Der aktuelle Vorgang wurde bereits gewandelt und an das Bestellwesen übergeben. Alle Änderungen am "
              "Vorgang werden nicht gespeichert."));
  else if (gewandelt)
    // nothing of it reached purchasing: the warning says only what happened
    Warnung(_("Der aktuelle Vorgang wurde bereits gewandelt. Alle Änderungen am Vorgang werden nicht gespeichert."));
  else
    nurLesen = false;
  if (!nurLesen) {
    // the editing mark: held by another workstation, the document is only shown
    try {
      head_->Edit();
    } catch (const ERecordLocked& e) {
      Warnung(FillName(_("Der Vorgang wird von \"%s\" bearbeitet. Er wird im Einsehmodus geöffnet; Änderungen "
                         "werden nicht gespeichert."),
                       e.Holder));
      nurLesen = true;
    }
  }
  // From here on the flag on the head is what counts: IsModified, Save and the click handlers all
  // ask it.
  head_->NurLesen = nurLesen;
  FrameVorgangszeilen1->SetNurLesen(nurLesen);
  PanelNurLesen->setVisible(nurLesen);
  UpdateVertreterActions();
  FrameVorgangszeilen1->UpdateActions();
  Refresh2DBeschriftung();
  // stock orders and credit notes have no planning page
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  // Index 0 is the planning page, index 1 the lines.
  SwitchView(FrameqvoPlanung1 && !vz.Lagerbestellung() && !vz.GetIsGutschrift() ? 0 : 1);
  // Comes last, so that nothing the loading did counts as a change by the user.
  Undo.SetModified(false);
}

// Shows one of the two pages and moves shortcuts and undo display along with it. Index 1 means the
// lines; another index goes to the planner as its page number, and without a planner the lines are
// shown whatever was asked for.
void TFormVorgangEdit::SwitchView(int index) {
  if (!FrameqvoPlanung1) index = 1;
  const bool lines = index == 1;
  FrameVorgangszeilen1->setVisible(lines);
  if (FrameqvoPlanung1) {
    FrameqvoPlanung1->setVisible(!lines);
    if (lines) {
      FrameqvoPlanung1->Deactivate();
      FrameqvoPlanung1->SetShortCuts(false);
      FrameVorgangszeilen1->SetShortCuts();
      Undo.SetUndoAction(&undoAction_);
    } else {
      // The line page gives up its shortcuts before the planner registers its own, as the same key
      // on both pages would be ambiguous to Qt.
      FrameVorgangszeilen1->ClearShortCuts();
      FrameqvoPlanung1->SetPage(index);
      FrameqvoPlanung1->SetShortCuts(true);
      FrameqvoPlanung1->Activate();
    }
  }
  // Without the blocker, setting the tab would look like a click by the user and could lead back
  // into this method through OnTabChange.
  const QSignalBlocker block(FrameVorgangszeilen1->JvgPageControlSales);
  FrameVorgangszeilen1->JvgPageControlSales->setCurrentIndex(index);
}

void TFormVorgangEdit::Refresh2DBeschriftung() {
  if (!FrameqvoPlanung1) return;
  const int art = FrameqvoPlanung1->GetGrafikTextIndex();
  // 0 means that the graphics carry no labels. Otherwise 1 shows the line's position, 2 its
  // ARTIKELNUMMER_H and any other value the first text line.
  if (art == 0) return;
  for (const TVZZeile& z : FrameVorgangszeilen1->VZ().Zeilen()) {
    if (!z.GRAFIK_ID || *z.GRAFIK_ID == 0) continue;
    std::string t = art == 1 ? z.POSITION : art == 2 ? z.ARTIKELNUMMER_H : z.TXT_ZEILE1;
    // Only a quantity above one is added, in brackets with its unit; a quantity of 1 or none
    // leaves the label as it is.
    if (z.MENGE && *z.MENGE > 1) t += " (" + std::to_string(*z.MENGE) + " " + z.MENGENEINHEIT + ")";
    if (t.size() > 255) t.resize(255);
    FrameqvoPlanung1->SetGrafikBeschriftung(*z.GRAFIK_ID, t);
  }
}

void TFormVorgangEdit::UpdateCaption() {
  if (NurPlanung()) {
    QString datei = Q(dateiName_);
    // Shortened in the middle, so the start of the path and the file name both remain readable.
    if (datei.size() > 110) datei = fontMetrics().elidedText(datei, Qt::ElideMiddle, 600);
    setWindowTitle(T("Planung Kelmoria") + QStringLiteral(" \"") + datei + QLatin1Char('"'));
    return;
  }
  const TVorgangKopf* k = head_->Current();
  if (!k) return;
  setWindowTitle(T("Vorgang bearbeiten") + QStringLiteral(": \"") + Q(k->VORGANGSNUMMER) + QLatin1Char(' ') +
                 Q(k->MATCHCODE) + QLatin1Char('"'));
}

bool TFormVorgangEdit::IsModified() const {
  // A document that is only shown never counts as changed, so closing it asks nothing.
  if (head_->NurLesen) return false;
  return FrameVorgangszeilen1->IsModified() || Undo.Modified || (FrameqvoPlanung1 && FrameqvoPlanung1->IsModified());
}

// Asks about unsaved changes and ends the document accordingly. result is 1 when it was saved or
// had no changes and 2 when changes were discarded; on Abort canClose stays false. An exception
// from Save passes through with canClose still false, so the editor remains open.
void TFormVorgangEdit::QuerySave(bool& canClose, int& result, bool final) {
  canClose = false;
  result = 0;
  if (IsModified()) {
    const int a = Ask(T("Möchten Sie die Änderungen speichern?"), mbYes | mbNo | mbAbort);
    if (a == mrYes) {
      if (!OhneLieferantBestaetigt()) return;
      Save(final, true);
      canClose = true;
      result = 1;
    } else if (a == mrNo) {
      // Discarding runs through Save as well, because plan, lines and head have to be closed in
      // order even when nothing is kept.
      Save(final, false);
      canClose = true;
      result = 2;
    } else {
      return;
    }
  } else {
    Save(final, false);
    canClose = true;
    result = 1;
  }
  if (canClose && !head_->NurLesen) {
    // the document is stored or discarded by now and its lines are closed:
    // a hand-over that cannot run is reported, it does not keep the editor open
    // lines without a supplier were let through when the document was stored or converted: they stay out
    // of purchasing without stopping the others
    TDMVZ& vz = FrameVorgangszeilen1->VZ();
    vz.OhneLieferantSpeichern = true;
    try {
      vz.A_BestellenExecute();
    } catch (const TKeinLieferantFehler& e) {
      dialogs_.Error(e.what());
    }
  }
  // the working document lives in its file
  if (canClose && final && NurPlanung()) dm_.DeleteVorgang(vorgangID_.str());
}

// Asks once whether lines without a supplier may be stored. A Yes is remembered in the line
// module, so the question does not return at the next close; a No cancels the closing before
// anything is written.
bool TFormVorgangEdit::OhneLieferantBestaetigt() {
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  if (head_->NurLesen || vz.OhneLieferantSpeichern || !vz.IsBestellbar()) return true;
  const auto artikel = vz.ArtikelOhneLieferant();
  if (!artikel) return true;
  if (!dialogs_.WarnYesNo(TDMVZ::OhneLieferantFrage(*artikel, false))) return false;
  vz.OhneLieferantSpeichern = true;
  return true;
}

// Stores or discards the document. With final, lines and head are closed for good; without it they
// are saved in between and stay open. A read-only document turns every save into a discard.
void TFormVorgangEdit::Save(bool final, bool save) {
  if (head_->NurLesen) save = false;
  // the working document lives in its file: without one nothing is closed
  std::string datei;
  bool texturen = false;
  if (save && NurPlanung() && SalesOrdersSlots().PlanungsdateiSchreiben) {
    // "Speicheroptionen" belongs to the file: asked before a new file's
    // name, then kept for that file's later saves
    if (dateiName_.empty() || !texturen_) texturen_ = dialogs_.TexturenSpeichern();
    texturen = *texturen_;
    datei = dateiName_.empty() ? WaehleDatei(true) : dateiName_;
    // Thrown before anything was stored or closed, so cancelling the file dialog leaves the
    // document as it was.
    if (datei.empty()) throw std::runtime_error(_("Die Planung wurde nicht gespeichert: es wurde keine Datei gewählt."));
    // "Haus" becomes "Haus.qvos", while "Haus.qvo" keeps its ending.
    if (QFileInfo(Q(datei)).suffix().isEmpty()) datei += ".qvos";
    datei = PlanungsdateiName(datei);
  }
  if (final) {
    // Customer orders, delivery notes and invoices are not closed without a delivery date; a
    // missing one becomes the current time. This has to happen before CloseVorgang stores the
    // head.
    const TVorgangKopf* k = head_->Current();
    if (save && k &&
        (k->VORGANGSART == vaBestellungKunde || k->VORGANGSART == vaLieferschein || k->VORGANGSART == vaRechnung) &&
        !k->LIEFERTERMIN)
      head_->EditBuffer().LIEFERTERMIN = TDateTime::Now();
    // the planning goes into the same transaction before the lines end it
    if (FrameqvoPlanung1) FrameqvoPlanung1->SavePlanung(save, texturen);
    FrameVorgangszeilen1->CloseVorgangszeilen(save);
  } else {
    if (FrameqvoPlanung1) FrameqvoPlanung1->SavePlanung(save, texturen);
    FrameVorgangszeilen1->VZ().A_ZwischenspeichernExecute();
  }
  head_->CloseVorgang(final, save);
  if (!datei.empty()) {
    // The writer gets nothing but the document's ID and the file name, so everything has to be
    // stored by now. The new name is taken over only after the file was written.
    SalesOrdersSlots().PlanungsdateiSchreiben(vorgangID_.str(), datei);
    dateiName_ = datei;
    if (qvoConfig) qvoConfig->AddRecentFile(datei);
  }
  // Reached only when every step succeeded; after an exception the document still counts as
  // changed.
  Undo.SetModified(false);
}

// Escape and the window's close button also end here, since QDialog leads both to done. The result
// passed in is ignored until the save question is settled: the editor then returns Accepted for
// saved or unchanged and 2 for discarded changes.
void TFormVorgangEdit::done(int result) {
  if (closing_) return QDialog::done(result);
  bool canClose = false;
  int r = 0;
  try {
    QuerySave(canClose, r, true);
  } catch (const TKeinLieferantFehler& e) {
    // nothing stored, nothing lost; "Nein" closes without storing
    dialogs_.Error(e.what());
    return;
  } catch (const std::exception& e) {
    // the editor stays open with everything typed
    dialogs_.Error(SpeicherFehler(e));
    return;
  }
  if (!canClose) return;
  closing_ = true;
  QDialog::done(r == 1 ? QDialog::Accepted : 2);
}

void TFormVorgangEdit::SaveClick() {
  try {
    Save(false, true);
  } catch (const std::exception& e) {
    dialogs_.Error(SpeicherFehler(e));
  }
  // Refreshed after a failure too, because SaveAsClick has already cleared the file name that the
  // title shows.
  UpdateCaption();
  FrameVorgangszeilen1->UpdateActions();
}

void TFormVorgangEdit::ExitClick() {
  // the planning-only mode's editor is the main window's content: the program ends
  QWidget* haupt = IsMDIChild() && parentWidget() ? parentWidget()->window() : nullptr;
  if (haupt) haupt->close();
  else close();
}

// Deletes lines and their graphics as one undo step. The line page passes line IDs, the planner
// only graphic IDs, from which the lines are looked up first.
void TFormVorgangEdit::DeleteClick(const TDeleteRequest& r) {
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  TWaitCursorGuard wait;
  TUIDArray ids = r.VZIDs;
  TIntegerDynArray g = r.GrafikIDs;
  if (ids.empty()) vz.GetVZIDsByGrafikIDs(g, ids, false);
  // graphics without a line of this document: nothing to delete here
  ids.erase(std::remove_if(ids.begin(), ids.end(), [](const TUID& id) { return id.empty(); }), ids.end());
  if (ids.empty()) {
    // Graphics that belong to no line are removed from the plan alone, without an entry made here
    // in the history.
    if (FrameqvoPlanung1) FrameqvoPlanung1->DeleteGrafiken(g);
    return;
  }
  std::unique_ptr<TUndoVZ> receiver;
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  try {
    if (ex) {
      receiver = std::make_unique<TUndoVZ>(vz);
      db::TBytes xml;
      // The lines have to be exported while they still exist: this XML is all that undo has to
      // bring them back. Without an export module the deletion still runs, but leaves no undo
      // step.
      ex->ExportVorgangszeilenToStream(vz.Transaction(), xml, nullptr, ids, vorgangID_);
      receiver->DeletedLines = xml;
      Undo.BeginTransaction(_("Löschen"));
    }
    // the line to show after the delete, then the anchor
    vz.DeleteVorgangszeilen(ids, r.AnzeigeID, r.AnchorID);
    // graphics the planner deleted itself are gone already
    if (FrameqvoPlanung1) FrameqvoPlanung1->DeleteGrafiken(g);
    if (receiver) {
      Undo.AddItem(3, 0, std::move(receiver));
      Undo.EndTransaction();
    }
  } catch (const std::exception& e) {
    // The open undo step is dropped first, so a failed deletion leaves no half-filled entry in the
    // history.
    if (Undo.InTransaction()) Undo.CancelTransaction();
    dialogs_.Error(std::string(_("Fehler beim Löschen der Vorgangszeile!")) + "\r" + e.what());
  }
}

void TFormVorgangEdit::FastCopyClick(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs) {
  // Only IDs are remembered; the lines are read when FastPasteClick duplicates them, so changes
  // made in between are copied too.
  fastCopyIDs_ = vzIDs;
  fastCopyGrafik_ = grafikIDs;
  if (!vzIDs.empty()) return;
  // Line and graphic lists run in parallel. A graphic without a line keeps its place with an empty
  // ID, which FastPasteClick relies on.
  FrameVorgangszeilen1->VZ().GetVZIDsByGrafikIDs(fastCopyGrafik_, fastCopyIDs_, true);
}

void TFormVorgangEdit::FastPasteClick() {
  if (fastCopyIDs_.empty() && fastCopyGrafik_.empty()) return;
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  TWaitCursorGuard wait;
  Undo.BeginTransaction(_("Einfügen"));
  try {
    // 0 means that the copies stay where duplicating puts them. In insert mode the target is the
    // POS_ORDER of the row after the current one; on the last row there is none, so it remains 0.
    int pos = 0;
    const bool insert = qvoConfig && qvoConfig->InsertModus();
    if (insert && vz.RecNo() >= 0 && vz.RecNo() + 1 < static_cast<int>(vz.Zeilen().size()))
      pos = vz.Zeilen()[static_cast<std::size_t>(vz.RecNo() + 1)].POS_ORDER;
    // graphics without a line are cloned, only lines are duplicated
    TUIDArray zeilen;
    TIntegerDynArray zeilenGrafik;
    // With lines A, none, C and graphics 5, 6, 7 this gives lines A, C and graphics 5, 7. Graphic
    // 6 is still cloned below, just without a line.
    for (std::size_t i = 0; i < fastCopyIDs_.size(); ++i)
      if (!fastCopyIDs_[i].empty()) {
        zeilen.push_back(fastCopyIDs_[i]);
        zeilenGrafik.push_back(i < fastCopyGrafik_.size() ? fastCopyGrafik_[i] : 0);
      }
    TVZGrafikIDArray neu;
    if (!zeilen.empty()) vz.DuplicateVorgangszeilen(zeilen, zeilenGrafik, neu);
    if (FrameqvoPlanung1) {
      TIntegerDynArray alt;
      for (std::int32_t g : fastCopyGrafik_)
        if (g != 0) alt.push_back(g);
      const TIntegerDynArray kopien = FrameqvoPlanung1->CloneGrafiken(alt, true);
      // the copies' lines must not point at the originals' graphics
      TIntegerDynArray mitZeile, neueIDs;
      for (std::size_t i = 0; i < alt.size() && i < kopien.size(); ++i) {
        mitZeile.push_back(alt[i]);
        neueIDs.push_back(kopien[i]);
      }
      if (!neu.empty()) vz.UpdateGrafikIDs(mitZeile, neueIDs, neu);
    }
    TUIDArray ids;
    for (const auto& n : neu) ids.push_back(n.VZID);
    if (pos > 0) {
      // All copies move to the same position, so the last one goes first and each earlier one
      // lands in front of it; going forwards would reverse their order. The old position is read
      // anew each time because the previous move may have renumbered the lines.
      for (std::size_t i = ids.size(); i-- > 0;) {
        int alt = -1;
        for (const auto& z : vz.Zeilen())
          if (z.ID == ids[i]) alt = z.POS_ORDER;
        vz.VerschiebeVorgangszeile(ids[i], alt, pos, false);
      }
    }
    if (!ids.empty()) vz.RefreshLocate(ids.front());
    EinfuegenAbschliessen(vz, ids);
  } catch (...) {
    if (Undo.InTransaction()) Undo.CancelTransaction();
    // Passed on after the undo step is cancelled, so that the caller shows the error.
    throw;
  }
}

// Records inserted lines for undo. The caller must have an undo step open, since this neither
// begins nor ends one.
void TFormVorgangEdit::EinfuegungMerken(TDMVZ& vz, const TUIDArray& vzIDs) {
  auto r = std::make_unique<TUndoVZ>(vz);
  r->SetVZIDs(vzIDs);
  Undo.AddItem(1, 0, std::move(r));
}

void TFormVorgangEdit::EinfuegenAbschliessen(TDMVZ& vz, const TUIDArray& vzIDs) {
  EinfuegungMerken(vz, vzIDs);
  Undo.EndTransaction();
  vz.ModifiedEx = true;
}

// Puts lines, and their graphics where there are any, on the clipboard. The planner may hand over
// a finished block; otherwise one is made here from the graphics, leaving out the zeros that stand
// for "no graphic".
void TFormVorgangEdit::CopyClick(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs, const db::TBytes& block) {
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  TWaitCursorGuard wait;
  TUIDArray ids = vzIDs;
  TIntegerDynArray g = grafikIDs;
  if (ids.empty()) vz.GetVZIDsByGrafikIDs(g, ids, true);
  db::TBytes stream = block;
  if (stream.empty() && FrameqvoPlanung1) {
    TIntegerDynArray mitGrafik;
    for (std::int32_t id : g)
      if (id != 0) mitGrafik.push_back(id);
    FrameqvoPlanung1->SaveToBlockStream(stream, mitGrafik, false);
  }
  // A null pointer tells the line module that there are no graphics to go with the lines.
  vz.CopyToZwischenablage(ids, stream.empty() ? nullptr : &stream);
}

void TFormVorgangEdit::PasteClick(bool userInsert) {
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  if (!vz.HasZwischenablage()) return;
  TWaitCursorGuard wait;
  Undo.BeginTransaction(_("Einfügen"));
  try {
    db::TBytes block;
    TVZGrafikIDArray neu;
    vz.PasteFromZwischenablage(block, neu);
    if (!block.empty() && FrameqvoPlanung1) {
      TIntegerDynArray alt, neuGrafik;
      // Loading gives the graphics new IDs. If graphic 12 arrives as 40, alt holds 12 and
      // neuGrafik 40, and UpdateGrafikIDs moves the pasted line from 12 to 40 while the original
      // line keeps 12.
      FrameqvoPlanung1->LoadFromBlockStreamMode(block, alt, userInsert ? 1 : 0, neuGrafik);
      vz.UpdateGrafikIDs(alt, neuGrafik, neu);
    }
    TUIDArray ids;
    for (const auto& n : neu) ids.push_back(n.VZID);
    EinfuegenAbschliessen(vz, ids);
  } catch (...) {
    if (Undo.InTransaction()) Undo.CancelTransaction();
    throw;
  }
  FrameVorgangszeilen1->UpdateActions();
}

// The planner has already made the new graphics; this adds the lines for them. neu and alt belong
// together by index, so neu[i] is the copy of alt[i], and pairs whose original has no line are
// skipped.
void TFormVorgangEdit::CloneClick(const TIntegerDynArray& neu, const TIntegerDynArray& alt) {
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  TWaitCursorGuard wait;
  TIntegerDynArray g = alt;
  TUIDArray ids;
  vz.GetVZIDsByGrafikIDs(g, ids, false);
  TUIDArray zeilen;
  TIntegerDynArray zeilenGrafik, zeilenNeu;
  for (std::size_t i = 0; i < ids.size() && i < neu.size(); ++i)
    if (!ids[i].empty()) {
      zeilen.push_back(ids[i]);
      zeilenGrafik.push_back(alt[i]);
      zeilenNeu.push_back(neu[i]);
    }
  if (zeilen.empty()) return;
  TVZGrafikIDArray kopien;
  vz.DuplicateVorgangszeilen(zeilen, zeilenGrafik, kopien);
  vz.UpdateGrafikIDs(zeilenGrafik, zeilenNeu, kopien);
  // the planner holds the step open that its copies are in
  if (Undo.InTransaction()) {
    TUIDArray neueZeilen;
    for (const auto& k : kopien) neueZeilen.push_back(k.VZID);
    EinfuegungMerken(vz, neueZeilen);
  }
  vz.ModifiedEx = true;
  Refresh2DBeschriftung();
}

bool TFormVorgangEdit::NurPlanung() { return qvoConfig && qvoConfig->ForceSalesLight; }

// Reuses the open editor for another document. The history is emptied first, because its entries
// refer to lines of the previous one.
void TFormVorgangEdit::LadeNeu(const TUID& vorgangID) {
  vorgangID_ = vorgangID;
  Undo.Clear();
  LoadVorgang();
}

void TFormVorgangEdit::NewClick() {
  if (!NurPlanung()) return;
  bool canClose = false;
  int r = 0;
  QuerySave(canClose, r, true);
  if (!canClose) return;
  // Cleared only after QuerySave, which still needs the old name to write the previous document to
  // its file.
  dateiName_.clear();
  texturen_.reset();
  LadeNeu(dm_.CreatePlanungsVorgang());
}

void TFormVorgangEdit::OpenClick(const std::string& dateiName) {
  if (!NurPlanung()) return;
  std::string datei = dateiName;
  if (!datei.empty() && !QFileInfo::exists(Q(datei))) {
    Ask(Q(FillName(_("Datei \"%s\" konnte nicht gefunden werden!"), datei)), mbOK);
    return;
  }
  // chosen before the save question: a cancelled choice keeps the document as it is
  if (datei.empty()) datei = WaehleDatei(false);
  if (datei.empty()) return;
  bool canClose = false;
  int r = 0;
  QuerySave(canClose, r, true);
  if (!canClose) return;
  // The texture choice belonged to the previous file; the next save asks again.
  texturen_.reset();
  TUID neu;
  if (SalesOrdersSlots().PlanungsdateiLesen) {
    TWaitCursorGuard wait;
    neu = TUID(SalesOrdersSlots().PlanungsdateiLesen(datei));
  }
  if (neu.empty()) {
    // the close question took the previous working document: a new one,
    // not bound to any file, so that no save overwrites one with it
    dateiName_.clear();
    neu = dm_.CreatePlanungsVorgang();
  } else {
    dateiName_ = datei;
    if (qvoConfig) qvoConfig->AddRecentFile(datei);
  }
  LadeNeu(neu);
}

void TFormVorgangEdit::SaveAsClick() {
  if (!NurPlanung()) return;
  // An empty name and no texture answer make the following save ask for both again.
  dateiName_.clear();
  texturen_.reset();
  SaveClick();
}

void TFormVorgangEdit::KopfClick() {
  TFormVorgangKopfEdit d(dm_, this);
  d.SetVorgang(*head_);
  if (Run(d) == QDialog::Accepted && !head_->NurLesen) {
    FrameVorgangszeilen1->VZ().ModifiedEx = true;
    UpdateCaption();
  }
}

void TFormVorgangEdit::KundeClick() {
  const TVorgangKopf* k = head_->Current();
  if (!k || k->KUNDEN_ID.empty()) return;
  TFormAdressEdit f(dm_, this);
  f.AdrID = k->KUNDEN_ID;
  // The address is edited in the head's transaction, so the change is stored or dropped together
  // with the document.
  f.Transaction = &head_->IBT;
  if (Run(f) != QDialog::Accepted) return;
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  vz.ModifiedEx = true;
  // The currency factor may differ after the edit, so it is renewed before the lines are read
  // again and the currency labels are set from the result.
  vz.UpdateWaehrungsfaktor();
  vz.RefreshCurrent();
  FrameVorgangszeilen1->SetWaehrungLabels();
}

void TFormVorgangEdit::ChangeKundeClick() {
  const TVorgangKopf* k = head_->Current();
  if (!k || head_->NurLesen || NurPlanung()) return;
  // Copied as strings, because k points into the head record, which saving and refreshing may
  // replace.
  const std::string projID = k->PROJ_ID.str(), kunde = k->KUNDEN_ID.str(), id = k->ID.str();
  // the head transaction holds the document's row: committed (retaining) first
  Save(false, true);
  const bool geaendert = KundenadresseAendern(dm_, Ask, [&] {
    return ChangeKundenAdresseMitAuswahl(dm_, &dm_.IBTransaction1, projID, kunde, id, this);
  });
  if (!geaendert) return;
  // The change was made in the main transaction, past the head module, so the head has to be read
  // again before caption and lines are updated.
  head_->Refresh(id);
  UpdateCaption();
  TDMVZ& vz = FrameVorgangszeilen1->VZ();
  vz.UpdateWaehrungsfaktor();
  vz.RefreshCurrent();
  FrameVorgangszeilen1->SetWaehrungLabels();
  UpdateVertreterActions();
}

void TFormVorgangEdit::EigeneAdresseClick() {
  TFormAdressEdit f(dm_, this);
  f.AdrID = dm_.GetEigeneAdrID(true);
  f.Transaction = &head_->IBT;
  if (Run(f) == QDialog::Accepted) FrameVorgangszeilen1->VZ().ModifiedEx = true;
}

void TFormVorgangEdit::VertreterClick() {
  const TVorgangKopf* k = head_->Current();
  if (!k || k->VERTRETER_ID.empty()) return;
  TDMKontakt kontakt(dm_);
  kontakt.SetTransaction(&head_->IBT);
  kontakt.OpenKontakte(k->VERTRETER_ID, "", "", "");
  if (kontakt.CDSKontakte.IsEmpty()) return;
  kontakt.CDSKontakte.Edit();
  TFormKontaktEdit f(this, &dm_);
  f.SetDataSource(&kontakt.CDSKontakte, false, false);
  // In a read-only document the contact can be looked at, but even OK ends in Cancel and stores
  // nothing.
  if (Run(f) == QDialog::Accepted && !head_->NurLesen) {
    kontakt.CDSKontakte.Post();
    kontakt.Save(true);
    FrameVorgangszeilen1->VZ().ModifiedEx = true;
  } else {
    kontakt.CDSKontakte.Cancel();
  }
}

void TFormVorgangEdit::VertreterAddClick() {
  const TVorgangKopf* k = head_->Current();
  if (!k || !k->VERTRETER_ID.empty()) return;
  TFormKontaktAuswahl f(dm_, this);
  if (Run(f) != QDialog::Accepted) return;
  const std::string id = f.GetKontaktID().str();
  // An ID of nothing but blanks counts as no choice.
  if (id.find_first_not_of(' ') == std::string::npos) return;
  head_->SetVertreter(id);
  FrameVorgangszeilen1->VZ().ModifiedEx = true;
  UpdateVertreterActions();
}

void TFormVorgangEdit::VertreterRemoveClick() {
  const TVorgangKopf* k = head_->Current();
  if (!k || k->VERTRETER_ID.empty()) return;
  if (Ask(T("Möchten Sie den Vertreter wirklich aus dem Vorgang entfernen?"), mbYes | mbNo | mbAbort) != mrYes)
    return;
  head_->RemoveVertreter();
  FrameVorgangszeilen1->VZ().ModifiedEx = true;
  UpdateVertreterActions();
}

void TFormVorgangEdit::KonditionenClick() {
  TFormProjVorgangKonditionen f(this);
  f.SetKondition(kondition_.get(), head_->NurLesen);
  if (Run(f) == QDialog::Accepted) {
    if (!head_->NurLesen) FrameVorgangszeilen1->VZ().ModifiedEx = true;
    // The lines are read again even in read-only mode; only the mark for a changed document
    // depends on the right to edit.
    FrameVorgangszeilen1->VZ().RefreshCurrent();
  }
}

void TFormVorgangEdit::PrintClick(bool bestellung) {
  if (bestellung) {
    // the purchase orders change nothing in the document
    if (SalesOrdersUiSlots().BestellungDrucken) SalesOrdersUiSlots().BestellungDrucken(this, dm_, vorgangID_, &head_->IBT);
    return;
  }
  IReportVorgang* r = SharedSlots().Report ? SharedSlots().Report() : nullptr;
  const TVorgangKopf* k = head_->Current();
  if (!r || !k) return;
  // The report reads through the head's transaction and so also prints changes not yet committed.
  // If it returns true, the document counts as changed.
  if (r->Execute(vorgangID_, head_->FormularID(), &head_->IBT, k->VORGANGSART))
    FrameVorgangszeilen1->VZ().ModifiedEx = true;
}

// Shows the representative actions that fit the state: adding when there is none, opening and
// removing when there is one. Read-only mode leaves only opening, and planning-only mode hides all
// three.
void TFormVorgangEdit::UpdateVertreterActions() {
  const TVorgangKopf* k = head_->Current();
  const bool hat = k && !k->VERTRETER_ID.empty();
  const bool sales = !(qvoConfig && qvoConfig->ForceSalesLight);
  const bool edit = !head_->NurLesen;
  auto set = [this](const char* name, bool on) {
    QAction* a = FrameVorgangszeilen1->Action(name);
    a->setEnabled(on);
    a->setVisible(on);
  };
  set("A_Vertreter", sales && hat);
  set("A_VertreterAdd", sales && edit && !hat);
  set("A_VertreterRemove", sales && edit && hat);
}

void BestellwesenWennGewuenscht() {
  if (!Form1Sales || !Form1Sales->WechselInsBestellwesen) return;
  // Reset before the action is triggered, so one wish leads to one switch.
  Form1Sales->WechselInsBestellwesen = false;
  if (QAction* a = Form1Sales->Action("A_Bestellwesen"); a && a->isEnabled()) a->trigger();
}

// Edits a document and, as long as the user converts it, each result in turn: converting order A
// into delivery note B leads to a second pass with B. The result returned is that of the last
// editor closed.
int BearbeiteVorgang(TDMMain& dm, const std::string& vorgangID, QWidget* owner) {
  std::string id = vorgangID;
  // Clears a wish left over from an earlier editing session.
  if (Form1Sales) Form1Sales->WechselInsBestellwesen = false;
  for (;;) {
    bool wandeln = false;
    int r = 0;
    {
      TFormVorgangEdit f(dm, owner);
      f.OpenVorgang(id);
      r = f.exec();
      wandeln = f.WandelnGewuenscht();
    }  // the editing mark is gone before the conversion checks it
    // the ordering wizard's "switch to purchasing" answered with Yes: once the editing is over
    if (!wandeln) {
      BestellwesenWennGewuenscht();
      return r;
    }
    const TUID ziel = WandelnMitWizzard(dm, id, owner);
    // An empty ID means that no converted document came out of the wizard, so editing ends with
    // the result of the editor closed before it.
    if (ziel.empty()) {
      BestellwesenWennGewuenscht();
      return r;
    }
    id = ziel.str();  // the converted document opens in the editor
  }
}

}  // namespace kelmoria

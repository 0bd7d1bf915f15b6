/*
 * Provides the project list, the project editor and the wizard for new projects, each working on a
 * TDMProjekte module of its own. In the list, filter changes arm a timer, ApplyFilter opens the
 * module with the collected filter, and the module's OnDataChange refills the grid and the
 * actions. The editor needs LoadProjekt first: it puts the stored row into edit state and fills
 * the pages, which share the project's transaction so that Save can commit or drop them together.
 * The wizard appends a row at once and stores it on its last step. Frames that point into a module
 * or its dialogs are deleted before those go.
 */
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UnitProjekte.h"

#include <QPushButton>
#include <algorithm>

#include "UnitAdressListe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "UnitOrdersUiHelpers.h"
#include "QtText.h"
#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdressSuche.h"
#include "UnitAdressauswahl.h"
#include "UnitChoiceModel.h"
#include "UnitDMLookups.h"
#include "UnitDMKontakt.h"
#include "UnitDMMain.h"
#include "UnitDMVorgangKondition.h"
#include "UnitFrameAdressEdit.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitFrameNotizen.h"
#include "UnitFrameProjVorgangKondition.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameRichEdit.h"
#include "UnitKontaktSuche.h"
#include "UnitMasterdataDB.h"
#include "UnitStandardLook.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangDialogs.h"
#include "UnitVorgangEdit.h"
#include "UnitVorgangListe.h"
#include "UnitWarenkorb.h"

namespace kelmoria {

namespace {

// Makes the read-only table with whole-row selection that both the project list and the editor's
// log page use.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& titles) {
  auto* g = new QTableWidget(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setColumnCount(int(titles.size()));
  g->setHorizontalHeaderLabels(titles);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(true);
  g->setWordWrap(true);
  return g;
}

// Stored texts separate their lines with carriage returns; a table cell breaks on line feeds, so
// "A\rB" becomes two lines.
QString Zelle(const std::string& s) {
  QString t = Q(s);
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}


}  // namespace

QString AnschriftenText(TDMMain& dm, const std::string& adrID) {
  // No address gives an empty text, without the two headings. The wizard relies on this to blank
  // its label when the customer is cleared.
  if (adrID.empty()) return {};
  return T("Rechnungsanschrift:") + QStringLiteral("\n") + Q(AnschriftText(dm, adrID, true)) +
         QStringLiteral("\n\n") + T("Lieferanschrift:") + QStringLiteral("\n") + Q(AnschriftText(dm, adrID, false));
}

// ---------------------------------------------------------------- head frame

TFrameProjektKopf::TFrameProjektKopf(TDMMain& dm, QWidget* parent) : TFrame(parent), Ask(StandardAsk(this)) {
  setObjectName(QStringLiteral("FrameProjektKopf"));
  auto* box = new QGroupBox(T("Projektkopf"), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);
  auto* f = new QFormLayout(box);
  EditProjektnummer = new QLineEdit(box);
  EditProjektnummer->setObjectName(QStringLiteral("EditProjektnummer"));
  EditProjektnummer->setMaxLength(30);
  LabelProjektnummer = new QLabel(T("Projektnummer"), box);
  // The configured colour is a number, written here as six hex digits with leading zeros: 255
  // becomes "0000ff". Without the padding the style sheet would get a colour of the wrong length.
  LabelProjektnummer->setStyleSheet(QStringLiteral("color: #%1").arg(TqvoConfig::FarbePflichtfelder, 6, 16, QLatin1Char('0')));
  f->addRow(LabelProjektnummer, EditProjektnummer);
  wwDBComboBoxMatchcode = new QComboBox(box);
  wwDBComboBoxMatchcode->setObjectName(QStringLiteral("wwDBComboBoxMatchcode"));
  wwDBComboBoxMatchcode->setEditable(true);
  // A matchcode typed by the user must not turn into a new list entry when Enter is pressed.
  wwDBComboBoxMatchcode->setInsertPolicy(QComboBox::NoInsert);
  auto* mc = new TChoiceModel(wwDBComboBoxMatchcode);
  try {
    dm.Lookups().FillProjektMatchcodeCombo(mc);
  } catch (const std::exception&) {
    // an empty list; typing still works
  }
  wwDBComboBoxMatchcode->setModel(mc);
  wwDBComboBoxMatchcode->lineEdit()->setMaxLength(30);
  // textEdited fires for typing but not for setText, so the upper-casing inside the handler does
  // not call itself. The cursor is put back because setText moves it to the end, which would
  // disturb typing in the middle of the text.
  connect(wwDBComboBoxMatchcode->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    QLineEdit* e = wwDBComboBoxMatchcode->lineEdit();
    const int c = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(c);
  });
  f->addRow(T("Matchcode"), wwDBComboBoxMatchcode);
  EditTitel = new QLineEdit(box);
  EditTitel->setObjectName(QStringLiteral("EditTitel"));
  EditTitel->setMaxLength(250);
  f->addRow(T("Titel"), EditTitel);
  RichEditBeschreibung = new TFrameRichEdit(box);
  RichEditBeschreibung->setObjectName(QStringLiteral("RichEditBeschreibung"));
  RichEditBeschreibung->setMinimumHeight(120);
  f->addRow(T("Beschreibung"), RichEditBeschreibung);
  ApplyStandardLook(this);
}

// A null project clears the head, so the caller can pass DM->Current() without testing it first.
void TFrameProjektKopf::Show(const TProjekt* p) {
  EditProjektnummer->setText(p ? Q(p->PROJ_IDENT) : QString());
  wwDBComboBoxMatchcode->setEditText(p ? Q(p->MATCHCODE) : QString());
  EditTitel->setText(p ? Q(p->TITEL) : QString());
  RichEditBeschreibung->SetRichText(p ? p->BESCHREIBUNG : std::string());
}

void TFrameProjektKopf::Store(TProjekt& p) const {
  p.PROJ_IDENT = EditProjektnummer->text().toStdString();
  // Upper-cased once more because a text set by Show or picked from the list does not pass through
  // the textEdited handler.
  p.MATCHCODE = wwDBComboBoxMatchcode->currentText().toUpper().toStdString();
  p.TITEL = EditTitel->text().toStdString();
  p.BESCHREIBUNG = RichEditBeschreibung->GetRichText();
}

// With true just the project number is locked, with false the whole head. The number is disabled
// either way, so the wizard has to enable it again after this call.
void TFrameProjektKopf::LockFields(bool nurNummer) {
  EditProjektnummer->setEnabled(false);
  wwDBComboBoxMatchcode->setEnabled(nurNummer);
  EditTitel->setEnabled(nurNummer);
  RichEditBeschreibung->SetReadOnly(!nurNummer);
}

// With warn false the result comes back without a message, for a caller that reports the problem
// itself, as the wizard does by throwing.
bool TFrameProjektKopf::CheckProjektnummer(bool warn) {
  if (!EditProjektnummer->text().isEmpty()) return true;
  if (warn) Ask(T("Projektnummer muss einen Wert haben."), mbOK);
  return false;
}

// ---------------------------------------------------------------- list

TFrameProjekte::TFrameProjekte(TDMMain& dm, QWidget* parent, TVorgangDialogs* dialogs)
    : TFrame(parent), DM(std::make_unique<TDMProjekte>(dm, dialogs)), Ask(StandardAsk(this)), dm_(dm) {
  setObjectName(QStringLiteral("FrameProjekte"));
  auto* l = new QVBoxLayout(this);
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  l->addWidget(ToolBar1);

  // Has to run before the toolbar and menu are filled, since it sets the A_ pointers used below.
  BuildActions();
  // the document list window is another part's work; the list prints when the reports are there
  A_Print->setVisible(bool(SalesOrdersUiSlots().ProjekteDrucken));
  A_Vorgaenge->setVisible(false);
  ToolBar1->addAction(A_Close);
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_New, A_Edit, A_Print});
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_Delete, A_Archiv});
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_AddKunde, A_RemoveKunde, A_AddVertreter, A_RemoveVertreter});
  QMenu* menu = MainMenu1->addMenu(T("Bearbeiten"));
  menu->addActions({A_New, A_Edit, A_Print, A_Delete, A_Archiv, A_DeArchivieren});
  menu->addSeparator();
  menu->addActions({A_AddKunde, A_RemoveKunde, A_AddVertreter, A_RemoveVertreter});
  menu->addSeparator();
  menu->addAction(A_Close);
  MainMenu1->setVisible(false);  // merged into the main window's menu

  auto* filter = new QGroupBox(T("Filter "), this);
  auto* fl = new QGridLayout(filter);
  EditProjektnummer = new QLineEdit(filter);
  EditProjektnummer->setObjectName(QStringLiteral("EditProjektnummer"));
  EditMatchcode = new QLineEdit(filter);
  EditMatchcode->setObjectName(QStringLiteral("EditMatchcode"));
  EditProjekttitel = new QLineEdit(filter);
  EditProjekttitel->setObjectName(QStringLiteral("EditProjekttitel"));
  FrameAdressSuche1 = new TFrameAdressSuche(dm, filter);
  FrameAdressSuche1->setObjectName(QStringLiteral("FrameAdressSuche1"));
  fl->addWidget(new QLabel(T("Projektnummer:"), filter), 0, 0);
  fl->addWidget(EditProjektnummer, 0, 1);
  fl->addWidget(new QLabel(T("Matchcode:"), filter), 0, 2);
  fl->addWidget(EditMatchcode, 0, 3);
  fl->addWidget(new QLabel(T("Projekttitel:"), filter), 1, 0);
  fl->addWidget(EditProjekttitel, 1, 1);
  fl->addWidget(new QLabel(T("Kundenanschrift:"), filter), 1, 2);
  fl->addWidget(FrameAdressSuche1, 1, 3);
  BtnExpert = new QPushButton(T("Exp"), filter);
  BtnExpert->setObjectName(QStringLiteral("BtnExpert"));
  BtnExpert->setToolTip(T("Expertensuche"));
  fl->addWidget(BtnExpert, 0, 4);
  connect(BtnExpert, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      // Cancelling leaves the filter and the grid as they are. Otherwise the values stay in
      // Expert, so later runs started by the timer apply them too. The button turns bold while at
      // least one value holds more than blanks: "  " does not count, "x" does.
      if (!ExpertSucheDialog(_("Projekt suchen"), ProjektExpertFelder(), Expert, this, RunExpert)) return;
      QFont f = BtnExpert->font();
      f.setBold(std::any_of(Expert.begin(), Expert.end(),
                            [](const auto& e) { return !QString::fromStdString(e.second).trimmed().isEmpty(); }));
      BtnExpert->setFont(f);
      ApplyFilter();
    });
  });
  l->addWidget(filter);

  wwDBGridProjekte =
      Grid(this, "wwDBGridProjekte",
           {T("Projektnummer\nMatchcode"), T("Titel\nBeschreibung"), T("Kundennummer\nMatchcode"), T("Kundenanschrift")});
  wwDBGridProjekte->setColumnWidth(0, 30 * 7);
  wwDBGridProjekte->setColumnWidth(1, 50 * 7);
  wwDBGridProjekte->setColumnWidth(2, 30 * 7);
  l->addWidget(wwDBGridProjekte, 1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { ApplyFilter(); }); });
  for (QLineEdit* e : {EditProjektnummer, EditMatchcode, EditProjekttitel})
    connect(e, &QLineEdit::textChanged, this, [this] { ArmTimer(); });
  connect(EditMatchcode, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int c = EditMatchcode->cursorPosition();
    EditMatchcode->setText(t.toUpper());
    EditMatchcode->setCursorPosition(c);
  });
  connect(FrameAdressSuche1, &TFrameAdressSuche::AdresseChanged, this, [this] { ArmTimer(); });

  // Filling the grid also moves its current cell. Without the filling_ test these moves would be
  // written back to the module as if the user had chosen another project. A row of -1 means the
  // grid has no current cell.
  connect(wwDBGridProjekte, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!filling_ && row >= 0) Guarded([&] { DM->SetRow(row); });
  });
  connect(wwDBGridProjekte, &QTableWidget::cellDoubleClicked, this, [this] {
    if (A_Edit->isEnabled()) A_Edit->trigger();
  });
  wwDBGridProjekte->horizontalHeader()->setSectionsClickable(true);
  connect(wwDBGridProjekte->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    // Maps grid columns to the module's sort columns. The address column has no counterpart, so
    // the null entry makes a click on its heading do nothing.
    static const char* cols[] = {"PROJ_MATCH", "TITEL_BESCHREIBUNG", "KUNDE", nullptr};
    if (c < 0 || c > 3 || !cols[c] || !DM->OrderBy().HasColumn(cols[c])) return;
    DM->OrderBy().Select(cols[c]);
    // The current project's id goes along with the new read, so the row can be found again at its
    // place in the new order.
    Guarded([this] { DM->Reopen(DM->GetProjID().str()); });
  });

  // The module's way back into the frame. The lambda holds this, which is why the destructor takes
  // it out before anything else.
  DM->OnDataChange = [this](const std::string&) {
    FillGrid();
    UpdateActions();
  };
  ApplyStandardLook(this);
  // No data has been read yet, so the actions are set once by hand for the state without a
  // project.
  UpdateActions();
}

TFrameProjekte::~TFrameProjekte() {
  // Save may report a data change, and the grid must not be refilled while the frame is going
  // away. The Save itself drops unsaved edits, and nothing it throws may leave a destructor.
  DM->OnDataChange = nullptr;
  try {
    DM->Save(false, true);
  } catch (...) {
  }
}

// Runs a step started by a signal and turns a std::exception into a message box, because
// exceptions must not travel through Qt's event handling. Other exception types are not caught
// here.
void TFrameProjekte::Guarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Ask(QString::fromUtf8(e.what()), mbOK);
  }
}

// ApplyFilter reads the fields when it runs, so one query covers several changes: typing at 0 ms
// and at 200 ms leads to a single query at 300 ms with both letters. A change at 310 ms starts the
// next wait.
void TFrameProjekte::ArmTimer() {
  // a running timer is not restarted: the query follows 300 ms after the first change
  if (!Timer1->isActive()) Timer1->start();
}

// Stores the settings and arms the timer; the first read follows 300 ms later from the event loop,
// not within this call.
void TFrameProjekte::Init(bool archiv, bool openAfterNew) {
  archiv_ = archiv;
  DM->OpenProjektAfterNew = openAfterNew;
  ArmTimer();
}

void TFrameProjekte::ApplyFilter() {
  // The expert search calls this directly. A timer still pending from an earlier change would
  // repeat the same query, so it is stopped.
  Timer1->stop();
  TProjektFilter f;
  f.Projektnummer = EditProjektnummer->text().toStdString();
  f.Matchcode = EditMatchcode->text().toStdString();
  f.Titel = EditProjekttitel->text().toStdString();
  // By default the customer filter is the text as typed. Once an address is chosen, the first
  // column of its row in the search model replaces that text; with no current row the text stays.
  f.Kunde = FrameAdressSuche1->wwDBLookupCombo1->currentText().toStdString();
  if (!FrameAdressSuche1->GetAdrID().empty()) {
    // a chosen address: its number
    const int row = FrameAdressSuche1->wwDBLookupCombo1->currentIndex();
    if (row >= 0) f.Kunde = FrameAdressSuche1->Model->index(row, 0).data().toString().toStdString();
  }
  f.Archiv = archiv_;
  f.Expert = Expert;
  ++Abfragen;
  DM->Open("", "", f, dm_.Lookups().GetFormularID("TFrameProjekte"));
}

// Grid rows and module rows share their index: row r shows Liste()[r], which lets the selection
// handler pass its row straight to SetRow. Sorting the grid itself would break that link, so
// sorting goes through the module. filling_ covers the whole rebuild, including the selectRow call
// at its end.
void TFrameProjekte::FillGrid() {
  filling_ = true;
  const auto& l = DM->Liste();
  wwDBGridProjekte->setRowCount(int(l.size()));
  for (int r = 0; r < int(l.size()); ++r) {
    const TProjekt& p = l[size_t(r)];
    const std::string cells[] = {p.PROJ_MATCH, p.TITEL_BESCHREIBUNG, p.KUNDE, p.KUNDE1};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(Zelle(cells[c]));
      // Repeats the full text as a hint, for cells too narrow to show it.
      item->setToolTip(item->text());
      wwDBGridProjekte->setItem(r, c, item);
    }
  }
  wwDBGridProjekte->resizeRowsToContents();
  // A negative row means the module has no current project, and then no row is selected here.
  if (DM->Row() >= 0) wwDBGridProjekte->selectRow(DM->Row());
  filling_ = false;
}

// Describes the actions as table rows with name, texts, keys, the step to run and the rule for
// enabling it. The rules ask the module each time they are called, so they follow the selected
// row. The small lambdas are copied into the rows and therefore outlive this method.
void TFrameProjekte::BuildActions() {
  // the current project as the rules see it: none, open or archived
  const auto current = [this] { return DM->Current(); };
  // With no project selected both this rule and archiviert are false, so neither is the opposite
  // of the other. "Neu" tests for the missing project separately and is thus enabled on an empty
  // list, but not on an archived project.
  const auto offen = [current] {
    const TProjekt* p = current();
    return p && p->ARCHIV != "J";
  };
  const auto archiviert = [current] {
    const TProjekt* p = current();
    return p && p->ARCHIV == "J";
  };
  // Stays empty when no print report is registered while the frame is built. The slot and the list
  // are tested again on each run, since both can change later.
  std::function<void()> drucken;
  if (SalesOrdersUiSlots().ProjekteDrucken)
    drucken = [this] {
      if (SalesOrdersUiSlots().ProjekteDrucken && !DM->Liste().empty()) SalesOrdersUiSlots().ProjekteDrucken(this, dm_, *DM);
    };
  std::vector<TActionRow> rows = {
      {"A_Close", "Schließen", "Projektliste schließen", nullptr, nullptr, [this] { window()->close(); }},
      {"A_New", "Neu", "Neues Projekt anlegen", "Ctrl+N", nullptr, [this] { A_NewExecute(); },
       [current, offen] { return !current() || offen(); }},
      {"A_Edit", "Bearbeiten", "Projekt Bearbeiten", "Ctrl+O", nullptr, [this] { A_EditExecute(); },
       [current] { return current() != nullptr; }},
      {"A_Delete", "Löschen", "Projekt Löschen", nullptr, nullptr, [this] { DM->Loeschen(); }, offen},
      {"A_Print", "Ausgabe", "Ausgabe", "Ctrl+P", nullptr, drucken,
       [this] { return bool(SalesOrdersUiSlots().ProjekteDrucken) && !DM->Liste().empty(); }},
      {"A_Archiv", "Projekt archivieren",
       "Das Projekt wird in den Archivordner verschoben und kann nicht mehr verändert werden.", "Ctrl+A", nullptr,
       [this] { DM->Archivieren(); }, offen},
      {"A_DeArchivieren", "Projekt dearchivieren",
       "Das Projekt wird aus dem Archivordner verschoben und kann danach wieder bearbeitet werden.", nullptr, nullptr,
       [this] { A_DeArchivierenExecute(); }, archiviert},
      // the documents of a project are the document list's
      {"A_Vorgaenge", "Vorgänge", "Vorgänge zum Projekt anzeigen"},
      {"A_AddKunde", "Kunde hinzufügen", "Kunde hinzufügen", nullptr, nullptr,
       [this] {
         // An empty id means no address was picked; the project's customer then stays untouched.
         const TUID adr = AdresseAuswaehlen(dm_, 4, this);
         if (!adr.empty()) DM->SetKunde(adr.str());
       },
       [current, offen] { return offen() && current()->KUNDEN_ID.empty(); }},
      {"A_RemoveKunde", "Kunde entfernen", "Kunde entfernen", nullptr, nullptr, [this] { A_RemoveKundeExecute(); },
       [current, offen] { return offen() && !current()->KUNDEN_ID.empty(); }},
      {"A_AddVertreter", "Vertreter hinzufügen", "Vertreter hinzufügen", nullptr, nullptr,
       [this] {
         TFormKontaktAuswahl f(dm_, this);
         if (f.exec() != QDialog::Accepted) return;
         // The id is trimmed first, so one made of blanks counts as no choice and is not written
         // to the project.
         const std::string id = blanks::Trim(f.GetKontaktID().str());
         if (!id.empty()) DM->SetVertreter(id);
       },
       [current, offen] { return offen() && current()->VERTRETER_ID.empty(); }},
      {"A_RemoveVertreter", "Vertreter entfernen", "Vertreter entfernen", nullptr, nullptr,
       [this] { A_RemoveVertreterExecute(); }, [current, offen] { return offen() && !current()->VERTRETER_ID.empty(); }},
  };
  TActionLook look;
  look.Text = [](const char* s) { return T(s); };
  // Routes the steps through Guarded, so a failing delete or archive step shows its message
  // instead of letting the exception out of the action.
  look.Run = [this](const std::function<void()>& f) { Guarded(f); };
  actions_.Build(this, std::move(rows), std::move(look));
  // The lookups work by the names given in the table above; a renamed row needs its new name here
  // as well.
  A_Close = actions_.Find("A_Close");
  A_New = actions_.Find("A_New");
  A_Edit = actions_.Find("A_Edit");
  A_Delete = actions_.Find("A_Delete");
  A_Print = actions_.Find("A_Print");
  A_Archiv = actions_.Find("A_Archiv");
  A_DeArchivieren = actions_.Find("A_DeArchivieren");
  A_Vorgaenge = actions_.Find("A_Vorgaenge");
  A_AddKunde = actions_.Find("A_AddKunde");
  A_RemoveKunde = actions_.Find("A_RemoveKunde");
  A_AddVertreter = actions_.Find("A_AddVertreter");
  A_RemoveVertreter = actions_.Find("A_RemoveVertreter");
}

// Run after each data change. An archived project can still be opened, so its edit action stays
// and only changes its caption, while the action for leaving the archive is shown for archived
// projects alone.
void TFrameProjekte::UpdateActions() {
  actions_.Refresh();
  const TProjekt* p = DM->Current();
  const bool archiviert = p && p->ARCHIV == "J";
  A_Edit->setText(archiviert ? T("Projekt einsehen") : T("Projekt bearbeiten"));
  A_DeArchivieren->setVisible(archiviert);
}

void TFrameProjekte::A_NewExecute() {
  std::string id;
  // When the NeuesProjekt hook is set, it takes the place of the wizard; an empty id from either
  // source ends the action without a new read.
  if (NeuesProjekt) {
    id = NeuesProjekt();
  } else {
    TFormProjektAnlegenWizzard w(dm_, this);
    if (w.exec() != QDialog::Accepted) return;
    id = w.GetProjID().str();
  }
  if (id.empty()) return;
  DM->Reopen(id);
  QApplication::processEvents();
  // A_EditExecute opens the current project, not a given id. The comparison keeps it from opening
  // another one when the new project did not become current, or when the events handled just
  // before moved the selection.
  if (DM->GetProjID().str() == id && DM->OpenProjektAfterNew) A_EditExecute();
}

void TFrameProjekte::A_EditExecute() {
  const std::string id = DM->GetProjID().str();
  if (id.empty()) return;
  // The Bearbeiten hook, when set, takes over completely and no window is created here.
  if (Bearbeiten) {
    Bearbeiten(id);
    return;
  }
  // Without a main window there is no MDI area; the search for an open editor is then skipped and
  // the new one gets a null area.
  QMdiArea* area = Form1Sales ? Form1Sales->MDIArea : nullptr;
  if (area) {
    // one editor per project
    for (QMdiSubWindow* s : area->subWindowList())
      if (auto* e = qobject_cast<TFormProjektEdit*>(s->widget()); e && e->GetProjID() == id) {
        area->setActiveSubWindow(s);
        s->showMaximized();
        return;
      }
  }
  auto* e = new TFormProjektEdit(dm_, area);
  // No owner keeps the pointer, so the window has to delete itself when it is closed.
  e->setAttribute(Qt::WA_DeleteOnClose);
  e->LoadProjekt(id);
  e->show();
}

void TFrameProjekte::A_DeArchivierenExecute() {
  DM->Dearchivieren();
  // Reached only if the step before did not throw; otherwise Guarded shows the error in place of
  // this message.
  Ask(T("Projekt erfolgreich dearchiviert."), mbOK);
}

void TFrameProjekte::A_RemoveKundeExecute() {
  // Any answer other than Yes, closing the box included, leaves the customer in the project.
  if (Ask(T("Möchten Sie den Kunden wirklich aus dem Projekt entfernen?"), mbYes | mbNo | mbAbort) != mrYes) return;
  DM->RemoveKunde();
}

void TFrameProjekte::A_RemoveVertreterExecute() {
  if (Ask(T("Möchten Sie den Vertreter wirklich aus dem Projekt entfernen?"), mbYes | mbNo | mbAbort) != mrYes)
    return;
  DM->RemoveVertreter();
}

TFormProjekte::TFormProjekte(TDMMain& dm, QWidget* area)
    : TFrmModalMDI(TAsMDIChild{}, qobject_cast<QMdiArea*>(area)) {
  setObjectName(QStringLiteral("FormProjekte"));
  setWindowTitle(T("Projekte"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // Created before the frame, because the frame's module is given the bare pointer.
  dialogs_ = std::make_unique<TVorgangDialogsUI>(dm, this);
  FrameProjekte1 = new TFrameProjekte(dm, this, dialogs_.get());
  l->addWidget(FrameProjekte1);
  Loaded();
}

// The frame's module asks through dialogs_: the frame goes first.
TFormProjekte::~TFormProjekte() { delete FrameProjekte1; }

// Sets the title and starts the first read through Init. The constructor reads no projects itself,
// so a new list window stays empty until this is called.
void TFormProjekte::SetArchiv(bool archiv) {
  setWindowTitle(archiv ? T("Projekte") + QStringLiteral(" ") + T("(Archiv)") : T("Projekte"));
  FrameProjekte1->Init(archiv, true);
}

// ---------------------------------------------------------------- editor

TFormProjektEdit::TFormProjektEdit(TDMMain& dm, QWidget* area, TVorgangDialogs* dialogs)
    : TFrmModalMDI(TAsMDIChild{}, qobject_cast<QMdiArea*>(area)),
      dialogs_(std::make_unique<TVorgangDialogsUI>(dm, this)),
      DM(std::make_unique<TDMProjekte>(dm, dialogs ? dialogs : dialogs_.get())),
      Kontakt(std::make_unique<TDMKontakt>(dm)),
      Ask(StandardAsk(this)),
      dm_(dm) {
  setObjectName(QStringLiteral("FormProjektEdit"));
  auto* l = new QVBoxLayout(this);
  FrameProjektKopf1 = new TFrameProjektKopf(dm, this);
  l->addWidget(FrameProjektKopf1);
  JvPageControl1 = new QTabWidget(this);
  JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
  l->addWidget(JvPageControl1, 1);
  // Adds a tab page with an empty vertical layout. The code below relies on that layout being
  // there when it adds its widgets through page->layout().
  const auto seite = [this](const char* name, const QString& titel) {
    auto* w = new QWidget(JvPageControl1);
    w->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(w);
    JvPageControl1->addTab(w, titel);
    return w;
  };
  // a page with its editor, or the panel saying why there is none
  const auto wahlSeite = [](QWidget* page, QWidget* editor, QLabel* panel, const char* name) {
    auto* stack = new QStackedWidget(page);
    stack->setObjectName(QString::fromLatin1(name));
    panel->setWordWrap(true);
    panel->setAlignment(Qt::AlignCenter);
    stack->addWidget(editor);
    stack->addWidget(panel);
    page->layout()->addWidget(stack);
    return stack;
  };
  TabKunde = seite("TabKunde", T("Kundenadresse"));
  FrameAdressEdit1 = new TFrameAdressEdit(dm, TabKunde);
  FrameAdressEdit1->setObjectName(QStringLiteral("FrameAdressEdit1"));
  // The customer address works in the project's own transaction, as do the contact below and the
  // notes in LoadSeiten. That is what lets a single commit or rollback cover all of them.
  FrameAdressEdit1->SetTransaction(&DM->IBTransaction1);
  PanelKeinKunde = new QLabel(
      T("Für dieses Projekt wurde kein Kunde ausgewählt. Um dem Projekt einen Kunden nachträglich zuzuweisen, müssen "
        "Sie das Projekt schließen und in der Projektliste mit der rechten Maustaste auf das obige Projekt klicken."),
      TabKunde);
  PanelKeinKunde->setObjectName(QStringLiteral("PanelKeinKunde"));
  StackKunde = wahlSeite(TabKunde, FrameAdressEdit1, PanelKeinKunde, "StackKunde");
  TabVertreter = seite("TabVertreter", T("Vertreteradresse"));
  Kontakt->SetTransaction(&DM->IBTransaction1);
  FrameKontaktEdit1 = new TFrameKontaktEdit(TabVertreter, &dm);
  FrameKontaktEdit1->setObjectName(QStringLiteral("FrameKontaktEdit1"));
  FrameKontaktEdit1->SetDataSource(&Kontakt->CDSKontakte, false, true);
  PanelKeinVertreter = new QLabel(
      T("Für dieses Projekt wurde kein Vertreter ausgewählt. Um dem Projekt einen Vertreter nachträglich zuzuweisen, "
        "müssen Sie das Projekt schließen und in der Projektliste mit der rechten Maustaste auf das obige Projekt "
        "klicken."),
      TabVertreter);
  PanelKeinVertreter->setObjectName(QStringLiteral("PanelKeinVertreter"));
  StackVertreter = wahlSeite(TabVertreter, FrameKontaktEdit1, PanelKeinVertreter, "StackVertreter");
  TabVorgaenge = seite("TabVorgaenge", T("Vorgänge"));
  // the document list of the project; its own actions create, open and convert
  auto liste = [&](QWidget* seite, const char* name) {
    auto* f = new TFrameVorgangsliste(dm, seite, dialogs ? dialogs : dialogs_.get());
    f->setObjectName(QString::fromLatin1(name));
    f->A_Close->setVisible(false);
    f->Ask = [this](const QString& text, unsigned buttons) { return Ask(text, buttons); };
    f->Bearbeiten = [this](const std::string& id) {
      if (VorgangBearbeiten)
        VorgangBearbeiten(id);
      else
        BearbeiteVorgang(dm_, id, this);
    };
    seite->layout()->addWidget(f);
    return f;
  };
  FrameVorgangsliste1 = liste(TabVorgaenge, "FrameVorgangsliste1");
  BtnNeuerVorgang = new QPushButton(T("Neuer Vorgang"), TabVorgaenge);
  BtnNeuerVorgang->setObjectName(QStringLiteral("BtnNeuerVorgang"));
  BtnNeuerVorgang->setEnabled(false);
  static_cast<QVBoxLayout*>(TabVorgaenge->layout())->addWidget(BtnNeuerVorgang, 0, Qt::AlignLeft);
  TabNotizen = seite("TabNotizen", T("Notizen"));
  FrameNotizen1 = new TFrameNotizen(dm, TabNotizen);
  FrameNotizen1->setObjectName(QStringLiteral("FrameNotizen1"));
  TabNotizen->layout()->addWidget(FrameNotizen1);
  TabLog = seite("TabLog", T("Protokoll"));
  GridLog = Grid(TabLog, "wwDBGrid1", {T("Aktion"), T("Vorgang"), T("Zeitpunkt"), T("Benutzer")});
  TabLog->layout()->addWidget(GridLog);
  TabBestellwesen = seite("TabBestellwesen", T("Bestellwesen"));
  FrameWarenkorb1 = new TFrameWarenkorb(dm, TabBestellwesen);
  FrameWarenkorb1->setObjectName(QStringLiteral("FrameWarenkorb1"));
  TabBestellwesen->layout()->addWidget(FrameWarenkorb1);
  TabArchiv = seite("TabArchiv", T("Archiv-Vorgänge"));
  FrameVorgangsliste2 = liste(TabArchiv, "FrameVorgangsliste2");
  TabKonditionen = seite("TabKonditionen", T("Projektkonditionen"));
  FrameProjVorgangKondition1 = new TFrameProjVorgangKondition(TabKonditionen);
  FrameProjVorgangKondition1->setObjectName(QStringLiteral("FrameProjVorgangKondition1"));
  TabKonditionen->layout()->addWidget(FrameProjVorgangKondition1);
  // The page is added only if the journal report is registered at this moment; filling the slot
  // later does not add it to an open editor.
  if (SalesOrdersUiSlots().ProjektReJournal) TabReJournal = seite("TabReJournal", T("Rechnungsjournal"));
  // Chosen before the signal is connected, so that PageChanged does not run during construction.
  JvPageControl1->setCurrentWidget(TabVorgaenge);
  connect(JvPageControl1, &QTabWidget::currentChanged, this, &TFormProjektEdit::PageChanged);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnSpeichern = new QPushButton(T("Speichern"), this);
  BtnSpeichern->setObjectName(QStringLiteral("BtnSpeichern"));
  BtnSpeichern->setDefault(true);
  BtnRueckgaengig = new QPushButton(T("Rückgängig"), this);
  BtnRueckgaengig->setObjectName(QStringLiteral("BtnRueckgaengig"));
  BtnSchliessen = new QPushButton(T("Schließen"), this);
  BtnSchliessen->setObjectName(QStringLiteral("BtnSchliessen"));
  for (QPushButton* b : {BtnSpeichern, BtnRueckgaengig, BtnSchliessen}) {
    // Disabled until LoadProjekt runs. It enables undo and close at once, so a window whose load
    // failed can still be left, but save only after everything was read.
    b->setEnabled(false);
    buttons->addWidget(b);
  }
  l->addLayout(buttons);
  connect(BtnSpeichern, &QPushButton::clicked, this, [this] {
    // Enter triggers the default button without moving the focus. Taking the focus here makes the
    // field being edited finish its input before the values are collected.
    BtnSpeichern->setFocus();
    try {
      Save(true, false);
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  connect(BtnRueckgaengig, &QPushButton::clicked, this, [this] {
    try {
      // Undo is a save with save set to false: pending edits are dropped, then the stored row is
      // read and shown again.
      Save(false, false);
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  connect(BtnSchliessen, &QPushButton::clicked, this, [this] { close(); });
  // a document of this project: the creation wizard with the project fixed, then its editor
  connect(BtnNeuerVorgang, &QPushButton::clicked, this, [this] {
    try {
      std::string id;
      if (NeuerVorgang) {
        id = NeuerVorgang(projID_.str());
      } else {
        TFormVorgangAnlegenWizzard w(dm_, this);
        w.Init(projID_.str());
        if (w.exec() != QDialog::Accepted) return;
        id = w.GetVorgangID().str();
      }
      // The lists are read before the editor is called, to show the new document, and once more
      // afterwards. With the NeuerVorgang hook in use the editor call is left out.
      FillVorgaenge();
      FillLog();
      if (!id.empty() && !NeuerVorgang) BearbeiteVorgang(dm_, id, this);
      FillVorgaenge();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  Loaded();
}

TFormProjektEdit::~TFormProjektEdit() {
  // Drops whatever is still unsaved. Exceptions are swallowed so that the deletions below run in
  // any case; their order matters more than a failed rollback.
  try {
    FrameNotizen1->EndEdit(false);
    FrameAdressEdit1->Save(false);
    Kontakt->Save(false);
    DM->Save(false, true);
  } catch (...) {
  }
  // the frames are bound to the modules, which go before the child widgets
  FrameProjVorgangKondition1->ReleaseKondition();
  delete FrameKontaktEdit1;
  delete FrameAdressEdit1;
  delete FrameNotizen1;
  // their modules use the dialogs, which go before the child widgets
  delete FrameVorgangsliste1;
  delete FrameVorgangsliste2;
}

// Both tests look at the stored row, not at the edit buffer, and are false when no project is
// loaded.
bool TFormProjektEdit::HatKunde() const { return DM->Current() && !DM->Current()->KUNDEN_ID.empty(); }
bool TFormProjektEdit::HatVertreter() const { return DM->Current() && !DM->Current()->VERTRETER_ID.empty(); }

// The pages after the head: address and contact copies, notes and conditions in the project's transaction.
void TFormProjektEdit::LoadSeiten() {
  // Needs a current project: both callers check DM->Current() and throw before they get here.
  const TProjekt& p = *DM->Current();
  // The two branches have different widget types, so one is cast to give the conditional a common
  // type.
  StackKunde->setCurrentWidget(HatKunde() ? static_cast<QWidget*>(FrameAdressEdit1) : PanelKeinKunde);
  StackVertreter->setCurrentWidget(HatVertreter() ? static_cast<QWidget*>(FrameKontaktEdit1) : PanelKeinVertreter);
  if (HatKunde()) FrameAdressEdit1->LoadAdresse(p.KUNDEN_ID.str());
  // Opened even with an empty representative id, unlike the address above, which is loaded only
  // for a project with a customer.
  Kontakt->OpenKontakte(p.VERTRETER_ID.str(), "", projID_.str(), "");
  FrameNotizen1->Init(projID_.str(), "", &DM->IBTransaction1);
  FrameWarenkorb1->SetProjekt(projID_.str());
  FrameProjVorgangKondition1->SetKondition(&DM->Kondition());
  // Set last: if the first load throws on the way, the flag stays false, and PageChanged and Save
  // leave the half-filled pages alone.
  seitenGeladen_ = true;
}

void TFormProjektEdit::PageChanged(int index) {
  // Page changes during loading are ignored, as the pages have nothing to save or refresh yet.
  if (!seitenGeladen_ || !DM->Current()) return;
  QWidget* page = JvPageControl1->widget(index);
  try {
    if (page == TabVorgaenge) {
      if ((HatKunde() && FrameAdressEdit1->HasChanges()) || (HatVertreter() && Kontakt->IsModified()))
        Save(Ask(T("Möchten Sie die Änderung speichern?"), mbYes | mbNo) == mrYes, false);
    } else if (page == TabKonditionen) {
      DM->Kondition().Refresh();
    } else if (page && page == TabReJournal && SalesOrdersUiSlots().ProjektReJournal) {
      SalesOrdersUiSlots().ProjektReJournal(TabReJournal, dm_, projID_.str());
    }
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

// Loads a project into the freshly built window and returns false after showing the error itself,
// so callers need no try block. The row is opened, put into edit state, shown in the head and then
// spread over the pages.
bool TFormProjektEdit::LoadProjekt(const std::string& projID) {
  // Set before the first read, since the document lists, the log and the pages all ask for their
  // data by this id.
  projID_ = TUID(projID);
  setWindowTitle(T("Projekte") + QStringLiteral(" - ") + (projID.empty() ? T("neu") : T("bearbeiten")));
  BtnRueckgaengig->setEnabled(true);
  BtnSchliessen->setEnabled(true);
  try {
    if (projID.empty()) throw std::runtime_error(_("Projektnummer nicht initialisiert! Kann Projekt nicht bearbeiten."));
    DM->Open("", projID, {}, dm_.Lookups().GetFormularID("TFrameProjektEdit"));
    if (!DM->Current()) throw std::runtime_error(_("Das Projekt gibt es nicht mehr."));
    DM->Edit();
    ShowKopf();
    FrameProjektKopf1->LockFields(true);
    FrameVorgangsliste1->Init(projID, 2, "");
    FrameVorgangsliste2->Init(projID, 1, "");
    // Forgets the rows seen before, so that a project with documents gets its lists refreshed on
    // loading even if the rows match the earlier ones.
    standVorgaenge_.clear();
    standArchiv_.clear();
    FillVorgaenge();
    FillLog();
    LoadSeiten();
    // An archived project is loaded in full and locked afterwards. The lock on the fields is
    // backed by Save, which stores nothing unless ARCHIV is "N".
    if (DM->Current()->ARCHIV == "J") {
      FrameProjektKopf1->LockFields(false);
      FrameKontaktEdit1->SetReadOnly();
      FrameProjVorgangKondition1->SetNurLesen(true);
      Ask(T("Das aktuelle Projekt ist ein Archivprojekt. Alle Änderungen am Projekt werden nicht gespeichert!"), mbOK);
    }
  } catch (const std::exception& e) {
    Ask(T("Fehler beim Holen der Daten!") + QStringLiteral("\r") + QString::fromUtf8(e.what()), mbOK);
    return false;
  }
  setToolTip(T("Projekt - ") + FrameProjektKopf1->EditProjektnummer->text());
  // Reached only after a complete load. closeEvent reads the enabled state as the sign that there
  // may be something to save.
  BtnSpeichern->setEnabled(true);
  BtnNeuerVorgang->setEnabled(DM->Current()->ARCHIV == "N");
  return true;
}

// Each list has its own remembered state, so a change among the open documents does not rebuild
// the archive list.
void TFormProjektEdit::FillVorgaenge() {
  FillVorgaenge(FrameVorgangsliste1, false, standVorgaenge_);
  FillVorgaenge(FrameVorgangsliste2, true, standArchiv_);
}

void TFormProjektEdit::FillVorgaenge(TFrameVorgangsliste* liste, bool archiv, QString& stand) {
  QString jetzt;
  // Joins the rows into one text to compare with the last one. The two control characters mark the
  // end of a field and of a row: without them the fields "1","AB" and "1A","B" would both read
  // "1AB" and a change could go unnoticed.
  for (const auto& row : ProjektVorgaenge(dm_, projID_.str(), archiv)) {
    for (const std::string& feld : row) jetzt += Q(feld) + QChar(0x1f);
    jetzt += QChar(0x1e);
  }
  // The lists are read again whenever the window becomes active, and a click
  // into one activates the window: a rebuilt list would swallow the double
  // click that opens a document, so an unchanged list stays as it is.
  if (jetzt == stand) return;
  stand = jetzt;
  liste->ApplyFilter();
}

void TFormProjektEdit::FillLog() {
  // The log is rebuilt from nothing each time; unlike the document lists it has no double click
  // that a rebuild could swallow.
  GridLog->setRowCount(0);
  for (const TProjektLogZeile& z : ProjektLog(dm_, projID_.str())) {
    const int r = GridLog->rowCount();
    GridLog->insertRow(r);
    GridLog->setItem(r, 0, new QTableWidgetItem(Q(z.Aktion)));
    // Long document texts are cut after 132 characters.
    GridLog->setItem(r, 1, new QTableWidgetItem(Q(z.Vorgang).left(132)));
    int h = 0, m = 0, sec = 0, ms = 0;
    z.Zeitpunkt.DecodeTime(h, m, sec, ms);
    // Seconds are dropped, not rounded: 9:05:59 shows as 09:05.
    GridLog->setItem(r, 2, new QTableWidgetItem(Q(z.Zeitpunkt.FormatDate()) + QString::asprintf(" %02d:%02d", h, m)));
    GridLog->setItem(r, 3, new QTableWidgetItem(Q(z.Benutzer)));
  }
}

// The head against what it showed when loaded or last saved (the rich text
// does not come back byte for byte), the edit buffer's links against the
// stored row: an opened project is in edit state without being changed.
bool TFormProjektEdit::IsModified() {
  if (!DM->Current()) return false;
  // Works on a copy of the stored row, so asking for changes does not alter the edit buffer. Store
  // then overwrites its head fields with what is on the screen.
  TProjekt p = *DM->Current();
  FrameProjektKopf1->Store(p);
  const TProjekt& c = *DM->Current();
  bool verknuepft = false;
  // The edit buffer is looked at only while the module is not just browsing; otherwise the links
  // count as unchanged.
  if (DM->State() != TProjektState::Browse) {
    const TProjekt& e = DM->EditBuffer();
    verknuepft = e.KUNDEN_ID != c.KUNDEN_ID || e.VERTRETER_ID != c.VERTRETER_ID || e.BEARBEITER_ID != c.BEARBEITER_ID;
  }
  // The project number is left out of the comparison because its field is locked in the editor.
  return verknuepft || DM->Kondition().IsModified() || p.MATCHCODE != gezeigt_.MATCHCODE ||
         p.TITEL != gezeigt_.TITEL || p.BESCHREIBUNG != gezeigt_.BESCHREIBUNG ||
         (HatKunde() && FrameAdressEdit1->HasChanges()) || (HatVertreter() && Kontakt->IsModified());
}

// Reads the fields back right after showing them, so both sides of the later comparison went
// through Store. A matchcode stored as "abc" gives "ABC" both times and does not count as a
// change.
void TFormProjektEdit::ShowKopf() {
  FrameProjektKopf1->Show(DM->Current());
  gezeigt_ = {};
  FrameProjektKopf1->Store(gezeigt_);
}

// Address copy, representative copy, notes and conditions first, then the
// project, which commits them all at once.
bool TFormProjektEdit::Save(bool save, bool hardCommit) {
  // Storing needs the request, a loaded row and ARCHIV "N". Anything else, a save request for an
  // archived project included, ends in the branch that discards.
  if (save && DM->Current() && DM->Current()->ARCHIV == "N") {
    // The head goes into the edit buffer first, so the check of the required fields sees what is
    // on the screen.
    FrameProjektKopf1->Store(DM->EditBuffer());
    DM->CheckPflichtfelder();
    if (seitenGeladen_) {
      if (HatKunde()) {
        // A refused address stops here, before the project is saved: nothing has been committed
        // and the fields keep their contents.
        if (!FrameAdressEdit1->Save(true)) return false;
      } else {
        FrameAdressEdit1->Save(false);
      }
      // an unchanged representative copy is not checked again
      if (HatVertreter() && Kontakt->IsModified()) {
        try {
          FrameKontaktEdit1->CheckRequiredFields();
        } catch (...) {
          // Brings the representative's page to the front so the user sees the field in question;
          // the exception goes on to the caller, which shows the message.
          JvPageControl1->setCurrentWidget(TabVertreter);
          throw;
        }
        Kontakt->Save(true);
      } else {
        Kontakt->Save(false);
      }
      // Notes and conditions still being typed are posted now, because the project's save below
      // closes the set.
      FrameNotizen1->EndEdit(true);
      FrameProjVorgangKondition1->PostPending();
    }
    DM->Save(true, hardCommit);
  } else {
    if (seitenGeladen_) {
      FrameAdressEdit1->Save(false);
      Kontakt->Save(false);
      FrameNotizen1->EndEdit(false);
    }
    DM->Save(false, hardCommit);
  }
  // After a hard commit the window is about to close and needs no data. Otherwise the row is read
  // again and put back into edit state, with the pages reloaded to match.
  if (!hardCommit && DM->Current()) {
    // stays open and editable: the stored row again
    DM->Reopen(projID_.str());
    // The row can be gone by now, for instance deleted at another workplace; editing could not go
    // on without it.
    if (!DM->Current()) throw std::runtime_error(_("Das Projekt gibt es nicht mehr."));
    DM->Edit();
    ShowKopf();
    FillLog();
    if (seitenGeladen_) LoadSeiten();
  }
  return true;
}

bool TFormProjektEdit::event(QEvent* e) {
  // Coming back to the window may follow work in a document's own editor, so lists and log are
  // refreshed. Errors are swallowed here, as a message box would itself change the active window.
  // The event still goes on to the base class.
  if (e->type() == QEvent::WindowActivate && seitenGeladen_) {
    try {
      FillVorgaenge();
      FillLog();
    } catch (...) {
    }
  }
  return TFrmModalMDI::event(e);
}

void TFormProjektEdit::closeEvent(QCloseEvent* event) {
  try {
    // The question is asked only for a fully loaded, changed project with ARCHIV "N". Yes stores
    // and No discards, both with a hard commit, so no row is read again for a window that is
    // closing.
    if (BtnSpeichern->isEnabled() && IsModified() && DM->Current() && DM->Current()->ARCHIV == "N") {
      Save(Ask(T("Möchten Sie die Änderung speichern?"), mbYes | mbNo) == mrYes, true);
    } else {
      // Ends the edit state that LoadProjekt started, even though there is nothing to store.
      DM->Save(false, true);
    }
  } catch (const std::exception& e) {
    ShowException(e, this);
    // An exception keeps the window open, with the user's input still in it, and the base class
    // never sees the event.
    event->ignore();
    return;
  }
  TFrmModalMDI::closeEvent(event);
}

// ---------------------------------------------------------------- creation wizard

TFormProjektAnlegenWizzard::TFormProjektAnlegenWizzard(TDMMain& dm, QWidget* owner, TVorgangDialogs* dialogs)
    : TFormWizzard(owner), DM(std::make_unique<TDMProjekte>(dm, dialogs)), dm_(dm) {
  setObjectName(QStringLiteral("FormProjektAnlegenWizzard"));
  setWindowTitle(T("neues Projekt anlegen"));
  setModal(true);
  QWidget* area = StepArea();
  Panel1 = WizardPage(area, "Panel1",
                T("Dieser Assistent wird Ihnen bei der Anlage eines neuen Projektes helfen. Folgen Sie einfach den "
                  "Anweisungen auf dem Bildschirm. Klicken Sie auf \"Weiter\" um mit der Anlage eines neuen "
                  "Projektes zu beginnen."));
  static_cast<QVBoxLayout*>(Panel1->layout())->addStretch();
  Panel2 = WizardPage(area, "Panel2", {});
  FrameProjektKopf1 = new TFrameProjektKopf(dm, Panel2);
  Panel2->layout()->addWidget(FrameProjektKopf1);
  Panel3 = WizardPage(area, "Panel3", T("Wählen Sie hier die Adresse des Kunden. Für wen wird das Projekt erstellt."));
  FrameAdressSuche1 = new TFrameAdressSuche(dm, Panel3);
  FrameAdressSuche1->setObjectName(QStringLiteral("FrameAdressSuche1"));
  Panel3->layout()->addWidget(FrameAdressSuche1);
  LabelAnschrift = new QLabel(Panel3);
  LabelAnschrift->setObjectName(QStringLiteral("LabelAnschrift"));
  LabelAnschrift->setFixedSize(408, 290);
  LabelAnschrift->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  Panel3->layout()->addWidget(LabelAnschrift);
  Panel4 = WizardPage(area, "Panel4",
                T("Wählen Sie hier die Adresse des Vertreters. Wer ist für dieses Projekt/Kunden verantwortlich. Die "
                  "Vertreteradresse kann auch leer bleiben."));
  FrameKontaktSuche1 = new TFrameKontaktSuche(dm, Panel4);
  FrameKontaktSuche1->setObjectName(QStringLiteral("FrameKontaktSuche1"));
  Panel4->layout()->addWidget(FrameKontaktSuche1);
  LabelKontakt = new QLabel(Panel4);
  LabelKontakt->setObjectName(QStringLiteral("LabelKontakt"));
  Panel4->layout()->addWidget(LabelKontakt);
  static_cast<QVBoxLayout*>(Panel4->layout())->addStretch();
  Panel5 = WizardPage(area, "Panel5", T("Um das Projekt zu erstellen klicken Sie auf \"weiter\"."));
  static_cast<QVBoxLayout*>(Panel5->layout())->addStretch();
  // This order gives the step numbers: the head page is step 2 in LeavingStep and StepShown.
  // InitSteps lists its five titles in the same order, so a new page has to be added in both
  // places.
  SetPages({Panel1, Panel2, Panel3, Panel4, Panel5});

  FrameAdressSuche1->Reset();
  FrameAdressSuche1->SetAdrTypen(4);
  FrameKontaktSuche1->FillKontakte();
  DM->Open("", "", {}, dm.Lookups().GetFormularID("TFormProjektAnlegenWizzard"));
  // Creates the new row right away. KundeGewaehlt and KontaktGewaehlt write into its edit buffer,
  // so their signals are connected only further down, after this call.
  DM->Append();
  FrameProjektKopf1->Show(DM->Current());
  FrameProjektKopf1->LockFields(true);
  // LockFields has just disabled the number, which a new project still needs to be given.
  FrameProjektKopf1->EditProjektnummer->setEnabled(true);
  connect(FrameAdressSuche1, &TFrameAdressSuche::AdresseChanged, this, [this] { KundeGewaehlt(); });
  FrameKontaktSuche1->OnKontaktChange = [this] { KontaktGewaehlt(); };
  resize(900, 560);
  FormCreate();
  ApplyStandardLook(this);
  ShowStep();
}

TFormProjektAnlegenWizzard::~TFormProjektAnlegenWizzard() {
  // The contact frame is a child widget and outlives this destructor's body; its callback would
  // otherwise still point to the wizard.
  FrameKontaktSuche1->OnKontaktChange = nullptr;
  try {
    DM->Save(false, true);  // drops an unsaved new row
    DM->Close();
  } catch (...) {
  }
}

void TFormProjektAnlegenWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps(
      {T("Projekt anlegen"), T("Projektkopf"), T("Kundenadresse"), T("Vertreteradresse"), T("Fertigstellen")});
}

// After finishing, this is the id of the stored project; before that, the id of the appended row,
// which does not yet mean that anything was saved.
TUID TFormProjektAnlegenWizzard::GetProjID() const {
  return stored_.empty() ? DM->GetProjID() : stored_;
}

void TFormProjektAnlegenWizzard::KundeGewaehlt() {
  // An emptied search text counts as no customer, whatever address the frame may still hold; the
  // id in the buffer and the label are then cleared together.
  const bool leer = FrameAdressSuche1->wwDBLookupCombo1->currentText().isEmpty();
  const std::string adr = leer ? std::string() : FrameAdressSuche1->GetAdrID().str();
  DM->EditBuffer().KUNDEN_ID = TUID(adr);
  LabelAnschrift->setText(AnschriftenText(dm_, adr));
}

void TFormProjektAnlegenWizzard::KontaktGewaehlt() {
  // Trimming turns an id of blanks into an empty one, so the project is left without a
  // representative, which the step allows.
  const std::string id = blanks::Trim(FrameKontaktSuche1->GetKontaktID().str());
  DM->EditBuffer().VERTRETER_ID = TUID(id);
  LabelKontakt->setText(Q(KontaktText(dm_, id)));
}

void TFormProjektAnlegenWizzard::LeavingStep(int step, bool forward) {
  // Going back is always possible, even with a missing project number; checks and storing belong
  // to the way forward.
  if (!forward) return;
  if (step == 2) {
    FrameProjektKopf1->Store(DM->EditBuffer());
    // Called without its own warning, because the exception already carries the message and the
    // user would otherwise be told twice.
    if (!FrameProjektKopf1->CheckProjektnummer(false))
      throw std::runtime_error(_("Projektnummer muss einen Wert haben."));
    DM->CheckPflichtfelder();
  }
  if (FrameWizzardSteps1->IsLastStep()) {
    FrameProjektKopf1->Store(DM->EditBuffer());
    // The id is taken before saving, but stored_ is set only after Save returns. If Save throws,
    // GetProjID keeps answering from the module.
    const TUID id = DM->GetProjID();
    DM->Save(true, true);  // copies the chosen master address and contact into the project
    stored_ = id;
  }
}

void TFormProjektAnlegenWizzard::StepShown(int step) {
  if (step == 2) FrameProjektKopf1->wwDBComboBoxMatchcode->setFocus();
}

// ---------------------------------------------------------------- registration

void RegisterProjektWindows() {
  // Registers the same window twice, for open and for archived projects. The flag is captured by
  // value, as the loop variable is gone when a view is opened.
  for (const bool archiv : {false, true}) {
    SalesCoreUiSlots().Views[archiv ? "A_ArchivProjekte" : "A_Projekte"] = [archiv](TForm1Sales& main) -> TSalesView {
      // The main module is looked up when the view is opened, not at registration; without it an
      // empty view is returned.
      if (!DMMain) return {};
      auto* form = new TFormProjekte(*DMMain, main.MDIArea);
      form->SetArchiv(archiv);
      // The menu bar was hidden by the frame and is handed over with the form, for the main window
      // to merge.
      return {form, form->FrameProjekte1->MainMenu1};
    };
  }
}

}  // namespace kelmoria

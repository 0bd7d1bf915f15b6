/*
 * Shows sales documents as a paged table with filters and lets the user create, edit, convert,
 * archive, print, import and export them. Filter fields feed ApplyFilter, which builds the SQL and
 * reopens the list in the data module DM; Neu then resets the table model and selects a row. DM's
 * current record and the grid's row have to name the same document, because the actions work on
 * DM's record. UpdateActions derives from that record what is enabled. Init must run before a
 * filter takes effect. Further dialogs cover expert conditions and runs over several documents.
 */
#include "UnitVorgangListe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include "UnitOrdersUiHelpers.h"
#include "QtText.h"
#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "SalesExchangeSlots.h"
#include "SalesMasterdataSlots.h"
#include "SharedSlots.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdressSuche.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitAdressauswahl.h"
#include "UnitFormHerstABVorgang.h"
#include "SalesOrdersUiSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangDialogs.h"
#include "UnitVorgangEdit.h"
#include "UnitVorgangWandelnWizzard.h"

namespace kelmoria {

namespace {

// Carriage returns become line feeds, so a field holding several lines breaks inside its grid
// cell.
QString Zelle(const std::string& s) {
  QString t = Q(s);
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// Splits lookup entries of the form name, tab, number: "X\t7" gives {7, "X"}. An entry without a
// tab is skipped; one whose part after the tab does not start with a number makes std::stoi throw.
std::vector<std::pair<int, QString>> Arten(TDMMain& dm) {
  std::vector<std::pair<int, QString>> arten;
  for (const auto& e : dm.Lookups().Vorgangsarten()) {
    const auto tab = e.find('\t');
    if (tab == std::string::npos) continue;
    arten.emplace_back(std::stoi(e.substr(tab + 1)), Q(e.substr(0, tab)));
  }
  return arten;
}

// A kind missing from the lookup is shown as its bare number, so the cell never stays empty for
// it.
QString ArtName(const std::vector<std::pair<int, QString>>& arten, int art) {
  for (const auto& [id, name] : arten)
    if (id == art) return name;
  return QString::number(art);
}

}  // namespace

// ---------------------------------------------------------------- enabling

TListeFreigabe ListeFreigabe(const TVorgangKopf* k, bool backupListe, bool eigeneAdresse, bool keinNeu) {
  // Flags not assigned below keep the defaults of TListeFreigabe. The order matters: the offer
  // rule comes first, the state of the document may then take rights away, and New and Import are
  // settled last.
  TListeFreigabe f;
  // Switches off the group of rights that is lost together: with no document, in a list of backup
  // copies and for an archived document.
  auto gruppeAus = [&] {
    f.Export = f.Copy = f.ChangeKunde = f.Vortext = f.Bearbeiter = f.AlleArchivieren = f.AlleWandeln = false;
  };
  // Backup, export and copy start out allowed for an offer alone. A backup list or an archived
  // offer loses them again further down.
  const bool angebot = k && k->VORGANGSART == vaAngebot;
  f.Backup = f.Export = f.Copy = angebot;
  if (!k) {
    f.Delete = f.Edit = f.Change = f.Backup = f.Archiv = f.Versionen = f.Erinnerung = f.Print = f.HerstABs =
        f.KundeAusProjekt = false;
    gruppeAus();
  } else if (k->ARCHIV != "J") {
    // Inside a backup list the copies can't be converted, archived or backed up again. This test
    // comes before the address test, so eigeneAdresse makes no difference there.
    if (backupListe) {
      f.New = f.Change = f.Backup = f.Archiv = f.Versionen = f.KundeAusProjekt = false;
      gruppeAus();
    } else if (eigeneAdresse) {
      f.Change = false;
    }
  } else {
    // An archived document keeps few rights. For an archived invoice Delete and Change are both
    // true; for an archived credit note Delete is true and Change false; for other archived kinds
    // both are false.
    f.Delete = k->VORGANGSART == vaRechnung || k->VORGANGSART == vaGutschrift;
    f.Change = k->VORGANGSART == vaRechnung;
    f.New = f.Backup = f.Archiv = f.KundeAusProjekt = false;
    gruppeAus();
  }
  // Comes after the cases so that it overrules them. Import creates a document too, so it copies
  // New and has to be set after this line: with keinNeu both end up false.
  if (keinNeu) f.New = false;
  f.Import = f.New;
  return f;
}

// ---------------------------------------------------------------- customer change

bool KundenadresseAendern(TDMMain& dm, const std::function<int(const QString&, unsigned)>& ask,
                          const std::function<bool()>& aendern) {
  // Runs the change inside the main module's transaction and leaves it open while the user is
  // asked. The callback must work on this same transaction, otherwise the rollback would not undo
  // its changes. The result is true after a commit and false in all other cases, so callers reread
  // their list on true.
  db::TTransaction& t = dm.IBTransaction1;
  TDMMain::StartTransaction(&t);
  try {
    if (!aendern()) {
      // The callback may have ended the transaction itself, so it is rolled back only while still
      // active.
      if (t.Active()) t.Rollback();
      return false;
    }
    if (ask(T("Kundenadresse erfolgreich geändert. Möchten Sie die Änderung speichern?"), mbYes | mbNo) == mrYes) {
      // The commit lies inside the try block, so a commit that throws also ends in the rollback
      // and message below.
      t.Commit();
      return true;
    }
    t.Rollback();
  } catch (const std::exception& e) {
    // The rollback comes before the message, so the transaction is not held open while the user
    // reads it.
    if (t.Active()) t.Rollback();
    ask(T("Fehler beim Ändern der Kundenadresse.") + QLatin1Char('\n') + QString::fromUtf8(e.what()), mbOK);
  }
  return false;
}

// ---------------------------------------------------------------- appointment

bool TDesktopTerminSink::Uebergeben(const TTermin& t) {
  // Hands the appointment over as a calendar file opened with the desktop's default program. The
  // random UUID in the name keeps two reminders from overwriting each other. False means that the
  // file could not be opened or fully written, or that the desktop did not take it.
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  const QString name = QDir(dir).filePath(QStringLiteral("kelmoria-termin-%1.ics")
                                              .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const std::string ics =
      ICalendar(t, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@kelmoria", TDateTime::Now());
  if (f.write(ics.data(), qint64(ics.size())) != qint64(ics.size())) return false;
  // Closing flushes the buffered bytes. Without it the calendar program could open a file that is
  // still incomplete.
  f.close();
  // The file stays in the temp folder, because the other program may read it after this call has
  // returned.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

// ---------------------------------------------------------------- model

const char* const TVorgangListeModel::Spalten[] = {"VORGANGSART",  "VORGNR_MATCHCODE", "TITEL_BESCHREIBUNG",
                                                   "KUNDE",        "KUNDE1",           "DATUM_ANZEIGE",
                                                   "VORGANGSSTATUS"};

// The names of the document kinds are read once here; a later change in the lookup does not reach
// this model.
TVorgangListeModel::TVorgangListeModel(TDMMain& dm, TDMVorgang& v, QObject* parent)
    : QAbstractTableModel(parent), v_(v), arten_(Arten(dm)) {}

// shown_ is the number of rows the view has been told about, while the module's list may already
// be longer or shorter. The smaller number counts, so no row beyond the list is offered before the
// next reset. A valid parent gives 0 because a table has no child rows.
int TVorgangListeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::min(shown_, int(v_.Liste().size()));
}
int TVorgangListeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

// The tooltip returns the same text as the cell, so text cut off by the row height or column width
// can still be read. The cases follow the column order of Spalten and of the headings; moving a
// column means changing all three.
QVariant TVorgangListeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const auto& k = v_.Liste()[std::size_t(index.row())];
  switch (index.column()) {
    case 0:
      return ArtName(arten_, k.VORGANGSART);
    case 1:
      return Zelle(k.VORGNR_MATCHCODE);
    case 2:
      return Zelle(k.TITEL_BESCHREIBUNG);
    case 3:
      return Zelle(k.KUNDE);
    case 4:
      return Zelle(k.KUNDE1);
    case 5:
      return Zelle(k.DATUM_ANZEIGE);
    case 6: {
      // The status indexes this table, and 2 and 4 share one text. A value outside 0 to 4, say 7,
      // falls back to entry 0, "unbekannt".
      static const char* status[] = {"unbekannt", "neu", "gewandelt", "gedruckt", "gewandelt"};
      const int s = k.VORGANGSSTATUS;
      return T(s >= 0 && s <= 4 ? status[s] : status[0]);
    }
  }
  return {};
}

// The line breaks in the headings mirror the cells, which stack two values such as number and
// matchcode.
QVariant TVorgangListeModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* titel[] = {"Vorgangsart",     "Vorgangsnummer\nMatchcode", "Titel\nBeschreibung",
                                "Kundennummer\nMatchcode", "Kundenanschrift", "Vorgangsdatum\nLiefertermin",
                                "Vorgangs-\nstatus"};
  return section >= 0 && section < 7 ? T(titel[section]) : QVariant();
}

// The view asks this while scrolling; as long as the module has unread rows it goes on to call
// fetchMore.
bool TVorgangListeModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !v_.AlleGeladen();
}

void TVorgangListeModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  // The module loads first and the view is told afterwards. That works because rowCount is capped
  // by shown_ and so still reports the old number until beginInsertRows.
  v_.MehrLaden();
  const int jetzt = int(v_.Liste().size());
  if (jetzt > shown_) {
    // The last index is inclusive: with 200 rows shown and 400 loaded, rows 200 to 399 are
    // inserted. If nothing was added, no signal is sent.
    beginInsertRows({}, shown_, jetzt - 1);
    shown_ = jetzt;
    endInsertRows();
  }
}

// Used after the list's content was replaced. A reset clears the view's selection and current row,
// so the frame's Neu has to select a row again afterwards.
void TVorgangListeModel::Neu() {
  beginResetModel();
  shown_ = int(v_.Liste().size());
  endResetModel();
}

// ---------------------------------------------------------------- frame

TFrameVorgangsliste::TFrameVorgangsliste(TDMMain& dm, QWidget* parent, TVorgangDialogs* dialogs)
    : QWidget(parent), Ask(StandardAsk(this)), dm_(dm) {
  // The filter fields get their signal connections after they are created and filled, so building
  // the form starts no query. The last step sets the actions for a list that has no document yet.
  setObjectName(QStringLiteral("FrameVorgangsliste"));
  // Without dialogs from the caller the frame creates its own set and keeps it in ownDialogs_. A
  // set passed in stays the caller's property.
  if (!dialogs) {
    ownDialogs_ = std::make_unique<TVorgangDialogsUI>(dm, this);
    dialogs = ownDialogs_.get();
  }
  DM = std::make_unique<TDMVorgang>(dm, dialogs);
  DM->SeitenGroesse = 200;  // the first screen at once, more while scrolling
  Ops = std::make_unique<TVorgangOperationen>(dm, *DM);
  RunDialog = [](QDialog& d) { return d.exec(); };
  // The editor and the conversion wizard are reached through these function objects, so replacing
  // one changes the behaviour of all the handlers that use it.
  Bearbeiten = [this](const std::string& id) { BearbeiteVorgang(dm_, id, this); };
  Wandeln = [this](const std::string& id) { return WandelnMitWizzard(dm_, id, this); };

  auto* l = new QVBoxLayout(this);
  JvMainMenu1 = new QMenuBar(this);
  JvMainMenu1->setObjectName(QStringLiteral("JvMainMenu1"));
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  l->addWidget(ToolBar1);

  // Has to come before the signal connections are used, since the double-click and the context
  // menu work with A_Edit and PopupMenu1, which are created in there.
  BuildActions();

  auto* filter = new QGroupBox(T("Filter "), this);
  auto* fl = new QGridLayout(filter);
  ComboVorgangsart = new QComboBox(filter);
  ComboVorgangsart->setObjectName(QStringLiteral("ComboVorgangsart"));
  // The blank first entry carries 0, the value the history menu goes back to when it clears the
  // choice of kind.
  ComboVorgangsart->addItem(QString(), 0);
  for (const auto& [id, name] : Arten(dm)) ComboVorgangsart->addItem(name, id);
  Edit1 = new QLineEdit(filter);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(filter);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit3 = new QLineEdit(filter);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  FrameAdressSuche1 = new TFrameAdressSuche(dm, filter);
  FrameAdressSuche1->setObjectName(QStringLiteral("FrameAdressSuche1"));
  ComboBoxZeitraum = new QComboBox(filter);
  ComboBoxZeitraum->setObjectName(QStringLiteral("ComboBoxZeitraum"));
  // The order of these texts must match the values of TZeitraum, because ApplyFilter casts the
  // combo's index to that type.
  for (const char* z : {"Alle", "älter als 1 Woche", "älter als 2 Wochen", "älter als 1 Monat",
                        "innerhalb der letzten 14 Tage"})
    ComboBoxZeitraum->addItem(T(z));
  EditFilterArtikelnummerMatchcodeKurztext = new QLineEdit(filter);
  EditFilterArtikelnummerMatchcodeKurztext->setObjectName(QStringLiteral("EditFilterArtikelnummerMatchcodeKurztext"));
  EditFilterArtikelnummerMatchcodeKurztext->setToolTip(
      T("Innerhalb der Vorgänge nach Artikelnummer, Matchcode oder Kurztext eines Artikels suchen."));
  EditHerstAB = new QLineEdit(filter);
  EditHerstAB->setObjectName(QStringLiteral("EditHerstAB"));
  BtnExpert = new QPushButton(T("Exp"), filter);
  BtnExpert->setObjectName(QStringLiteral("BtnExpert"));
  BtnExpert->setToolTip(T("Expertensuche"));
  const std::pair<const char*, QWidget*> felder[] = {
      {"Vorgangsart:", ComboVorgangsart}, {"Vorgangsnummer:", Edit1},
      {"Matchcode:", Edit2},              {"Titel:", Edit3},
      {"Kundenanschrift:", FrameAdressSuche1}, {"Zeitraum:", ComboBoxZeitraum},
      {"Artikel:", EditFilterArtikelnummerMatchcodeKurztext}, {"Hersteller AB:", EditHerstAB}};
  int i = 0;
  for (const auto& [titel, w] : felder) {
    // Four label and field pairs go in each row, taking two grid columns per pair. For i = 5 the
    // label lands in row 1, column 2 and the field in column 3.
    fl->addWidget(new QLabel(T(titel), filter), i / 4, (i % 4) * 2);
    fl->addWidget(w, i / 4, (i % 4) * 2 + 1);
    ++i;
  }
  // Columns 0 to 7 belong to the four pairs, so the button stands to the right of the first row.
  fl->addWidget(BtnExpert, 0, 8);
  l->addWidget(filter);

  wwDBGrid1 = new QTableView(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  Model = new TVorgangListeModel(dm, *DM, this);
  wwDBGrid1->setModel(Model);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->verticalHeader()->hide();
  // Rows are four text lines high because several columns hold values with line breaks.
  wwDBGrid1->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() * 4);
  wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
  wwDBGrid1->setWordWrap(true);
  const int breiten[] = {15, 30, 50, 30, 50, 20, 10};
  // The factors are multiplied by 7 to give pixels: column 0 gets 15 * 7 = 105. The last column
  // stretches over what remains, whatever its own number says.
  for (int c = 0; c < 7; ++c) wwDBGrid1->setColumnWidth(c, breiten[c] * 7);
  l->addWidget(wwDBGrid1, 1);

  for (QLineEdit* e : {Edit1, Edit3, EditFilterArtikelnummerMatchcodeKurztext, EditHerstAB})
    connect(e, &QLineEdit::textChanged, this, [this] { Guarded([this] { ApplyFilter(); }); });
  // The matchcode is forced to upper case. setText fires textChanged again, and that nested call,
  // whose text is already upper case, runs the filter; the outer call therefore returns without
  // filtering a second time. For "ab" the query runs once, with "AB".
  connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t != t.toUpper()) {
      const int c = Edit2->cursorPosition();
      Edit2->setText(t.toUpper());
      // setText moves the cursor to the end, which would disturb typing in the middle of the text.
      Edit2->setCursorPosition(c);
      return;
    }
    Guarded([this] { ApplyFilter(); });
  });
  connect(FrameAdressSuche1->wwDBLookupCombo1, &QComboBox::currentTextChanged, this,
          [this] { Guarded([this] { ApplyFilter(); }); });
  for (QComboBox* c : {ComboVorgangsart, ComboBoxZeitraum})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ApplyFilter(); }); });
  connect(BtnExpert, &QPushButton::clicked, this, [this] {
    TFormVorgangSuchen d(Expert, this);
    // Cancelling leaves the previous expert conditions in force. Accepting with all fields empty
    // clears them.
    if (RunDialog(d) != QDialog::Accepted) return;
    Expert = d.Bedingungen();
    QFont f = BtnExpert->font();
    // Bold lettering is the sign in the frame that expert conditions are narrowing the list.
    f.setBold(!Expert.empty());
    BtnExpert->setFont(f);
    Guarded([this] { ApplyFilter(); });
  });

  // setModel creates the selection model, so this connection must come after it; setting another
  // model later would lose the connection.
  connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& cur) {
            // While Neu refills the table, the reset and selectRow change the current row too. Neu
            // moves the module itself, so those events are ignored here.
            if (filling_ || !cur.isValid()) return;
            const auto& liste = DM->Liste();
            // Moves the module's record to the clicked row, because the actions read the document
            // from DM and not from the grid.
            if (std::size_t(cur.row()) < liste.size()) DM->Locate(liste[std::size_t(cur.row())].ID.str());
            UpdateActions();
          });
  connect(wwDBGrid1, &QTableView::doubleClicked, this, [this] {
    // A double-click obeys the same enabling rules as the menu entry.
    if (A_Edit->isEnabled()) A_Edit->trigger();
  });
  wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area such as the table, the position is relative to the viewport, not to the
  // widget with its header. Mapping it from the widget would open the menu in the wrong place.
  connect(wwDBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(wwDBGrid1->viewport()->mapToGlobal(p)); });
  wwDBGrid1->horizontalHeader()->setSectionsClickable(true);
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (c < 0 || c > 6) return;
    const char* feld = c == 5 ? "DATUM_ANZEIGE" : TVorgangListeModel::Spalten[c];
    // Columns the sort order does not know are ignored. A known one is selected and the list is
    // queried again, since sorting the loaded pages would leave out rows not yet read.
    if (!DM->OrderBy().HasColumn(feld)) return;
    DM->OrderBy().Select(feld);
    Guarded([this] { ApplyFilter(); });
  });

  UpdateActions();
}

void TFrameVorgangsliste::BuildActions() {
  // Builds an enabling test from a pointer to a flag. The test reads freigabe_ when it is called,
  // so it follows the value last set by UpdateActions. All tests in this method include !auswahl_,
  // which turns off the complete set in selection mode.
  const auto gilt = [this](bool TListeFreigabe::*f) { return [this, f] { return !auswahl_ && freigabe_.*f; }; };
  const auto immer = [this] { return !auswahl_; };
  // The number picks the report, 0 to 4 in the order of the last five rows. The slot is looked up
  // at the moment of the click, so it may be filled after this frame was built.
  const auto liste = [this](int nr) {
    return [this, nr] {
      if (SalesOrdersUiSlots().Auswertungsliste) SalesOrdersUiSlots().Auswertungsliste(this, dm_, nr);
    };
  };
  const auto listeDa = [this] { return !auswahl_ && bool(SalesOrdersUiSlots().Auswertungsliste); };
  // A row holds name, caption, hint, shortcut, icon, handler and enabling test. The names are the
  // keys for the later Find calls and must be spelled the same there.
  std::vector<TActionRow> rows = {
      {"A_Close", "Schließen", "Vorgangsliste schließen", nullptr, "window-close", [this] { window()->close(); }, immer},
      {"A_New", "Neu", "Neuen Vorgang anlegen", "Ctrl+N", "document-new", [this] { NeuExecute(); },
       gilt(&TListeFreigabe::New)},
      {"A_Edit", "Bearbeiten", "Vorgang Bearbeiten", "Ctrl+O", "document-edit", [this] { EditExecute(); },
       gilt(&TListeFreigabe::Edit)},
      {"A_Delete", "Löschen", "Vorgang Löschen", nullptr, "edit-delete",
       [this] {
         Ops->StornierenAktuell();
         // The cancelled document is not looked for again; an empty id makes Neu select the first
         // row.
         Neu("");
       },
       gilt(&TListeFreigabe::Delete)},
      {"A_Copy", "Kopieren", "Vorgang kopieren", nullptr, "edit-copy", [this] { Ops->Kopieren(); },
       [this] { return !auswahl_ && freigabe_.Copy && Ops->KopierenErlaubt(); }},
      {"A_Change", "Vorgang wandeln", "Vorgang wandeln", "Ctrl+W", "document-send", [this] { WandelnExecute(); },
       gilt(&TListeFreigabe::Change)},
      {"A_Archiv", "Vorgang archivieren",
       "Der Vorgang wird in den Archivordner verschoben und kann nicht mehr verändert werden.", "Ctrl+A",
       "archive-insert",
       [this] {
         Ops->Archivieren();
         // As after deleting, the selection goes to the first row, since the archived document
         // need not stay in this list.
         Neu("");
       },
       gilt(&TListeFreigabe::Archiv)},
      {"A_Backup", "Vorgang sichern", "Sicherungskopie des aktuellen Vorgang anlegen.", nullptr, "document-save",
       [this] { Ops->BackupAnlegen(); }, gilt(&TListeFreigabe::Backup)},
      {"A_Versionen", "Versionen anzeigen", "Anzeige der Sicherungskopien zu dem aktuellen Vorgang.", nullptr,
       "document-open-recent",
       [this] {
         const TVorgangKopf* k = DM->Current();
         // Opens a second list with a module of its own, narrowed to the backup copies of this
         // document number. It runs through RunDialog and ends before f is destroyed.
         if (!k) return;
         TFormVorgangsliste f(dm_, this);
         f.Init(2, false, k->VORGANGSNUMMER, "");
         RunDialog(f);
       },
       gilt(&TListeFreigabe::Versionen)},
      {"A_Print", "Ausgabe", "Ausgabe", "Ctrl+P", "document-print", [this] { DruckenExecute(); },
       [this] { return !auswahl_ && freigabe_.Print && bool(SharedSlots().Report); }},
      {"A_Import", "Import", "Import", nullptr, "document-import", [this] { ImportExecute(); },
       [this] { return !auswahl_ && freigabe_.Import && bool(SalesExchangeSlots().VorgangImportieren); }},
      {"A_Export", "Export", "Export", nullptr, "document-export", [this] { ExportExecute(); },
       [this] { return !auswahl_ && freigabe_.Export && bool(SalesExchangeSlots().VorgangExportieren); }},
      {"A_VortextDeInt", "Vortext zurücksetzen", "", nullptr, nullptr,
       [this] {
         if (DM->HatDatensatz()) dm_.ClearVortext(DM->GetVorgangID().str());
       },
       gilt(&TListeFreigabe::Vortext)},
      {"A_NachtextDeInit", "Nachtext zurücksetzen", "", nullptr, nullptr,
       [this] {
         if (DM->HatDatensatz()) dm_.ClearNachtext(DM->GetVorgangID().str());
       },
       gilt(&TListeFreigabe::Vortext)},
      {"A_Change_Kunde", "Kundenadresse wechseln", "", nullptr, "user-identity", [this] { KundeWechseln(); },
       gilt(&TListeFreigabe::ChangeKunde)},
      {"A_Refresh_Kunde_Aus_Projekt", "Kundenadresse mit Projektadresse aktualisieren", "", nullptr, nullptr,
       [this] { KundeAusProjekt(); }, gilt(&TListeFreigabe::KundeAusProjekt)},
      {"A_ChangeBearbeiter", "Bearbeiter aktualisieren", "", nullptr, nullptr, [this] { BearbeiterExecute(); },
       gilt(&TListeFreigabe::Bearbeiter)},
      {"A_AlleArchivieren", "angezeigte Vorgänge archivieren ...", "", nullptr, nullptr,
       [this] { AlleBearbeiten(false); }, gilt(&TListeFreigabe::AlleArchivieren)},
      {"A_AlleWandeln", "angezeigte Vorgänge wandeln ...", "angezeigte Vorgänge wandeln", nullptr, nullptr,
       [this] { AlleBearbeiten(true); }, gilt(&TListeFreigabe::AlleWandeln)},
      {"A_HerstABs", "Hersteller ABs", "", nullptr, nullptr,
       [this] {
         const TVorgangKopf* k = DM->Current();
         if (k) ShowHerstABVorgang(dm_, k->PROJ_ID.str(), k->ID.str(), k->VORGANGSNUMMER, "");
       },
       gilt(&TListeFreigabe::HerstABs)},
      {"A_AddOutlookErinnerung", "Kalender Erinnerung erstellen", "", nullptr, "appointment-new",
       [this] { Erinnerung(); }, gilt(&TListeFreigabe::Erinnerung)},
      {"A_Vorlaufliste", "Vorlaufliste", "", nullptr, nullptr, liste(0), listeDa},
      {"A_Wochenzahlen", "Wochenzahlen", "", nullptr, nullptr, liste(1), listeDa},
      {"A_WochenzahlenErweitert", "erweiterte Wochenzahlen", "", nullptr, nullptr, liste(2), listeDa},
      {"A_UmsatzKunden", "Gesamtumsatz Kunden", "", nullptr, nullptr, liste(3), listeDa},
      {"A_OffeneAngebote", "Offene Angebote", "", nullptr, nullptr, liste(4), listeDa},
  };
  TActionLook look;
  look.Text = [](const char* s) { return T(s); };
  // Handlers run through Guarded, so an exception becomes a message and the enabling is recomputed
  // after each action.
  look.Run = [this](const std::function<void()>& f) { Guarded(f); };
  // Shortcuts apply while the focus is inside this frame. With several lists open in one main
  // window, Ctrl+N would otherwise be ambiguous.
  look.ShortcutContext = Qt::WidgetWithChildrenShortcut;
  actions_.Build(this, std::move(rows), std::move(look));
  // Ties the member pointers to the actions by name. The five report actions have no member and
  // are fetched by name when the menu is built.
  const std::pair<QAction**, const char*> members[] = {
      {&A_Close, "A_Close"},         {&A_New, "A_New"},
      {&A_Edit, "A_Edit"},           {&A_Delete, "A_Delete"},
      {&A_Copy, "A_Copy"},           {&A_Change, "A_Change"},
      {&A_Archiv, "A_Archiv"},       {&A_Backup, "A_Backup"},
      {&A_Versionen, "A_Versionen"}, {&A_Print, "A_Print"},
      {&A_Import, "A_Import"},       {&A_Export, "A_Export"},
      {&A_VortextDeInt, "A_VortextDeInt"}, {&A_NachtextDeInit, "A_NachtextDeInit"},
      {&A_ChangeBearbeiter, "A_ChangeBearbeiter"}, {&A_AlleArchivieren, "A_AlleArchivieren"},
      {&A_AlleWandeln, "A_AlleWandeln"}, {&A_AddOutlookErinnerung, "A_AddOutlookErinnerung"},
      {&A_Change_Kunde, "A_Change_Kunde"}, {&A_Refresh_Kunde_Aus_Projekt, "A_Refresh_Kunde_Aus_Projekt"},
      {&A_HerstABs, "A_HerstABs"}};
  for (const auto& [member, name] : members) *member = actions_.Find(name);
  const auto a = [this](const char* name) { return actions_.Find(name); };

  ToolBar1->addAction(A_Close);
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_New, A_Edit, A_Copy, A_Change, A_Archiv, A_Delete});
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_Print, A_Import, A_Export});
  BtnHistorie = new QToolButton(ToolBar1);
  BtnHistorie->setObjectName(QStringLiteral("BtnHistorie"));
  BtnHistorie->setText(T("Historie/Zukunft anzeigen"));
  BtnHistorie->setToolTip(T("Historie/Zukunft anzeigen"));
  BtnHistorie->setPopupMode(QToolButton::InstantPopup);
  auto* historie = new QMenu(BtnHistorie);
  BtnHistorie->setMenu(historie);
  // The history depends on the current document, so the menu is filled at the moment it opens and
  // not when the row changes.
  connect(historie, &QMenu::aboutToShow, this, [this, historie] { Guarded([&] { HistorieAufbauen(historie); }); });
  ToolBar1->addWidget(BtnHistorie);
  ToolBar1->addAction(A_Change_Kunde);

  QMenu* menu = JvMainMenu1->addMenu(T("Bearbeiten"));
  menu->setObjectName(QStringLiteral("MenuBearbeiten"));
  // merged after the main window's "Vorgänge" (100), before "Optionen" (130)
  menu->setProperty("GroupIndex", 101);
  menu->addActions({A_New, A_Edit, A_Copy, A_Change, A_AlleWandeln, A_Archiv, A_AlleArchivieren, A_Backup,
                    A_Change_Kunde, A_Refresh_Kunde_Aus_Projekt, A_ChangeBearbeiter, A_HerstABs,
                    A_AddOutlookErinnerung});
  menu->addSeparator();
  menu->addActions({A_Delete, A_Print, A_Import, A_Export});
  QMenu* listen = menu->addMenu(T("Listen"));
  listen->setObjectName(QStringLiteral("MenuListen"));
  listen->addActions({a("A_Vorlaufliste"), a("A_Wochenzahlen"), a("A_WochenzahlenErweitert"), a("A_UmsatzKunden"),
                      a("A_OffeneAngebote")});
  JvMainMenu1->setVisible(false);  // merged into the main window's menu

  // the grid's popup: as the menu, with the backup copies and the text resets, without the file actions
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addActions({A_New, A_Edit, A_Copy, A_Change, A_AlleWandeln, A_Archiv, A_AlleArchivieren, A_Backup,
                          A_Versionen, A_Change_Kunde, A_Refresh_Kunde_Aus_Projekt, A_ChangeBearbeiter, A_HerstABs,
                          A_AddOutlookErinnerung});
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({A_Delete, A_VortextDeInt, A_NachtextDeInit});
  QMenu* popupListen = PopupMenu1->addMenu(T("Listen"));
  popupListen->setObjectName(QStringLiteral("PopupListen"));
  // Both menus share the same QAction objects, so the reports are enabled and disabled in both at
  // once.
  popupListen->addActions(listen->actions());
}

void TFrameVorgangsliste::NeuExecute() {
  TFormVorgangAnlegenWizzard w(dm_, this);
  // In a project's list the wizard starts with that project's id.
  w.Init(projID_);
  if (RunDialog(w) != QDialog::Accepted) return;
  const std::string id = w.GetVorgangID().str();
  ApplyFilter();  // the wizard stored the head in a module of its own
  Neu(id);
  // If the active filter hides the new document, Neu has moved to another row. The comparison then
  // fails and the editor does not open.
  if (!id.empty() && DM->GetVorgangID().str() == id) Bearbeiten(id);
  // Run again because the editor may have changed the document, and the row should be current and
  // selected afterwards.
  Neu(id);
}

void TFrameVorgangsliste::EditExecute() {
  // CheckBearbeiter may refuse the document; in that case the editor stays closed and the list is
  // left as it is.
  if (!DM->HatDatensatz() || !DM->CheckBearbeiter()) return;
  // The id is copied up front, since the module's record may change while the editor is open.
  const std::string id = DM->GetVorgangID().str();
  Bearbeiten(id);
  Neu(id);
}

void TFrameVorgangsliste::WandelnExecute() {
  if (!DM->HatDatensatz()) return;
  const std::string id = DM->GetVorgangID().str();
  // An empty id means that no new document came out of the wizard. The selection then goes back to
  // the source document.
  const TUID ziel = Wandeln(id);
  // the conversion worked in a module of its own: read the list again
  ApplyFilter();
  Neu(ziel.empty() ? id : ziel.str());
  // the converted document opens in the editor when this list shows it
  if (!ziel.empty() && DM->GetVorgangID() == ziel) {
    Bearbeiten(ziel.str());
    Neu(ziel.str());
  }
}

// The print books and marks in a transaction of its own; the list then
// shows the document as it is now.
void TFrameVorgangsliste::DruckenExecute() {
  const TVorgangKopf* k = DM->Current();
  IReportVorgang* r = SharedSlots().Report ? SharedSlots().Report() : nullptr;
  if (!k || !r) return;
  // k points at the module's current record, so the id is copied before printing and the refresh
  // that follows.
  const std::string id = k->ID.str();
  r->Execute(id, 0, nullptr, k->VORGANGSART);
  Neu(id);
}

void TFrameVorgangsliste::BearbeiterExecute() {
  const TVorgangKopf* k = DM->Current();
  if (!k) return;
  // This name, cut to 15 characters, just fills the question. SetVorgangBearbeiter receives the
  // document id alone and does not get the name from here. Without a configuration the quotes in
  // the question stay empty.
  const std::string user = qvoConfig ? std::string(qvoConfig->AktUser).substr(0, 15) : std::string();
  const QString frage = T("Mit dieser Funktion wird der aktuell angemeldete Benutzer ") + QLatin1Char('"') + Q(user) +
                        QLatin1Char('"') + T(" als Bearbeiter in den Vorgang ") + QLatin1Char('"') +
                        Zelle(k->VORGNR_MATCHCODE) + QLatin1Char('"') + T(" geschrieben. Möchten Sie fortfahren?");
  if (Ask(frage, mbYes | mbNo | mbAbort) != mrYes) return;
  dm_.SetVorgangBearbeiter(k->ID.str());
}

// The customer change runs in the main module's transaction; the user
// decides afterwards whether it stays.
void TFrameVorgangsliste::KundeWechseln() {
  const TVorgangKopf* k = DM->Current();
  if (!k) return;
  // Kept as a copy because k must not be used once ApplyFilter has reopened the list.
  const std::string id = k->ID.str();
  const bool geaendert = KundenadresseAendern(dm_, Ask, [&] {
    return ChangeKundenAdresseMitAuswahl(dm_, &dm_.IBTransaction1, k->PROJ_ID.str(), k->KUNDEN_ID.str(), id, this);
  });
  // After a refusal, a rollback or an error the stored data is unchanged, so the list need not be
  // read again.
  if (geaendert) {
    ApplyFilter();
    Neu(id);
  }
}

void TFrameVorgangsliste::KundeAusProjekt() {
  const TVorgangKopf* k = DM->Current();
  if (!k) return;
  // All three ids are copied here, because k is not used again after the commit two lines below.
  const std::string id = k->ID.str(), projID = k->PROJ_ID.str(), alt = k->KUNDEN_ID.str();
  const TUID neu = DM->GetProjektKunde(projID);
  DM->IBT.Commit();  // the list's reading transaction holds nothing the change needs
  if (neu.empty()) {
    Ask(T("Keine Kundenadresse im Projekt gefunden. Aktualisieren nicht möglich."), mbOK);
    return;
  }
  if (Ask(T("Möchten Sie die Kundenadresse des Vorgangs mit der aus dem Projekt überschreiben?"), mbYes | mbNo) != mrYes)
    return;
  const bool geaendert = KundenadresseAendern(dm_, Ask, [&] {
    // This call returns no result of its own. A failure arrives as an exception, which
    // KundenadresseAendern turns into a rollback and a message; otherwise the user is asked
    // whether to keep the change.
    dm_.ChangeKundenAdresse(&dm_.IBTransaction1, projID, id, alt, neu.str());
    return true;
  });
  if (geaendert) {
    ApplyFilter();
    Neu(id);
  }
}

// An exception leaving a destructor would end the program, so errors while closing the document
// are dropped.
TFrameVorgangsliste::~TFrameVorgangsliste() {
  try {
    DM->CloseVorgang(true, true);
  } catch (...) {
  }
}

// Entry point for signal handlers and actions, because an exception must not travel through Qt's
// event loop. Exceptions derived from std::exception become a message box; others pass through.
void TFrameVorgangsliste::Guarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Ask(QString::fromUtf8(e.what()), mbOK);
  }
  // Reached after success and after a reported error, so the buttons match the record in both
  // cases.
  UpdateActions();
}

// archivModus is 1 for the archive and 0 for the global list; the ordinary list uses 2. Both
// members are set before ApplyFilter, which reads the mode, and UpdateActions, which blocks New in
// mode 1.
void TFrameVorgangsliste::Init(const std::string& projID, int archivModus, const std::string& backupVorgang) {
  archivModus_ = archivModus;
  projID_ = projID;
  ComboBoxZeitraum->setCurrentIndex(0);
  // Must precede ApplyFilter: until the module is initialised, ApplyFilter returns without reading
  // anything.
  DM->Init(projID, "", backupVorgang, dm_.Lookups().GetFormularID("TFrameVorgangsliste"));
  ApplyFilter();
}

// Collects all the filter fields, turns them into a WHERE clause with parameters and reopens the
// list, trying to stay on the document that was current. It throws on a bad condition or a failed
// query, which Guarded reports when the call came from a signal.
void TFrameVorgangsliste::ApplyFilter() {
  if (!DM || !Model) return;
  TVorgangListeFilter f;
  f.Vorgangsart = ComboVorgangsart->currentData().toInt();
  f.Nummer = Edit1->text().toStdString();
  f.Matchcode = Edit2->text().toStdString();
  f.Titel = Edit3->text().toStdString();
  f.Kunde = FrameAdressSuche1->wwDBLookupCombo1->currentText().toStdString();
  f.KundenIDs = KundenIDsZumText(dm_, f.Kunde);
  // A list of backup copies is not split by archive state, so the mode given to Init is replaced
  // by 0 there.
  f.ArchivModus = DM->BackUpVorgang.empty() ? archivModus_ : 0;
  // A combo without a selection reports -1; max turns that into 0, the entry "Alle".
  f.Zeitraum = static_cast<TZeitraum>(std::max(0, ComboBoxZeitraum->currentIndex()));
  f.Artikel = EditFilterArtikelnummerMatchcodeKurztext->text().toStdString();
  f.HerstAB = EditHerstAB->text().toStdString();
  f.Expert = Expert;
  // Today's date is passed in as the reference point for periods such as "älter als 1 Woche".
  const TFilterSQL sql = BuildVorgangFilter(f, TDateTime::Date());
  try {
    DM->CheckInitialisiert();
  } catch (...) {
    return;  // Init comes later
  }
  // Has to be read before Open, which replaces the list and with it the current record.
  const std::string id = DM->GetVorgangID().str();
  DM->Open(sql.Where, sql.Params);
  if (!id.empty()) DM->Locate(id);
  Neu(DM->GetVorgangID().str());
}

// Redraws the grid from the rows the module holds and puts grid and module on the same document.
// For ids A, B, C the id "C" selects row 2; an empty or unknown id selects row 0; an empty list
// selects nothing. To query the database again, call ApplyFilter.
void TFrameVorgangsliste::Neu(const std::string& id) {
  // Mutes the row-change handler, which would otherwise move the module's record during the reset.
  filling_ = true;
  Model->Neu();
  int row = -1;
  const auto& liste = DM->Liste();
  for (std::size_t r = 0; r < liste.size(); ++r)
    if (!id.empty() && liste[r].ID.str() == id) row = int(r);
  if (row < 0 && !liste.empty()) row = 0;
  if (row >= 0) {
    // Needed because the handler that normally follows the grid is muted at this point.
    DM->Locate(liste[std::size_t(row)].ID.str());
    wwDBGrid1->selectRow(row);
  }
  filling_ = false;
  UpdateActions();
}

void TFrameVorgangsliste::HistorieAufbauen(QMenu* menu) {
  menu->clear();
  std::vector<std::string> nummern, eintraege;
  if (const TVorgangKopf* k = DM->Current()) {
    const std::string id = k->ID.str();
    // Predecessors come first, and successors are appended to the same two lists. Number and entry
    // belong together by index, so both calls must be given the same pair of vectors.
    DM->GetVorgaengerListe(id, &nummern, &eintraege);
    DM->GetNachfolgerListe(id, &nummern, &eintraege);
  }
  if (eintraege.empty()) {
    // A disabled entry explains why the menu has nothing to offer; an empty menu would not open
    // visibly.
    menu->addAction(T("keine Historie/Zukunft vorhanden"))->setEnabled(false);
    return;
  }
  for (std::size_t i = 0; i < eintraege.size(); ++i) {
    // Captured by value in the handler, because the vectors are gone by the time the user clicks.
    const QString nummer = Q(nummern[i]);
    connect(menu->addAction(Q(eintraege[i])), &QAction::triggered, this, [this, nummer] {
      {
        // Without the blockers each of the four changes could start a query of its own. They end
        // with the inner block, and the filter then runs once. Address, period, article,
        // manufacturer and expert conditions are left alone and still narrow the result.
        const QSignalBlocker b1(Edit2), b2(Edit3), b3(ComboVorgangsart), b4(Edit1);
        Edit2->clear();
        Edit3->clear();
        ComboVorgangsart->setCurrentIndex(0);
        Edit1->setText(nummer);
      }
      Guarded([this] { ApplyFilter(); });
    });
  }
}

void TFrameVorgangsliste::SelectRow(int row) {
  // A row outside the shown range is ignored. Selecting one fires the row-change handler, which
  // moves the module along.
  if (row >= 0 && row < Model->rowCount()) wwDBGrid1->selectRow(row);
}

// Call this whenever the current record, the mode or the selection state changes. It recomputes
// freigabe_ first and then refreshes the actions, whose tests read it.
void TFrameVorgangsliste::UpdateActions() {
  const TVorgangKopf* k = DM ? DM->Current() : nullptr;
  const bool backup = DM && !DM->BackUpVorgang.empty();
  bool eigene = false;
  // ADR_TYP can be empty, and then the document does not count as having an own address. A value
  // of 0 does.
  if (k && k->ADR_TYP) eigene = *k->ADR_TYP == 0;
  // The last argument blocks New and, through it, Import in the archive and in a list of backup
  // copies.
  freigabe_ = ListeFreigabe(k, backup, eigene, archivModus_ == 1 || backup);
  actions_.Refresh();
}

// Turns the frame into a plain picker. Hiding the toolbar is not enough, since shortcuts would
// still work, so auswahl_ also disables the actions. Moving through the rows still changes the
// module's record, which is how the window learns what was chosen.
void TFrameVorgangsliste::SetAuswahlModus() {
  auswahl_ = true;
  ToolBar1->hide();
  // Removes the double-click connection made in the constructor, so a double-click no longer opens
  // the editor.
  disconnect(wwDBGrid1, &QTableView::doubleClicked, this, nullptr);
  wwDBGrid1->setContextMenuPolicy(Qt::NoContextMenu);
  UpdateActions();
}

void TFrameVorgangsliste::SetKundeFilter(const QString& text) { FrameAdressSuche1->SetSuchtext(text); }
// Changing the text fires textChanged, which runs the filter. Setting the text it already has
// sends no signal and starts no query.
void TFrameVorgangsliste::SetSuchtext(const QString& text) { Edit1->setText(text); }

void TFrameVorgangsliste::AlleBearbeiten(bool wandeln) {
  TFormVorgaengeMultiedit d(dm_, *Ops, wandeln, this);
  d.Ask = Ask;
  d.FillFromVorgangsliste();
  // The dialog is accepted after a run that went through without an error, so a cancelled one
  // causes no new query.
  if (RunDialog(d) == QDialog::Accepted) ApplyFilter();
}

void TFrameVorgangsliste::Erinnerung() {
  const TVorgangKopf* k = DM->Current();
  if (!k) return;
  const TTermin t = VorgangTermin(k->VORGANGSNUMMER, k->MATCHCODE, k->TITEL, k->KUNDE, k->VORGNR_MATCHCODE,
                                  k->TITEL_BESCHREIBUNG, k->KUNDE1, TDateTime::Now());
  // An explicitly set sink takes precedence; otherwise the appointment goes to the desktop's
  // calendar program.
  ITerminSink& sink = TerminSink ? *TerminSink : static_cast<ITerminSink&>(desktop_);
  if (!sink.Uebergeben(t))
    Ask(T("Der Termin konnte nicht an den Kalender übergeben werden. Es ist kein Kalenderprogramm eingerichtet."), mbOK);
}

void TFrameVorgangsliste::ExportExecute() {
  if (!DM->HatDatensatz()) return;
  std::string name;
  // A function set here replaces the file dialog. Its name is used as it is: no ending is added
  // and no folder is remembered.
  if (ExportDateiname) {
    name = ExportDateiname();
  } else {
    name = QFileDialog::getSaveFileName(this, T("Speichern unter"), Q(qvoConfig ? qvoConfig->TempPlanungsDir() : std::string()),
                                        T("Kelmoria-5-Dateien (*.qvos)"))
               .toStdString();
    // "plan" becomes "plan.qvos", while a name that already has an ending, such as "plan.xml", is
    // kept.
    if (!name.empty() && QFileInfo(Q(name)).suffix().isEmpty()) name += ".qvos";
    // Remembers the folder, so that the next export or import dialog starts there.
    if (!name.empty() && qvoConfig) qvoConfig->SetTempPlanungsDir(QFileInfo(Q(name)).absolutePath().toStdString());
  }
  const auto& schreiben = SalesExchangeSlots().VorgangExportieren;
  // An empty name means the user cancelled the dialog.
  if (name.empty() || !schreiben) return;
  // the whole document through the order exchange, read in its own transaction
  Ops->ExportToFile(name, [&](const TUID& id, const std::string& file) { return schreiben(id, file); });
}

// A planning file or an exchange file becomes a new document; the import
// works in modules of its own, so the list is read again and stands on it.
void TFrameVorgangsliste::ImportExecute() {
  const auto& importieren = SalesExchangeSlots().VorgangImportieren;
  if (!importieren) return;
  std::string name;
  if (ImportDateiname) {
    name = ImportDateiname();
  } else {
    name = QFileDialog::getOpenFileName(
               this, T("Import"), Q(qvoConfig ? qvoConfig->TempPlanungsDir() : std::string()),
               T("Planungs- und Vorgangsdateien (*.qvo *.qvos *.xml);;Planung (*.qvo);;Vorgang (*.qvos);;XML (*.xml)"))
               .toStdString();
    if (!name.empty() && qvoConfig) qvoConfig->SetTempPlanungsDir(QFileInfo(Q(name)).absolutePath().toStdString());
  }
  if (name.empty()) return;
  // Kept in case the import returns no new document; the selection then goes back to where it was.
  const std::string vorher = DM->GetVorgangID().str();
  const TUID neu = importieren(name);
  ApplyFilter();
  // If the filter hides the imported document, Neu falls back to the first row.
  Neu(neu.empty() ? vorher : neu.str());
}

// ---------------------------------------------------------------- window

TFormVorgangsliste::TFormVorgangsliste(TDMMain& dm, TAsMDIChild, QMdiArea* area)
    : TFrmModalMDI(TAsMDIChild{}, area) {
  Build(dm);
}

// The same window serves as a modal dialog with an owner and as a child of the main window's work
// area; both constructors share Build.
TFormVorgangsliste::TFormVorgangsliste(TDMMain& dm, QWidget* owner) : TFrmModalMDI(owner) { Build(dm); }

void TFormVorgangsliste::Build(TDMMain& dm) {
  setObjectName(QStringLiteral("FormVorgangsliste"));
  setWindowTitle(T("Vorgänge"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  FrameVorgangsliste1 = new TFrameVorgangsliste(dm, this);
  l->addWidget(FrameVorgangsliste1, 1);
  PanelOK = new QWidget(this);
  auto* pl = new QHBoxLayout(PanelOK);
  pl->addStretch(1);
  auto* ok = new QPushButton(T("OK"), PanelOK);
  ok->setObjectName(QStringLiteral("BtnOK"));
  auto* abbrechen = new QPushButton(T("Abbrechen"), PanelOK);
  abbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));
  pl->addWidget(ok);
  pl->addWidget(abbrechen);
  connect(ok, &QPushButton::clicked, this, [this] {
    // With no current document OK does nothing and the window stays open, so an accepted dialog
    // comes with an id.
    if (!FrameVorgangsliste1->GetVorgangID().empty()) accept();
  });
  connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
  // The panel stays hidden until Init is called with auswahl set, because an ordinary list has
  // nothing to confirm.
  PanelOK->hide();
  l->addWidget(PanelOK);
  Loaded();
}

void TFormVorgangsliste::Init(int archivModus, bool auswahl, const std::string& backupVorgang,
                              const std::string& projID) {
  // Modes other than 1 and 0 keep the plain title set in Build.
  if (archivModus == 1) setWindowTitle(T("Vorgänge") + QStringLiteral(" ") + T("(Archiv)"));
  if (archivModus == 0) setWindowTitle(T("Vorgänge") + QStringLiteral(" ") + T("(global)"));
  if (auswahl) {
    FrameVorgangsliste1->SetAuswahlModus();
    PanelOK->show();
  }
  FrameVorgangsliste1->Init(projID, archivModus, backupVorgang);
}

// ---------------------------------------------------------------- expert filter

TFormVorgangSuchen::TFormVorgangSuchen(const std::vector<TExpertBedingung>& bisher, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FormVorgangSuchen"));
  setWindowTitle(T("Vorgang suchen"));
  auto* l = new QVBoxLayout(this);
  auto* hinweis = new QLabel(T("Werte passen am Anfang des Feldes; \"%\" steht für beliebigen Text, \"or\" und \"and\" "
                               "verbinden Werte, \"null\" sucht leere Felder. Datum als TT.MM.JJJJ."),
                             this);
  hinweis->setWordWrap(true);
  l->addWidget(hinweis);
  auto* f = new QFormLayout;
  // Creates one edit per expert field and stores them in the order of ExpertFelder. Bedingungen
  // finds the field name through the same index, so the two sequences must stay parallel.
  for (const auto& feld : ExpertFelder()) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(feld.Name));
    // Restores the conditions of the last search, so that they can be changed without typing them
    // again.
    for (const auto& b : bisher)
      if (b.Feld == feld.Name) e->setText(Q(b.Text));
    f->addRow(T(feld.Titel) + QLatin1Char(':'), e);
    Edits.push_back(e);
  }
  l->addLayout(f);
  auto* bl = new QHBoxLayout;
  BtnLeeren = new QPushButton(T("Leeren"), this);
  BtnOK = new QPushButton(T("OK"), this);
  BtnOK->setDefault(true);
  auto* abbrechen = new QPushButton(T("Abbrechen"), this);
  bl->addWidget(BtnLeeren);
  bl->addStretch(1);
  bl->addWidget(BtnOK);
  bl->addWidget(abbrechen);
  l->addLayout(bl);
  // Just empties the fields. The list keeps its conditions until the dialog is confirmed.
  connect(BtnLeeren, &QPushButton::clicked, this, [this] {
    for (auto* e : Edits) e->clear();
  });
  connect(BtnOK, &QPushButton::clicked, this, [this] {
    try {
      BuildExpertFilter(Bedingungen());  // a bad date is reported here, the dialog stays open
      accept();
    } catch (const std::exception& e) {
      MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtWarning, mbOK, this);
    }
  });
  connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

// Fields that are blank or hold only spaces give no condition. Trimming serves the test alone: "
// abc" is passed on with its leading space.
std::vector<TExpertBedingung> TFormVorgangSuchen::Bedingungen() const {
  std::vector<TExpertBedingung> b;
  for (std::size_t i = 0; i < Edits.size(); ++i)
    if (!Edits[i]->text().trimmed().isEmpty()) b.push_back({ExpertFelder()[i].Name, Edits[i]->text().toStdString()});
  return b;
}

// ---------------------------------------------------------------- several documents

TFormVorgaengeMultiedit::TFormVorgaengeMultiedit(TDMMain& dm, TVorgangOperationen& ops, bool wandeln, QWidget* parent)
    : QDialog(parent), Ask(StandardAsk(this)), ops_(ops), wandeln_(wandeln), arten_(Arten(dm)) {
  // One dialog serves two tasks. The wandeln flag picks title, hints and button text, and it
  // decides whether ComboZielart is created; in archive mode that combo must not be used.
  setObjectName(wandeln ? QStringLiteral("FormVorgaengeWandeln") : QStringLiteral("FormVorgaengeArchivieren"));
  setWindowTitle(wandeln ? T("Vorgänge wandeln") : T("Vorgänge archivieren"));
  auto* l = new QVBoxLayout(this);
  auto* oben = new QHBoxLayout;
  BtnAlle = new QPushButton(T("Alle auswählen"), this);
  BtnKeine = new QPushButton(T("Alle abwählen"), this);
  auto* knoepfe = new QVBoxLayout;
  knoepfe->addWidget(BtnAlle);
  knoepfe->addWidget(BtnKeine);
  knoepfe->addStretch(1);
  oben->addLayout(knoepfe);
  QStringList hinweis = {T("Bitte beachten Sie folgende Hinweise:"), QString(),
                         T("- Die Sichtbarkeit der unten aufgeführten Vorgänge wird über den Filter in der "
                           "Vorgangsliste gesteuert."),
                         T("- Die angezeigte Reihenfolge ist abhängig von der gewählten Reihenfolge in der "
                           "Vorgangsliste. ")};
  if (wandeln) {
    hinweis << T("- Es werden nur Vorgänge angezeigt die noch nicht gewandelt wurden (zum Teil gewandelte Vorgänge "
                 "werden ebenfalls nicht angezeigt).")
            << T("- Jeder hier markierte Vorgang wird immer komplett in einen sep. neuen Vorgang gewandelt. "
                 "Vorgangsnummern werden fortlaufend generiert.");
  } else {
    hinweis << T("- Es kann jede Vorgangsart archiviert werden, Rechnungen nur wenn sie den Status ") +
                   QLatin1Char('"') + T("gedruckt") + QLatin1Char('"') + T(" haben.");
  }
  hinweis << QString() << T("Weitere Informationen finden Sie in der Kelmoria Hilfe (F1) oder auf unserer Webseite.");
  Hinweis = new QLabel(hinweis.join(QLatin1Char('\n')), this);
  Hinweis->setWordWrap(true);
  oben->addWidget(Hinweis, 1);
  l->addLayout(oben);
  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(7);
  Grid->setHorizontalHeaderLabels({T("Auswahl"), T("Vorgangsart"), T("Vorgangsnummer"), T("Matchcode"),
                                   T("Kundennummer"), T("Matchcode"), T("Vorgangsdatum")});
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(Grid, 1);
  if (wandeln) {
    auto* wl = new QHBoxLayout;
    wl->addWidget(new QLabel(T("Vorgänge wandeln in:"), this));
    ComboZielart = new QComboBox(this);
    ComboZielart->setObjectName(QStringLiteral("ComboZielart"));
    // The kind's number is stored as item data, which Ausfuehren passes on as the target of the
    // conversion.
    for (const auto& [id, name] : arten_) ComboZielart->addItem(name, id);
    wl->addWidget(ComboZielart, 1);
    l->addLayout(wl);
  }
  auto* unten = new QHBoxLayout;
  unten->addStretch(1);
  BtnAusfuehren = new QPushButton(wandeln ? T("Wandeln ...") : T("Archivieren"), this);
  BtnAusfuehren->setObjectName(QStringLiteral("BtnAusfuehren"));
  BtnAbbrechen = new QPushButton(T("Abbrechen"), this);
  unten->addWidget(BtnAusfuehren);
  unten->addWidget(BtnAbbrechen);
  l->addLayout(unten);
  connect(BtnAlle, &QPushButton::clicked, this, [this] { AlleSetzen(true); });
  connect(BtnKeine, &QPushButton::clicked, this, [this] { AlleSetzen(false); });
  connect(BtnAusfuehren, &QPushButton::clicked, this, [this] { Ausfuehren(); });
  connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  // Carries a click on a check box into Zeilen, which is what the run works on; the grid is just
  // its display. Changes in other columns are ignored.
  connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (it->column() == 0 && std::size_t(it->row()) < Zeilen.size())
      Zeilen[std::size_t(it->row())].Selected = it->checkState() == Qt::Checked;
  });
  resize(900, 600);
}

// Must be called before the dialog is shown, since the constructor leaves the table empty. The
// flag is passed along so that the rows suit the task.
void TFormVorgaengeMultiedit::FillFromVorgangsliste() {
  Zeilen = ops_.FillFromVorgangsliste(wandeln_);
  FillGrid();
}

void TFormVorgaengeMultiedit::FillGrid() {
  // Filling the cells would fire itemChanged and write check states back into Zeilen while it is
  // being read. The table still repaints, as the blocker affects only the widget's own signals.
  QSignalBlocker block(Grid);
  Grid->setRowCount(int(Zeilen.size()));
  for (int r = 0; r < int(Zeilen.size()); ++r) {
    const TMultiZeile& z = Zeilen[std::size_t(r)];
    auto* check = new QTableWidgetItem;
    // No flag for editing or selecting is set, so the cell can do nothing but toggle.
    check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    check->setCheckState(z.Selected ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(r, 0, check);
    const QString cells[] = {ArtName(arten_, z.VORGANGSART), Q(z.NUMMER), Q(z.MATCHCODE), Q(z.KUNDENNUMMER),
                             Q(z.KUNDENMATCHCODE), Q(z.DATUM.FormatDate())};
    // The six texts go into columns 1 to 6, because column 0 holds the check box.
    for (int c = 0; c < 6; ++c) Grid->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
  }
  Grid->resizeColumnsToContents();
}

// Changes the data first and redraws from it, so marks and data can't drift apart.
void TFormVorgaengeMultiedit::AlleSetzen(bool an) {
  for (auto& z : Zeilen) z.Selected = an;
  FillGrid();
}

void TFormVorgaengeMultiedit::Ausfuehren() {
  const QString frage = wandeln_ ? T("Möchten Sie die ausgewählten Vorgänge wandeln?")
                                 : T("Möchten Sie die ausgewählten Vorgänge archivieren?");
  // "No" and "Abort" have the same effect: nothing runs and the dialog stays open with its marks.
  if (Ask(frage, mbYes | mbNo | mbAbort) != mrYes) return;
  try {
    if (wandeln_)
      ops_.AlleWandeln(Zeilen, ComboZielart->currentData().toInt());
    else
      ops_.AlleArchivieren(Zeilen);
  } catch (const std::exception& e) {
    Ask(QString::fromUtf8(e.what()), mbOK);  // nothing of the run is kept; the marks stay
    return;
  }
  // Reached after a run without errors; the caller takes the accepted result as the signal to read
  // its list again.
  accept();
}

// ---------------------------------------------------------------- registration

void RegisterVorgangListeWindows() {
  // "Vorgang anzeigen" of the purchase-order list: every document, on that number
  SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste = [](QWidget* owner, const std::string& nummer) {
    // Without the main data module there is nothing to show, and an empty number would open the
    // unfiltered list.
    if (!DMMain || nummer.empty()) return;
    TFormVorgangsliste f(*DMMain, owner);
    // Init must come first: a search text set earlier would find the module uninitialised and
    // start no query. Setting it afterwards changes the field and runs the filter.
    f.Init(0, false, "", "");
    f.FrameVorgangsliste1->SetSuchtext(Q(nummer));
    f.exec();
  };
  // Three menu actions open the same window and differ in the mode handed to Init: 2 for the
  // ordinary list, 1 for the archive, 0 for the global one.
  const std::pair<const char*, int> views[] = {{"A_Vorgaenge", 2}, {"A_ArchivVorgaenge", 1}, {"A_VorgaengeGlobal", 0}};
  for (const auto& [name, modus] : views) {
    // modus is copied into the lambda, because the loop variable is gone when the view is opened.
    // An empty TSalesView is returned when there is no data module.
    SalesCoreUiSlots().Views[name] = [modus = modus](TForm1Sales& main) -> TSalesView {
      if (!DMMain) return {};
      auto* form = new TFormVorgangsliste(*DMMain, TFrmModalMDI::TAsMDIChild{}, main.MDIArea);
      form->Init(modus, false, "", "");
      // The frame's hidden menu bar goes back with the form, so that the main window can merge its
      // entries.
      return {form, form->FrameVorgangsliste1->JvMainMenu1};
    };
  }
  // "Vorgänge öffnen" of the caller display: the document list, filtered to the caller's address
  SalesMasterdataSlots().VorgaengeZurAdresse = [](const std::string& adressnummer) {
    QAction* a = Form1Sales ? Form1Sales->Action("A_Vorgaenge") : nullptr;
    // Going through the action keeps its enabling rule: if the list is disabled or there is no
    // main window, the request is dropped.
    if (!a || !a->isEnabled()) return;
    // trigger runs the connected handlers directly, so the search below can already find the
    // window they open.
    a->trigger();
    // the list the action opened is the newest one of the work area
    TFormVorgangsliste* list = nullptr;
    // The windows come in order of creation and each match overwrites the one before, so the last
    // list found is the newest.
    for (QMdiSubWindow* sub : Form1Sales->MDIArea->subWindowList(QMdiArea::CreationOrder))
      if (auto* l = qobject_cast<TFormVorgangsliste*>(sub->widget())) list = l;
    if (list) list->FrameVorgangsliste1->SetKundeFilter(QString::fromStdString(adressnummer));
  };
}

}  // namespace kelmoria

/*
 * Builds the modal options dialog and moves its input between the widgets, the database and the
 * settings list. The constructor creates the pages, hands the dialog's one transaction to the
 * table frames and loads the settings; Prepare then opens the frames a page code asks for and
 * narrows the visible tabs. Changes leave through ApplyChanges, which finishes the table frames
 * first, ends the transaction next and touches settings and telephony only after that has
 * succeeded. Prepare has to run before the dialog is shown, since no table is open until then.
 * Whatever is still pending at destruction is rolled back.
 */
#include "UnitOptionen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAbstractSimpleDBFrame.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameWarengruppen.h"
#include "UnitReportCaptions.h"
#include "UnitSalesShellHooks.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// The object name is plain ASCII, but the caption is read as UTF-8 because captions such as
// "Währung" hold umlauts.
QWidget* Page(QTabWidget* tabs, const char* name, const char* caption) {
  auto* w = new QWidget(tabs);
  w->setObjectName(QString::fromLatin1(name));
  tabs->addTab(w, QString::fromUtf8(caption));
  return w;
}

// Gives the page a layout that holds just this frame and returns the frame with its concrete type,
// so creation and assignment fit on one line. Adding it to the layout makes the page its parent,
// which is how the number mask frames, created without one, get an owner. The page must not have a
// layout yet; the info text page, with two frames, therefore builds its own.
template <typename F>
F* Fill(QWidget* page, F* frame) {
  auto* v = new QVBoxLayout(page);
  v->addWidget(frame);
  return frame;
}
}  // namespace

// ---- user-defined required fields --------------------------------------------------------

TFormUserDefinedRequiredField::TFormUserDefinedRequiredField(TDMMain& DM, QWidget* Owner) : QWidget(Owner), FDM(DM) {
  // Builds the fixed candidate list, then the widgets, and last sorts each candidate into one of
  // the two list boxes: right when the stored list contains it, left otherwise. FCandidates must
  // not change afterwards, because the list items refer to it by index.
  setObjectName(QStringLiteral("FormUserDefinedRequiredField"));
  setWindowTitle(QStringLiteral("Benutzerdefinierte Pflichtfelder"));
  struct TCandidate {
    const char* Table;
    const char* Field;
    const char* Prefix;
    int At;               // position of the caption in the report caption table
    const char* Caption;  // the own caption where there is none there
  };
  // At indexes the report caption table, so inserting or reordering captions there changes what is
  // shown here. An entry with At = -1 must bring its own Caption, since a null one would be passed
  // on to T().
  static constexpr TCandidate kCandidates[] = {
      {"T_ADR", "INFO1", "Adresskopf", 3, nullptr},
      {"T_ADR", "INFO2", "Adresskopf", 4, nullptr},
      {"T_ADR", "INFO3", "Adresskopf", 5, nullptr},
      {"T_ADR", "FIBU_NUMMER", "Adresskopf", 6, nullptr},
      {"T_ADR", "ZAHLBED", "Adresse", -1, "Zahlungsbedingungen"},
      {"T_VORGANG", "MATCHCODE", "Vorgang", 55, nullptr},
      {"T_VORGANG", "TITEL", "Vorgang", 56, nullptr},
      {"T_PROJ", "MATCHCODE", "Projekt", 44, nullptr},
      {"T_PROJ", "TITEL", "Projekt", 45, nullptr},
  };
  const auto& captions = ReportFieldCaptions();
  for (const auto& c : kCandidates) {
    // INFO1 has At = 3 and takes captions.at(3); ZAHLBED has At = -1 and takes its own text, which
    // gives "Adresse - Zahlungsbedingungen" before translation. at() throws if the caption table
    // is shorter than an index used here.
    const char* caption = c.At < 0 ? c.Caption : captions.at(static_cast<std::size_t>(c.At)).c_str();
    // The caption is the middle argument, between table and field name, unlike the column order of
    // kCandidates. Save passes the three in the same order.
    FCandidates.emplace_back(c.Table, (T(c.Prefix) + QStringLiteral(" - ") + T(caption)).toStdString(), c.Field);
  }

  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("Verfügbare Felder:"), this), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("Benutzerdefinierte Pflichtfelder:"), this), 0, 2);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  for (QListWidget* l : {ListBox1, ListBox2}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Button1 = new QPushButton(QStringLiteral("->"), this);
  Button2 = new QPushButton(QStringLiteral("<-"), this);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch();
  g->addWidget(ListBox1, 1, 0);
  g->addLayout(buttons, 1, 1);
  g->addWidget(ListBox2, 1, 2);
  auto* info = new QLabel(
      QStringLiteral("Neben den bereits vorhandenen Pflichtfeldern der verschiedenen Datensätze können hier "
                     "zusätzliche benutzerdefinierte Pflichtfelder definiert werden. Diese gelten für alle neuen "
                     "Datensätze bzw. für Datensätze, die nachträglich bearbeitet werden. Es erfolgt keine "
                     "Rückwärtsprüfung  über bestehende Datensätze. Zusätzliche Pflichtfelder für Adressen gelten "
                     "nicht für Lieferanten."),
      this);
  info->setWordWrap(true);
  g->addWidget(info, 2, 0, 1, 3);
  connect(Button1, &QPushButton::clicked, this, &TFormUserDefinedRequiredField::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFormUserDefinedRequiredField::Button2Click);
  // A double click moves every selected row, not just the one under the mouse, because the handler
  // ignores the item it is given.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFormUserDefinedRequiredField::Button1Click);
  connect(ListBox2, &QListWidget::itemDoubleClicked, this, &TFormUserDefinedRequiredField::Button2Click);

  const TUserDefinedRequiredFieldList& list = FDM.GetUserDefinedRequiredFields();
  for (std::size_t i = 0; i < FCandidates.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(FCandidates[i].Caption));
    // The index into FCandidates travels with the item, so Save finds table and field again
    // however often the item has changed lists and whatever order the rows are in.
    item->setData(Qt::UserRole, int(i));
    (list.ContainsEntry(FCandidates[i]) ? ListBox2 : ListBox1)->addItem(item);
  }
}

namespace {
void MoveSelected(QListWidget* from, QListWidget* to) {
  // Runs from the last row up because takeItem shifts the rows below it; counting upwards would
  // skip the neighbour of a moved row. The moved items arrive reversed: with A, B and C selected,
  // the target gets C, B, A. takeItem hands over ownership of the item, and addItem passes it on
  // to the other list.
  for (int i = from->count() - 1; i >= 0; --i)
    if (from->item(i)->isSelected()) {
      QListWidgetItem* item = from->takeItem(i);
      item->setSelected(false);
      to->addItem(item);
    }
}
}  // namespace

void TFormUserDefinedRequiredField::Button1Click() { MoveSelected(ListBox1, ListBox2); }
void TFormUserDefinedRequiredField::Button2Click() { MoveSelected(ListBox2, ListBox1); }

void TFormUserDefinedRequiredField::Save() {
  TUserDefinedRequiredFieldList& list = FDM.GetUserDefinedRequiredFields();
  // The stored list is replaced as a whole, so an entry that is not in the right-hand box is gone
  // afterwards, and an empty box stores an empty list.
  list.Clear();
  for (int i = 0; i < ListBox2->count(); ++i) {
    const auto& c = FCandidates.at(size_t(ListBox2->item(i)->data(Qt::UserRole).toInt()));
    list.Add(std::make_unique<TUserDefinedRequiredField>(c.TableName, c.Caption, c.FieldName));
  }
  FDM.SaveUserDefinedRequiredFields();
}

// ---- the dialog ----------------------------------------------------------------------------

TFormOptionen::TFormOptionen(TDMMain& DM, QWidget* Owner)
    : QDialog(Owner), IBTransaction(&DM.IBDatabase1, {db::TIsolation::Concurrency, false}), FDM(DM) {
  setObjectName(QStringLiteral("FormOptionen"));
  setWindowTitle(QStringLiteral("Optionen"));
  // CustomizeWindowHint turns off the default title bar hints, so only the title and the close
  // button are asked for.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(900, 560);

  JvPageControl1 = new QTabWidget(this);
  JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
  JvPageControl1->tabBar()->setExpanding(false);
  JvPageControl1->setUsesScrollButtons(true);
  TabSheetWaehrung = Page(JvPageControl1, "TabSheetWaehrung", "Währung");
  TabSheetMwSt = Page(JvPageControl1, "TabSheetMwSt", "MwSt");
  TabSheetZahlBed = Page(JvPageControl1, "TabSheetZahlBed", "Zahlungsbedingungen");
  TabSheetLager = Page(JvPageControl1, "TabSheetLager", "Lager");
  TabSheetNummernmasken = Page(JvPageControl1, "TabSheetNummernmasken", "Nummernkreise");
  TabSheetInfoText = Page(JvPageControl1, "TabSheetInfoText", "Infotexte");
  TabSheetWarengruppen = Page(JvPageControl1, "TabSheetWarengruppen", "Warengruppen");
  TabSheetOrt = Page(JvPageControl1, "TabSheetOrt", "Wohnorte");
  TabSheetTAPI = Page(JvPageControl1, "TabSheetTAPI", "TAPI Einstellungen");
  TabSheetRechnungseinstellungen = Page(JvPageControl1, "TabSheetRechnungseinstellungen", "Rechnungseinstellungen");
  TabSheetUserDefinedRequiredField =
      Page(JvPageControl1, "TabSheetUserDefinedRequiredField", "Benutzerdefinierte Pflichtfelder");

  FrameWaehrung1 = Fill(TabSheetWaehrung, new TFrameWaehrung(DM, TabSheetWaehrung));
  FrameMwSt1 = Fill(TabSheetMwSt, new TFrameMwSt(DM, TabSheetMwSt));
  FrameZahlBed1 = Fill(TabSheetZahlBed, new TFrameZahlBed(DM, TabSheetZahlBed));
  FrameLager1 = Fill(TabSheetLager, new TFrameLager(DM, TabSheetLager));
  JvPageControl2 = new QTabWidget(TabSheetNummernmasken);
  JvPageControl2->setObjectName(QStringLiteral("JvPageControl2"));
  Fill(TabSheetNummernmasken, JvPageControl2);
  FrameAdrNrMaske1 = Fill(Page(JvPageControl2, "TabSheetAdrNr", "Adressen"), new TFrameAdrNrMaske(DM));
  FrameArtNrMaske1 = Fill(Page(JvPageControl2, "TabSheetArtNr", "Artikel"), new TFrameArtNrMaske(DM));
  FrameVorgangNrMaske1 = Fill(Page(JvPageControl2, "TabSheetVorgangNr", "Vorgänge"), new TFrameVorgangNrMaske(DM));
  FrameProjNrMaske1 = Fill(Page(JvPageControl2, "TabSheetProjNr", "Projekte"), new TFrameProjNrMaske(DM));
  FrameBLNrMaske1 = Fill(Page(JvPageControl2, "TabSheetBLNr", "Bestellung (Lieferant)"), new TFrameBLNrMaske(DM));
  {
    // This page shows the same frame class twice, once for addresses and once for articles. The
    // object names tell the two apart, and Prepare gives each its own table key.
    auto* v = new QVBoxLayout(TabSheetInfoText);
    v->addWidget(new QLabel(QStringLiteral("Adressen:"), TabSheetInfoText));
    FrameInfoTextAdressen = new TFrameInfoText(DM, TabSheetInfoText);
    FrameInfoTextAdressen->setObjectName(QStringLiteral("FrameInfoTextAdressen"));
    v->addWidget(FrameInfoTextAdressen);
    v->addWidget(new QLabel(QStringLiteral("Artikel:"), TabSheetInfoText));
    FrameInfoTextArtikel = new TFrameInfoText(DM, TabSheetInfoText);
    FrameInfoTextArtikel->setObjectName(QStringLiteral("FrameInfoTextArtikel"));
    v->addWidget(FrameInfoTextArtikel);
  }
  FrameWarengruppen1 = Fill(TabSheetWarengruppen, new TFrameWarengruppen(DM, TabSheetWarengruppen));
  FrameOrt1 = Fill(TabSheetOrt, new TFrameOrt(DM, TabSheetOrt));

  {
    auto* g = new QGridLayout(TabSheetTAPI);
    ComboBoxTAPIDevice = new QComboBox(TabSheetTAPI);
    ComboBoxTAPIDevice->setObjectName(QStringLiteral("ComboBoxTAPIDevice"));
    ComboBoxTAPIDevice->setEditable(true);
    ComboBoxTAPIDevice->setMinimumWidth(300);
    EditTAPICountryCode = new QLineEdit(TabSheetTAPI);
    EditTAPICountryCode->setObjectName(QStringLiteral("EditTAPICountryCode"));
    EditTAPITKPraefix = new QLineEdit(TabSheetTAPI);
    EditTAPITKPraefix->setObjectName(QStringLiteral("EditTAPITKPraefix"));
    ButtonTestTapiDevice = new QPushButton(QStringLiteral("Testen"), TabSheetTAPI);
    ButtonTestTapiDevice->setObjectName(QStringLiteral("ButtonTestTapiDevice"));
    // The handler throws when there is no telephony or the test fails. Qt does not support
    // exceptions passing through its signal delivery, so they are caught and shown here.
    connect(ButtonTestTapiDevice, &QPushButton::clicked, this, [this] {
      try {
        ButtonTestTapiDeviceClick();
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
    });
    CheckBoxTAPIEnabled = new QCheckBox(QStringLiteral("TAPI - Schnittstelle aktivieren"), TabSheetTAPI);
    CheckBoxTAPIEnabled->setObjectName(QStringLiteral("CheckBoxTAPIEnabled"));
    g->addWidget(new QLabel(QStringLiteral("TAPI - Gerät:"), TabSheetTAPI), 0, 0);
    g->addWidget(ComboBoxTAPIDevice, 0, 1);
    g->addWidget(ButtonTestTapiDevice, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("eigene Ländervorwahl (z.B.: 0049):"), TabSheetTAPI), 1, 0);
    g->addWidget(EditTAPICountryCode, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("TK-Anlage Präfix (z.B.: 0 um rauszuwählen):"), TabSheetTAPI), 2, 0);
    g->addWidget(EditTAPITKPraefix, 2, 1);
    g->addWidget(CheckBoxTAPIEnabled, 3, 0, 1, 2);
    auto* ami = new QGroupBox(QStringLiteral("Telefonanlage (Asterisk Manager Interface)"), TabSheetTAPI);
    ami->setObjectName(QStringLiteral("GroupBoxAmi"));
    auto* ag = new QGridLayout(ami);
    // Takes the member pointer by reference, so one call creates the edit, stores it in the
    // dialog's field and puts it with its label into the given row of the group box.
    const auto edit = [ami, ag](QLineEdit*& e, const char* name, const QString& label, int row) {
      e = new QLineEdit(ami);
      e->setObjectName(QString::fromLatin1(name));
      ag->addWidget(new QLabel(label, ami), row, 0);
      ag->addWidget(e, row, 1);
    };
    edit(EditAmiHost, "EditAmiHost", QStringLiteral("Rechner:"), 0);
    edit(EditAmiPort, "EditAmiPort", QStringLiteral("Port:"), 1);
    edit(EditAmiUser, "EditAmiUser", QStringLiteral("Benutzer:"), 2);
    edit(EditAmiSecretFile, "EditAmiSecretFile", QStringLiteral("Kennwortdatei (nur für Sie lesbar):"), 3);
    edit(EditAmiContext, "EditAmiContext", QStringLiteral("Wählkontext:"), 4);
    g->addWidget(ami, 4, 0, 1, 3);
    g->setRowStretch(5, 1);
    g->setColumnStretch(3, 1);
  }
  {
    auto* v = new QVBoxLayout(TabSheetRechnungseinstellungen);
    LabelRechnungseinstellungenInfo = new QLabel(TabSheetRechnungseinstellungen);
    LabelRechnungseinstellungenInfo->setObjectName(QStringLiteral("LabelRechnungseinstellungenInfo"));
    LabelRechnungseinstellungenInfo->setWordWrap(true);
    auto* group = new QGroupBox(QStringLiteral("Druck aus geöffneter Rechnung"), TabSheetRechnungseinstellungen);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* gv = new QVBoxLayout(group);
    RadioBuchen = new QRadioButton(QStringLiteral("Rechnung nach Druck verbuchen"), group);
    RadioNichtBuchen = new QRadioButton(QStringLiteral("Rechnung nach Druck nicht verbuchen"), group);
    gv->addWidget(RadioBuchen);
    gv->addWidget(RadioNichtBuchen);
    v->addWidget(LabelRechnungseinstellungenInfo);
    v->addWidget(group);
    v->addStretch();
  }
  UserDefinedRequiredField = new TFormUserDefinedRequiredField(DM, TabSheetUserDefinedRequiredField);
  Fill(TabSheetUserDefinedRequiredField, UserDefinedRequiredField);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  // Enter presses OK. The two other bottom buttons have autoDefault switched off, because a push
  // button in a dialog would otherwise become the default as soon as it gets the focus.
  BitBtn1->setDefault(true);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setAutoDefault(false);
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  Button1 = new QPushButton(QStringLiteral("Übernehmen"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BitBtn1);
  bottom->addWidget(BitBtn2);
  bottom->addWidget(Button1);
  auto* main = new QVBoxLayout(this);
  main->addWidget(JvPageControl1, 1);
  main->addLayout(bottom);

  // Wraps a handler so that an exception is shown and the dialog stays open with the input intact.
  // Both handlers throw when saving is refused or fails, and the exception must not reach Qt's
  // event loop.
  auto guarded = [this](void (TFormOptionen::*handler)()) {
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
    };
  };
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TFormOptionen::BitBtn1Click));
  connect(Button1, &QPushButton::clicked, this, guarded(&TFormOptionen::Button1Click));
  // Goes through the overridden done, as Esc and the title bar's close button do by way of
  // QDialog::reject, so all three ask the same question about unsaved changes.
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });

  // Needs all thirteen frames to exist, as TableFrames returns the member pointers as they are. It
  // must also happen before Prepare opens a table, so that each frame works in the dialog's
  // transaction from the start.
  for (TAbstractSimpleDBFrame* f : TableFrames()) f->SetSharedTransaction(&IBTransaction);

  // FormCreate
  ApplyStandardLook(this);
  TranslateComponent(this);
  // Has to follow TranslateComponent: the text searched for is the translated sentence, which is
  // not in the label before that. The sentence naming both addresses and articles becomes one that
  // fits the frame. If it is not found, replace leaves the label unchanged.
  FrameInfoTextAdressen->LabelInfo->setText(
      FrameInfoTextAdressen->LabelInfo->text().replace(T("Jede Adresse/Artikel kann mit 3 zusätzlichen Information versehen werden."),
                                                       T("Jede Adresse kann mit 3 zusätzlichen Information versehen werden.")));
  FrameInfoTextArtikel->LabelInfo->setText(
      FrameInfoTextArtikel->LabelInfo->text().replace(T("Jede Adresse/Artikel kann mit 3 zusätzlichen Information versehen werden."),
                                                      T("Jeder Artikel kann mit 3 zusätzlichen Information versehen werden.")));
  LabelRechnungseinstellungenInfo->setText(
      T("Verhalten beim Druck einer Rechnung aus einem geöffneten Vorgang:") + QStringLiteral("\n\n") +
      T("Wird der Vorgang nicht verbucht, werden das Rechnungsjournal, die Lagermengen und der Vorgangsstatus in der "
        "Vorgangsliste nicht aktualisiert. Eine nachträgliche Buchung des Vorgangs kann jederzeit über das Drucken aus "
        "der Vorgangsliste erfolgen."));

  // Loads the settings list afresh before the edits are filled. The second argument of each getter
  // is the value shown when nothing is stored, for example "0049" as country code, and without a
  // stored choice the button for not posting the invoice is checked.
  TSettingsList& settings = FDM.GetSettings();
  settings.Load();
  const QString device = QString::fromStdString(settings.GetValue("TAPI_DEVICE", ""));
  EditAmiHost->setText(QString::fromStdString(settings.GetValue("TAPI_AMI_HOST", "")));
  EditAmiPort->setText(QString::fromStdString(settings.GetValue("TAPI_AMI_PORT", "5038")));
  EditAmiUser->setText(QString::fromStdString(settings.GetValue("TAPI_AMI_USER", "")));
  EditAmiSecretFile->setText(QString::fromStdString(settings.GetValue("TAPI_AMI_SECRET_FILE", "")));
  EditAmiContext->setText(QString::fromStdString(settings.GetValue("TAPI_AMI_CONTEXT", "from-internal")));
  FillTapiDevices();
  // A stored device that the telephony manager does not report now, or that could not be asked
  // for, is still offered, so that opening the dialog and pressing OK does not lose it.
  if (!device.isEmpty() && ComboBoxTAPIDevice->findText(device) < 0) ComboBoxTAPIDevice->addItem(device);
  // Must come after the box is filled, because adding the first item to an empty combo box makes
  // that item current. Without this line a user with no stored device would see the first one and
  // save it with OK.
  ComboBoxTAPIDevice->setEditText(device);
  EditTAPICountryCode->setText(QString::fromStdString(settings.GetValue("TAPI_OWN_COUNTRY_CODE", "0049")));
  EditTAPITKPraefix->setText(QString::fromStdString(settings.GetValue("TAPI_TK_PRAEFIX", "0")));
  CheckBoxTAPIEnabled->setChecked(settings.GetBool("TAPI_ENABLED", false));
  (settings.GetBool("RECHNUNG_DRUCK_BUCHEN", false) ? RadioBuchen : RadioNichtBuchen)->setChecked(true);
}

TFormOptionen::~TFormOptionen() {
  // open table work that was not written is dropped
  for (TAbstractSimpleDBFrame* f : TableFrames()) {
    // Caught frame by frame, so one that fails does not keep the rest from being finished and
    // detached, and because an exception leaving a destructor ends the program.
    try {
      f->FinishEdit(false);
    } catch (...) {
    }
    // The frames are child widgets and are deleted by the base class destructor, which runs after
    // the member IBTransaction is gone. Detaching them keeps them from holding a pointer to a
    // destroyed transaction.
    f->SetSharedTransaction(nullptr);
  }
  if (IBTransaction.Active()) {
    try {
      IBTransaction.Rollback();
    } catch (...) {
    }
  }
}

// The order matters to ApplyChanges, which finishes the frames in this sequence, so the first
// refusal comes from the earliest frame in it. A new table page has to be added here as well as in
// Prepare, or its edits are neither checked nor saved.
std::vector<TAbstractSimpleDBFrame*> TFormOptionen::TableFrames() const {
  return {FrameWaehrung1,   FrameMwSt1,        FrameZahlBed1,         FrameLager1,
          FrameAdrNrMaske1, FrameVorgangNrMaske1, FrameProjNrMaske1, FrameArtNrMaske1,
          FrameBLNrMaske1,  FrameInfoTextAdressen, FrameInfoTextArtikel, FrameWarengruppen1,
          FrameOrt1};
}

// Hiding the tab bar keeps the user on the chosen page, so GetSelectedKey later reads the key from
// the page the caller asked for.
void TFormOptionen::ShowOnly(QWidget* Page) {
  JvPageControl1->setCurrentWidget(Page);
  JvPageControl1->tabBar()->hide();
}

// Code 0 shows all pages, 1 to 8 and 10 show a single page, and 9 shows a selection of them. The
// transaction is started first because the frames open their tables in it.
void TFormOptionen::Prepare(int PageCode) {
  if (!IBTransaction.Active()) IBTransaction.Start();
  std::vector<TAbstractSimpleDBFrame*> open;
  auto all = [&] {
    open = {FrameWaehrung1, FrameMwSt1, FrameZahlBed1, FrameLager1, FrameAdrNrMaske1, FrameVorgangNrMaske1,
            FrameProjNrMaske1, FrameArtNrMaske1, FrameBLNrMaske1, FrameInfoTextAdressen, FrameInfoTextArtikel,
            FrameWarengruppen1, FrameOrt1};
  };
  switch (PageCode) {
    case 0:
      all();
      JvPageControl1->setCurrentIndex(0);
      break;
    case 1: open = {FrameWaehrung1}; ShowOnly(TabSheetWaehrung); break;
    case 2: open = {FrameMwSt1}; ShowOnly(TabSheetMwSt); break;
    case 3: open = {FrameZahlBed1}; ShowOnly(TabSheetZahlBed); break;
    case 4: open = {FrameLager1}; ShowOnly(TabSheetLager); break;
    case 5:
      open = {FrameAdrNrMaske1, FrameVorgangNrMaske1, FrameProjNrMaske1, FrameArtNrMaske1, FrameBLNrMaske1};
      ShowOnly(TabSheetNummernmasken);
      break;
    case 6: open = {FrameInfoTextAdressen, FrameInfoTextArtikel}; ShowOnly(TabSheetInfoText); break;
    case 7: open = {FrameWarengruppen1}; ShowOnly(TabSheetWarengruppen); break;
    case 8: open = {FrameOrt1}; ShowOnly(TabSheetOrt); break;
    case 9:
      // Opens just the frames on the pages that stay visible. Stock places and number masks are
      // neither opened nor shown; the telephony and invoice pages have no table frame and are only
      // hidden.
      open = {FrameWaehrung1, FrameMwSt1, FrameZahlBed1, FrameInfoTextAdressen, FrameInfoTextArtikel,
              FrameWarengruppen1, FrameOrt1};
      for (QWidget* p : {TabSheetLager, TabSheetNummernmasken, TabSheetTAPI, TabSheetRechnungseinstellungen})
        JvPageControl1->setTabVisible(JvPageControl1->indexOf(p), false);
      JvPageControl1->setCurrentIndex(0);
      break;
    // No table frame belongs to this page, so the list stays empty and nothing is opened.
    case 10: ShowOnly(TabSheetRechnungseinstellungen); break;
    // The transaction is already running at this point; the destructor rolls it back when the
    // exception leaves ShowOptionen.
    default: throw std::invalid_argument("options page code " + std::to_string(PageCode));
  }
  // The two info text frames share one class and must be told which table they serve, so they
  // cannot go through the plain Open call.
  for (TAbstractSimpleDBFrame* f : open) {
    if (f == FrameInfoTextAdressen)
      FrameInfoTextAdressen->OpenTable("ADR");
    else if (f == FrameInfoTextArtikel)
      FrameInfoTextArtikel->OpenTable("ART");
    else
      f->Open();
  }
  // Remembered so that ReopenFrames, after a failed save, loads the same frames again and no
  // others.
  FOpened = open;
}

// Brings the pages back to the stored state after a rollback. The rollback ended the transaction,
// so a new one is started before the frames read. The article group frame is refreshed through its
// timer handler instead of Open.
void TFormOptionen::ReopenFrames() {
  if (!IBTransaction.Active()) IBTransaction.Start();
  for (TAbstractSimpleDBFrame* f : FOpened) {
    if (f == FrameInfoTextAdressen)
      FrameInfoTextAdressen->OpenTable("ADR");
    else if (f == FrameInfoTextArtikel)
      FrameInfoTextArtikel->OpenTable("ART");
    else if (f == FrameWarengruppen1)
      FrameWarengruppen1->TimerAbfrageTimer();
    else
      f->Open();
  }
}

// Goes by the current tab, not by the page code, so with several tabs visible the result depends
// on the page the user was on last. Pages without a single key, such as the number masks or info
// texts, give an empty key.
TUID TFormOptionen::GetSelectedKey() const {
  QWidget* page = JvPageControl1->currentWidget();
  if (page == TabSheetWaehrung) return FrameWaehrung1->GetCurrentKey();
  if (page == TabSheetMwSt) return FrameMwSt1->GetCurrentKey();
  if (page == TabSheetZahlBed) return FrameZahlBed1->GetCurrentKey();
  if (page == TabSheetLager) return FrameLager1->GetCurrentKey();
  if (page == TabSheetWarengruppen) return FrameWarengruppen1->GetCurrentKey();
  if (page == TabSheetOrt) return FrameOrt1->GetCurrentKey();
  return {};
}

// Asks the table frames only, and stops at the first one that reports a change.
bool TFormOptionen::IsModified() const {
  for (TAbstractSimpleDBFrame* f : TableFrames())
    if (f->IsModified()) return true;
  return false;
}

// Save = true writes and false discards; Final = true ends the work, while false ("Übernehmen")
// keeps the dialog usable. The order is frames, transaction, required fields, settings, telephony.
// An exception from the first two steps reaches the caller before any setting has been touched, so
// a failed save leaves the settings list as it was.
void TFormOptionen::ApplyChanges(bool Save, bool Final) {
  // every frame's pending edit first: a refusal leaves all of them unwritten
  for (TAbstractSimpleDBFrame* f : TableFrames()) f->FinishEdit(Save);
  if (IBTransaction.Active()) {
    try {
      FinishTransaction(IBTransaction, Save, Final);
    } catch (...) {
      // nothing of any page is written: roll back and show the database's state again
      if (IBTransaction.Active()) {
        // A failure of the rollback or of the reopening below is swallowed on purpose: the user
        // should see the reason the save failed, and that is the exception rethrown at the end of
        // this block.
        try {
          IBTransaction.Rollback();
        } catch (...) {
        }
      }
      try {
        ReopenFrames();
      } catch (...) {
      }
      // Rethrows the exception from FinishTransaction, not one from the two inner blocks, as those
      // have already been handled.
      throw;
    }
  }
  // Discarding ends here; the widgets on the pages without tables are simply not read.
  if (!Save) return;
  UserDefinedRequiredField->Save();
  TSettingsList& settings = FDM.GetSettings();
  settings.SetValue("TAPI_DEVICE", ComboBoxTAPIDevice->currentText().toStdString());
  settings.SetValue("TAPI_OWN_COUNTRY_CODE", EditTAPICountryCode->text().toStdString());
  settings.SetValue("TAPI_TK_PRAEFIX", EditTAPITKPraefix->text().toStdString());
  settings.SetBool("TAPI_ENABLED", CheckBoxTAPIEnabled->isChecked());
  TakeAmiSettings();
  settings.SetBool("RECHNUNG_DRUCK_BUCHEN", RadioBuchen->isChecked());
  // "Übernehmen" stops here with the new values in the settings list only; writing the list and
  // passing the values to telephony is left to the final call. A transaction has to be running
  // again, because the frames stay open for further editing.
  if (!Final) {
    if (!IBTransaction.Active()) IBTransaction.Start();
    return;
  }
  settings.Save();
  // Telephony is optional: the slot may be empty, or it may return null, and both cases skip the
  // update. The argument is true when there is no configuration or it does not force the light
  // edition, and the null test has to come first because the second part dereferences qvoConfig.
  if (SalesCoreSlots().GetTapiManager) {
    if (ISalesTelephony* tapi = SalesCoreSlots().GetTapiManager(!qvoConfig || !qvoConfig->ForceSalesLight)) {
      tapi->SetDevice(ComboBoxTAPIDevice->currentText().toStdString());
      tapi->SetActive(CheckBoxTAPIEnabled->isChecked());
    }
  }
  TNormalizePhoneNumber& phone = FDM.GetPhoneNormalizer();
  phone.CountryPrefix = EditTAPICountryCode->text().toStdString();
  // One edit feeds two rules: the same prefix, for example "0", is used for stripping and for
  // dialling.
  phone.PrefixToStrip = EditTAPITKPraefix->text().toStdString();
  phone.PrefixToDial = EditTAPITKPraefix->text().toStdString();
  // the caller display is rebuilt with the new rules at the next call
  FDM.ClearTelefonnummernListe();
}

// Changes the settings list in memory and does not store it. Blanks around the input are cut off,
// so a pasted host name or file path with a trailing space still works.
void TFormOptionen::TakeAmiSettings() {
  TSettingsList& settings = FDM.GetSettings();
  settings.SetValue("TAPI_AMI_HOST", EditAmiHost->text().trimmed().toStdString());
  settings.SetValue("TAPI_AMI_PORT", EditAmiPort->text().trimmed().toStdString());
  settings.SetValue("TAPI_AMI_USER", EditAmiUser->text().trimmed().toStdString());
  settings.SetValue("TAPI_AMI_SECRET_FILE", EditAmiSecretFile->text().trimmed().toStdString());
  settings.SetValue("TAPI_AMI_CONTEXT", EditAmiContext->text().trimmed().toStdString());
}

void TFormOptionen::FillTapiDevices() {
  ISalesTelephony* tapi =
      SalesCoreSlots().GetTapiManager ? SalesCoreSlots().GetTapiManager(!qvoConfig || !qvoConfig->ForceSalesLight) : nullptr;
  // Without telephony the box stays empty here, and the constructor adds the stored device
  // afterwards.
  if (!tapi) return;
  try {
    for (const std::string& d : tapi->GetDevices()) ComboBoxTAPIDevice->addItem(QString::fromStdString(d));
  } catch (const std::exception&) {
    // the system is not reachable now; "Testen" says why
  }
}

void TFormOptionen::ButtonTestTapiDeviceClick() {
  ISalesTelephony* tapi =
      SalesCoreSlots().GetTapiManager ? SalesCoreSlots().GetTapiManager(!qvoConfig || !qvoConfig->ForceSalesLight) : nullptr;
  // Unlike FillTapiDevices, which gives up quietly, this was asked for by the user, so the missing
  // connection is reported.
  if (!tapi) throw std::runtime_error(_("Auf diesem Rechner ist keine Telefonanbindung eingerichtet."));
  TakeAmiSettings();  // the test uses what the page shows
  // The success message is reached only if this call does not throw; an exception goes to the
  // click handler set up in the constructor, which shows it.
  tapi->TestDevice(ComboBoxTAPIDevice->currentText().toStdString());
  MessageDlg(T("Test erfolgreich."), TMsgDlgType::mtInformation, mbOK, this);
}

void TFormOptionen::BitBtn1Click() {
  // Enter presses the default button without moving the focus. Taking the focus here makes the
  // field being edited lose it, so its focus-out handling has run before anything is saved.
  BitBtn1->setFocus();
  // Runs before anything is written, so an exception from this check leaves the dialog open and
  // the transaction untouched.
  FrameMwSt1->CheckDefault();
  ApplyChanges(true, true);
  FClosing = true;
  // Calls the base class directly: everything is saved, and the override has nothing left to ask.
  QDialog::done(mrOk);
}

void TFormOptionen::Button1Click() { ApplyChanges(true, false); }

// Each way of closing that does not come from a completed save ends up here. Yes saves and closes
// with mrOk, even though the user pressed Cancel, so that the caller learns that data has changed.
// No discards and closes with mrCancel, and Abort keeps the dialog open.
void TFormOptionen::done(int Result) {
  // FormCloseQuery
  if (FClosing || Result == mrOk) {
    QDialog::done(Result);
    return;
  }
  if (IsModified()) {
    const int answer = MessageDlg(T("Möchten Sie die Änderungen speichern?"), TMsgDlgType::mtConfirmation,
                                  mbYes | mbNo | mbAbort, this);
    if (answer == mrAbort) return;
    try {
      if (answer == mrYes) {
        ApplyChanges(true, true);
        FClosing = true;
        QDialog::done(mrOk);
        return;
      }
      // Finishes the frames without saving and ends the transaction now, so an error can still be
      // shown while the dialog exists.
      ApplyChanges(false, true);
    } catch (const std::exception& e) {
      // A failed save or discard keeps the dialog open, so the user can correct the input or
      // decide again.
      ShowException(e, this);
      return;
    }
  }
  // Also reached when nothing was modified. The transaction may still be active in that case, and
  // the destructor rolls it back.
  FClosing = true;
  QDialog::done(mrCancel);
}

// ---- calls --------------------------------------------------------------------------------

int ShowOptionen(TDMMain& DM, QWidget* Owner, int PageCode, TUID& SelectedKey) {
  TFormOptionen form(DM, Owner);
  form.Prepare(PageCode);
  const int result = form.exec();
  // Read while the form and its frames still exist, and filled in after a cancel too, so callers
  // have to look at the result before they use the key.
  SelectedKey = form.GetSelectedKey();
  if ((PageCode == 0 || PageCode == 7) && result == mrOk) DM.Lookups().ClearWarengruppenCache();
  return result;
}

int ShowOptionen(int PageCode, TUID& SelectedKey) {
  // The other overload takes the data module by reference, so a missing one must be caught before
  // it is dereferenced.
  if (!DMMain) throw std::runtime_error(_("Keine Verbindung zur Datenbank."));
  // above the modal window that asks (wizard, editor), else above the main window
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = Form1Sales ? static_cast<QWidget*>(Form1Sales) : QApplication::activeWindow();
  return ShowOptionen(*DMMain, owner, PageCode, SelectedKey);
}

void RegisterOptionen() {
  // The slot takes only a page code, so the selected key and the dialog result are dropped;
  // callers that need them use ShowOptionen itself. Until this has run, the slot does not lead to
  // this dialog.
  SalesCoreSlots().ShowOptionen = [](int PageCode) {
    TUID key;
    ShowOptionen(PageCode, key);
  };
}

}  // namespace kelmoria

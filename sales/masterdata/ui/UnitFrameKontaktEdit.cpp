#include "UnitFrameKontaktEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "UnitAdrUiHelpers.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitChoiceModel.h"
#include "UnitConfig.h"
#include "UnitDMAdr.h"
#include "UnitDMKontakt.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitDialogHelpers.h"
#include "UnitOptionen.h"
#include "UnitReportAdressen.h"
#include "UnitStandardLook.h"
#include "UnitSalesFormat.h"
#include "QtText.h"

namespace kelmoria {

namespace {

std::string Text(QComboBox* box) {
  if (!box->isEditable()) return box->currentData().toString().toStdString();
  return box->currentText().toStdString();
}

bool Missing(const memtable::TMemTable& t, const char* field) { return t.IsNull(field) || t.AsString(field).empty(); }

}  // namespace

TFrameKontaktEdit::TFrameKontaktEdit(QWidget* parent, TDMMain* dm) : QWidget(parent) {
  setObjectName("FrameKontaktEdit");
  auto* outer = new QVBoxLayout(this);
  auto* kontakt = new QGroupBox(Q(_("Kontakt ")), this);
  kontakt->setObjectName("JvgGroupBox1");
  outer->addWidget(kontakt);
  auto* grid = new QGridLayout(kontakt);
  int row = 0;

  wwDBComboBoxAnrede = new QComboBox(kontakt);
  wwDBComboBoxAnrede->setEditable(true);
  wwDBComboBoxTitel = new QComboBox(kontakt);
  wwDBComboBoxTitel->setEditable(true);
  FillAnredeTitel(dm, wwDBComboBoxAnrede, wwDBComboBoxTitel);
  grid->addWidget(AdrLabel(kontakt, "Anrede:", true), row, 0);
  grid->addWidget(wwDBComboBoxAnrede, row, 1);
  grid->addWidget(AdrLabel(kontakt, "Titel:", false), row, 2);
  grid->addWidget(wwDBComboBoxTitel, row++, 3);

  wwDBEdit1 = new QLineEdit(kontakt);
  wwDBEdit2 = new QLineEdit(kontakt);
  grid->addWidget(AdrLabel(kontakt, "Name:", true), row, 0);
  grid->addWidget(wwDBEdit1, row, 1);
  grid->addWidget(wwDBEdit2, row++, 2, 1, 2);
  wwDBEdit3 = new QLineEdit(kontakt);
  grid->addWidget(AdrLabel(kontakt, "Vorname:", false), row, 0);
  grid->addWidget(wwDBEdit3, row++, 1, 1, 3);

  A_MakeCallPhone1 = new QAction(QIcon::fromTheme("call-start"), Q(_("anrufen")), this);
  A_MakeCallPhone1->setToolTip(Q(_("anrufen")));
  A_MakeCallMobil = new QAction(QIcon::fromTheme("call-start"), Q(_("anrufen")), this);
  A_MakeCallMobil->setToolTip(Q(_("anrufen")));
  auto phoneRow = [&](const char* caption, QLineEdit*& edit, QAction* action) {
    edit = new QLineEdit(kontakt);
    auto* button = new QToolButton(kontakt);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    grid->addWidget(AdrLabel(kontakt, caption, false), row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    grid->addWidget(button, row++, 3);
  };
  phoneRow("Telefon:", wwDBEdit6, A_MakeCallPhone1);
  phoneRow("Mobilfunk:", wwDBEdit8, A_MakeCallMobil);
  connect(A_MakeCallPhone1, &QAction::triggered, this, [this] {
    if (Form1Sales) Form1Sales->Dial(wwDBEdit6->text().toStdString());
  });
  connect(A_MakeCallMobil, &QAction::triggered, this, [this] {
    if (Form1Sales) Form1Sales->Dial(wwDBEdit8->text().toStdString());
  });
  wwDBEdit10 = new QLineEdit(kontakt);
  grid->addWidget(AdrLabel(kontakt, "E-Mail:", false), row, 0);
  grid->addWidget(wwDBEdit10, row++, 1, 1, 3);
  wwDBRichEdit1 = new QTextEdit(kontakt);
  wwDBRichEdit1->setAcceptRichText(true);
  wwDBRichEdit1->setDocumentTitle(Q(_("Bemerkung")));
  wwDBRichEdit1->setMaximumHeight(80);
  grid->addWidget(AdrLabel(kontakt, "Bemerkung:", false), row, 0);
  grid->addWidget(wwDBRichEdit1, row++, 1, 1, 3);

  GroupBox1 = new QGroupBox(Q(_("Mandanteninformationen")), kontakt);
  GroupBox1->setObjectName("GroupBox1");
  auto* g = new QGridLayout(GroupBox1);
  LabelKontoName = AdrLabel(GroupBox1, "Benutzername:", true);
  LabelKuerzel = AdrLabel(GroupBox1, "Benutzerkürzel:", true);
  LabelPasswort = AdrLabel(GroupBox1, "Passwort:", true);
  LabelBestaetigung = AdrLabel(GroupBox1, "Passwortbestätigung:", true);
  wwDBEdit4 = new QLineEdit(GroupBox1);
  wwDBEdit5 = new QLineEdit(GroupBox1);
  wwDBEdit7 = new QLineEdit(GroupBox1);
  wwDBEdit7->setEchoMode(QLineEdit::Password);
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setEchoMode(QLineEdit::Password);
  LabelProvArt = AdrLabel(GroupBox1, "Provisionsart:", true);
  LabelProvProz = AdrLabel(GroupBox1, "Provision (%):", true);
  wwDBComboBox1 = new QComboBox(GroupBox1);
  provArt_ = new TChoiceModel(this);
  FillProvArtCombo(provArt_);
  FillComboEntries(wwDBComboBox1, provArt_->Entries());
  wwDBSpinEdit1 = new QDoubleSpinBox(GroupBox1);
  wwDBSpinEdit1->setSingleStep(1);
  wwDBSpinEdit1->setDecimals(2);
  wwDBSpinEdit1->setRange(-1000, 1000);
  g->addWidget(LabelKontoName, 0, 0);
  g->addWidget(wwDBEdit4, 0, 1);
  g->addWidget(LabelKuerzel, 0, 2);
  g->addWidget(wwDBEdit5, 0, 3);
  g->addWidget(LabelPasswort, 1, 0);
  g->addWidget(wwDBEdit7, 1, 1);
  g->addWidget(LabelBestaetigung, 1, 2);
  g->addWidget(Edit1, 1, 3);
  g->addWidget(LabelProvArt, 2, 0);
  g->addWidget(wwDBComboBox1, 2, 1);
  g->addWidget(LabelProvProz, 2, 2);
  g->addWidget(wwDBSpinEdit1, 2, 3);
  grid->addWidget(GroupBox1, row++, 0, 1, 4);

  DBCheckBox1 = new QCheckBox(Q(_("Kontakt gesperrt")), kontakt);
  grid->addWidget(DBCheckBox1, row++, 0, 1, 4);
  GroupBoxGesperrt = new QGroupBox(Q(_("Bemerkung zur Sperre ")), kontakt);
  auto* gl = new QVBoxLayout(GroupBoxGesperrt);
  DBMemo1 = new QPlainTextEdit(GroupBoxGesperrt);
  DBMemo1->setMaximumHeight(70);
  gl->addWidget(DBMemo1);
  grid->addWidget(GroupBoxGesperrt, row++, 0, 1, 4);

  if (qvoConfig && qvoConfig->ForceSalesLight) GroupBox1->hide();

  // Every input goes to its field at once, so checks and the owner see it.
  Bind(wwDBEdit1, "NAME1");
  Bind(wwDBEdit2, "NAME2");
  Bind(wwDBEdit3, "VORNAME");
  Bind(wwDBEdit6, "TELEFON");
  Bind(wwDBEdit8, "MOBILFUNK");
  Bind(wwDBEdit10, "E_MAIL");
  Bind(wwDBEdit4, "KONTO_NAME");
  Bind(wwDBEdit5, "KUERZEL");
  Bind(wwDBEdit7, "KONTO_PW");
  connect(wwDBComboBoxAnrede, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { Store("ANREDE", t.toStdString()); });
  connect(wwDBComboBoxTitel, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { Store("TITEL", t.toStdString()); });
  connect(wwDBComboBox1, &QComboBox::currentIndexChanged, this,
          [this](int) { Store("PROV_ART", Text(wwDBComboBox1)); });
  connect(wwDBSpinEdit1, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (loading_ || !table_ || table_->State() == memtable::TState::Browse) return;
    table_->SetValue("PROV_PROZ", v);
  });
  connect(wwDBRichEdit1, &QTextEdit::textChanged, this, [this] {
    if (loading_ || !table_ || table_->State() == memtable::TState::Browse) return;
    table_->SetValue("BEMERKUNG", wwDBRichEdit1->toHtml().toStdString());
  });
  connect(DBMemo1, &QPlainTextEdit::textChanged, this,
          [this] { Store("SPERRBEMERKUNG", DBMemo1->toPlainText().toStdString()); });
  connect(DBCheckBox1, &QCheckBox::toggled, this, &TFrameKontaktEdit::DBCheckBox1Click);
}

void TFrameKontaktEdit::Bind(QLineEdit* edit, const char* field) {
  connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { Store(field, t.toStdString()); });
}

void TFrameKontaktEdit::Store(const char* field, const std::string& value) {
  if (loading_ || !table_ || table_->State() == memtable::TState::Browse) return;
  table_->SetValue(field, value);
}

void TFrameKontaktEdit::Load() {
  loading_ = true;
  auto s = [&](const char* f) { return Q(table_->AsString(f)); };
  wwDBComboBoxAnrede->setCurrentText(s("ANREDE"));
  wwDBComboBoxTitel->setCurrentText(s("TITEL"));
  wwDBEdit1->setText(s("NAME1"));
  wwDBEdit2->setText(s("NAME2"));
  wwDBEdit3->setText(s("VORNAME"));
  wwDBEdit6->setText(s("TELEFON"));
  wwDBEdit8->setText(s("MOBILFUNK"));
  wwDBEdit10->setText(s("E_MAIL"));
  const QString bemerkung = s("BEMERKUNG");
  if (Qt::mightBeRichText(bemerkung))
    wwDBRichEdit1->setHtml(bemerkung);
  else
    wwDBRichEdit1->setPlainText(bemerkung);
  wwDBEdit4->setText(s("KONTO_NAME"));
  wwDBEdit5->setText(s("KUERZEL"));
  wwDBEdit7->setText(s("KONTO_PW"));
  const int art = wwDBComboBox1->findData(s("PROV_ART"));
  wwDBComboBox1->setCurrentIndex(art >= 0 ? art : 0);
  wwDBSpinEdit1->setValue(table_->AsFloat("PROV_PROZ"));
  DBCheckBox1->setChecked(table_->AsString("GESPERRT") == "J");
  DBMemo1->setPlainText(s("SPERRBEMERKUNG"));
  // The texts may not grow beyond their fields.
  for (auto [edit, field] : {std::pair{wwDBEdit1, "NAME1"}, {wwDBEdit2, "NAME2"}, {wwDBEdit3, "VORNAME"},
                             {wwDBEdit6, "TELEFON"}, {wwDBEdit8, "MOBILFUNK"}, {wwDBEdit10, "E_MAIL"},
                             {wwDBEdit4, "KONTO_NAME"}, {wwDBEdit5, "KUERZEL"}, {wwDBEdit7, "KONTO_PW"}}) {
    const int f = table_->FindField(field);
    if (f >= 0 && table_->Fields()[f].Size > 0) edit->setMaxLength(table_->Fields()[f].Size);
  }
  loading_ = false;
}

void TFrameKontaktEdit::SetDataSource(memtable::TMemTable* dataSource, bool showAccount, bool showCommission) {
  if (!dataSource) throw std::runtime_error(Msg(TMsg::ObjektNichtInitialisiert));
  table_ = dataSource;
  showAccount_ = showAccount;
  showCommission_ = showCommission;
  Load();
  for (QWidget* w : std::initializer_list<QWidget*>{LabelProvArt, wwDBComboBox1, wwDBSpinEdit1, LabelProvProz})
    w->setVisible(showCommission);
  for (QWidget* w : std::initializer_list<QWidget*>{LabelKontoName, LabelKuerzel, LabelPasswort, LabelBestaetigung,
                                                    wwDBEdit4, wwDBEdit5, wwDBEdit7, Edit1})
    w->setVisible(showAccount);
  GroupBox1->setVisible(showAccount || showCommission);
  if (qvoConfig && qvoConfig->ForceSalesLight) {
    GroupBox1->hide();
    showAccount_ = showCommission_ = false;
    DBCheckBox1->hide();
    GroupBoxGesperrt->hide();
  }
  // Another user's commission stays hidden; its checks still run.
  const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
  if (table_->AsString("KONTO_NAME") != user)
    for (QWidget* w : std::initializer_list<QWidget*>{LabelProvArt, wwDBComboBox1, wwDBSpinEdit1, LabelProvProz})
      w->hide();
  if (!table_->IsNull("PROJ_ID") || !table_->IsNull("VORGANG_ID")) {
    DBCheckBox1->hide();
    GroupBoxGesperrt->hide();
  }
}

void TFrameKontaktEdit::SetReadOnly() {
  for (QWidget* w : std::initializer_list<QWidget*>{wwDBComboBoxAnrede, wwDBComboBoxTitel, wwDBEdit1, wwDBEdit2,
                                                    wwDBEdit3, wwDBEdit6, wwDBEdit8, wwDBEdit10, wwDBRichEdit1,
                                                    wwDBEdit4, wwDBEdit5, wwDBEdit7, wwDBSpinEdit1, wwDBComboBox1,
                                                    DBCheckBox1, DBMemo1})
    w->setEnabled(false);
}

void TFrameKontaktEdit::SetPasswortBestaetigung(const QString& text) { Edit1->setText(text); }

void TFrameKontaktEdit::DBCheckBox1Click(bool checked) {
  if (loading_ || !table_ || table_->State() == memtable::TState::Browse) return;
  Store("GESPERRT", checked ? "J" : "N");
  const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
  const QString when = DateTimeText(QDateTime::currentDateTime());
  std::string line = _(checked ? "Gesperrt von: %s am: %s" : "Sperrung aufgehoben von: %s am: %s");
  line.replace(line.find("%s"), 2, user);
  line.replace(line.find("%s"), 2, when.toStdString());
  QString memo = DBMemo1->toPlainText();
  if (!memo.isEmpty()) memo += '\n';
  DBMemo1->setPlainText(memo + Q(line));  // the memo's change writes the field
}

void TFrameKontaktEdit::CheckRequiredFields() {
  wwDBRichEdit1->setFocus();
  if (!table_) throw std::runtime_error(Msg(TMsg::ObjektNichtInitialisiert));
  const auto& t = *table_;
  if (Missing(t, "ANREDE")) throw std::runtime_error(_("Feld Anrede muss einen Wert haben!"));
  if (Missing(t, "NAME1")) throw std::runtime_error(_("Feld Name muss einen Wert haben!"));
  if (showAccount_) {
    if (Missing(t, "KONTO_NAME")) throw std::runtime_error(_("Feld Benutzername muss einen Wert haben!"));
    if (Missing(t, "KUERZEL")) throw std::runtime_error(_("Feld Benutzerkürzel muss einen Wert haben!"));
    if (Missing(t, "KONTO_PW")) throw std::runtime_error(_("Feld Passwort muss einen Wert haben!"));
    if (t.AsString("KONTO_PW") != Edit1->text().toStdString()) throw std::runtime_error(Msg(TMsg::PasswortUngleich));
  }
  if (showCommission_) {
    if (Missing(t, "PROV_ART")) throw std::runtime_error(_("Feld Provisionsart muss einen Wert haben!"));
    if (t.IsNull("PROV_PROZ") || wwDBSpinEdit1->text().isEmpty())
      throw std::runtime_error(_("Feld Provision(%) muss einen Wert haben!"));
  }
}

TFormKontaktEdit::TFormKontaktEdit(QWidget* parent, TDMMain* dm) : QDialog(parent) {
  setWindowTitle(Q(_("Kontakt")));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  FrameKontaktEdit1 = new TFrameKontaktEdit(this, dm);
  layout->addWidget(FrameKontaktEdit1);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(Q(_("OK")), QDialogButtonBox::AcceptRole);
  ok->setObjectName("BitBtn1");
  ok->setIcon(QIcon::fromTheme("dialog-ok"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(Q(_("Abbrechen")), QDialogButtonBox::RejectRole);
  cancel->setObjectName("BitBtn2");
  cancel->setIcon(QIcon::fromTheme("dialog-cancel"));
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, this, &TFormKontaktEdit::BitBtn1Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  ApplyStandardLook(this);
  TranslateComponent(this);
}

void TFormKontaktEdit::BitBtn1Click() {
  try {
    FrameKontaktEdit1->CheckRequiredFields();
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return;
  }
  accept();
}

void RegisterKontaktDialog() {
  SalesMasterdataSlots().KontaktDialog = [](TDMKontakt& module, bool showAccount, bool showCommission,
                                       const std::string& pw) {
    // the dialog works on the connected tenant; before one is connected the edit is cancelled
    if (!DMMain) return false;
    TFormKontaktEdit dialog(Form1Sales, DMMain);
    dialog.SetDataSource(&module.CDSKontakte, showAccount, showCommission);
    if (!pw.empty()) dialog.SetPasswortBestaetigung(Q(pw));
    if (module.NurLesen()) dialog.FrameKontaktEdit1->SetReadOnly();
    return dialog.exec() == QDialog::Accepted;
  };
}

void RegisterAdrOptionen() {
  SalesMasterdataSlots().AdrOptionen = [](TDMMain& dm, int pageCode, TUID& selectedKey) {
    return ShowOptionen(dm, Form1Sales, pageCode, selectedKey) == mrOk;
  };
}

namespace {
// The opened address list as the report's main data; the list's cursor is
// the report's, so the dialog starts on the address the user chose.
class TAdrListPipeline : public report::TReportPipeline {
 public:
  explicit TAdrListPipeline(memtable::TMemTable& t) : t_(t) { SetName("Adressen"); }
  std::vector<std::string> FieldNames() const override {
    std::vector<std::string> names;
    for (const auto& f : t_.Fields()) names.push_back(f.Name);
    return names;
  }
  void First() override {
    t_.First();
    FireRecordChanged();
  }
  void Next() override {
    t_.Next();
    if (!t_.Eof()) FireRecordChanged();
  }
  bool Eof() const override { return t_.Eof() || t_.RecordCount() == 0; }
  db::TValue Value(const std::string& field) const override {
    return Eof() ? db::TValue{} : t_.Value(field);
  }

 private:
  memtable::TMemTable& t_;
};
}  // namespace

void RegisterAdrDrucken() {
  SalesMasterdataSlots().AdrDruck = [](TDMMain& dm, memtable::TMemTable& adressen, int formularID,
                                  db::TTransaction* transaction) {
    TAdrListPipeline list(adressen);
    TFormReportAdressen form(dm, Form1Sales);
    form.Execute(&list, formularID, transaction, 0);
    form.exec();
  };
}

}  // namespace kelmoria

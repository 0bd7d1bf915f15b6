/*
 * Backs up and restores a tenant database from a window and shows the output of the running job
 * line by line. The constructor fills the tenant list over a short-lived connection and then
 * disconnects the data module, which closeEvent makes up for. Choosing a tenant sets the server,
 * the database path and the backup file in one go; Backup and Restore then take the server from
 * FServer and both paths from the edit fields. Each of them checks for unsaved changes again,
 * since other windows can be edited while this one is open.
 */
#include "UnitBackup.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include "UnitBackupServices.h"
#include "Translation.h"
#include "TranslateWidgets.h"
#include "UnitConfig.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitSalesShellHooks.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {

// Goes through all widgets, not just the top-level ones, so forms inside the work area are found
// too. Qt's placeholder for the modified mark is cut out: "Kunde[*]" is listed as "Kunde".
QStringList WindowsWithUnsavedChanges(const QWidget* except) {
  QStringList names;
  for (QWidget* w : QApplication::allWidgets()) {
    if (w == except || !w->isWindowModified()) continue;
    QString title = w->windowTitle();
    title.remove(QStringLiteral("[*]"));
    names << title;
  }
  return names;
}

void RegisterBackupView() {
  auto& views = SalesCoreUiSlots().Views;
  // The count comes first because the index operator would insert an empty entry. An entry that
  // exists but holds no function is replaced below.
  if (views.count("A_IBBackup") && views["A_IBBackup"]) return;
  views["A_IBBackup"] = [](TForm1Sales& main) -> TSalesView {
    if (!DMMain) return {};
    // The constructor raises on unsaved changes before anything is added to the work area, so a
    // refusal leaves no empty child window behind.
    auto* form = new TFormBackup(*DMMain);
    if (main.MDIArea) {
      QMdiSubWindow* sub = main.MDIArea->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
      // The sub-window owns the form, so deleting it on close deletes the form as well.
      sub->setAttribute(Qt::WA_DeleteOnClose);
      sub->showMaximized();
    } else {
      form->show();
    }
    return {form, nullptr};
  };
}

void TFormBackup::RefuseWithUnsavedChanges() const {
  const QStringList open = WindowsWithUnsavedChanges(this);
  if (open.isEmpty()) return;
  std::string text = _("Das Fenster \"%1\" enthält ungespeicherte Änderungen. Speichern oder verwerfen Sie diese, "
                       "bevor Sie eine Datenbank sichern oder wiederherstellen.");
  // A translation of the text has to keep the %1, because replace raises out_of_range when find
  // returns npos.
  text.replace(text.find("%1"), 2, open.front().toStdString());
  throw std::runtime_error(text);
}

TFormBackup::TFormBackup(TDMMain& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  // Checked before any connection is touched, so a refusal leaves the data module as it was.
  RefuseWithUnsavedChanges();
  setObjectName(QStringLiteral("FormBackup"));
  setWindowTitle(QStringLiteral("Datenbank sichern"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(775, 506);
  auto place = [](QWidget* w, int left, int top, int width, int height) { w->setGeometry(left, top, width, height); };
  Label1 = new QLabel(QStringLiteral("Mandant:"), this);
  place(Label1, 32, 16, 200, 16);
  wwDBComboBox1 = new QComboBox(this);
  place(wwDBComboBox1, 32, 32, 713, 21);
  Label4 = new QLabel(QStringLiteral("Original Datenbank:"), this);
  place(Label4, 32, 64, 200, 16);
  Edit2 = new QLineEdit(this);
  place(Edit2, 32, 80, 713, 21);
  Label2 = new QLabel(QStringLiteral("Sicherungsdatei:"), this);
  place(Label2, 32, 128, 200, 16);
  Edit1 = new QLineEdit(this);
  place(Edit1, 32, 144, 713, 21);
  Button1 = new QPushButton(QStringLiteral("Datenbank sichern"), this);
  place(Button1, 32, 192, 145, 25);
  Button2 = new QPushButton(QStringLiteral("Datenbank wiederherstellen"), this);
  place(Button2, 600, 192, 145, 25);
  CheckBox1 = new QCheckBox(QString::fromUtf8("Mandant überschreiben"), this);
  place(CheckBox1, 600, 224, 145, 17);
  CheckBox1->setChecked(true);
  // right-aligned at 745 as designed, wide enough for this platform's font
  for (QWidget* w : {static_cast<QWidget*>(Button2), static_cast<QWidget*>(CheckBox1)}) {
    const int width = std::max(w->width(), w->sizeHint().width());
    // Keeps the right edge at 745 while the width grows: a width of 145 starts at 600, a width of
    // 190 at 555.
    w->setGeometry(745 - width, w->y(), width, w->height());
  }
  Label3 = new QLabel(QStringLiteral("Output:"), this);
  place(Label3, 32, 248, 200, 16);
  Memo1 = new QPlainTextEdit(this);
  place(Memo1, 32, 264, 713, 233);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TranslateComponent(this);

  FServer = "Localhost";
  FDatabasePath = dm_.IBDatabase1.Params().Database;
  Edit2->setText(QString::fromStdString(FDatabasePath));

  // the tenant list, under the sales login
  const std::string server = qvoConfig ? qvoConfig->MandantDBServer() : std::string();
  // The server's list wins over the local one. With neither configured the path is empty and no
  // connection is opened here.
  const std::string listPath = !server.empty() ? server : (qvoConfig ? qvoConfig->MandantDBLokal() : std::string());
  try {
    if (!listPath.empty()) {
      const TDatabaseLogin login = SalesLogin();
      dm_.IBDatabaseMandant.Disconnect();
      dm_.IBDatabaseMandant.Connect({listPath, login.User, login.Password, "", "ISO8859_1"});
    }
    int current = -1;
    for (const std::string& entry : dm_.FillMandantenCombo()) {
      const auto tab = entry.find('\t');
      // An entry is the name, a tab and the path. Without a tab, find returns npos and npos + 1
      // wraps to 0, so the whole entry serves as both name and path.
      const std::string pfad = entry.substr(tab + 1);
      if (pfad == FDatabasePath) current = wwDBComboBox1->count();
      wwDBComboBox1->addItem(QString::fromStdString(entry.substr(0, tab)), QString::fromStdString(pfad));
    }
    // When the database in use is not in the list, the first tenant is selected instead.
    if (wwDBComboBox1->count() > 0) wwDBComboBox1->setCurrentIndex(current >= 0 ? current : 0);
  } catch (...) {
    dm_.IBDatabaseMandant.Disconnect();
    throw;
  }
  dm_.IBDatabaseMandant.Disconnect();
  // Connected only after the list is filled, so adding entries and setting the index do not run
  // the handler.
  connect(wwDBComboBox1, &QComboBox::currentIndexChanged, this, [this] { wwDBComboBox1Change(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    // Qt does not support exceptions that leave a slot, so errors of the job are caught here and
    // shown.
    try {
      Backup();
    } catch (const std::exception& e) {
      ShowError(e);
    }
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    try {
      Restore();
    } catch (const std::exception& e) {
      ShowError(e);
    }
  });
  // The box is checked at this point, so this call locks the path field and loads the server,
  // backup file and path of the selected tenant.
  CheckBox1Click();
  dm_.Disconnect();  // a database being restored must not be in use
}

TFormBackup::~TFormBackup() = default;

void TFormBackup::wwDBComboBox1Change() {
  // The index is -1 when the list is empty; the fields then keep what they hold.
  if (wwDBComboBox1->currentIndex() < 0) return;
  const TBackupPaths p = ParseTenantPath(wwDBComboBox1->currentData().toString().toStdString());
  FServer = p.Server;
  Edit1->setText(QString::fromStdString(p.BackupFile));
  FDatabasePath = p.Database;
  Edit2->setText(QString::fromStdString(FDatabasePath));
}

// Checked, the path follows the tenant list and is shown read-only in the button colour.
// Unchecked, the path can be typed and the list is disabled, but FServer still holds the server of
// the tenant chosen last.
void TFormBackup::CheckBox1Click() {
  const bool checked = CheckBox1->isChecked();
  wwDBComboBox1->setEnabled(checked);
  Edit2->setReadOnly(checked);
  QPalette pal = Edit2->palette();
  pal.setColor(QPalette::Base, palette().color(checked ? QPalette::Button : QPalette::Base));
  Edit2->setPalette(pal);
  if (checked) wwDBComboBox1Change();
}

void TFormBackup::TextNotify(const std::string& text) {
  Memo1->appendPlainText(QString::fromStdString(text));
  // Lets the memo repaint during a job. User input is held back, so a click cannot start a second
  // job in the middle of the first.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormBackup::Backup() {
  RefuseWithUnsavedChanges();
  Memo1->clear();
  TWaitCursorGuard cursor;
  const std::string file = Edit1->text().toStdString();
  BackupDatabase(FServer, Edit2->text().toStdString(), file, [this](const std::string& l) { TextNotify(l); });
  Ask(QString::fromStdString(_("Datensicherung erfolgreich durchgeführt. Sie können jetzt folgende Datei auf ein "
                               "Sicherungsband/CD kopieren: ")) +
          QStringLiteral("\"%1\"").arg(QString::fromStdString(file)),
      TMsgDlgType::mtInformation, mbOK);
  // Reached only on success: when the job raises, its output stays in the memo for reading.
  Memo1->clear();
}

void TFormBackup::Restore() {
  RefuseWithUnsavedChanges();
  Memo1->clear();
  TWaitCursorGuard cursor;
  const bool replace = CheckBox1->isChecked();
  const std::string file = Edit1->text().toStdString();
  const std::string database = Edit2->text().toStdString();
  // Overwriting needs Yes, Yes and OK in turn; any other answer returns before the database is
  // touched. With the box unchecked the restore starts without a question and is told not to
  // replace.
  if (replace) {
    const QString first = QString::fromStdString(_("Möchten Sie den vorhandenen Mandanten ")) +
                          QStringLiteral("\"%1\"").arg(wwDBComboBox1->currentText()) +
                          QString::fromStdString(_(" mit der Sicherungsdatei ")) +
                          QStringLiteral("\"%1\"").arg(QString::fromStdString(file)) +
                          QString::fromStdString(_("überschreiben?"));
    if (Ask(first, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort) != mrYes) return;
    if (Ask(QString::fromStdString(_("Stellen Sie sicher, dass alle Anwendungen geschlossen sind und niemand mit der "
                                     "aktuellen Datenbank verbunden ist. Möchten Sie mit dem Überschreiben der "
                                     "aktuellen Datenbank fortfahren?")),
            TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort) != mrYes)
      return;
    if (Ask(QString::fromStdString(_("Beginne die aktuelle Datenbank zu überschreiben?")), TMsgDlgType::mtWarning,
            mbOK | mbAbort) != mrOk)
      return;
  }
  RestoreDatabase(FServer, file, database, replace, [this](const std::string& l) { TextNotify(l); });
  Ask(QString::fromStdString(_("Datenwiderherstellung erfolgreich durchgeführt.")), TMsgDlgType::mtInformation, mbOK);
  Memo1->clear();
}

int TFormBackup::Ask(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  return MessageDlg(text, type, buttons, this);
}

void TFormBackup::ShowError(const std::exception& e) { ShowException(e, this); }

void TFormBackup::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Also maximises the form when it is opened by a plain show(), without a work area.
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormBackup::closeEvent(QCloseEvent* event) {
  if (!reconnected_) {
    // Set before the attempt, so a further close event does not connect again, even after a
    // failure. A failed connection is reported, but the window still closes.
    reconnected_ = true;
    try {
      dm_.IBDatabase1.Connect();
    } catch (const std::exception& e) {
      ShowError(e);
    }
  }
  QWidget::closeEvent(event);
}

}  // namespace kelmoria

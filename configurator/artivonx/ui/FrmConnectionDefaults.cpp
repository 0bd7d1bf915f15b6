/*
 * Lets the user edit, test and save the connection settings of three data servers, and runs an
 * echo test over an open connection. Settings go from fActualCon_Properties into the controls
 * through Fill and come back through FromControls; Save writes them, reads them back and makes the
 * result the new actual state. ShowConnectionDefaults sets the actual settings after construction
 * and before exec, because showing the dialog runs Prepare, which fills the controls. A test uses
 * the control values as they stand, saved or not. The echo window borrows the connection of
 * TestSource and must not outlive it.
 */
#include "FrmConnectionDefaults.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <filesystem>

#include "IconTheme.h"
#include "QtText.h"
#include "WaitCursor.h"
#include "Registry.h"
#include "UnitConfig.h"
#include "ConfiguratorControlSlots.h"

namespace kelmoria::configurator::artivonx {

namespace fs = std::filesystem;

bool IsVistaOrNewer() { return true; }

// An existing file must itself be writable, and so must its folder. If the folder is missing, the
// nearest existing ancestor is tested, as the missing levels would have to be created there: for
// "/a/b/c/file" with only "/a" present, the loop goes from "/a/b/c" over "/a/b" to "/a". It ends
// at the root, which is its own parent, or at an empty path, for which access fails and the result
// is false.
bool HasAdminRights() {
  const fs::path file = registry::HiveFile(registry::THive::HKEY_LOCAL_MACHINE);
  std::error_code ec;
  if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return false;
  // the file is replaced through a new one beside it: its folder must be writable
  fs::path folder = file.parent_path();
  while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path()) folder = folder.parent_path();
  return ::access(folder.c_str(), W_OK) == 0;
}

// Builds the controls and loads the default and the stored settings, but leaves the connection
// fields to Prepare, so a caller can still replace fActualCon_Properties before the dialog is
// shown.
TForm_ConnectionDefaults::TForm_ConnectionDefaults(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_ConnectionDefaults");
  setWindowTitle(T("Verbindungseinstellungen"));
  setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(503, 399);

  auto testButton = [this](QWidget* parent, const char* name, const char* hint) {
    auto* b = new QPushButton(T("Test"), parent);
    b->setObjectName(name);
    b->setToolTip(T(hint));
    return b;
  };
  auto* local = new QGroupBox(T("Lokaler Datenserver"), this);
  Local_Enabled = new QCheckBox(T("Aktiviert"), local);
  Button_TestLocal = testButton(local, "Button_TestLocal", "Test Verbindung Lokal");
  auto* localLayout = new QHBoxLayout(local);
  localLayout->addWidget(Local_Enabled, 1);
  localLayout->addWidget(Button_TestLocal);

  auto* network = new QGroupBox(T("Netzwerk Datenserver"), this);
  Network_Enabled = new QCheckBox(T("Aktiviert"), network);
  Network_NameOrIP = new QLineEdit(network);
  Network_NameOrIP->setObjectName("Network_NameOrIP");
  Network_Port = new QSpinBox(network);
  Network_Port->setObjectName("Network_Port");
  // The range comes before the value, since a new spin box stops at 99 and would cut a larger
  // port. Later values are held to the range as well: 70000 from the settings would appear as
  // 65535.
  Network_Port->setRange(0, 65535);
  Network_Port->setValue(kDefaultNetworkPort);
  Button_TestNetwork = testButton(network, "Button_TestNetwork", "Test Verbindung Netzwerk");
  auto* networkLayout = new QFormLayout(network);
  networkLayout->addRow(Network_Enabled);
  networkLayout->addRow(T("Name oder IP"), Network_NameOrIP);
  networkLayout->addRow(T("Port"), Network_Port);
  networkLayout->addRow(Button_TestNetwork);

  auto* internet = new QGroupBox(T("Internet Datenserver"), this);
  Internet_Enabled = new QCheckBox(T("Aktiviert"), internet);
  Internet_URL = new QLineEdit(internet);
  Internet_URL->setObjectName("Internet_URL");
  Button_TestInternet = testButton(internet, "Button_TestInternet", "Test Verbindung Internet");
  auto* internetLayout = new QFormLayout(internet);
  internetLayout->addRow(Internet_Enabled);
  internetLayout->addRow(T("URL"), Internet_URL);
  internetLayout->addRow(Button_TestInternet);

  auto* options = new QGroupBox(T("Optionen"), this);
  GotoLastPath = new QCheckBox(T("Beim Start des Artivons den zuletzt gewählten Pfad wieder herstellen."), options);
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(GotoLastPath);

  WarningLine = new QLabel(this);
  WarningLine->setObjectName("WarningLine");
  WarningLine->setWordWrap(true);
  WarningLine->setStyleSheet(QStringLiteral("color: #a00000"));
  // The line and its picture stay hidden until Prepare has asked for the rights.
  WarningLine->setVisible(false);
  auto* warningPicture = new QLabel(this);
  warningPicture->setPixmap(ThemeIcon({"dialog-warning"}).pixmap(24, 24));
  warningPicture->setVisible(false);

  Button_Default = new QPushButton(T("Standard"), this);
  Button_Default->setToolTip(T("Standardwerte laden"));
  Button_Save = new QPushButton(T("Übernehmen"), this);
  Button_Save->setToolTip(T("Einstellungen übernehmen"));
  Button_OK = new QPushButton(T("OK"), this);
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton(T("Abbrechen"), this);
  Button_Cancel->setToolTip(T("Abbruch"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button_Default);
  buttons->addStretch(1);
  buttons->addWidget(Button_Save);
  buttons->addWidget(Button_OK);
  buttons->addWidget(Button_Cancel);

  auto* warning = new QHBoxLayout;
  warning->addWidget(warningPicture);
  warning->addWidget(WarningLine, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(local);
  layout->addWidget(network);
  layout->addWidget(internet);
  layout->addWidget(options);
  layout->addLayout(warning);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Assigned here because the functions need this as the parent of their boxes; a caller can
  // replace them after construction.
  ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  ShowInfo = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  fWarningPicture = warningPicture;

  // This option lives in qvoConfig and not in TCon_Properties, so Fill doesn't touch it and Save
  // writes it separately.
  if (qvoConfig) GotoLastPath->setChecked(qvoConfig->GetArtivonGotoLastPath());
  fDefaultCon_Properties = DefaultConProperties();
  LoadConProperties(fActualCon_Properties);

  connect(Button_TestLocal, &QPushButton::clicked, this, [this] { TestSource(TConType::ctLocal); });
  connect(Button_TestNetwork, &QPushButton::clicked, this, [this] { TestSource(TConType::ctSocket); });
  connect(Button_TestInternet, &QPushButton::clicked, this, [this] { TestSource(TConType::ctWeb); });
  connect(Button_Save, &QPushButton::clicked, this, [this] { Save(); });
  // Saves before closing, so the caller finds the stored settings in fActualCon_Properties once
  // exec returns.
  connect(Button_OK, &QPushButton::clicked, this, [this] {
    Save();
    accept();
  });
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button_Default, &QPushButton::clicked, this, [this] { LoadDefaults(); });
}

void TForm_ConnectionDefaults::Fill(const TCon_Properties& aProps) {
  Local_Enabled->setChecked(aProps.Local_Enabled);
  Network_Enabled->setChecked(aProps.Network_Enabled);
  Network_NameOrIP->setText(Q(aProps.Network_NameOrIP));
  Network_Port->setValue(aProps.Network_Port);
  Internet_Enabled->setChecked(aProps.Internet_Enabled);
  Internet_URL->setText(Q(aProps.Internet_URL));
}

// Reads the controls only and changes nothing, which lets TestSource and Save share it. Name and
// address lose surrounding blanks, so " server " is tested and stored as "server".
TCon_Properties TForm_ConnectionDefaults::FromControls() const {
  TCon_Properties p;
  p.Local_Enabled = Local_Enabled->isChecked();
  p.Network_Enabled = Network_Enabled->isChecked();
  p.Network_NameOrIP = Network_NameOrIP->text().trimmed().toStdString();
  p.Network_Port = Network_Port->value();
  p.Internet_Enabled = Internet_Enabled->isChecked();
  p.Internet_URL = Internet_URL->text().trimmed().toStdString();
  return p;
}

// Filled before the base class handles the event, so the dialog appears with its values. Every
// showing runs this again and replaces unsaved input with fActualCon_Properties.
void TForm_ConnectionDefaults::showEvent(QShowEvent* event) {
  Prepare();
  QDialog::showEvent(event);
}

// Without the rights the settings can still be viewed, edited and tested, only Übernehmen and OK
// are disabled. HasRights is asked at each call, so a replaced check takes effect at the next
// showing.
void TForm_ConnectionDefaults::Prepare() {
  Fill(fActualCon_Properties);
  const bool rights = HasRights();
  WarningLine->setVisible(!rights);
  fWarningPicture->setVisible(!rights);
  if (!rights)
    WarningLine->setText(IsVistaOrNewer()
                             ? T("Sie verfügen nicht über die notwendigen Rechte, um Änderungen zu speichern. Bitte "
                                 "starten Sie das Programm mit der Option \"Als Administrator ausführen\"!")
                             : T("Sie verfügen nicht über die notwendigen Rechte, um Änderungen zu speichern. Bitte "
                                 "starten Sie das Programm als lokaler Administrator"));
  Button_Save->setEnabled(rights);
  Button_OK->setEnabled(rights);
}

// The settings are read back after writing, so controls and fActualCon_Properties show what is
// stored and not what was typed. FChange is never reset: Übernehmen followed by Abbrechen still
// counts as a change for ShowConnectionDefaults.
void TForm_ConnectionDefaults::Save() {
  SaveConProperties(FromControls());  // a failure shows the registry's message there
  TCon_Properties stored;
  LoadConProperties(stored);
  fActualCon_Properties = stored;
  Fill(stored);
  if (qvoConfig) qvoConfig->SetArtivonGotoLastPath(GotoLastPath->isChecked());
  FChange = true;
}

// Changes the controls only; nothing is stored until Save, and Abbrechen drops the defaults again.
void TForm_ConnectionDefaults::LoadDefaults() {
  Fill(fDefaultCon_Properties);
  GotoLastPath->setChecked(true);
}

// Opens a connection of its own for the test and drops it on return. Outside debug mode the result
// is just a message.
void TForm_ConnectionDefaults::TestSource(TConType aConType) {
  // Taken once, so the connection and the status text below describe the same values.
  const TCon_Properties props = FromControls();
  TWaitCursor wait;
  TComConnection con(TConInterf::ciOCD, aConType, props);
  if (!con.Connected()) {
    ShowError(T("Fehlgeschlagen"));
    return;
  }
  if (!fDebugMode) {
    ShowInfo(T("Erfolgreich"));
    return;
  }
  QString status;
  switch (aConType) {
    case TConType::ctSocket:
      status = QStringLiteral("Connected to %1 over port %2").arg(Q(props.Network_NameOrIP)).arg(props.Network_Port);
      break;
    case TConType::ctWeb: status = QStringLiteral("Connected to %1 over port 80").arg(Q(props.Internet_URL)); break;
    default: status = QStringLiteral("Connected local"); break;
  }
  // The window keeps a plain pointer to con. Both are locals and window is destroyed first, so a
  // RunEchoWindow function must be finished with the window when it returns.
  TFormConnectionTest window(&con, status, this);
  if (RunEchoWindow)
    RunEchoWindow(window);
  else
    window.exec();
}

// Keeps aComCon without owning it; the caller has to keep the connection alive as long as the
// window.
TFormConnectionTest::TFormConnectionTest(TComConnection* aComCon, const QString& aStatusText, QWidget* parent)
    : QDialog(parent), fComCon(aComCon), fStatusText(aStatusText) {
  setObjectName("FormConnectionTest");
  setWindowTitle(T("Connection Test"));
  resize(611, 180);
  auto* intro = new QLabel(
      T("Echo erwartet vom Datenserver, ein Echo der gesendeten Zeichenkette, sonst wird ein Fehler generiert"), this);
  intro->setWordWrap(true);
  QFont bold = intro->font();
  bold.setBold(true);
  intro->setFont(bold);
  CharCount = new QSpinBox(this);
  // 1 << 20 is 1048576. As the range is set first, the start value 1024 isn't cut to the default
  // maximum of 99.
  CharCount->setRange(0, 1 << 20);
  CharCount->setValue(1024);
  Repetitions = new QSpinBox(this);
  Repetitions->setRange(0, 1 << 20);
  Repetitions->setValue(1024);
  auto* mode = new QGroupBox(T("Länge bei jeder Wiederholung"), this);
  Keep = new QRadioButton(T("beibehalt"), mode);
  Increase = new QRadioButton(T("erhöhen"), mode);
  Double = new QRadioButton(T("verdoppeln "), mode);
  Keep->setChecked(true);
  auto* modeLayout = new QHBoxLayout(mode);
  modeLayout->addWidget(Keep);
  modeLayout->addWidget(Increase);
  modeLayout->addWidget(Double);
  Button_Echo = new QPushButton(T("Echo"), this);
  Button_Cancel = new QPushButton(T("Abbruch"), this);
  Button_Cancel->setEnabled(false);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  Panel0 = new QLabel(status);
  Panel0->setFixedWidth(300);
  Panel1 = new QLabel(status);
  Panel1->setFixedWidth(300);
  status->addWidget(Panel0);
  status->addWidget(Panel1);
  status->addWidget(new QLabel(status));

  auto* numbers = new QFormLayout;
  numbers->addRow(T("Anzahl zufällige Sendezeichen"), CharCount);
  numbers->addRow(T("Widerholungen"), Repetitions);
  auto* row = new QHBoxLayout;
  row->addLayout(numbers);
  row->addWidget(mode, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Button_Echo);
  buttons->addWidget(Button_Cancel);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(row);
  layout->addWidget(status);

  // Echo lets server errors pass, and an exception must not travel on through Qt's event handling,
  // so it ends here as a message.
  connect(Button_Echo, &QPushButton::clicked, this, [this] {
    try {
      Echo();
    } catch (const std::exception& e) {
      QMessageBox::critical(this, windowTitle(), Q(e.what()));
    }
  });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

void TFormConnectionTest::showEvent(QShowEvent* event) {
  Panel0->setText(fStatusText);
  QDialog::showEvent(event);
}

// Sends a random text, compares the answer with it and repeats this, with a growing text if
// chosen. It ends after the set repetitions, on Cancel, at the first difference or with an
// exception.
void TFormConnectionTest::Echo() {
  Panel0->setText(fStatusText);
  // Comes before the controls are disabled, so a failure here leaves them as they were.
  fComCon->Reconnect();
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  QString start;
  // The upper bound is exclusive, so the codes run from 1 to 254 and the text holds no zero
  // character. Codes from 128 take two bytes in UTF-8, so more bytes are sent than CharCount says.
  for (int i = 0; i < CharCount->value(); ++i) start += QChar(static_cast<char16_t>(random.bounded(1, 255)));
  for (QWidget* w : std::initializer_list<QWidget*>{Button_Echo, CharCount, Repetitions}) w->setEnabled(false);
  Button_Cancel->setEnabled(true);
  // Clears a cancel left over from an earlier run, which would end this one before its first
  // round.
  fCancel = false;
  // The destructor restores the buttons and fields on every way out, also when CallOCD throws.
  struct TEnable {
    TFormConnectionTest* f;
    ~TEnable() {
      for (QWidget* w : std::initializer_list<QWidget*>{f->Button_Echo, f->CharCount, f->Repetitions})
        w->setEnabled(true);
      f->Button_Cancel->setEnabled(false);
    }
  } enableAgain{this};
  SentLengths.clear();
  QString text = start;
  for (int round = 0; round < Repetitions->value(); ++round) {
    // The loop runs in the GUI thread, so a click on Cancel is handled here and takes effect
    // between two rounds, not during a call.
    QApplication::processEvents();
    if (fCancel) break;
    QElapsedTimer clock;
    clock.start();
    // Counts characters, not the bytes sent.
    SentLengths.push_back(static_cast<int>(text.size()));
    auto answer = CallOCD(fComCon, katalia::dispid::tarvikGetEcho, {text.toStdString(), rpc::TRpcValue{}});
    // A missing answer becomes an empty text and so fails the comparison with any text that isn't
    // empty.
    const QString echo = answer ? Q(AnswerText(*answer, 1)) : QString();
    if (echo != text) {
      QMessageBox::critical(this, windowTitle(), QStringLiteral("Error"));
      break;
    }
    Panel1->setText(QStringLiteral("%1. Durchlauf mit %2 Zeichen in %3ms").arg(round).arg(echo.size()).arg(clock.elapsed()));
    Panel1->repaint();
    // The mode is read in each round and its buttons stay enabled, so a switch during the run
    // counts from the next text on. From 1024 characters, Increase sends 1024, 2048, 3072 and
    // Double sends 1024, 2048, 4096. With Keep the text stays the same.
    if (Increase->isChecked())
      text = echo + start;
    else if (Double->isChecked())
      text = echo + echo;
  }
}

// aProps is written only when a save took place, however the dialog was closed; otherwise it keeps
// the caller's values.
bool ShowConnectionDefaults(TCon_Properties& aProps, bool aDebugMode, QWidget* aOwner) {
  TForm_ConnectionDefaults dialog(aOwner ? aOwner : QApplication::activeWindow());
  dialog.fDebugMode = aDebugMode;
  // Replaces what the constructor loaded; it must happen before exec, which shows the dialog and
  // copies these values into the controls.
  dialog.fActualCon_Properties = aProps;
  dialog.exec();
  if (!dialog.Change()) return false;
  aProps = dialog.fActualCon_Properties;
  return true;
}

// Puts both functions into the shared slots, replacing what was set there. It has to run before
// the control needs its dialog or error box.
void RegisterConnectionWindows() {
  ConfiguratorControlSlots().ConnectionDialog = [](TCon_Properties& props) {
    return ShowConnectionDefaults(props, false, QApplication::activeWindow());
  };
  // The box belongs to the modal dialog open at that moment, so it appears above it; with none
  // open it has no parent.
  ConfiguratorControlSlots().ErrorMessage = [](const std::string& message) {
    QMessageBox::critical(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"), QString::fromStdString(message));
  };
}

}  // namespace kelmoria::configurator::artivonx

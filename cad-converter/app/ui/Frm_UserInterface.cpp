/*
 * Shows a DWG or DXF drawing converted by the server, lets the user choose layers, content and
 * scale, and saves the result as a block or hands it to the automation client. A load runs on the
 * GUI thread: the transfer fetches a dump, the CAD handler reads it and supplies the layers, and
 * the model is drawn between StartUpdate and EndUpdate. Because the thread is busy meanwhile,
 * stopping works through the FAbort flag and event pumping at set points. Action slots run through
 * Guarded, which turns exceptions into messages.
 */
#include "Frm_UserInterface.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cctype>
#include <filesystem>

#include "Translation.h"
#include "QtText.h"

extern "C" kelmoria::cadkern::HRESULT CreateCadkern(kelmoria::cadkern::IBricsCADObjHandler** aHandler);

namespace kelmoria::cadopus {

namespace fs = std::filesystem;

namespace {

const char* const kMarkTexts[6] = {"Übertragung vorbereiten", "An Server übertragen", "Konvertierung",
                                   "Vom Server übertragen",   "Daten auslesen",       "Daten virtualisieren"};

QString GeneralFormat(float v) {
  // general format, 7 significant digits, the user's decimal separator
  return QLocale().toString(static_cast<double>(v), 'g', 7);
}

}  // namespace

// Returned by reference, so a caller can replace the message box for the whole process. The widget
// may be null, as when CadopusMain reports that the window could not be built.
std::function<void(QWidget*, const QString&)>& TFormUserInterface::MessageHandler() {
  static std::function<void(QWidget*, const QString&)> h = [](QWidget* w, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, w);
    box.exec();
  };
  return h;
}

TFormUserInterface::TFormUserInterface(QWidget* parent) : QWidget(parent) {
  setWindowTitle(T("DWG/DXF-Konverter"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  resize(800, 600);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

  // Slots run inside Guarded because an exception must not travel through Qt's signal delivery. A
  // null slot leaves the action to a connect of its own further down.
  const auto action = [this](const char* caption, bool enabled, void (TFormUserInterface::*slot)()) {
    auto* a = new QAction(T(caption), this);
    a->setEnabled(enabled);
    if (slot) connect(a, &QAction::triggered, this, [this, slot] { Guarded([this, slot] { (this->*slot)(); }); });
    addAction(a);
    return a;
  };
  AOpen = action("Öffnen", true, &TFormUserInterface::Open);
  ASave = action("Block speichern", false, &TFormUserInterface::Save);
  ARefreshLayers = action("Layer aktualisieren", true, &TFormUserInterface::RefreshLayers);
  ASelectAll = action("Alle wählen", true, nullptr);
  AUnselectAll = action("Alle abwählen", true, nullptr);
  AScale = action("Neu Skalieren", true, &TFormUserInterface::Scale);
  A_Camera3D = action("3D-Kamera", true, &TFormUserInterface::Camera3D);
  A_Camera3D->setCheckable(true);
  A_Use = action("Übernehmen", false, &TFormUserInterface::Use);
  AExit = action("Abbrechen", true, &TFormUserInterface::Exit);
  A_StopUpload = action("Konvertierung abbrechen", true, nullptr);
  connect(A_StopUpload, &QAction::triggered, this, [this] { FAbort = true; });

  auto* outer = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  outer->addWidget(splitter, 1);

  // centre: preview and the extents and scale below it
  auto* centre = new QWidget(splitter);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  Panel2 = new QWidget(centre);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setContextMenuPolicy(Qt::ActionsContextMenu);
  Panel2->addAction(A_Camera3D);
  centreLayout->addWidget(Panel2, 1);
  auto* bottom = new QHBoxLayout();
  auto* extentsBox = new QVBoxLayout();
  extentsBox->addWidget(new QLabel(T("maximale Ausdehnung"), centre));
  LabelExtents = new QLabel(centre);
  extentsBox->addWidget(LabelExtents);
  bottom->addLayout(extentsBox);
  bottom->addStretch(1);
  auto* scaleBox = new QVBoxLayout();
  scaleBox->addWidget(new QLabel(T("Skalierungsfaktor"), centre));
  auto* scaleRow = new QHBoxLayout();
  JvValidateEditScale = new QLineEdit(QStringLiteral("1"), centre);
  auto* validator = new QDoubleValidator(JvValidateEditScale);
  validator->setDecimals(5);
  JvValidateEditScale->setValidator(validator);
  JvValidateEditScale->installEventFilter(this);
  scaleRow->addWidget(JvValidateEditScale);
  auto* scaleButton = new QPushButton(AScale->text(), centre);
  connect(scaleButton, &QPushButton::clicked, AScale, &QAction::trigger);
  scaleRow->addWidget(scaleButton);
  scaleBox->addLayout(scaleRow);
  bottom->addLayout(scaleBox);
  centreLayout->addLayout(bottom);

  // right column: layers, mode, texts
  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  CheckListBox1 = new QListWidget(right);
  CheckListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  CheckListBox1->addAction(ASelectAll);
  CheckListBox1->addAction(AUnselectAll);
  rightLayout->addWidget(CheckListBox1, 1);
  auto* radio = new QGroupBox(right);
  auto* radioLayout = new QVBoxLayout(radio);
  const char* const modes[3] = {"3D und 2D verwenden", "nur 2D verwenden", "nur 3D verwenden"};
  for (int i = 0; i < 3; ++i) {
    RadioItems[i] = new QRadioButton(T(modes[i]), radio);
    radioLayout->addWidget(RadioItems[i]);
    // clicked comes only from the user, unlike toggled: the setChecked below starts no refresh
    // while fSceneGL is not yet created, and switching from one button to another refreshes once
    // instead of twice.
    connect(RadioItems[i], &QRadioButton::clicked, ARefreshLayers, &QAction::trigger);
  }
  RadioItems[0]->setChecked(true);
  rightLayout->addWidget(radio);
  CheckBoxNoText = new QCheckBox(T("Texte ausblenden"), right);
  connect(CheckBoxNoText, &QCheckBox::toggled, ARefreshLayers, &QAction::trigger);
  rightLayout->addWidget(CheckBoxNoText);
  splitter->setStretchFactor(0, 1);
  splitter->setSizes({800 - 138, 138});
  connect(CheckListBox1, &QListWidget::itemChanged, ARefreshLayers, &QAction::trigger);
  connect(ASelectAll, &QAction::triggered, this, [this] {
    // Each setCheckState would otherwise emit itemChanged and refresh the scene, up to 50 times
    // for 50 layers; the trigger at the end does it once.
    const QSignalBlocker b(CheckListBox1);
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Checked);
    ARefreshLayers->trigger();
  });
  connect(AUnselectAll, &QAction::triggered, this, [this] {
    const QSignalBlocker b(CheckListBox1);
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    ARefreshLayers->trigger();
  });

  // bottom bar
  auto* bar = new QHBoxLayout();
  for (QAction* a : {AOpen, ASave, A_Use, AExit}) {
    auto* b = new QPushButton(a->text(), this);
    b->setObjectName(a->text());
    b->setEnabled(a->isEnabled());
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    bar->addWidget(b);
  }
  bar->addStretch(1);
  outer->addLayout(bar);

  // progress panel over the centre
  PanelProgress = new QFrame(centre);
  PanelProgress->setFrameShape(QFrame::Box);
  PanelProgress->setAutoFillBackground(true);
  PanelProgress->resize(616, 249);
  auto* grid = new QGridLayout(PanelProgress);
  for (int i = 0; i < 6; ++i) {
    Marks[i] = new QLabel(QStringLiteral("✔"), PanelProgress);
    Marks[i]->setStyleSheet(QStringLiteral("color: green"));
    // Row 2 is kept free for the progress bar under the upload step: marks 0 and 1 go to rows 0
    // and 1, marks 2 to 5 to rows 3 to 6.
    grid->addWidget(Marks[i], i < 2 ? i : i + 1, 0);
    grid->addWidget(new QLabel(T(kMarkTexts[i]), PanelProgress), i < 2 ? i : i + 1, 1);
  }
  ProgressBar1 = new QProgressBar(PanelProgress);
  grid->addWidget(ProgressBar1, 2, 1);
  auto* stop = new QPushButton(A_StopUpload->text(), PanelProgress);
  connect(stop, &QPushButton::clicked, A_StopUpload, &QAction::trigger);
  grid->addWidget(stop, 8, 1);
  PanelProgress->hide();

  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { LoadDrawing(); }); });

  // FormCreate
  NewScene(true);
  cadkern::IBricsCADObjHandler* handler = nullptr;
  if (CreateCadkern(&handler) != cadkern::S_OK || !handler)
    throw std::runtime_error(_("Die CAD-Bibliothek konnte nicht geladen werden"));
  FBricsCADObjInterface = cadkern::TInterfacePtr<cadkern::IBricsCADObjHandler>::Attach(handler);
  fLayers.clear();
  LabelExtents->setText(QStringLiteral("X: 0 m\r\nY: 0 m\r\nZ: 0 m"));
  JvValidateEditScale->setText(QStringLiteral("1"));
  ResetProgressMarks();
  FRemoteStarted = false;
  FAbort = false;

  TTransferHooks hooks;
  hooks.ShowMark = [this](int i) {
    // The transfer counts marks from 1, the array from 0. The transfer shows 1 to 4; LoadDrawing
    // sets the last two itself.
    if (i >= 1 && i <= 6) Marks[i - 1]->setVisible(true);
  };
  // The maximum is the index of the last chunk. A file that fits into one chunk gives 0, and
  // QProgressBar then shows its busy animation.
  hooks.SetProgressMax = [this](int m) { ProgressBar1->setMaximum(m); };
  // Clamped because QProgressBar ignores a value above its maximum instead of stopping at it.
  hooks.SetProgressPosition = [this](int p) { ProgressBar1->setValue(std::min(p, ProgressBar1->maximum())); };
  hooks.ShowMessage = [this](const std::string& m) { MessageHandler()(this, Q(m)); };
  hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
  hooks.Sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
  // The transfer works on FAbort itself, so it sees a stop at its next check and can reset the
  // flag. The service settings are read once here and stay in force for the life of the window.
  FTransfer = std::make_unique<TConversionTransfer>(TConversionServiceSettings::FromRegistry(), std::move(hooks), FAbort);
  TSceneGL::BusyCursor() = [](bool on) {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
}

TFormUserInterface::~TFormUserInterface() {
  FireClosed();  // FormDestroy
  TSceneGL::BusyCursor() = nullptr;
}

void TFormUserInterface::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    MessageHandler()(this, Q(e.what()));
  }
}

// Keeps no record of having fired. closeEvent, Exit and the destructor all come here, so the
// receiver has to accept more than one closed event from the same window while FEvents stays set.
void TFormUserInterface::FireClosed() {
  if (FEvents) FEvents->OnCadopusClosed();
}

void TFormUserInterface::NewScene(bool a2D) {
  fCamera2D = a2D;
  fSceneGL = TSceneGL::Create(Panel2, a2D);
}

void TFormUserInterface::ResetProgressMarks() {
  for (QLabel* m : Marks) m->setVisible(false);
}

// Returns before the load: the timer fires after 500 ms, and another call within that time
// restarts it, so only the last file is loaded. Errors appear as a message and do not reach the
// caller.
void TFormUserInterface::DoCadopus(const std::string& aFileName, bool a2D, const std::string& aToken) {
  FFileName = aFileName;
  FToken = aToken;
  NewScene(a2D);
  A_Camera3D->setChecked(!a2D);
  Timer1->start();
}

// Loads at once and lets exceptions out, so a caller needs Guarded or a catch of its own. Save and
// Use stay off until LoadDrawing has reached its end, because a failed load leaves no drawing to
// hand on. The token of the last DoCadopus is used again.
void TFormUserInterface::OpenFile(const std::string& aFileName) {
  FFileName = aFileName;
  ResetProgressMarks();
  ASave->setEnabled(false);
  A_Use->setEnabled(false);
  LoadDrawing();
}

void TFormUserInterface::Open() {
  const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("DWG (*.dwg);;DXF (*.dxf)"));
  if (!f.isEmpty()) OpenFile(f.toStdString());
}

// Pumps events first, so that a click waiting in the queue counts. On a stop it resets the flag,
// as otherwise the next load would end early, and tidies up through EndLoad; the caller only has
// to return.
bool TFormUserInterface::LoadAborted() {
  QCoreApplication::processEvents();
  if (!FAbort) return false;
  FAbort = false;
  EndLoad();
  return true;
}

void TFormUserInterface::EndLoad() {
  PanelProgress->hide();
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TFormUserInterface::LoadDrawing() {
  std::error_code ec;
  // These checks throw before cursor and panel change, so they need no cleanup. The extension is
  // lowered before the comparison, so Plan.DWG passes.
  if (!fs::exists(FFileName, ec)) throw std::runtime_error(_("Datei nicht vorhanden!"));
  std::string ext = fs::path(FFileName).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".dxf" && ext != ".dwg") throw std::runtime_error(_("Ungültiges Dateiformat, *.dwg oder *.dxf erwartet"));

  QApplication::setOverrideCursor(Qt::WaitCursor);
  PanelProgress->move((PanelProgress->parentWidget()->width() - PanelProgress->width()) / 2,
                      std::max(0, (PanelProgress->parentWidget()->height() - PanelProgress->height()) / 2));
  PanelProgress->show();
  PanelProgress->raise();
  PanelProgress->repaint();
  try {
    const std::string dump = FTransfer->ConvertOnServer(FFileName, FToken);
    // An empty name also stands for a missing file or a step the service refused. The transfer has
    // already shown the message for those through its hook, so nothing is thrown here.
    if (dump.empty()) {
      // a stopped transfer ends the load
      ClearDrawing();
      EndLoad();
      return;
    }
    const cadkern::TCadkernResult read = FBricsCADObjInterface->ReadFile(dump);
    // Removed before the result is tested, so the file goes whether the handler reports success or
    // failure; the reason for a failure is held in read.
    FTransfer->RemoveDump();
    if (!read) throw std::runtime_error(read.Message);
    if (LoadAborted()) return;

    FBricsCADObjInterface->GetLayers(fLayers);
    FillLayerList();
    Marks[4]->setVisible(true);
    if (LoadAborted()) return;

    JvValidateEditScale->setText(QStringLiteral("1"));
    DrawModel();
    ShowExtents();
    Marks[5]->setVisible(true);
    if (LoadAborted()) return;
  } catch (...) {
    ClearDrawing();
    EndLoad();
    throw;
  }
  EndLoad();
  ASave->setEnabled(true);
  if (FRemoteStarted) A_Use->setEnabled(true);
  raise();
  activateWindow();
}

void TFormUserInterface::ClearDrawing() {
  // nothing of an earlier drawing may stand in for the one that failed
  fLayers.clear();
  FillLayerList();
  fSceneGL->StartUpdate({});
  fSceneGL->EndUpdate();
  ShowExtents();
}

void TFormUserInterface::FillLayerList() {
  // Row i stands for fLayers[i] and takes its colour from the same index. RefreshLayers maps back
  // by row, so the list must not be sorted or filtered on its own. Signals are blocked because
  // setting up the items would otherwise trigger refreshes.
  const QSignalBlocker b(CheckListBox1);
  CheckListBox1->clear();
  for (std::size_t i = 0; i < fLayers.size(); ++i) {
    auto* item = new QListWidgetItem(Q(fLayers[i]), CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Checked);
    const gl::TVector c = LayerColor(static_cast<int>(i));
    item->setForeground(QColor::fromRgbF(c[0], c[1], c[2]));
  }
}

void TFormUserInterface::RefreshLayers() {
  TLayerArray names;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked)
      names.push_back(fLayers.at(static_cast<std::size_t>(i)));
  // Each single mode switches off the other kind: button 1 (2D only) gives d3 false and d2 true,
  // button 2 the reverse, and button 0 leaves both on.
  const bool d3 = !RadioItems[1]->isChecked();
  const bool d2 = !RadioItems[2]->isChecked();
  fSceneGL->SetLayerVisibility(names, d3, d2, !CheckBoxNoText->isChecked());
  ShowExtents();
}

void TFormUserInterface::ShowExtents() {
  const TqvoPoint e = fSceneGL->GetMaxAusdehnung();
  LabelExtents->setText(QStringLiteral("X: ") + GeneralFormat(e.x) + QStringLiteral(" m\r\nY: ") + GeneralFormat(e.y) +
                        QStringLiteral(" m\r\nZ: ") + GeneralFormat(e.z) + QStringLiteral(" m"));
}

void TFormUserInterface::Scale() {
  bool ok = false;
  const double v = QLocale().toDouble(JvValidateEditScale->text(), &ok);
  // The user's locale is tried first, then the C format with a decimal point. Under a German
  // locale the first attempt reads 2,5 as two and a half. Unreadable text or zero leaves the scale
  // as it is.
  const double value = ok ? v : JvValidateEditScale->text().toDouble(&ok);
  if (!ok || value == 0) return;
  fSceneGL->SetSceneScale(static_cast<float>(value));
  ShowExtents();
}

void TFormUserInterface::SaveBlock(const std::string& aFileName) {
  std::string name = aFileName;
  const fs::path dir = fs::path(name).parent_path();
  if (!dir.empty()) fs::create_directories(dir);
  const std::string ext = ".qvvsb";
  // The comparison is case-sensitive: plan becomes plan.qvvsb and plan.qvvsb stays, but plan.QVVSB
  // becomes plan.QVVSB.qvvsb.
  if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) name += ext;
  fSceneGL->SaveToqvoBlock(name);
}

void TFormUserInterface::Save() {
  const QString f = QFileDialog::getSaveFileName(this, QString(), QString(), T("Kelmoria Block") + " (*.qvvsb)");
  if (f.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    SaveBlock(f.toStdString());
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TFormUserInterface::Camera3D() {
  NewScene(!fCamera2D);
  // A checkable action flips itself when triggered. Setting it from fCamera2D ties the tick to the
  // scene that is really shown.
  A_Camera3D->setChecked(!fCamera2D);
  if (fLayers.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    DrawModel();
    // The new scene has not been told about the ticks in the list, so they are applied again after
    // drawing.
    RefreshLayers();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TFormUserInterface::DrawModel() {
  fSceneGL->StartUpdate(fLayers);
  cadkern::TCadkernResult drawn;
  // EndUpdate has to follow StartUpdate on both paths, so a failure reported in drawn is thrown
  // only after the update has been closed.
  try {
    drawn = FBricsCADObjInterface->DrawModel(fSceneGL.get(), fLayers);
  } catch (...) {
    fSceneGL->EndUpdate();
    throw;
  }
  fSceneGL->EndUpdate();
  if (!drawn) throw std::runtime_error(drawn.Message);
}

void TFormUserInterface::Use() {
  if (FEvents) FEvents->OnCadopusFinished(fSceneGL->GetBlockString());
}

// Does not destroy the window itself: exit ends the event loop, and CadopusMain destroys the
// window afterwards. FAbort stops a load that is pumping events, and FClosing keeps a following
// closeEvent from firing the closed event again.
void TFormUserInterface::Exit() {
  FireClosed();
  FAbort = true;
  FClosing = true;
  QCoreApplication::exit(0);
}

void TFormUserInterface::closeEvent(QCloseEvent* e) {
  // FormCloseQuery
  if (!FClosing) FireClosed();
  // A load may be waiting further up the call stack, with this event delivered by its pump; the
  // flag makes it stop at the next check.
  FAbort = true;
  e->accept();
}

void TFormUserInterface::wheelEvent(QWheelEvent* e) {
  // In the 2D view the scene takes the wheel while it is the active control. The event then does
  // not go on to the base class, whether handled or not.
  if (fCamera2D && fSceneGL && fSceneGL->IsActiveControl()) {
    bool handled = false;
    fSceneGL->DoOnMouseWheel(this, 0, e->angleDelta().y(), {}, handled);
    if (handled) e->accept();
    return;
  }
  QWidget::wheelEvent(e);
}

bool TFormUserInterface::eventFilter(QObject* o, QEvent* e) {
  if (o == JvValidateEditScale && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      AScale->trigger();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace kelmoria::cadopus

/*
 * Exports the planned scene as a picture through the external POV-Ray renderer. The dialog gathers
 * file name, size and quality; Render or FastRendering passes them to WriteSceneAndRun, which
 * writes a temporary scene file and gives it to RunPovRay, and from then on RunPovRay has to
 * remove that file. Render returns as soon as the renderer has started, while FastRendering waits
 * for the finished picture. The renderer is looked up in the registry first and on the PATH
 * second. The constructor sets defaults before LoadSettings overlays stored values, and
 * SetDefaultFileName relies on the folder found there.
 */
#include "DlgPOVRayExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QPixmap>
#include <QImage>
#include <QMimeDatabase>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include "GLInteractor.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "POVRayText.h"
#include "POVRayScene.h"
#include "PlannerUiSlots.h"
#include "QtText.h"
#include "Registry.h"
#include "UnitConfig.h"

namespace kelmoria {

using registry::TRegAccess;
using registry::TRegistry;

namespace {
// SaveSettings and LoadSettings share this key, so a value name changed in one of them must be
// changed in the other as well.
const char* const kSettingsKey = "\\Software\\Tarvik\\Kelmoria5\\UserSettings\\Planung";

// A missing key and an unreadable value both give an empty string, which callers take as "this
// version is not installed".
std::string ReadHome(const char* Key) {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(registry::THive::HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(Key)) return {};
  std::string home;
  try {
    home = reg.ReadString("Home");
  } catch (const registry::ERegistryException&) {
    return {};
  }
  // PovRayProgram appends "bin/povray" directly, so the separator has to be there. An empty home
  // stays empty, otherwise it would turn into "/" and look like an installation.
  if (!home.empty() && home.back() != '/') home += '/';
  return home;
}

// The quality sliders' default ranges and positions.
QSlider* Slider(int Min, int Max, int Position, QWidget* Parent) {
  // The range is set before the position because setValue clamps to the range in force at that
  // moment.
  auto* s = new QSlider(Qt::Horizontal, Parent);
  s->setRange(Min, Max);
  s->setValue(Position);
  return s;
}
}  // namespace

// Version 3.7 wins when both are found. The PATH is consulted only when neither key gives a home;
// "/usr/" then makes PovRayProgram try "/usr/bin/povray" first and search the PATH again if that
// is not an executable file.
void GetPovRayHome(std::string& Home37, std::string& Home36, std::string& Preferred) {
  Home37 = ReadHome("\\Software\\POV-Ray\\v3.7\\Windows");
  Home36 = ReadHome("\\Software\\POV-Ray\\v3.6\\Windows");
  // The distribution's renderer on the PATH counts as an installed 3.7.
  if (Home37.empty() && Home36.empty() && !QStandardPaths::findExecutable("povray").isEmpty()) Home37 = "/usr/";
  Preferred = Home37.empty() ? Home36 : Home37;
}

QString PovRayProgram(const std::string& Home) {
  if (!Home.empty()) {
    // The registry may name a folder that no longer holds the program, so the file itself is
    // checked; if it is missing or not executable, the PATH search below still gets its chance.
    const QFileInfo own(QString::fromStdString(Home) + "bin/povray");
    if (own.isFile() && own.isExecutable()) return own.absoluteFilePath();
  }
  return QStandardPaths::findExecutable("povray");
}

// Picture "a.bmp" at 800 x 600 with antialiasing and Depth 2 gives +I<scene> +FB +Oa.bmp +W800
// +H600 +A +AM2 +R2. Each option is an argument of its own, so no shell quoting is involved.
QStringList PovRayArguments(const QString& Picture, const QString& Scene, bool Hidden, bool Antialias, int Width, int Height,
                            int Depth) {
  QStringList args{"+I" + Scene};
  // The suffix alone picks the output format, in lower case so that "BMP" works too. For any other
  // suffix no format option is passed and the renderer uses its own default.
  const QString ext = QFileInfo(Picture).suffix().toLower();
  // BMP is the system format of the Windows renderer (+FS); the Unix
  // renderer names it +FB and has no system format.
  if (ext == "bmp") args << "+FB";
  else if (ext == "tga") args << "+FC";
  else if (ext == "png") args << "+FN";
  args << "+O" + Picture << "+W" + QString::number(Width) << "+H" + QString::number(Height);
  // Depth matters only with antialiasing on; without it the value is ignored.
  if (Antialias) args << "+A" << "+AM2" << "+R" + QString::number(Depth);
  else args << "-A";
  if (Hidden) args << "-D";
  return args;
}

// The scene file is removed on every way out, including the early failures, so callers must not
// use it afterwards. Without Wait, true means only that the process has started; with Wait, it
// means that the renderer exited with code 0 and the picture exists.
bool RunPovRay(const std::string& Home, const QString& Picture, const QString& Scene, bool Hidden, bool Wait, bool /*Exit*/,
               bool Antialias, int Width, int Height, int Depth) {
  const QString program = PovRayProgram(Home);
  if (program.isEmpty()) {
    QFile::remove(Scene);
    return false;
  }
  // The renderer takes no blanks in its file options and writes only into
  // its working folder: it renders under a plain name there, which is
  // given the picture's name once it is done.
  const QFileInfo target(Picture);
  // Process id and milliseconds keep simultaneous exports apart. The suffix is taken over from the
  // target because PovRayArguments derives the format from it.
  const QString plain = ".kelmoria-foto-" + QString::number(QCoreApplication::applicationPid()) + "-" +
                        QString::number(QDateTime::currentMSecsSinceEpoch()) + "." + target.suffix();
  const QString folder = target.absolutePath();
  // The application owns the process, not the dialog: without Wait the dialog closes right after
  // the start, and a process owned by it would be killed on its destruction.
  auto* run = new QProcess(QCoreApplication::instance());
  run->setWorkingDirectory(folder);
  run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Standard output is discarded, as nobody reads it and QProcess would otherwise buffer it in
  // memory.
  run->setStandardOutputFile(QProcess::nullDevice());
  // Everything is captured by value because without Wait this runs long after the function has
  // returned.
  auto finish = [Scene, Picture, written = QDir(folder).filePath(plain)] {
    QFile::remove(Scene);
    // If the renderer wrote nothing, an older picture of the same name is left untouched.
    if (!QFileInfo::exists(written)) return;
    // QFile::rename does not overwrite an existing file, so the old picture has to go first.
    QFile::remove(Picture);
    QFile::rename(written, Picture);
  };
  run->start(program, PovRayArguments(plain, Scene, Hidden, Antialias, Width, Height, Depth));
  // Waits up to 15 seconds for the start. A process that failed to start has no finished signal to
  // rely on, so scene file and process object are cleaned up here.
  if (!run->waitForStarted(15000)) {
    QFile::remove(Scene);
    delete run;
    return false;
  }
  if (!Wait) {
    // The process object is the context of the connection and is still emitting its signal here,
    // hence deleteLater instead of delete.
    QObject::connect(run, &QProcess::finished, run, [run, finish] {
      finish();
      run->deleteLater();
    });
    return true;
  }
  // Alternates between handling user interface events and waiting up to 50 ms for the process, so
  // windows keep repainting without a busy loop. It also ends when the application shuts down,
  // which can leave the renderer still running.
  while (run->state() != QProcess::NotRunning && !QCoreApplication::closingDown()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    run->waitForFinished(50);
  }
  // Taken before the kill below, so that a renderer stopped by the shutdown counts as failed.
  const bool ended = run->state() == QProcess::NotRunning && run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
  if (run->state() != QProcess::NotRunning) {
    run->kill();
    run->waitForFinished(5000);
  }
  delete run;
  finish();
  const bool ok = ended && QFileInfo::exists(Picture);
  // The hook is optional and is reached only in the waiting mode; the branch above returns before
  // it.
  if (ok && PlannerUiSlots().OpenPovRayPicture) PlannerUiSlots().OpenPovRayPicture(Picture);
  return ok;
}

// Asks xdg-mime for the default program of the file's type; it prints a desktop entry name, or
// nothing when there is none. A missing tool, an error code or more than 3 seconds without an end
// all count as "no program".
bool DesktopOpensPictures(const QString& Picture) {
  const QString mime = QMimeDatabase().mimeTypeForFile(Picture).name();
  QProcess query;
  query.start("xdg-mime", {"query", "default", mime});
  if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return false;
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

QWidget* ShowPovRayPicture(const QString& Picture, QWidget* Owner) {
  const QString where = T("Das Foto ist gespeichert unter: ") + QDir::toNativeSeparators(Picture);
  QImage image(Picture);
  if (image.isNull()) {
    auto* box = new QMessageBox(QMessageBox::Information, T("Foto erzeugen"), where, QMessageBox::Ok, Owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // show does not block, so the box must live on the heap and free itself on closing; the
    // returned pointer becomes invalid then.
    box->show();
    return box;
  }
  auto* window = new QDialog(Owner);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName("PovRayPicture");
  window->setWindowTitle(T("Foto erzeugen") + " - " + QFileInfo(Picture).fileName());
  auto* layout = new QVBoxLayout(window);
  auto* text = new QLabel(where, window);
  text->setObjectName("PictureFile");
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setWordWrap(true);
  layout->addWidget(text);
  // Shown whole on a screen of 1280 x 800 with the window's frame.
  const QSize most(1180, 620);
  auto* picture = new QLabel(window);
  picture->setObjectName("Picture");
  // Only pictures exceeding the limit in width or height are scaled, and small ones are never
  // enlarged. 800 x 600 stays as it is; for 1600 x 900 the height is the tighter limit, which
  // gives about 1102 x 620.
  picture->setPixmap(QPixmap::fromImage(image.size().boundedTo(most) == image.size()
                                            ? image
                                            : image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
  layout->addWidget(buttons);
  window->show();
  return window;
}

// The order matters: controls are created first, then connected, then set from the installed
// versions, and only then overlaid with the stored settings.
TPOVRayExport::TPOVRayExport(TGLSceneManager& Scene, TGLInteractor* Interactor, QWidget* Parent)
    : QDialog(Parent), scene_(Scene), interactor_(Interactor) {
  setWindowTitle(T("Foto erzeugen (POV-Ray Export)"));
  ShowMessage = [this](const QString& Text) { QMessageBox::information(this, windowTitle(), Text); };
  AskFileName = [this](QString& FileName, int& Filter) {
    const QStringList filters{"Bitmap (*.bmp)", "Targa (*.tga)", "PNG (*.png)"};
    // Filter counts from 1, as in GetFileName; a number outside the list falls back to the bitmap
    // filter.
    QString chosen = filters.value(Filter - 1, filters[0]);
    const QString f = QFileDialog::getSaveFileName(this, T("Speichern unter"), FileName, filters.join(";;"), &chosen);
    // Cancelling leaves FileName and Filter as the caller passed them.
    if (f.isEmpty()) return false;
    FileName = f;
    // A filter that is not in the list gives 0 here, which GetFileName clamps to 1.
    Filter = static_cast<int>(filters.indexOf(chosen)) + 1;
    return true;
  };
  auto* top = new QVBoxLayout(this);

  auto* out = new QGroupBox(T("Ausgabedatei "), this);
  auto* outLayout = new QGridLayout(out);
  edFilename = new QLineEdit(out);
  edFilename->setReadOnly(true);
  auto* browse = new QPushButton("...", out);
  outLayout->addWidget(edFilename, 0, 0, 1, 4);
  outLayout->addWidget(browse, 0, 4);
  outLayout->addWidget(new QLabel(T("Bildauflösung:"), out), 1, 0);
  Edit_Res_W = new QSpinBox(out);
  Edit_Res_H = new QSpinBox(out);
  for (QSpinBox* e : {Edit_Res_W, Edit_Res_H}) {
    e->setRange(1, 100000);
    e->setEnabled(false);
  }
  Edit_Res_W->setValue(800);
  Edit_Res_H->setValue(600);
  outLayout->addWidget(Edit_Res_W, 1, 1);
  outLayout->addWidget(new QLabel("x", out), 1, 2);
  outLayout->addWidget(Edit_Res_H, 1, 3);
  ComboBoxAufloesung = new QComboBox(out);
  // The order is fixed by ComboBoxAufloesungChange: entries 0 to 5 match its size table, 6 is the
  // free size and 7 the planning size. The index is also what SaveSettings stores, so reordering
  // would change the meaning of stored settings.
  ComboBoxAufloesung->addItems({"800 x 600 (4:3)", "1024 x 768 (4:3)", "1280 x 960 (4:3)", "960 x 540 (16:9)",
                                "1280 x 720 (16:9)", "1600 x 900 (16:9)", T("benutzerdefiniert"), T("wie Planung")});
  outLayout->addWidget(ComboBoxAufloesung, 2, 0, 1, 4);
  LabelAufloesung = new QLabel(T("Planungsauflösung: "), out);
  outLayout->addWidget(LabelAufloesung, 3, 0, 1, 5);
  top->addWidget(out);

  // Box and Label are references to the member pointers, which this helper fills; the slider is
  // made by the caller and only gets the new group as its parent.
  auto quality = [this, top](const char* Title, const char* Check, QCheckBox*& Box, QSlider* Track, QLabel*& Label) {
    auto* g = new QGroupBox(T(Title), this);
    auto* l = new QGridLayout(g);
    Box = new QCheckBox(T(Check), g);
    Label = new QLabel(T("Qualität:"), g);
    Track->setParent(g);
    l->addWidget(Box, 0, 0, 1, 2);
    l->addWidget(Label, 1, 0);
    l->addWidget(Track, 1, 1);
    top->addWidget(g);
    // Track and Label are captured as copies of the pointers, since the helper's parameters are
    // gone when the signal fires.
    connect(Box, &QCheckBox::toggled, this, [Track, Label](bool On) {
      Track->setEnabled(On);
      Label->setEnabled(On);
    });
  };
  TR_AA = Slider(1, 6, 2, this);
  TR_Shadow = Slider(2, 10, 4, this);
  TR_Radiosity = Slider(10, 200, 50, this);
  TR_Radiosity->setTickInterval(5);
  quality("AntiAliasing ", "AntiAliasing verwenden (Kantenglättung)", CHK_AA, TR_AA, labelAA_);
  quality("Schatten ", "weiche Schatten verwenden", CHK_Shadow, TR_Shadow, labelShadow_);
  quality("Radiosity ", "Radiosity verwenden (Lichtreflexion)", CHK_Radiosity, TR_Radiosity, labelRadiosity_);
  // Both boxes start unchecked, so checking them fires toggled and enables their controls.
  // Radiosity stays unchecked and fires nothing, which is why its slider and label are disabled by
  // hand below.
  CHK_AA->setChecked(true);
  CHK_Shadow->setChecked(true);
  TR_Radiosity->setEnabled(false);
  labelRadiosity_->setEnabled(false);

  auto* options = new QGroupBox(T("Ausgabeoptionen "), this);
  auto* ol = new QVBoxLayout(options);
  ExportSelectedOnly = new QCheckBox(T("nur selektierte Objekte exportieren"), options);
  ol->addWidget(ExportSelectedOnly);
  top->addWidget(options);

  auto* version = new QGroupBox(T("POV-Ray Version"), this);
  auto* vl = new QVBoxLayout(version);
  RadioButton37 = new QRadioButton(T("Version 3.7 verwenden"), version);
  RadioButton36 = new QRadioButton(T("Version 3.6 verwenden"), version);
  vl->addWidget(RadioButton37);
  vl->addWidget(RadioButton36);
  top->addWidget(version);

  auto* buttons = new QDialogButtonBox(this);
  auto* render = buttons->addButton(T("Render"), QDialogButtonBox::AcceptRole);
  buttons->addButton(T("&Abbrechen"), QDialogButtonBox::RejectRole);
  top->addWidget(buttons);
  // The button box's accepted signal is deliberately left unconnected: Render closes the dialog
  // itself, and only after a successful start, so that a wrong file name can be corrected.
  connect(render, &QPushButton::clicked, this, [this] { Render(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, [this] { GetFileName(); });
  // Connected after the entries were added, so filling the list does not trigger it. The size
  // fields already hold the 800 x 600 of the first entry.
  connect(ComboBoxAufloesung, &QComboBox::currentIndexChanged, this, [this] { ComboBoxAufloesungChange(); });
  connect(RadioButton36, &QRadioButton::toggled, this, [this] { VersionChanged(); });
  connect(RadioButton37, &QRadioButton::toggled, this, [this] { VersionChanged(); });

  // Which versions are there.
  std::string preferred;
  GetPovRayHome(PovRayHome37, PovRayHome36, preferred);
  PovRayHome = preferred;
  RadioButton37->setEnabled(!PovRayHome37.empty());
  RadioButton36->setEnabled(!PovRayHome36.empty());
  // With neither version found, 3.6 is checked although it is disabled; the home is then empty and
  // PovRayProgram relies on the PATH alone.
  if (!PovRayHome37.empty()) RadioButton37->setChecked(true);
  else RadioButton36->setChecked(true);
  VersionChanged();
  LoadSettings();
  ExportSelectedOnly->setChecked(false);
}

// The selection filter is reset at every showing and is not stored, so an earlier partial export
// cannot silently shorten the next picture.
void TPOVRayExport::showEvent(QShowEvent* Event) {
  ExportSelectedOnly->setChecked(false);
  QDialog::showEvent(Event);
}

// Switching versions calls this once for each of the two buttons; asking only the 3.6 button gives
// the same answer both times.
void TPOVRayExport::VersionChanged() { PovRayHome = RadioButton36->isChecked() ? PovRayHome36 : PovRayHome37; }

// Entry 4 sets 1280 x 720, for example. Entry 6 leaves the numbers as they are and is the only one
// to unlock the fields, so the user starts from the size shown last.
void TPOVRayExport::ComboBoxAufloesungChange() {
  static const int sizes[][2] = {{800, 600}, {1024, 768}, {1280, 960}, {960, 540}, {1280, 720}, {1600, 900}};
  const int i = ComboBoxAufloesung->currentIndex();
  if (i >= 0 && i < 6) {
    Edit_Res_W->setValue(sizes[i][0]);
    Edit_Res_H->setValue(sizes[i][1]);
  } else if (i == 7) {
    Edit_Res_W->setValue(PlanningWidth);
    Edit_Res_H->setValue(PlanningHeight);
  }
  Edit_Res_W->setEnabled(i == 6);
  Edit_Res_H->setEnabled(i == 6);
}

void TPOVRayExport::SetPlanungsaufloesung(int Width, int Height) {
  PlanningWidth = Width;
  PlanningHeight = Height;
  LabelAufloesung->setText(T("Planungsauflösung: ") + QString::number(Width) + " x " + QString::number(Height));
  // The size fields follow the new planning size only while that entry is selected; otherwise they
  // would overwrite the user's choice.
  if (ComboBoxAufloesung->currentIndex() == 7) ComboBoxAufloesungChange();
}

// A file name already in the field is kept. The folder is the stored one if LoadSettings found it,
// else the configured photo folder, else the home folder.
void TPOVRayExport::SetDefaultFileName(const QString& Name) {
  DefaultName = Name;
  if (!edFilename->text().isEmpty()) return;
  QString folder = InitialFolder;
  if (folder.isEmpty() && qvoConfig) folder = QString::fromStdString(qvoConfig->GetDefaultFotoPfad());
  if (folder.isEmpty()) folder = QDir::homePath();
  edFilename->setText(QDir::cleanPath(folder + "/" + Name + ".bmp"));
}

void TPOVRayExport::GetFileName() {
  // Cleared before asking, so that it is empty after a cancelled dialog.
  PictureExtension.clear();
  QString name = edFilename->text();
  int filter = 1;
  if (!AskFileName || !AskFileName(name, filter)) return;
  static const char* const exts[] = {".bmp", ".tga", ".png"};
  filter = std::clamp(filter, 1, 3);
  // The filter's extension is added only where the name has no suffix: "foto" with filter 2
  // becomes "foto.tga", while "foto.png" stays as typed.
  if (QFileInfo(name).suffix().isEmpty()) name += exts[filter - 1];
  edFilename->setText(name);
  PictureExtension = exts[filter - 1];
}

bool TPOVRayExport::WriteSceneAndRun(const QString& Picture, bool Hidden, bool Wait, bool Antialias, int Width, int Height,
                                     int Depth) {
  // A private scene file, removed when the renderer is done with it.
  QTemporaryFile file(QDir::tempPath() + "/kelmoria-foto-XXXXXX.pov");
  // The file has to outlive this function when the renderer is not waited for, so the automatic
  // removal is off and each way out has to see to it.
  file.setAutoRemove(false);
  if (!file.open()) {
    ShowMessage(T("Die temporäre Szenendatei kann nicht angelegt werden."));
    return false;
  }
  const QString scene = file.fileName();
  // Closed so that the scene writer can open it by its name; from here on the temporary file
  // object serves only to reserve a unique name.
  file.close();
  const TPOVSceneOptions options{CHK_Radiosity->isChecked(), TR_Radiosity->value(), CHK_Shadow->isChecked(),
                                 TR_Shadow->value()};
  try {
    SavePOVRayScene(scene_, options, scene.toStdString());
  } catch (const std::exception& e) {
    // The renderer was never started here, so RunPovRay cannot clean up the scene file.
    QFile::remove(scene);
    ShowMessage(Q(e.what()));
    return false;
  }
  // On failure RunPovRay has already removed the scene file, leaving only the message to do.
  if (!RunPovRay(PovRayHome, Picture, scene, Hidden, Wait, true, Antialias, Width, Height, Depth)) {
    ShowMessage(T("POV-Ray konnte nicht gestartet werden oder hat kein Bild erzeugt."));
    return false;
  }
  return true;
}

// Output name and folder are checked before anything is stored or written, so a refused call
// leaves settings and disk unchanged.
bool TPOVRayExport::Render() {
  const QString picture = edFilename->text();
  if (picture.isEmpty()) {
    ShowMessage(T("Bitte die Ausgabedatei festlegen!"));
    return false;
  }
  if (!QFileInfo(QFileInfo(picture).absolutePath()).isDir()) {
    ShowMessage(T("Der Ordner des Bildes existiert nicht: ") + QFileInfo(picture).absolutePath());
    return false;
  }
  // The selection filter lives only as long as the scene is written.
  std::vector<gl::TGLBaseSceneObject*> chosen;
  if (ExportSelectedOnly->isChecked() && interactor_) {
    chosen = interactor_->SelectedObjects();
    // The members of the group are held apart from the selected objects and are therefore added
    // one by one.
    if (TGLObjectContainer* g = interactor_->GroupedObjects())
      for (int i = 0; i < g->Count(); ++i) chosen.push_back(g->Children(i));
    // This points to a local vector and must be reset before the function returns. Resetting it
    // right after the start is early enough, because the scene is completely written before the
    // renderer runs.
    POVExportSelection = &chosen;
  }
  SaveSettings();
  const bool ok = WriteSceneAndRun(picture, false, false, CHK_AA->isChecked(), Edit_Res_W->value(), Edit_Res_H->value(),
                                   TR_AA->value());
  POVExportSelection = nullptr;
  if (ok) accept();
  return ok;
}

// Size and antialiasing are fixed, but soft shadows and radiosity still come from the dialog's
// controls. The call returns only after the renderer has ended.
bool TPOVRayExport::FastRendering(const QString& Name) {
  const QString folder = QString::fromStdString(qvoConfig ? qvoConfig->GetDefaultFotoPfad() : QDir::tempPath().toStdString());
  // Dots instead of colons keep the name valid on file systems that forbid colons. The blank does
  // no harm, as RunPovRay renders under a plain name first.
  const QString stamp = QDateTime::currentDateTime().toString("dd.MM.yyyy HH.mm.ss");
  const QString picture = QDir::cleanPath(folder + "/" + Name + "_" + stamp + ".bmp");
  if (!QFileInfo(QFileInfo(picture).absolutePath()).isDir()) {
    ShowMessage(T("Der Ordner des Bildes existiert nicht: ") + QFileInfo(picture).absolutePath());
    return false;
  }
  // No selection filter: the quick picture shows the whole scene.
  POVExportSelection = nullptr;
  return WriteSceneAndRun(picture, true, true, true, 800, 600, 2);
}

void TPOVRayExport::SaveSettings() {
  TRegistry reg(TRegAccess::ReadWrite);
  reg.SetRootKey(registry::THive::HKEY_CURRENT_USER);
  try {
    if (!reg.OpenKey(kSettingsKey, true)) return;
    // LoadSettings recognises exactly these two words, ignoring case.
    auto b = [](bool v) { return v ? "True" : "False"; };
    reg.WriteString("POV-Ray Width", Edit_Res_W->text().toStdString());
    reg.WriteString("POV-Ray Height", Edit_Res_H->text().toStdString());
    reg.WriteString("POV-Ray Aufloesung Index", std::to_string(ComboBoxAufloesung->currentIndex()));
    reg.WriteString("POV-Ray AntiAliasing", b(CHK_AA->isChecked()));
    reg.WriteString("POV-Ray AntiAliasing quality", std::to_string(TR_AA->value()));
    reg.WriteString("POV-Ray Shadow", b(CHK_Shadow->isChecked()));
    reg.WriteString("POV-Ray Shadow quality", std::to_string(TR_Shadow->value()));
    reg.WriteString("POV-Ray Radiosity", b(CHK_Radiosity->isChecked()));
    reg.WriteString("POV-Ray Radiosity quality", std::to_string(TR_Radiosity->value()));
    reg.WriteString("POV-Ray Version", RadioButton36->isChecked() ? "36" : "37");
    reg.WriteString("POV-Ray Speicher-Verzeichnis", QFileInfo(edFilename->text()).absolutePath().toStdString());
  } catch (const registry::ERegistryException&) {
    // Settings that cannot be stored are not worth stopping the picture.
  }
}

void TPOVRayExport::LoadSettings() {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(registry::THive::HKEY_CURRENT_USER);
  try {
    // The width serves as the mark that settings were stored before; without it nothing is read
    // and the constructor's defaults stay.
    if (!reg.OpenKeyReadOnly(kSettingsKey) || !reg.ValueExists("POV-Ray Width")) return;
    auto text = [&](const char* Name) { return QString::fromStdString(reg.ReadString(Name)).trimmed(); };
    // A value that does not convert keeps the control as it is.
    auto number = [&](const char* Name, auto Apply) {
      bool ok = false;
      const int v = text(Name).toInt(&ok);
      if (ok) Apply(v);
    };
    auto flag = [&](const char* Name, QCheckBox* Box) {
      const QString v = text(Name);
      if (v.compare("True", Qt::CaseInsensitive) == 0) Box->setChecked(true);
      else if (v.compare("False", Qt::CaseInsensitive) == 0) Box->setChecked(false);
    };
    number("POV-Ray Aufloesung Index", [&](int v) {
      if (v >= 0 && v < ComboBoxAufloesung->count()) ComboBoxAufloesung->setCurrentIndex(v);
      // Called explicitly because setting the index that is already current emits no signal.
      ComboBoxAufloesungChange();
    });
    // Comes after the index, whose handler would overwrite the size. Only the free size takes the
    // stored numbers; the other entries bring their own.
    if (ComboBoxAufloesung->currentIndex() == 6) {
      number("POV-Ray Width", [&](int v) { Edit_Res_W->setValue(v); });
      number("POV-Ray Height", [&](int v) { Edit_Res_H->setValue(v); });
    }
    flag("POV-Ray AntiAliasing", CHK_AA);
    const QString folder = text("POV-Ray Speicher-Verzeichnis");
    // A folder that has since vanished is ignored, so SetDefaultFileName goes on to the configured
    // one.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) InitialFolder = folder;
    number("POV-Ray AntiAliasing quality", [&](int v) { TR_AA->setValue(v); });
    flag("POV-Ray Shadow", CHK_Shadow);
    number("POV-Ray Shadow quality", [&](int v) { TR_Shadow->setValue(v); });
    flag("POV-Ray Radiosity", CHK_Radiosity);
    number("POV-Ray Radiosity quality", [&](int v) { TR_Radiosity->setValue(v); });
    const QString version = text("POV-Ray Version");
    // Checking a button fires toggled, and VersionChanged then updates PovRayHome.
    if (version == "36") RadioButton36->setChecked(true);
    else if (version == "37") RadioButton37->setChecked(true);
  } catch (const registry::ERegistryException&) {
    // Unreadable settings: the defaults stay.
  }
}

}  // namespace kelmoria

/*
 * Builds the window of a batch test over articles and starts that test on the selected node. The
 * controls hold the settings: the getters read them at each call, and the buttons report to the
 * walk through fMode, which Mode hands out. RunIterateNodes makes the window through a factory,
 * shows it without exec and passes the factory to IterateNode, so clicks take effect while Pump
 * processes events. Start clears old output files before it sets the run mode; Started locks the
 * log names and the extent.
 */
#include "FormIterateNodes.h"

#include <filesystem>

#include <QCheckBox>
#include <QDir>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ArtivonXRootNode.h"
#include "IterateNodesState.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::artivonx {

namespace fs = std::filesystem;

namespace {

QString T(const char* aText) { return QString::fromStdString(_(aText)); }

// Without a configuration object both folders fall back to the system's temp folder, so the window
// can be opened without one.
std::string UserFolder() { return qvoConfig ? qvoConfig->UserPfad() : QDir::tempPath().toStdString(); }
std::string DebugFolder() { return qvoConfig ? qvoConfig->DebugOutPutPath() : QDir::tempPath().toStdString(); }

// "/tmp/logs/a.log" gives "/tmp/logs". A bare file name has no parent and gives an empty string; a
// name joined to that stays a relative path.
std::string FolderOf(const QString& aFile) { return fs::path(aFile.toStdString()).parent_path().string(); }

}  // namespace

// fManufID is set before the body runs, which builds the log names from it. CustomizeWindowHint
// with only the title hint drops the default close button, so the title bar offers no way around
// Ende.
TForm_IterateNodes::TForm_IterateNodes(const std::string& aManufID, const std::string& aCaption, bool aHasNextSibling,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), fManufID(aManufID) {
  setObjectName(QStringLiteral("Form_IterateNodes"));
  setWindowTitle(T("Artikel testen"));
  auto* layout = new QVBoxLayout(this);

  auto* extent = new QGroupBox(this);
  auto* extentLayout = new QVBoxLayout(extent);
  const QString quoted = "\"" + QString::fromStdString(aCaption) + "\"";
  ExtentSubtree = new QRadioButton(quoted + T(" mit allen untergeordneten Nodes"), extent);
  ExtentSubtree->setChecked(true);
  extentLayout->addWidget(ExtentSubtree);
  // Must be null when there is no next sibling: Started and FollowingSiblings test the pointer
  // before they use it.
  ExtentFollowing = nullptr;
  if (aHasNextSibling) {
    // Radio buttons with the same parent exclude each other, so choosing this one clears
    // ExtentSubtree and one check is enough to tell the extent.
    ExtentFollowing = new QRadioButton(quoted + T(" mit allen folgenden Nodes auf gleicher Ebene und deren Unternodes"),
                                       extent);
    extentLayout->addWidget(ExtentFollowing);
  }
  layout->addWidget(extent);

  Pages = new QTabWidget(this);
  auto* logPage = new QWidget(Pages);
  auto* logForm = new QFormLayout(logPage);
  LogFile = new QLineEdit(logPage);
  ErrorFile = new QLineEdit(logPage);
  logForm->addRow(T("Dateiname Logfile komplett"), LogFile);
  logForm->addRow(T("Dateiname Logfile Fehler"), ErrorFile);
  Pages->addTab(logPage, T("Logfile"));

  auto* picPage = new QWidget(Pages);
  auto* picForm = new QFormLayout(picPage);
  Pictures = new QCheckBox(T("Artikelbild erzeugen"), picPage);
  PicWidth = new QSpinBox(picPage);
  PicHeight = new QSpinBox(picPage);
  // The range has to come first: a new spin box ends at 99 and would cut the value 100 down to 99.
  for (QSpinBox* s : {PicWidth, PicHeight}) {
    s->setRange(10, 1000);
    s->setValue(100);
  }
  PictureFolder = new QLineEdit(QString::fromStdString(UserFolder()), picPage);
  Prefix = new QLineEdit(picPage);
  Suffix = new QLineEdit(picPage);
  Counter = new QCheckBox(T("Counter"), picPage);
  Counter->setToolTip(T("Nummer des durchlaufenen Artikels (bei verschiedenen  Artikeln mit gleicher ArticleID sinnvoll)"));
  picForm->addRow(Pictures);
  picForm->addRow(T("Breite (Pixel)"), PicWidth);
  picForm->addRow(T("Höhe (Pixel)"), PicHeight);
  picForm->addRow(T("Ausgabeverzeichnis"), PictureFolder);
  auto* nameRow = new QHBoxLayout();
  nameRow->addWidget(new QLabel(T("Prefix"), picPage));
  nameRow->addWidget(Prefix);
  nameRow->addWidget(new QLabel(QStringLiteral("+ ArticleID +"), picPage));
  nameRow->addWidget(new QLabel(T("Suffix"), picPage));
  nameRow->addWidget(Suffix);
  nameRow->addWidget(new QLabel(QStringLiteral("+ .jpg"), picPage));
  picForm->addRow(nameRow);
  picForm->addRow(Counter);
  // The title stays empty here because UpdatePages writes it with the on or off state. It
  // addresses this tab as 1 and the csv tab as 2, so a tab inserted before them shifts its
  // targets.
  Pages->addTab(picPage, QString());

  auto* csvPage = new QWidget(Pages);
  auto* csvForm = new QFormLayout(csvPage);
  Csv = new QCheckBox(T("csv Tabelle erzeugen"), csvPage);
  CsvFile = new QLineEdit(QString::fromStdString((fs::path(UserFolder()) / "qvoexport.csv").string()), csvPage);
  csvForm->addRow(Csv);
  csvForm->addRow(T("Ausgabeverzeichnis"), CsvFile);
  Pages->addTab(csvPage, QString());
  layout->addWidget(Pages);

  auto* buttons = new QHBoxLayout();
  ButtonStart = new QPushButton(T("Start"), this);
  ButtonStop = new QPushButton(T("Stop"), this);
  ButtonEnd = new QPushButton(T("Ende"), this);
  buttons->addWidget(ButtonStart);
  buttons->addWidget(ButtonStop);
  buttons->addWidget(ButtonEnd);
  layout->addLayout(buttons);
  auto* status = new QHBoxLayout();
  StatusCounts = new QLabel(this);
  StatusCounts->setMinimumWidth(150);
  StatusPath = new QLabel(this);
  StatusPath->setMinimumWidth(650);
  status->addWidget(StatusCounts);
  status->addWidget(StatusPath, 1);
  layout->addLayout(status);

  // the two logs live in one folder and carry the manufacturer's name
  const fs::path debug = DebugFolder();
  LogFile->setText(QString::fromStdString((debug / (fManufID + "_Testreport.log")).string()));
  ErrorFile->setText(QString::fromStdString((debug / (fManufID + "_Errorreport.log")).string()));
  // Editing one log name moves the other log into the same folder under its default name. With the
  // manufacturer "abc", typing "/data/run.log" here sets the other field to
  // "/data/abc_Errorreport.log", replacing a name typed there. textEdited fires only for user
  // input, not for setText, so the two handlers don't trigger each other.
  connect(LogFile, &QLineEdit::textEdited, this, [this](const QString& text) {
    ErrorFile->setText(QString::fromStdString((fs::path(FolderOf(text)) / (fManufID + "_Errorreport.log")).string()));
  });
  connect(ErrorFile, &QLineEdit::textEdited, this, [this](const QString& text) {
    LogFile->setText(QString::fromStdString((fs::path(FolderOf(text)) / (fManufID + "_Testreport.log")).string()));
  });
  connect(Pictures, &QCheckBox::toggled, this, [this] { UpdatePages(); });
  connect(Csv, &QCheckBox::toggled, this, [this] { UpdatePages(); });
  connect(ButtonStart, &QPushButton::clicked, this, [this] { Start(); });
  connect(ButtonStop, &QPushButton::clicked, this, [this] { Stop(); });
  connect(ButtonEnd, &QPushButton::clicked, this, [this] { End(); });
  // Both boxes start unchecked and have sent no toggled signal yet, so the first titles and
  // enabled states are set by hand.
  UpdatePages();
}

void TForm_IterateNodes::UpdatePages() {
  Pages->setTabText(1, Pictures->isChecked() ? T("Artikelbilder (an)") : T("Artikelbilder (aus)"));
  Pages->setTabText(2, Csv->isChecked() ? T("csv Export (an)") : T("csv Export (aus)"));
  // The casts give the list one element type; the mixed control classes would not let the compiler
  // deduce one.
  for (QWidget* w : {static_cast<QWidget*>(PicWidth), static_cast<QWidget*>(PicHeight),
                     static_cast<QWidget*>(PictureFolder), static_cast<QWidget*>(Prefix), static_cast<QWidget*>(Suffix),
                     static_cast<QWidget*>(Counter)})
    w->setEnabled(Pictures->isChecked());
  CsvFile->setEnabled(Csv->isChecked());
}

void TForm_IterateNodes::Start() {
  // files that cannot be deleted are appended to
  std::error_code ec;
  // The error code overload doesn't throw, so a missing or locked file doesn't keep the test from
  // starting. Empty names are skipped.
  for (const std::string& f : {LogFileName(), ErrorFileName(), LogFileName() + "_min", CsvFileName()})
    if (!f.empty()) fs::remove(f, ec);
  // Set last, so that whoever polls Mode sees the run only after the old files have been dealt
  // with.
  fMode = TItMode::itRun;
}

// Clicks on Start, Stop and Ende are delivered while events are processed. Code that polls Mode in
// a loop has to call this in between, or fMode would not change. The limit of 50 ms keeps a full
// event queue from holding up the caller for long.
void TForm_IterateNodes::Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void TForm_IterateNodes::Started() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // The names and the extent stay fixed from here on. The picture and csv controls remain usable,
  // and since their getters read the controls directly, a change shows at the next call.
  LogFile->setEnabled(false);
  ErrorFile->setEnabled(false);
  ExtentSubtree->setEnabled(false);
  if (ExtentFollowing) ExtentFollowing->setEnabled(false);
}

bool TForm_IterateNodes::FollowingSiblings() const { return ExtentFollowing && ExtentFollowing->isChecked(); }

void TForm_IterateNodes::ShowStatus(const std::string& aCounts, const std::string& aPath) {
  StatusCounts->setText(QString::fromStdString(aCounts));
  StatusPath->setText(QString::fromStdString(aPath));
}

std::string TForm_IterateNodes::LogFileName() const { return LogFile->text().toStdString(); }
std::string TForm_IterateNodes::ErrorFileName() const { return ErrorFile->text().toStdString(); }
bool TForm_IterateNodes::MakePictures() const { return Pictures->isChecked(); }
int TForm_IterateNodes::PictureWidth() const { return PicWidth->value(); }
int TForm_IterateNodes::PictureHeight() const { return PicHeight->value(); }
bool TForm_IterateNodes::MakeCsv() const { return Csv->isChecked(); }
std::string TForm_IterateNodes::CsvFileName() const { return CsvFile->text().toStdString(); }

// Folder, prefix, suffix and the counter switch are read afresh for each article; aCounter is
// passed on even when the switch is off, and ArticleBitmapFileName gets the switch to decide.
std::string TForm_IterateNodes::GetArticleBitmapFileName(const std::string& aArticleID, int aCounter) {
  return ArticleBitmapFileName(PictureFolder->text().toStdString(), Prefix->text().toStdString(),
                               Suffix->text().toStdString(), Counter->isChecked(), aArticleID, aCounter);
}

void RunIterateNodes(TRootNode& aRoot, QWidget* aOwner, const TIterateNodesWindowFactory& aMakeWindow) {
  // Lives until the function returns, so it also spans the closing message.
  TIterateNodesRun run;
  // A copy, because an empty factory is replaced by the default one below.
  TIterateNodesWindowFactory make = aMakeWindow;
  if (!make)
    make = [](const std::string& manuf, const std::string& caption, bool next) -> std::unique_ptr<IIterateNodesWindow> {
      // Shown with show instead of exec, which would block until the window closes and keep the
      // walk from starting. The returned pointer hands the ownership to the caller of the factory.
      auto window = std::make_unique<TForm_IterateNodes>(manuf, caption, next);
      window->show();
      return window;
    };
  auto message = [aOwner](const std::string& text) {
    QMessageBox::information(aOwner, QStringLiteral("ArtivonX"), QString::fromStdString(text));
  };
  const bool complete = IterateNode(aRoot, aRoot.SelectedNode(), make, message);
  message(complete ? _("Fertig") : _("Unvollständig!!!"));
}

}  // namespace kelmoria::configurator::artivonx

/*
 * Lets the user pick a texture material from thumbnails, with a turned cube as preview, or load a
 * picture as a new one. RecentNames and ImageList run in parallel and stand behind the list box:
 * AddRecentMaterial and ClearMaterial change both together, and RebuildList redraws the box from
 * them. A selection passes through SelectionChanged into the name label and onto the cube, and
 * Accept reads the result back from that label. Execute sets the preselected name before the
 * dialog runs, because Cancel hands it back as the result.
 */
#include "DlgMaterialViewer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "GLSceneViewerWidget.h"
#include "PlannerSceneSlots.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "QtText.h"

namespace kelmoria {

using namespace gl;

namespace {
constexpr int Thumb = 64;
}  // namespace

TMaterialViewer::TMaterialViewer(TGLMaterialManager& Manager, QWidget* Parent) : QDialog(Parent), manager_(Manager) {
  // The two built-in pictures, where the manager looks for them when the
  // program folder has none.
  WriteDefaultMaterialPictures(TqvoConfig::GetTempDir());
  setObjectName("MaterialViewer");
  setWindowTitle("Texturverwaltung");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameShape(QFrame::StyledPanel);
  auto* previewLayout = new QVBoxLayout(Panel2);
  PreviewViewer = new TGLSceneViewerWidget(Panel2);
  PreviewViewer->setObjectName("PreviewViewer");
  PreviewViewer->setFixedSize(160, 160);
  previewLayout->addWidget(PreviewViewer);
  MaterialNamePanel = new QLabel(Q(NoTextureMaterialName), Panel2);
  MaterialNamePanel->setObjectName("MaterialNamePanel");
  MaterialNamePanel->setAlignment(Qt::AlignCenter);
  MaterialNamePanel->setFrameShape(QFrame::Panel);
  previewLayout->addWidget(MaterialNamePanel);
  Add_Btn = new QPushButton("Textur laden", Panel2);
  Add_Btn->setObjectName("Add_Btn");
  previewLayout->addWidget(Add_Btn);
  previewLayout->addStretch();
  top->addWidget(Panel2);
  ListView1 = new QListWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setIconSize(QSize(Thumb, Thumb));
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setMovement(QListView::Static);
  ListView1->setMinimumSize(420, 300);
  top->addWidget(ListView1, 1);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OK = new QPushButton("OK", this);
  OK->setObjectName("OK");
  Cancel = new QPushButton("Abrechen", this);
  Cancel->setObjectName("Cancel");
  buttons->addWidget(OK);
  buttons->addWidget(Cancel);
  layout->addLayout(buttons);

  // The preview: a turned cube under a camera with a light.
  PreviewScene = std::make_unique<TGLScene>();
  GLCube = PreviewScene->Objects().AddNewChild<TGLCube>();
  GLCube->Name = "GLCube";
  GLCube->ResetAndPitchTurnRoll(25, 35, 0);
  auto* camera = PreviewScene->Objects().AddNewChild<TGLCamera>();
  camera->Name = "GLPreviewCamera";
  camera->SetPosition(0, 0, 3.6f);
  camera->SetDirection({0, 0, -1});
  camera->FocalLength = 50;
  camera->TargetObject = GLCube;
  auto* light = camera->AddNewChild<TGLLightSource>();
  light->Name = "GLLightSource1";
  light->LightStyle = TLightStyle::lsOmni;
  PreviewViewer->SetCamera(camera);
  PreviewViewer->Buffer.BackgroundColor = {1, 1, 1, 1};

  TranslateComponent(this);
  ListView1->setSpacing(5);
  // Cells are 74 by 91 pixels for a 64 pixel picture; the extra height holds the name below it.
  ListView1->setGridSize(QSize(Thumb + 10, Thumb + 27));

  // OK and a double click go through Accept rather than QDialog::accept, since the result must
  // first be taken from the label.
  connect(OK, &QPushButton::clicked, this, [this] { Accept(); });
  connect(Cancel, &QPushButton::clicked, this, [this] {
    MaterialName = PreselectedName;
    reject();
  });
  connect(Add_Btn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(ListView1, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Accept(); });
  OnError = [this](const QString& Text) { QMessageBox::critical(this, windowTitle(), Text); };
}

TMaterialViewer::~TMaterialViewer() {
  // PreviewScene is a member and dies before the base class deletes the child widgets, so the
  // viewer must let go of the scene's camera first.
  PreviewViewer->SetCamera(nullptr);
}

int TMaterialViewer::Execute(const std::string& Preselected) {
  PreselectedName = Preselected;
  // Set up front so that closing the window by other means than the two buttons also leaves the
  // preselected name as the result.
  MaterialName = Preselected;
  return exec();
}

QString TMaterialViewer::PanelText() const { return MaterialNamePanel->text(); }

void TMaterialViewer::Accept() {
  const std::string shown = MaterialNamePanel->text().toStdString();
  // The label shows a placeholder when nothing is chosen; callers get an empty string for it.
  MaterialName = shown == NoTextureMaterialName ? std::string() : shown;
  accept();
}

// Puts a library material into the list and selects it; working copies and names the manager does
// not know are ignored. The first entry keeps its place and newer ones go in right behind it:
// adding A, B, C gives A, C, B. A name added twice is listed twice.
void TMaterialViewer::AddRecentMaterial(const std::string& Name) {
  if (Name == "chrome" || Name == "EditMaterial" || Name.find("_copy") != std::string::npos) return;
  const TGLLibMaterial* m = manager_.FindMaterial(Name);
  if (!m) return;
  const std::size_t at = RecentNames.empty() ? 0 : 1;
  RecentNames.insert(RecentNames.begin() + static_cast<long>(at), Name);
  MaterialNamePanel->setText(Q(Name));
  QImage thumb = m->Material.Texture.Image.isNull()
                     ? QImage(Thumb, Thumb, QImage::Format_RGB888)
                     : m->Material.Texture.Image.scaled(Thumb, Thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A material without a picture gets a plain tile in its diffuse colour; the fresh image has
  // undefined pixels until it is filled.
  if (m->Material.Texture.Image.isNull()) {
    const auto& d = m->Material.FrontProperties.Diffuse;
    thumb.fill(QColor::fromRgbF(d[0], d[1], d[2]));
  }
  // Same position as in RecentNames, or pictures and names would no longer match.
  ImageList.insert(ImageList.begin() + static_cast<long>(at), thumb);
  // Selects the entry just inserted, row 1, or row 0 when it is the only one.
  RebuildList(RecentNames.size() >= 2 ? 1 : 0);
}

void TMaterialViewer::ClearMaterial() {
  ImageList.clear();
  RecentNames.clear();
  GLCube->Material.LibMaterialName.clear();
  GLCube->Material.Texture.Disabled = true;
  MaterialNamePanel->setText(Q(NoTextureMaterialName));
  RebuildList(-1);
}

// Select is the row to mark; -1 or a row past the end marks none.
void TMaterialViewer::RebuildList(int Select) {
  // Keeps the list's own signals quiet while it is refilled; SelectionChanged is called once at
  // the end instead.
  const QSignalBlocker block(ListView1);
  ListView1->clear();
  for (std::size_t i = 0; i < ImageList.size() && i < RecentNames.size(); ++i)
    new QListWidgetItem(QIcon(QPixmap::fromImage(ImageList[i])), Q(RecentNames[i]), ListView1);
  if (Select >= 0 && Select < ListView1->count()) ListView1->setCurrentRow(Select);
  SelectionChanged();
}

void TMaterialViewer::SelectionChanged() {
  const auto items = ListView1->selectedItems();
  const int row = items.isEmpty() ? -1 : ListView1->row(items.first());
  // Rows match the indexes of RecentNames because RebuildList fills the box in that order.
  const std::string name =
      row < 0 || RecentNames.empty() ? NoTextureMaterialName : RecentNames[static_cast<std::size_t>(row)];
  MaterialNamePanel->setText(Q(name));
  if (name != NoTextureMaterialName) {
    GLCube->Material.MaterialLibrary = &manager_.MaterialLibrary;
    GLCube->Material.LibMaterialName = name;
  } else {
    GLCube->Material.LibMaterialName.clear();
  }
  PreviewViewer->Invalidate();
}

void TMaterialViewer::AddBtnClick() {
  // The manager knows its texture folder only after the dialog was made.
  if (pictureFolder_.isEmpty()) pictureFolder_ = Q(manager_.TextureRoot() + "/texture");
  QString file;
  if (OnChoosePicture) {
    file = OnChoosePicture(pictureFolder_);
  } else {
    file = QFileDialog::getOpenFileName(this, QString(), pictureFolder_,
                                        TranslateQ("Alle (*.jpg *.jpeg)") + ";;" + TranslateQ("JPEG-Grafikdatei (*.jpg)") + ";;" +
                                            TranslateQ("JPEG-Grafikdatei (*.jpeg)"));
  }
  if (file.isEmpty()) return;
  // Remembered before loading, so the next dialog starts in this folder even if the picture is
  // refused.
  pictureFolder_ = QFileInfo(file).absolutePath();
  LoadTexture(file);
}

bool TMaterialViewer::LoadTexture(const QString& FileName) {
  // A file that is not a picture is refused before anything is copied.
  if (QImage(FileName).isNull()) {
    if (OnError) OnError(TranslateQ("Die Datei \"") + FileName + TranslateQ("\" ist kein lesbares Bild."));
    return false;
  }
  std::string name = QFileInfo(FileName).fileName().toStdString();
  // The suffixes add up until the name is free: with "a.jpg" and "a.jpg_1" taken, the new one is
  // "a.jpg_1_2".
  for (int n = 1; manager_.FindMaterial(name); ++n) name += "_" + std::to_string(n);
  const QString texture = QDir::cleanPath(Q(manager_.TextureRoot() + "/texture"));
  QString used = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
  // The slash keeps a sibling such as "texture2" from counting as the texture folder. Pictures
  // already below it are used where they are; others are copied to its "user" subfolder.
  if (!used.startsWith(texture + "/")) {
    const QString user = texture + "/user";
    QDir().mkpath(user);
    const QString copy = user + "/" + QFileInfo(FileName).fileName();
    // QFile::copy does not overwrite, so an earlier copy of the same name has to go first.
    QFile::remove(copy);
    if (!QFile::copy(FileName, copy)) {
      if (OnError) OnError(TranslateQ("Die Datei \"") + FileName + TranslateQ("\" kann nicht geöffnet werden"));
      return false;
    }
    used = copy;
  }
  return manager_.AddMaterialFromFile(name, used.toStdString(), 1, 1);
}

void RegisterMaterialViewer() {
  PlannerSceneSlots().CreateMaterialViewer = [](TGLMaterialManager& Manager) -> std::unique_ptr<IMaterialViewer> {
    // Made without a parent widget, so the returned unique_ptr is the sole owner.
    return std::make_unique<TMaterialViewer>(Manager);
  };
}

}  // namespace kelmoria

/*
 * Shows pictures of the wall elements found in the library folders and reports a double-clicked
 * one by its path. The first showing tries each listed file, sorts the readable ones into three
 * lists by mode and makes their pictures; later showings and tab changes only refill the visible
 * list from these entries. List rows and entries share one order, which is what turns a clicked
 * row back into a path.
 */
#include "DlgWallElementViewer.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <filesystem>

#include "GLMemoryViewer.h"
#include "render/GLSceneDrawers.h"
#include "GLWallElement.h"
#include "QtText.h"
#include "WallElementLibrary.h"

namespace kelmoria {

using namespace gl;

namespace {

// The plan symbol from above, filling the picture.
QImage SymbolPicture(const TGLWallElement& e) {
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const TWallElementSymbolShape s = WallElementSymbolShape(e.Mode, e.Width, e.FittedThickness);
  // A door counts with twice its width to leave room for its swing: at 1 m wide it gets 40 pixels
  // per metre, a window of that width 80. The lower limit keeps the division below defined for a
  // zero or negative width.
  const float extent = std::max(0.01f, e.Mode == weDoor ? 2 * e.Width : e.Width);
  const double k = 80 / extent;
  const QPointF c(50, e.Mode == weDoor ? 25 : 50);
  // z is negated because the picture's y axis grows downwards.
  const auto at = [&](TWallElementSymbolShape::TPoint2 q) { return c + QPointF(q.x * k, -q.z * k); };
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const QPointF fill[] = {at(s.Fill[0]), at(s.Fill[1]), at(s.Fill[2]), at(s.Fill[3])};
  p.drawPolygon(fill, 4);
  p.setPen(QPen(Qt::black, 1));
  for (const auto& l : s.Lines) p.drawLine(at(l[0]), at(l[1]));
  for (std::size_t i = 1; i < s.Arc.size(); ++i) p.drawLine(at(s.Arc[i - 1]), at(s.Arc[i]));
  return img;
}

}  // namespace

TGLWallElementViewer::TGLWallElementViewer(QWidget* Parent) : QDialog(Parent, Qt::Tool) {
  setWindowTitle(T("Wandelement-Bibliothek"));
  setFixedSize(258, 295);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  JvgTabControl1 = new QTabBar(this);
  for (const char* caption : {" Fenster", " Tür", " Durchbruch"}) JvgTabControl1->addTab(T(caption));
  layout->addWidget(JvgTabControl1);
  ListView1 = new QListWidget(this);
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setIconSize(QSize(100, 100));
  ListView1->setGridSize(QSize(110, 127));
  ListView1->setMovement(QListView::Static);
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(ListView1, 1);
  problems_ = new QLabel(this);
  problems_->setWordWrap(true);
  problems_->hide();
  layout->addWidget(problems_);
  // FillList needs ListView1, and adding the first tab already emits currentChanged, so the
  // connection waits until both widgets are set up.
  connect(JvgTabControl1, &QTabBar::currentChanged, this, [this] { FillList(); });
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
}

TGLWallElementViewer::~TGLWallElementViewer() = default;

void TGLWallElementViewer::SelectTab(int Index) { JvgTabControl1->setCurrentIndex(Index); }
int TGLWallElementViewer::CurrentTab() const { return JvgTabControl1->currentIndex(); }

// An index outside the three tabs gives an empty list.
std::vector<std::string> TGLWallElementViewer::Files(int Tab) const {
  std::vector<std::string> out;
  if (Tab >= 0 && Tab < 3)
    for (const auto& e : entries_[static_cast<std::size_t>(Tab)]) out.push_back(e.Path);
  return out;
}

QString TGLWallElementViewer::ProblemText() const { return problems_->text(); }

// A clone goes into a scene of its own, so the caller's element stays where it is. The picture is
// rendered at twice the final size and scaled down, which smooths its edges. A null picture and a
// standard exception both lead to the plan symbol at the end.
QImage TGLWallElementViewer::Preview(TGLWallElement& Element) {
  try {
    RegisterSceneDrawers();
    TGLScene scene;
    auto* camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->SetPosition(3, 3, -3);
    camera->DepthOfView = 100;
    camera->FocalLength = 50;
    camera->SceneScale = 0.86f;
    camera->NearPlaneBias = 0.1f;
    auto* lamp = camera->AddNewChild<TGLLightSource>();
    lamp->ConstAttenuation = 1;
    lamp->SpotCutOff = 180;
    auto* holder = scene.Objects().AddNewChild<TGLDummyCube>();
    holder->AddChild(Element.Clone());
    camera->SetDirection(VectorSubtract(TAffineVector{0, 0, 0}, camera->Position()));
    camera->TargetObject = holder;
    TGLMemoryViewer viewer(200, 200);
    viewer.Buffer.BackgroundColor = {1, 1, 1, 1};
    viewer.SetCamera(camera);
    const QImage picture = viewer.Render();
    if (!picture.isNull()) return picture.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } catch (const std::exception&) {
  }
  return SymbolPicture(Element);
}

void TGLWallElementViewer::LoadLibrary() {
  std::error_code ec;
  // A failure to create the folder lands in ec and is passed over; the listing goes on regardless.
  std::filesystem::create_directories(WallElementUserFolder(), ec);
  QStringList broken;
  for (const auto& f : ListWallElementFiles()) {
    TGLWallElement e(nullptr);
    try {
      // A false result skips the file silently; only an exception puts it among the problems shown
      // to the user.
      if (!e.LoadFromFile(f.Path)) continue;
    } catch (const std::exception& err) {
      broken << QString::fromStdString(f.Name) + ": " + QString::fromStdString(err.what());
      continue;
    }
    int tab = -1;
    if (e.Mode == weWindow || e.Mode == weWindowPlain) tab = 0;
    else if (e.Mode == weDoor) tab = 1;
    else if (e.Mode == weOpening) tab = 2;
    // Elements of other modes have no tab and are left out without a message.
    if (tab < 0) continue;
    // These switches come before Preview, because it draws the element as it stands.
    e.SetRender2D(false);
    e.SetRender3DLines(false);
    for (auto* s : e.Sashes())
      if (s->Scheibe) s->Scheibe->Visible = true;
    entries_[static_cast<std::size_t>(tab)].push_back({f.Path, QString::fromStdString(e.Description), Preview(e)});
  }
  if (!broken.isEmpty()) {
    problems_->setText(T("Diese Wandelement-Dateien konnten nicht gelesen werden:") + "\n" + broken.join("\n"));
    problems_->show();
  }
}

void TGLWallElementViewer::showEvent(QShowEvent* Event) {
  // LoadLibrary appends and never empties the lists, so without the flag a second showing would
  // double the entries.
  if (!loaded_) LoadLibrary();
  loaded_ = true;
  FillList();
  QDialog::showEvent(Event);
}

void TGLWallElementViewer::FillList() {
  ListView1->setUpdatesEnabled(false);
  ListView1->clear();
  const int tab = CurrentTab();
  if (tab >= 0 && tab < 3)
    for (const auto& e : entries_[static_cast<std::size_t>(tab)])
      ListView1->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(e.Picture)), e.Description));
  ListView1->setUpdatesEnabled(true);
}

void TGLWallElementViewer::Choose() {
  const int tab = CurrentTab(), row = ListView1->currentRow();
  // The current row is -1 when nothing is selected.
  if (tab < 0 || tab >= 3 || row < 0 || !OnElementChosen) return;
  const auto& list = entries_[static_cast<std::size_t>(tab)];
  if (static_cast<std::size_t>(row) < list.size()) OnElementChosen(list[static_cast<std::size_t>(row)].Path);
}

}  // namespace kelmoria

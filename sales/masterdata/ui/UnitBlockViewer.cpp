/*
 * Hosts a block-viewer control that is loaded from a shared library at run time, so the program
 * also starts without it. RegisterBlockViewer stores a factory in the shared slots; it leads to
 * NewFormBlockViewer, which builds the dialog or falls back to the null viewer. The dialog gets
 * its control from the library's exported create function and passes block streams, pictures and
 * configurator calls on to it. Failing result codes become exceptions through Check, while the two
 * conversions to bytes return an empty result instead.
 */
#include "UnitBlockViewer.h"

#include <dlfcn.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "IKubrix.h"
#include "QtText.h"
#include "Translation.h"
#include "UnitSalesImages.h"
#include "SharedSlots.h"

namespace kelmoria {

namespace {

using TCreate = kubrix::HRESULT (*)(QWidget*, kubrix::IKubrix**);

// An explicit name wins unchanged. The copy beside the program comes back as a full path,
// otherwise the bare name is left to dlopen's own search; BlockViewerLibraryPresent relies on this
// difference.
std::string LibraryFile(const std::string& Library) {
  if (!Library.empty()) return Library;
  const QString beside = QCoreApplication::applicationDirPath() + "/libKubrix.so";
  return QFileInfo::exists(beside) ? beside.toStdString() : "libKubrix.so";
}

// The handle stays open after success, because the returned function and the control it creates
// run code inside the library.
TCreate LoadFactory(const std::string& Library) {
  const std::string file = LibraryFile(Library);
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, so the file name stands in for the reason.
    const char* why = dlerror();
    throw std::runtime_error(WithArgs(_("Der Blockbetrachter kann nicht geladen werden: %1"), {why ? why : file}));
  }
  auto create = reinterpret_cast<TCreate>(dlsym(handle, "CreateKubrix"));
  if (!create) throw std::runtime_error(WithArgs(_("Der Blockbetrachter kann nicht geladen werden: %1"), {file}));
  return create;
}

void Check(kubrix::IKubrix& c, kubrix::HRESULT r) {
  if (!kubrix::Succeeded(r)) throw std::runtime_error(c.LastError().toStdString());
}

}  // namespace

TFormBlockViewer::TFormBlockViewer(QWidget* Parent, const std::string& Library) : QDialog(Parent) {
  setWindowTitle(T("Artikel"));
  // 251 for the control plus the 41 of the button panel fixed below; the layout's spacing comes
  // out of the control's share.
  resize(292, 251 + 41);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!kubrix::Succeeded(LoadFactory(Library)(this, &control_)) || !control_)
    throw std::runtime_error(_("Der Blockbetrachter kann nicht angelegt werden."));
  layout->addWidget(control_->Widget(), 1);
  auto* panel = new QWidget(this);
  panel->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(panel);
  buttons->addStretch();
  auto* ok = new QPushButton(SalesGlyph("OKBITMAP2"), T("OK"), panel);
  ok->setDefault(true);
  auto* cancel = new QPushButton(SalesGlyph("CANCELBITMAP2"), T("Abbrechen"), panel);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addWidget(panel);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A refusal here throws out of the constructor, which NewFormBlockViewer answers with the null
  // viewer.
  Check(*control_, control_->GL_CreateGLWindow(0x1FFFFFFF, false, true, false, false));
}

// The form owns the control and deletes it before the QDialog base removes the remaining child
// widgets.
TFormBlockViewer::~TFormBlockViewer() { delete control_; }

void TFormBlockViewer::LoadFromBlockStream(const TPlanungBytes& stream, std::vector<int>& ids) {
  kubrix::TIDList olds, news;
  bool res = false;
  // Cleared before the call, so ids is empty if Check throws.
  ids.clear();
  const QByteArray bytes(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
  Check(*control_, control_->GL_LoadFromBlockStream(bytes, olds, news, res));
  ids.assign(news.begin(), news.end());
}

TPlanungBytes TFormBlockViewer::GetArticleBitmap(int grafikID) {
  QImage blank(200, 150, QImage::Format_RGB888);
  blank.fill(Qt::white);
  QByteArray bmp;
  {
    // The inner block closes the buffer before bmp is handed to the control, which receives a
    // white picture and returns its drawing in the same array.
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    blank.save(&b, "BMP");
  }
  if (!kubrix::Succeeded(control_->GL_GetArticlesBitmap3D(bmp, grafikID))) {
    spdlog::warn("Blockbetrachter: {}", control_->LastError().toStdString());
    return {};
  }
  // always 200 x 150, whatever the control drew
  QImage picture = QImage::fromData(bmp, "BMP");
  if (picture.isNull()) return {};
  // Both sides are stretched independently: a 400 x 400 picture is squeezed to 200 x 150 and loses
  // its proportions.
  if (picture.size() != QSize(200, 150)) picture = picture.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray jpeg;
  QBuffer j(&jpeg);
  j.open(QIODevice::WriteOnly);
  picture.convertToFormat(QImage::Format_RGB888).save(&j, "JPEG");
  return TPlanungBytes(jpeg.begin(), jpeg.end());
}

TPlanungBytes TFormBlockViewer::SaveToBlockStream(int grafikID) {
  QByteArray out;
  bool res = false;
  // Both the result code and the control's own flag must report success; otherwise the caller gets
  // no bytes.
  if (!kubrix::Succeeded(control_->GL_SaveToBlockStream(true, out, {grafikID}, res)) || !res) return {};
  return TPlanungBytes(out.begin(), out.end());
}

int TFormBlockViewer::GetCurrentID() {
  // Stays 0 when the control does not set an id.
  std::int32_t id = 0;
  control_->GL_GetCurrentID(id);
  return id;
}

void TFormBlockViewer::ArtivonOpen(artivonx::IArtivonX* control) { Check(*control_, control_->GL_ArtivonOpen(control)); }

void TFormBlockViewer::ArtivonClose(artivonx::IArtivonX* control) { Check(*control_, control_->GL_ArtivonClose(control)); }

void TFormBlockViewer::DrawArticle2(QWidget* window, std::string& articleType) {
  // winId creates the native window if there is none yet; a null window is passed on as handle 0.
  const quintptr handle = window ? static_cast<quintptr>(window->winId()) : 0;
  Check(*control_, control_->GL_DrawArticle2(handle, QString::fromStdString(articleType)));
}

void TFormBlockViewer::UpdatePosition(QWidget* window) { Check(*control_, control_->GL_UpdatePosition(window)); }

bool BlockViewerLibraryPresent(const std::string& Library) {
  const std::string file = LibraryFile(Library);
  // A name with a slash is checked as a file without loading it, so a present but unloadable
  // library still passes here and fails later in LoadFactory.
  if (file.find('/') != std::string::npos) return QFileInfo(QString::fromStdString(file)).isFile();
  // only a name: wherever the loader would take it from
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

std::unique_ptr<IBlockViewer> NewFormBlockViewer(QWidget* Parent, const std::string& Library,
                                                 const std::function<void(const std::string&)>& Message) {
  try {
    return std::make_unique<TFormBlockViewer>(Parent, Library);
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    if (Message) Message(e.what());
    else QMessageBox::warning(Parent, T("Artikel"), QString::fromStdString(e.what()));
    // Callers can use the result without a null check even after a failed load.
    return std::make_unique<TNullBlockViewer>();
  }
}

void RegisterBlockViewer(const std::string& Library) {
  // the article's stored graphic in the block-viewer control (libKubrix.so)
  if (!BlockViewerLibraryPresent(Library)) {
    spdlog::warn("{}", WithArgs(_("Der Blockbetrachter kann nicht geladen werden: %1"), {LibraryFile(Library)}));
    return;
  }
  // Library is captured by value because the slot outlives this call; the active window is looked
  // up when a viewer is requested, not at registration.
  SharedSlots().BlockViewer = [Library] { return NewFormBlockViewer(QApplication::activeWindow(), Library); };
}

}  // namespace kelmoria

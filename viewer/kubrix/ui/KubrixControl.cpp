/*
 * Adapts calls from a host program to a 3D block viewer: arguments are turned from Qt types into
 * standard C++ ones, the viewer does the work, and results go back through reference parameters.
 * Viewer operations run inside Call, so an exception from the viewer or from a check here ends as
 * E_FAIL with its text in lastError_. GL_CreateGLWindow or GL_CreateGLWindow2 has to come first,
 * because RequireViewer throws until a viewer exists. Drawing FOS or OCD21 articles also needs a
 * configurator set by GL_ArtivonOpen. Data the scene asks for is fetched from the host through the
 * event sink.
 */
#include "KubrixControl.h"

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include <cmath>
#include <stdexcept>

#include <QFile>
#include <QFileInfo>

#include "GLBlockPool.h"
#include "GLObjectContainer.h"
#include "GLPartsList.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "IArtivonX.h"
#include "KubrixViewer.h"
#include "PlannerFormatsSlots.h"
#include "Streams.h"
#include "Translation.h"

namespace kelmoria::kubrix {

namespace {

// Thrown for failed checks in this file; Call catches it as a std::exception and its text becomes
// LastError.
class EKubrix : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Both directions go through UTF-8, so umlauts in names and messages survive; binary data must use
// Bytes instead.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

TIDList ToIDList(const std::vector<int>& ids) { return TIDList(ids.begin(), ids.end()); }

std::vector<std::uint8_t> Bytes(const QByteArray& a) { return {a.begin(), a.end()}; }
// The size is passed explicitly, so zero bytes inside the data do not cut the copy short.
QByteArray Bytes(const std::vector<std::uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The configurator control as the scene imports ask it; a failed call
// stops the drawing with the control's message.
class TConfiguratorGraphics : public IArtivonXGraphics {
 public:
  // Holds a plain reference, so the configurator has to outlive the adapter; the callers here
  // build one for a single load and drop it afterwards.
  explicit TConfiguratorGraphics(artivonx::IArtivonX& C) : c_(C) {}
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int Index, const std::vector<std::uint8_t>& BlockList) override {
    QByteArray out;
    Check(c_.vqvox_ArticleFOScxfGraphic(Index, Bytes(BlockList), out));
    return Bytes(out);
  }
  // The text is request and answer in one. XML is overwritten only after Check has passed, so a
  // failed call leaves the caller's string as it was.
  void vqvox_ArticleOCDGraphicXML(int Index, std::string& XML) override {
    QString text = Q(XML);
    Check(c_.vqvox_ArticleOCDGraphicXML(Index, text));
    XML = S(text);
  }
  std::string vqvox_ArticleFOSMaterial(int Index, const std::string& Name) override {
    QByteArray jpeg;
    Check(c_.vqvox_ArticleFOSMaterial(Index, Q(Name), jpeg));
    // The string serves as a container for raw image bytes here, which is why it bypasses S and
    // its text conversion.
    return jpeg.toStdString();
  }
  std::string vqvox_ArticleOCDLayerXML(int Index, const std::string& Text) override {
    QString text = Q(Text);
    Check(c_.vqvox_ArticleOCDLayerXML(Index, text));
    return S(text);
  }
  std::string vqvox_ArticleOCDBitmapXML(int Index, const std::string& Text) override {
    QString text = Q(Text);
    Check(c_.vqvox_ArticleOCDBitmapXML(Index, text));
    return S(text);
  }

 private:
  // Follows the COM rule that a negative HRESULT means failure: 0 and positive codes such as
  // S_FALSE pass.
  static void Check(artivonx::HRESULT r) {
    if (r < 0) throw EKubrix(_("Der Konfigurator hat die Grafikdaten des Artikels nicht geliefert."));
  }
  artivonx::IArtivonX& c_;
};

}  // namespace

// Creates only the empty shell with a layout without margins; the viewer is added to that layout
// later by GL_CreateGLWindow2.
TKubrix::TKubrix(QWidget* Parent) : QWidget(Parent) {
  setWindowTitle(QStringLiteral("BlockViewerActiveX"));
  resize(350, 350);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RegisterKubrixWarnings();
}

// The pool routines warn of blocks they lack through the formats' hook; in
// the library that hook is its own, never the host's.
void TKubrix::RegisterKubrixWarnings() {
  auto& formats = PlannerFormatsSlots();
  // An existing hook is kept, so the first registration wins and constructing further controls
  // changes nothing.
  if (!formats.DXFWarning)
    formats.DXFWarning = [](const std::string& Text, const std::string& Caption) {
      // ShowMessage is read when a warning arrives, not at registration, so it can be replaced
      // later. The parent is null because the hook belongs to no particular control.
      if (ShowMessage) ShowMessage(nullptr, QString::fromStdString(Text));
      else QMessageBox::warning(nullptr, QString::fromStdString(Caption), QString::fromStdString(Text));
    };
}

TKubrix::~TKubrix() {
  // The sink is told while the viewer still exists: as a child widget it is deleted afterwards, in
  // the QWidget destructor. The sink must therefore still be alive here, or have been reset to
  // null with SetEventSink.
  if (events_) events_->OnDestroy();
}

void TKubrix::Failed(const QString& Message) {
  // The fallback text ensures that a failure without a message, such as an exception of unknown
  // type, still leaves LastError non-empty.
  lastError_ = Message.isEmpty() ? Q(_("Unbekannter Fehler im Blockbetrachter")) : Message;
  spdlog::warn("Kubrix: {}", lastError_.toStdString());
}

// Throws instead of returning null, so it belongs inside a Call body, where the exception turns
// into E_FAIL.
TKubrixBlockViewer& TKubrix::RequireViewer() {
  if (!viewer_) throw EKubrix(_("Der Blockbetrachter wurde noch nicht angelegt."));
  return *viewer_;
}

// Asks the host synchronously. The sink receives the request in text and overwrites it with its
// answer; a sink that leaves it alone gives the request itself back, and without a sink the answer
// is empty.
QString TKubrix::Bridge(void (IKubrixEvents::*Event)(QString&), const QString& Request) {
  if (!events_) return {};
  QString text = Request;
  (events_->*Event)(text);
  return text;
}

HRESULT TKubrix::GL_CreateGLWindow(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                                   bool ShowSnapPoints) {
  // The short form means a visible viewer with the block pool cache off.
  return GL_CreateGLWindow2(Color, ShowLines, ShowMesh, ShowAxes, ShowSnapPoints, true, false);
}

HRESULT TKubrix::GL_CreateGLWindow2(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                                    bool ShowSnapPoints, bool ViewerVisible, bool UseBlockPoolCache) {
  return Call([&] {
    // Calling this again replaces the viewer and its scene, so the ID of the last drawn article no
    // longer applies and pointers obtained from Viewer() become invalid.
    currentID_ = -1;
    delete viewer_;
    viewer_ = new TKubrixBlockViewer(this, Color, ShowLines, ShowMesh, ShowAxes, ShowSnapPoints);
    layout()->addWidget(viewer_);
    TGLSceneManager& scene = viewer_->SceneManager();
    // The scene hooks capture this and read events_ on each request, so a sink set or changed
    // after the window was created is still used.
    scene.OnOMFLBlocksNeeded = [this](const std::string& r) {
      return S(Bridge(&IKubrixEvents::OnGL_OMFLBlocksNeeded, Q(r)));
    };
    scene.OnOFMLLayersNeeded = [this](const std::string& r) {
      return S(Bridge(&IKubrixEvents::OnGL_OFMLLayersNeeded, Q(r)));
    };
    scene.OnOFMLBitmapsNeeded = [this](const std::string& r) {
      return S(Bridge(&IKubrixEvents::OnGL_OFMLBitmapsNeeded, Q(r)));
    };
    if (scene.BlockPool) scene.BlockPool->CacheNewBlocks = UseBlockPoolCache;
    viewer_->setVisible(ViewerVisible);
  });
}

HRESULT TKubrix::GL_LoadFromBlockStream(const QByteArray& OLEStream, TIDList& IDs_Old, TIDList& IDs_New, bool& res) {
  return Call([&] {
    // Cleared before the checks, so res is false on each failing path, including a missing viewer.
    res = false;
    TKubrixBlockViewer& v = RequireViewer();
    if (OLEStream.isEmpty()) throw EKubrix(_("Der Blockstrom ist leer."));
    TMemoryStream stream(OLEStream.toStdString());
    // IDs go into local lists first; the caller's lists change only once the load has succeeded.
    std::vector<int> oldIDs, newIDs;
    // A stream that is no block document leaves the scene as it was.
    if (!v.LoadFromBlockStream(&stream, oldIDs, newIDs))
      throw EKubrix(_("Der Blockstrom enthält keinen Block."));
    IDs_Old = ToIDList(oldIDs);
    IDs_New = ToIDList(newIDs);
    res = true;
  });
}

// OLE_Bitmap works both ways: the incoming BMP supplies just the wanted size, its pixels are not
// used, and it is replaced by the rendered picture.
HRESULT TKubrix::GL_GetArticlesBitmap3D(QByteArray& OLE_Bitmap, std::int32_t) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    QImage in;
    if (OLE_Bitmap.isEmpty() || !in.loadFromData(OLE_Bitmap, "BMP") || in.isNull())
      throw EKubrix(_("Die übergebene Bitmap ist ungültig."));
    QSize size = in.size();
    // The plan picture of the article list: the longer side 500 pixels.
    if (size == QSize(1025, 1025) && v.ViewName == "top" && v.Camera && v.Options.CameraMode == 1 && v.Graphic) {
      const gl::TAffineVector d = v.Graphic->GetDimensions();
      const double w = std::abs(d[0]), h = std::abs(d[1]);
      if (w > 0 && h > 0)
        size = w >= h ? QSize(500, std::max(1, static_cast<int>(std::lround(500 * h / w))))
                      : QSize(std::max(1, static_cast<int>(std::lround(500 * w / h))), 500);
    }
    QImage out = v.GetBitmap(size);
    if (out.isNull()) throw EKubrix(_("Es wird keine Grafik angezeigt."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB888 has no alpha channel, so the host receives a plain 24-bit BMP.
    out.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    OLE_Bitmap = bytes;
  });
}

HRESULT TKubrix::GL_SaveToBlockStream(bool texturesave, QByteArray& OLE_Stream, const TIDList& Ids, bool& res) {
  return Call([&] {
    res = false;
    TKubrixBlockViewer& v = RequireViewer();
    // All IDs are checked before anything is written, so one unknown ID fails the whole call and
    // leaves OLE_Stream untouched. An empty list passes.
    for (std::int32_t id : Ids)
      if (!v.SceneManager().Sceneqvo || !v.SceneManager().Sceneqvo->FindContainerByID(id))
        throw EKubrix(QString::fromStdString(_("Die Grafik %1 ist nicht vorhanden.")).arg(id).toStdString());
    TMemoryStream stream;
    // A false result from the viewer does not throw: the method still returns S_OK, so callers
    // have to look at res too.
    res = v.SaveToBlockStream(texturesave, &stream, std::vector<int>(Ids.begin(), Ids.end()));
    OLE_Stream = QByteArray::fromStdString(stream.DataString());
  });
}

HRESULT TKubrix::GL_ConvertOFMLBlock(const QString& AFile, const QString& ODBName, const QString& Serie,
                                     const QString& Hersteller, const QString& Version, QByteArray& AOleStream,
                                     QString& Result) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    TMemoryStream stream;
    std::string msg;
    // The viewer's message is handed to the host in Result and has no influence on the HRESULT;
    // only an exception makes the call fail.
    v.ConvertOFMLBlock(S(AFile), S(ODBName), S(Serie), S(Hersteller), S(Version), &stream, msg);
    AOleStream = QByteArray::fromStdString(stream.DataString());
    Result = Q(msg);
  });
}

HRESULT TKubrix::GL_ArtivonOpen(artivonx::IArtivonX* VqvoInterface) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    // New blocks are cached for as long as the configurator is connected; GL_ArtivonClose switches
    // this off again.
    if (v.SceneManager().BlockPool) v.SceneManager().BlockPool->CacheNewBlocks = true;
    // Stored as a plain pointer without taking ownership, so the interface has to stay valid until
    // GL_ArtivonClose or another GL_ArtivonOpen. Null is accepted here and is reported when an
    // article is drawn.
    configurator_ = VqvoInterface;
  });
}

HRESULT TKubrix::GL_ArtivonClose(artivonx::IArtivonX*) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    configurator_ = nullptr;
    if (TGLBlockPool* pool = v.SceneManager().BlockPool) {
      // Caching is turned off before the blocks that are no longer used are dropped.
      pool->CacheNewBlocks = false;
      pool->RemoveUnusedBlocks();
    }
  });
}

HRESULT TKubrix::GL_GetCurrentID(std::int32_t& Result) {
  // Needs no viewer and cannot fail: it gives 0 before the first window, -1 after a window was
  // created, and then the ID of the last article drawn by type.
  Result = currentID_;
  lastError_.clear();
  return S_OK;
}

HRESULT TKubrix::GL_DrawArticle(QWidget* Host, QString& ArticleType) {
  return Call([&] {
    // An empty type means undocking, for which no host is needed.
    if (!ArticleType.isEmpty() && !Host) throw EKubrix(_("Kein Fenster für die Artikelgrafik angegeben."));
    DrawArticleInto(Host, ArticleType, false);
  });
}

HRESULT TKubrix::GL_DrawArticle2(quintptr Handle, const QString& ArticleTyp) {
  return Call([&] {
    // QWidget::find knows only widgets of this process, so a foreign window handle ends as null
    // and is rejected below.
    QWidget* host = Handle ? QWidget::find(static_cast<WId>(Handle)) : nullptr;
    if (!ArticleTyp.isEmpty() && !host) throw EKubrix(_("Kein Fenster für die Artikelgrafik angegeben."));
    DrawArticleInto(host, ArticleTyp, true);
  });
}

void TKubrix::ShowMessageText(const QString& Text) {
  if (ShowMessage) ShowMessage(this, Text);
  else QMessageBox::information(this, QStringLiteral("Kubrix"), Text);
}

void TKubrix::DrawArticleInto(QWidget* Host, const QString& ArticleType, bool FillHost) {
  if (ArticleType.isEmpty()) {
    // Without a parent the control is a top-level widget, so the former host no longer deletes it
    // along with its own children.
    setParent(nullptr);
    hide();
    return;
  }
  // Reparenting hides a widget in Qt, hence the show() in both branches below.
  if (parentWidget() != Host) setParent(Host);
  if (FillHost) {
    show();
    // No layout is involved here, so the control does not follow later size changes of the host;
    // GL_UpdatePosition repeats this step for that.
    setGeometry(0, 0, Host->width(), Host->height());
  } else {
    if (!Host->layout()) {
      auto* l = new QVBoxLayout(Host);
      l->setContentsMargins(0, 0, 0, 0);
    }
    Host->layout()->addWidget(this);
    show();
  }
  // This comes before RequireViewer, so docking into a hidden host succeeds even without a viewer,
  // and currentID_ keeps its value.
  if (!isVisible()) return;  // a hidden host: docked, nothing drawn
  TKubrixBlockViewer& v = RequireViewer();
  if (ArticleType == QLatin1String("FOS") || ArticleType == QLatin1String("OCD21")) {
    if (!configurator_) throw EKubrix(_("Es ist kein Konfigurator verbunden."));
    TConfiguratorGraphics graphics(*configurator_);
    std::int32_t id = 0;
    if (ArticleType == QLatin1String("FOS")) {
      QByteArray layers, blocks, versions;
      // A failing layer request skips the block list request, and nothing is loaded unless both
      // answers arrived.
      if (configurator_->vqvox_ArticleFOSGraphicLayerExt(0, layers) < 0 ||
          configurator_->vqvox_ArticleFOSBlockList(0, blocks, versions) < 0)
        throw EKubrix(_("Der Konfigurator hat die Grafikdaten des Artikels nicht geliefert."));
      id = v.LoadSalesX(0, &graphics, 0, Bytes(blocks), Bytes(versions), Bytes(layers));
    } else {
      QString odb2D, odb3D;
      if (configurator_->vqvox_ArticleOCDBlockXML(0, odb2D, odb3D) < 0)
        throw EKubrix(_("Der Konfigurator hat die Grafikdaten des Artikels nicht geliefert."));
      id = v.LoadSalesOFML(0, &graphics, 0, S(odb2D), S(odb3D));
    }
    // Reached only when the load did not throw, so a failed drawing keeps the previous ID.
    currentID_ = id;
    return;
  }
  // An unknown type is reported to the user but is no error: the caller gets S_OK and currentID_
  // stays as it was.
  ShowMessageText(Q(_("Artikeltyp = ")) + ArticleType);
}

HRESULT TKubrix::GL_LoadSalesX(std::int32_t ArtikelIndex, artivonx::IArtivonX* VqvoInterface, std::int32_t AGraphicID,
                               const QByteArray& ABlockList, const QByteArray& AVersionList,
                               const QByteArray& AGraphicLayer, std::int32_t& res) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    std::unique_ptr<TConfiguratorGraphics> graphics;
    // Without an interface the viewer is given a null graphics pointer. The adapter lives until
    // the lambda ends, which covers the whole load. Unlike GL_DrawArticle, the ID goes only to
    // res, not to currentID_.
    if (VqvoInterface) graphics = std::make_unique<TConfiguratorGraphics>(*VqvoInterface);
    res = v.LoadSalesX(ArtikelIndex, graphics.get(), AGraphicID, Bytes(ABlockList), Bytes(AVersionList),
                       Bytes(AGraphicLayer));
  });
}

HRESULT TKubrix::GL_LoadSalesOFML(std::int32_t ArtikelIndex, artivonx::IArtivonX* VqvoInterface,
                                  std::int32_t AGraphicID, const QString& Bt2D, const QString& Bt3D,
                                  std::int32_t& res) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    std::unique_ptr<TConfiguratorGraphics> graphics;
    if (VqvoInterface) graphics = std::make_unique<TConfiguratorGraphics>(*VqvoInterface);
    res = v.LoadSalesOFML(ArtikelIndex, graphics.get(), AGraphicID, S(Bt2D), S(Bt3D));
  });
}

HRESULT TKubrix::GL_LoadXmlOFML(const QString& Bt2D, const QString& Bt3D, std::int32_t& res) {
  return Call([&] { res = RequireViewer().LoadXmlOFML(1, S(Bt2D), S(Bt3D)); });
}

HRESULT TKubrix::GL_ViewBlockList(const QByteArray& ABlockList, const QString& ACXFFile) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    if (!QFileInfo(ACXFFile).isFile()) {
      // A missing file is a message to the user, not a failure, so the method still returns S_OK.
      ShowMessageText(Q(_("Datei ")) + ACXFFile + Q(_(" nicht gefunden!")));
      return;
    }
    const auto parts = VariantToBauteile(Bytes(ABlockList));
    if (!parts) throw EKubrix(_("Die Stückliste ist unvollständig."));
    std::vector<TBauliste41> list;
    for (const TBauteile41& p : *parts) {
      // Parts with 3D99_ anywhere in their name get no record here, though the viewer still
      // receives the complete ABlockList.
      if (p.Name().find("3D99_") != std::string::npos) continue;
      TBauliste41 e;
      // Arguments are offset, maximum length and text. Each field takes one byte more than its
      // length: 0 + 255 + 1 = 256 and 256 + 40 + 1 = 297 give the next offsets, so lengths and
      // offsets have to change together.
      e.SetShortString(0, 255, S(ACXFFile));
      e.SetShortString(256, 40, p.Name());
      e.SetShortString(297, 16, p.Version());
      list.push_back(e);
    }
    // The blocks come through the planner's pool routines from the file
    // each list record names.
    v.LoadSalesX(0, nullptr, 0, Bytes(ABlockList), BaulisteToVariant(list), {});
  });
}

HRESULT TKubrix::put_AxBorderStyle(TxActiveFormBorderStyle Value) {
  return Call([&] {
    // The host may pass any integer as the enum, so the range 0 to 3 is checked before storing; a
    // bad value keeps the old style.
    if (static_cast<std::int32_t>(Value) < 0 || static_cast<std::int32_t>(Value) > 3)
      throw EKubrix(_("Ungültiger Rahmenstil."));
    borderStyle_ = Value;
  });
}

HRESULT TKubrix::get_Color(std::uint32_t& Value) {
  const QColor c = palette().color(QPalette::Window);
  // Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
  // 0x0080FF. QColor's own rgb() has red and blue the other way round.
  return Get(Value, static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16));
}

HRESULT TKubrix::put_Color(std::uint32_t Value) {
  return Call([&] {
    QPalette p = palette();
    // Reverses get_Color; bits above the lower 24 are ignored, so 0x0080FF gives red 255, green
    // 128, blue 0.
    p.setColor(QPalette::Window, QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF));
    setPalette(p);
    // A child widget does not paint its palette background by itself, so the colour would
    // otherwise not show once docked.
    setAutoFillBackground(true);
  });
}

HRESULT TKubrix::GL_Set2D3DMode(bool Use2D, bool Use2Din3D) {
  return Call([&] { RequireViewer().SetDisplayMode(Use2D, Use2Din3D); });
}

HRESULT TKubrix::GL_SetColor(std::int32_t Color) {
  // Colours the viewer's scene, while put_Color changes the widget around it.
  return Call([&] { RequireViewer().SetBackgroundColor(Color); });
}

HRESULT TKubrix::GL_UpdatePosition(QWidget* Host) {
  return Call([&] {
    if (!Host) throw EKubrix(_("Kein Fenster für die Artikelgrafik angegeben."));
    setGeometry(0, 0, Host->width(), Host->height());
  });
}

HRESULT TKubrix::GL_ConvertGeoJson(const QString& GeoFile, const QString& ODBName, const QString& Program_,
                                   const QString& Manufacturer, QByteArray& OutputStream) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    TMemoryStream stream;
    v.ConvertGeoToJson(S(GeoFile), S(ODBName), S(Program_), S(Manufacturer), &stream);
    OutputStream = QByteArray::fromStdString(stream.DataString());
  });
}

HRESULT TKubrix::GL_GetSize(double& X, double& Y, double& Z) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    // Without a graphic the size is zero in all directions and the call still succeeds.
    X = Y = Z = 0;
    if (!v.Graphic) return;
    const gl::TAffineVector s = v.Graphic->GetDimensions();
    X = std::abs(s[0]);
    // The second and third axes are swapped for the host: scene dimensions (2, 1, 3) are returned
    // as X = 2, Y = 3, Z = 1.
    Y = std::abs(s[2]);
    Z = std::abs(s[1]);
  });
}

HRESULT TKubrix::GL_SetCam(const QString& View, std::int32_t CamStyle) {
  return Call([&] { RequireViewer().SetCameraByName(S(View), CamStyle); });
}

void TKubrix::changeEvent(QEvent* e) {
  // Qt sends the same event for gaining and losing activation, so isActiveWindow decides which one
  // the sink hears.
  if (e->type() == QEvent::ActivationChange && events_) {
    if (isActiveWindow()) events_->OnActivate();
    else events_->OnDeactivate();
  }
  QWidget::changeEvent(e);
}

void TKubrix::mousePressEvent(QMouseEvent* e) {
  if (events_) events_->OnClick();
  QWidget::mousePressEvent(e);
}

void TKubrix::mouseDoubleClickEvent(QMouseEvent* e) {
  if (events_) events_->OnDblClick();
  QWidget::mouseDoubleClickEvent(e);
}

void TKubrix::keyPressEvent(QKeyEvent* e) {
  // Keys without text, such as the arrows, are not reported; otherwise the first UTF-16 unit is
  // sent, so "A" arrives as 65. The base class gets the event either way.
  if (events_ && !e->text().isEmpty()) {
    auto key = static_cast<std::int16_t>(e->text().at(0).unicode());
    events_->OnKeyPress(key);
  }
  QWidget::keyPressEvent(e);
}

void TKubrix::paintEvent(QPaintEvent* e) {
  if (events_) events_->OnPaint();
  QWidget::paintEvent(e);
}

}  // namespace kelmoria::kubrix

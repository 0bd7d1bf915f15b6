/*
 * Loads the configurator control from a shared library and translates between its Qt interface and
 * the planner's standard types. Calls go out through control_: Check turns a failed result code
 * into an exception, and only then are the results converted. Events come back through TSink,
 * which calls those members of events_ that are set. Widgets cross as numbers from one table
 * shared by the whole process.
 */
#include "ArtivonXLibrary.h"

#include <dlfcn.h>

#include <map>
#include <stdexcept>

#include <QPointer>
#include <QWidget>

#include "IArtivonX.h"
#include "ProgramLibrary.h"
#include "Translation.h"

namespace kelmoria {

namespace {

namespace ax = artivonx;

// A QPointer turns null when its widget is destroyed, so an old handle resolves to null and not to
// a dangling pointer. Numbers start at 1 because 0 means no window, and they only count up, so a
// handle is not given to a second widget.
struct TWindowTable {
  std::map<TArtivonWindow, QPointer<QWidget>> windows;
  TArtivonWindow next = 1;
};

TWindowTable& Windows() {
  static TWindowTable t;
  return t;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Check(ax::HRESULT aResult, const char* aMethod) {
  if (!ax::Succeeded(aResult))
    throw std::runtime_error(WithArgs(_("Der Konfigurator meldet einen Fehler in %1."), {aMethod}));
}

TArtivonBytes Bytes(const QByteArray& b) { return TArtivonBytes(b.begin(), b.end()); }

}  // namespace

TArtivonWindow ArtivonWindowOf(QWidget* aWindow) {
  if (!aWindow) return 0;
  TWindowTable& t = Windows();
  // The search also drops entries of destroyed widgets that it passes, up to the match. A widget
  // asked for twice keeps its number: the first gets 1 both times, and a second widget gets 2 even
  // if the first is gone by then.
  for (auto it = t.windows.begin(); it != t.windows.end();) {
    if (!it->second) {
      it = t.windows.erase(it);
      continue;
    }
    if (it->second == aWindow) return it->first;
    ++it;
  }
  const TArtivonWindow id = t.next++;
  t.windows[id] = aWindow;
  return id;
}

QWidget* ArtivonWindowWidget(TArtivonWindow aWindow) {
  // A lookup with find adds nothing to the table, whereas operator[] would create an entry for an
  // unknown handle.
  auto it = Windows().windows.find(aWindow);
  return it == Windows().windows.end() ? nullptr : it->second.data();
}

// The control's events as the planner's event members.
class TArtivonXLibrary::TSink final : public ax::IArtivonXEvents {
 public:
  // The sink refers to the owner's events and does not copy them, so handlers set or cleared later
  // take effect at the next event.
  explicit TSink(TArtivonXEvents& e) : e_(e) {}
  void OnActivate() override { Fire(e_.OnActivate); }
  void OnClick() override { Fire(e_.OnClick); }
  void OnCreate() override { Fire(e_.OnCreate); }
  void OnDblClick() override { Fire(e_.OnDblClick); }
  void OnDestroy() override { Fire(e_.OnDestroy); }
  void OnDeactivate() override { Fire(e_.OnDeactivate); }
  void OnPaint() override { Fire(e_.OnPaint); }
  void OnKeyPress(std::int16_t& Key) override {
    if (e_.OnKeyPress) e_.OnKeyPress(Key);
  }
  void vqvox_GetBitmap3D(std::int32_t Width, std::int32_t Height, QByteArray& Bitmap) override {
    // Without a handler the control's own Bitmap stays untouched.
    if (!e_.Onvqvox_GetBitmap3D) return;
    TArtivonBytes bytes;
    e_.Onvqvox_GetBitmap3D(Width, Height, bytes);
    // This QByteArray constructor copies the data, so the local vector may go at the end of the
    // method.
    Bitmap = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  void vqvox_LoadArticle() override { Fire(e_.Onvqvox_LoadArticle); }
  void vqvox_ClearBlockPool() override { Fire(e_.Onvqvox_ClearBlockPool); }
  void vqvox_GLArtivonDraw2(QWidget* Handle, QString& ArticleTyp) override {
    if (!e_.Onvqvox_GLArtivonDraw2) return;
    // The type travels both ways: it is converted for the handler, and whatever the handler leaves
    // in it is written back to the control.
    std::string type = ArticleTyp.toStdString();
    e_.Onvqvox_GLArtivonDraw2(ArtivonWindowOf(Handle), type);
    ArticleTyp = Q(type);
  }
  void vqvox_GLArtivonUpdatePosition(QWidget* Handle) override {
    if (e_.Onvqvox_GLArtivonUpdatePosition) e_.Onvqvox_GLArtivonUpdatePosition(ArtivonWindowOf(Handle));
  }

 private:
  static void Fire(const std::function<void()>& f) {
    // Calling an empty std::function throws, so events nobody listens to are skipped.
    if (f) f();
  }
  TArtivonXEvents& e_;
};

TArtivonXLibrary::TArtivonXLibrary(QWidget* aParent, const std::string& aLibrary) {
  // kept loaded for the life of the process: Qt keeps the control's classes
  std::string why;
  void* handle = OpenProgramLibrary(aLibrary.empty() ? "libArtivonX.so" : aLibrary, why);
  if (!handle) throw std::runtime_error(_("Die Bibliothek des Konfigurators kann nicht geladen werden: ") + why);
  auto create = reinterpret_cast<TCreateArtivonXFunc>(dlsym(handle, "CreateArtivonX"));
  // The order matters: the function must exist before it is called, and control_ is looked at only
  // after the call. Only S_OK is accepted here, while Check goes by Succeeded.
  if (!create || create(aParent, &control_) != ax::S_OK || !control_)
    throw std::runtime_error(_("Der Konfigurator kann nicht erzeugt werden."));
  // The sink is connected after creation, so events raised while the control is being made do not
  // reach the planner.
  sink_ = std::make_unique<TSink>(events_);
  control_->SetEventSink(sink_.get());
}

TArtivonXLibrary::~TArtivonXLibrary() {
  // The sink is taken off first, so that deleting the control sends no more events to the
  // planner's handlers. Control and sink are separate objects, and sink_ is released only after
  // this body.
  if (control_) control_->SetEventSink(nullptr);
  delete control_;
}

QWidget* TArtivonXLibrary::Widget() const { return control_->Widget(); }

int TArtivonXLibrary::vqvox_ArticleCount() {
  std::int32_t n = 0;
  Check(control_->vqvox_ArticleCount(n), "vqvox_ArticleCount");
  return n;
}

TArtivonArticleBasics TArtivonXLibrary::vqvox_ArticleBasics(int ArticleIndex) {
  // The control fills its own structure first; if the call fails, Check throws before anything is
  // converted.
  ax::TArtivonXBasics b;
  Check(control_->vqvox_ArticleBasics(ArticleIndex, b), "vqvox_ArticleBasics");
  TArtivonArticleBasics r;
  r.Type = b.ArticleTyp.toStdString();
  r.ManufacturerID = b.ArticleManufacturID.toStdString();
  r.ManufacturerName = b.ArticleManufacturName.toStdString();
  r.ConcernID = b.ArticleConcernID.toStdString();
  r.SeriesID = b.ArticleSerieID.toStdString();
  r.SeriesName = b.ArticleSerieName.toStdString();
  r.BasicArticleNumber = b.ArticleNumberBasic.toStdString();
  r.GraphicArticleNumber = b.ArticleNumberGraphic.toStdString();
  r.Version = b.ArticleVersion.toStdString();
  r.ShortText = b.ArticleTextShort.toStdString();
  r.SalesNumber = b.ArticleNumberSales.toStdString();
  r.BasicText = b.ArticleTextBasic.toStdString();
  r.VariantText = b.ArticleTextVariant.toStdString();
  r.CurrencyName = b.ArticleCurrency.toStdString();
  r.PriceType = b.ArticlePriceType.toStdString();
  r.ReInitString = b.ArticleReinit.toStdString();
  r.SalesPrice = Currency::FromRaw(b.ArticlePriceSales);
  return r;
}

// The five key arguments shared by the four calls below, which need a parameter named Keys. All
// five are QStrings, so the compiler would not notice a changed order.
#define KELMORIA_KEYS Q(Keys.ManufacturerID), Q(Keys.SeriesID), Q(Keys.BasicArticleNumber), \
                      Q(Keys.GraphicArticleNumber), Q(Keys.ReInitString)

int TArtivonXLibrary::vqvox_ArticleEditDialog(const TArtivonArticleKeys& Keys) {
  // The control's answer comes back in r, apart from the result code that Check looks at.
  std::int32_t r = 0;
  Check(control_->vqvox_ArticleEditDialog(KELMORIA_KEYS, r), "vqvox_ArticleEditDialog");
  return r;
}

int TArtivonXLibrary::vqvox_ArticleCheckDialog(const TArtivonArticleKeys& Keys) {
  std::int32_t r = 0;
  Check(control_->vqvox_ArticleCheckDialog(KELMORIA_KEYS, r), "vqvox_ArticleCheckDialog");
  return r;
}

int TArtivonXLibrary::vqvox_ArticleCopyProfil(const TArtivonArticleKeys& Keys) {
  std::int32_t r = 0;
  Check(control_->vqvox_ArticleCopyProfil(KELMORIA_KEYS, r), "vqvox_ArticleCopyProfil");
  return r;
}

int TArtivonXLibrary::vqvox_ArticleRefresh(const TArtivonArticleKeys& Keys) {
  std::int32_t r = 0;
  Check(control_->vqvox_ArticleRefresh(KELMORIA_KEYS, r), "vqvox_ArticleRefresh");
  return r;
}

#undef KELMORIA_KEYS

void TArtivonXLibrary::vqvox_ArticleFOSBlockList(int ArticleIndex, TArtivonBytes& BlockList, TArtivonBytes& Versions) {
  // Local arrays take the data, so the caller's BlockList and Versions stay as they were when the
  // call fails.
  QByteArray b, v;
  Check(control_->vqvox_ArticleFOSBlockList(ArticleIndex, b, v), "vqvox_ArticleFOSBlockList");
  BlockList = Bytes(b);
  Versions = Bytes(v);
}

TArtivonBytes TArtivonXLibrary::vqvox_ArticleFOSGraphicLayerExt(int ArticleIndex) {
  QByteArray b;
  Check(control_->vqvox_ArticleFOSGraphicLayerExt(ArticleIndex, b), "vqvox_ArticleFOSGraphicLayerExt");
  return Bytes(b);
}

void TArtivonXLibrary::vqvox_ArticleOCDBlockXML(int ArticleIndex, std::string& ODB2D, std::string& ODB3D) {
  // As with the block list, the caller's texts are assigned only after Check has passed.
  QString a, b;
  Check(control_->vqvox_ArticleOCDBlockXML(ArticleIndex, a, b), "vqvox_ArticleOCDBlockXML");
  ODB2D = a.toStdString();
  ODB3D = b.toStdString();
}

int TArtivonXLibrary::vqvox_CountCopyProfilManufID(const std::string& ManufacturerID) {
  std::int32_t r = 0;
  Check(control_->vqvox_CountCopyProfilManufID(Q(ManufacturerID), r), "vqvox_CountCopyProfilManufID");
  return r;
}

std::string TArtivonXLibrary::vqvox_GetEditablePropertiesForPlausiPruefung(int ArticleIndex) {
  QString s;
  Check(control_->vqvox_GetEditablePropertiesForPlausiPruefung(ArticleIndex, s),
        "vqvox_GetEditablePropertiesForPlausiPruefung");
  return s.toStdString();
}

void TArtivonXLibrary::vqvox_GotoNamePath(const std::string& NamePath) {
  // There is no value to hand back here, so a failure shows only as the exception from Check.
  Check(control_->vqvox_GotoNamePath(Q(NamePath)), "vqvox_GotoNamePath");
}

std::string TArtivonXLibrary::vqvox_GetLastSelectedNamePath() {
  QString s;
  Check(control_->vqvox_GetLastSelectedNamePath(s), "vqvox_GetLastSelectedNamePath");
  return s.toStdString();
}

}  // namespace kelmoria

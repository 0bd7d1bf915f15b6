/*
 * Gives windows and frames their common look and supplies the colour, grid, picture, stream and
 * folder helpers. ApplyStandardLook chooses the help context for a container and passes it to
 * ApplyToChildren, which descends through the object tree and calls back into ApplyStandardLook at
 * each nested TFrame. Tag, help context and form mark are stored as dynamic properties on the
 * objects, so they must be set before the walk that reads them. ScaleGraphic computes the target
 * size and lets ResampleTriangle do the work with one weight table per axis.
 */
#include "UnitStandardLook.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Rtf.h"
#include "UnitConfig.h"
#include "zqUtilsGraphics.h"
#include "UnitSalesImages.h"

namespace kelmoria {

namespace {
constexpr const char* kTagProperty = "Tag";
constexpr const char* kHelpContextProperty = "HelpContext";
constexpr const char* kFormProperty = "kelmoriaForm";

// A panel is a plain container frame: not a label, scroll area or other
// specialised frame.
bool IsPanel(const QObject* o) {
  // Compares the exact meta-object, since a qobject_cast to QFrame would also accept labels and
  // scroll areas. A subclass without Q_OBJECT shares QFrame's meta-object and therefore still
  // counts as a panel.
  return o->metaObject() == &QFrame::staticMetaObject;
}

void ApplyToChildren(QObject* parent, int helpContext) {
  for (QObject* child : parent->children()) {
    // Null for actions and other objects that are not widgets; they stay in the walk.
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->isWindow()) continue;  // a window of its own gets its own look
    if (auto* frame = qobject_cast<TFrame*>(child)) {
      // The frame's subtree is finished by this call. Descending again below would overwrite its
      // help contexts with the outer one, for example 1 in place of 20000.
      ApplyStandardLook(frame);
      continue;
    }
    if (IsPanel(child)) {
      SetHelpContext(child, helpContext);
      auto* panel = static_cast<QFrame*>(child);
      panel->setAutoFillBackground(true);
    } else if (qobject_cast<QTabWidget*>(child)) {
      SetHelpContext(child, helpContext);
    } else if (auto* label = qobject_cast<QLabel*>(child); label && Tag(label) == kTagPflichtfeld) {
      // The tag is read only now, so a label tagged after the walk keeps its normal colour.
      QPalette pal = label->palette();
      pal.setColor(QPalette::WindowText, ColorFromWinColor(TqvoConfig::FarbePflichtfelder));
      label->setPalette(pal);
    } else if (auto* bar = qobject_cast<QToolBar*>(child)) {
      bar->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
    } else if (auto* action = qobject_cast<QAction*>(child)) {
      // an action's image index points into the shared 21 x 21 list
      const QVariant index = action->property("ImageIndex");
      // An icon that is already set wins, so repeated walks do not replace it.
      if (index.isValid() && action->icon().isNull()) action->setIcon(SalesImageIcon(index.toInt()));
    }
    ApplyToChildren(child, helpContext);
  }
}

// Triangle filter resampling along one axis; weights fall off linearly
// within one source pixel, widened by the reduction when shrinking.
struct TContributor {
  // Index of the source pixel that Weights[0] belongs to; Weights[k] is for pixel First + k.
  int First = 0;
  std::vector<float> Weights;
};

// Lists, for each target pixel, the source pixels that feed it and their shares. Both sizes must
// be positive. For 4 pixels shrunk to 2, scale is 0.5 and support 2; target 0 has its centre at
// 0.5, raw weights 0.75, 0.75, 0.25, 0 and, divided by their sum 1.75, about 0.43, 0.43, 0.14, 0.
std::vector<TContributor> Contributors(int srcSize, int dstSize) {
  std::vector<TContributor> result(dstSize);
  const double scale = double(dstSize) / double(srcSize);
  const double support = scale < 1.0 ? 1.0 / scale : 1.0;
  for (int i = 0; i < dstSize; ++i) {
    // Maps pixel centres, not pixel edges. When enlarging, the centre can fall outside the source:
    // 2 to 4 pixels puts target 0 at -0.25, hence the limits on left and right.
    const double center = (i + 0.5) / scale - 0.5;
    const int left = std::max(0, int(std::floor(center - support)));
    const int right = std::min(srcSize - 1, int(std::ceil(center + support)));
    TContributor& c = result[i];
    c.First = left;
    c.Weights.assign(size_t(std::max(0, right - left + 1)), 0.f);
    double total = 0;
    for (int j = left; j <= right; ++j) {
      const double x = std::fabs(center - j) / support;
      const double w = x < 1.0 ? 1.0 - x : 0.0;
      c.Weights[size_t(j - left)] = float(w);
      total += w;
    }
    // Without any weight the nearest source pixel counts fully, which also avoids dividing by
    // zero.
    if (total <= 0) {
      c.First = std::clamp(int(std::lround(center)), 0, srcSize - 1);
      c.Weights.assign(1, 1.f);
    } else {
      // At the borders part of the triangle is cut off; without this division the sum would stay
      // below 1 and edge pixels would turn darker and more transparent.
      for (float& w : c.Weights) w = float(w / total);
    }
  }
  return result;
}

// Filters rows first, then columns. The intermediate picture has the new width but still the old
// height, with four floats per pixel.
QImage ResampleTriangle(const QImage& src, int w, int h) {
  // The loops read scan lines as QRgb, which requires this 32-bit format.
  const QImage in = src.convertToFormat(QImage::Format_ARGB32);
  const auto cx = Contributors(in.width(), w);
  const auto cy = Contributors(in.height(), h);
  // horizontal pass into float buffer
  std::vector<float> tmp(size_t(w) * in.height() * 4, 0.f);
  for (int y = 0; y < in.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const auto& c = cx[x];
      for (size_t k = 0; k < c.Weights.size(); ++k) {
        const float wt = c.Weights[k];
        const QRgb px = line[c.First + int(k)];
        acc[0] += wt * qRed(px);
        acc[1] += wt * qGreen(px);
        acc[2] += wt * qBlue(px);
        acc[3] += wt * qAlpha(px);
      }
      // Stored unrounded, so that rounding happens once, after the vertical pass.
      std::copy(acc, acc + 4, &tmp[(size_t(y) * w + x) * 4]);
    }
  }
  QImage out(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto& c = cy[y];
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < c.Weights.size(); ++k) {
        const float wt = c.Weights[k];
        const float* p = &tmp[(size_t(c.First + int(k)) * w + x) * 4];
        // This k counts the colour channels and hides the pixel index k, which p has already used.
        for (int k = 0; k < 4; ++k) acc[k] += wt * p[k];
      }
      // From here c is the rounding helper and no longer the column's weights.
      auto c = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
      line[x] = qRgba(c(acc[0]), c(acc[1]), c(acc[2]), c(acc[3]));
    }
  }
  return out;
}

}  // namespace

TFrame::TFrame(QWidget* parent) : QFrame(parent) {}

// Red sits in the lowest byte and the top byte is ignored: 0xAAFFFF gives red 255, green 255, blue
// 170, a light yellow.
QColor ColorFromWinColor(uint32_t value) {
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// An unset property reads as 0, so 0 and "never set" cannot be told apart.
int Tag(const QObject* o) { return o ? o->property(kTagProperty).toInt() : 0; }
void SetTag(QObject* o, int tag) {
  if (o) o->setProperty(kTagProperty, tag);
}
int HelpContext(const QObject* o) { return o ? o->property(kHelpContextProperty).toInt() : 0; }
void SetHelpContext(QObject* o, int context) {
  if (o) o->setProperty(kHelpContextProperty, context);
}

void MarkAsForm(QWidget* w) {
  if (w) w->setProperty(kFormProperty, true);
}

bool IsForm(const QObject* o) {
  return o && (qobject_cast<const QDialog*>(o) || qobject_cast<const QMainWindow*>(o) ||
               o->property(kFormProperty).toBool());
}

bool CloseForm(QWidget* Form) {
  if (!Form) return true;
  // Closing the frame also asks the form inside, so a refusal by either one comes back as false.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(Form->parentWidget())) return sub->close();
  return Form->close();
}

void ApplyStandardLook(QWidget* Container) {
  if (!Container) return;
  const bool isFrame = qobject_cast<TFrame*>(Container) != nullptr;
  const bool isForm = !isFrame && IsForm(Container);
  // Other containers keep their own help context; only the panels and tab widgets inside them
  // receive kHelpContextOther.
  if (isForm || isFrame) SetHelpContext(Container, kHelpContextSales);
  ApplyToChildren(Container, (isForm || isFrame) ? kHelpContextSales : kHelpContextOther);
}

void SetGridStyle(QTableView* Grid, bool Editing) {
  if (!Grid) return;
  Grid->setProperty("TitleLines", 2);
  QHeaderView* header = Grid->horizontalHeader();
  header->setMinimumHeight(2 * Grid->fontMetrics().height() + 6);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Grid->setAlternatingRowColors(true);
  QPalette pal = Grid->palette();
  pal.setColor(QPalette::AlternateBase, ColorFromWinColor(kGridAlternateRowColor));
  Grid->setPalette(pal);
  Grid->setGridStyle(Qt::SolidLine);
  const int base = Grid->fontMetrics().height() + 4;
  // With a font height of 16, editing rows are 20 pixels high and list rows 60, which leaves room
  // for the wrapped text of the list look.
  Grid->verticalHeader()->setDefaultSectionSize(Editing ? base : base * 3);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  if (Editing) {
    Grid->setShowGrid(true);
    Grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: silver; }"));
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setWordWrap(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
  } else {
    // row lines only
    Grid->setShowGrid(false);
    // The grid switch would draw column lines as well, so the row line comes from the style sheet.
    // Either branch replaces a style sheet set on the grid earlier.
    Grid->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid silver; }"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setWordWrap(true);
    header->setSectionResizeMode(QHeaderView::Stretch);
  }
}

void BmpStreamToJpegStream(QBuffer* Source, QBuffer* Target) {
  if (!Source || !Target) return;
  QByteArray data = Source->data();
  // Works on a local copy before Target is touched, so an exception here leaves Target as it was.
  BitmapStreamToJpegStream(data);
  // QBuffer ignores setData while it is open.
  Target->close();
  Target->setData(data);
  Target->open(QIODevice::ReadWrite);
  Target->seek(0);
}

void BitmapToJpegStream(const QImage* Bitmap, QBuffer* Stream) {
  if (!Bitmap || !Stream) return;
  QByteArray data;
  QBuffer out(&data);
  out.open(QIODevice::WriteOnly);
  Bitmap->save(&out, "JPEG", kJpegDefaultQuality);
  Stream->close();
  Stream->setData(data);
  Stream->open(QIODevice::ReadWrite);
  Stream->seek(0);
}

void ScaleGraphic(QImage& Picture, int Width, int Height) {
  if (Picture.isNull() || Width <= 0 || Height <= 0) return;
  const float fx = float(Width) / float(Picture.width());
  const float fy = float(Height) / float(Picture.height());
  // The smaller factor makes both sides fit: 400 x 302 into 100 x 100 gives 0.25, thus 100 x 75.5,
  // rounded up to 100 x 76. Smaller pictures are enlarged the same way.
  const float factor = std::min(fx, fy);
  const float nw = float(Picture.width()) * factor;
  const float nh = float(Picture.height()) * factor;
  const int w = std::max(1, int(std::ceil(nw)));
  const int h = std::max(1, int(std::ceil(nh)));
  Picture = ResampleTriangle(Picture, w, h);
}

std::string RichTextToPlainText(QBuffer* Stream) {
  if (!Stream) return {};
  const QByteArray& data = Stream->data();
  const std::string text = rtf::RtfToPlainText(std::string_view(data.constData(), size_t(data.size())));
  // lines as the rich-text control gives them: CR LF
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// Trailing slashes go first, so the root folder yields "/" and not "//".
std::string GetProgrammPfad() {
  std::string dir = QCoreApplication::applicationDirPath().toStdString();
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/";
}

}  // namespace kelmoria

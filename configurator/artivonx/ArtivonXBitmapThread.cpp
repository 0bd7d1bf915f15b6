/*
 * Fetches pictures for the children of one node on a worker thread and delivers them on the main
 * thread. Execute walks the siblings, LoadPicture asks the catalogue over the node's second
 * connection and turns the answer into BMP bytes, and a queued call runs HandOverPicture.
 * fTerminated stops the walk between nodes, and fAlive decides whether a queued call may still
 * touch its node. The nodes must stay in place until the worker has been joined.
 */
#include "ArtivonXBitmapThread.h"

#include <spdlog/spdlog.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>

#include "ArtivonXNodes.h"
#include "Katalia_TLB.h"
#include "Translation.h"

namespace kelmoria::configurator::artivonx {

namespace {

// The result keeps the dot: "Logo.JPG" gives ".jpg", and a name without a dot gives an empty
// string. The cast keeps bytes above 127 from reaching tolower as negative values.
std::string LowerExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

QByteArray ToBitmap(const QByteArray& bytes, const char* format, const std::string& what) {
  QImage picture;
  if (!picture.loadFromData(bytes, format)) {
    spdlog::warn("{}", WithArgs(_("Das Vorschaubild von %1 ist kein lesbares Bild; es bleibt das Standardbild."),
                                {what}));
    return {};
  }
  // Pictures with transparency are drawn onto a white ground of the same size, so the BMP has no
  // alpha left.
  if (picture.hasAlphaChannel()) {
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    DrawBitmapFitted(picture, opaque, false);
    picture = opaque;
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return out;
}

QByteArray AsBytes(const std::optional<rpc::TRpcBytes>& b) {
  return b ? QByteArray(reinterpret_cast<const char*>(b->data()), static_cast<qsizetype>(b->size())) : QByteArray();
}

}  // namespace

QByteArray TArtivonBitmapThread::LoadPicture(TCustomNode* aNode) {
  if (auto* m = dynamic_cast<TOCDManufNode*>(aNode)) {
    TComConnection* con = m->GetOCDConThread();
    if (!con || !con->Connected()) return {};
    // Index 2 is the third argument of the call, the empty value that comes back holding the logo.
    auto answer = CallOCD(con, katalia::dispid::ocdGetManufacturerLogo, {m->GetManufacturerID(), 0, rpc::TRpcValue{}});
    QByteArray jpeg = answer ? AsBytes(AnswerBytes(*answer, 2)) : QByteArray();
    return jpeg.isEmpty() ? QByteArray() : ToBitmap(jpeg, "JPEG", m->GetNamePath());
  }
  auto* item = dynamic_cast<TOCDCatalogItemNode*>(aNode);
  if (!item) return {};
  const TOCDCatalogXCFRec& rec = item->OCDCatalogXCF();
  std::string manuf = rec.ManufacturerID;
  // the shared material catalogues keep their pictures at "KI"
  if (manuf == "H0" || manuf == "H4" || manuf == "H6" || manuf == "H8" || manuf == "MATR") manuf = "KI";
  TComConnection* con = item->GetOCDConThread();
  if (!con || !con->Connected()) return {};
  // The two empty values come back filled: the extension of the text at index 3 picks the decoder,
  // index 4 holds the picture bytes.
  auto answer = CallOCD(con, katalia::dispid::ocdXCFResource,
                        {manuf, rec.XCFArticleCounter, "IT", rpc::TRpcValue{}, rpc::TRpcValue{}});
  if (!answer) return {};
  QByteArray bytes = AsBytes(AnswerBytes(*answer, 4));
  if (bytes.isEmpty()) return {};
  const std::string ext = LowerExtension(AnswerText(*answer, 3));
  if (ext == ".jpg") return ToBitmap(bytes, "JPEG", item->GetNamePath());
  if (ext == ".png") return ToBitmap(bytes, "PNG", item->GetNamePath());
  if (ext == ".bmp") return bytes;
  return {};
}

void HandOverPicture(TCustomNode* aNode, TImageList* aImageList, const QByteArray& aBmp) {
  QImage picture;
  if (!picture.loadFromData(aBmp, "BMP")) return;
  aNode->SetBitmap(picture);
  // A list of 5 pictures takes ids 0 to 4; outside that range the node still keeps its picture.
  if (aImageList && aNode->ImageListID() >= 0 && aNode->ImageListID() < aImageList->Count())
    AddBitmapToImageList(aImageList, aNode->ImageListID(), picture, true);
}

// fThread is the last member, so the flags, fAlive and the copied pointers exist before Execute
// starts running.
TArtivonBitmapThread::TArtivonBitmapThread(TCustomNode* ANode, TImageList* AImageList,
                                           std::function<void(TCustomNode*)> AHandedOver)
    : FNode(ANode), FImageList(AImageList), FHandedOver(std::move(AHandedOver)), fThread([this] { Execute(); }) {}

TArtivonBitmapThread::~TArtivonBitmapThread() {
  Terminate();
  WaitFor();
}

void TArtivonBitmapThread::WaitFor() {
  if (fThread.joinable()) fThread.join();
}

void TArtivonBitmapThread::Execute() {
  try {
    for (TCustomNode* c = FNode ? FNode->GetChildNode() : nullptr; c && !fTerminated; c = c->GetNextNode()) {
      if (!c->GetBitmap().isNull()) continue;
      QByteArray bmp = LoadPicture(c);
      if (bmp.isEmpty()) continue;
      // The queued call carries copies and a weak pointer instead of this, because it may run
      // after the object is destroyed; c is touched only after the check.
      std::weak_ptr<int> alive = fAlive;
      TImageList* list = FImageList;
      auto handedOver = FHandedOver;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [alive, c, list, bmp, handedOver] {
            if (!alive.lock()) return;
            HandOverPicture(c, list, bmp);
            if (handedOver) handedOver(c);
          },
          Qt::QueuedConnection);
    }
  } catch (const std::exception& e) {
    spdlog::warn("{}", WithArgs(_("Das Laden der Vorschaubilder wurde abgebrochen: %1"), {e.what()}));
  }
  fRunning = false;
}

}  // namespace kelmoria::configurator::artivonx

/*
 * Builds the catalogue tree from the server's answers, one level at a time, and frees it again.
 * Source folders create a catalogue node, which loads the manufacturers, whose folders and
 * articles come from AddCatalogItems. LoadChildNodes does nothing where children exist, so a level
 * is read again after FreeChildNodes or through ReloadChildNode. Constructors link a new node to
 * its parent or previous sibling, and from then on the tree owns it. Connections belong to the
 * catalogue node and caches to the manufacturers, so the nodes below must go before them.
 */
#include "ArtivonXNodes.h"

#include <spdlog/spdlog.h>

#include <pugixml.hpp>

#include "ArtivonXRootNode.h"
#include "AsciiCase.h"
#include "Katalia_TLB.h"
#include "Translation.h"
#include "convert_OCD.h"

namespace kelmoria::configurator::artivonx {

namespace {

// Catalogue text may hold a backslash followed by the letter n; the two characters become one real
// line break.
std::string WithLineBreaks(std::string text) {
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  return text;
}

// The search begins one level up, so a node of the wanted type does not find itself; a caller that
// may start on such a node must test it first, as IterateNode does.
template <class Node>
Node* NearestAbove(const TCustomNode* node) {
  for (TCustomNode* p = node->GetPrevLevel(); p; p = p->GetPrevLevel())
    if (auto* found = dynamic_cast<Node*>(p)) return found;
  return nullptr;
}

}  // namespace

// ---- base -----------------------------------------------------------------------

TCustomNode::TCustomNode(TCustomNode* ANode, bool NewLevel) {
  if (!ANode) return;
  // Linking overwrites the pointer in ANode: with NewLevel it must have no child yet, without it
  // ANode must be the last of its level. Only the first node of a level gets FParentNode.
  if (NewLevel) {
    ANode->FChildNode = this;
    FParentNode = ANode;
    FLevel = ANode->FLevel + 1;
  } else {
    ANode->FNextNode = this;
    FPrevNode = ANode;
    FLevel = ANode->FLevel;
  }
}

TCustomNode::~TCustomNode() {
  // Deleting a node takes its subtree and the siblings after it along, but does not clear the
  // pointer that led to it; FreeChildNodes does that for the parent.
  FreeChildNodes();
  // siblings one after the other: a level of thousands must not recurse
  TCustomNode* next = FNextNode;
  FNextNode = nullptr;
  while (next) {
    TCustomNode* after = next->FNextNode;
    next->FNextNode = nullptr;
    delete next;
    next = after;
  }
}

void TCustomNode::FreeChildNodes() {
  delete FChildNode;
  FChildNode = nullptr;
}

// Goes back to the first sibling, the one that holds the parent pointer; for the 1000th node of a
// level that is 999 steps.
TCustomNode* TCustomNode::GetPrevLevel() const {
  const TCustomNode* first = this;
  while (first->FPrevNode) first = first->FPrevNode;
  return first->FParentNode;
}

TRootNode* TCustomNode::GetRootNode() {
  TCustomNode* top = this;
  while (TCustomNode* up = top->GetPrevLevel()) top = up;
  return dynamic_cast<TRootNode*>(top);
}

TCustomNode* TCustomNode::GetFirstNode() {
  TCustomNode* first = this;
  while (first->FPrevNode) first = first->FPrevNode;
  return first;
}

TCustomManufNode* TCustomNode::GetManufNode() const { return NearestAbove<TCustomManufNode>(this); }

TCustomNode* TCustomNode::GetNodeNextLevelByName(const std::string& aName) const {
  for (TCustomNode* c = FChildNode; c; c = c->FNextNode)
    if (SameNameAscii(c->GetName(), aName)) return c;
  return nullptr;
}

void TCustomNode::ReloadChildNode() {
  // the picture thread may be walking the level that goes now
  if (TRootNode* root = GetRootNode()) root->StopBitmapThread();
  FreeChildNodes();
  LoadChildNodes();
  // One level further is loaded, so the new children already know whether they have children
  // themselves; deeper levels wait.
  for (TCustomNode* c = FChildNode; c; c = c->FNextNode) c->LoadChildNodes();
}

int TCustomNode::SetImageList(const TImageList* AImageListDefault, TImageList* AImageListCurrent) {
  // A node without its own picture gets a copy of the default one. The id kept here is the place
  // where HandOverPicture later puts the loaded picture.
  FImageListID = FBitmap.isNull() ? CopyImageListImage(AImageListDefault, AImageListCurrent, FImageListDefaultID)
                                  : AddBitmapToImageList(AImageListCurrent, -1, FBitmap, true);
  return FImageListID;
}

std::string TCustomNode::GetNamePath() const {
  // Each step puts the upper name in front: for A below M below R the path grows from "A;" to
  // "M;A;" to "R;M;A;".
  std::string path = GetName() + ";";
  for (const TCustomNode* p = GetPrevLevel(); p; p = p->GetPrevLevel()) path = p->GetName() + ";" + path;
  return path;
}

std::string TCustomNode::GetCaptionPath() const {
  std::string path = GetCaption() + ";";
  for (const TCustomNode* p = GetPrevLevel(); p; p = p->GetPrevLevel()) path = p->GetCaption() + ";" + path;
  return path;
}

// ---- sources --------------------------------------------------------------------

TCustomSourceFolderNode::TCustomSourceFolderNode(TCustomNode* ANode, bool NewLevel, TConType aConType)
    : TCustomNode(ANode, NewLevel), fConType(aConType) {}

void TCustomSourceFolderNode::LoadChildNodes() {
  if (HasChildNodes()) return;
  TRootNode* root = GetRootNode();
  // The pointer is not kept because the constructor hangs the node under this one, which frees it.
  new TOCDCatalogNode(this, true, fConType, root ? root->Con_Properties() : DefaultConProperties());
}

TLocalFolderNode::TLocalFolderNode(TCustomNode* ANode, bool NewLevel)
    : TCustomSourceFolderNode(ANode, NewLevel, TConType::ctLocal) {
  FImageListDefaultID = 1;
}
std::string TLocalFolderNode::GetCaption() const { return _("Lokal"); }

TNetworkFolderNode::TNetworkFolderNode(TCustomNode* ANode, bool NewLevel)
    : TCustomSourceFolderNode(ANode, NewLevel, TConType::ctSocket) {
  FImageListDefaultID = 2;
}
std::string TNetworkFolderNode::GetCaption() const { return _("Netzwerk"); }

TInternetFolderNode::TInternetFolderNode(TCustomNode* ANode, bool NewLevel)
    : TCustomSourceFolderNode(ANode, NewLevel, TConType::ctWeb) {
  FImageListDefaultID = 3;
}
std::string TInternetFolderNode::GetCaption() const { return _("Internet"); }

// ---- catalogue node -------------------------------------------------------------

TOCDCatalogNode::TOCDCatalogNode(TCustomNode* ANode, bool NewLevel, TConType aConType, const TCon_Properties& aProps)
    : TCustomNode(ANode, NewLevel), fConType(aConType) {
  FImageListDefaultID = 4;
  // Two connections to the same source: fCon serves the tree, while fConThread is the one
  // LoadPicture uses on the worker thread, so picture requests do not share a connection with the
  // loading of levels.
  fCon = std::make_unique<TComConnection>(TConInterf::ciOCD, aConType, aProps);
  fConThread = std::make_unique<TComConnection>(TConInterf::ciOCD, aConType, aProps);
}

// Members go after this body but before the base destructor, so leaving the children to the base
// would free them after the connections.
TOCDCatalogNode::~TOCDCatalogNode() {
  // the manufacturers' caches use fCon: they go first
  FreeChildNodes();
}

std::string TOCDCatalogNode::GetCaption() const { return _("Hersteller-Kataloge (OCD)"); }

void TOCDCatalogNode::LoadChildNodes() {
  if (HasChildNodes()) return;
  std::optional<rpc::TRpcAnswer> answer;
  // Which answer argument holds the XML: 0 for the plain call, 1 for the web call, where the token
  // comes first.
  std::size_t listArg = 0;
  if (fConType == TConType::ctWeb) {
    // one reconnect and the same call with the same token: the connection
    // layer's rule, no retry of the tree's own
    TRootNode* root = GetRootNode();
    std::string token = root ? root->LoginToken() : std::string();
    answer = CallOCD(fCon.get(), katalia::dispid::ocdGetManufacturerDB15_V2, {token, rpc::TRpcValue{}});
    listArg = 1;
  } else {
    answer = CallOCD(fCon.get(), katalia::dispid::ocdGetManufacturerDB15, {rpc::TRpcValue{}});
  }
  std::string xml = answer ? AnswerText(*answer, listArg) : std::string();
  if (xml.empty()) return;
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) {
    spdlog::warn("{}", WithArgs(_("Die Herstellerliste der Quelle %1 ist kein gültiges XML."),
                                {GetPrevLevel() ? GetPrevLevel()->GetName() : std::string()}));
    return;
  }
  TCustomNode* last = nullptr;
  for (pugi::xml_node e : doc.document_element().children()) {
    if (e.type() != pugi::node_element) continue;
    TOCDManufacturerRec rec;
    convert_OCD::ParseManufacturerXML(e, rec);
    // The first manufacturer becomes the child of this node, each later one the next sibling of
    // the one before; all of them borrow the two connections.
    last = last ? new TOCDManufNode(last, false, rec, fCon.get(), fConThread.get())
                : new TOCDManufNode(this, true, rec, fCon.get(), fConThread.get());
  }
}

// ---- manufacturer ---------------------------------------------------------------

TOCDManufNode::TOCDManufNode(TCustomNode* ANode, bool NewLevel, const TOCDManufacturerRec& aRec, TComConnection* aCon,
                             TComConnection* aConThread)
    : TCustomManufNode(ANode, NewLevel), fManufacturOCD(aRec), fCon(aCon), fConThread(aConThread) {
  fOCD_CacheManager = std::make_unique<TOCD_CacheManager>(fCon, &fManufacturOCD, this);
  // new articles start from the dealer's own standard while it is switched on
  fOCD_CacheManager->SetUserProfileSource([this](const std::string& aManufID) -> std::optional<std::string> {
    TRootNode* root = GetRootNode();
    if (!root || !root->UserProfiles().UseProfile) return std::nullopt;
    return root->UserProfiles().GetReInit(aManufID);
  });
}

TOCDManufNode::~TOCDManufNode() {
  // articles use the cache: free them before it
  FreeChildNodes();
}

// Name "Alpha", concern "Beta" and id "AL" give "Alpha (Beta) - AL"; a concern equal to the name
// is left out, and without either name only "AL" remains.
std::string TOCDManufNode::GetCaption() const {
  std::string caption = fManufacturOCD.MANUFACTURER_NAME;
  if (!fManufacturOCD.CONCERN_NAME.empty() && fManufacturOCD.CONCERN_NAME != fManufacturOCD.MANUFACTURER_NAME)
    caption += " (" + fManufacturOCD.CONCERN_NAME + ")";
  if (!caption.empty()) caption += " - ";
  return caption + fManufacturOCD.ManufacturerID;
}

std::string TOCDManufNode::GetConvertDateText() const { return convert_OCD::DateToText(fManufacturOCD.CONVERT_DATE); }

std::string TOCDManufNode::GetCaptionSubItem3() const { return "converts :" + GetConvertDateText(); }

void TOCDManufNode::LoadChildNodes() {
  if (HasChildNodes()) return;
  // the catalogue is read anew: its price profile may have changed
  fOCD_CacheManager->ClearPriceProfiles();
  // The search node comes first and exists even when the call has no answer. From then on
  // HasChildNodes is true, so asking the server again takes a reload.
  auto* search = new TOCDSearchNode(this, true);
  // Structure 0 asks for the top of the catalogue, where folders pass their own StructureID;
  // argument 3 returns the lines.
  auto answer =
      CallOCD(fCon, katalia::dispid::ocdGetXCFCatalog, {fManufacturOCD.ManufacturerID, 0, "DE", rpc::TRpcValue{}});
  if (answer) AddCatalogItems(this, search, fManufacturOCD.ManufacturerID, AnswerText(*answer, 3));
}

// ---- folders and articles -------------------------------------------------------

TOCDCatalogItemNode::TOCDCatalogItemNode(TCustomNode* ANode, bool NewLevel, const TOCDCatalogXCFRec& aRec)
    : TCustomNode(ANode, NewLevel), fOCDCatalogXCF(aRec) {}

std::string TOCDCatalogItemNode::GetCaption() const { return WithLineBreaks(fOCDCatalogXCF.Textline); }

std::string TOCDCatalogItemNode::GetCaptionSubItem3() const {
  return convert_OCD::DateRangeText(fOCDCatalogXCF.SerieDateFrom, fOCDCatalogXCF.SerieDateTo);
}

TComConnection* TOCDCatalogItemNode::GetOCDCon() const {
  auto* m = dynamic_cast<TOCDManufNode*>(GetManufNode());
  return m ? m->GetOCDCon() : nullptr;
}

TComConnection* TOCDCatalogItemNode::GetOCDConThread() const {
  auto* m = dynamic_cast<TOCDManufNode*>(GetManufNode());
  return m ? m->GetOCDConThread() : nullptr;
}

void TOCDFolderNode::LoadChildNodes() {
  if (HasChildNodes()) return;
  // Stops nesting that the ancestor check in AddCatalogItems does not catch, such as folders with
  // ever new StructureIDs.
  if (Level() >= kMaxNodeLevel) {
    spdlog::warn("{}", WithArgs(_("Der Katalogordner %1 liegt tiefer als %2 Ebenen; seine Einträge werden nicht "
                                  "geladen."),
                                {GetNamePath(), std::to_string(kMaxNodeLevel)}));
    return;
  }
  auto answer = CallOCD(GetOCDCon(), katalia::dispid::ocdGetXCFCatalog,
                        {fOCDCatalogXCF.ManufacturerID, fOCDCatalogXCF.StructureID, "DE", rpc::TRpcValue{}});
  if (answer) AddCatalogItems(this, nullptr, fOCDCatalogXCF.ManufacturerID, AnswerText(*answer, 3));
}

// Adds one folder or article node per usable line. A null after makes the first entry the child of
// aParent; otherwise after must be the last node of that level, since linking overwrites its next
// pointer.
void AddCatalogItems(TCustomNode* aParent, TCustomNode* after, const std::string& aManufID, const std::string& aLines,
                     const std::function<void(TOCDCatalogXCFRec&)>& aAdjust) {
  std::size_t start = 0;
  while (start < aLines.size()) {
    std::size_t end = aLines.find('\n', start);
    if (end == std::string::npos) end = aLines.size();
    std::string line = aLines.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    TOCDCatalogXCFRec rec;
    try {
      convert_OCD::ParseXCFCatalogLine(line, rec);
    } catch (const std::exception&) {
      spdlog::warn("{}", WithArgs(_("Eine Zeile des Katalogs unter %1 ist unlesbar und wird übergangen: %2"),
                                  {aParent->GetNamePath(), line}));
      continue;
    }
    // Set before aAdjust runs, so the adjustment may replace it, and a changed StructureID is what
    // the loop check sees.
    rec.ManufacturerID = aManufID;
    if (aAdjust) aAdjust(rec);
    if (rec.Item_Typ == "F") {
      // a folder that is one of its own ancestors would nest without end
      bool loop = false;
      // aParent itself is included: in folder 9 below folder 5, an entry for folder 5 or 9 is
      // skipped, while folder 7 is added.
      for (const TCustomNode* p = aParent; p && !loop; p = p->GetPrevLevel())
        if (auto* f = dynamic_cast<const TOCDFolderNode*>(p)) loop = f->OCDCatalogXCF().StructureID == rec.StructureID;
      if (loop) {
        spdlog::warn("{}", WithArgs(_("Der Katalogordner %1 enthält sich selbst; der Eintrag wird übergangen."),
                                    {aParent->GetNamePath() + rec.XCFArticleID}));
        continue;
      }
      after = after ? static_cast<TCustomNode*>(new TOCDFolderNode(after, false, rec))
                    : new TOCDFolderNode(aParent, true, rec);
    } else if (rec.Item_Typ == "A") {
      after = after ? static_cast<TCustomNode*>(new TOCDArticleNode(after, false, rec))
                    : new TOCDArticleNode(aParent, true, rec);
    }
  }
}

TCustomArticleNode::TCustomArticleNode(TCustomNode* ANode, bool NewLevel, const TOCDCatalogXCFRec& aRec)
    : TOCDCatalogItemNode(ANode, NewLevel, aRec) {
  FIsFolder = false;
  FImageListStateID = 4;
}

TOCDArticleNode::~TOCDArticleNode() = default;

// The article is built on the first call and owned by the node, so the returned pointer is valid
// until FreeArticle or the node's destruction.
TCustomArticle* TOCDArticleNode::GetArticle() {
  if (!fOCDArticle) {
    auto* parentFolder = dynamic_cast<TOCDFolderNode*>(GetPrevLevel());
    std::string catalogSerie = parentFolder ? parentFolder->OCDCatalogXCF().SerieID : fOCDCatalogXCF.SerieID;
    auto* manuf = dynamic_cast<TOCDManufNode*>(GetManufNode());
    TOCD_CacheManager* cache = manuf ? manuf->CacheManagerOCD() : nullptr;
    TOCDCatalogXCFRec rec = fOCDCatalogXCF;
    if (!rec.RefSerie.empty()) {
      convert_OCD::TColonPath ref = convert_OCD::SplitColonPath(rec.RefSerie);
      std::string refManuf = ref.First == "MATERIA" ? "MATR" : ref.First;
      static const char* const kShared[] = {"H0X", "H4X", "H6X", "H8X", "MATR", "SEX", "GSX"};
      bool shared = false;
      for (const char* s : kShared) shared = shared || refManuf == s;
      if (shared) {
        // "H0X" becomes "H0", the id compared with the manufacturer nodes below; "MATR" has four
        // letters and stays whole.
        if (refManuf.size() == 3 && refManuf.back() == 'X') refManuf.pop_back();
        rec.ManufacturerID = refManuf;
        rec.SerieID = ref.Second;
        TCustomNode* catalog = manuf ? manuf->GetPrevLevel() : nullptr;
        // Looks through the manufacturers of the same source; when none has the id, the cache of
        // the article's own manufacturer stays in use.
        for (TCustomNode* m = catalog ? catalog->GetChildNode() : nullptr; m; m = m->GetNextNode())
          if (auto* om = dynamic_cast<TOCDManufNode*>(m); om && om->GetManufacturerID() == refManuf)
            cache = om->CacheManagerOCD();
      }
    }
    fOCDArticle = std::make_unique<TOCDArticle>(cache, rec, GetNamePath(), catalogSerie);
  }
  if (TRootNode* root = GetRootNode())
    fOCDArticle->OnArticleGraphicChange = [root](void* s, void* s2) { root->DoArticleGraphicChange(s, s2); };
  return fOCDArticle.get();
}

// The next GetArticle builds a fresh article from the record, so pointers to the old one must not
// be kept.
void TOCDArticleNode::FreeArticle() { fOCDArticle.reset(); }

// ---- search ---------------------------------------------------------------------

TCustomSearchNode::TCustomSearchNode(TCustomNode* ANode, bool NewLevel) : TCustomNode(ANode, NewLevel) {
  FImageListDefaultID = 6;
}
std::string TCustomSearchNode::GetCaption() const { return _("Suche"); }

}  // namespace kelmoria::configurator::artivonx

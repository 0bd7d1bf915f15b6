/*
 * Builds the source level of the catalogue tree, tracks which node and article are selected, and
 * answers the host's questions about the current article. Selection changes run through Select,
 * which stops the picture thread, updates history and article, loads one level ahead and starts
 * the thread again. An article opened by vqvox_ArticleEdit lives outside the tree in
 * FReInitArticle and takes precedence over the selected one until it is dropped. The thread, the
 * selection and that article depend on tree nodes, so they are released before the nodes are
 * freed.
 */
#include "ArtivonXRootNode.h"

#include <cmath>

#include <QCoreApplication>

#include "ConfiguratorArtivonXSlots.h"
#include "AsciiCase.h"
#include "ComConnection.h"
#include "Katalia_TLB.h"
#include "OCDArticleGraphicODB.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "zqUtils.h"

namespace kelmoria::configurator::artivonx {

TConfiguratorArtivonXSlots& ConfiguratorArtivonXSlots() {
  static TConfiguratorArtivonXSlots s;
  return s;
}

namespace {

// rfind with start position 0 can match only at the beginning, so the rest of the text is not
// searched.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The source part is always the three characters after "ROOT;".
void ReplaceSource(std::string& path, std::string_view source) { path.replace(0, 8, std::string("ROOT;") += source); }

}  // namespace

TRootNode::TRootNode() : TCustomNode(nullptr, false) {
  if (qvoConfig) LoadUserProfiles(qvoConfig->ArtivonUserPropertieDefaultFileName());
  // The connection settings must be in place before LoadChildNodes, which picks the sources by
  // their flags.
  LoadConProperties(fCon_Properties);
  LoadChildNodes();
}

TRootNode::TRootNode(const TCon_Properties& aProps) : TCustomNode(nullptr, false), fCon_Properties(aProps) {
  LoadChildNodes();
}

TRootNode::~TRootNode() {
  // The order matters: the thread was started on a tree node, and the re-init article uses a
  // manufacturer node's cache manager, so both go before the nodes. Clearing the callbacks keeps
  // the teardown from reaching the host. The children are freed here because the base destructor
  // runs only after this class's members are gone.
  StopBitmapThread();
  OnGotoNode = {};
  OnArticleSelectionChange = {};
  OnArticleGraphicChange = {};
  FReInitArticle.reset();
  FreeChildNodes();
}

std::string TRootNode::GetCaption() const { return _("Welt"); }

void TRootNode::LoadChildNodes() {
  if (HasChildNodes()) return;
  // With no source enabled the tree would be empty, so the default settings take over.
  if (!fCon_Properties.Local_Enabled && !fCon_Properties.Network_Enabled && !fCon_Properties.Internet_Enabled)
    fCon_Properties = DefaultConProperties();
  TCustomNode* last = nullptr;
  // The first source becomes the root's child, each later one the sibling of the one before. With
  // local and internet enabled, LOC hangs under the root and INT follows LOC.
  auto add = [&](auto make) { last = last ? make(last, false) : make(this, true); };
  if (fCon_Properties.Local_Enabled)
    add([](TCustomNode* n, bool l) -> TCustomNode* { return new TLocalFolderNode(n, l); });
  if (fCon_Properties.Network_Enabled)
    add([](TCustomNode* n, bool l) -> TCustomNode* { return new TNetworkFolderNode(n, l); });
  if (fCon_Properties.Internet_Enabled)
    add([](TCustomNode* n, bool l) -> TCustomNode* { return new TInternetFolderNode(n, l); });
}

void TRootNode::LoadUserProfiles(const std::string& aFileName) {
  try {
    // Without a file the profile counts as switched on; an existing file brings its own flag.
    if (!fUserProfil.LoadFromFile(aFileName)) fUserProfil.UseProfile = true;
  } catch (const std::exception&) {
    // an unreadable default file is not reported; what was read stays
  }
}

std::string TRootNode::LoginToken() const { return ConfiguratorArtivonXSlots().LoginToken ? ConfiguratorArtivonXSlots().LoginToken() : std::string(); }

TCustomArticle* TRootNode::CurrentArticle() {
  if (FReInitArticle) return FReInitArticle.get();
  return FSelectedArticle ? FSelectedArticle->GetArticle() : nullptr;
}

void TRootNode::StopBitmapThread() { FBitmapThreadX.reset(); }

// Null or the node already selected leaves the selection as it is, but still drops a re-init
// article and restarts the picture thread.
void TRootNode::Select(TCustomNode* ANode) {
  StopBitmapThread();
  TCustomArticleNode* before = FSelectedArticle;
  if (ANode && ANode != FSelectedNode) {
    FSelectedNode = ANode;
    FSelectedArticle = dynamic_cast<TCustomArticleNode*>(ANode);
    // A node that is no article lends its first article child: for a folder holding a subfolder, A
    // and B, the selected article is A.
    for (TCustomNode* c = ANode->GetChildNode(); c && !FSelectedArticle; c = c->GetNextNode())
      FSelectedArticle = dynamic_cast<TCustomArticleNode*>(c);
    // Nodes directly under the search node stay out of the history, since the next search replaces
    // them.
    if (!dynamic_cast<TCustomSearchNode*>(ANode->GetPrevLevel())) FArtivonXHistory.AddHistoryItem(ANode);
    // Select does not load ANode's own children, so each child gets its level here, before it can
    // be selected itself.
    for (TCustomNode* c = ANode->GetChildNode(); c; c = c->GetNextNode()) c->LoadChildNodes();
  }
  // Dropping a re-init article changes the current article even when the selected node's article
  // stays the same, so the host is told then too. The reset comes first so that CurrentArticle
  // already gives the tree's article inside the callback.
  if (FSelectedArticle != before || FReInitArticle) {
    FReInitArticle.reset();
    if (OnArticleSelectionChange) OnArticleSelectionChange(FSelectedArticle);
  }
  if (FImageListCurrent && FSelectedNode)
    FBitmapThreadX = std::make_unique<TArtivonBitmapThread>(FSelectedNode, FImageListCurrent, [this](TCustomNode* n) {
      if (OnNodePicture) OnNodePicture(n);
    });
}

void TRootNode::SetPrevLevel() {
  if (!FSelectedNode) return;
  TCustomNode* up = FSelectedNode->GetPrevLevel();
  // From an article the step skips its folder: with M > F > A, both A and F lead to M. At the root
  // there is no upper level, and Select keeps the selection.
  if (dynamic_cast<TCustomArticleNode*>(FSelectedNode) && up) up = up->GetPrevLevel();
  Select(up);
}

std::string TRootNode::GetSelectedNamePath() const {
  // The article wins over the node, so with a folder selected the path can be that of its first
  // article.
  if (FSelectedArticle) return FSelectedArticle->GetNamePath();
  return FSelectedNode ? FSelectedNode->GetNamePath() : std::string();
}

std::string TRootNode::GetSelectedCaptionPath() const {
  if (FSelectedArticle) return FSelectedArticle->GetCaptionPath();
  return FSelectedNode ? FSelectedNode->GetCaptionPath() : std::string();
}

// Walks the path by selecting each level in turn and stops at the first unknown name, leaving the
// deepest node found selected. A path that does not begin with ROOT does nothing.
void TRootNode::GotoNamePath(const std::string& aPath) {
  std::vector<std::string> items;
  ExtractStringsQuoted(";", "", aPath, items);
  if (items.empty() || items.front() != "ROOT") return;
  TCustomNode* current = this;
  for (std::size_t i = 1; i < items.size(); ++i) {
    TCustomNode* child = current->GetNodeNextLevelByName(items[i]);
    if (!child) break;
    GotoNode(child, false);
    QCoreApplication::processEvents();
    child->LoadChildNodes();
    current = child;
  }
}

// Finds a node without touching the selection, loading levels on the way. Names that no longer
// match go to rest: if M1 has no child "A=1", "ROOT;LOC;OCD;M1;A=1" returns M1 with rest {"A=1"}.
// Text not starting with ROOT goes to rest whole and gives null; empty text gives null and leaves
// rest alone.
TCustomNode* TRootNode::FindNodeByNamePath(const std::string& aText, std::vector<std::string>& rest) {
  std::vector<std::string> items;
  ExtractStringsQuoted(";\r\n", "", aText, items);
  if (items.empty()) return nullptr;
  if (items.front() != "ROOT") {
    rest = items;
    return nullptr;
  }
  rest.clear();
  TCustomNode* current = this;
  for (std::size_t i = 1; i < items.size(); ++i) {
    TCustomNode* child = current->GetNodeNextLevelByName(items[i]);
    if (!child) {
      rest.assign(items.begin() + static_cast<std::ptrdiff_t>(i), items.end());
      break;
    }
    child->LoadChildNodes();
    current = child;
  }
  return current;
}

// Returns 0 when the search node was found and selection requested, 1 when no manufacturer belongs
// to the selection, and 2 when nothing is selected or the manufacturer's first child is not a
// search node.
int TRootNode::GotoSearchNode() {
  if (!FSelectedNode) return 2;
  TCustomNode* manuf = dynamic_cast<TCustomManufNode*>(FSelectedNode);
  if (!manuf) manuf = FSelectedNode->GetManufNode();
  if (!manuf) return 1;
  auto* search = dynamic_cast<TCustomSearchNode*>(manuf->GetChildNode());
  if (!search) return 2;
  GotoNode(search, false);
  return 0;
}

bool TRootNode::ShowConnectionDialog() {
  if (!EditConnectionSettings()) return false;
  // Everything that refers to the old tree is let go before its nodes are freed. The children must
  // be gone before LoadChildNodes, which does nothing while any exist, and the new settings must
  // be read before it.
  StopBitmapThread();
  FArtivonXHistory.Clear();
  FSelectedNode = nullptr;
  FSelectedArticle = nullptr;
  FReInitArticle.reset();
  FreeChildNodes();
  LoadConProperties(fCon_Properties);
  LoadChildNodes();
  GotoNode(this, true);
  return true;
}

int TRootNode::vqvox_ArticleEdit(bool aCopyProfile, const std::string& ArticleManufacturID, const std::string& ArticleSerieID,
                                 const std::string& ArticleNumberBasic, const std::string& ArticleReinit) {
  std::string path = ArticleReinit;
  std::string candidate;
  std::vector<std::string> rest;
  TOCDManufNode* manuf = nullptr;
  // at most the path as written and the three sources
  for (int attempt = 0; attempt < 4 && !manuf; ++attempt) {
    manuf = dynamic_cast<TOCDManufNode*>(FindNodeByNamePath(path, rest));
    if (manuf) break;
    // The tries run as written, then LOC, NET, INT. The NET test stands before the LOC test so
    // that a path just moved from LOC to NET is not moved on to INT in the same pass.
    if (StartsWith(candidate, "ROOT;INT")) return 0;
    if (StartsWith(candidate, "ROOT;NET")) ReplaceSource(candidate, "INT");
    if (StartsWith(candidate, "ROOT;LOC")) ReplaceSource(candidate, "NET");
    if (candidate.empty()) {
      candidate = path;
      // Only a rooted path with room for a three-character source (5 + 3 = 8) can be retried on
      // another source.
      if (!StartsWith(candidate, "ROOT;") || candidate.size() < 8) return 0;
      ReplaceSource(candidate, "LOC");
    }
    path = candidate;
  }
  if (!manuf) return 0;
  // The previous re-init article is given up only now, so a failed lookup leaves it current.
  FReInitArticle.reset();
  TOCDCatalogXCFRec rec;
  rec.XCFArticleID = ArticleNumberBasic;
  rec.ManufacturerID = ArticleManufacturID;
  rec.SerieID = ArticleSerieID;
  auto article = std::make_unique<TOCDArticle>(manuf->CacheManagerOCD(), rec, manuf->GetNamePath(), ArticleSerieID);
  TOCDArticle* a = article.get();
  // From here on CurrentArticle gives this article, even if a check below returns 0.
  FReInitArticle = std::move(article);
  if (a->Get_ArticleVersion().empty()) return 0;
  std::string reinit;
  for (const std::string& r : rest) reinit += r + "\n";
  a->ReInitCommercial(reinit);
  // The copy profile follows the article's own settings, so it works on the already restored
  // configuration.
  if (aCopyProfile) a->ReInitCommercialCopyProfile(fProfiles.GetReInit(a->Get_ArticleManufactur()));
  return a->IsCommercialValid(true) ? 1 : 0;
}

int TRootNode::vqvox_ArticleCount() {
  TCustomArticle* a = CurrentArticle();
  if (!a) return 0;
  if (!a->IsCommercialValid(true)) {
    // Without an AskYesNo handler the answer counts as no, and an invalid article gives 0.
    const auto& ask = ConfiguratorArtivonXSlots().AskYesNo;
    if (!ask || !ask(_("Artikel ist ungültig! Wollen Sie trotzdem fortfahren?"))) return 0;
  }
  return a->ArticleCount();
}

TArticleBasics TRootNode::vqvox_ArticleBasics(int aIndex) {
  TArticleBasics b;
  TCustomArticle* a = CurrentArticle();
  if (!a) return b;
  a->InitCommercial();
  // Only index 0 carries data; other indexes get the empty record, though the article has been
  // initialised by then.
  if (aIndex != 0) return b;
  b.ArticleTyp = a->Get_ArticleTyp();
  b.ArticleManufacturID = a->Get_ArticleManufactur();
  b.ArticleManufacturName = a->Get_ArticleManufacturLong();
  b.ArticleConcernID = UpperAscii(a->Get_ArticleConcernID());
  b.ArticleSerieID = a->Get_ArticleSerie();
  b.ArticleSerieName = a->Get_ArticleSerieLong();
  b.ArticleNumberBasic = a->Get_ArticleBasicNumber();
  b.ArticleNumberGraphic = a->Get_ArticleGraphicNumber();
  b.ArticleVersion = a->Get_ArticleVersion();
  b.ArticleTextShort = a->Get_ArticleShortText();
  b.ArticleTextBasic = a->Get_BasicText();
  b.ArticleTextVariant = a->Get_VariantsText();
  b.ArticleReinit = a->Get_ArticleCurrentReInit();
  // Sales number and price exist only for this article type. A price of 12.5 becomes 125000, and
  // rounding keeps 19.99, which a double cannot hold exactly, at 199900.
  if (auto* ocd = dynamic_cast<TOCDArticle*>(a)) {
    b.ArticleNumberSales = ocd->Get_EndArticleNumber();
    // bad price data raises here: no price of 0 passes for a valid one
    b.ArticleCurrency = ocd->Get_SalesPriceCurrency();
    b.ArticlePriceType = ocd->Get_SalesPriceType();
    // a currency amount in ten-thousandths; nearbyint rounds ties to even
    b.ArticlePriceSales = static_cast<std::int64_t>(std::nearbyint(ocd->Get_SalesPrice() * 10000.0));
  }
  return b;
}

std::string TRootNode::vqvox_GetEditablePropertiesForPlausiPruefung(int aIndex) {
  TCustomArticle* a = CurrentArticle();
  if (!a) return {};
  a->InitCommercial();
  return aIndex == 0 ? a->GetEditablePropertiesForPlausiPruefung() : std::string();
}

void TRootNode::vqvox_ArticleOCDBlockXML(int aIndex, std::string& ODB2d, std::string& ODB3d) {
  // Both texts are emptied first, so the host gets no old blocks when there is no matching
  // article. The other XML calls below leave the host's text alone in that case.
  ODB2d.clear();
  ODB3d.clear();
  if (auto* a = dynamic_cast<TOCDArticle*>(CurrentArticle()); a && aIndex == 0) a->GetODBList(ODB2d, ODB3d);
}

// aXML is both request and result: it is sent along with the call and replaced only when an answer
// comes back. A missing or closed connection, or basics that do not load, leave it as it was.
void TRootNode::vqvox_ArticleOCDGraphicXML(int aIndex, std::string& aXML) {
  auto* a = dynamic_cast<TOCDArticle*>(CurrentArticle());
  if (!a || aIndex != 0) return;
  TComConnection* con = a->CacheManager()->ComCon();
  if (!con || !con->Connected()) return;
  try {
    if (!a->LoadBasics()) return;
  } catch (const std::exception&) {
    return;  // the link went down: the host keeps its text
  }
  // the manufacturer the article's graphics come from, which the type map may change
  if (auto answer = CallOCD(con, katalia::dispid::odbGraphics, {a->GraphicODB().ODBManu(), aXML}))
    aXML = AnswerText(*answer, 1);
}

void TRootNode::vqvox_ArticleOCDBitmapXML(int aIndex, std::string& aXML) {
  if (auto* a = dynamic_cast<TOCDArticle*>(CurrentArticle()); a && aIndex == 0) a->GetBitmap(aXML);
}

void TRootNode::vqvox_ArticleOCDLayerXML(int aIndex, std::string& aXML) {
  if (auto* a = dynamic_cast<TOCDArticle*>(CurrentArticle()); a && aIndex == 0) a->GetLayer(aXML);
}

}  // namespace kelmoria::configurator::artivonx

#pragma once
// The catalogue tree of the configurator control: root, sources, the
// catalogue node with its two server connections, manufacturers with their
// caches, folders, articles and the search node. Each level is asked from
// the catalogue server the first time it is needed; views only point here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QImage>

#include "ComConnection.h"
#include "zqUtilsGraphics.h"
#include "OCDArticle.h"
#include "OCDCacheManager.h"
#include "typen_OCD.h"

namespace kelmoria::configurator::artivonx {

class TRootNode;
class TCustomManufNode;

// Deeper folder levels than this are not built: a catalogue that nests
// without end must not take the tree with it.
inline constexpr int kMaxNodeLevel = 64;

class TCustomNode {
 public:
  // NewLevel: the new node becomes ANode's first child, else its next
  // sibling; without ANode it stands alone.
  TCustomNode(TCustomNode* ANode, bool NewLevel);
  // Frees the subtree and every sibling after this node.
  virtual ~TCustomNode();
  TCustomNode(const TCustomNode&) = delete;
  TCustomNode& operator=(const TCustomNode&) = delete;

  virtual std::string GetCaption() const { return "CustomNode"; }
  virtual std::string GetCaptionSubItem1() const { return {}; }
  virtual std::string GetCaptionSubItem2() const { return {}; }
  virtual std::string GetCaptionSubItem3() const { return {}; }
  // Builds the child level when the node has none.
  virtual void LoadChildNodes() = 0;
  virtual std::string GetName() const { return {}; }

  TCustomNode* GetPrevLevel() const;
  TRootNode* GetRootNode();
  TCustomNode* GetChildNode() const { return FChildNode; }
  TCustomNode* GetNextNode() const { return FNextNode; }
  TCustomNode* GetPrevNode() const { return FPrevNode; }
  TCustomNode* GetFirstNode();
  bool HasChildNodes() const { return FChildNode != nullptr; }
  TCustomManufNode* GetManufNode() const;
  TCustomNode* GetNodeNextLevelByName(const std::string& aName) const;
  // Frees the children and builds them (and the level below them) again.
  void ReloadChildNode();
  // The node's picture (or its default one) added to the current list;
  // its index there, also kept as ImageListID.
  int SetImageList(const TImageList* AImageListDefault, TImageList* AImageListCurrent);
  std::string GetNamePath() const;
  std::string GetCaptionPath() const;

  const QImage& GetBitmap() const { return FBitmap; }
  void SetBitmap(const QImage& aBitmap) { FBitmap = aBitmap; }
  int Level() const { return FLevel; }
  bool IsFolder() const { return FIsFolder; }
  int ImageListID() const { return FImageListID; }
  void SetImageListID(int aID) { FImageListID = aID; }
  int ImageListDefaultID() const { return FImageListDefaultID; }
  int ImageListStateID() const { return FImageListStateID; }

 protected:
  void FreeChildNodes();

  QImage FBitmap;
  bool FIsFolder = true;
  int FImageListDefaultID = 0;
  int FImageListStateID = 1;

 private:
  TCustomNode* FParentNode = nullptr;
  TCustomNode* FChildNode = nullptr;
  TCustomNode* FNextNode = nullptr;
  TCustomNode* FPrevNode = nullptr;
  int FLevel = 0;
  int FImageListID = -1;
};

class TCustomSourceFolderNode : public TCustomNode {
 public:
  TCustomSourceFolderNode(TCustomNode* ANode, bool NewLevel, TConType aConType);
  void LoadChildNodes() override;
  TConType ConType() const { return fConType; }

 private:
  TConType fConType;
};

class TLocalFolderNode final : public TCustomSourceFolderNode {
 public:
  TLocalFolderNode(TCustomNode* ANode, bool NewLevel);
  std::string GetName() const override { return "LOC"; }
  std::string GetCaption() const override;
};

class TNetworkFolderNode final : public TCustomSourceFolderNode {
 public:
  TNetworkFolderNode(TCustomNode* ANode, bool NewLevel);
  std::string GetName() const override { return "NET"; }
  std::string GetCaption() const override;
};

class TInternetFolderNode final : public TCustomSourceFolderNode {
 public:
  TInternetFolderNode(TCustomNode* ANode, bool NewLevel);
  std::string GetName() const override { return "INT"; }
  std::string GetCaption() const override;
};

class TOCDCatalogNode final : public TCustomNode {
 public:
  TOCDCatalogNode(TCustomNode* ANode, bool NewLevel, TConType aConType, const TCon_Properties& aProps);
  ~TOCDCatalogNode() override;
  std::string GetName() const override { return "OCD"; }
  std::string GetCaption() const override;
  void LoadChildNodes() override;
  TComConnection* Con() const { return fCon.get(); }
  TComConnection* ConThread() const { return fConThread.get(); }
  TConType ConType() const { return fConType; }

 private:
  TConType fConType;
  std::unique_ptr<TComConnection> fCon;
  std::unique_ptr<TComConnection> fConThread;
};

class TCustomManufNode : public TCustomNode {
 public:
  using TCustomNode::TCustomNode;
  virtual std::string GetManufacturerID() const = 0;
  virtual std::string GetManufacturerName() const = 0;
  virtual std::string GetConvertDateText() const = 0;
};

class TOCDManufNode final : public TCustomManufNode {
 public:
  TOCDManufNode(TCustomNode* ANode, bool NewLevel, const TOCDManufacturerRec& aRec, TComConnection* aCon,
                TComConnection* aConThread);
  ~TOCDManufNode() override;
  std::string GetName() const override { return fManufacturOCD.ManufacturerID; }
  std::string GetCaption() const override;
  std::string GetCaptionSubItem1() const override { return fManufacturOCD.ManufacturerID; }
  std::string GetCaptionSubItem3() const override;
  void LoadChildNodes() override;
  std::string GetManufacturerID() const override { return fManufacturOCD.ManufacturerID; }
  std::string GetManufacturerName() const override { return fManufacturOCD.MANUFACTURER_NAME; }
  std::string GetConvertDateText() const override;

  const TOCDManufacturerRec& ManufacturOCD() const { return fManufacturOCD; }
  TOCD_CacheManager* CacheManagerOCD() const { return fOCD_CacheManager.get(); }
  TComConnection* GetOCDCon() const { return fCon; }
  TComConnection* GetOCDConThread() const { return fConThread; }

 private:
  TOCDManufacturerRec fManufacturOCD;
  TComConnection* fCon;
  TComConnection* fConThread;
  std::unique_ptr<TOCD_CacheManager> fOCD_CacheManager;
};

// What folders and articles share: the catalogue item and the way to
// their manufacturer's connections.
class TOCDCatalogItemNode : public TCustomNode {
 public:
  TOCDCatalogItemNode(TCustomNode* ANode, bool NewLevel, const TOCDCatalogXCFRec& aRec);
  std::string GetName() const override { return fOCDCatalogXCF.XCFArticleID; }
  std::string GetCaption() const override;
  std::string GetCaptionSubItem1() const override { return fOCDCatalogXCF.ManufacturerID; }
  std::string GetCaptionSubItem2() const override { return fOCDCatalogXCF.SerieID; }
  std::string GetCaptionSubItem3() const override;
  const TOCDCatalogXCFRec& OCDCatalogXCF() const { return fOCDCatalogXCF; }
  TComConnection* GetOCDCon() const;
  TComConnection* GetOCDConThread() const;

 protected:
  TOCDCatalogXCFRec fOCDCatalogXCF;
};

class TOCDFolderNode final : public TOCDCatalogItemNode {
 public:
  using TOCDCatalogItemNode::TOCDCatalogItemNode;
  void LoadChildNodes() override;
};

class TCustomArticleNode : public TOCDCatalogItemNode {
 public:
  TCustomArticleNode(TCustomNode* ANode, bool NewLevel, const TOCDCatalogXCFRec& aRec);
  void LoadChildNodes() override {}
  virtual TCustomArticle* GetArticle() = 0;
  virtual void FreeArticle() = 0;
};

class TOCDArticleNode final : public TCustomArticleNode {
 public:
  using TCustomArticleNode::TCustomArticleNode;
  ~TOCDArticleNode() override;
  TCustomArticle* GetArticle() override;
  void FreeArticle() override;
  TOCDArticle* OCDArticle() const { return fOCDArticle.get(); }

 private:
  std::unique_ptr<TOCDArticle> fOCDArticle;
};

class TCustomSearchNode : public TCustomNode {
 public:
  TCustomSearchNode(TCustomNode* ANode, bool NewLevel);
  std::string GetName() const override { return "SEARCH"; }
  std::string GetCaption() const override;
  void LoadChildNodes() override {}
};

class TOCDSearchNode final : public TCustomSearchNode {
 public:
  using TCustomSearchNode::TCustomSearchNode;
  // Hangs the manufacturer's articles that match the pattern (ArtivonXSearch.h)
  // under this node, replacing the last results; true when any was found.
  bool DoSearch(const std::string& aSearchText);
};

// Builds one level of catalogue items under aParent from the server's
// lines (folders and articles, other kinds skipped); after is the node the
// first item follows as sibling, or null to make it aParent's first child.
// aAdjust, when given, completes each record before its node is made.
void AddCatalogItems(TCustomNode* aParent, TCustomNode* after, const std::string& aManufID, const std::string& aLines,
                     const std::function<void(TOCDCatalogXCFRec&)>& aAdjust = {});

}  // namespace kelmoria::configurator::artivonx

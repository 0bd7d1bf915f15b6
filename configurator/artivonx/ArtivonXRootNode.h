#pragma once
// The top of the catalogue tree and the service object of the control:
// the selection, the navigation history, the connection settings of the
// three sources and the article the host asked to edit.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArtivonXBitmapThread.h"
#include "ArtivonXHistory.h"
#include "ArtivonXNodes.h"
#include "ArtivonXProfiles.h"

namespace kelmoria::configurator::artivonx {

// What the host reads of the current article.
struct TArticleBasics {
  std::string ArticleTyp, ArticleManufacturID, ArticleManufacturName, ArticleConcernID, ArticleSerieID,
      ArticleSerieName, ArticleNumberBasic, ArticleNumberGraphic, ArticleVersion, ArticleTextShort,
      ArticleNumberSales, ArticleTextBasic, ArticleTextVariant, ArticleCurrency, ArticlePriceType, ArticleReinit;
  std::int64_t ArticlePriceSales = 0;  // ten-thousandths
};

class TRootNode final : public TCustomNode {
 public:
  // Loads the user profile from the default file, reads the connection
  // settings from the machine hive and builds the source level.
  TRootNode();
  // For tests and tools: these settings instead of the hive's.
  explicit TRootNode(const TCon_Properties& aProps);
  ~TRootNode() override;

  std::string GetName() const override { return "ROOT"; }
  std::string GetCaption() const override;
  void LoadChildNodes() override;

  void Select(TCustomNode* ANode);
  void SetPrevHistoryItem() { Select(FArtivonXHistory.GetPrevItem()); }
  void SetNextHistoryItem() { Select(FArtivonXHistory.GetNextItem()); }
  void SetPrevLevel();
  std::string GetSelectedNamePath() const;
  std::string GetSelectedCaptionPath() const;
  void GotoNamePath(const std::string& aPath);
  // The last node reached along a re-init text; rest gets the items after it.
  TCustomNode* FindNodeByNamePath(const std::string& aText, std::vector<std::string>& rest);
  // 0 shown, 1 no manufacturer above the selection, 2 nothing selected or
  // no search node.
  int GotoSearchNode();
  // True when the dialog changed the settings; the tree is then rebuilt.
  bool ShowConnectionDialog();
  // Builds the article of a stored line from the first source that has its
  // manufacturer (as written, LOC, NET, INT). 1 when it exists and is valid.
  int vqvox_ArticleEdit(bool aCopyProfile, const std::string& ArticleManufacturID, const std::string& ArticleSerieID,
                        const std::string& ArticleNumberBasic, const std::string& ArticleReinit);

  // The services behind the host interface, all on the current article;
  // only index 0 yields data.
  int vqvox_ArticleCount();
  TArticleBasics vqvox_ArticleBasics(int aIndex);
  std::string vqvox_GetEditablePropertiesForPlausiPruefung(int aIndex);
  void vqvox_ArticleOCDBlockXML(int aIndex, std::string& ODB2d, std::string& ODB3d);
  // The host's graphic XML completed by the server (unchanged without a link).
  void vqvox_ArticleOCDGraphicXML(int aIndex, std::string& aXML);
  void vqvox_ArticleOCDBitmapXML(int aIndex, std::string& aXML);
  void vqvox_ArticleOCDLayerXML(int aIndex, std::string& aXML);

  void DoArticleGraphicChange(void* Sender, void* Sender2) {
    if (OnArticleGraphicChange) OnArticleGraphicChange(Sender, Sender2);
  }

  TCustomNode* SelectedNode() const { return FSelectedNode; }
  TCustomArticleNode* SelectedArticle() const { return FSelectedArticle; }
  TCustomArticle* CurrentArticle();
  // The user profile from its file; without the file UseProfile is set.
  void LoadUserProfiles(const std::string& aFileName);
  const TCon_Properties& Con_Properties() const { return fCon_Properties; }
  std::string LoginToken() const;
  TArtivonXHistory& History() { return FArtivonXHistory; }
  TProfiles& Profiles() { return fProfiles; }
  TProfiles& UserProfiles() { return fUserProfil; }
  // With a current list every selection loads the shown level's pictures.
  void SetImageLists(TImageList* aDefault, TImageList* aCurrent) {
    FImageListDefault = aDefault;
    FImageListCurrent = aCurrent;
  }
  TArtivonBitmapThread* BitmapThread() const { return FBitmapThreadX.get(); }
  // Tells a running picture thread to stop and waits for it.
  void StopBitmapThread();

  std::function<void(TCustomNode* Sender, bool Logic)> OnGotoNode;
  std::function<void(TCustomArticleNode* Sender)> OnArticleSelectionChange;
  // A child of the selected level got its picture in the current image list.
  std::function<void(TCustomNode* Node)> OnNodePicture;
  TNotifyEvent2 OnArticleGraphicChange;
  // A picture of the current article from the host, of the given width and
  // height, as the bytes of a picture file (empty: none). Bytes, not text:
  // a picture must not pass through a code-page conversion.
  std::function<std::vector<std::uint8_t>(int width, int height)> OnArticleBitmap3D;
  // The batch test asks the host to empty its block pool.
  std::function<void()> OnClearBlockPool;

 private:
  void GotoNode(TCustomNode* node, bool logic) {
    if (OnGotoNode) OnGotoNode(node, logic);
  }

  TImageList* FImageListDefault = nullptr;
  TImageList* FImageListCurrent = nullptr;
  std::unique_ptr<TArtivonBitmapThread> FBitmapThreadX;
  TCustomNode* FSelectedNode = nullptr;
  TCustomArticleNode* FSelectedArticle = nullptr;
  std::unique_ptr<TCustomArticle> FReInitArticle;
  TArtivonXHistory FArtivonXHistory;
  TCon_Properties fCon_Properties;
  TProfiles fProfiles;
  TProfiles fUserProfil;
};

}  // namespace kelmoria::configurator::artivonx

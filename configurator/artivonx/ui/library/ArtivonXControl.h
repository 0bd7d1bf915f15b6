/*
 * A widget that a host creates through CreateArtivonX and drives through the abstract interface.
 * Host calls come in as property and vqvox_ methods, which hand data back through reference
 * parameters next to a result code. User input comes in through the Qt event overrides, and
 * notifications go out through the event sink. Articles are addressed by name paths and re-init
 * texts, so a host first goes to a path and then reads or refreshes the article at index 0.
 */
#pragma once
// The configurator control: the form with the catalogue tree, the node
// list with the search panel, the embedded property editor and the tool
// bars, behind the host interface IArtivonX.

#include <memory>

#include <QWidget>

#include "IArtivonX.h"
#include "zqUtilsGraphics.h"

class QAction;
class QListWidget;
class QToolBar;
class QTreeWidget;

namespace kelmoria::configurator {
class TCustomArticle;
}  // namespace kelmoria::configurator

namespace kelmoria::configurator::artivonx {

class TArtivonXController;
class TCustomArticleNode;
class TForm_PropertyEditor;
// A caller that omits aRoot builds and destroys the empty unique_ptr itself, so it needs the full
// TRootNode type, as ArtivonXExports.cpp gets from ArtivonXRootNode.h.
class TRootNode;

// The two bases lie at different addresses, so a host gets the widget from Widget(), not by a
// cast. Deleting through either base runs the whole destructor; a parent widget also deletes the
// control, after which the interface pointer dangles.
class TArtivonX final : public QWidget, public kelmoria::artivonx::IArtivonX {
 public:
  // aRoot: the root to use (null: one over the machine's connection settings).
  explicit TArtivonX(QWidget* aParent, std::unique_ptr<TRootNode> aRoot = {});
  // Defined out of line because FController holds a type that is incomplete here.
  ~TArtivonX() override;

  QWidget* Widget() override { return this; }
  void SetEventSink(kelmoria::artivonx::IArtivonXEvents* aSink) override { FEvents = aSink; }

  using HRESULT = kelmoria::artivonx::HRESULT;
  HRESULT get_Visible(bool& Value) override;
  HRESULT put_Visible(bool Value) override;
  HRESULT get_AutoScroll(bool& Value) override;
  HRESULT put_AutoScroll(bool Value) override;
  HRESULT get_AxBorderStyle(kelmoria::artivonx::TxActiveFormBorderStyle& Value) override;
  HRESULT put_AxBorderStyle(kelmoria::artivonx::TxActiveFormBorderStyle Value) override;
  HRESULT get_Caption(QString& Value) override;
  HRESULT put_Caption(const QString& Value) override;
  // Red is the low byte: red 255, green 128, blue 0 is 0x000080FF. QRgb keeps red in bits 16 to
  // 23, so the bytes need swapping.
  HRESULT get_Color(std::uint32_t& Value) override;
  HRESULT put_Color(std::uint32_t Value) override;
  HRESULT get_KeyPreview(bool& Value) override;
  HRESULT put_KeyPreview(bool Value) override;
  HRESULT get_PrintScale(kelmoria::artivonx::TxPrintScale& Value) override;
  HRESULT put_PrintScale(kelmoria::artivonx::TxPrintScale Value) override;
  HRESULT get_Active(bool& Value) override;
  HRESULT get_DoubleBuffered(bool& Value) override;
  HRESULT put_DoubleBuffered(bool Value) override;
  HRESULT get_Enabled(bool& Value) override;
  HRESULT put_Enabled(bool Value) override;
  HRESULT AboutBox() override;

  HRESULT vqvox_ArticleCount(std::int32_t& ArticleCount) override;
  // Index 1 also answers S_OK but leaves Basics empty, so a host must check the content. A price
  // of 1234500 means 123.45.
  HRESULT vqvox_ArticleBasics(std::int32_t ArticleIndex, kelmoria::artivonx::TArtivonXBasics& Basics) override;
  HRESULT vqvox_ArticleEditDialog(const QString& ManufacturID, const QString& SerieID, const QString& NumberBasic,
                                  const QString& NumberGraphic, const QString& Reinit, std::int32_t& Result) override;
  HRESULT vqvox_ArticleFOSBlockList(std::int32_t ArticleIndex, QByteArray& BlockList, QByteArray& VersionsList) override;
  HRESULT vqvox_ArticleFOScxfGraphic(std::int32_t ArticleIndex, const QByteArray& BlockList,
                                     QByteArray& cxfGraphic) override;
  HRESULT vqvox_ArticleFOSGraphicLayerExt(std::int32_t ArticleIndex, QByteArray& GraphicLayerExt) override;
  HRESULT vqvox_ArticleFOSMaterial(std::int32_t ArticleIndex, const QString& MaterialName, QByteArray& JPeg) override;
  HRESULT vqvox_ArticleOCDBlockXML(std::int32_t ArticleIndex, QString& ODB2d, QString& ODB3d) override;
  HRESULT vqvox_ArticleOCDGraphicXML(std::int32_t ArticleIndex, QString& GraphicXML) override;
  HRESULT vqvox_ArticleOCDBitmapXML(std::int32_t ArticleIndex, QString& BitmapXML) override;
  HRESULT vqvox_ArticleOCDLayerXML(std::int32_t ArticleIndex, QString& LayerXML) override;
  HRESULT vqvox_ArticleCheckDialog(const QString& ManufacturID, const QString& SerieID, const QString& NumberBasic,
                                   const QString& NumberGraphic, const QString& Reinit, std::int32_t& Result) override;
  HRESULT vqvox_ArticleCopyProfil(const QString& ManufacturID, const QString& SerieID, const QString& NumberBasic,
                                  const QString& NumberGraphic, const QString& Reinit, std::int32_t& Result) override;
  // Result is separate from the result code: an unknown article gives S_OK with Result 0, an
  // applied re-init text gives 1.
  HRESULT vqvox_ArticleRefresh(const QString& ManufacturID, const QString& SerieID, const QString& NumberBasic,
                               const QString& NumberGraphic, const QString& Reinit, std::int32_t& Result) override;
  HRESULT vqvox_CountCopyProfilManufID(const QString& ManufacturerID, std::int32_t& ExistsCopyProfil) override;
  HRESULT vqvox_GetEditablePropertiesForPlausiPruefung(std::int32_t aArticleIndex, QString& aReInitString) override;
  // Going to the folder ROOT;NET;OCD;KEL;TISCHE; selects its first article, so the path read back
  // ends in TISCH-100; instead. An empty path fires no event.
  HRESULT vqvox_GotoNamePath(const QString& aPath) override;
  HRESULT vqvox_GetLastSelectedNamePath(QString& aPath) override;

  TArtivonXController* Controller() const { return FController.get(); }
  TForm_PropertyEditor* PropertyEditor() const { return fFrmMEdit; }
  QWidget* GLViewPanel() const { return FGLViewPanel; }

  // These pointers have no initialisers, so the constructor must set each one before it is read.
  QAction* Action_PrevSelected;
  QAction* Action_NextSelected;
  QAction* Action_PrevLevel;
  QAction* Action_ListView_NodesReport;
  QAction* Action_ListView_NodesList;
  QAction* Action_ListView_NodesSmallIcon;
  QAction* Action_ListView_NodesIcon;
  QAction* Action_Search;
  QAction* Action_ConDefaults;
  QAction* Action_IterateNodes;
  QAction* Action_LoadDumpFile;
  QTreeWidget* TreeView;
  QListWidget* ListView_Nodes;
  QToolBar* ToolBarPath;
  QWidget* SearchPanel;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  // Runs before the specific handlers below; events not passed on to QWidget::event never reach
  // them.
  bool event(QEvent* aEvent) override;
  // The sink's key is 16 bits wide, while Qt::Key_Escape is 0x01000000, so Qt key codes cannot be
  // handed over unchanged.
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  // QWidget's own version calls mousePressEvent, so passing the event on counts as another press.
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  void SelectionChange(TCustomArticleNode* aNode);
  void DrawArticle(TCustomArticle* aArticle, QWidget* aPanel);
  void ListDoubleClick();
  void SetListMode(int aMode);
  void LoadDumpFiles();
  int EditArticle(bool aCheckBoxes, const QString& ManufacturID, const QString& SerieID, const QString& NumberBasic,
                  const QString& Reinit);
  // Not owned and may be null. It must outlive the control, since deletion still fires OnDestroy.
  // Handlers call back into the interface, so the article state must be complete before
  // vqvox_LoadArticle fires.
  kelmoria::artivonx::IArtivonXEvents* FEvents = nullptr;
  QWidget* FGLViewPanel = nullptr;
  TForm_PropertyEditor* fFrmMEdit = nullptr;
  TImageList fImageListDefault{64, 64};
  TImageList fImageListCurrent{96, 96};
  // Declared after the image lists, so it is destroyed before them; child widgets go later still,
  // in ~QWidget.
  std::unique_ptr<TArtivonXController> FController;
  bool fKeyPreview = false;
  bool fAutoScroll = false;
  kelmoria::artivonx::TxActiveFormBorderStyle fBorderStyle = kelmoria::artivonx::TxActiveFormBorderStyle::afbNone;
  // Starts at 1, not 0; zeroing it would mean poNone.
  kelmoria::artivonx::TxPrintScale fPrintScale = kelmoria::artivonx::TxPrintScale::poProportional;
};

}  // namespace kelmoria::configurator::artivonx

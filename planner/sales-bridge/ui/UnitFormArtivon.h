#pragma once
// "Artivon": the configurator control borrowed from the host module and
// shown modally, coupled either to a planner (which then shares its block
// pool and draws the previews) or to a block-viewer form. Choosing an
// article in the control or "OK" closes it with OK, "Abbrechen" with abort.
// Destroying the form hands the control back uncoupled and without parent.

#include <QDialog>

#include "ArtivonXqvo_TLB.h"

class QWidget;

namespace kelmoria {

class IBlockViewer;
class TArtivonXLibrary;
class TSalesInterface;

class TFormArtivon : public QDialog {
 public:
  explicit TFormArtivon(QWidget* Parent = nullptr);
  ~TFormArtivon() override;

  // Both run SetArtivon first; a null bridge or viewer couples nothing.
  void CoupleToPlanner(IArtivonX& Control, TSalesInterface* Bridge);
  void CoupleToBlockViewer(IArtivonX& Control, IBlockViewer* Viewer);
  void SetArtivon(IArtivonX& Control);

  IArtivonX* Control() const { return control_; }
  TSalesInterface* Bridge() const { return bridge_; }
  IBlockViewer* Viewer() const { return viewer_; }
  QWidget* PanelClient() const { return panelClient_; }

  // The handlers of the form.
  void FormActivate();
  void FormClose();
  void SpeedButton1Click();  // OK
  void SpeedButton2Click();  // Abbrechen
  void ArtivonLoadArticle();
  void ArtivonClearBlockPool();

 protected:
  bool event(QEvent* e) override;
  void done(int r) override;

 private:
  void FormDestroy();

  IArtivonX* control_ = nullptr;
  TSalesInterface* bridge_ = nullptr;
  IBlockViewer* viewer_ = nullptr;
  QWidget* panelClient_ = nullptr;
  QWidget* controlWidget_ = nullptr;
  QWidget* oldParent_ = nullptr;
};

// The control's own widget when it is the real library's; null for others.
QWidget* ArtivonWidget(IArtivonX& Control);

}  // namespace kelmoria

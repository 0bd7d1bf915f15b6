#pragma once
// "Artikel": the block-viewer control (libKubrix.so) in a small dialog, as
// the article module shows and converts single article graphics with it.

#include <QDialog>

#include <string>

#include "SharedSlots.h"

namespace kelmoria::kubrix {
class IKubrix;
}

namespace kelmoria {

class TFormBlockViewer : public QDialog, public IBlockViewer {
  Q_OBJECT
 public:
  // Library: the file to load (empty: libKubrix.so beside the program, then
  // by the loader's search). Throws with a German message when it fails.
  explicit TFormBlockViewer(QWidget* Parent, const std::string& Library = {});
  ~TFormBlockViewer() override;

  kubrix::IKubrix& Control() const { return *control_; }

  void LoadFromBlockStream(const TPlanungBytes& stream, std::vector<int>& ids) override;
  bool ShowModal() override { return exec() == QDialog::Accepted; }
  TPlanungBytes GetArticleBitmap(int grafikID) override;
  TPlanungBytes SaveToBlockStream(int grafikID) override;
  int GetCurrentID() override;
  // The configurator dialog coupled to this form draws its previews here.
  void ArtivonOpen(artivonx::IArtivonX* control) override;
  void ArtivonClose(artivonx::IArtivonX* control) override;
  void DrawArticle2(QWidget* window, std::string& articleType) override;
  void UpdatePosition(QWidget* window) override;

 private:
  kubrix::IKubrix* control_ = nullptr;
};

// A form when the library loads, otherwise the null viewer (logged).
std::unique_ptr<IBlockViewer> NewFormBlockViewer(QWidget* Parent);
// planung.BlockViewer: a new block viewer over the active window.
void RegisterBlockViewer();

}  // namespace kelmoria

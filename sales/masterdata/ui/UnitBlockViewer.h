#pragma once
// "Artikel": the block-viewer control (libKubrix.so) in a small dialog, as
// the article module shows and converts single article graphics with it.

#include <QDialog>

#include <functional>
#include <memory>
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

// Whether the control's library is there: beside the program, else where
// the loader finds it (empty Library), or that file.
bool BlockViewerLibraryPresent(const std::string& Library = {});
// A form when the library loads; otherwise the user is told why (Message,
// when given, instead of the message box) and gets the null viewer.
std::unique_ptr<IBlockViewer> NewFormBlockViewer(QWidget* Parent, const std::string& Library = {},
                                                 const std::function<void(const std::string&)>& Message = {});
// planung.BlockViewer: a new block viewer over the active window; left
// null while the library is absent, so the actions needing it stay disabled.
void RegisterBlockViewer(const std::string& Library = {});

}  // namespace kelmoria

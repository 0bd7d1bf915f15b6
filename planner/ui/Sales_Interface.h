#pragma once
// The bridge through which the sales part embeds the planner: it creates
// one borderless planner window inside the host's planning frame (or a
// 1 x 1 pixel one without a frame, to copy graphics out of a stored
// planning) and from then on the host drives the planner only through
// these methods. The planner calls back through the message manager,
// whose callbacks the host sets. Exceptions of the forwarded operations
// reach the host; lookups by id answer false or nothing for unknown ids.

#include <QImage>
#include <QPointer>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "ArtivonClient.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "Streams.h"

class QDialog;
class QWidget;

namespace kelmoria {

class TSalesInterface {
 public:
  using TIDs = std::vector<int>;

  // SharedUndo: the host's history, shared with the planner (not owned).
  explicit TSalesInterface(QWidget* Parent, TUndo* SharedUndo = nullptr);
  ~TSalesInterface();
  TSalesInterface(const TSalesInterface&) = delete;
  TSalesInterface& operator=(const TSalesInterface&) = delete;

  TForm_Main& MainWindow() const { return *window_; }
  TNachrichtenManager& Messages() { return messages_; }

  // New, open, save as and the recent files, shown or hidden.
  void SetFileActionsEnabled(bool Enabled);
  // 0 "2D-Planung", 1 "Artikelliste", 2 "3D-Welt"; the host is not told.
  void SetActivePage(int Index);

  // A compressed scene stream; the stream is empty afterwards. False with
  // LastMessage() for an empty stream or a document of another type.
  bool LoadSceneStream(TMemoryStream& Stream);
  // An older text scene.
  bool LoadqvoSceneStream(TMemoryStream& Stream);
  // The planning as a new compressed scene stream handed to the caller;
  // on failure false and the caller's stream as it was.
  bool SaveSceneStream(std::unique_ptr<TMemoryStream>& Stream, bool SaveTextures);
  bool LoadFromBlockStream(TStream* Stream, TIDs& OldIDs, TIDs& NewIDs, bool Interactive);
  bool SaveToBlockStream(bool SaveTextures, TStream* Stream, const TIDs& IDs, bool Interactive);
  // A block file: an older text block (".qvb" in any case) or a block
  // document; raises with a German message when it cannot be read.
  void LoadBlockFile(const std::string& FileName, TIDs& OldIDs, TIDs& NewIDs, bool Interactive);

  // The planner's shortcuts (the keys of its action table) on, or all off
  // while the host's configurator dialog is open.
  void SetShortCuts(bool On);
  // A 0.1 m square in the floor plane as a placeholder graphic; its id.
  int AddPlane();
  // Copies of the placed containers 0.3 m aside, each with a fresh id (0
  // for a missing id, a group or an object that is no placed container).
  // Inside the caller's open undo step each copy can be undone. With
  // Group the copies become one group, selected and being placed (the
  // answer still names the copies).
  TIDs CopyObjects(const TIDs& IDs, bool Group);

  // The plan or the 3D world rendered into the picture at its size (the
  // previews of the host's documents); the page shown before stays. A
  // picture that cannot be rendered keeps what it had.
  void GetBitmap2D(QImage& Bitmap);
  void GetBitmap3D(QImage& Bitmap);
  // One graphic alone in the 3D world, the others and the building hidden
  // for the time of the render, seen along the 3D camera's line of sight
  // from where it fills the picture; false for an unknown id.
  bool GetObjectBitmap(int ID, QImage& Bitmap);

  // A configured article's graphic from the configurator's data (Kind: the
  // article's index in the control, 0). ReplaceID 0 adds a new graphic,
  // hung at the mouse when Interactive; the id of a placed graphic rebuilds
  // that one in place, keeping its id, place, 2D colour, pattern and
  // texture. Inside the caller's open undo step the planner records its
  // own item (1 new, 2 rebuilt). The graphic's id; 0 when nothing was built.
  // Data the planner cannot read raise and leave the plan as it was.
  int InsertFOSArticle(int Kind, IArtivonX& Control, bool Interactive, const TArtivonBytes& LayerData,
                       const TArtivonBytes& VersionList, const TArtivonBytes& BlockList, int ReplaceID);
  int InsertOCDArticle(int Kind, IArtivonX& Control, bool Interactive, const std::string& ODB2D,
                       const std::string& ODB3D, int ReplaceID);
  // The graphic or group alone in the modal "Artikelansicht": 1 "Ok",
  // 8 "Alle", 2 cancelled; 0 without showing anything when the ID is
  // neither.
  int ShowArticleView(int ID);
  // Runs the article view modally; tests answer it.
  std::function<int(QDialog&)> RunArticleView;

  bool DeleteObject(int ID);
  bool ObjectExists(int ID) const;
  bool SetObjectText(int ID, const std::string& Text);
  // 0 none, 1 position, 2 article number, 3 short text.
  int GetGraphicsTextIndex() const;
  void ClearUnusedBlocks();
  bool IsModified() const;
  const std::string& LastMessage() const { return message_; }

  // The configurator control draws its previews through the planner while
  // attached; the host attaches it around its configurator dialog.
  void AttachArtivon(IArtivonX& Control) { artivon_->Attach(Control); }
  void DetachArtivon(IArtivonX& Control) { artivon_->Detach(Control); }
  TArtivonClient& ArtivonClient() { return *artivon_; }

 private:
  TNachrichtenManager messages_;
  // Owned; the frame may free it first as its child.
  QPointer<TForm_Main> window_;
  std::string message_;
  std::unique_ptr<TArtivonClient> artivon_;
};

}  // namespace kelmoria

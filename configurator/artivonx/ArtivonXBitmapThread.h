#pragma once
// Loads the pictures of one level's nodes in the background: manufacturer
// logos and the catalogue pictures of folders and articles. Pictures reach
// the nodes and the image list on the main thread only, and only while
// the level they were loaded for still stands.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QByteArray>

#include "zqUtilsGraphics.h"

namespace kelmoria::configurator::artivonx {

class TCustomNode;

class TArtivonBitmapThread {
 public:
  // Starts at once over the children of ANode. AHandedOver is told on the
  // main thread of each node whose picture reached the image list, so that
  // views holding copies of the list's pictures can take the new one.
  TArtivonBitmapThread(TCustomNode* ANode, TImageList* AImageList,
                       std::function<void(TCustomNode*)> AHandedOver = {});
  // Stops and waits; hand-overs still queued are dropped.
  ~TArtivonBitmapThread();
  TArtivonBitmapThread(const TArtivonBitmapThread&) = delete;
  TArtivonBitmapThread& operator=(const TArtivonBitmapThread&) = delete;

  void Terminate() { fTerminated = true; }
  void WaitFor();
  bool Running() const { return fRunning; }

  // A node's picture as bitmap file bytes over its picture connection;
  // empty when it has none or it is no picture (said in the log).
  static QByteArray LoadPicture(TCustomNode* aNode);

 private:
  void Execute();

  TCustomNode* FNode;
  TImageList* FImageList;
  std::function<void(TCustomNode*)> FHandedOver;
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fRunning{true};
  // alive while the level stands; a queued hand-over checks it first
  std::shared_ptr<int> fAlive = std::make_shared<int>(0);
  std::thread fThread;
};

// Puts a loaded picture on its node and in the list (main thread).
void HandOverPicture(TCustomNode* aNode, TImageList* aImageList, const QByteArray& aBmp);

}  // namespace kelmoria::configurator::artivonx

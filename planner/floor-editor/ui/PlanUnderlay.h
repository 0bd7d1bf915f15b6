#pragma once
// What lies under the floor in the plan (the paper plane and the grid)
// changes only with the view, but its thousand grid lines cost more than
// the floor itself on a software renderer. Its picture is kept in a texture
// and drawn from there until the view or one of the objects changes.

#include <QObject>
#include <vector>

namespace kelmoria::gl {
class TGLBaseSceneObject;
class TGLRenderContext;
}  // namespace kelmoria::gl

namespace kelmoria {

class TPlanUnderlay {
 public:
  ~TPlanUnderlay();
  // Draws the visible ones of Objects at their own transforms. Cacheable
  // says nothing else was drawn into the picture before them this frame;
  // Key holds whatever of the objects changes their picture. The first
  // object (the plane under all) also gives the depth of a kept picture.
  void Draw(gl::TGLRenderContext& Context, const std::vector<gl::TGLBaseSceneObject*>& Objects, bool Cacheable,
            const std::vector<float>& Key);
  // Whether the last Draw came from the kept picture.
  bool LastFromCache() const { return fromCache_; }

 private:
  // One kept picture per context (the window's and an off-screen one).
  struct TKept {
    const void* Context = nullptr;
    unsigned Texture = 0;
    // Reads the texture for the copy into the frame.
    unsigned Framebuffer = 0;
    int Width = 0, Height = 0;
    bool Valid = false;
    std::vector<float> Key;
  };
  std::vector<TKept> kept_;
  bool fromCache_ = false;
  // Receives the contexts' end; its connections end with it.
  QObject guard_;
};

}  // namespace kelmoria

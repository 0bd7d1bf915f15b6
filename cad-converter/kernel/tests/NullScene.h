/*
 * Implements IScene without a window, so that code which draws can run on its own. The drawing
 * calls drop their arguments and come down to the virtual Drawn(), so a derived scene can count
 * them by overriding that one method. The setup, mouse and block calls do nothing, and the queries
 * give back a false or empty value. Nothing is kept between calls, so they may come in any order.
 */
#pragma once
// A scene with no window behind it, for tests, the benchmark and the fuzzer.
// Every drawing call ends in Drawn(); a scene that wants the arguments
// overrides the drawing call itself.

#include <string>

#include "SceneInterface.h"

namespace kelmoria::cadkern::testing {

class TNullScene : public IScene {
 public:
  virtual void Drawn() {}

  HRESULT QueryInterface(const TGUID&, void** o) override {
    if (o) *o = nullptr;
    return E_NOINTERFACE;
  }
  // No references are counted: Release never deletes the scene, so whoever creates it also ends
  // it, and it may live on the stack.
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  bool IsActiveControl() override { return false; }
  void Init(void*, bool) override {}
  void SetCamera() override {}
  void StartUpdate(const TLayerArray&) override {}
  void EndUpdate() override {}
  void AddLine(float, float, float, float, float, float, const TMatrix4f&, const std::string&) override { Drawn(); }
  void AddCircle(const TMatrix4f&, const std::string&) override { Drawn(); }
  void AddEllipse(float, float, const TMatrix4f&, const std::string&) override { Drawn(); }
  void AddArc(float, float, const TMatrix4f&, const std::string&) override { Drawn(); }
  void AddPoint(float, float, float, const TMatrix4f&, const std::string&) override { Drawn(); }
  void AddText(const std::string&, float, float, float, const TMatrix4f&, const std::string&) override { Drawn(); }
  void AddFace(const TqvoPoint&, const TqvoPoint&, const TqvoPoint&, const TqvoPoint&, const TMatrix4f&,
               const std::string&) override {
    Drawn();
  }
  // A whole mesh is one Drawn(), however many faces it has.
  void AddFaces(const TPolyFaceCoordinates&, const TPolyFaceData&, const TMatrix4f&, const std::string&) override {
    Drawn();
  }
  void DoOnMouseDown(void*, int, unsigned, int, int) override {}
  void DoOnMouseMove(void*, unsigned, int, int) override {}
  void DoOnMouseWheel(void*, unsigned, int, TScenePoint, bool&) override {}
  void SaveToqvoBlock(const std::string&) override {}
  std::string GetBlockString() override { return {}; }
  void SetLayerVisibility(const TLayerArray&, bool, bool, bool) override {}
  TqvoPoint GetMaxAusdehnung() override { return {}; }
  void SetSceneScale(float) override {}
};

}  // namespace kelmoria::cadkern::testing

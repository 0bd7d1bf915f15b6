#pragma once
// Sales block files (".qvvsb") for the modeller's tests, written as the
// sales side writes them: a bzip2 stream of an XML document whose
// BLOCKDATA holds the Base64 form of a block stream.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "BZip2Streams.h"
#include "SceneDocuments.h"
#include "SingleViewModel.h"
#include "UnitBase64.h"

namespace kelmoria {

inline std::string Pack(const std::string& Plain) {
  TMemoryStream in(Plain), out;
  BZCompressStream(&in, &out);
  return out.DataString();
}

// The graphics IDs of Scene as a sales block file.
inline void WriteSalesBlock(const std::string& Path, TGLSceneManager& Scene, const std::vector<int>& IDs) {
  TMemoryStream block;
  SaveToBlockStream(Scene, false, &block, IDs, false);
  pugi::xml_document outer;
  auto root = outer.append_child("sales_qvo");
  root.append_child("VERSION").text().set("1");
  root.append_child("T_BLOCK").append_child("BLOCKDATA").text().set(Base64Encode(block.DataString()).c_str());
  std::ostringstream text;
  outer.save(text);
  std::ofstream(Path, std::ios::binary) << Pack(text.str());
}

// A sales block of one graphic from another planning, turned by 90° and
// scaled by 2, with a box (3D) and a rectangle (2D); the graphic's
// direction in the block.
inline gl::TAffineVector WriteTwoPartSalesBlock(const std::string& Path) {
  TGLSceneManager other{false, nullptr, nullptr};
  gl::TGLDummyCube root;
  TMyGLGraphic* source = nullptr;
  {
    TSingleViewModel build(other, root);
    build.Open(other.Sceneqvo->Remove(other.Sceneqvo->AddGraphic(nullptr)));
    build.AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
    build.AddPrimitive("Plane", {0, 0, 0}, {2, 1, 0});
    source = static_cast<TMyGLGraphic*>(other.Sceneqvo->AddChild(build.Close()));
  }
  source->SetPosition(5, 5, 0);
  source->Turn(90);
  source->SetScale({2, 2, 2});
  WriteSalesBlock(Path, other, {source->ID()});
  return source->Direction();
}

}  // namespace kelmoria

#pragma once
// A wall-element template as a library file holds it: a box frame with
// its contour on the box corners, a unit cut body and sashes, modelled
// with x along the width, y across the wall and z up.

#include <memory>

#include "GLWallElement.h"

namespace kelmoria::testing_support {

// Box from -0.5..0.5 (x), -t/2..t/2 (y), -0.5..0.5 (z), times (w, 1, h).
inline void AddBoxMesh(gl::TGLFreeForm& ff, float w, float t, float h) {
  auto* mo = ff.AddMeshObject();
  for (int k = 0; k < 8; ++k)
    mo->Vertices.push_back({(k & 1 ? 0.5f : -0.5f) * w, (k & 2 ? 0.5f : -0.5f) * t, (k & 4 ? 0.5f : -0.5f) * h});
  mo->AddFaceGroup()->VertexIndices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
}

// Rows of a matrix taking the modelled axes (x, y across, z up) into the
// element's (x, y up, z across).
inline gl::TMatrix ModelToElement() { return {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}; }

inline void AddPart(TGLMaterialProxyObject& p, float w, float t, float h) {
  auto* ff = p.AddNewChild<gl::TGLFreeForm>();
  AddBoxMesh(*ff, w, t, h);
  auto* l = p.AddNewChild<TGLLinesEx>();
  const auto& v = ff->MeshObjects.front()->Vertices;
  for (int a : {0, 1, 0, 2, 0, 4, 7, 6}) l->AddNode(v[static_cast<std::size_t>(a)]);
  l->AddNode(9, 9, 9);  // on no vertex
  l->AddNode(8, 8, 8);
  p.SetLocalMatrix(ModelToElement());
}

inline std::unique_ptr<TGLWallElement> MakeTemplate(int Mode = weWindow, int Sashes = 1, float Width = 1, float Height = 1.2f) {
  auto e = std::make_unique<TGLWallElement>(nullptr);
  e->Name = "Fenster1";
  e->Mode = Mode;
  e->Width = Width;
  e->Height = Height;
  e->Description = "Fenster einflügelig";
  e->FileName = "fenster1.qvvw";
  AddPart(*e->Rahmen, Width, 0.24f, Height);
  AddPart(*e->Schwelle, Width, 0.24f, 0.02f);
  AddBoxMesh(*e->SchnittObjekt, 1, 1, 1);
  e->SchnittObjekt->SetLocalMatrix(ModelToElement());
  for (int i = 0; i < Sashes; ++i) {
    auto* f = e->Fluegel->AddNewChild<TGLWE_Fluegel>();
    f->Name = "Fluegel" + std::to_string(i);
    AddPart(*f->Fenster, Width / 2, 0.08f, Height);
    AddPart(*f->Scheibe, Width / 2 - 0.1f, 0.02f, Height - 0.1f);
    AddPart(*f->Griff, 0.02f, 0.05f, 0.15f);
  }
  return e;
}

}  // namespace kelmoria::testing_support

/*
 * Builds older files from the inside out: each helper returns a list of lines, and the larger
 * pieces wrap the smaller ones between their opening and closing marks. Faces go into pool blocks
 * and these into the pool, inserts go into objects, and Append joins the parts behind a signature
 * line. Container then turns the finished list into the bytes that a loader reads. The helpers
 * hold no state and check nothing, so a test can pass wrong counts, unknown names or repeated keys
 * and gets them written as given.
 */
#pragma once
// Older text files made by the tests from the line grammar: the container,
// pool blocks with polyfaces, placed objects with block inserts, labels.

#include <array>
#include <string>
#include <vector>

#include "BZip2Streams.h"
#include "Streams.h"

namespace kelmoria::legacytest {

using TLines = std::vector<std::string>;

// The first header byte is the length of the signature, which must therefore stay within 255
// characters. The rest up to byte 256 is filled with zeros.
inline std::string Container(const TLines& Lines, const std::string& Signature = "Kelmoria d") {
  std::string text;
  for (const auto& l : Lines) text += l + "\r\n";
  std::string header(256, '\0');
  header[0] = static_cast<char>(Signature.size());
  header.replace(1, Signature.size(), Signature);
  TMemoryStream source(text), packed;
  BZCompressStream(&source, &packed);
  return header + packed.DataString();
}

// To and From must be different lists, since a vector cannot insert a range of its own elements.
inline void Append(TLines& To, const TLines& From) { To.insert(To.end(), From.begin(), From.end()); }

// Points in file millimetres (z up); faces as their index lines.
inline TLines PolyFace(const std::vector<std::array<int, 3>>& Points, const TLines& Faces, int PointCount = -1, int FaceCount = -1) {
  // A negative count stands for the true number; any other value, 0 included, is written as it is
  // to make a file that contradicts itself.
  TLines l = {"polyface data_begin", "face_punkt_zahl=" + std::to_string(PointCount < 0 ? Points.size() : PointCount),
              "face_normal_zahl=0", "face_index_zahl=" + std::to_string(FaceCount < 0 ? Faces.size() : FaceCount),
              "face_punkte data_begin"};
  for (std::size_t i = 0; i < Points.size(); ++i)
    l.push_back(std::to_string(i) + "=" + std::to_string(Points[i][0]) + " " + std::to_string(Points[i][1]) + " " +
                std::to_string(Points[i][2]));
  l.push_back("face_punkte data_end");
  l.push_back("face_indices data_begin");
  Append(l, Faces);
  l.push_back("face_indices data_end");
  l.push_back("polyface data_end");
  return l;
}

// The default version matches the one that Insert asks for.
inline TLines PoolBlock(const std::string& Name, const TLines& Body, const std::string& Version = "1") {
  TLines l = {"Pool_block data_begin", "geometry.blockname=" + Name, "geometry.blockversion=" + Version, "geometry.isfrom=0"};
  Append(l, Body);
  l.push_back("Pool_block data_end");
  return l;
}

inline TLines Pool(const std::vector<TLines>& Blocks) {
  TLines l = {"Pool_blocks data_begin"};
  for (const auto& b : Blocks) Append(l, b);
  l.push_back("Pool_blocks data_end");
  return l;
}

// A unit square of 1 m in the plan (file x-y), with all four edges.
inline TLines SquareFace(int X = 0) {
  // X shifts the square along the file's x: with 1000 it reaches from 1000 to 2000.
  return PolyFace({{X, 0, 0}, {X + 1000, 0, 0}, {X + 1000, 1000, 0}, {X, 1000, 0}}, {"4 0 1 2 3 0 1 0"});
}

inline TLines Insert(const std::string& Block, const TLines& Extra = {}) {
  TLines l = {"3bb_block data_begin", "33d_blck_name=" + Block, "33d_blck_vers=1", "qvo_rotat=0 0 0", "qvo_transl=0 0 0",
              "qvo_scalf=1 1 1"};
  // Extra lines come after the defaults, so a key given again stands twice and the tests rely on
  // the later one.
  Append(l, Extra);
  l.push_back("3bb_block data_end");
  return l;
}

inline TLines Object(const std::string& Kind, int ID, const std::vector<TLines>& Inserts3D, const std::vector<TLines>& Inserts2D,
                     const TLines& Extra = {}) {
  TLines l = {"begin " + Kind, "qvo_objekt-id=" + std::to_string(ID), "qvo_ebene=1", "qvo_rotat=0 0 0",
              "qvo_transl=1000 2000 0", "qvo_scalf=1 1 1", "3pl_color2D=255", "3pl_pen_width=25", "3pl_br_style=0"};
  Append(l, Extra);
  // An empty list leaves out the whole section, marks included, instead of writing an empty one.
  if (!Inserts3D.empty()) {
    l.push_back("3bb_blocks_3d data_begin");
    for (const auto& i : Inserts3D) Append(l, i);
    l.push_back("3bb_blocks_3d data_end");
  }
  if (!Inserts2D.empty()) {
    l.push_back("3bb_blocks_2d data_begin");
    for (const auto& i : Inserts2D) Append(l, i);
    l.push_back("3bb_blocks_2d data_end");
  }
  l.push_back("end " + Kind);
  return l;
}

inline TLines Label(const TLines& Keys) {
  // No defaults are added here, so a key that the test leaves out is really missing from the file.
  TLines l = {"begin 2d_text"};
  Append(l, Keys);
  l.push_back("end 2d_text");
  return l;
}

}  // namespace kelmoria::legacytest

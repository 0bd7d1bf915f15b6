/*
 * Writes the mesh of a block as one compact JSON object. WriteBlockJSON picks the mesh, BuildAreas
 * groups its triangles by shared edges and sets the closed flags, and the Format functions turn
 * numbers, vectors and areas into text that is finally joined. The list formatters return their
 * elements without the outer brackets, which the caller adds. Triangles are known by number
 * throughout: triangle t owns entries 3t to 3t+2 of the index lists.
 */
#include "JsonLoadSave.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelmoria {

std::string FormatFloatJSON(double Value) {
  if (!std::isfinite(Value)) return "0";  // JSON has no NaN; our readers never make one
  if (Value == 0) return "0";
  char buf[64];
  // Seven significant digits first; the exponent of the rounded value
  // decides the notation.
  auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 6);
  const std::string sci(buf, r.ptr);
  const auto e = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + e + 1);
  // Testing the rounded exponent matters at the border: 9999999.6 rounds to 1.000000e+07 and comes
  // out as 1E+07, not as eight fixed digits.
  if (exponent < -5 || exponent > 6) {
    std::string mantissa = sci.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + ex;
  }
  double rounded = 0;
  std::from_chars(sci.data(), sci.data() + sci.size(), rounded);
  // The already rounded value is printed, with just enough decimals for seven significant digits:
  // 123.456789 has exponent 2, so four decimals give 123.4568.
  r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 6 - exponent);
  std::string fixed(buf, r.ptr);
  // At exponent 6 there are no decimals and no point; without this test 1000000 would lose its
  // zeros.
  if (fixed.find('.') != std::string::npos) {
    while (fixed.back() == '0') fixed.pop_back();
    if (fixed.back() == '.') fixed.pop_back();
  }
  return fixed;
}

std::string QuoteJSON(const std::string& Text) {
  std::string q = "\"";
  for (const char c : Text) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      default:
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, out of this branch where char is
        // signed; they are copied unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned char>(c));
          q += u;
        } else {
          q += c;
        }
    }
  }
  return q + "\"";
}

void FormatVectorJSON(const gl::TAffineVector& Vector, std::string& Text) {
  Text = "[" + FormatFloatJSON(Vector[0]) + "," + FormatFloatJSON(Vector[1]) + "," + FormatFloatJSON(Vector[2]) + "]";
}

void FormatVectorListJSON(const std::vector<gl::TAffineVector>& List, std::string& Text) {
  Text.clear();
  std::string v;
  for (std::size_t i = 0; i < List.size(); ++i) {
    FormatVectorJSON(List[i], v);
    if (i) Text += ",";
    Text += v;
  }
}

namespace {
// An index list that is too short reads as 0, so a mesh with fewer texture indices than vertex
// indices can still be written.
int At(const std::vector<int>& List, std::size_t i) { return i < List.size() ? List[i] : 0; }
}  // namespace

// F and TI run in parallel: the same position in both describes the same triangle, once by
// vertices and once by texture coordinates. Triangle 2 reads entries 6, 7 and 8 of either list.
void FormatAreasJSON(const TAreaArray& Areas, const std::vector<int>& VertexIndices,
                     const std::vector<int>& TexCoordIndices, std::string& Text) {
  Text.clear();
  for (std::size_t a = 0; a < Areas.size(); ++a) {
    std::string f, ti;
    for (std::size_t k = 0; k < Areas[a].Triangles.size(); ++k) {
      const auto t = static_cast<std::size_t>(Areas[a].Triangles[k]) * 3;
      if (k) f += ",", ti += ",";
      f += "[" + std::to_string(At(VertexIndices, t)) + "," + std::to_string(At(VertexIndices, t + 1)) + "," +
           std::to_string(At(VertexIndices, t + 2)) + "]";
      ti += "[" + std::to_string(At(TexCoordIndices, t)) + "," + std::to_string(At(TexCoordIndices, t + 1)) + "," +
            std::to_string(At(TexCoordIndices, t + 2)) + "]";
    }
    if (a) Text += ",";
    Text += std::string("{\"C\":") + (Areas[a].Closed ? "true" : "false") + ",\"F\":[" + f + "],\"TI\":[" + ti + "]}";
  }
}

// Counts the corners of A that also occur in B; the break keeps one corner from counting twice. A
// and B must be valid triangle numbers, as the indices are not checked.
bool TrianglesShareEdge(const std::vector<int>& VertexIndices, int A, int B) {
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    const int v = VertexIndices[3 * A + i];
    for (int j = 0; j < 3; ++j)
      if (VertexIndices[3 * B + j] == v) {
        if (++count >= 2) return true;
        break;
      }
  }
  return false;
}

// For each edge, only later triangles of the area are searched. That suffices: an edge used by
// three triangles is found at the first of them, with two more behind it. An edge with no partner
// does not clear the flag, so a single triangle stays closed.
void SetAreaClosedFlag(const std::vector<int>& VertexIndices, TArea& Area) {
  const auto& tris = Area.Triangles;
  for (std::size_t i = 0; i < tris.size(); ++i)
    for (int j = 0; j < 3; ++j) {
      const int a = VertexIndices[3 * tris[i] + j], b = VertexIndices[3 * tris[i] + (j + 1) % 3];
      int sharing = 0;
      for (std::size_t k = i + 1; k < tris.size(); ++k) {
        int matches = 0;
        for (int m = 0; m < 3; ++m) {
          const int v = VertexIndices[3 * tris[k] + m];
          matches += (v == a) + (v == b);
        }
        if (matches >= 2 && ++sharing >= 2) {
          Area.Closed = false;
          return;
        }
      }
    }
  Area.Closed = true;
}

// Flood fill over shared edges. New areas are appended to Areas, and one or two leftover indices
// after the last full triangle are ignored.
void BuildAreas(const std::vector<int>& VertexIndices, TAreaArray& Areas) {
  const int t = static_cast<int>(VertexIndices.size() / 3);
  if (t == 0) return;
  std::vector<char> reached(t, 0), expanded(t, 0);
  // Adds to the last area, so an area must be finished before the next seed opens another.
  const auto expand = [&](int a) {
    for (int i = 0; i < t; ++i)
      if (i != a && !reached[i] && TrianglesShareEdge(VertexIndices, a, i)) {
        Areas.back().Triangles.push_back(i);
        reached[i] = 1;
      }
    expanded[a] = 1;
  };
  int seed = 0;
  while (seed >= 0) {
    reached[seed] = 1;
    Areas.push_back({{seed}, true});
    expand(seed);
    for (bool again = true; again;) {
      again = false;
      for (int i = 0; i < t; ++i)
        if (reached[i] && !expanded[i]) expand(i), again = true;
    }
    seed = -1;
    for (int i = 0; i < t && seed < 0; ++i)
      if (!reached[i] && !expanded[i]) seed = i;
  }
  // The flags can only be set now, since they depend on the complete triangle list of an area.
  for (auto& a : Areas) SetAreaClosedFlag(VertexIndices, a);
}

void WriteBlockJSON(const TGLBlock& Block, std::string& Text) {
  Text.clear();
  for (int i = 0; i < Block.Count(); ++i) {
    const auto* ff = dynamic_cast<const gl::TGLFreeForm*>(Block.Children(i));
    if (!ff) continue;
    // Static empty lists let the references below bind without a copy when the mesh object or its
    // face group is absent; the record then has empty lists instead of failing.
    static const std::vector<int> none;
    static const std::vector<gl::TAffineVector> noVectors;
    // Only the first mesh object and its first face group enter the record.
    const gl::TMeshObject* mo = ff->MeshObjects.empty() ? nullptr : ff->MeshObjects.front().get();
    const gl::TFGVertexNormalTexIndexList* fg = mo && !mo->FaceGroups.empty() ? mo->FaceGroups.front().get() : nullptr;
    const auto& vi = fg ? fg->VertexIndices : none;
    const auto& ti = fg ? fg->TexCoordIndices : none;
    TAreaArray areas;
    BuildAreas(vi, areas);
    std::string a, p, r, v, tc;
    FormatAreasJSON(areas, vi, ti, a);
    FormatVectorJSON(ff->Position(), p);
    FormatVectorJSON(ff->Rotation(), r);
    FormatVectorListJSON(mo ? mo->Vertices : noVectors, v);
    FormatVectorListJSON(mo ? mo->TexCoords : noVectors, tc);
    Text = "{\"N\":" + QuoteJSON(Block.Nameqvo) + ",\"P\":" + p + ",\"R\":" + r + ",\"V\":[" + v + "],\"T\":[" + tc +
           "],\"A\":[" + a + "]}";
    return;
  }
}

}  // namespace kelmoria

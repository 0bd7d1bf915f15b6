// The vector readers on the vectors of a scene file and on written random
// ones, against the same texts cut into pieces at every blank and ";" and
// read by from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XMLValueEncodings.h"

namespace {

using kelmoria::TXMLVector3;
using kelmoria::TXMLVector4;

// Vector texts one after the other, each ended by a NUL as the XML reader
// leaves it.
struct TTexts {
  std::string buffer;
  std::vector<std::size_t> starts3, starts4;
  void Add(std::vector<std::size_t>& starts, const std::string& text) {
    starts.push_back(buffer.size());
    buffer += text;
    buffer += '\0';
  }
};

// Argument 0: the texts of 10 000 placed graphics as a scene file holds
// them, each graphic's transform and colour and those of its two parts.
// Argument 1: as many written vectors of random floats from 1E-9 to 1E9.
const TTexts& Texts(std::int64_t which) {
  static const TTexts scene = [] {
    TTexts t;
    const auto add = [&t](std::vector<std::size_t>& starts, const std::string& text) { t.Add(starts, text); };
    for (int i = 0; i < 10000; ++i) {
      const float turn = static_cast<float>(i % 4) * 90;
      const float angle = turn * 3.14159265f / 180;
      const TXMLVector3 transform[] = {
          {static_cast<float>(i % 100) * 0.8f, static_cast<float>(i / 100) * 1.6f, 0},
          {0, turn, 0},
          {0, 1, 0},
          {std::sin(angle), 0, std::cos(angle)},
          {1, 1, 1}};
      for (int part = 0; part < 3; ++part) {
        add(t.starts4, kelmoria::Vector4ToXMLStr({0.82f, 0.97f, 0.99f, 1}));
        for (const auto& v : transform) add(t.starts3, kelmoria::Vector3ToXMLStr(v));
      }
    }
    return t;
  }();
  static const TTexts written = [] {
    TTexts t;
    std::uint32_t seed = 7;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return std::pow(10.0f, static_cast<float>(seed >> 8) / (1 << 24) * 18 - 9) * (seed & 1 ? -1 : 1);
    };
    for (std::size_t i = 0; i < scene.starts3.size(); ++i) t.Add(t.starts3, kelmoria::Vector3ToXMLStr({next(), next(), next()}));
    for (std::size_t i = 0; i < scene.starts4.size(); ++i)
      t.Add(t.starts4, kelmoria::Vector4ToXMLStr({next(), next(), next(), next()}));
    return t;
  }();
  return which ? written : scene;
}

// Every text of Texts(argument) read by Read into a vector of its size.
template <class TRead>
void ReadAll(benchmark::State& state, TRead Read) {
  const auto& t = Texts(state.range(0));
  TXMLVector3 v3;
  TXMLVector4 v4;
  for (auto _ : state) {
    for (std::size_t s : t.starts3) {
      Read(t.buffer.c_str() + s, v3);
      benchmark::DoNotOptimize(v3);
    }
    for (std::size_t s : t.starts4) {
      Read(t.buffer.c_str() + s, v4);
      benchmark::DoNotOptimize(v4);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.starts3.size() + t.starts4.size()));
}

template <class TText>
void Read(TText text, TXMLVector3& v) {
  kelmoria::XMLStrToVector3(text, v);
}
template <class TText>
void Read(TText text, TXMLVector4& v) {
  kelmoria::XMLStrToVector4(text, v);
}

void BM_ReadVectors(benchmark::State& state) {
  ReadAll(state, [](const char* text, auto& v) { Read(text, v); });
}

void BM_ReadVectorsFromViews(benchmark::State& state) {
  ReadAll(state, [](const char* text, auto& v) { Read(std::string_view(text), v); });
}

// The peer: every piece cut out and given to from_chars.
template <std::size_t N>
void ByPieces(const char* text, std::array<float, N>& v) {
  v.fill(0);
  const char* p = text;
  for (std::size_t k = 0; k < N && *p; ++k) {
    const char* start = p;
    while (*p && *p != ' ' && *p != ';') ++p;
    float f = 0;
    if (std::from_chars(start, p, f).ec == std::errc()) v[k] = f;
    if (*p) ++p;
  }
}

void BM_FromCharsVectors(benchmark::State& state) {
  ReadAll(state, [](const char* text, auto& v) { ByPieces(text, v); });
}

BENCHMARK(BM_ReadVectors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadVectorsFromViews)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromCharsVectors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

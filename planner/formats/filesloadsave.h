#pragma once
// The older compressed text files (.qvo scenes, .qvb blocks, Default.qvx):
// a 256-byte header with a length-prefixed signature and a bzip2 stream of
// cp1252 text. Here are the loader and the line grammar every reader of
// the format shares: block extraction, value parsers, word and name
// helpers and the placement record. Lines come back as UTF-8.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PlannerFormatsSlots.h"
#include "Streams.h"

namespace kelmoria {

using TLegacyLines = std::vector<std::string>;


// False after the message was shown (file unreadable, wrong signature).
// A body shorter than the header raises EStreamError, damaged bzip2 data
// EBZip2Error.
bool LoadCompressedTextFile(TLegacyLines& Lines, const std::string& FileName);
// The header is read from byte 0 whatever the stream's position.
bool LoadCompressedTextStream(TStream& Stream, TLegacyLines& Lines);
// Splits at CR LF, lone CR and lone LF; the text ends at its first NUL.
void SplitLegacyText(std::string_view Text, TLegacyLines& Lines);

// Block forms: "begin N" .. "end N", "N data_begin" .. "N data_end" and
// "data_begin N" .. "data_end N", compared whole-line in ASCII lower case.
// On success the index stands on the end line.
bool ExtractBeginEndBlock(const TLegacyLines& Source, TLegacyLines& Dest, std::string_view Name, int& Index);
bool ExtractNamedDataBlock(const TLegacyLines& Source, TLegacyLines& Dest, std::string_view Name, int& Index);
bool ExtractDataBlock(const TLegacyLines& Source, TLegacyLines& Dest, std::string_view Name, int& Index);

// True when the line begins with the key, compared in ASCII lower case.
bool LegacyKeyIs(std::string_view Line, std::string_view Key);
std::string LegacyLower(std::string_view Text);

int StrToIntNaN(std::string_view Text);
// "." wins over ","; NAN, INF, empty and unreadable text give 0; single
// precision.
float StrToFloatNaN(std::string_view Text);
// The same rules in double precision; false (Value 0) for NAN, INF, empty
// and unreadable text.
bool LegacyDoubleValue(std::string_view Text, double& Value);

bool GetValueString(std::string_view Line, std::string& Value);
bool GetValueShortString(std::string_view Line, std::string& Value, int MaxLength);
bool ReadLegacyIntValue(std::string_view Line, int& Value);
bool GetValueFloat(std::string_view Line, double& Value);
bool GetValueBoolean(std::string_view Line, bool& Value);
bool GetValueVector(std::string_view Line, std::array<float, 3>& V);
bool GetIndexedVector(std::string_view Line, std::array<float, 3>& V, int& Index);
bool GetValueIntWords(std::string_view Line, std::string& Word1, std::string& Word2, int& Value);
bool GetValueIntBool(std::string_view Line, int& Value, std::string& Rest, bool& Flag);
// Base64 behind the first "=" into the stream at its position; the stream
// is then rewound.
bool GetValueStream(std::string_view Line, TStream& Stream);

// The n-th blank-separated word (words end at blank, CR, LF or NUL).
std::string ExtractWord(std::string_view Text, int N);
// "BLOCK" and the name with every character but 0-9, A-Z, a-z and "_"
// replaced by one "_".
std::string LegacyBlockName(std::string_view Name);
int LegacyPatternIndex(int BrushStyle);

// Scale, position, rotation (radians) and two further vectors.
struct LegacyPlacement {
  std::array<float, 3> Scale{0, 0, 0};
  std::array<float, 3> Position{0, 0, 0};
  std::array<float, 3> Rotation{0, 0, 0};
  std::array<float, 3> Fourth{0, 0, 0};
  std::array<float, 3> Fifth{0, 0, 0};
};
void ClearPlacement(LegacyPlacement& P);
// Millimetres with z up to metres with y up.
void ConvertPlacementMMToGL(LegacyPlacement& P);

}  // namespace kelmoria

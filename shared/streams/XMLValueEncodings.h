#pragma once
// Text forms of values inside the planner's XML documents: numbers in
// general format with 7 significant digits and "." whatever the locale,
// vectors "x y z;", integer lists "1 2 3;", point lists "\"x y z;\";...",
// embedded data as base64. Readers of vectors never fail (what does not
// parse reads 0); the strict parsers throw EConvertError.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DelphiTypes.h"
#include "Streams.h"

namespace kelmoria {

using TXMLVector3 = std::array<float, 3>;
using TXMLVector4 = std::array<float, 4>;

std::string FloatToXMLStr(double Value);
// The same general format, fixed as long as the first significant digit's
// power of ten is at least LowestFixedExponent (FloatToXMLStr: -4).
std::string FloatToGeneralStr(double Value, int LowestFixedExponent);
std::string Vector3ToXMLStr(const TXMLVector3& V);
std::string Vector4ToXMLStr(const TXMLVector4& V);
// The same texts written into a buffer of XMLVectorTextCapacity
// characters; the result is the length.
inline constexpr std::size_t XMLFloatTextCapacity = 24;
inline constexpr std::size_t XMLVectorTextCapacity = 4 * (XMLFloatTextCapacity + 1) + 1;
std::size_t Vector3ToXMLChars(const TXMLVector3& V, char* Out);
std::size_t Vector4ToXMLChars(const TXMLVector4& V, char* Out);
std::string IntListToXMLStr(const std::vector<int>* List);
inline std::string IntListToXMLStr(const std::vector<int>& List) { return IntListToXMLStr(&List); }
std::string VectorListToXMLStr(const std::vector<TXMLVector3>& List);
// Base64 of the bytes from the stream's position to its end.
std::string StreamToXMLStr(TMemoryStream& Stream);

// One component as the vector readers take it: 0 when it does not parse.
float XMLStrToFloatOrZero(std::string_view Text);
// Components not reached before the end of the text read 0.
void XMLStrToVector3(std::string_view Text, TXMLVector3& V);
void XMLStrToVector4(std::string_view Text, TXMLVector4& V);
// The same up to the text's terminating NUL, without taking its length.
void XMLStrToVector3(const char* Text, TXMLVector3& V);
void XMLStrToVector4(const char* Text, TXMLVector4& V);
void XMLStrToIntList(std::string_view Text, std::vector<int>& List);
void XMLStrToVectorList(std::string_view Text, std::vector<TXMLVector3>& List);
// A new stream at position 0; characters outside the alphabet add nothing.
std::unique_ptr<TMemoryStream> XMLStrToStream(std::string_view Text);

// Strict parsers (number texts as written above, "." only).
int XMLStrToInt(std::string_view Text);
double XMLStrToFloat(std::string_view Text);


}  // namespace kelmoria

#pragma once
// Points, vectors and 4x4 matrices of the DXF model, and its number texts.
// Matrices follow the row-vector convention: a point p is transformed as
// p*M, the translation is the fourth row, and A*B applies A first.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelmoria {

struct Point3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct Matrix {
  double m[4][4];
};

// An absent matrix (nullptr) means the identity.
using pMatrix = std::unique_ptr<Matrix>;

Point3D MakePoint3D(double x, double y, double z);
bool SamePoint3D(const Point3D& a, const Point3D& b);
Point3D SubtractPoint3D(const Point3D& a, const Point3D& b);
Point3D AddPoint3D(const Point3D& a, const Point3D& b);
// The zero vector (and one too large to measure) is handed back unchanged.
Point3D NormalizePoint3D(const Point3D& v);
double Distance2D(const Point3D& a, const Point3D& b);
double DistanceSquared2D(const Point3D& a, const Point3D& b);
Point3D CrossProduct3D(const Point3D& a, const Point3D& b);

Matrix IdentityMatrix();
Matrix ZRotationMatrix(double c, double s);
Matrix ScaleMatrix(const Point3D& v);
Matrix TranslationMatrix(const Point3D& v);
Matrix AxesMatrix(const Point3D& a, const Point3D& b, const Point3D& c);
Matrix MultiplyMatrices(const Matrix& a, const Matrix& b);
// A*B; either alone when the other is absent; absent when both are. The
// result is a value of its own, so nested drawing can keep a parent's
// combination while a child combines its own.
std::optional<Matrix> CombineMatrices(const Matrix* a, const Matrix* b);
inline const Matrix* MatrixPtr(const std::optional<Matrix>& m) { return m ? &*m : nullptr; }
Point3D TransformPoint3D(const Matrix& m, const Point3D& p);
// p*M, or p itself for the absent matrix.
Point3D TransformPoint3D(const Matrix* m, const Point3D& p);
void MaxPoint3D(Point3D& a, const Point3D& b);
void MinPoint3D(Point3D& a, const Point3D& b);
double MinValue(double a, double b);
pMatrix NewMatrix();
void FreeMatrix(pMatrix& m);

// Fixed notation, rounded to 7 significant digits, exactly 4 decimals, "."
// as separator: 1234.56789 gives 1234.5680. Eight or more digits before
// the point give the exponent form "1.234568E+08".
std::string FloatToDXFText(double x);
// "(x, y, z)" with each number as FloatToDXFText.
std::string Point3DToText(const Point3D& p);

// Shortest text that keeps 15 significant digits, exponent form ("1E20",
// "1E-7") only below 0.00001 and from 1E15 up.
std::string FloatToGeneralText(double x);
// The runtime's default real text of 23 characters: sign or blank, one
// digit, point, 14 digits, "E", sign, 4 exponent digits.
std::string FloatToDefaultRealText(double x);

// How the texts of a DXF file are stored: drawings of 2007 and later hold
// UTF-8; older ones the code page of their header, of which cp1252 is
// read (the others as cp1252 too); a file that names neither is taken as
// UTF-8 where a text is valid UTF-8, else as cp1252.
enum class TDXFTextEncoding { Undeclared, Cp1252, Utf8 };
// A text of the file as UTF-8, its "\U+XXXX" escapes turned into the
// characters.
std::string DXFTextToUtf8(std::string_view raw, TDXFTextEncoding encoding);
// A UTF-8 text as cp1252 for the file; characters outside cp1252 as
// "\U+XXXX" (beyond U+FFFF as two of them, a surrogate pair). Bytes that
// are no UTF-8 are taken as cp1252 already and stay as they are.
std::string Utf8ToDXFText(std::string_view utf8);
// The code page name the writer declares in $DWGCODEPAGE.
inline constexpr std::string_view kDXFCodePage = "ANSI_1252";

}  // namespace kelmoria

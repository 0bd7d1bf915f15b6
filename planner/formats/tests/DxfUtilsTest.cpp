/*
 * Pins the helpers the DXF code builds on: number texts, point and matrix arithmetic, text
 * encodings, and the geometry and forwarding of the thinking box. Most tests are tables of input
 * and exact expected output, since a changed digit or byte would change written files. The locale
 * test and the facade test alter state shared by the whole process, so they put it back before
 * they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include "DXF_Utils.h"
#include "DlgThinkbox.h"

namespace kelmoria {
namespace {

// Values are rounded to seven significant digits first and then padded to four decimals:
// 1234.56789 becomes 1234.568 and is written 1234.5680. From eight digits before the point on, as
// in 12345678, the exponent form takes over. A negative value that rounds to zero loses its sign,
// so -0.00001 gives 0.0000.
TEST(DxfUtils, FixedNumberTexts) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {1234.56789, "1234.5680"},
      {0.123456789, "0.1235"},
      {12345.6789, "12345.6800"},
      {1.5, "1.5000"},
      {0, "0.0000"},
      {-0.0, "0.0000"},
      {-2.5, "-2.5000"},
      {-0.00001, "0.0000"},
      {0.00005, "0.0001"},
      {999.99996, "1000.0000"},
      {9999999, "9999999.0000"},
      {1234567.89, "1234568.0000"},
      {12345678, "1.234568E+07"},
      {-1e10, "-1.000000E+10"},
      {1e-20, "0.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToDXFText(c.value), c.text);
  }
}

// The general form keeps up to 15 digits plain, so 123456789012345 stays as it is while 1e15 turns
// into 1E15. The real form has a fixed width of 23: a sign or blank, one digit, the point, 14
// decimals, E, the exponent's sign and four exponent digits.
TEST(DxfUtils, GeneralAndDefaultRealTexts) {
  struct {
    double value;
    const char* general;
    const char* real;
  } cases[] = {
      {1e10, "10000000000", " 1.00000000000000E+0010"},
      {-1e10, "-10000000000", "-1.00000000000000E+0010"},
      {1e20, "1E20", " 1.00000000000000E+0020"},
      {1e-7, "1E-7", " 1.00000000000000E-0007"},
      {0.00001, "0.00001", " 1.00000000000000E-0005"},
      {1.5, "1.5", " 1.50000000000000E+0000"},
      {0, "0", " 0.00000000000000E+0000"},
      {123456789012345.0, "123456789012345", " 1.23456789012345E+0014"},
      {1e15, "1E15", " 1.00000000000000E+0015"},
      {0.1, "0.1", " 1.00000000000000E-0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.general);
    EXPECT_EQ(FloatToGeneralText(c.value), c.general);
    EXPECT_EQ(FloatToDefaultRealText(c.value), c.real);
    EXPECT_EQ(FloatToDefaultRealText(c.value).size(), 23u);
  }
}

TEST(DxfUtils, NumberTextsIgnoreTheLocale) {
  struct TCommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale object owns the new facet and deletes it. A locale built this way has no name, so
  // making it global leaves the C library's locale alone; setlocale below covers that one, and
  // returns null where the German locale is not installed.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
  const bool cGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const std::string point = Point3DToText({1, 2.5, -3});
  const std::string general = FloatToGeneralText(0.25);
  const std::string real = FloatToDefaultRealText(0.25);
  // Both locales go back before the first check, so a failing expectation cannot leave the comma
  // behind for later tests.
  std::locale::global(saved);
  if (cGerman) std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(point, "(1.0000, 2.5000, -3.0000)");
  EXPECT_EQ(general, "0.25");
  EXPECT_EQ(real, " 2.50000000000000E-0001");
}

TEST(DxfUtils, PointRoutines) {
  EXPECT_TRUE(SamePoint3D({0, 0, 0}, {0, 0, -0.0}));
  // The comparison has no tolerance: the very next double after 1 already counts as a different
  // point, while 0 and -0.0 are equal.
  EXPECT_FALSE(SamePoint3D({1, 0, 0}, {std::nextafter(1.0, 2.0), 0, 0}));
  const Point3D c = CrossProduct3D({1, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(SamePoint3D(c, {0, 0, 1}));
  // The z values 5 and -7 must not count: only 3 and 4 enter, giving 5 and, squared, 25.
  EXPECT_DOUBLE_EQ(Distance2D({0, 0, 5}, {3, 4, -7}), 5);
  EXPECT_DOUBLE_EQ(DistanceSquared2D({0, 0, 5}, {3, 4, -7}), 25);
  const Point3D n = NormalizePoint3D({0, 3, 4});
  EXPECT_DOUBLE_EQ(n.y, 0.6);
  EXPECT_DOUBLE_EQ(n.z, 0.8);
  // extrusions come from files: neither the zero vector nor huge values
  // may turn into NaN
  EXPECT_TRUE(SamePoint3D(NormalizePoint3D({0, 0, 0}), {0, 0, 0}));
  // Squaring 1e300 overflows to infinity, so the length cannot be taken from plain squares of the
  // coordinates.
  const Point3D big = NormalizePoint3D({1e300, 1e300, 0});
  EXPECT_NEAR(big.x, std::sqrt(0.5), 1e-15);
  Point3D mx{0, 5, 0};
  MaxPoint3D(mx, {1, 2, -1});
  EXPECT_TRUE(SamePoint3D(mx, {1, 5, 0}));
  Point3D mn{0, 5, 0};
  MinPoint3D(mn, {1, 2, -1});
  EXPECT_TRUE(SamePoint3D(mn, {0, 2, -1}));
}

TEST(DxfUtils, MatricesUseRowVectors) {
  const Matrix t = TranslationMatrix({10, 20, 30});
  const Matrix s = ScaleMatrix({2, 3, 4});
  // A*B applies A first: scaled, then moved
  const Point3D p = TransformPoint3D(MultiplyMatrices(s, t), {1, 1, 1});
  // Scaling (1, 1, 1) gives (2, 3, 4), and moving that gives (12, 23, 34). The other order below
  // moves to (11, 21, 31) first and scales that to (22, 63, 124).
  EXPECT_TRUE(SamePoint3D(p, {12, 23, 34}));
  const Point3D q = TransformPoint3D(MultiplyMatrices(t, s), {1, 1, 1});
  EXPECT_TRUE(SamePoint3D(q, {22, 63, 124}));
  const Matrix z = ZRotationMatrix(0, 1);
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(z, {1, 0, 0}), {0, -1, 0}));
  // The three arguments are the images of the x, y and z axes: (2, 0, 5) becomes 2 * (0, 1, 0) + 5
  // * (0, 0, 1).
  const Matrix a = AxesMatrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(a, {2, 0, 5}), {0, 2, 5}));
}

TEST(DxfUtils, CombiningAbsentMatrices) {
  const Matrix t = TranslationMatrix({1, 0, 0});
  const Matrix s = ScaleMatrix({2, 2, 2});
  // A null pointer stands for no transformation. Two of them give an empty optional instead of an
  // identity matrix, so callers must test the result before dereferencing it.
  EXPECT_FALSE(CombineMatrices(nullptr, nullptr).has_value());
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*CombineMatrices(&t, nullptr), {0, 0, 0}), {1, 0, 0}));
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*CombineMatrices(nullptr, &s), {1, 1, 1}), {2, 2, 2}));
  // each result is its own value: a later combination leaves it alone
  const auto first = CombineMatrices(&t, &s);
  const auto second = CombineMatrices(&s, &t);
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*first, {0, 0, 0}), {2, 0, 0}));
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*second, {0, 0, 0}), {1, 0, 0}));
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(static_cast<const Matrix*>(nullptr), {4, 5, 6}), {4, 5, 6}));
}

TEST(DxfUtils, TextsOfTheFileAndUtf8) {
  using E = TDXFTextEncoding;
  // Literals such as "\xDC" "bersicht" are split because a hex escape takes in all hex digits that
  // follow, and b and e are hex digits.
  struct {
    std::string raw;
    E encoding;
    const char* utf8;
  } reads[] = {
      {"Wand", E::Cp1252, "Wand"},
      {"\xDC" "bersicht", E::Cp1252, "Übersicht"},
      {"\x80 und \x84" "a\x93", E::Cp1252, "€ und „a“"},
      {"Übersicht", E::Utf8, "Übersicht"},
      // a stray byte in a UTF-8 file is read as cp1252
      {"Ma\xDF", E::Utf8, "Maß"},
      {"Übersicht", E::Undeclared, "Übersicht"},
      {"\xDC" "bersicht", E::Undeclared, "Übersicht"},
      {"\\U+03A9-Ma\xDF", E::Cp1252, "Ω-Maß"},
      {"\\U+03a9", E::Utf8, "Ω"},
      {"\\U+D83D\\U+DE00", E::Cp1252, "\xF0\x9F\x98\x80"},
      // not an escape: too short, not hexadecimal, lower-case u
      {"C:\\U+03", E::Cp1252, "C:\\U+03"},
      {"\\U+03G9", E::Cp1252, "\\U+03G9"},
      {"\\u+03A9", E::Cp1252, "\\u+03A9"},
  };
  // Undeclared text is read as UTF-8 if its bytes form valid UTF-8 and as cp1252 otherwise, which
  // is why both spellings of the same word give one result.
  for (const auto& c : reads) EXPECT_EQ(DXFTextToUtf8(c.raw, c.encoding), c.utf8) << c.raw;

  struct {
    const char* utf8;
    std::string written;
  } writes[] = {
      {"Wand", "Wand"},
      {"Übersicht", "\xDC" "bersicht"},
      {"Ω-Maß 20 €", "\\U+03A9-Ma\xDF 20 \x80"},
      {"\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},
      // no UTF-8: taken as cp1252 already
      {"Ma\xDF", "Ma\xDF"},
  };
  for (const auto& c : writes) {
    EXPECT_EQ(Utf8ToDXFText(c.utf8), c.written) << c.utf8;
    // Reading the written form back must give the original text. The right side is read as
    // Undeclared because the last entry is not valid UTF-8 and would not equal its own decoded
    // form.
    EXPECT_EQ(DXFTextToUtf8(c.written, E::Cp1252), DXFTextToUtf8(c.utf8, E::Undeclared)) << c.utf8;
  }
}

TEST(DxfThinkingBox, Geometry) {
  const TScreenArea screen{0, 0, 1920, 1080};
  const auto plain = ComputeThinkingBoxGeometry(20, 8, 16, false, screen);
  // The expected width equals 20 * 8 + 12 and the height 16 + 6; with a bar the height grows by
  // the 24 of its panel to 46.
  EXPECT_EQ(plain.width, 172);
  EXPECT_EQ(plain.height, 22);
  EXPECT_EQ(plain.left, (1920 - 172) / 2);
  EXPECT_EQ(plain.top, (1080 - 22) / 2);
  EXPECT_EQ(plain.barPanelHeight, 0);
  const auto bar = ComputeThinkingBoxGeometry(20, 8, 16, true, {100, 50, 101, 40});
  EXPECT_EQ(bar.height, 46);
  EXPECT_EQ(bar.barWidth, 156);
  EXPECT_EQ(bar.barLeft, 8);
  EXPECT_EQ(bar.barPanelHeight, 24);
  // centred on a control smaller than the box: truncated towards zero
  EXPECT_EQ(bar.left, 100 + (101 - 172) / 2);
  // (101 - 172) / 2 is -35 in integer division, so left is 65; rounding down would give -36 and
  // 64.
  EXPECT_EQ(bar.left, 65);
  EXPECT_EQ(bar.top, 50 + (40 - 46) / 2);
}

// Showing and hiding go into one log, so their order can be checked; the other calls keep only the
// last value or a sum. The -1 start values differ from anything the test sets.
class TRecordingView : public TThinkingBoxView {
 public:
  void ShowBox(const TThinkingControl*, const std::string& text, bool withProgress) override {
    log += (withProgress ? "bar:" : "text:") + text + ";";
  }
  void HideBox() override { log += "hide;"; }
  void SetProgress(int position, int maximum) override {
    lastPosition = position;
    lastMax = maximum;
  }
  void Wait(int ms) override { waited += ms; }
  std::string log;
  int lastPosition = -1;
  int lastMax = -1;
  int waited = 0;
};

TEST(DxfThinkingBox, FacadeForwardsToTheWindow) {
  TRecordingView view;
  Thinking_box().SetView(&view);
  Thinking_box().SetMax(7);
  Thinking_box().SetPosition(0);
  ShowThinkingProgress(nullptr, "Lese");
  Thinking_box().StepIt();
  EXPECT_TRUE(Thinking_box().ProgressVisible());
  // Switching from progress to text goes without a hide in between, as the expected log shows.
  ShowThinkingText(nullptr, "Hinweis");
  Thinking_box().Wait(1500);
  EXPECT_FALSE(Thinking_box().ProgressVisible());
  HideThinkingBox();
  // The box is shared and holds a pointer to the local view, so it must be detached before the
  // view goes out of scope.
  Thinking_box().SetView(nullptr);
  EXPECT_EQ(view.log, "bar:Lese;text:Hinweis;hide;");
  EXPECT_EQ(view.lastPosition, 1);
  EXPECT_EQ(view.lastMax, 7);
  EXPECT_EQ(view.waited, 1500);
  EXPECT_FALSE(Thinking_box().Visible());
}

}  // namespace
}  // namespace kelmoria

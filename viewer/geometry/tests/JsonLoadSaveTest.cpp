/*
 * Checks the JSON record of a block from its parts up to the whole. FormatFloatJSON is tested for
 * the text of numbers and BuildAreas for grouping triangles that share edges. WriteBlockJSON is
 * then run on a small textured mesh and its text read back with Qt's parser, so the syntax and the
 * values are both checked.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <clocale>

#include "JsonLoadSave.h"

namespace kelmoria {
namespace {

TEST(BlockJSON, NumbersInGeneralFormat) {
  // Seven significant digits are kept: 1234567.8 rounds to 1234568, while 12345678 has eight
  // digits before the point and switches to an exponent. Small values switch too, between 0.00005
  // and 0.000001.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},          {1234567.8, "1234568"},  {-2, "-2"},           {0, "0"},
      {0.00005, "0.00005"},  {0.000001, "1E-06"},     {12345678, "1.234568E+07"},
      {0.1, "0.1"},          {1.0 / 3, "0.3333333"},  {100, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloatJSON(c.value), c.text) << c.value;
}

TEST(BlockJSON, AreasAsTable) {
  // Areas list triangles in the order they are reached, not by number. In the chain, triangle 0
  // meets 2 over edge 1-2, 2 meets 3 over 2-3, and 3 meets 1 over 3-5, hence 0, 2, 3, 1. An edge
  // used by three triangles makes the area not closed.
  struct Case {
    const char* why;
    std::vector<int> indices;
    std::vector<std::vector<int>> areas;
    std::vector<bool> closed;
  } cases[] = {
      {"two separate triangles", {0, 1, 2, 3, 4, 5}, {{0}, {1}}, {true, true}},
      {"two sharing one edge", {0, 1, 2, 2, 1, 3}, {{0, 1}}, {true}},
      {"three sharing the same edge", {0, 1, 2, 0, 1, 3, 1, 0, 4}, {{0, 1, 2}}, {false}},
      {"a chain reached through its middle", {0, 1, 2, 3, 5, 6, 1, 2, 3, 2, 3, 5}, {{0, 2, 3, 1}}, {true}},
      {"fewer than three indices", {0, 1}, {}, {}},
  };
  for (const auto& c : cases) {
    TAreaArray areas;
    BuildAreas(c.indices, areas);
    // The sizes must match before the loop, which indexes the expected lists by the same i.
    ASSERT_EQ(areas.size(), c.areas.size()) << c.why;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(areas[i].Triangles, c.areas[i]) << c.why;
      EXPECT_EQ(areas[i].Closed, c.closed[i]) << c.why;
    }
  }
}

TEST(BlockJSON, TheRecordParsesBackWithItsValues) {
  // a German number locale must not leak commas into the record
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  TGLBlock b;
  b.Nameqvo = "Tisch\"A\"\\1";
  auto* ff = b.AddNewChild<gl::TGLFreeForm>();
  ff->SetPosition(0.5f, 1234567.8f, 0);
  ff->SetRotation({0, 90, 0});
  auto* mo = ff->AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1.25f, 0}, {1, 1, 0}};
  mo->TexCoords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  auto* fg = mo->AddFaceGroup();
  fg->VertexIndices = {0, 1, 2, 2, 1, 3};
  fg->TexCoordIndices = {3, 2, 1, 0, 1, 2};
  std::string text;
  WriteBlockJSON(b, text);
  // The locale is process-wide, so it is set back before parsing and before other tests run.
  std::setlocale(LC_NUMERIC, "C");
  // The name holds no blank, so one found here could only come from the record's own formatting.
  EXPECT_EQ(text.find(' '), std::string::npos) << text;
  QJsonParseError err;
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &err);
  ASSERT_EQ(err.error, QJsonParseError::NoError) << text;
  const auto o = doc.object();
  EXPECT_EQ(o["N"].toString().toStdString(), b.Nameqvo);
  EXPECT_EQ(o["P"].toArray()[1].toDouble(), 1234568);
  EXPECT_EQ(o["R"].toArray()[1].toDouble(), 90);
  EXPECT_EQ(o["V"].toArray().size(), 4);
  EXPECT_EQ(o["V"].toArray()[2].toArray()[1].toDouble(), 1.25);
  EXPECT_EQ(o["T"].toArray().size(), 4);
  const auto areas = o["A"].toArray();
  // Both triangles share the edge 1-2 and so form one area. In the second, the last vertex index
  // is 3 and the first texture index is 0, as set in the face group.
  ASSERT_EQ(areas.size(), 1);
  EXPECT_TRUE(areas[0].toObject()["C"].toBool());
  EXPECT_EQ(areas[0].toObject()["F"].toArray()[1].toArray()[2].toInt(), 3);
  EXPECT_EQ(areas[0].toObject()["TI"].toArray()[1].toArray()[0].toInt(), 0);
}

TEST(BlockJSON, AShortFaceGroupStillWritesItsLists) {
  TGLBlock b;
  auto* mo = b.AddNewChild<gl::TGLFreeForm>()->AddMeshObject();
  mo->Vertices = {{1, 2, 3}};
  // Two indices make no triangle, so the area list is empty but must still be written.
  mo->AddFaceGroup()->VertexIndices = {0, 0};
  std::string text;
  WriteBlockJSON(b, text);
  EXPECT_NE(text.find("\"V\":[[1,2,3]]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"A\":[]"), std::string::npos) << text;
  TGLBlock none;
  // The text still holds the previous record, so an empty result also shows that it is cleared.
  WriteBlockJSON(none, text);
  EXPECT_EQ(text, "") << "no mesh: no record rather than invalid JSON";
}

}  // namespace
}  // namespace kelmoria

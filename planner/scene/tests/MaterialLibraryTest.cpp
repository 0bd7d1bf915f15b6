// The material library: its document section, the older colour table,
// texture files below the texture folder, the configurator's layers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "UnitBase64.h"
#include "UnitConfig.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

// The format loses detail, so the tests compare picture sizes or rough colour limits and not exact
// pixels.
std::string Jpeg(QColor Colour, int Size = 4) {
  QImage image(Size, Size, QImage::Format_RGB888);
  image.fill(Colour);
  QByteArray a;
  QBuffer b(&a);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "JPEG", 95);
  return a.toStdString();
}

// The texture root is a subfolder of the temporary folder and not the folder itself. A path that
// climbs one step out of the root still lands where Files() can see it.
struct LibraryFixture : ::testing::Test {
  QTemporaryDir dir;
  std::string root;
  std::vector<std::string> messages;
  std::unique_ptr<TGLMaterialManager> manager;
  void SetUp() override {
    root = dir.filePath("textur").toStdString();
    QDir().mkpath(QString::fromStdString(root));
    PlannerSceneSlots().MaterialManagerMessage = [this](const std::string& t) { messages.push_back(t); };
    manager = std::make_unique<TGLMaterialManager>(root);
    messages.clear();  // the default pictures may be missing here
  }
  void TearDown() override { PlannerSceneSlots().MaterialManagerMessage = nullptr; }
  // Makes the missing folders on the way and returns the full path, which is the form
  // AddMaterialFromFile is given in these tests.
  std::string Write(const std::string& Relative, const std::string& Bytes) {
    const QString f = QString::fromStdString(root + "/" + Relative);
    QDir().mkpath(QFileInfo(f).absolutePath());
    QFile file(f);
    file.open(QIODevice::WriteOnly);
    file.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return f.toStdString();
  }
  // Every file of the temporary folder, relative to it.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(QDir(dir.path()).relativeFilePath(it.next()).toStdString());
    // The iterator promises no order, so the list is sorted to be comparable with a literal one.
    std::sort(files.begin(), files.end());
    return files;
  }
  pugi::xml_document Section(const std::string& Materials) {
    pugi::xml_document d;
    // The text is put between the tags as it is. Markup in it becomes part of the document, and
    // characters that XML reserves have to be escaped by the caller.
    d.load_string(("<materialmanager><materials>" + Materials + "</materials></materialmanager>").c_str());
    return d;
  }
};

TEST_F(LibraryFixture, FoldersAndFixedMaterials) {
  for (const char* sub : {"texture", "texture/manuf", "texture/user"})
    EXPECT_TRUE(QDir(QString::fromStdString(root + "/" + sub)).exists()) << sub;
  const auto* edit = manager->FindMaterial("EditMaterial");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Material.BlendingMode, gl::TGLBlendingMode::bmTransparency);
  EXPECT_FLOAT_EQ(edit->Material.FrontProperties.Diffuse[3], 0.3f);
  ASSERT_TRUE(manager->FindMaterial("white_Material"));

  // With the default pictures in the temporary folder both picture
  // materials exist; without them the message names the missing file.
  WriteDefaultMaterialPictures(TqvoConfig::GetTempDir());
  // A second manager is needed because the fixed materials are made in the constructor; the
  // fixture's own was built before the pictures were written.
  TGLMaterialManager withPictures(root);
  EXPECT_TRUE(withPictures.FindMaterial(NoTextureMaterialName));
  const auto* chrome = withPictures.FindMaterial("chrome");
  ASSERT_TRUE(chrome);
  EXPECT_EQ(chrome->Material.Texture.MappingMode, gl::TGLTextureMappingMode::tmmCubeMapReflection);
  QFile::remove(QString::fromStdString(TqvoConfig::GetTempDir() + "/noMaterial.jpg"));
  // Drops what came before, so the message checked below comes from the constructor of the next
  // manager alone.
  messages.clear();
  TGLMaterialManager without(root);
  EXPECT_FALSE(without.FindMaterial(NoTextureMaterialName));
  EXPECT_EQ(messages, std::vector<std::string>{"noMaterial.jpg nicht gefunden!"});

  // Clearing keeps only the fixed materials.
  const std::string oak = Write("texture/eiche.jpg", Jpeg(Qt::darkYellow));
  ASSERT_TRUE(withPictures.AddMaterialFromFile("Eiche", oak, 1, 1));
  // Counted with the oak already added, hence the 1 taken off. The number itself is left open, so
  // further fixed materials do not break the test.
  const int fixed = withPictures.MaterialLibrary.Count() - 1;
  withPictures.ClearMaterials();
  EXPECT_EQ(withPictures.MaterialLibrary.Count(), fixed);
  EXPECT_FALSE(withPictures.FindMaterial("Eiche"));
}

TEST_F(LibraryFixture, SectionRoundTrip) {
  const std::string oak = Write("texture/manuf/ABC/oak.jpg", Jpeg(QColor(150, 100, 50)));
  ASSERT_TRUE(manager->AddMaterialFromFile("oak", oak, 2, 2));
  // A name with this ending marks a copy, and copies are not written to the document.
  ASSERT_TRUE(manager->AddMaterialFromFile("oak_copy_1", oak, 1, 1));
  pugi::xml_document doc;
  manager->SaveToXML(doc, false);
  auto materials = doc.child("materialmanager").child("materials");
  ASSERT_EQ(std::distance(materials.children().begin(), materials.children().end()), 1);  // no fixed ones, no copies
  auto m = materials.child("material");
  EXPECT_STREQ(m.attribute("name").value(), "oak");
  // The path is stored relative to the texture root and with backslashes, whatever the platform
  // uses.
  EXPECT_STREQ(m.child("file").text().get(), "texture\\manuf\\ABC\\oak.jpg");
  EXPECT_STREQ(m.child("scale").text().get(), "2 2 1;");
  EXPECT_FALSE(m.child("jpeg"));

  // Another machine without the file: no material.
  QTemporaryDir other;
  // A manager with another root plays the second machine.
  TGLMaterialManager there(other.path().toStdString());
  there.LoadFromXML(doc.child("materialmanager"));
  EXPECT_FALSE(there.FindMaterial("oak"));

  // Embedded: the file is written there and the material made.
  pugi::xml_document embedded;
  manager->SaveToXML(embedded, true);
  ASSERT_TRUE(embedded.child("materialmanager").child("materials").child("material").child("jpeg"));
  there.LoadFromXML(embedded.child("materialmanager"));
  const auto* back = there.FindMaterial("oak");
  ASSERT_TRUE(back);
  // The stored backslashes have become slashes again and the path now starts at the other root.
  EXPECT_EQ(back->Material.Texture.FileName, other.path().toStdString() + "/texture/manuf/ABC/oak.jpg");
  EXPECT_EQ(back->TextureScale, (gl::TAffineVector{2, 2, 1}));
  EXPECT_EQ(back->Material.Texture.Image.size(), QSize(4, 4));

  // A file on disk is never overwritten from a document.
  TGLMaterialManager again(root);
  // The file on disk gets 8 by 8 pixels while the document embeds 4 by 4, so the size alone tells
  // which of the two was used.
  Write("texture/manuf/ABC/oak.jpg", Jpeg(Qt::blue, 8));
  again.LoadFromXML(embedded.child("materialmanager"));
  ASSERT_TRUE(again.FindMaterial("oak"));
  EXPECT_EQ(again.FindMaterial("oak")->Material.Texture.Image.size(), QSize(8, 8));

  // Block documents add only what is missing.
  pugi::xml_document used;
  // The first name is not in the library and is passed over, so the first entry written is the
  // oak.
  manager->SaveUsedToXML({"gibtsnicht", "oak"}, used, false);
  EXPECT_EQ(std::string(used.child("materialmanager").child("materials").child("material").attribute("name").value()), "oak");
  const int count = again.MaterialLibrary.Count();
  again.LoadBlockXML(used.child("materialmanager"));
  // The oak is already known, so loading the block document leaves the count as it was.
  EXPECT_EQ(again.MaterialLibrary.Count(), count);
}

TEST_F(LibraryFixture, DocumentPathsStayBelowTheTextureFolder) {
  const std::string picture = Base64Encode(Jpeg(Qt::red));
  // Climbing paths with either separator, some hidden behind valid folders, absolute paths, a
  // drive letter, a network path and an empty one. Backslashes must count as separators on each
  // platform.
  const char* refused[] = {"..\\..\\boese.jpg",  "/tmp/boese.jpg",          "C:\\boese.jpg",
                           "texture\\..\\..\\boese.jpg", "texture/manuf/../../../boese.jpg", "", "\\\\server\\boese.jpg"};
  for (const char* file : refused) {
    messages.clear();
    // The picture itself is valid, so the path is the one reason for the refusal.
    auto doc = Section("<material name=\"Boese\"><file>" + std::string(file) + "</file><scale>1 1 1;</scale><jpeg>" + picture +
                       "</jpeg></material>");
    manager->LoadFromXML(doc.child("materialmanager"));
    EXPECT_FALSE(manager->FindMaterial("Boese")) << file;
    ASSERT_EQ(messages.size(), 1u) << file;
    // A search from the end that may start no later than 0 finds the text just at the very
    // beginning, so this checks how the message starts.
    EXPECT_EQ(messages[0].rfind("Ungültiger Texturpfad im Dokument: ", 0), 0u) << messages[0];
  }
  // Covers the folder above the root as well, so a file written one step too high would be listed.
  EXPECT_EQ(Files(), std::vector<std::string>{});

  // Redundant pieces are normalised, the file lands below the root.
  auto doc = Section("<material name=\"Gut\"><file>texture\\\\.\\manuf\\ABC\\gut.jpg</file><jpeg>" + picture + "</jpeg></material>");
  // The doubled separator and the single dot fall away, leaving texture/manuf/ABC/gut.jpg.
  manager->LoadFromXML(doc.child("materialmanager"));
  EXPECT_TRUE(manager->FindMaterial("Gut"));
  EXPECT_EQ(Files(), std::vector<std::string>{"textur/texture/manuf/ABC/gut.jpg"});

  // Keys and names with separators from the configurator or old files.
  EXPECT_FALSE(manager->AddManufacturerMaterial("X", "x.jpg", "..", 1, 1));
  // An empty string is the answer for a key or a file name that would leave its folder. A name
  // with a subfolder is refused as well.
  EXPECT_EQ(manager->ManufacturerTextureFile("../../x", "a.jpg"), "");
  EXPECT_EQ(manager->ManufacturerTextureFile("ABC", "../a.jpg"), "");
  EXPECT_EQ(manager->ManufacturerTextureFile("TARVIK", "sub/a.jpg"), "");
  // For this one key the files lie directly in the texture folder; other keys get a folder of
  // their own below texture/manuf.
  EXPECT_EQ(manager->ManufacturerTextureFile("TARVIK", "a.jpg"), root + "/texture/a.jpg");
  // Here the picture is handed over in memory, and the key alone decides: with .. there is neither
  // a material nor a file.
  manager->AddImageMaterial("Y", "..", 1, 1, "y.jpg", QImage(2, 2, QImage::Format_RGB888));
  EXPECT_FALSE(manager->FindMaterial("Y"));
  EXPECT_EQ(Files(), std::vector<std::string>{"textur/texture/manuf/ABC/gut.jpg"});
}

TEST_F(LibraryFixture, APictureThatIsNoImageChangesNothing) {
  auto doc = Section("<material name=\"Kaputt\"><file>texture\\kaputt.jpg</file><jpeg>" + Base64Encode("kein Bild") +
                     "</jpeg></material>");
  try {
    // In a document an unreadable picture raises an exception, unlike in the older colour table,
    // where it gives a message and the rest goes on.
    manager->LoadFromXML(doc.child("materialmanager"));
    FAIL() << "no exception";
  } catch (const Tqvo_exception& e) {
    EXPECT_STREQ(e.what(), "Die Textur \"Kaputt\" ist kein lesbares Bild.");
  }
  // The bytes have to be examined before they are written, otherwise the broken file would stay
  // behind.
  EXPECT_EQ(Files(), std::vector<std::string>{});

  // In a scene document: the section's message and the open scene as it was.
  TGLSceneManager scene(false, nullptr, nullptr);
  const std::string oak = Write("texture/eiche.jpg", Jpeg(Qt::darkYellow));
  // A mark to show that the failed load gives the old library back.
  scene.MaterialManager->MaterialLibrary.Add("Vorher");
  pugi::xml_document d;
  auto x = d.append_child("XML");
  x.append_copy(doc.child("materialmanager"));
  try {
    scene.LoadFromXML(x);
    FAIL() << "no exception";
  } catch (const Tqvo_exception& e) {
    // The scene replaces the message about the single texture by the one for the whole section.
    EXPECT_STREQ(e.what(), "Fehler beim Laden der Materialien");
  }
  EXPECT_TRUE(scene.MaterialManager->FindMaterial("Vorher"));
  EXPECT_EQ(Files(), std::vector<std::string>{"textur/texture/eiche.jpg"});

  // A picture file that is no image gives no material.
  const std::string text = Write("texture/text.jpg", "nur Text");
  // From a file on disk the same problem is a plain refusal, with no exception.
  EXPECT_FALSE(manager->AddMaterialFromFile("Text", text, 1, 1));
  EXPECT_FALSE(manager->FindMaterial("Text"));
}

TEST_F(LibraryFixture, SinglePixelTexturesGrowToTwoByTwo) {
  const std::string dot = Write("texture/punkt.jpg", Jpeg(QColor(0, 0, 255), 1));
  ASSERT_TRUE(manager->AddMaterialFromFile("Punkt", dot, 1, 1));
  // Read again from the disk, because the file itself is rewritten and not just the picture in
  // memory.
  QImage onDisk(QString::fromStdString(dot));
  EXPECT_EQ(onDisk.size(), QSize(2, 2));
  // Pixel 1, 1 did not exist before, so it shows that the colour was carried over to the new ones.
  // The limits leave room for the loss of the JPEG.
  EXPECT_GT(qBlue(onDisk.pixel(1, 1)), 200);
  EXPECT_LT(qRed(onDisk.pixel(1, 1)), 50);
}

TEST_F(LibraryFixture, LegacyColourTable) {
  const std::string red = Base64Encode(Jpeg(Qt::red)), green = Base64Encode(Jpeg(Qt::green));
  // The entries cover a decimal comma, marks in capitals, a key that climbs out of the folder,
  // text in place of a picture and an entry that is never closed. The last one leaves no trace in
  // the files, the scales or the messages.
  const TLegacyLines lines{"Kelmoria d",
                           "data_begin farbtab",
                           "farbtab.hersteller=TARVIK",
                           "farbtab.name=rot.jpg",
                           "farbtab.uscale=2,5",
                           "farbtab.vscale=0.5",
                           "farbtab.bitmap=" + red,
                           "data_end farbtab",
                           "DATA_BEGIN FARBTAB",
                           "farbtab.hersteller=ABC",
                           "farbtab.name=gruen",
                           "farbtab.bitmap=" + green,
                           "data_end farbtab",
                           "data_begin farbtab",
                           "farbtab.hersteller=../../weg",
                           "farbtab.name=boese",
                           "farbtab.bitmap=" + red,
                           "data_end farbtab",
                           "data_begin farbtab",
                           "farbtab.name=keinbild",
                           "farbtab.bitmap=" + Base64Encode("Text"),
                           "data_end farbtab",
                           "data_begin farbtab",
                           "farbtab.name=offen"};
  ASSERT_TRUE(manager->LoadLegacyColorTable(lines));
  // The name that already ends in .jpg is kept, the other gets the ending added.
  EXPECT_EQ(Files(), (std::vector<std::string>{"textur/texture/manuf/ABC/gruen.jpg", "textur/texture/rot.jpg"}));
  // A flat list of three strings for each closed entry: name, scale in u, scale in v. The comma
  // has become a point and missing scales are 1. Entries whose picture was refused are in it as
  // well, which makes four entries and 12 strings.
  EXPECT_EQ(manager->PendingScales, (std::vector<std::string>{"rot.jpg", "2.5", "0.5", "gruen", "1", "1", "boese", "1", "1",
                                                              "keinbild", "1", "1"}));
  // One message for each refused entry, in file order, and the load still returns true.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Ungültiger Texturname: ../../weg / boese");
  EXPECT_EQ(messages[1], "Die Textur \"keinbild\" ist kein lesbares Bild.");

  // The object readers then ask for the names; the scales come from the list.
  ASSERT_TRUE(manager->AddTextureMaterial("rot.jpg", "TARVIK", nullptr, 1, 1, 0));
  // The call passed 1 and 1, yet the scales from the table win.
  EXPECT_EQ(manager->FindMaterial("rot.jpg")->TextureScale, (gl::TAffineVector{2.5f, 0.5f, 1}));
  // Using a name takes its three strings out of the list: 12 less 3 leaves 9.
  EXPECT_EQ(manager->PendingScales.size(), 9u);
  // The name still has scales waiting in the list, but that does not let its key through.
  EXPECT_FALSE(manager->AddTextureMaterial("boese", "../../weg", nullptr, 1, 1, 0));
  EXPECT_FALSE(manager->AddTextureMaterial("fehlt", "ABC", nullptr, 1, 1, 0));
}

// Stands in for the configurator: it keeps the text of each request for the checks and answers
// with what the test has prepared. An answer that was not set is an empty string.
struct FakeControl : IArtivonXMaterials {
  std::string layers, bitmaps, fosBytes;
  std::string layerRequest, bitmapRequest;
  std::string vqvox_ArticleFOSMaterial(int, const std::string&) override { return fosBytes; }
  std::string vqvox_ArticleOCDLayerXML(int, const std::string& Text) override {
    layerRequest = Text;
    return layers;
  }
  std::string vqvox_ArticleOCDBitmapXML(int, const std::string& Text) override {
    bitmapRequest = Text;
    return bitmaps;
  }
};

std::string Hex(const std::string& Bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  // The loop variable is unsigned because a signed byte from 80 upwards would give a negative
  // index. The letter k, 6B, becomes the characters 6 and B.
  for (unsigned char c : Bytes) s += std::string{d[c >> 4], d[c & 15]};
  return s;
}

TEST_F(LibraryFixture, ConfiguratorLayersAndBitmaps) {
  std::vector<TOFMLLayerRecord> layers(4);
  const char* names[] = {"L1", "L2", "L3", "L4"};
  for (int i = 0; i < 4; ++i) layers[static_cast<std::size_t>(i)].LayerName = names[i];
  // The first layer alone has a key, and the folder of the saved picture follows from it.
  layers[0].ManufacturerKey = "ABC";
  FakeControl control;
  // Answers are matched to the layers by name, not by position; the fifth names a layer that was
  // not asked for. The values sit on the limits: transparency 0.2 against 0.21, and lists with
  // three numbers, two numbers or a word among them.
  control.layers = R"(<XML type="Kelmoria ODB Layers" version="1">
    <odbLaI><OLa>L1</OLa><OMa>Buche</OMa><ONa>buche</ONa><OBt>png</OBt><OTr>0.2</OTr><OCS>10, 10, 10</OCS><OCD>255,0,0</OCD><OMP>rauto</OMP></odbLaI>
    <odbLaI><OLa>L2</OLa><OMa>Buche2</OMa><ONa>buche</ONa><OTr>0.21</OTr><OCS>10, 25, 0</OCS></odbLaI>
    <odbLaI><OLa>L3</OLa><OMa>Glas</OMa><OTr>0.21</OTr><OCS>10, 10</OCS><OCD>1,2</OCD></odbLaI>
    <odbLaI><OLa>L4</OLa><OMa>Holz</OMa><ONa>holz</ONa><OCS>x, 30, 30</OCS><OSu>2,5</OSu></odbLaI>
    <odbLaI><OLa>fremd</OLa><OMa>X</OMa></odbLaI></XML>)";
  QImage png(3, 3, QImage::Format_RGB888);
  png.fill(Qt::green);
  QByteArray a;
  QBuffer b(&a);
  b.open(QIODevice::WriteOnly);
  png.save(&b, "PNG");
  // The second bitmap is valid hex but no picture, so it fails after decoding and not before.
  control.bitmaps = "<XML><odbBmI><ONa>buche</ONa><OBB>" + Hex(a.toStdString()) + "</OBB></odbBmI><odbBmI><ONa>holz</ONa><OBB>" +
                    Hex("kein Bild") + "</OBB></odbBmI></XML>";
  // Two requests follow each other: the first asks for the layers by name, the second for the
  // bitmaps that the first answer mentions. The layers are filled in place.
  manager->ImportODBLayersBitmaps(0, &control, layers);

  EXPECT_NE(control.layerRequest.find("<odbLaI><OLa>L1</OLa>"), std::string::npos);
  // Two layers share one bitmap: one request for it, one for holz.
  EXPECT_EQ(control.bitmapRequest.find("<ONa>buche</ONa>"), control.bitmapRequest.rfind("<ONa>buche</ONa>"));
  EXPECT_NE(control.bitmapRequest.find("<ONa>holz</ONa>"), std::string::npos);
  EXPECT_FALSE(layers[0].Transparent);  // 0.2 stays opaque
  EXPECT_FALSE(layers[1].Transparent);  // above 0.2, but with a bitmap
  // Transparency needs both, a value above 0.2 and no bitmap.
  EXPECT_TRUE(layers[2].Transparent);   // above 0.2 without a bitmap
  EXPECT_FALSE(layers[0].Multitexture);
  // Takes three whole numbers, here 10, 25, 0. The first layer has three as well, but 10, 10, 10
  // does not set the flag.
  EXPECT_TRUE(layers[1].Multitexture);
  EXPECT_FALSE(layers[2].Multitexture);  // two values
  EXPECT_FALSE(layers[3].Multitexture);  // not a whole number
  // The colour 255,0,0 is packed with red in the lowest byte, which gives 255.
  EXPECT_EQ(layers[0].Color, 255u);
  // The layer's text 1,2 has two parts instead of three and is treated like a missing colour.
  EXPECT_EQ(layers[2].Color, 128u | 128u << 8 | 128u << 16);  // grey without a colour of its own
  EXPECT_TRUE(layers[0].AutoRotation);
  // The scale is written with a decimal comma in the answer.
  EXPECT_FLOAT_EQ(layers[3].ScaleU, 2.5f);
  // The picture came as PNG and lies below the key's folder as JPEG.
  ASSERT_TRUE(manager->FindMaterial("Buche"));
  // The file is named after the bitmap, buche, while the material bears the other name, Buche.
  EXPECT_EQ(manager->FindMaterial("Buche")->Material.Texture.FileName, root + "/texture/manuf/ABC/buche.jpg");
  EXPECT_EQ(layers[1].MaterialName, "Buche2");  // the same picture under the second name
  // An empty name is how a layer shows that it has no material; the import goes on with the
  // others.
  EXPECT_TRUE(layers[2].MaterialName.empty());  // the library has no Glas
  EXPECT_TRUE(layers[3].MaterialName.empty());  // its picture was no image
  // Two layers use this picture and it is stored once. The broken bitmap leaves no file.
  EXPECT_EQ(Files(), std::vector<std::string>{"textur/texture/manuf/ABC/buche.jpg"});

  // A material type that is no number ends the import after the last step.
  control.layers = "<XML><odbLaI><OLa>L1</OLa><OMa>Buche</OMa><OMT>zwei</OMT></odbLaI></XML>";
  // The type of the exception is left open; what matters is that the bad number is not swallowed.
  EXPECT_ANY_THROW(manager->ImportODBLayersBitmaps(0, &control, layers));
}

}  // namespace
}  // namespace kelmoria

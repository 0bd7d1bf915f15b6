// The configurator's parts lists: record layouts, byte arrays, the
// reduction to missing blocks and the placing of parts as proxies.
#include <gtest/gtest.h>

#include <sstream>

#include "GLBase.h"
#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLPartsList.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

// Builds one placed part as the raw record the configurator sends, which the cases then give to
// PlacePartsList. A string field takes one length byte more than its capacity, so the name at 0
// with 40 characters is followed by the next field at 41, that one with 16 by the material at 58,
// and that one with 37 by the doubles at 96. The version is fixed at 1, the same that the fixture
// gives its blocks; with another one no part would find its block.
TBauteile41 Part(const std::string& Name, const std::string& Dim, const std::string& Material = "", double X = 0) {
  TBauteile41 p;
  p.SetShortString(0, 40, Name);
  p.SetShortString(41, 16, "1");
  p.SetShortString(58, 37, Material);
  p.SetDouble(96, X);
  for (std::size_t o : {120u, 128u, 136u}) p.SetDouble(o, 1);
  p.SetShortString(168, 2, Dim);
  return p;
}

// The name at 256 takes 41 bytes and the version at 297 takes 17, which ends the record at 314
// bytes, the size the round trip below counts with.
TBauliste41 Entry(const std::string& Name, const std::string& Version) {
  TBauliste41 e;
  e.SetShortString(256, 40, Name);
  e.SetShortString(297, 16, Version);
  return e;
}

TEST(PartsRecords, FieldsSitAtTheirOffsetsLittleEndian) {
  // The bytes are written by hand here, so the getters are tested against the layout itself and
  // not against setters that might share the same mistake.
  TBauteile41 p;
  p.Bytes[0] = 3;
  std::memcpy(&p.Bytes[1], "Tis", 3);
  p.Bytes[168] = 2;
  p.Bytes[169] = '3';
  p.Bytes[170] = 'D';
  // 1.5 as IEEE 754 little-endian at the turn angle.
  const std::uint8_t onePointFive[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  std::memcpy(&p.Bytes[152], onePointFive, 8);
  EXPECT_EQ(p.Name(), "Tis");
  EXPECT_EQ(p.Dimension(), "3D");
  EXPECT_DOUBLE_EQ(p.Turn(), 1.5);

  TGraphicLayer l;
  l.SetShortString(0, 32, "Platte");
  l.SetShortString(33, 2, "AB");
  l.SetShortString(36, 19, "Eiche");
  l.SetDouble(56, 2);
  l.SetDouble(64, 3);
  // The length stands in front of the characters, in the byte at the field's own offset.
  EXPECT_EQ(l.Bytes[33], 2);
  EXPECT_EQ(l.Bytes[36], 5);
  EXPECT_EQ(l.LayerName(), "Platte");
  EXPECT_EQ(l.ManufacturerKey(), "AB");
  EXPECT_EQ(l.TextureName(), "Eiche");
  EXPECT_EQ(l.ScaleU(), 2);
  EXPECT_EQ(l.ScaleV(), 3);

  // A length byte past the field's capacity reads no further than the field.
  TBauliste41 e = Entry("Schrank", "7");
  // A length of 255 would run far past the 16 characters of the version and past the end of the
  // record.
  e.Bytes[297] = 255;
  EXPECT_EQ(e.Version().size(), 16u);
  EXPECT_EQ(e.Name(), "Schrank");
}

TEST(PartsRecords, ByteArraysRoundTripAndShortArraysAreRefused) {
  const std::vector<TBauliste41> entries{Entry("A", "1"), Entry("B", "2")};
  auto bytes = BaulisteToVariant(entries);
  // A four-byte count, lowest byte first, comes before the records, which follow without gaps.
  ASSERT_EQ(bytes.size(), 4 + 2 * 314u);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
  auto back = VariantToBauliste(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].Name(), "B");
  EXPECT_EQ((*back)[1].Bytes, entries[1].Bytes);

  // Writes the count lowest byte first, so 0x7FFFFFFF becomes FF FF FF 7F, and appends Tail zero
  // bytes as the records. The count and the real length can thus be made to disagree.
  auto withCount = [](std::uint32_t Count, std::size_t Tail) {
    std::vector<std::uint8_t> b(4 + Tail);
    for (std::size_t i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(Count >> (8 * i));
    return b;
  };
  // A layer record has 72 bytes, so a count of 1 needs 4 + 72. A count of 0 is a valid empty list,
  // while an array too short to hold the count is refused. The two huge counts must be turned down
  // by comparing them with the bytes present, before room for the records is reserved.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool ok;
  } cases[] = {
      {"empty", {}, false},
      {"count cut off", {1, 0}, false},
      {"no records", withCount(0, 0), true},
      {"one of two records", withCount(2, 72), false},
      {"one byte short", withCount(1, 71), false},
      {"exact", withCount(1, 72), true},
      {"negative count", withCount(0xFFFFFFFF, 72), false},
      {"count beyond memory", withCount(0x7FFFFFFF, 72), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VariantToGraphicLayers(c.bytes).has_value(), c.ok);
    TGLMaterialManager manager;
    // There is no graphic to change, so the result depends on the decoding alone and must agree
    // with VariantToGraphicLayers.
    EXPECT_EQ(ApplyGraphicLayers(nullptr, c.bytes, manager, nullptr), c.ok);
  }
  EXPECT_FALSE(VariantToBauteile(withCount(1, 175)));
  EXPECT_TRUE(VariantToBauteile(withCount(1, 176)));
}

// The graphic belongs to the fixture and is not placed in the scene. It is declared after the
// manager so that it is destroyed first, while the pool its proxies refer to still exists.
struct PartsFixture : ::testing::Test {
  std::unique_ptr<TGLSceneManager> m;
  std::unique_ptr<TMyGLGraphic> g;
  TGLBlockPool* pool = nullptr;
  void SetUp() override {
    m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
    g = std::make_unique<TMyGLGraphic>(m.get());
    pool = m->BlockPool;
  }
  // An insert gets no cube, since its content is the blocks named in RefBlocks. An ordinary block
  // needs one to count as having geometry.
  TGLBlock* Block(const std::string& Name, bool Insert = false) {
    auto* b = pool->AddBlock(Name, "1");
    b->IsInsert = Insert;
    if (!Insert) b->AddNewChild<TGLCubeEx>();
    return b;
  }
  TGLMaterialProxyObject* Proxy3D(int i) const { return dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(i)); }
};

TEST_F(PartsFixture, FilterKeepsEachMissingNameAndVersionOnce) {
  pool->AddBlock("A", "1");
  std::vector<TBauliste41> entries{Entry("A", "1"), Entry("A", "2"), Entry("B", "1"), Entry("A", "2"), Entry("B", "2")};
  // The list is reduced in place and keeps its order: A/1 is in the pool already, and the second
  // A/2 repeats an earlier entry.
  FilterMissingBlocks(*pool, entries);
  std::vector<std::string> kept;
  for (const auto& e : entries) kept.push_back(e.Name() + "/" + e.Version());
  // Another version of a name is another block and is asked for too.
  EXPECT_EQ(kept, (std::vector<std::string>{"A/2", "B/1", "B/2"}));
}

TEST_F(PartsFixture, PartsBecomeProxiesOfTheirBlocks) {
  auto* desk = Block("Tisch");
  auto* symbol = Block("Tisch2D");
  auto* lines = symbol->AddNewChild<TGLLinesEx>();
  std::vector<TBauteile41> parts{Part("Tisch", "3D", "Buche", 1.5), Part("Tisch2D", "2D", "Grau"), Part("Tisch2D", "2D", "Grau"),
                                 Part("Fehlt", "3D"), Part("QVOFANGPUNKT_1", "3D")};
  parts[0].SetDouble(152, 90);
  ASSERT_TRUE(PlacePartsList(g.get(), pool, parts));
  // The unknown block's proxy is gone; the snap-point marker got its block.
  ASSERT_EQ(g->Proxys3D()->Count(), 2);
  EXPECT_EQ(g->Proxys2D()->Count(), 2);
  EXPECT_EQ(Proxy3D(0)->Block(), desk);
  EXPECT_FLOAT_EQ(Proxy3D(0)->Position()[0], 1.5f);
  EXPECT_FLOAT_EQ(Proxy3D(0)->TurnAngle(), 270.f);  // turned back: -90
  EXPECT_EQ(Proxy3D(0)->Material.LibMaterialName, "Buche");
  // The use count follows the proxies, one for each of the two placements.
  EXPECT_EQ(symbol->IsUsed, 2);
  auto* marker = pool->FindBlock("QVOFANGPUNKT_1", "1");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->SnapPoints, (std::vector<TAffineVector>{{0, 0, 0}}));
  // Two placements of the shared symbol raise its lines once.
  EXPECT_FLOAT_EQ(lines->Position()[2], 0.0005f);
  // Looking for a missing block must not leave an empty one in the pool, or the host would no
  // longer ask for it.
  EXPECT_FALSE(pool->FindBlock("Fehlt", "1"));
}

TEST_F(PartsFixture, InsertsExpandIntoTheirBlocksAndAreFreedAfter) {
  auto* leg = Block("Fuss");
  auto* top = Block("Platte");
  auto* inner = Block("Gestell", true);
  inner->RefBlocks = {"Fuss"};
  inner->SetPosition(1, 0, 0);
  inner->SetTurnAngle(30);
  auto* outer = Block("Tisch", true);
  // The first block found goes to the part's own proxy. The insert Gestell becomes a child proxy
  // that shows Fuss and takes over the insert's placement, and the unknown name is skipped.
  outer->RefBlocks = {"Platte", "Gestell", "Unbekannt"};
  auto* lost = Block("Leer", true);
  lost->RefBlocks = {"Unbekannt"};
  ASSERT_TRUE(PlacePartsList(g.get(), pool, {Part("Tisch", "3D"), Part("Leer", "3D")}));
  // The insert with nothing found left an empty proxy, which went.
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  auto* p = Proxy3D(0);
  EXPECT_EQ(p->Block(), top);
  ASSERT_EQ(p->Count(), 1);
  auto* child = dynamic_cast<TGLMaterialProxyObject*>(p->Children(0));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Block(), leg);
  EXPECT_FLOAT_EQ(child->Position()[0], 1.f);
  // The insert's turn of 30 arrives as a roll of -30, kept in one turn as 330.
  EXPECT_FLOAT_EQ(child->RollAngle(), 330.f);
  for (int i = 0; i < pool->Count(); ++i) EXPECT_FALSE(pool->Blocks(i)->IsInsert) << pool->Blocks(i)->Nameqvo;
  // Just Fuss and Platte are left, as the inserts have done their work once they are expanded.
  EXPECT_EQ(pool->Count(), 2);
}

TEST_F(PartsFixture, GraphicLayersSetEachProxysTextureOfItsOwn) {
  Block("Platte");
  // A part's material is first the name of a layer. ApplyGraphicLayers looks that name up and puts
  // the layer's texture in its place, for each proxy by itself although all of them share one
  // block.
  ASSERT_TRUE(PlacePartsList(g.get(), pool, {Part("Platte", "3D", "Deckplatte"), Part("Platte", "3D", "Korpus"),
                                             Part("Platte", "3D", "Front"), Part("Platte", "2D", "Deckplatte")}));
  std::vector<TGraphicLayer> layers(2);
  layers[0].SetShortString(0, 32, "Deckplatte");
  layers[0].SetShortString(36, 19, "Eiche");
  // A texture the manager cannot get (no control) is not kept.
  layers[1].SetShortString(0, 32, "Front");
  layers[1].SetShortString(33, 2, "XY");
  layers[1].SetShortString(36, 19, "Nussbaum");
  std::vector<std::uint8_t> bytes(4 + 2 * TGraphicLayer::Size);
  bytes[0] = 2;
  for (std::size_t i = 0; i < 2; ++i) std::copy(layers[i].Bytes.begin(), layers[i].Bytes.end(), bytes.begin() + 4 + i * TGraphicLayer::Size);
  ASSERT_TRUE(ApplyGraphicLayers(g.get(), bytes, *m->MaterialManager, nullptr));
  EXPECT_EQ(Proxy3D(0)->Material.LibMaterialName, "Eiche");
  // Without a matching layer: no texture, not the one of the proxy before.
  EXPECT_EQ(Proxy3D(1)->Material.LibMaterialName, "");
  EXPECT_EQ(Proxy3D(2)->Material.LibMaterialName, "");
  EXPECT_EQ(Proxy3D(1)->Material.FrontProperties.Shininess, 40);
  EXPECT_EQ(Proxy3D(1)->Material.FrontProperties.Diffuse, ColorToVector(PlannerDefaults.Color3D));
  auto* symbol = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys2D()->Children(0));
  EXPECT_EQ(symbol->Material.FrontProperties.Diffuse, ColorToVector(PlannerDefaults.Color2D));
  // The layer Deckplatte matches this part too, but a plan symbol gets its colour and no texture.
  EXPECT_EQ(symbol->Material.LibMaterialName, "");
}

TEST_F(PartsFixture, CXFStreamThatDoesNotLoadIsReported) {
  Block("Tisch");
  const std::vector<TBauteile41> parts{Part("Tisch", "3D")};
  std::istringstream cxf("kein CXF");
  auto loader = [](TCXFLoad Result, std::string* Dim) {
    return [=](std::istream&, TGLBlockPool&, const std::string& D) {
      if (Dim) *Dim = D;
      return Result;
    };
  };
  EXPECT_FALSE(LoadPartsListFromCXF(g.get(), pool, parts, &cxf, "", loader(TCXFLoad::Unreadable, nullptr)));
  // A stream without a reader fails just like an unreadable one, and neither may place any part.
  EXPECT_FALSE(LoadPartsListFromCXF(g.get(), pool, parts, &cxf, "", nullptr));
  EXPECT_EQ(g->Proxys3D()->Count(), 0);
  try {
    LoadPartsListFromCXF(g.get(), pool, parts, &cxf, "", loader(TCXFLoad::PoolFailed, nullptr));
    ADD_FAILURE() << "no exception";
  } catch (const Tqvo_exception& e) {
    EXPECT_STREQ(e.what(), "Fehler beim Laden vom BlockPool!");
  }
  std::string dim;
  EXPECT_TRUE(LoadPartsListFromCXF(g.get(), pool, parts, &cxf, "2D", loader(TCXFLoad::Loaded, &dim)));
  EXPECT_EQ(dim, "2D");
  EXPECT_TRUE(LoadPartsListFromCXF(g.get(), pool, parts, nullptr, "", nullptr));
  // The two successful calls placed one part each: a second load adds to the graphic and does not
  // replace what is there.
  EXPECT_EQ(g->Proxys3D()->Count(), 2);
}

TEST_F(PartsFixture, UseCountCacheAndRemovingUnusedBlocks) {
  auto* a = Block("A");
  a->SetIsUsed(2);
  a->SetIsUsed(-3);  // stored as 0: the uncached block frees itself
  // The block is gone at this point, so the pointer a must not be used again and the pool is asked
  // by name.
  EXPECT_FALSE(pool->FindBlock("A", "1"));
  // The flag counts at the moment a block is added. B and C are made while it is on, D after it is
  // off.
  pool->CacheNewBlocks = true;
  auto* cached = Block("B");
  auto* used = Block("C");
  used->SetIsUsed(1);
  pool->CacheNewBlocks = false;
  EXPECT_TRUE(cached->Cached);
  EXPECT_FALSE(Block("D")->Cached);
  cached->SetIsUsed(0);
  EXPECT_TRUE(pool->FindBlock("B", "1"));
  // The cached B and the never used D both go, since neither has a use. C stays but loses its
  // cached mark, so from here on it frees itself when its last use ends.
  pool->RemoveUnusedBlocks();
  ASSERT_EQ(pool->Count(), 1);
  EXPECT_EQ(pool->Blocks(0), used);
  EXPECT_FALSE(used->Cached);

  used->SetFlipedNormals(true);
  EXPECT_EQ(dynamic_cast<TGLCubeEx*>(used->Children(0))->MyNormalsOrientation, TMeshNormalsOrientation::mnoInvert);
}

}  // namespace
}  // namespace kelmoria

#pragma once
// What the scene imports ask of the article configurator control: the
// block data of a parts list and the catalogue blocks of ODB graphics.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GLMaterialManager.h"
#include "GLPartsList.h"

namespace kelmoria {

class IArtivonXGraphics : public IArtivonXMaterials {
 public:
  // The block data (a CXF stream) of the listed blocks; empty for none.
  virtual std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int ArticleIndex, const std::vector<std::uint8_t>& BlockList) = 0;
  // Completes the request document in place with the blocks it names.
  virtual void vqvox_ArticleOCDGraphicXML(int ArticleIndex, std::string& GraphicXML) = 0;
};

// The shipped loader: LoadCXFBlocks, with the versions of the new blocks
// as the parts list names them (the block reader joins a version's two
// words with a blank, so a one-word version would end in one and no part
// would find its block).
TCXFLoad LoadPartsListCXFBlocks(std::istream& Stream, TGLBlockPool& Pool, const std::string& Dimension);

// Two hexadecimal digits per byte; nothing for an odd length or another
// character.
bool HexToBytes(const std::string& Text, std::string& Bytes);

}  // namespace kelmoria

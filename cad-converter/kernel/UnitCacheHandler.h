#pragma once
// Reads the entity dump of the conversion service into named blocks of
// cached entities and draws or writes them.

#include <string>

#include "UnitCacheBlockList.h"

namespace kelmoria::cadkern {

class TCacheHandler {
 public:
  TCacheHandler() = default;
  TCacheHandler(const TCacheHandler&) = delete;
  TCacheHandler& operator=(const TCacheHandler&) = delete;

  // Replaces the cache with the dump in the file, which must exist. A file
  // of one line or none leaves the cache empty and the layers as they were.
  // The file is read in pieces of kFilePiece bytes as the reading goes on.
  void ReadBlocklistFromFile(const std::string& aFilename);
  static constexpr std::size_t kFilePiece = std::size_t(1) << 20;
  // Reads dump lines already in memory (line 1 the layers).
  void ReadLisp(const TDumpLines& aLisp);
  void ReadLisp(TDumpLineSource& aLisp);
  // Resolves block references read before their block; raises
  // "Fehler bei Blockzuordnung" for a name no block has.
  void GetMissingBlocks();

  bool IsBlockInCache(const std::string& aBlockName) const { return FBlockList.FindByName(aBlockName) != nullptr; }
  void ClearCache();
  void ClearCacheBlock(const std::string& aBlockName);
  TCacheBlock* FindBlock(const std::string& aBlockName) const { return FBlockList.FindByName(aBlockName); }

  // Identity matrix; the layer form draws only entities on those layers.
  void Draw(const std::string& aBlockName, IScene& aScene) const;
  void Draw(const std::string& aBlockName, IScene& aScene, const TStringList& aLayers) const;

  std::string GetEGMSBlock(const std::string& aBlockName) const;
  std::string GetGEOBlock(const std::string& aBlockName) const;
  std::string GetInfoBlock(const std::string& aBlockName) const;

  const TStringList& LayerList() const { return FLayerList; }
  const TCacheBlockList& BlockList() const { return FBlockList; }
  TMessageEvent ErrorProtocolEvent;
  void DoErrorProtocol(const std::string& aMessage) const;

  // The lines of a dump file: a byte-order mark selects UTF-8 or UTF-16,
  // otherwise the text is Windows-1252. Lines end at CR, LF or CR LF.
  static TDumpLines LoadLines(const std::string& aFilename);
  static TDumpLines SplitLines(const std::string& aText);

 private:
  TCacheBlock& NewBlock(std::string aName);
  TCacheBlock* DrawTarget(const std::string& aBlockName) const;

  TCacheBlockList FBlockList;
  TStringList FLayerList;
};

}  // namespace kelmoria::cadkern

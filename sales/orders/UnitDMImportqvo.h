#pragma once
// The older planner's planning data files (.qvo plannings, .qvb blocks and
// its Default.qvx): their commercial sections read into records, and those
// records written as lines, articles, conditions, texts, addresses and the
// planning of a sales document.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "SharedSlots.h"
#include "UnitConfig.h"
#include "UnitErstanmeldung.h"

namespace kelmoria {

class TDMMain;

// The records keep the names of the file's sections; their own namespace
// keeps them apart from the exchange formats' addresses and suppliers.
namespace qvo {

struct TMerkmal {
  std::string OTabKey, APos, Name, Text;
  bool DruckJN = false, DruckJN2 = false, Ausblend = false;
};

struct TVariante {
  std::string Text, Code;
};

struct TCustomVorgangszeile {
  virtual ~TCustomVorgangszeile() = default;
  int Menge = 0;
  bool Alternativ = false;
};

struct TArtikel : TCustomVorgangszeile {
  std::string HerstellerCode, ArtikelNr;
  double Preis = 0;
  bool Sonderanf = false;
  double ProzEK = 0, ProzVK = 0, ProzListen = 0, ProzAnlieferung = 0, ProzVertragen = 0, ProzMontage = 0;
  int Preisbasis = 0;
  std::string Memo;
};

struct TFOSArtikel : TArtikel {
  std::string SerieCode, BasisArtikelNr, GrafikArtikelNr, Anzeige, Kurztext, MasseX, MasseY, MasseZ;
  std::int32_t GrafikID = 0;
  std::string ArtVersion, Basistext;
  std::vector<TMerkmal> Merkmale;
  std::vector<TVariante> Varianten;
  // per feature: the index of its chosen variant, -1 for none
  std::vector<int> ExtMerkmale;
};

struct TText : TCustomVorgangszeile {
  std::string Text;
};
struct TVZMemo : TText {};
struct TTitel : TText {};
struct TSumme : TText {};

struct TAdresse {
  std::string Name1, Name2, Strasse, PLZ, Ort, Land, Person, Telefon, Fax, EMail, Funk;
  bool operator==(const TAdresse&) const = default;
};

struct TWaehrung {
  std::string Name, Einheit;
  double Faktor = 0, Mehrwertsteuer = 0;
};

struct TProjektdaten {
  std::string Titel;
  TAdresse Kunde, Haendler, Liefer;
  std::string Bemerkung, Nachbemerkung;
  TWaehrung Waehrung;
};

struct TLieferant {
  TUID AdrID;
  std::string FOS, Name1, Name2, Strasse, PLZ, Ort, Land, Kundennummer;
  int Preisbasis = 0;
  double ProzListen = 0, ProzEK = 0, ProzVK = 0, ProzAnlieferung = 0, ProzVertragen = 0, ProzMontage = 0;
};

// The file's commercial content; reading touches no database.
class TqvoDaten {
 public:
  // Reads and decompresses the file and checks its first text line; raises
  // with a German message when the file cannot be read.
  void Load(const std::string& FileName);
  // For tests and the fuzz target: the text lines as the loader gives them.
  void SetLines(std::vector<std::string> Lines);
  // Everything: records, suppliers, currency and project data.
  void ReadRecords();
  // Only the top-level keys, the project and the manufacturers.
  void ReadProjektdaten();

  const std::vector<std::unique_ptr<TCustomVorgangszeile>>& Records() const { return records_; }
  const TProjektdaten& Projekt() const { return projekt_; }
  std::vector<TLieferant>& Lieferanten() { return lieferanten_; }
  const std::vector<TLieferant>& Lieferanten() const { return lieferanten_; }
  // Factors the file gave as "NAN", empty or unreadable, read as 0 %.
  const std::vector<std::string>& Hinweise() const { return hinweise_; }

 private:
  void Walk(bool AllSections);
  bool TopLevelKey(const std::string& Line);
  void ReadArtikel(std::size_t& Index, const std::string& EndLine, bool FOS, bool Euroman);
  void ReadText(std::size_t& Index, const std::string& EndLine, std::unique_ptr<TText> Record);
  void ReadProjekt(std::size_t& Index);
  void ReadAdresse(std::size_t& Index, const std::string& Name, TAdresse& A);
  void ReadLieferant(std::size_t& Index);
  double Percent(const std::string& Line);
  std::string TextBlock(std::size_t From, const std::string& EndLine, bool SkipMemoLines) const;

  std::vector<std::string> lines_;
  std::vector<std::unique_ptr<TCustomVorgangszeile>> records_;
  TProjektdaten projekt_;
  std::vector<TLieferant> lieferanten_;
  std::vector<std::string> hinweise_;
};

// What the import needs of the planner: the file's scene, its graphics'
// previews and the scene to store. Without one (lines-only, or no planner)
// every graphic counts as present and nothing is rendered or stored.
class IqvoPlanung {
 public:
  virtual ~IqvoPlanung() = default;
  virtual void LoadqvoPlanungFile(const std::string& FileName) = 0;
  virtual bool ObjectExists(std::int32_t GrafikID) = 0;
  // The 200 x 150 JPEG preview of a graphic; empty when it cannot be drawn.
  virtual db::TBytes GetBitmap(std::int32_t GrafikID) = 0;
  virtual db::TBytes SaveSceneToStream() = 0;
};
using TqvoPlanungFactory = std::function<std::unique_ptr<IqvoPlanung>()>;

class TDMImportqvo : public IDMImportqvo {
 public:
  // Planung: the planner of a full import; null stores no planning.
  explicit TDMImportqvo(TDMMain& DM, std::unique_ptr<IqvoPlanung> Planung = nullptr);
  ~TDMImportqvo() override;

  // first-run wizard
  void ReadProjektdaten(const std::string& FileName) override;
  const TImportqvoAdresse& Adresse() const override { return adresse_; }
  // Both raise after rolling back, so that a failure is not taken for success.
  TUID GetOrtID(const std::string& PLZ, const std::string& Ort, const std::string& Land) override;
  void AdressenSpeichern() override;

  // Full import into an existing, empty document, in a transaction of its
  // own; raises after rolling back.
  void ImportDatei(const std::string& FileName, const TUID& VorgangID);
  // Lines only, in the caller's transaction; appends (new line, graphic) per
  // catalogue article to Pairs. Raises with the transaction still open.
  void ImportZeilen(const std::string& FileName, const TUID& VorgangID, TVZGrafikIDArray& Pairs,
                    db::TTransaction& Transaction);

  TqvoDaten& Daten() { return daten_; }

 private:
  void WriteRecords();
  void UpdateVorgang();
  void UpdateVorgangsAdressen(const TAdresse& C, const TAdresse& D);
  void InsertZeile(const TCustomVorgangszeile& Record);
  TUID InsertArtikel(const TArtikel& Record, const TUID& ZeileID);
  void InsertArtikelKonditionen(const TArtikel& Record, const TUID& ArtID);
  TUID InsertText(const TUID& ZeileID, const std::string& Memo, const std::string& Kurztext);
  void InsertPlanung();
  TUID SaveLieferant(const TLieferant& L);
  TUID GetOrtIDInTransaction(const std::string& PLZ, const std::string& Ort, const std::string& Land);
  TUID GetProjID();
  void Rollback(db::TTransaction& T);

  TDMMain& dm_;
  std::unique_ptr<IqvoPlanung> planung_;
  db::TTransaction ibt_;
  db::TTransaction* t_ = nullptr;
  bool nurZeilen_ = false;
  TUID vorgangID_, projID_;
  std::string fileName_;
  TqvoDaten daten_;
  TImportqvoAdresse adresse_;
  TVZGrafikIDArray pairs_;
};

// The texts of a catalogue article's features, one line each.
std::string BuildVarText(const TFOSArtikel& A);
// Key, position, name and code of each chosen feature, ";"-separated.
std::string BuildReInitString(const TFOSArtikel& A);

}  // namespace qvo

using qvo::IqvoPlanung;
using qvo::TDMImportqvo;

// core.DMImportqvo and planung.ImportPlanungsZeilen: the older planner's
// project and block files.
void RegisterDMImportqvo();

}  // namespace kelmoria

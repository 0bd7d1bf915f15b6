#pragma once
// Readable numbers of addresses, documents, projects, articles and purchase
// orders, drawn from the tenant's number masks. A mask mixes fixed
// characters with "|J" (year), "|M" (month), "|K" (user short code) and
// "|X" (counter digit); the counter follows the highest existing number.
// A draw reserves nothing: two users drawing at once get the same number.
// The unique indexes on the numbered columns (master addresses, active
// documents, projects, purchase orders) refuse the second store, and
// StoreWithDrawnNumber draws again for the storing caller. Own article
// numbers may repeat: the article module allows duplicates.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// Failures of a draw that has no usable number (German message).
class ENummernmaske : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TNummernmaske {
 public:
  TNummernmaske() = default;

  // The user's short code; longer codes are cut to 4 characters.
  void SetKuerzel(const std::string& kuerzel);
  const std::string& Kuerzel() const { return kuerzel_; }

  // Pattern for LIKE: year, month and short code expanded, "|X" as "_".
  std::string GetLikeMask(const std::string& mask) const { return GetLikeMask(mask, TDateTime::Date()); }
  std::string GetLikeMask(const std::string& mask, TDateTime today) const;
  // The number after highest (may be empty). Throws ENummernmaske when the
  // counter would need more places than the mask has.
  std::string GetNextNumber(const std::string& mask, const std::string& highest) const {
    return GetNextNumber(mask, highest, TDateTime::Date());
  }
  std::string GetNextNumber(const std::string& mask, const std::string& highest, TDateTime today) const;

 private:
  std::string ExpandDateAndUser(const std::string& mask, TDateTime today) const;
  std::string kuerzel_;
};

// The fixed start of a LIKE pattern: everything before its first wildcard
// ("_" or "%"). Every text the pattern matches begins with it.
std::string LikePrefix(const std::string& pattern);

// ---- draws of the main data module
// Without a transaction the statements run in IBTransaction1 (started when
// needed); either way an active IBTransaction1 is committed at the end.
std::string GetNextAdressnummer(TDMMain& dm, TAdresstyp typ, db::TTransaction* transaction = nullptr);
std::string GetNextVorgangsnummer(TDMMain& dm, int vorgangsart);
// The same draws, past a number whose store was refused (stored by another
// workstation, committed or not): the next number after the higher of both.
std::string GetNextAdressnummerNach(TDMMain& dm, TAdresstyp typ, const std::string& refused,
                                    db::TTransaction* transaction = nullptr);
std::string GetNextVorgangsnummerNach(TDMMain& dm, int vorgangsart, const std::string& refused);
// Everything in the caller's started transaction; nothing is ended.
std::string GetNextVorgangsnummerInTransaction(TDMMain& dm, int vorgangsart, db::TTransaction* transaction);
std::string GetNextProjektnummer(TDMMain& dm);
std::string GetNextArtikelnummer(TDMMain& dm);
std::string GetNextBestellnummer(TDMMain& dm);

// True for the database's refusal of a stored duplicate number: a unique
// index or the duplicate-number exceptions of the schema.
bool IsDuplicateNumberError(const db::EDatabaseError& e);

// Draws a number and stores the record carrying it; when the store meets a
// duplicate (another user stored the same number meanwhile) it draws again.
// store must leave nothing half-written when it throws. Gives the stored
// number; after `attempts` duplicates the last refusal passes on.
std::string StoreWithDrawnNumber(const std::function<std::string()>& draw,
                                 const std::function<void(const std::string&)>& store, int attempts = 10);
// Serialises the new numbers of one kind between workstations: the row of
// the kind's mask is locked from the draw until the storing transaction has
// ended (waiting at most a few seconds for another workstation's store),
// so a draw under the lock sees every number stored before it and no two
// stores race for the same one. Without the lock (held too long elsewhere)
// the store still goes through StoreWithDrawnNumber's retries.
class TNummernSperre {
 public:
  explicit TNummernSperre(TDMMain& dm);
  ~TNummernSperre();
  TNummernSperre(const TNummernSperre&) = delete;
  TNummernSperre& operator=(const TNummernSperre&) = delete;
  // True when the lock is held (also when it was held already).
  bool Adressnummern(TAdresstyp typ);
  bool Vorgangsnummern(int vorgangsart);
  // After the storing transaction has ended; harmless without a lock.
  void Freigeben();

 private:
  bool Sperren(const char* sql, int sel);
  db::TTransaction transaction_;
};

// Tries of a store whose number was drawn for it: every refused try moves
// past at least one number another workstation took meanwhile.
inline constexpr int kNummernVersuche = 40;
// draw gets the number refused last (empty at first), so each new try moves
// past the numbers stored meanwhile; a short pause grows before each try.
std::string StoreWithDrawnNumber(const std::function<std::string(const std::string& refused)>& draw,
                                 const std::function<void(const std::string&)>& store, int attempts = 10);

}  // namespace kelmoria

#pragma once
// What the data manager checks of the installation at start: whether it is
// sound enough to change manufacturer data, and the data folder a user
// chose when none was set.

#include <string>

namespace kelmoria::datamanager {

// Sound when the data and the program folder exist and the catalogue
// server answered the echo; otherwise nothing may be installed or removed.
bool InstallationIntakt(const std::string& aDatenPfad, const std::string& aProgrammPfad, bool aEchoOk);

// Takes over a data folder the user chose: its fos and ocd folders are made
// and the folder is kept in the registry. Gives the folder, or empty when it
// was declined (empty) or cannot be made; then nothing is kept.
std::string DatenordnerUebernehmen(const std::string& aGewaehlt);

}  // namespace kelmoria::datamanager

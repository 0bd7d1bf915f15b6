#pragma once
// The unique indexes of the tenant schema that guard numbers and single
// rows refuse a duplicate before the schema's own checks run (those count
// after the store). Their refusal reaches the user as the schema's
// message instead of the engine's unique-key text: one table here, keyed
// by index name, put into the db layer's slot by the program's wiring.

#include <string>

namespace kelmoria {

// The translated message for an index; empty for an index not listed.
std::string UniqueKeyMessage(const std::string& index);

// Lets every database error of the process carry these messages
// (PlatformDbSlots().DuplicateKeyMessages).
void RegisterUniqueKeyMessages();

}  // namespace kelmoria

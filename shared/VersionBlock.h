#pragma once
// Layout of the version block that every program carries in place of a
// Windows version resource (written by VersionResource.cpp, read back by
// GetFileVersionStrings):
//
//   marker '\0' "VarFileInfo\Translation" '\0' translations '\0'
//   { "StringFileInfo\<translation>\<name>" '\0' value '\0' } '\0'
//
// translations: entries of eight hexadecimal digits (language, then code
// page), separated by spaces; the first one is used. Values are UTF-8. An
// empty key ends the block.
//
// The marker is given in two halves: the reader joins them at run time, so
// a program file never holds the whole marker except in its own block.

#define KELMORIA_VERSION_MARKER_HEAD "\x7fKELMORIA"
#define KELMORIA_VERSION_MARKER_TAIL "-VERSIONBLOCK\x01"
#define KELMORIA_VERSION_TRANSLATION_KEY "VarFileInfo\\Translation"
#define KELMORIA_VERSION_STRING_PREFIX "StringFileInfo\\"

// Upper bound of a block, so a stray marker cannot make the reader walk
// the rest of a large file.
inline constexpr unsigned kKelmoriaVersionBlockMax = 64 * 1024;

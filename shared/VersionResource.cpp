// The version block of a program (layout in VersionBlock.h), compiled into
// every program in place of a version resource, so GetFileVersionStrings
// reads the program's strings from its file.
//
// OriginalFileName comes from the compile definition
// KELMORIA_ORIGINAL_FILE_NAME (the program's file name, set per program);
// without it the block has no such entry and the field reads empty.

#include "KelmoriaVersion.h"
#include "VersionBlock.h"

#define KELMORIA_VERSION_TRANSLATION "040704E4"
#define KELMORIA_VERSION_ENTRY(name, value) \
  KELMORIA_VERSION_STRING_PREFIX KELMORIA_VERSION_TRANSLATION "\\" name "\0" value "\0"

#ifdef KELMORIA_ORIGINAL_FILE_NAME
#define KELMORIA_VERSION_ORIGINAL_ENTRY KELMORIA_VERSION_ENTRY("OriginalFileName", KELMORIA_ORIGINAL_FILE_NAME)
#else
#define KELMORIA_VERSION_ORIGINAL_ENTRY ""
#endif

#if defined(__has_attribute)
#if __has_attribute(retain)
#define KELMORIA_RETAIN __attribute__((retain))
#endif
#endif
#ifndef KELMORIA_RETAIN
#define KELMORIA_RETAIN
#endif

namespace {

// used: the compiler keeps it although nothing reads it; retain and its
// own section: the linker keeps it even with --gc-sections.
__attribute__((used, section(".kelmoria_version"))) KELMORIA_RETAIN const char kVersionBlock[] =
    KELMORIA_VERSION_MARKER_HEAD KELMORIA_VERSION_MARKER_TAIL "\0"
    KELMORIA_VERSION_TRANSLATION_KEY "\0" KELMORIA_VERSION_TRANSLATION "\0"
    KELMORIA_VERSION_ENTRY("CompanyName", KELMORIA_COMPANY_NAME)
    KELMORIA_VERSION_ORIGINAL_ENTRY
    KELMORIA_VERSION_ENTRY("FileVersion", KELMORIA_FILE_VERSION)
    KELMORIA_VERSION_ENTRY("LegalCopyright", KELMORIA_LEGAL_COPYRIGHT)
    KELMORIA_VERSION_ENTRY("ProductName", KELMORIA_PRODUCT_NAME)
    KELMORIA_VERSION_ENTRY("ProductVersion", KELMORIA_PRODUCT_VERSION);
// The array's own terminating NUL is the empty key that ends the block.

}  // namespace

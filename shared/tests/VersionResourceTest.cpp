// Built like a program: this test links the version block and the reader
// into one file, as every program does.

#include <gtest/gtest.h>

#include "KelmoriaVersion.h"
#include "zqUtils.h"

namespace {

// The reader must find this program's block, and not its own search
// pattern somewhere in its code.
TEST(VersionResourceTest, ProgramReadsItsOwnBlock) {
  const kelmoria::zqFileInfoRecord info = kelmoria::GetFileVersionStrings("/proc/self/exe");
  EXPECT_EQ(info.CompanyName, KELMORIA_COMPANY_NAME);
  EXPECT_EQ(info.FileVersion, KELMORIA_FILE_VERSION);
  EXPECT_EQ(info.LegalCopyright, KELMORIA_LEGAL_COPYRIGHT);
  EXPECT_EQ(info.ProductName, KELMORIA_PRODUCT_NAME);
  EXPECT_EQ(info.ProductVersion, KELMORIA_PRODUCT_VERSION);
#ifdef KELMORIA_ORIGINAL_FILE_NAME
  EXPECT_EQ(info.OriginalFileName, KELMORIA_ORIGINAL_FILE_NAME);
#endif
}

}  // namespace

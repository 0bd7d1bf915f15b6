/*
 * Checks the file helpers against real files in the temporary folder: digest, sizes, write
 * permission and moving to the trash. Hidden names, subfolders and links are mixed in, because the
 * helpers treat them differently from one another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FosFileUtils.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;

TEST(FosFileUtilsTest, DigestAndSize) {
  const fs::path f = TempDir() / "abc.txt";
  WriteFile(f, "abc");
  EXPECT_EQ(GetFileMD5(f.string()), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(GetFileSize64(f.string()), 3);
  // A missing file counts as size 0, whereas asking for its digest throws.
  EXPECT_EQ(GetFileSize64((TempDir() / "missing").string()), 0);
  EXPECT_THROW(GetFileMD5((TempDir() / "missing").string()), std::exception);
}

TEST(FosFileUtilsTest, FolderSize) {
  const fs::path root = TempDir() / "size";
  WriteFile(root / "a", std::string(10, 'a'));
  WriteFile(root / ".hidden", std::string(5, 'h'));  // files are counted whatever their name
  WriteFile(root / "sub/b", std::string(100, 'b'));
  WriteFile(root / "sub/deeper/c", std::string(1000, 'c'));
  WriteFile(root / ".dotfolder/d", std::string(10000, 'd'));
  // Points back at its own parent, so a walk that followed links would count files again.
  fs::create_directory_symlink(root, root / "loop");
  // 10 + 5: direct files only, the hidden one included.
  EXPECT_EQ(GetFolderSize(root.string(), false), 15);
  // 15 + 100 + 1000. The 10000 bytes are left out because folders with a leading dot are not
  // entered, though hidden files are counted.
  EXPECT_EQ(GetFolderSize(root.string(), true), 1115);
  EXPECT_EQ(GetFolderSize((root / "missing").string(), true), 0);
}

TEST(FosFileUtilsTest, ClearsReadOnlyOfDirectEntries) {
  const fs::path root = TempDir() / "ro";
  WriteFile(root / "a", "a");
  WriteFile(root / ".b", "b");
  WriteFile(root / "sub/c", "c");
  for (const char* p : {"a", ".b", "sub/c"}) fs::permissions(root / p, fs::perms::owner_write, fs::perm_options::remove);
  ClearReadOnlyFlags(root.string());
  auto writable = [&](const char* p) {
    return (fs::status(root / p).permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  EXPECT_TRUE(writable("a"));
  // Hidden files keep their read-only state, unlike in the size count.
  EXPECT_FALSE(writable(".b"));
  EXPECT_FALSE(writable("sub/c"));  // not recursive
}

TEST(FosFileUtilsTest, DeleteMovesToTheTrash) {
  const fs::path data = TempDir() / "xdgdata";
  // Sends the trash into the test's own folder instead of the user's. It has to be set before the
  // first DeleteFolder call.
  ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
  const fs::path folder = TempDir() / "fos/ab";
  WriteFile(folder / "paradox/ab_her.db", "x");
  WriteFile(TempDir() / "fos/other", "bleibt");
  EXPECT_TRUE(DeleteFolder(folder.string(), true));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ReadFile(data / "Trash/files/ab/paradox/ab_her.db"), "x");
  const std::string info = ReadFile(data / "Trash/info/ab.trashinfo");
  EXPECT_NE(info.find("Path=" + folder.string()), std::string::npos);
  EXPECT_TRUE(fs::exists(TempDir() / "fos/other"));

  // a second item of the same name gets a name of its own
  WriteFile(folder / "again", "y");
  EXPECT_TRUE(DeleteFolder(folder.string(), true));
  EXPECT_EQ(ReadFile(data / "Trash/files/ab.2/again"), "y");
  // The folder is already gone, which gives false and no exception.
  EXPECT_FALSE(DeleteFolder(folder.string(), true));
}

}  // namespace

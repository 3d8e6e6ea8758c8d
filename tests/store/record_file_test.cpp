// Files written anew beside their target and renamed: a link stays a link, a write-protected
// file stays as it is.
#include "store/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/io_error.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

class RecordFileTest : public testing::TempDirTest {
 protected:
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The two ways a file is written anew: on its own, and as a step of a change of a database.
struct Writer {
  const char* name;
  std::function<void(const std::string& db_mus, const std::string& path, std::vector<uint8_t> bytes)> write;
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"ReplaceFile",
       [](const std::string&, const std::string& path, std::vector<uint8_t> bytes) {
         ReplaceFile(path, 1, [&](RecordFile& f) { f.WriteBlock(0, bytes.size(), bytes); });
       }},
      {"StoreChange::ReplaceFile",
       [](const std::string& db_mus, const std::string& path, std::vector<uint8_t> bytes) {
         StoreChange change(DatabasePathsFor(db_mus));
         change.ReplaceFile(path, 1, [&](RecordFile& f) { f.WriteBlock(0, bytes.size(), bytes); });
         change.Commit();
       }},
  };
  return writers;
}

TEST_F(RecordFileTest, ALinkStaysALinkAndItsTargetGetsTheNewContent) {
  for (const Writer& w : Writers()) {
    for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
    const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{.titel = "Adagio"}});
    fs::create_directory(Path("echt"));
    testing::WriteBytes(Path("echt/ziel.asc"), {1, 2, 3});
    // A relative link to a relative link.
    fs::create_symlink("echt/ziel.asc", Path("zwischen.asc"));
    fs::create_symlink("zwischen.asc", Path("link.asc"));
    w.write(db.mus, Path("link.asc"), {7, 8});
    EXPECT_TRUE(fs::is_symlink(Path("link.asc"))) << w.name;
    EXPECT_TRUE(fs::is_symlink(Path("zwischen.asc"))) << w.name;
    EXPECT_EQ(ReadBytes(Path("echt/ziel.asc")), (std::vector<uint8_t>{7, 8})) << w.name;
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.DAT", "a.IDX", "a.MUS", "a.TAG", "echt", "link.asc",
                                                 "zwischen.asc"}))
        << w.name;
    // A link to a file not yet there: the file is made where the link points.
    fs::create_symlink("echt/neu.asc", Path("neu.asc"));
    w.write(db.mus, Path("neu.asc"), {9});
    EXPECT_TRUE(fs::is_symlink(Path("neu.asc"))) << w.name;
    EXPECT_EQ(ReadBytes(Path("echt/neu.asc")), std::vector<uint8_t>{9}) << w.name;
  }
}

// Whoever runs the tests, root too: a file whose mode grants no write permission is refused.
TEST_F(RecordFileTest, AWriteProtectedFileIsRefusedAndStaysAsItWas) {
  for (const Writer& w : Writers()) {
    for (const bool through_link : {false, true}) {
      for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
      const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{.titel = "Adagio"}});
      testing::WriteBytes(Path("alt.asc"), {1, 2, 3});
      fs::permissions(Path("alt.asc"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      if (through_link) fs::create_symlink("alt.asc", Path("link.asc"));
      const std::vector<std::string> names = Names();
      const std::string target = Path(through_link ? "link.asc" : "alt.asc");
      EXPECT_EQ(testing::IoCodeOf([&] { w.write(db.mus, target, {7, 8}); }), kAccessDenied) << w.name;
      EXPECT_EQ(ReadBytes(Path("alt.asc")), (std::vector<uint8_t>{1, 2, 3})) << w.name;
      EXPECT_EQ(fs::status(Path("alt.asc")).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
          << w.name;
      EXPECT_EQ(Names(), names) << w.name << ": nothing left beside it";
    }
  }
}

// An error of the file layer names the file it is about, so that a message can name it.
TEST_F(RecordFileTest, AnErrorNamesTheFileItIsAbout) {
  const std::string missing = (dir() / "samm.TAG").string();
  const std::string short_file = (dir() / "kurz.IDX").string();
  testing::WriteBytes(short_file, std::vector<uint8_t>(10, 0));
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string path;
    int code;
  };
  const std::vector<Case> cases = {
      {"open a missing file", [&] { RecordFile f(missing, 4, RecordFile::Mode::Read); }, missing, kFileNotFound},
      {"read past the end",
       [&] {
         RecordFile f(short_file, 55, RecordFile::Mode::Read);
         std::vector<uint8_t> record(55);
         f.Read(0, record);
       },
       short_file, kReadPastEof},
      {"erase a missing file", [&] { EraseFile(missing); }, missing, kFileNotFound},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.path(), c.path) << c.what;
    }
  }
}

}  // namespace
// A new content written into a spare that holds other bytes shows none of them: a content
// that covers the file from its start is cut to its length, and one with a gap goes into a new
// file, where the gap reads as zeros.
TEST_F(RecordFileTest, ANewContentInASpareShowsNoneOfItsOldBytes) {
  struct Case {
    const char* name;
    int64_t offset;  // where the four new bytes are written
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"from the start", 0, {1, 2, 3, 4}},
      {"after a gap", 3, {0, 0, 0, 1, 2, 3, 4}},
  };
  const std::string target = Path("a.IDX");
  for (const Case& c : cases) {
    testing::WriteBytes(target, {9});
    testing::WriteBytes(SpareOf(target), std::vector<uint8_t>(100, 0xEE));
    const std::string temp = WriteTempBeside(
        target, 1, [&](RecordFile& f) { f.WriteBlock(c.offset, 4, std::vector<uint8_t>{1, 2, 3, 4}); }, true, true);
    EXPECT_EQ(testing::ReadBytes(temp), c.expected) << c.name;
    fs::remove(temp);
  }
}

}  // namespace musik

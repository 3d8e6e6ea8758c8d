// Files written anew beside their target and renamed: a link stays a link, a write-protected
// file stays as it is.
#include "store/record_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/export_writer.h"
#include "store/io_error.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/fifo_reader.h"
#include "support/temp_dir.h"
#include "tools/utf8_export.h"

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

// A target that is not a regular file is written into, never renamed over: a FIFO stays a
// FIFO and its reader gets the content, a device node stays the device; a folder is refused.
// The change of a database, which can only rename, refuses a FIFO and leaves it.
TEST_F(RecordFileTest, ADeviceOrAFifoIsWrittenIntoAndStaysWhatItWas) {
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{.titel = "Adagio"}, {.titel = "Blues"}});
  ExportDatabase(db, Path("vorlage.asc"), {';', true});
  const std::string exported = testing::ReadFileText(Path("vorlage.asc"));
  fs::remove(Path("vorlage.asc"));
  struct InPlaceWriter {
    const char* name;
    std::function<void(const std::string& path)> write;
    std::string content;  // what it writes; empty: it refuses
  };
  const std::vector<InPlaceWriter> writers = {
      {"ReplaceFile",
       [](const std::string& path) {
         ReplaceFile(path, 1, [](RecordFile& f) { f.WriteBlock(0, 3, std::vector<uint8_t>{'a', 'b', 'c'}); });
       },
       "abc"},
      {"ExportDatabase", [&](const std::string& path) { ExportDatabase(db, path, {';', true}); }, exported},
      {"StoreChange::ReplaceFile",
       [&](const std::string& path) {
         StoreChange change(db);
         change.ReplaceFile(path, 1, [](RecordFile& f) { f.WriteBlock(0, 1, std::vector<uint8_t>{'x'}); });
         change.Commit();
       },
       ""},
  };
  const std::vector<std::string> names = Names();
  for (const InPlaceWriter& w : writers) {
    const std::string fifo = Path("leitung");
    testing::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ready());
    const int code = testing::IoCodeOf([&] { w.write(fifo); });
    const std::string got = reader.Finish();
    EXPECT_EQ(code, w.content.empty() ? kAccessDenied : 0) << w.name;
    EXPECT_EQ(got, w.content) << w.name;
    EXPECT_TRUE(fs::is_fifo(fifo)) << w.name;
    fs::remove(fifo);

    // A folder is refused and stays as it was.
    fs::create_directory(Path("ordner"));
    EXPECT_EQ(testing::IoCodeOf([&] { w.write(Path("ordner")); }), kAccessDenied) << w.name;
    EXPECT_TRUE(fs::is_directory(Path("ordner"))) << w.name;
    EXPECT_TRUE(fs::is_empty(Path("ordner"))) << w.name;
    fs::remove(Path("ordner"));
    EXPECT_EQ(Names(), names) << w.name << ": nothing left beside them";
  }
}

// An export killed at any of its file changes leaves its temporary file, which the next export
// to the same output removes; one that a running export holds stays.
TEST_F(RecordFileTest, TheNextExportRemovesTheTemporaryFilesOfAKilledOne) {
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{.titel = "Adagio"}, {.titel = "Blues"}});
  const std::string out = Path("out.txt");
  for (const bool utf8 : {false, true}) {
    const auto run = [&] { utf8 ? ExportDatabaseAsUtf8(db, out, {}) : ExportDatabase(db, out, {}); };
    run();
    const std::vector<uint8_t> whole = ReadBytes(out);
    const std::vector<std::string> names = Names();
    bool finished = false;
    for (int k = 1; !finished && k < 50; ++k) {
      finished = testing::RunWithCrashAt(k, run);
      EXPECT_EQ(ReadBytes(out), whole) << "kill " << k;
      run();
      EXPECT_EQ(Names(), names) << "kill " << k << (utf8 ? ", UTF-8" : "");
    }
    EXPECT_TRUE(finished);
  }
  // A temporary file that another export holds is not another run's leftover.
  const std::string held = out + kTempMarker + "Ab12Cd";
  testing::WriteBytes(held, {1});
  const int hold = HoldTemp(held);
  ASSERT_GE(hold, 0);
  ExportDatabase(db, out, {});
  EXPECT_TRUE(fs::exists(held));
  ::close(hold);
  ExportDatabase(db, out, {});
  EXPECT_FALSE(fs::exists(held));
}

// A device node of one's own (the null device, made with mknod, which needs root) stays the
// device.
TEST_F(RecordFileTest, ADeviceNodeStaysTheDevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{.titel = "Adagio"}});
  const std::string node = Path("nichts");
  ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ReplaceFile(node, 1, [](RecordFile& f) { f.WriteBlock(0, 3, std::vector<uint8_t>{'a', 'b', 'c'}); });
  ExportDatabase(db, node, {'\t', false});
  struct stat st {};
  ASSERT_EQ(::stat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.DAT", "a.IDX", "a.MUS", "a.TAG", "nichts"}));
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

#include "scan/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "store/io_error.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

class MappedRecordFileTest : public testing::TempDirTest {};

int CodeOfRecord(MappedRecordFile& file, int64_t n) {
  try {
    file.Record(n);
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

TEST_F(MappedRecordFileTest, MappedAndReadRecordsAgree) {
  // Three whole records of 4 bytes and a partial one, which does not count.
  testing::WriteFileText(Path("f.dat"), "aaaabbbbccccdd");
  for (const auto access : {MappedRecordFile::Access::kMapped, MappedRecordFile::Access::kReadEach}) {
    MappedRecordFile file(Path("f.dat"), 4, access);
    EXPECT_EQ(file.mapped(), access == MappedRecordFile::Access::kMapped);
    EXPECT_EQ(file.record_count(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Record(1)), 4), "bbbb");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Record(2)), 4), "cccc");
    EXPECT_EQ(CodeOfRecord(file, 3), kReadPastEof);
    EXPECT_EQ(CodeOfRecord(file, -1), kReadPastEof);
    file.Prefetch(7, 0);  // a hint outside the file is ignored
  }
}

TEST_F(MappedRecordFileTest, EmptyAndMissingFiles) {
  testing::WriteFileText(Path("empty.dat"), "");
  MappedRecordFile empty(Path("empty.dat"), 4);
  EXPECT_EQ(empty.record_count(), 0);
  EXPECT_EQ(CodeOfRecord(empty, 0), kReadPastEof);
  try {
    MappedRecordFile missing(Path("missing.dat"), 4);
    FAIL() << "opened a missing file";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

std::string RecordText(MappedRecordFile& file, int64_t n) {
  return std::string(reinterpret_cast<const char*>(file.Record(n)), 4);
}

// A mapping kept from an earlier command is taken over only while the file is unchanged;
// a record written in place, a longer or shorter file and a file replaced by a rename are
// each read as the file is now.
TEST_F(MappedRecordFileTest, KeptMappingShowsTheFileAsItIsNow) {
  const std::string path = Path("k.dat");
  testing::WriteFileText(path, "aaaabbbb");
  const uint8_t* first = MappedRecordFile(path, 4).mapped_records();
  EXPECT_EQ(MappedRecordFile(path, 4).mapped_records(), first);  // unchanged: taken over
  {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(4);
    out.write("cccc", 4);
  }
  MappedRecordFile in_place(path, 4);
  EXPECT_EQ(RecordText(in_place, 1), "cccc");
  std::ofstream(path, std::ios::app | std::ios::binary) << "dddd";
  MappedRecordFile longer(path, 4);
  EXPECT_EQ(longer.record_count(), 3);
  EXPECT_EQ(RecordText(longer, 2), "dddd");
  testing::WriteFileText(path, "eeee");
  MappedRecordFile shorter(path, 4);
  EXPECT_EQ(shorter.record_count(), 1);
  EXPECT_EQ(CodeOfRecord(shorter, 1), kReadPastEof);
  testing::WriteFileText(Path("new.dat"), "ffff");
  ASSERT_EQ(std::rename(Path("new.dat").c_str(), path.c_str()), 0);
  MappedRecordFile renamed(path, 4);
  EXPECT_EQ(RecordText(renamed, 0), "ffff");
  std::remove(path.c_str());
  EXPECT_EQ(testing::IoCodeOf([&] { MappedRecordFile gone(path, 4); }), kFileNotFound);
}

// The SIGBUS handler takes care of the mappings of record files only: a fault in any other
// mapping ends the program as before.
using MappedRecordFileDeathTest = MappedRecordFileTest;
TEST_F(MappedRecordFileDeathTest, OtherBusErrorsStillEndTheProgram) {
  testing::WriteFileText(Path("f.dat"), std::string(8192, 'a'));
  MappedRecordFile file(Path("f.dat"), 4);  // installs the handler
  ASSERT_TRUE(file.mapped());
  EXPECT_EXIT(
      {
        const int fd = ::open(Path("f.dat").c_str(), O_RDONLY);
        auto* p = static_cast<volatile const char*>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
        if (::truncate(Path("f.dat").c_str(), 0) != 0) std::exit(1);
        const char c = p[4096];
        std::exit(c == 0 ? 2 : 3);
      },
      ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(::raise(SIGBUS), ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_FALSE(file.damaged());
}

}  // namespace
}  // namespace musik

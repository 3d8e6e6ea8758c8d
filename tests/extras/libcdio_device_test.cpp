#include "extras/libcdio_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace musik::testing {
namespace {

// The real drive layer on a machine without a CD drive (the usual build machine).
TEST(LibcdioDeviceTest, WithoutADriveOpenFailsWithTheGermanMessage) {
  for (const char* drive : {"/dev/cdrom", "/dev/sr0", "/dev/sr1"}) {
    if (std::filesystem::exists(drive)) GTEST_SKIP() << "this machine has a CD drive";
  }
  LibcdioDevice device;
  std::string error;
  EXPECT_FALSE(device.Open(error));
  EXPECT_EQ(error, "Kein CD-Laufwerk gefunden.");
  EXPECT_FALSE(device.IsOpen());
  uint8_t sector[kCdSectorBytes];
  EXPECT_FALSE(device.ReadSectors(0, 1, sector));
  device.Close();
}

// A disc image with a cue sheet: libcdio reads its table of contents and its CD-Text as from
// a drive, without opening the audio reader.
TEST(LibcdioDeviceTest, ReadsTheTableOfContentsAndCdTextOfADiscImage) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "musik-cd-image";
  std::filesystem::create_directories(dir);
  {
    std::ofstream bin(dir / "disc.bin", std::ios::binary);
    bin << std::string(static_cast<std::size_t>(150 + 225) * kCdSectorBytes, '\0');  // 2 s + 3 s
    std::ofstream cue(dir / "disc.cue");
    // CD-Text is Latin-1 on the disc; libcdio gives it as UTF-8.
    cue << "PERFORMER \"Die Tontr\xE4ger\"\n"
           "TITLE \"Sommerlieder\"\n"
           "FILE \"disc.bin\" BINARY\n"
           "  TRACK 01 AUDIO\n"
           "    TITLE \"Erstes Lied\"\n"
           "    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n"
           "    INDEX 01 00:02:00\n";
  }
  LibcdioDevice device((dir / "disc.cue").string());
  std::vector<CdTrack> toc;
  CdText text;
  std::string error;
  ASSERT_TRUE(device.ReadTableOfContents(toc, text, error)) << error;
  EXPECT_FALSE(device.IsOpen());
  ASSERT_EQ(toc.size(), 2u);
  EXPECT_EQ(toc[0].sector_count, 150);
  EXPECT_EQ(toc[1].sector_count, 225);
  EXPECT_EQ(text.Entry(0), (CdTextFields{"Sommerlieder", "Die Tontr\xC3\xA4ger"}));
  EXPECT_EQ(text.Entry(1).title, "Erstes Lied");
  EXPECT_EQ(text.Entry(2).title, "");  // a field the disc leaves out
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace musik::testing

#include "extras/libcdio_device.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace musik::testing

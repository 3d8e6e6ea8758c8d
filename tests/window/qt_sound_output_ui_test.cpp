#include "window/qt_sound_output_ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace musik::testing {
namespace {

// The real sound output: without a sound device it says so in German; with one, Stop ends a
// Write that waits for room.
TEST(QtSoundOutputTest, StartReportsAMissingDeviceAndStopEndsAWaitingWrite) {
  QtSoundOutput output;
  std::vector<uint8_t> second(44100 * 4);
  EXPECT_FALSE(output.Write(second.data(), second.size()));  // no stream yet
  std::string error;
  if (!output.Start(error)) {
    EXPECT_EQ(error, "Keine Tonausgabe gefunden.");
    EXPECT_FALSE(output.Write(second.data(), second.size()));
    return;
  }
  EXPECT_TRUE(output.Write(second.data(), second.size()));  // the queue holds a second
  std::atomic<int> result{-1};
  std::thread writer([&] { result = output.Write(second.data(), second.size()) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(result, -1);  // waiting: the event loop that feeds the sink is not running
  output.Stop();
  writer.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(output.PlayedBytes(), 0);
}

}  // namespace
}  // namespace musik::testing

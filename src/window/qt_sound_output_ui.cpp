/*
 * Plays 16-bit stereo PCM at 44.1 kHz through a queue between two threads. Write appends blocks on
 * the worker and waits while a second or more is queued; Feed, run by a 20 ms timer, moves what
 * the sink has room for and wakes the writer. mutex_ guards queue_ and stopped_, while sink_ and
 * io_ are also used without it and so belong to the timer's thread. Write accepts data only
 * between a successful Start and the next Stop.
 */
#include "window/qt_sound_output_ui.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

constexpr int kBytesPerSecond = 44100 * 4;
// The worker stays at most this far ahead of what the sink has taken.
constexpr std::size_t kQueueBytes = kBytesPerSecond;

}  // namespace

QtSoundOutput::QtSoundOutput() {
  feed_timer_.setInterval(20);
  connect(&feed_timer_, &QTimer::timeout, this, &QtSoundOutput::Feed);
}

QtSoundOutput::~QtSoundOutput() { Stop(); }

bool QtSoundOutput::Start(std::string& error) {
  Stop();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  QAudioFormat format;
  format.setSampleRate(44100);
  format.setChannelCount(2);
  format.setSampleFormat(QAudioFormat::Int16);
  if (device.isNull()) {
    error = "Keine Tonausgabe gefunden.";
    return false;
  }
  if (!device.isFormatSupported(format)) {
    error = "Die Tonausgabe kann CD-Audio (44,1 kHz, 16 Bit, Stereo) nicht wiedergeben.";
    return false;
  }
  sink_ = std::make_unique<QAudioSink>(device, format);
  sink_->setBufferSize(kBytesPerSecond / 2);
  io_ = sink_->start();
  if (io_ == nullptr) {
    sink_.reset();
    error = "Die Tonausgabe kann nicht geöffnet werden.";
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    stopped_ = false;
  }
  feed_timer_.start();
  return true;
}

bool QtSoundOutput::Write(const uint8_t* pcm, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  // The size is tested before the append, so one block may carry the queue past the limit: 176,399
  // queued bytes still admit a whole block.
  room_.wait(lock, [&] { return stopped_ || queue_.size() < kQueueBytes; });
  if (stopped_) return false;
  queue_.insert(queue_.end(), pcm, pcm + bytes);
  return true;
}

void QtSoundOutput::Feed() {
  if (sink_ == nullptr || io_ == nullptr || sink_->state() == QAudio::SuspendedState) return;
  std::lock_guard lock(mutex_);
  const auto room = static_cast<std::size_t>(std::max<qsizetype>(0, sink_->bytesFree()));
  // Whole 4-byte frames only: room for 1003 bytes and a longer queue give 1000.
  const std::size_t n = std::min(room, queue_.size()) / 4 * 4;
  if (n == 0) return;
  const qint64 written = io_->write(reinterpret_cast<const char*>(queue_.data()), static_cast<qint64>(n));
  if (written > 0) queue_.erase(queue_.begin(), queue_.begin() + written);
  room_.notify_all();
}

void QtSoundOutput::SetPaused(bool paused) {
  if (sink_ == nullptr) return;
  if (paused) {
    sink_->suspend();
  } else {
    sink_->resume();
  }
}

void QtSoundOutput::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock before the wake-up, so that a waiting Write sees it and returns false.
    stopped_ = true;
    queue_.clear();
  }
  room_.notify_all();
  feed_timer_.stop();
  if (sink_ != nullptr) sink_->stop();
  sink_.reset();
  io_ = nullptr;
}

int64_t QtSoundOutput::PlayedBytes() const {
  if (sink_ == nullptr) return 0;
  // Rounded down to a whole frame: 30 microseconds give 5 bytes, hence 4.
  return sink_->processedUSecs() * kBytesPerSecond / 1000000 / 4 * 4;
}

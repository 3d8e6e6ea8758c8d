// QtSoundOutput: the sound output of the CD player through Qt Multimedia (QAudioSink).
#pragma once

#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "extras/cd_device.h"

class QAudioSink;
class QIODevice;

class QtSoundOutput : public QObject, public musik::SoundOutput {
  Q_OBJECT

 public:
  QtSoundOutput();
  ~QtSoundOutput() override;

  bool Start(std::string& error) override;
  bool Write(const uint8_t* pcm, std::size_t bytes) override;
  void SetPaused(bool paused) override;
  void Stop() override;
  int64_t PlayedBytes() const override;

 private:
  // On the user-interface thread: moves queued audio into the sink as far as it has room.
  void Feed();

  std::unique_ptr<QAudioSink> sink_;
  QIODevice* io_ = nullptr;
  QTimer feed_timer_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::vector<uint8_t> queue_;  // filled by the worker, emptied by Feed
  bool stopped_ = true;
};

// ScriptedPlatform: the test stand-in for the platform; answers are queued up front and
// everything the program shows is recorded.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "window/platform_ui.h"
#include "support/fake_cd.h"

class ScriptedPlatform : public Platform {
 public:
  // Answers, taken front first. A question or dialog with nothing queued fails the test.
  std::deque<bool> answers;
  std::deque<std::optional<QString>> file_names;
  std::deque<std::function<int(QDialog&)>> dialogs;
  // Runs while each question is open, before its answer is taken (what the test looks at,
  // or what another program does meanwhile).
  std::function<void()> while_asking;

  // What was shown, in order: "Hinweis: text", "Frage: text", "Fehler: text".
  std::vector<QString> shown;
  std::vector<std::pair<QString, int>> help_calls;
  std::vector<QString> file_filters;
  // The captions of the open dialogs that have one of their own.
  std::vector<QString> file_captions;
  bool busy = false;
  // Every progress dialog started, with the steps reported to it ({done, total}).
  struct ProgressShown {
    QString caption;
    bool can_cancel = false;
    std::vector<std::pair<int64_t, int64_t>> steps;
  };
  std::vector<ProgressShown> progress;
  // The next progress dialog with "Abbrechen" is stopped at this step (1: the first); 0: never.
  int cancel_at_step = 0;
  // The CD player's scripted disc and recording sound output.
  musik::testing::FakeCdDevice cd;
  musik::testing::FakeSoundOutput sound;

  std::vector<QString> Notices() const { return Filter("Hinweis: "); }
  std::vector<QString> Questions() const { return Filter("Frage: "); }
  // The error boxes shown; calling it counts as reading every error box shown so far.
  std::vector<QString> Errors();
  // Forgets what was shown; an error box not read by then fails the test.
  void Clear();
  // The error boxes shown that the test has not read; the window fixture fails on them.
  std::vector<QString> UnreadErrors() const;

  void ShowNotice(QWidget* parent, const QString& text) override;
  bool AskQuestion(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& message) override;
  std::optional<QString> GetSaveFileName(QWidget* parent, const QString& filter) override;
  std::optional<QString> GetOpenFileName(QWidget* parent, const QString& filter) override;
  std::optional<QString> GetOpenFileNameCaptioned(QWidget* parent, const QString& filter,
                                                  const QString& caption) override;
  int RunModal(QDialog& dialog) override;
  void SetBusyCursor(bool busy_now) override { busy = busy_now; }
  void ShowHelp(QWidget* parent, const QString& help_file, int context) override;
  musik::CdDevice& CdDrive() override { return cd; }
  musik::SoundOutput& Sound() override { return sound; }
  std::unique_ptr<musik::Progress> StartProgress(QWidget* parent, const QString& caption, bool can_cancel) override;

 private:
  std::vector<QString> Filter(const char* prefix) const;

  // How many entries of shown were there when the test last read the error boxes.
  std::size_t read_ = 0;
};

/*
 * Plays the user's part in the platform's dialogs: a call records what it was given, and one that
 * needs a reply takes the next scripted one from the front of its queue. An empty queue adds a
 * test failure and returns a refusal, so the code under test runs on. Notices, questions and
 * errors share one list, told apart by a prefix that is stripped again on reading. An index into
 * that list marks how far the errors count as read.
 */
#include "support/scripted_platform_ui.h"

#include <gtest/gtest.h>

#include <QDialog>

void ScriptedPlatform::ShowNotice(QWidget*, const QString& text) {
  EXPECT_FALSE(busy) << "a notice under the hourglass: " << text.toStdString();
  shown.push_back(QStringLiteral("Hinweis: ") + text);
}

bool ScriptedPlatform::AskQuestion(QWidget*, const QString& text) {
  EXPECT_FALSE(busy) << "a question under the hourglass: " << text.toStdString();
  shown.push_back(QStringLiteral("Frage: ") + text);
  // Runs after the question is recorded and before the queue is checked, so the callback can see
  // the question and even queue its answer.
  if (while_asking) while_asking();
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return false;
  }
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void ScriptedPlatform::ShowError(QWidget*, const QString& message) {
  EXPECT_FALSE(busy) << "an error box under the hourglass";
  shown.push_back(QStringLiteral("Fehler: ") + message);
}

std::optional<QString> ScriptedPlatform::GetSaveFileName(QWidget*, const QString& filter) {
  file_filters.push_back(filter);
  if (file_names.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  }
  // A queued nullopt is a cancelled dialog, unlike an empty queue, which is a failure. The name is
  // copied before pop_front destroys it.
  const bool chosen = file_names.front().has_value();
  const QString name = chosen ? *file_names.front() : QString();
  file_names.pop_front();
  if (!chosen) return std::nullopt;
  return name;
}

std::optional<QString> ScriptedPlatform::GetOpenFileName(QWidget* parent, const QString& filter) {
  // Open and save dialogs draw on one queue, so names must be queued in the order of the calls.
  return GetSaveFileName(parent, filter);
}

std::optional<QString> ScriptedPlatform::GetOpenFileNameCaptioned(QWidget* parent, const QString& filter,
                                                                  const QString& caption) {
  file_captions.push_back(caption);
  return GetSaveFileName(parent, filter);
}

int ScriptedPlatform::RunModal(QDialog& dialog) {
  if (dialogs.empty()) {
    ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
    return QDialog::Rejected;
  }
  // Taken off the queue before it runs, so a dialog opened from within the script gets the next
  // entry.
  auto script = std::move(dialogs.front());
  dialogs.pop_front();
  return script(dialog);
}

namespace {

// Records the steps into its entry of ScriptedPlatform::progress; says stop at the step asked for.
class ScriptedProgress : public musik::Progress {
 public:
  ScriptedProgress(ScriptedPlatform& platform, std::size_t entry, int cancel_at)
      : platform_(platform), entry_(entry), cancel_at_(cancel_at) {}
  bool Step(int64_t done, int64_t total) override {
    auto& steps = platform_.progress[entry_].steps;
    steps.emplace_back(done, total);
    // The step is already recorded here: with cancel_at_ 3, steps 1 and 2 return true, the third
    // and later ones false.
    return cancel_at_ == 0 || static_cast<int>(steps.size()) < cancel_at_;
  }

 private:
  ScriptedPlatform& platform_;
  // An index, since a reference would dangle once a further push_back reallocates the vector.
  std::size_t entry_;
  int cancel_at_;
};

}  // namespace

std::unique_ptr<musik::Progress> ScriptedPlatform::StartProgress(QWidget*, const QString& caption, bool can_cancel) {
  progress.push_back({caption, can_cancel, {}});
  // A dialog that can't be cancelled leaves the request standing for the next one that can.
  const int cancel_at = can_cancel ? std::exchange(cancel_at_step, 0) : 0;
  return std::make_unique<ScriptedProgress>(*this, progress.size() - 1, cancel_at);
}

void ScriptedPlatform::ShowHelp(QWidget*, const QString& help_file, int context) {
  help_calls.emplace_back(help_file, context);
}

std::vector<QString> ScriptedPlatform::Errors() {
  read_ = shown.size();
  return Filter("Fehler: ");
}

void ScriptedPlatform::Clear() {
  // Must precede the reset, as unread errors are found through shown and read_.
  for (const QString& error : UnreadErrors()) ADD_FAILURE() << "error box not read: " << error.toStdString();
  shown.clear();
  read_ = 0;
}

std::vector<QString> ScriptedPlatform::UnreadErrors() const {
  std::vector<QString> out;
  const QString p = QStringLiteral("Fehler: ");
  for (std::size_t i = read_; i < shown.size(); ++i) {
    if (shown[i].startsWith(p)) out.push_back(shown[i].mid(p.size()));
  }
  return out;
}

std::vector<QString> ScriptedPlatform::Filter(const char* prefix) const {
  std::vector<QString> out;
  const QString p = QString::fromUtf8(prefix);
  for (const QString& s : shown) {
    if (s.startsWith(p)) out.push_back(s.mid(p.size()));
  }
  return out;
}

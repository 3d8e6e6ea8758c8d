// Platform: the modal and external things the windows use (message boxes, error box, file
// dialogs, running a dialog, the busy cursor, help, the CD drive and the sound output);
// replaced by a scripted fake in tests.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "scan/progress.h"

class QDialog;
class QWidget;
namespace musik {
class CdDevice;
class SoundOutput;
}

class Platform {
 public:
  virtual ~Platform() = default;

  // Box captioned "Hinweis!" with an information icon and OK.
  virtual void ShowNotice(QWidget* parent, const QString& text) = 0;
  // Box captioned "Frage?" with a question icon, Ja (default) and Nein; true for Ja.
  virtual bool AskQuestion(QWidget* parent, const QString& text) = 0;
  // The run-time error box with the message of an I/O error.
  virtual void ShowError(QWidget* parent, const QString& message) = 0;
  // File dialogs; nothing when cancelled. `filter` is in Qt's "Name (*.ext)" form.
  virtual std::optional<QString> GetSaveFileName(QWidget* parent, const QString& filter) = 0;
  virtual std::optional<QString> GetOpenFileName(QWidget* parent, const QString& filter) = 0;
  // The open dialog captioned `caption` instead of "Öffnen"; a platform without captions of its
  // own shows the plain one.
  virtual std::optional<QString> GetOpenFileNameCaptioned(QWidget* parent, const QString& filter,
                                                          const QString& caption);
  // Runs a dialog modally and returns its result code (QDialog::Accepted or Rejected).
  virtual int RunModal(QDialog& dialog) = 0;
  // The hourglass (true) or the normal cursor (false).
  virtual void SetBusyCursor(bool busy) = 0;
  // Opens the help viewer on a help file at a context number.
  virtual void ShowHelp(QWidget* parent, const QString& help_file, int context) = 0;
  // The CD drive and the sound output of the CD player; the platform owns them. A platform
  // that does not provide them has neither, and the player says so.
  virtual musik::CdDevice& CdDrive();
  virtual musik::SoundOutput& Sound();
  // The progress of a long command over `parent`, captioned `caption`: a modal dialog that
  // appears after half a second and says "Karte 12.345 von 200.000", with "Abbrechen" when
  // `can_cancel`. It goes when the result is destroyed. A platform without one shows nothing.
  virtual std::unique_ptr<musik::Progress> StartProgress(QWidget* parent, const QString& caption, bool can_cancel);
};

// The program's implementation with Qt's message boxes, file dialogs and cursor.
class QtPlatform : public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;
  void ShowNotice(QWidget* parent, const QString& text) override;
  bool AskQuestion(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& message) override;
  std::optional<QString> GetSaveFileName(QWidget* parent, const QString& filter) override;
  std::optional<QString> GetOpenFileName(QWidget* parent, const QString& filter) override;
  std::optional<QString> GetOpenFileNameCaptioned(QWidget* parent, const QString& filter,
                                                  const QString& caption) override;
  int RunModal(QDialog& dialog) override;
  void SetBusyCursor(bool busy) override;
  void ShowHelp(QWidget* parent, const QString& help_file, int context) override;
  musik::CdDevice& CdDrive() override;
  musik::SoundOutput& Sound() override;
  std::unique_ptr<musik::Progress> StartProgress(QWidget* parent, const QString& caption, bool can_cancel) override;

 private:
  bool busy_ = false;
  std::unique_ptr<musik::CdDevice> cd_drive_;
  std::unique_ptr<musik::SoundOutput> sound_;
};

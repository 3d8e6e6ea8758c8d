#include "window/platform_ui.h"

#include "window/help_viewer_ui.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "window/progress_dialog_ui.h"
#include "extras/libcdio_device.h"
#include "window/qt_sound_output_ui.h"

musik::CdDevice& Platform::CdDrive() {
  static musik::NoCdDevice none;
  return none;
}

musik::SoundOutput& Platform::Sound() {
  static musik::NoSoundOutput none;
  return none;
}

std::optional<QString> Platform::GetOpenFileNameCaptioned(QWidget* parent, const QString& filter, const QString&) {
  return GetOpenFileName(parent, filter);
}

std::unique_ptr<musik::Progress> Platform::StartProgress(QWidget*, const QString&, bool) { return nullptr; }

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

void QtPlatform::ShowNotice(QWidget* parent, const QString& text) {
  SetBusyCursor(false);
  QMessageBox::information(parent, QStringLiteral("Hinweis!"), text, QMessageBox::Ok);
}

bool QtPlatform::AskQuestion(QWidget* parent, const QString& text) {
  SetBusyCursor(false);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Frage?"), text, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void QtPlatform::ShowError(QWidget* parent, const QString& message) {
  SetBusyCursor(false);
  QMessageBox::critical(parent, QStringLiteral("Fehler"), message, QMessageBox::Ok);
}

namespace {

// Qt sizes the columns of a file dialog's detail view after English sample texts; the German
// size, type and date texts are longer and would be cut. These columns follow their contents.
void FitColumns(QFileDialog& dialog) {
  dialog.resize(720, 440);
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    for (int column = 1; column < view->header()->count(); ++column) {
      view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
}

}  // namespace

std::optional<QString> QtPlatform::GetSaveFileName(QWidget* parent, const QString& filter) {
  QFileDialog dialog(parent, QString(), QString(), filter);
  FitColumns(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The program asks its own overwrite question on the name it derives.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtPlatform::GetOpenFileName(QWidget* parent, const QString& filter) {
  return GetOpenFileNameCaptioned(parent, filter, QString());
}

std::optional<QString> QtPlatform::GetOpenFileNameCaptioned(QWidget* parent, const QString& filter,
                                                            const QString& caption) {
  QFileDialog dialog(parent, caption, QString(), filter);
  FitColumns(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed base name such as "jazz" is taken too; the caller completes it and the first
  // read reports a missing file.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

int QtPlatform::RunModal(QDialog& dialog) {
  SetBusyCursor(false);
  return dialog.exec();
}

void QtPlatform::SetBusyCursor(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// The window's title names the program, not the help file of the old help system.
void QtPlatform::ShowHelp(QWidget*, const QString&, int context) { ShowHelpWindow(context); }

musik::CdDevice& QtPlatform::CdDrive() {
  if (cd_drive_ == nullptr) cd_drive_ = std::make_unique<musik::LibcdioDevice>();
  return *cd_drive_;
}

musik::SoundOutput& QtPlatform::Sound() {
  if (sound_ == nullptr) sound_ = std::make_unique<QtSoundOutput>();
  return *sound_;
}

std::unique_ptr<musik::Progress> QtPlatform::StartProgress(QWidget* parent, const QString& caption, bool can_cancel) {
  return std::make_unique<ProgressDialog>(parent, caption, can_cancel);
}

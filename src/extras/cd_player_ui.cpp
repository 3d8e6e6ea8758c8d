/*
 * Puts a window with six transport buttons and a track and time display on top of a CdPlayer.
 * Showing the window opens the device and starts a timer, and hiding it stops the timer and closes
 * the device. A button click passes its command through the guard to the player and then refreshes
 * the display. Refresh, also run by the timer, polls the player, reports a pending error and
 * rewrites the label, so the display follows the player's state instead of keeping its own.
 */
#include "extras/cd_player_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

#include "window/dialog_look_ui.h"
#include "window/toolbar_icons_ui.h"
#include "window/platform_ui.h"

namespace {

// The eject symbol, which the style does not have: a triangle over a bar.
QIcon EjectIcon() {
  QPixmap pixmap(16, 16);
  // A new QPixmap has undefined content, so it is cleared before drawing; the transparent fill
  // lets the button's background show around the symbol.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  const QPointF triangle[] = {{8, 2}, {14, 9}, {2, 9}};
  p.drawPolygon(triangle, 3);
  p.drawRect(QRectF(2, 11, 12, 3));
  return QIcon(pixmap);
}

}  // namespace

// The player holds references to the platform's drive and sound output, so the platform has to
// outlive this window.
TForm2::TForm2(QWidget* parent, Platform& platform, Guard guard)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      platform_(platform),
      guard_(std::move(guard)),
      player_(platform.CdDrive(), platform.Sound()) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("CD-Player..."));

  MediaPlayer1 = new QWidget(this);
  MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
  auto* buttons = new QHBoxLayout(MediaPlayer1);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  auto add = [&](QPushButton*& b, const char* name, const char* text, QIcon icon) {
    b = new QPushButton(icon, QString(), MediaPlayer1);
    b->setObjectName(QString::fromUtf8(name));
    b->setToolTip(QString::fromUtf8(text));
    b->setAccessibleName(QString::fromUtf8(text));
    b->setFixedSize(34, 28);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
    // trigger one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  };
  add(btPlay, "btPlay", "Play", style()->standardIcon(QStyle::SP_MediaPlay));
  add(btPause, "btPause", "Pause", style()->standardIcon(QStyle::SP_MediaPause));
  add(btStop, "btStop", "Stop", style()->standardIcon(QStyle::SP_MediaStop));
  add(btNext, "btNext", "Next", style()->standardIcon(QStyle::SP_MediaSkipForward));
  add(btPrev, "btPrev", "Prev", style()->standardIcon(QStyle::SP_MediaSkipBackward));
  add(btEject, "btEject", "Eject", EjectIcon());
  OnButton(btPlay, &TForm2::PlayClick);
  OnButton(btPause, &TForm2::PauseClick);
  OnButton(btStop, &TForm2::StopClick);
  OnButton(btNext, &TForm2::NextClick);
  OnButton(btPrev, &TForm2::PrevClick);
  OnButton(btEject, &TForm2::EjectClick);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setFrameShape(QFrame::Panel);
  Label1->setFrameShadow(QFrame::Sunken);
  // The text changes with the disc: a screen reader reads it as the name, the role as the description.
  Label1->setAccessibleDescription(QStringLiteral("Titel und Spielzeit"));

  BitBtn1 = new QPushButton(HelpButtonIcon(), QStringLiteral("&Hilfe"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { guard_([this] { BitBtn1Click(); }); });
  HelpOnF1(this, BitBtn1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(MediaPlayer1);
  layout->addWidget(Label1);
  layout->addWidget(BitBtn1, 0, Qt::AlignRight);
  // The size is fixed before Refresh sets the first text, so later label changes don't resize the
  // window. The button row alone needs 6 * 34 = 204 pixels, or 224 with the side margins.
  setFixedSize(sizeHint());

  // Four polls a second keep the seconds display close to the real time. The timer is only
  // configured here; FormActivate starts it.
  refresh_timer_.setInterval(250);
  connect(&refresh_timer_, &QTimer::timeout, this, &TForm2::Refresh);
  Refresh();
}

// Refresh comes after the guard call, so the label shows the command's effect without waiting for
// the next timer tick.
void TForm2::OnButton(QPushButton* button, void (TForm2::*command)()) {
  connect(button, &QPushButton::clicked, this, [this, command] {
    guard_([this, command] { (this->*command)(); });
    Refresh();
  });
}

// Minimizing and restoring the window send spontaneous hide and show events from the window
// system; only opening and closing the player open and stop the device.
void TForm2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  // The device is opened once the window is up, so that an error box appears over it.
  QTimer::singleShot(0, this, [this] {
    // The window may have been hidden again before this deferred call runs. Opening the device
    // then would leave it open, since the hide event that closes it has already passed.
    if (isVisible()) guard_([this] { FormActivate(); });
  });
}

void TForm2::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (e->spontaneous()) return;
  guard_([this] { FormDeactivate(); });
}

void TForm2::FormActivate() {
  std::string error;
  if (!player_.Open(error)) Report(error);
  refresh_timer_.start();
  Refresh();
}

// Without a device there is nothing to stop, and no second error.
void TForm2::FormDeactivate() {
  // The timer stops first, so no tick polls a player that is closed for a hidden window. The last
  // Refresh then replaces the old track and time.
  refresh_timer_.stop();
  player_.Close();
  Refresh();
}

void TForm2::BitBtn1Click() { emit helpRequested(); }

void TForm2::PlayClick() {
  std::string error;
  if (!player_.Play(error)) Report(error);
}
void TForm2::PauseClick() { player_.Pause(); }
void TForm2::StopClick() { player_.Stop(); }
void TForm2::NextClick() { player_.Next(); }
void TForm2::PrevClick() { player_.Prev(); }
// Ejecting closes the device, and this class opens it only in FormActivate. A newly inserted disc
// is therefore picked up when the window is closed and shown again.
void TForm2::EjectClick() {
  std::string error;
  if (!player_.Eject(error)) Report(error);
}

void TForm2::Report(const std::string& error) { platform_.ShowError(this, QString::fromStdString(error)); }

void TForm2::Refresh() {
  std::string error;
  // Poll does more than read the state: it also ends playback at the end of the disc or after a
  // read failure. It hands out such an error once, so it must be reported here, and the box
  // doesn't return at each tick.
  const musik::CdPlayer::State state = player_.Poll(error);
  if (!error.empty()) Report(error);
  if (state == musik::CdPlayer::State::kClosed) {
    Label1->setText(QStringLiteral("Keine CD"));
    return;
  }
  // The time counts from the start of the track. Track 3 at 245 seconds gives 245 / 60 = 4 and 245
  // % 60 = 5, shown as "Titel 03   04:05"; two digits are a minimum width, not a limit.
  const int seconds = player_.ElapsedSeconds();
  Label1->setText(QStringLiteral("Titel %1   %2:%3")
                      .arg(player_.TrackNumber(), 2, 10, QChar('0'))
                      .arg(seconds / 60, 2, 10, QChar('0'))
                      .arg(seconds % 60, 2, 10, QChar('0')));
}

/*
 * Fills in a disc's contents from a brief open and close of the drive, and answers with German
 * messages where no hardware exists.
 */
#include "extras/cd_device.h"

namespace musik {

bool CdDevice::ReadTableOfContents(std::vector<CdTrack>& toc, CdText& text, std::string& error) {
  // On failure toc and text keep what the caller passed in.
  if (!Open(error)) return false;
  toc = Tracks();
  text = Text();
  Close();
  return true;
}

bool NoCdDevice::Open(std::string& error) {
  error = "Kein CD-Laufwerk gefunden.";
  return false;
}

bool NoCdDevice::Eject(std::string& error) {
  error = "Kein CD-Laufwerk gefunden.";
  return false;
}

bool NoSoundOutput::Start(std::string& error) {
  error = "Keine Tonausgabe gefunden.";
  return false;
}

}  // namespace musik

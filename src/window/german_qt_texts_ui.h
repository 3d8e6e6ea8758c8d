// Qt's own texts in German: file dialogs, the edit fields' context menus, standard buttons.
#pragma once

// Installs Qt's German translations (Debian qt6-translations-l10n) into the running
// application and makes German the default locale; once per run. False when the
// translation file is missing: Qt's texts then stay English.
bool LoadGermanQtTexts();

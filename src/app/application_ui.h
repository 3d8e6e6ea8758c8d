// The application-wide settings the main window runs with.
#pragma once

// Names the application and its desktop entry, and installs Qt's German texts; called once
// after the QApplication is created.
void SetUpApplication();

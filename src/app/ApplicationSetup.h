#pragma once
// What the windowed program sets on its application object before any
// window exists.
class QCoreApplication;

// The application's name, without a display name (Qt would append it to
// every window's caption), and Qt's own translations for the operator's
// language, so standard dialogs speak it too.
void SetUpApplication(QCoreApplication& application);

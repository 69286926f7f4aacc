// What the updater's window tests share: controls found by their
// form-design names, and a window set up on a test folder.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/updater/run_test_support.h"
#include "updater/gui/updaterwindow.h"

// The window's control of that objectName (a failure when there is none).
template <class T>
T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The window's set-up on the folder: the base URL given, the settings
// file in the folder's private configuration folder.
inline updater::UpdaterSetup SetupFor(const ProgramFolder& folder, const std::string& baseUrl) {
    updater::UpdaterSetup setup;
    setup.programFolder = folder.path;
    setup.settings.baseUrl = baseUrl;
    setup.settingsPath = folder.SettingsPath();
    return setup;
}

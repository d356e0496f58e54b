#pragma once
#include "gui/window/MainWindow.h"
#include "gui/controls/EventLabel.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/UpDown.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// A control of a window found by its object name (and type), as a person
// finds it by sight. A control that is not there ends the test program with
// its name: every later step would need it.
template <typename T = QWidget>
T* control(const QWidget& window, const char* name)
{
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control) {
        std::fprintf(stderr, "%s has no control named %s of the expected type\n",
                     qPrintable(window.objectName()), name);
        std::abort();
    }
    return control;
}

// Lets the window's event loop run until the save it started has ended and
// its outcome was taken up (the messages after the save have been shown).
void waitForSaveEnd(MainWindow& form);

#include "controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

void waitForSaveEnd(MainWindow& form)
{
    // The save runs outside programs; ten minutes is far beyond any real one.
    constexpr qint64 kLimitMs = 10 * 60 * 1000;
    QElapsedTimer clock;
    clock.start();
    while (form.saveRunning()) {
        if (clock.elapsed() > kLimitMs) {
            ADD_FAILURE() << "the save did not end";
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

#pragma once
#include <QFont>
#include <QString>

class EventLabel;
class QCheckBox;
class QGroupBox;
class QWidget;

// The few kinds of control the windows are laid out with, each at a fixed
// place and size on its parent.
namespace layout {

// Tahoma at a height in pixels.
QFont tahoma(int pixelHeight);
// A picture control.
EventLabel* picture(QWidget* parent, int x, int y, int w, int h);
// A text on a transparent background.
EventLabel* label(QWidget* parent, int x, int y, int w, int h, const QString& caption);
// A group box on the window's light grey.
QGroupBox* group(QWidget* parent, int x, int y, int w, int h, const QString& caption);
QCheckBox* checkBox(QWidget* parent, int x, int y, int w, int h, const QString& caption);

} // namespace layout

/*
 * Small factories that create a control, place it at fixed coordinates on its parent and return
 * it. The parent owns the control through Qt; no layout manages it, so it keeps its geometry when
 * the parent is resized.
 */
#include "gui/controls/Layout.h"

#include "gui/controls/EventLabel.h"

#include <QCheckBox>
#include <QGroupBox>

namespace layout {

QFont tahoma(int pixelHeight)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelHeight);
    return f;
}

EventLabel* picture(QWidget* parent, int x, int y, int w, int h)
{
    auto* p = new EventLabel(parent);
    p->setGeometry(x, y, w, h);
    return p;
}

EventLabel* label(QWidget* parent, int x, int y, int w, int h, const QString& caption)
{
    auto* l = new EventLabel(parent);
    l->setGeometry(x, y, w, h);
    l->setText(caption);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QGroupBox* group(QWidget* parent, int x, int y, int w, int h, const QString& caption)
{
    auto* g = new QGroupBox(caption, parent);
    g->setGeometry(x, y, w, h);
    QPalette pal = g->palette();
    pal.setColor(QPalette::Window, QColor(246, 245, 241));
    g->setPalette(pal);
    // The palette's window colour is painted only when the widget fills its own background;
    // without this the parent would show through.
    g->setAutoFillBackground(true);
    return g;
}

QCheckBox* checkBox(QWidget* parent, int x, int y, int w, int h, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setGeometry(x, y, w, h);
    return c;
}

} // namespace layout

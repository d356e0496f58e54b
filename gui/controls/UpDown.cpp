/*
 * Two arrow buttons step a number whose current value is read back from the attached edit, so
 * typed text counts before the stored position does.
 */
#include "gui/controls/UpDown.h"

#include <QLineEdit>
#include <QToolButton>

UpDown::UpDown(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void UpDown::setPosition(int v)
{
    // The inner max keeps the bounds ordered, as std::clamp requires; with minimum 5 and maximum 3
    // the result is 5.
    m_position = std::clamp(v, m_min, std::max(m_min, m_max));
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}

void UpDown::stepBy(int delta)
{
    int current = m_position;
    if (m_buddy) {
        bool ok = false;
        const int typed = m_buddy->text().trimmed().toInt(&ok);
        // Typed "42" steps up to 43; text that is no integer leaves the stored position as the
        // start.
        if (ok)
            current = typed;
    }
    setPosition(current + delta);
}

void UpDown::resizeEvent(QResizeEvent*)
{
    const int h = height() / 2;
    m_up->setGeometry(0, 0, width(), h);
    m_down->setGeometry(0, h, width(), height() - h);
}

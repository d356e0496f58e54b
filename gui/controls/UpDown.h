#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down spin control attached to an edit box: its arrows step the
// number in the edit between a minimum and a maximum.
class UpDown final : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* edit) { m_buddy = edit; }
    QLineEdit* buddy() const { return m_buddy; }
    void setMinimum(int v) { m_min = v; }
    void setMaximum(int v) { m_max = v; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int position() const { return m_position; }
    void setPosition(int v);
    void stepBy(int delta);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};

#include "gui/controls/ImageButton.h"

#include "core/formats/BgrColor.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The badge rises this far above the button's former top and reaches this
// far beyond its former right edge.
constexpr int kBadgeRise = 8;
constexpr int kBadgeOverhang = 2;

// Longest prefix of text (not splitting a surrogate pair) that, followed by
// "...", fits into width; only prefixes ending where accept() says are tried.
template <typename Accept>
QString cutWithDots(const QString& text, const QFontMetrics& metrics, int width, Accept accept)
{
    const QString dots = QStringLiteral("...");
    // Tries shorter and shorter prefixes, so the first that fits is the longest. accept() is
    // called with 0 < len < text.size(), which makes both text.at(len - 1) and text.at(len) valid.
    // If nothing fits, the bare dots are returned even when they are wider than width.
    for (qsizetype len = text.size() - 1; len > 0; --len) {
        if (text.at(len - 1).isHighSurrogate() || !accept(len))
            continue;
        const QString candidate = text.left(len) + dots;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return dots;
}

} // namespace

QColor colorFromButtonColor(ButtonColor color)
{
    if (color == kNoColor)
        return {};
    return BgrColor(static_cast<quint32>(color)).toQColor();
}

QString elideCaption(const QString& text, const QFontMetrics& metrics, int width, Elision mode)
{
    switch (mode) {
    case Elision::None:
        return text;
    case Elision::Middle:
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    case Elision::End:
        return metrics.elidedText(text, Qt::ElideRight, width);
    case Elision::Word:
        break;
    }
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Cut after the last whole word that still fits with the dots; a first
    // word that alone is too wide is cut between its characters.
    const auto wordEnd = [&text](qsizetype len) {
        return !text.at(len - 1).isSpace() && text.at(len).isSpace();
    };
    const QString byWord = cutWithDots(text, metrics, width, wordEnd);
    if (byWord != QStringLiteral("..."))
        return byWord;
    return cutWithDots(text, metrics, width, [](qsizetype) { return true; });
}

bool alphaBlendDraw(QPainter& dst, int dx, int dy, int dw, int dh,
    const QImage& src, int sx, int sy, int sw, int sh, int opacityPercent)
{
    if (!dst.isActive() || src.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return false;
    const QRect source(sx, sy, sw, sh);
    if (!src.rect().contains(source))
        return false;
    const int percent = std::clamp(opacityPercent, 0, 100);
    const int constantAlpha = int(std::lround(percent * 2.55));
    dst.save();
    dst.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dst.setOpacity(constantAlpha / 255.0);
    dst.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dst.drawImage(QRect(dx, dy, dw, dh), src, source);
    dst.restore();
    return true;
}

ImageButton::ImageButton(QWidget* parent)
    : QWidget(parent)
{
    // Painted on the parent's surface (no native window); every pixel it
    // owns is painted by it, so nothing is erased before a repaint.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setMouseTracking(true);
}

ImageButton::~ImageButton() = default;

void ImageButton::repaintControl()
{
    syncGeometry();
    update();
}

void ImageButton::setAlignment(CaptionAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    repaintControl();
}

void ImageButton::setAutoSize(bool value)
{
    m_autoSize = value;
    if (value)
        fitToNormalPicture();
}

void ImageButton::setCenter(bool value)
{
    if (m_center == value)
        return;
    m_center = value;
    if (value)
        m_stretch = false;
    repaintControl();
}

void ImageButton::setStretch(bool value)
{
    if (m_stretch == value)
        return;
    m_stretch = value;
    if (value)
        m_center = false;
    repaintControl();
}

void ImageButton::setUseExplorerFont(bool value)
{
    if (m_useExplorerFont == value)
        return;
    m_useExplorerFont = value;
    QFont description = font();
    // The toolbar font of the application stands in for the desktop's
    // toolbar band font; without a toolbar font of its own the application
    // font is used.
    if (value)
        description = QApplication::font("QToolBar");
    setFont(description);
}

void ImageButton::setElision(Elision value)
{
    if (m_elision == value)
        return;
    m_elision = value;
    repaintControl();
}

void ImageButton::setBackgroundColor(ButtonColor value)
{
    if (m_backgroundColor == value)
        return;
    m_backgroundColor = value;
    repaintControl();
}

void ImageButton::setPngNormal(const QPixmap& picture)
{
    m_pngNormal = picture;
    if (m_autoSize)
        fitToNormalPicture();
    else
        repaintControl();
}

void ImageButton::setDown(bool value)
{
    applyDownRule(value);
}

void ImageButton::applyDownRule(bool value)
{
    m_buttonDown = value;
    if (!isEnabled()) {
        m_state = ButtonState::Disabled;
    } else if (m_buttonType == ButtonType::Toggle) {
        m_state = value ? ButtonState::Down : ButtonState::Normal;
    } else {
        m_buttonDown = false;
        m_state = ButtonState::Normal;
    }
    repaintControl();
}

void ImageButton::setCaption(const QString& text)
{
    if (m_caption == text)
        return;
    m_caption = text;
    repaintControl();
}

void ImageButton::setBadgeNum(std::uint8_t value)
{
    if (m_badgeNum == value)
        return;
    m_badgeNum = value;
    repaintControl();
}

void ImageButton::setCaptionXOffset(int value)
{
    if (m_captionXOffset == value)
        return;
    m_captionXOffset = value;
    repaintControl();
}

void ImageButton::setCaptionYOffset(int value)
{
    if (m_captionYOffset == value)
        return;
    m_captionYOffset = value;
    repaintControl();
}

void ImageButton::setImageXOffset(int value)
{
    if (m_imageXOffset == value)
        return;
    m_imageXOffset = value;
    repaintControl();
}

void ImageButton::setImageYOffset(int value)
{
    if (m_imageYOffset == value)
        return;
    m_imageYOffset = value;
    repaintControl();
}

void ImageButton::fitToNormalPicture()
{
    if (m_pngNormal.width() > 0 && m_pngNormal.height() > 0)
        fitToPicture(m_pngNormal);
    repaintControl();
}

void ImageButton::fitToPicture(const QPixmap& picture)
{
    const QSize size = picture.size();
    if (m_badgeEnlarged) {
        // The recorded size is the button's own; the enlargement stays on top.
        if (size == QSize(m_preWidth, m_preHeight))
            return;
        m_preWidth = size.width();
        m_preHeight = size.height();
        resize(size.width() + kBadgeOverhang, size.height() + kBadgeRise);
    } else if (size != this->size()) {
        resize(size);
    }
}

bool ImageButton::badgeShown() const
{
    return !m_pngBadge.isNull() && m_badgeNum != 0;
}

// The size changes of a paint (autoSize to the state picture, the badge
// enlargement and its undo), done before painting so that the paint itself
// sees the final geometry.
void ImageButton::syncGeometry()
{
    const QPixmap& picture = pictureForState();
    if (m_autoSize && !picture.isNull())
        fitToPicture(picture);
    if (badgeShown()) {
        if (!m_badgeEnlarged) {
            m_badgeEnlarged = true;
            m_preTop = y();
            m_preWidth = width();
            m_preHeight = height();
            setGeometry(x(), m_preTop - kBadgeRise, m_preWidth + kBadgeOverhang, m_preHeight + kBadgeRise);
        }
    } else if (m_badgeEnlarged) {
        m_badgeEnlarged = false;
        setGeometry(x(), m_preTop, m_preWidth, m_preHeight);
        m_preTop = m_preWidth = m_preHeight = 0;
    }
}

const QPixmap& ImageButton::pictureForState() const
{
    switch (m_state) {
    case ButtonState::Normal:
        return m_pngNormal;
    case ButtonState::Over:
        return (m_buttonType == ButtonType::Toggle && m_buttonDown) ? m_pngDown : m_pngOver;
    case ButtonState::Pressed:
        return m_buttonType == ButtonType::Push ? m_pngClick : m_pngDown;
    case ButtonState::Down:
        return m_pngDown;
    case ButtonState::Disabled:
        break;
    }
    return m_pngDisable;
}

void ImageButton::releaseGroup()
{
    QWidget* parent = parentWidget();
    if (m_groupIndex == 0 || parent == nullptr)
        return;
    const auto siblings = parent->findChildren<ImageButton*>(Qt::FindDirectChildrenOnly);
    for (ImageButton* sibling : siblings) {
        if (sibling != this)
            sibling->applyDownRule(false);
    }
}

void ImageButton::click()
{
    if (!m_allowClick)
        return;
    QPointer<QDialog> dialog;
    if (window() != this)
        dialog = qobject_cast<QDialog*>(window());
    if (dialog)
        dialog->setResult(m_modalResult);
    applyDownRule(!m_buttonDown);
    releaseGroup();
    const int modalResult = m_modalResult;
    emit clicked();
    // A modal dialog closes once the click is handled, with the result it
    // then holds (the click handler may have changed it).
    if (modalResult != 0 && dialog && dialog->isModal() && dialog->isVisible() && dialog->result() != 0)
        dialog->done(dialog->result());
}

void ImageButton::handleMouseDown(Qt::MouseButton button)
{
    QPointer<ImageButton> self(this);
    emit mouseDown(button);
    if (!self)
        return;
    if (isEnabled() && m_allowClick && m_state != ButtonState::Pressed) {
        m_state = ButtonState::Pressed;
        repaintControl();
    }
}

void ImageButton::handleMouseUp(Qt::MouseButton button, QPoint global)
{
    QPointer<ImageButton> self(this);
    emit mouseUp(button);
    if (!self || !isEnabled())
        return;
    m_mouseInControl = false;
    if (m_buttonType == ButtonType::Push)
        m_state = ButtonState::Over;
    else if (m_buttonDown)
        m_state = ButtonState::Down;
    repaintControl();
    updateHoverState(global);
}

void ImageButton::updateHoverState(QPoint global)
{
    if (!isEnabled())
        return;
    // Where the release happened, not where the cursor is by now.
    const QWidget* underCursor = QApplication::widgetAt(global);
    m_mouseInControl = underCursor == this;
    if (m_mouseInControl)
        handleMouseEnter();
    else
        handleMouseLeave();
}

void ImageButton::handleMouseEnter()
{
    if (!isEnabled() || m_state == ButtonState::Over)
        return;
    m_mouseInControl = true;
    m_state = ButtonState::Over;
    repaintControl();
    emit mouseEntered();
}

void ImageButton::handleMouseLeave()
{
    if (!isEnabled())
        return;
    if (m_buttonType == ButtonType::Push) {
        if (m_state == ButtonState::Normal)
            return;
        m_state = ButtonState::Normal;
    } else {
        if (m_state == ButtonState::Down)
            return;
        m_state = m_buttonDown ? ButtonState::Down : ButtonState::Normal;
    }
    m_mouseInControl = false;
    repaintControl();
    emit mouseLeft();
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    handleMouseDown(event->button());
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click reports the double click and a
    // press, but its release is no second click.
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        QPointer<ImageButton> self(this);
        emit doubleClicked();
        if (!self)
            return;
    }
    handleMouseDown(event->button());
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        if (rect().contains(event->position().toPoint())) {
            QPointer<ImageButton> self(this);
            click();
            if (!self)
                return;
        }
    }
    handleMouseUp(button, event->globalPosition().toPoint());
}

void ImageButton::mouseMoveEvent(QMouseEvent*)
{
    emit mouseMoved();
}

void ImageButton::enterEvent(QEnterEvent*)
{
    handleMouseEnter();
}

void ImageButton::leaveEvent(QEvent*)
{
    handleMouseLeave();
}

void ImageButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (isEnabled()) {
            applyDownRule(m_buttonDown);
        } else {
            m_state = ButtonState::Disabled;
            repaintControl();
        }
        break;
    case QEvent::FontChange:
        update();
        break;
    default:
        break;
    }
}

void ImageButton::paintEvent(QPaintEvent*)
{
    syncGeometry();
    QPainter painter(this);
    if (m_backgroundColor != kNoColor)
        painter.fillRect(rect(), colorFromButtonColor(m_backgroundColor));
    drawPicture(painter, pictureForState());
    drawCaption(painter);
    drawBadge(painter);
}

void ImageButton::drawPicture(QPainter& painter, const QPixmap& picture)
{
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_badgeEnlarged) {
        const int top = m_preTop - y();
        if (m_stretch)
            painter.drawPixmap(QRect(0, top, width(), height() - top), picture);
        else
            painter.drawPixmap(0, top, picture);
    } else if (m_stretch) {
        painter.drawPixmap(rect(), picture);
    } else if (m_center) {
        // Integer division truncates toward zero; positive offsets move the
        // picture left and up.
        const int left = (width() - picture.width()) / 2 - m_imageXOffset;
        const int top = (height() - picture.height()) / 2 - m_imageYOffset;
        painter.drawPixmap(left, top, picture);
    } else {
        painter.drawPixmap(0, 0, picture);
    }
}

void ImageButton::drawCaption(QPainter& painter)
{
    QColor color = palette().color(QPalette::Active, QPalette::WindowText);
    if (m_mouseInControl && m_overFontColor != kNoColor)
        color = colorFromButtonColor(m_overFontColor);
    if (!isEnabled() && m_disabledFontColor != kNoColor)
        color = colorFromButtonColor(m_disabledFontColor);

    // Edges as left, top, right, bottom (right and bottom exclusive).
    int left = 0;
    int top = 0;
    int right = width();
    int bottom = height();
    if (m_badgeEnlarged) {
        // The area the button had before the badge enlargement.
        top = m_preTop - y();
        right = left + m_preWidth;
        bottom = top + m_preHeight;
    }
    left += m_captionXOffset;
    top += m_captionYOffset;
    if (m_state == ButtonState::Pressed && m_offsetClick) {
        ++left;
        ++top;
        ++right;
        ++bottom;
    }
    if (m_caption.isEmpty())
        return;
    const QRect area(left, top, right - left, bottom - top);

    int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    switch (m_alignment) {
    case CaptionAlignment::Left:
        flags |= Qt::AlignLeft;
        break;
    case CaptionAlignment::Right:
        flags |= Qt::AlignRight;
        break;
    case CaptionAlignment::Center:
        flags |= Qt::AlignHCenter;
        break;
    }
    painter.setFont(font());
    painter.setPen(color);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QString text = elideCaption(m_caption, QFontMetrics(font()), area.width(), m_elision);
    painter.drawText(area, flags, text);
}

void ImageButton::drawBadge(QPainter& painter)
{
    if (!badgeShown())
        return;
    const QImage badge = m_pngBadge.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect area(width() - badge.width(), 0, badge.width(), badge.height());
    alphaBlendDraw(painter, area.x(), area.y(), area.width(), area.height(),
        badge, 0, 0, badge.width(), badge.height(), 100);
    painter.setFont(m_badgeFont);
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_badgeNum));
    painter.setFont(font());
}

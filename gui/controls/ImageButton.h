#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>

class QFontMetrics;
class QPainter;

// Colours as 32-bit values in the order 0x00BBGGRR (the lowest byte is red).
using ButtonColor = std::int32_t;
inline constexpr ButtonColor kNoColor = 0x1FFFFFFF; // no colour
inline constexpr ButtonColor kGrayColor = 0x808080;

// The visual state of an image button.
enum class ButtonState : std::uint8_t { Normal, Over, Pressed, Down, Disabled };
// btNone: plain push button; btDown: toggle that stays down until clicked again.
enum class ButtonType : std::uint8_t { Push, Toggle };
// How a caption too wide for the button is shortened.
enum class Elision : std::uint8_t { None, Middle, End, Word };
// Horizontal alignment of the caption.
enum class CaptionAlignment : std::uint8_t { Left, Right, Center };

// The colour a ButtonColor stands for; kNoColor gives an invalid QColor.
QColor colorFromButtonColor(ButtonColor color);

// The caption as drawn into a width of `width` pixels: unchanged (epNone),
// its middle replaced by an ellipsis (epPathEllipsis), its end replaced
// (epEndEllipsis), or cut after the last whole word that fits, followed by
// "..." (epWordEllipsis; a first word too wide alone is cut between letters).
QString elideCaption(const QString& text, const QFontMetrics& metrics, int width, Elision mode);

// Blends the source rectangle of src onto the destination rectangle of dst,
// scaled as needed, with source-over composition, the source's own per-pixel
// alpha and a constant alpha of opacityPercent * 2.55 rounded (100 gives 255).
// Returns false when nothing could be drawn (inactive painter, empty picture
// or an empty rectangle).
bool alphaBlendDraw(QPainter& dst, int dx, int dy, int dw, int dh,
    const QImage& src, int sx, int sy, int sw, int sh, int opacityPercent);

// A picture button without a native window of its own: it paints on its
// parent's surface. One picture per visual state, an optional caption with
// its own hover and disabled colours, and an optional badge (a picture with
// a number) at the top-right corner. It can toggle (btDown), release the
// other image buttons of its parent when it has a group index, and close a
// modal dialog with its modalResult.
class ImageButton final : public QWidget {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    ~ImageButton() override;

    ButtonState state() const { return m_state; }

    CaptionAlignment alignment() const { return m_alignment; }
    void setAlignment(CaptionAlignment value);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool value);
    bool center() const { return m_center; }
    void setCenter(bool value);
    bool stretch() const { return m_stretch; }
    void setStretch(bool value);
    bool useExplorerFont() const { return m_useExplorerFont; }
    void setUseExplorerFont(bool value);
    Elision elision() const { return m_elision; }
    void setElision(Elision value);
    ButtonColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(ButtonColor value);

    // The pictures are copied. Only a new normal picture repaints (and, with
    // autoSize, sizes the button); the others show at the next repaint.
    const QPixmap& pngNormal() const { return m_pngNormal; }
    void setPngNormal(const QPixmap& picture);
    void setPngNormal(const QImage& picture) { setPngNormal(QPixmap::fromImage(picture)); }
    const QPixmap& pngDisable() const { return m_pngDisable; }
    void setPngDisable(const QPixmap& picture) { m_pngDisable = picture; }
    void setPngDisable(const QImage& picture) { m_pngDisable = QPixmap::fromImage(picture); }
    const QPixmap& pngClick() const { return m_pngClick; }
    void setPngClick(const QPixmap& picture) { m_pngClick = picture; }
    void setPngClick(const QImage& picture) { m_pngClick = QPixmap::fromImage(picture); }
    const QPixmap& pngOver() const { return m_pngOver; }
    void setPngOver(const QPixmap& picture) { m_pngOver = picture; }
    void setPngOver(const QImage& picture) { m_pngOver = QPixmap::fromImage(picture); }
    const QPixmap& pngDown() const { return m_pngDown; }
    void setPngDown(const QPixmap& picture) { m_pngDown = picture; }
    void setPngDown(const QImage& picture) { m_pngDown = QPixmap::fromImage(picture); }
    const QPixmap& pngBadge() const { return m_pngBadge; }
    void setPngBadge(const QPixmap& picture) { m_pngBadge = picture; }
    void setPngBadge(const QImage& picture) { m_pngBadge = QPixmap::fromImage(picture); }

    int modalResult() const { return m_modalResult; }
    void setModalResult(int value) { m_modalResult = value; }
    ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(ButtonType value) { m_buttonType = value; }
    bool isDown() const { return m_buttonDown; }
    void setDown(bool value);
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int value) { m_groupIndex = value; }
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& text);
    bool offsetClick() const { return m_offsetClick; }
    void setOffsetClick(bool value) { m_offsetClick = value; }
    std::uint8_t badgeNum() const { return m_badgeNum; }
    void setBadgeNum(std::uint8_t value);
    const QFont& badgeFont() const { return m_badgeFont; }
    void setBadgeFont(const QFont& font) { m_badgeFont = font; }
    int captionXOffset() const { return m_captionXOffset; }
    void setCaptionXOffset(int value);
    int captionYOffset() const { return m_captionYOffset; }
    void setCaptionYOffset(int value);
    int imageXOffset() const { return m_imageXOffset; }
    void setImageXOffset(int value);
    int imageYOffset() const { return m_imageYOffset; }
    void setImageYOffset(int value);
    ButtonColor overFontColor() const { return m_overFontColor; }
    void setOverFontColor(ButtonColor value) { m_overFontColor = value; }
    ButtonColor disabledFontColor() const { return m_disabledFontColor; }
    void setDisabledFontColor(ButtonColor value) { m_disabledFontColor = value; }
    bool allowClick() const { return m_allowClick; }
    void setAllowClick(bool value) { m_allowClick = value; }
    // Free for the user; the button never looks at it.
    void* data() const { return m_data; }
    void setData(void* data) { m_data = data; }

signals:
    void clicked();      // OnClick
    void doubleClicked(); // OnDblClick
    void mouseEntered(); // OnMouseEnter
    void mouseLeft();    // OnMouseLeave
    void mouseDown(Qt::MouseButton button); // OnMouseDown
    void mouseUp(Qt::MouseButton button);   // OnMouseUp
    void mouseMoved();   // OnMouseMove

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void click();
    void handleMouseDown(Qt::MouseButton button);
    void handleMouseUp(Qt::MouseButton button, QPoint global);
    void handleMouseEnter();
    void handleMouseLeave();
    void applyDownRule(bool value);
    void fitToNormalPicture();
    void releaseGroup();
    void updateHoverState(QPoint global);
    void repaintControl();
    void fitToPicture(const QPixmap& picture);
    void syncGeometry();
    const QPixmap& pictureForState() const;
    void drawPicture(QPainter& painter, const QPixmap& picture);
    void drawCaption(QPainter& painter);
    void drawBadge(QPainter& painter);
    bool badgeShown() const;

    bool m_buttonDown = false;
    ButtonType m_buttonType = ButtonType::Push;
    ButtonState m_state = ButtonState::Normal;
    bool m_autoSize = false;
    QPixmap m_pngNormal;
    QPixmap m_pngDisable;
    QPixmap m_pngClick;
    QPixmap m_pngOver;
    QPixmap m_pngDown;
    QPixmap m_pngBadge;
    bool m_mouseInControl = false;
    int m_modalResult = 0;
    int m_groupIndex = 0;
    bool m_offsetClick = false;
    std::uint8_t m_badgeNum = 0;
    // Top, width and height before the badge enlargement. m_badgeEnlarged
    // says whether they hold a record, so a button at top 0 is restored too.
    bool m_badgeEnlarged = false;
    int m_preTop = 0;
    int m_preWidth = 0;
    int m_preHeight = 0;
    QFont m_badgeFont;
    int m_captionYOffset = 0;
    void* m_data = nullptr;
    int m_captionXOffset = 0;
    CaptionAlignment m_alignment = CaptionAlignment::Center;
    Elision m_elision = Elision::None;
    ButtonColor m_overFontColor = kNoColor;
    ButtonColor m_disabledFontColor = kGrayColor;
    bool m_stretch = false;
    bool m_useExplorerFont = false;
    bool m_center = false;
    ButtonColor m_backgroundColor = kNoColor;
    int m_imageXOffset = 0;
    int m_imageYOffset = 0;
    bool m_allowClick = true;
    QString m_caption;
    // A left press on this button that a release over it turns into a click.
    bool m_leftPressed = false;
};

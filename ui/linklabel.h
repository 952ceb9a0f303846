#pragma once
#include <QLabel>

namespace ui {

// A label used as a link: fixed size, hand cursor, underlined text in its
// own colour; tells of clicks and of the mouse entering, moving and leaving.
// The text is plain; the underline is drawn inside the label's height.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);

    QColor fontColor() const;
    void setFontColor(const QColor &color);

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();
    void mouseMoved();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void underline();
};

} // namespace ui

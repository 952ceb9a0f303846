#pragma once
#include "linklabel.h"

namespace ui {

// A link label that carries a web address besides its caption, with an
// unvisited and a visited colour. A click opens the address, or the caption
// when the address is blank, through the shell; the label turns visited only
// when the desktop reports that it opened the target. Its font is the one the
// form gives it: underlined or not.
class WebLinkLabel : public LinkLabel {
    Q_OBJECT
public:
    explicit WebLinkLabel(QWidget *parent = nullptr);

    QString address() const { return address_; }
    void setAddress(const QString &address) { address_ = address; }
    void setLinkColors(const QColor &unvisited, const QColor &visited);
    bool visited() const { return visited_; }

    // The address if it holds anything but blanks, otherwise the caption.
    QString target() const;
    // Opens the target when it is a web, mail or chat address (http, https,
    // mailto, xmpp); nothing for a blank or any other scheme.
    void open();

protected:
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showColor();

    QString address_;
    QColor unvisited_;
    QColor visitedColor_;
    bool visited_ = false;
    // The release that ends a double click opens nothing more: the first
    // click of the pair already did.
    bool endingDoubleClick_ = false;
};

} // namespace ui

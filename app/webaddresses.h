#pragma once
#include <QString>

namespace app {

// The program's own web addresses, all in one place.
struct WebAddresses {
    QString news = QStringLiteral("https://qelvo.example.com/news");
    QString donation = QStringLiteral("https://qelvo.example.com/donate");
    // Opens a chat with the support account in the desktop's messaging client.
    QString support = QStringLiteral("xmpp:support@qelvo.example.com?message");
    QString home = QStringLiteral("https://qelvo.example.com/");
    QString donationItem = QStringLiteral("https://qelvo.example.com/donate/item");
};

// The addresses the main window uses; tests point them at a local server
// before the window is made, so that no test reaches the network.
WebAddresses &webAddresses();

} // namespace app

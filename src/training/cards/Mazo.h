#pragma once

#include <QObject>

// The deck of training cards. The app makes one and keeps it for its whole life; every main
// window and the account settings see the same deck.
class Mazo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

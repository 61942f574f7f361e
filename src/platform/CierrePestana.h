#pragma once

#include <QCloseEvent>

#include <functional>

// The close a tab's content gets when the user closes that tab (Ctrl+W, the tab's close button,
// the menu), and its screen when the user takes the tab to another place: accepted, the tab or
// the screen goes at once. A screen holding work the cloud has not taken yet ignores it, as a
// window's close is held, and calls `seguir` once it may go (the work was saved, or the user
// chose to leave without it); never called, the tab and its screen stay.
// Every way out of a tab's screen sends it, while everything is still alive: a tab closed, its
// window closed, its screen replaced. A close without `seguir` cannot be held (the screen is
// replaced because the session ended): the screen does what it does on leaving, and goes.
class CierrePestana : public QCloseEvent {
public:
    explicit CierrePestana(std::function<void()> seguir);
    ~CierrePestana() override;

    bool forzado() const { return !seguir_; }

    // A copy: it outlives the event, which only lives while it is sent.
    std::function<void()> seguir() const { return seguir_; }

    // The tab close `e` is, or null for any other close (a window's).
    static const CierrePestana* de(const QEvent* e);

private:
    std::function<void()> seguir_;
};

#include "window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "window_rules.h"

namespace quildor::shell {
namespace {

// The size that the top-level `window` asks for: a box of a fixed size
// that one, whatever the last report said; any other its size.
QSize AskedSize(const QWidget* window) {
    if (window->minimumSize() == window->maximumSize()) return window->minimumSize();
    return window->size();
}

// The frame that the window manager has put round the top-level `window`,
// none before it has. Qt tells the window manager's account of it where
// there is one (_NET_FRAME_EXTENTS); until then it works a frame out as
// the X server's size of the window less its own, from the window's own
// corner, and keeps it till the next report: from a stale size that is
// no frame but a difference, none of it at the top or the left, some of
// it less than nothing where the window was asked to grow. Nor is any
// frame known while the last report of the window's size is of one it no
// longer asks for.
std::optional<QMargins> WindowManagersFrame(const QWidget* window) {
    if (!window || !window->windowHandle() || window->size() != AskedSize(window)) return std::nullopt;
    const QMargins frame = window->windowHandle()->frameMargins();
    const bool surrounds = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    if (!surrounds || (frame.left() == 0 && frame.top() == 0)) return std::nullopt;
    return frame;
}

// Watches the box's show, move and resize: wherever its frame stands
// elsewhere than its place, it is moved there, a few times at most.
class PlaceHolder : public QObject {
public:
    static constexpr QLatin1StringView kName{"quildor_place_holder"};

    PlaceHolder(QWidget* box, FramePlace place) : QObject(box), m_box(box), m_place(std::move(place)) {
        setObjectName(kName);
        box->installEventFilter(this);
    }

    // Moves the box's frame to its place, at the size the box asks for;
    // false once it stands there. Before the window manager has framed it,
    // its frame is taken to be its owner's. The box is placed by its client
    // area, inside that frame, which every window manager takes as meant.
    bool Place() {
        const QMargins margins = WindowManagersFrame(m_box).value_or(OwnersFrame());
        const QSize size = AskedSize(m_box);
        const QPoint target = m_place(size.grownBy(margins));
        const QRect place(target + QPoint(margins.left(), margins.top()), size);
        if (m_box->geometry() == place) return false;
        m_placing = true;
        m_box->setGeometry(place);
        m_placing = false;
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Judged by the window manager's reports, not by the events that
        // Qt sends at once for the box's own move.
        if (watched == m_box && !m_done && !m_placing && m_box->isVisible()) {
            switch (event->type()) {
                // The window manager tells the frame without moving the box:
                // it is seen at the first paint or activation after that.
                case QEvent::Show:
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Paint:
                case QEvent::WindowActivate:
                    // Held by the frame that the window manager drew, once the
                    // reports of the box's earlier sizes are in.
                    if (WindowManagersFrame(m_box)) {
                        if (!Place() || ++m_tries >= kTries) m_done = true;
                    }
                    break;
                default: break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMargins OwnersFrame() const {
        const QWidget* owner = m_box->parentWidget() ? m_box->parentWidget()->window() : nullptr;
        return WindowManagersFrame(owner).value_or(QMargins());
    }

    static constexpr int kTries = 4;
    QWidget* m_box;
    FramePlace m_place;
    int m_tries = 0;
    bool m_placing = false;
    bool m_done = false;
};

}  // namespace

QRect FrameGeometry(const QWidget* window) {
    // The window's own idea of its frame; the widget's may lag behind it.
    if (window->windowHandle()) return window->windowHandle()->frameGeometry();
    return window->frameGeometry();
}

QRect CentredPlacement(const QRect& owner, const QSize& size, const QSize& minimum, const QRect& screen) {
    const form::Span across =
        form::CentredSpan(owner.x(), owner.width(), size.width(), minimum.width(), screen.x(), screen.width());
    const form::Span down =
        form::CentredSpan(owner.y(), owner.height(), size.height(), minimum.height(), screen.y(), screen.height());
    return QRect(across.start, down.start, across.extent, down.extent);
}

void HoldPlace(QWidget* box, FramePlace place) {
    // Made now, so that it is moved as a window that has no frame yet.
    box->winId();
    // Placed again: the place it holds is the new one.
    delete box->findChild<QObject*>(PlaceHolder::kName, Qt::FindDirectChildrenOnly);
    auto* holder = new PlaceHolder(box, std::move(place));
    holder->Place();
}

FramePlace CentredOver(const QWidget* owner) {
    QPointer<const QWidget> window = owner ? owner->window() : nullptr;
    // A box without an owner is centred on the screen.
    return [window](const QSize& frame) {
        const QScreen* shown = window ? window->screen() : QGuiApplication::primaryScreen();
        if (!shown) return QPoint();
        const QRect screen = shown->availableGeometry();
        return CentredPlacement(window ? FrameGeometry(window) : screen, frame, frame, screen).topLeft();
    };
}

}  // namespace quildor::shell

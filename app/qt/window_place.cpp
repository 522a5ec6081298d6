#include "window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "window_rules.h"

namespace quildor::shell {
namespace {

// Watches the box's show, move and resize: wherever its frame stands
// elsewhere than its place, it is moved there, a few times at most.
class PlaceHolder : public QObject {
public:
    static constexpr QLatin1StringView kName{"quildor_place_holder"};

    PlaceHolder(QWidget* box, FramePlace place) : QObject(box), m_box(box), m_place(std::move(place)) {
        setObjectName(kName);
        box->installEventFilter(this);
    }

    // Moves the box's frame to its place; false once it stands there.
    // Before the window manager has framed it, its frame is taken to be its
    // owner's. The box is placed by its client area, inside that frame,
    // which every window manager takes as meant.
    bool Place() {
        const QMargins margins = Framed(m_box) ? m_box->windowHandle()->frameMargins() : OwnersFrame();
        const QRect client = m_box->geometry();
        const QPoint target = m_place(client.marginsAdded(margins).size());
        const QPoint corner = target + QPoint(margins.left(), margins.top());
        if (client.topLeft() == corner) return false;
        m_box->setGeometry(QRect(corner, client.size()));
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && !m_done && m_box->isVisible()) {
            switch (event->type()) {
            // The window manager tells the frame without moving the box:
            // it is seen at the first paint or activation after that.
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                // Known only once the window manager has framed the box.
                if (Framed(m_box)) {
                    if (!Place() || ++m_tries >= kTries) m_done = true;
                }
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool Framed(const QWidget* window) {
        return window && window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
    }

    QMargins OwnersFrame() const {
        const QWidget* owner = m_box->parentWidget() ? m_box->parentWidget()->window() : nullptr;
        return Framed(owner) ? owner->windowHandle()->frameMargins() : QMargins();
    }

    static constexpr int kTries = 4;
    QWidget* m_box;
    FramePlace m_place;
    int m_tries = 0;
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

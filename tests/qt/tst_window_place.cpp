// Where a box stands over its owner on a real X display, when the reports of
// its size reach it late. A window manager that is slow (on a busy machine)
// tells a box of a size it asked for earlier after it has asked for its
// next; until then Qt takes the reported size for the box's, and works its
// frame out as the X server's size of the window less that one, a frame of
// nothing, which it keeps till the next report. A box placed again then, as
// a message box is when it widens for its caption, must not be placed by
// that frame. The test plays that window manager on a display of its own
// that has none.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

#include "window_place.h"

namespace {

// Whether the centre of `box` lies within a pixel of the centre of `owner`.
bool CentredOn(const QRect& box, const QRect& owner) {
    const QPoint offset = (box.topLeft() * 2 + QPoint(box.width(), box.height())) -
                          (owner.topLeft() * 2 + QPoint(owner.width(), owner.height()));
    return qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2;
}

QString Where(const QWidget& box) {
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

// Tells the top-level `window` that it stands at `place`, as a window
// manager does once it has carried out a move or a resize (a synthetic
// ConfigureNotify).
void Report(const QWidget& window, const QRect& place) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = static_cast<xcb_window_t>(window.winId());
    event.window = event.event;
    event.x = static_cast<int16_t>(place.x());
    event.y = static_cast<int16_t>(place.y());
    event.width = static_cast<uint16_t>(place.width());
    event.height = static_cast<uint16_t>(place.height());
    xcb_send_event(x11->connection(), false, event.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x11->connection());
}

// Whether every event that the X server sent before now has been handled:
// those come before the one that tells that a window of its own, shown
// now, is on the screen.
bool EarlierEventsHandled() {
    QWidget marker;
    marker.setWindowFlag(Qt::X11BypassWindowManagerHint);
    marker.setGeometry(0, 0, 1, 1);
    marker.show();
    return QTest::qWaitForWindowExposed(&marker);
}

// Handles the events on `box` until it stands still: the reports, then
// those of every move that they led to.
bool Settled(const QWidget& box) {
    for (int round = 0; round < 10; ++round) {
        const QRect before = box.geometry();
        if (!EarlierEventsHandled()) return false;
        if (box.geometry() == before) return true;
    }
    return false;
}

}  // namespace

class WindowPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void staysCentredWhenEarlierSizesAreReported_data();
    void staysCentredWhenEarlierSizesAreReported();
};

void WindowPlaceTest::initTestCase() {
    QVERIFY2(qApp->nativeInterface<QNativeInterface::QX11Application>(), "the test runs on an X display (xcb)");
}

void WindowPlaceTest::staysCentredWhenEarlierSizesAreReported_data() {
    // The place and size reported late, from the place of the box's client
    // area.
    QTest::addColumn<QRect>("earlier");
    QTest::newRow("a new window's size where Qt first puts it") << QRect(-10, -40, 100, 30);
    QTest::newRow("smaller") << QRect(30, 0, 205, 82);
    QTest::newRow("larger") << QRect(-40, -20, 420, 120);
    QTest::newRow("the smallest") << QRect(162, 41, 1, 1);
}

void WindowPlaceTest::staysCentredWhenEarlierSizesAreReported() {
    QFETCH(QRect, earlier);
    QWidget owner;
    owner.setGeometry(100, 100, 400, 250);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Laid out for its text.
    QDialog box(&owner);
    box.setFixedSize(265, 82);
    box.show();
    quildor::shell::HoldPlace(&box, quildor::shell::CentredOver(&owner));
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(Settled(box));
    QVERIFY2(CentredOn(box.geometry(), owner.geometry()), qPrintable(Where(box)));

    Report(box, earlier.translated(box.pos()));
    QVERIFY(EarlierEventsHandled());
    // Widened for its caption, and placed again.
    box.setFixedSize(325, 82);
    quildor::shell::HoldPlace(&box, quildor::shell::CentredOver(&owner));
    QVERIFY(Settled(box));
    QVERIFY2(box.size() == QSize(325, 82), qPrintable(Where(box)));
    QVERIFY2(box.windowHandle()->geometry() == box.geometry(), qPrintable(Where(box)));
    QVERIFY2(CentredOn(box.geometry(), owner.geometry()), qPrintable(Where(box)));
}

QTEST_MAIN(WindowPlaceTest)
#include "tst_window_place.moc"

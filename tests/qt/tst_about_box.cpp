// The About box: its texts and layout, where it opens, how it closes, and
// that the main window takes no input while it is open.
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "about_dialog.h"
#include "app_test_support.h"
#include "conversion_view.h"
#include "dialog_units.h"
#include "resource.h"

using namespace testing_support;

// QTest runs init and cleanup round each test function and round each data row, so every closing
// key meets a newly started application.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsItsTextsAtTemplatePlace();
    void closingKeys_data();
    void closingKeys();
    void mainWindowTakesNoInputMeanwhile();
    void iconDrawnForTheScale();

private:
    // Opens the About box from the Help menu and runs `whileOpen` inside it.
    void WithAboutBox(const std::function<void(CAboutDialog*)>& whileOpen);

    std::unique_ptr<WorkFolder> m_dir;
    std::unique_ptr<CQuildorApp> m_app;
};

// The folder comes first because the application starts in whatever directory is current.
void AboutBoxTest::init() {
    m_dir = std::make_unique<WorkFolder>();
    m_app = StartApp();
}

// The application goes before its folder, and the deferred deletes are run in between so that no
// widget outlives the test.
void AboutBoxTest::cleanup() {
    m_app.reset();
    FlushDeferredDeletes();
    m_dir.reset();
}

void AboutBoxTest::WithAboutBox(const std::function<void(CAboutDialog*)>& whileOpen) {
    bool ran = false;
    // Queued before the menu entry is triggered, because the trigger returns only once the box has
    // closed. The timer fires in the box's own event loop, and the locals it captures by reference
    // are still alive then.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget());
        ran = true;
        if (!box) return;
        whileOpen(box);
        if (box->isVisible()) box->reject();  // a failed check must not leave it open
    });
    m_app->MainWindow()->MenuAction(ID_APP_ABOUT)->trigger();
    QVERIFY(ran);
}

void AboutBoxTest::showsItsTextsAtTemplatePlace() {
    // Opened twice, so that a second box is shown to have the same texts, size and place as the
    // first.
    for (int opening = 0; opening < 2; ++opening) {
        WithAboutBox([&](CAboutDialog* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("About Quildor"));
            QCOMPARE(box->parentWidget(), static_cast<QWidget*>(m_app->MainWindow()));
            // The units come from the box's own font, so the expected pixels follow whatever font
            // the machine running the test has.
            const quildor::shell::DialogUnits units(box->font());
            QCOMPARE(box->size(), units.ToPixels(QSize(217, 64)));

            auto* icon = qobject_cast<QLabel*>(box->TemplateControl(1));
            QVERIFY(icon && !icon->pixmap().isNull());
            // The place scales with the dialog units, but the size stays 32 by 32 whatever the
            // font.
            QCOMPARE(icon->geometry(), QRect(units.ToPixels(QPoint(11, 17)), QSize(32, 32)));
            auto* name = qobject_cast<QLabel*>(box->TemplateControl(2));
            QCOMPARE(name->text(), QStringLiteral("Quildorv Application Version 2.2"));
            QCOMPARE(name->pos(), units.ToPixels(QPoint(40, 10)));
            auto* ok = qobject_cast<QPushButton*>(box->TemplateControl(3));
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QVERIFY(ok->isDefault());
            QCOMPARE(box->focusWidget(), static_cast<QWidget*>(ok));
            QCOMPARE(ok->geometry(), units.ToPixels(QRect(176, 6, 32, 14)));
            auto* sentence = qobject_cast<QLabel*>(box->TemplateControl(4));
            QCOMPARE(sentence->text(),
                     QStringLiteral("Program Converts Mathcad Rebar output for use in MicroStation Rebar program"));
            QCOMPARE(sentence->geometry(), units.ToPixels(QRect(10, 41, 202, 19)));
            QVERIFY(sentence->wordWrap());
            // Two lines: it does not fit on one, and both fit in its height.
            const QRect needed = sentence->fontMetrics().boundingRect(QRect(0, 0, sentence->width(), 1000),
                                                                      Qt::TextWordWrap, sentence->text());
            QVERIFY(needed.height() > sentence->fontMetrics().height());
            QVERIFY(needed.height() <= sentence->height());

            // 34, 22 dialog units from the client area's corner, not centred.
            const QPoint client = m_app->View()->mapToGlobal(QPoint(0, 0));
            // The view's origin stands for the client area's corner, and it is the box's outer
            // frame, title bar included, that is measured from it. With base units of 6 by 13 the
            // offset is 51, 36 pixels.
            QCOMPARE(box->frameGeometry().topLeft(), client + units.ToPixels(QPoint(34, 22)));
        });
    }
}

// Only the OK button and Enter accept; every other way out counts as rejected.
void AboutBoxTest::closingKeys_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK button") << QStringLiteral("ok") << int(QDialog::Accepted);
    QTest::newRow("Enter") << QStringLiteral("enter") << int(QDialog::Accepted);
    QTest::newRow("Escape") << QStringLiteral("escape") << int(QDialog::Rejected);
    QTest::newRow("close button") << QStringLiteral("close") << int(QDialog::Rejected);
    QTest::newRow("Alt+F4") << QStringLiteral("alt-f4") << int(QDialog::Rejected);
}

void AboutBoxTest::closingKeys() {
    QFETCH(QString, how);
    QFETCH(int, result);
    QLineEdit* description = Box(m_app->View(), IDC_DESCRIPTION);
    QTest::keyClicks(description, QStringLiteral("typed before"));

    // Neither Accepted nor Rejected, which are 1 and 0, so the value cannot pass for a result.
    int ended = -1;
    // Must be queued before DoModal, which blocks until one of these ways has closed the box.
    QTimer::singleShot(0, this, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        if (how == QLatin1String("ok"))
            QTest::mouseClick(qobject_cast<CAboutDialog*>(box)->TemplateControl(3), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            box->close();
        else if (how == QLatin1String("alt-f4"))
            QTest::keyClick(box, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!box->isVisible());
    });
    // Run directly instead of from the Help menu, because the test needs the value that DoModal
    // returns.
    CAboutDialog about;
    ended = about.DoModal();
    QCOMPARE(ended, result);
    // Closing the box, even with Alt+F4, must not reach the main window behind it and end the
    // application.
    QVERIFY(!m_app->HasEnded());
    QCOMPARE(description->text(), QStringLiteral("typed before"));
}

// If input got through, X would add a letter to the description and Alt+F4 would close the main
// window.
void AboutBoxTest::mainWindowTakesNoInputMeanwhile() {
    QLineEdit* description = Box(m_app->View(), IDC_DESCRIPTION);
    QTest::keyClicks(description, QStringLiteral("typed before"));
    WithAboutBox([&](CAboutDialog*) {
        // Through the window system, as the user's keys come.
        QWindow* window = m_app->MainWindow()->windowHandle();
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_X);
        QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
        QCOMPARE(description->text(), QStringLiteral("typed before"));
        QVERIFY(!m_app->HasEnded());
    });
    // Checked again once the box is gone, so that keys merely held back and delivered afterwards
    // would be noticed too.
    QCOMPARE(description->text(), QStringLiteral("typed before"));
    QVERIFY(!m_app->HasEnded());
}

// The icon at the scale of the screen (QT_SCALE_FACTOR, as the tests at
// other scales set it): the picture quildor.ico draws for that size, pixel
// for pixel, not the 32-pixel one smoothed up.
void AboutBoxTest::iconDrawnForTheScale() {
    WithAboutBox([&](CAboutDialog* box) {
        auto* icon = qobject_cast<QLabel*>(box->TemplateControl(1));
        QVERIFY(icon);
        const QPixmap shown = icon->pixmap();
        const qreal scale = box->devicePixelRatioF();
        // The label's 32 logical pixels in device pixels: 40 at a scale of 1.25, 48 at 1.5.
        const int pixels = qRound(32 * scale);
        QCOMPARE(shown.size(), QSize(pixels, pixels));
        QCOMPARE(shown.devicePixelRatio(), scale);
        // An icon file holds several pictures, so the loop steps through them all and keeps the
        // one whose width matches. Where two have that width, the later one is kept.
        QImageReader reader(QStringLiteral(":/quildor/quildor.ico"), "ico");
        QImage drawn;
        do {
            const QImage picture = reader.read();
            if (picture.width() == pixels) drawn = picture;
        } while (reader.jumpToNextImage());
        QVERIFY2(!drawn.isNull(), qPrintable(QStringLiteral("quildor.ico draws no %1-pixel icon").arg(pixels)));
        // Both pictures are brought to the same pixel ratio and the same format, so that what is
        // compared is the pixels themselves.
        drawn.setDevicePixelRatio(scale);
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
    });
}

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"

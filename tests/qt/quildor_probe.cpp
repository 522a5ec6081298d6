// quildor_probe ACTION [ARGUMENT...]
//
// Runs the application exactly as the program does, handing it ARGUMENT...
// as its command line, and once the message loop runs takes the close path
// ACTION by itself: exit, close, alt-f4, session, convert, or no-window
// (start-up that cannot build the window); source prints the source box's
// text as "source: TEXT", then exits. Every message box is printed as
// "box: TEXT" instead of being shown, and "box with icons on its buttons:
// TEXT" where the style would put icons on its buttons: the probe starts
// with a desktop style that does, as some desktops do.
#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app_object.h"
#include "conversion_view.h"
#include "main_frame.h"
#include "message_service.h"
#include "resource.h"

namespace {

// A desktop's style that puts icons on the buttons of boxes.
class IconButtonsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

class ProbeApp : public CQuildorApp {
public:
    explicit ProbeApp(const char* action) : m_action(action) {
        quildor::shell::SetMessagePresenter([](const quildor::shell::MessageBoxRequest& request) {
            const bool icons = QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons) != 0;
            std::printf("box%s: %s\n", icons ? " with icons on its buttons" : "", request.text.toUtf8().constData());
            std::fflush(stdout);
            return QMessageBox::Ok;
        });
    }

    bool InitInstance() override {
        CQuildorApp::InitInstance();
        QTimer::singleShot(0, [this] { Act(); });
        return true;
    }

protected:
    SingleDocTemplate CreateDocTemplate() override {
        SingleDocTemplate docTemplate = CQuildorApp::CreateDocTemplate();
        if (m_action == "no-window") docTemplate.createFrame = [] { return std::unique_ptr<CMainFrame>(); };
        return docTemplate;
    }

private:
    void Act() {
        CMainFrame* frame = MainWindow();
        if (!frame) return;
        if (m_action == "source") {
            std::printf("source: %s\n", View()->EditBox(IDC_SOURCE_FILE)->text().toUtf8().constData());
            std::fflush(stdout);
            frame->MenuAction(ID_APP_EXIT)->trigger();
        } else if (m_action == "exit") {
            frame->MenuAction(ID_APP_EXIT)->trigger();
        } else if (m_action == "close") {
            frame->close();
        } else if (m_action == "alt-f4") {
            QTest::keyClick(frame, Qt::Key_F4, Qt::AltModifier);
        } else if (m_action == "session") {
            if (QueryEndSession()) QCoreApplication::quit();
        } else if (m_action == "convert") {
            QTest::keyClicks(View()->EditBox(IDC_DESCRIPTION), QStringLiteral("Probe run"));
            qobject_cast<QPushButton*>(View()->GetDlgItem(IDC_CONVERT))->click();
        }
    }

    std::string m_action;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quildor_probe ACTION [ARGUMENT...]\n");
        return 2;
    }
    std::vector<char*> arguments{argv[0]};
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    // Set before the application is made, as a desktop's style is.
    QApplication::setStyle(new IconButtonsStyle);
    static ProbeApp app(argv[1]);
    return app.Run(static_cast<int>(arguments.size() - 1), arguments.data());
}

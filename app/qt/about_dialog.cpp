/*
 * Builds the About box from the kAboutBox template when DoModal runs, sets it at the template's
 * offset from the owner's client area and runs it modally. The font comes first, because the units
 * made from it turn the box's size, its controls and its place into pixels. The constructor makes
 * no controls, so TemplateControl gives null until DoModal has filled m_controls.
 */
#include "about_dialog.h"

#include <QMainWindow>
#include <QPushButton>

#include "dialog_builder.h"
#include "dialog_units.h"
#include "message_service.h"
#include "window_place.h"

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {}

CAboutDialog::~CAboutDialog() = default;

QWidget* CAboutDialog::TemplateControl(int number) const {
    // Numbers count from 1: 4 reads m_controls[3], while 0 and 5 give null.
    return number >= 1 && number <= 4 ? m_controls[number - 1] : nullptr;
}

int CAboutDialog::DoModal() {
    QWidget* owner = parentWidget() ? parentWidget() : quildor::shell::MessageOwner();
    // CustomizeWindowHint drops the default title bar hints, so the ones wanted are named one by
    // one.
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setParent(owner, flags);

    const quildor::res::DialogTemplate& about = quildor::res::kAboutBox;
    const QFont font = quildor::shell::DialogFont(about.fontFace, about.fontPointSize);
    const quildor::shell::DialogUnits units(font);
    setFont(font);
    setWindowTitle(QString::fromLatin1(about.caption));
    setFixedSize(units.ToPixels(QSize(about.cx, about.cy)));
    const quildor::shell::DialogControls controls(this, about, units);
    for (int i = 0; i < 4 && i < static_cast<int>(controls.All().size()); ++i)
        m_controls[i] = controls.All()[static_cast<std::size_t>(i)];
    if (auto* ok = qobject_cast<QPushButton*>(controls.Control(IDOK_COMMAND))) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        ok->setFocus(Qt::OtherFocusReason);
    }

    // Not centred: the template's place, from the top-left corner of the
    // owner's client area.
    QPoint origin(0, 0);
    if (auto* window = qobject_cast<QMainWindow*>(owner); window && window->centralWidget())
        origin = window->centralWidget()->mapToGlobal(QPoint(0, 0));
    else if (owner)
        origin = owner->mapToGlobal(QPoint(0, 0));
    // The frame's corner there, once the window manager has framed it.
    const QPoint place = origin + units.ToPixels(QPoint(about.x, about.y));
    // The place is captured by value and does not depend on the size handed in.
    quildor::shell::HoldPlace(this, [place](const QSize&) { return place; });

    setModal(true);
    return exec();
}

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion_form.h"
#include "windows_headers.h"

// The conversion form IDD_CONVERT_FORM: the table's path, the target name
// with Browse, the project description and Convert Data. It is a child
// dialog made from its template that fills the main window's client area,
// and it scrolls when that area is smaller than the form. Its members and
// rules are those of every window's form.
class CQuildorView : public quildor::form::ConversionForm {
public:
    CQuildorView();
    ~CQuildorView() override;

    // Makes the form from its template as the only child of the main
    // window `frame`; false when the template cannot be made.
    bool Create(HWND frame);
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The control with this id (IDC_...).
    HWND GetDlgItem(int id) const;

    // The dialog manager's keys for the form's controls: Tab, Enter, Escape,
    // the mnemonics. True when the message was the form's.
    bool PreTranslateMessage(MSG& message);

    // Fills a client area of this size.
    void FillClientArea(int width, int height);
    // How far the form is scrolled, in pixels.
    POINT ScrollPosition() const { return m_scroll; }
    // The form's whole size in pixels, in its font at its scale.
    SIZE Extent() const { return m_extent; }
    // Lays the form out at the scale `dpi`: its font at that scale, and each
    // control where the template's dialog units put it in that font.
    void ScaleTo(UINT dpi);

    // The control that has the focus when the main window is left gets it
    // back when the window is active again; at first the first tab stop.
    void RememberFocus();
    void RestoreFocus();

protected:
    std::unique_ptr<quildor::form::DataExchange> MakeDataExchange(bool saveAndValidate) override;
    std::optional<std::string> RunChooser(const quildor::form::ChooserSettings& settings) override;
    void ShowMessage(const std::string& text, quildor::MessageIcon icon) override;
    bool AskToConvertAnyway(const std::string& question) override;
    void CloseMainWindow() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);
    void UpdateScrollBars();
    void OnScroll(int bar, int request);
    void ScrollTo(POINT position);
    HWND FirstTabStop() const;
    void NoteLayout();

    // A control and its place in dialog units, as the template gives it.
    struct ControlPlace {
        HWND control;
        RECT units;
    };

    HWND m_hWnd = nullptr;
    HWND m_hWndFrame = nullptr;
    HWND m_hWndFocus = nullptr;
    SIZE m_extent{};   // the form's whole size in pixels
    POINT m_scroll{};  // how far it is scrolled
    bool m_sizing = false;
    std::vector<ControlPlace> m_places;
    SIZE m_units{};                // the form's size in dialog units
    LOGFONTW m_font{};             // the template's font
    int m_fontPoints = 0;          // its size in points
    HFONT m_scaledFont = nullptr;  // the font at another scale, once made
};

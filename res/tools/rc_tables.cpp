// rc_tables SCRIPT OUTPUT
//
// Makes the C++ tables of the Qt window from the Windows resource script
// quildor.rc: its dialog templates, menus, shortcut tables and string table,
// field for field, names of resource numbers and of texts kept as written
// (resource.h and quildor_version.h give them their values on both sides). The icon, the version block and
// the manifest have no table; the Qt window reads the icon file itself.
//
// Only the forms that quildor.rc uses are read; anything else stops the
// build with the line where it is found, so nothing written in the script can
// go missing on its way to the Qt window.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the Scanner hands to the Parser. The kind tells which field counts: text for a Word or
// String, value and text together for a Number. A list of tokens ends with one End token, which
// the Parser relies on to stop.
struct Token {
    enum Kind { Word, Number, String, Comma, Bar, Minus, End } kind = End;
    std::string text;         // a word, or a string's characters
    std::uint32_t value = 0;  // a number
    int line = 0;
};

// A fault in the script, tied to the line it was found on. The line goes into the message itself,
// so main can print it like any other exception, after the script's path.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message) {}
};

// The resource compiler's tokens: words, numbers (decimal or 0x, with an
// optional L), strings with C escapes and "" for a quote, commas, bars and
// minus signs. Comments and #include lines are passed over, as the
// preprocessor would; any other directive is refused.
// Splits a resource script into tokens, one step a kind of token.
class Scanner {
public:
    explicit Scanner(const std::string& script) : m_script(script) {}

    // Splits the whole script at once. Even an empty script gives one token, the End, so the
    // Parser can look at its first token without checking the list's length.
    std::vector<Token> Tokens() {
        std::vector<Token> tokens;
        while (SkipToToken()) tokens.push_back(NextToken());
        // The End token carries the last line reached, so a script that breaks off too early is
        // reported there.
        Token end;
        end.line = m_line;
        tokens.push_back(end);
        return tokens;
    }

private:
    // The character at k, or a null character past the end, so that a look one character ahead
    // needs no bounds check of its own.
    char At(std::size_t k) const { return k < m_script.size() ? m_script[k] : '\0'; }

    // Past blanks, line ends, comments and #include lines; false at the end.
    bool SkipToToken() {
        while (m_i < m_script.size()) {
            const char c = m_script[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
                // From here until the next token a # counts as the start of a directive. Blanks
                // leave the flag alone, so an indented directive is recognised too.
                m_lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_i;
            } else if (c == '/' && At(m_i + 1) == '/') {
                while (m_i < m_script.size() && m_script[m_i] != '\n') ++m_i;
            } else if (c == '/' && At(m_i + 1) == '*') {
                SkipBlockComment();
            } else if (c == '#' && m_lineStart) {
                SkipDirective();
            } else {
                return true;
            }
        }
        return false;
    }

    // Newlines inside the comment still count, or every message after it would name too low a
    // line.
    void SkipBlockComment() {
        m_i += 2;
        while (m_i < m_script.size() && !(m_script[m_i] == '*' && At(m_i + 1) == '/')) {
            if (m_script[m_i] == '\n') ++m_line;
            ++m_i;
        }
        m_i += 2;
    }

    void SkipDirective() {
        const std::size_t end = m_script.find('\n', m_i);
        // On a last line without a newline, find gives npos; substr then takes the rest of the
        // script, and m_i set to npos ends the loop in SkipToToken.
        const std::string directive = m_script.substr(m_i, end - m_i);
        // A #define or #if passed over in silence could change what the script means without the
        // tables showing it, so only #include gets through.
        if (directive.rfind("#include", 0) != 0) throw ScriptError(m_line, "unexpected directive " + directive);
        // Stops on the newline rather than after it, so that SkipToToken counts the line and sets
        // m_lineStart again.
        m_i = end;
    }

    Token NextToken() {
        // A # later on this line is no longer a directive and ends as an unexpected character.
        m_lineStart = false;
        Token token;
        // The line is noted before the token is read. No token spans lines, so it holds for the
        // whole token.
        token.line = m_line;
        const char c = m_script[m_i];
        if (c == ',' || c == '|' || c == '-') {
            token.kind = c == ',' ? Token::Comma : c == '|' ? Token::Bar : Token::Minus;
            ++m_i;
        } else if (c == '"') {
            ReadString(token);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ReadNumber(token);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Token::Word;
            while (m_i < m_script.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_script[m_i])) || m_script[m_i] == '_')) {
                token.text += m_script[m_i++];
            }
        } else {
            throw ScriptError(m_line, std::string("unexpected character ") + c);
        }
        return token;
    }

    // A quoted text: "" stands for a quote, and \n, \t, \\ and \" for
    // what they name.
    void ReadString(Token& token) {
        token.kind = Token::String;
        ++m_i;
        for (;;) {
            // A string must close on its own line. Without this check a forgotten quote would
            // swallow the statements after it.
            if (m_i >= m_script.size() || m_script[m_i] == '\n') throw ScriptError(m_line, "unterminated string");
            const char c = m_script[m_i++];
            // The doubled quote has to be tested before the closing one: "a""b" is read as the one
            // text a"b, where the other order would end the string after a.
            if (c == '"' && At(m_i) == '"') {
                token.text += '"';
                ++m_i;
            } else if (c == '"') {
                return;
            } else if (c == '\\') {
                // A backslash as the last character of the script makes At give a null character,
                // which Escaped refuses like any unknown escape.
                token.text += Escaped(At(m_i++));
            } else {
                token.text += c;
            }
        }
    }

    char Escaped(char e) const {
        switch (e) {
            case 'n': return '\n';
            case 't': return '\t';
            case '\\': return '\\';
            case '"': return '"';
            default: throw ScriptError(m_line, std::string("unknown escape \\") + e);
        }
    }

    // A number in C's forms (decimal, 0x hexadecimal), with an optional L.
    void ReadNumber(Token& token) {
        token.kind = Token::Number;
        std::size_t used = 0;
        // Base 0 lets the prefix choose the base, as in C: 0x10 is 16 and 010 is 8. Reading stops
        // at the first character that is no digit of that base, and used says how many were taken.
        // Twelve characters are enough for any 32-bit number in hexadecimal, which needs ten with
        // its prefix.
        const unsigned long value = std::stoul(m_script.substr(m_i, 12), &used, 0);
        token.value = static_cast<std::uint32_t>(value);
        // The spelling is kept beside the value because Id and ParseShortcuts copy it into the
        // tables: 0x2D stays 0x2D there. The L is passed over below and is not part of it.
        token.text = m_script.substr(m_i, used);
        m_i += used;
        if (At(m_i) == 'L' || At(m_i) == 'l') ++m_i;
    }

    // A reference, not a copy: the script must outlive the Scanner. Tokenize keeps to this by
    // using the Scanner up within one expression.
    const std::string& m_script;
    std::size_t m_i = 0;
    int m_line = 1;
    // True from the start, so that a directive on the first line is recognised.
    bool m_lineStart = true;
};

std::vector<Token> Tokenize(const std::string& script) { return Scanner(script).Tokens(); }

// A cursor over the token list, with the small reading steps that the Parse functions share. Peek
// looks without moving and Take moves on; the checked readers fail at the current token's line
// when its kind is wrong.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    const Token& Peek() const { return m_tokens[m_next]; }
    Token Take() {
        const Token token = m_tokens[m_next];
        // The End token is never passed, so m_next stays inside the list and Peek is valid however
        // often Take is called.
        if (token.kind != Token::End) ++m_next;
        return token;
    }
    bool AtEnd() const { return Peek().kind == Token::End; }
    bool PeekWord(const char* word) const { return Peek().kind == Token::Word && Peek().text == word; }
    // Reports the line of the token that comes next, so it fits a check made before the token is
    // taken. Where a statement has already been read, the callers throw ScriptError with a line
    // they noted earlier.
    [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(Peek().line, message); }

    void Expect(Token::Kind kind, const char* what) {
        if (Peek().kind != kind) Fail(std::string("expected ") + what);
        Take();
    }
    void ExpectWord(const char* word) {
        if (!PeekWord(word)) Fail(std::string("expected ") + word);
        Take();
    }
    void Comma() { Expect(Token::Comma, "a comma"); }

    std::string String() {
        if (Peek().kind != Token::String) Fail("expected a string");
        return Take().text;
    }
    // Takes no minus sign, so a negative number fails here. Only Id accepts one.
    std::uint32_t Number() {
        if (Peek().kind != Token::Number) Fail("expected a number");
        return Take().value;
    }
    // A style word: numbers joined by bars.
    std::uint32_t Style() {
        // At least one number is needed, and each bar must have another after it: 0x50000000 | 0x3
        // gives 0x50000003. A style name in place of a number is refused.
        std::uint32_t style = Number();
        while (Peek().kind == Token::Bar) {
            Take();
            style |= Number();
        }
        return style;
    }
    // A resource or control number as written: a name, a number or -1.
    std::string Id() {
        // A name stays a name, unchecked here; the compiler resolves it from resource.h when it
        // reads the tables.
        if (Peek().kind == Token::Word) return Take().text;
        if (Peek().kind == Token::Minus) {
            Take();
            std::string negative = "-";
            negative += std::to_string(Number());
            return negative;
        }
        // The token's text and not its value, so the number appears in the tables as the script
        // spells it.
        if (Peek().kind == Token::Number) return Take().text;
        Fail("expected a resource number");
    }
    // Passes over a BEGIN ... END block with all the blocks inside it.
    void SkipBlock() {
        // Counts nested blocks: the opening BEGIN makes the depth 1, each further BEGIN adds one,
        // each END takes one off, and 0 is the matching END. The words inside quoted strings are
        // String tokens and do not count.
        ExpectWord("BEGIN");
        int depth = 1;
        while (depth > 0) {
            // Take does not move past the End token, so without this check an unclosed block would
            // loop forever.
            if (AtEnd()) Fail("BEGIN without END");
            const Token token = Take();
            if (token.kind == Token::Word && token.text == "BEGIN") ++depth;
            if (token.kind == Token::Word && token.text == "END") --depth;
        }
    }

private:
    std::vector<Token> m_tokens;
    std::size_t m_next = 0;
};

// A control as it will be written out. The kind is already the name of a ControlKind enumerator,
// and the id is source text, so both are copied into the tables unquoted.
struct Control {
    // The text is a string's characters, or the name of one (textName).
    std::string kind, text, textName, id;
    std::uint32_t style;
    std::uint32_t x, y, cx, cy;
};

struct Dialog {
    std::string id, caption, fontFace;
    std::uint32_t style = 0, fontSize = 0, x = 0, y = 0, cx = 0, cy = 0;
    std::vector<Control> controls;
};

// The popup's title is repeated in each of its items, which turns the nested menu into one flat
// list.
struct MenuItem {
    std::string menu, item, command;
};

struct Menu {
    std::string id;
    std::vector<MenuItem> items;
};

// All three are pieces of C++ source, such as kControl | kShift, 'N' and a command's name, ready
// to be written without quoting.
struct Shortcut {
    std::string modifiers, key, command;
};

struct Shortcuts {
    std::string id;
    std::vector<Shortcut> entries;
};

struct StringEntry {
    std::string id, text;
};

// What the script gave, each list in script order. Tables writes the lists in that same order.
struct Script {
    std::vector<Dialog> dialogs;
    std::vector<Menu> menus;
    std::vector<Shortcuts> shortcuts;
    std::vector<StringEntry> strings;
};

// The system's window classes by their numbers in a template.
constexpr std::uint32_t kButtonClass = 0x80;
constexpr std::uint32_t kEditClass = 0x81;
constexpr std::uint32_t kStaticClass = 0x82;

// The control kinds the window knows, from the window class and the low
// bits of the style that choose the kind within it.
std::string KindOf(std::uint32_t windowClass, std::uint32_t style, int line) {
    // The low five bits hold the type of a static control or a button; the higher bits are flags.
    // A button of style 0x50010001 has type 1 and so is the default push button.
    const std::uint32_t type = style & 0x1F;
    if (windowClass == kStaticClass && type == 0x00) return "StaticText";         // SS_LEFT
    if (windowClass == kStaticClass && type == 0x03) return "StaticIcon";         // SS_ICON
    // An edit box keeps its alignment in the low two bits. The bits above them are separate flags,
    // so the five-bit type would turn away boxes that only have such a flag set.
    if (windowClass == kEditClass && (style & 0x3) == 0x0) return "EditBox";      // ES_LEFT
    if (windowClass == kButtonClass && type == 0x00) return "PushButton";         // BS_PUSHBUTTON
    if (windowClass == kButtonClass && type == 0x01) return "DefaultPushButton";  // BS_DEFPUSHBUTTON
    throw ScriptError(line, "a control of class " + std::to_string(windowClass) + " and style " +
                                std::to_string(style) + " that the window does not know");
}

// Called with the id and the word DIALOG already taken, so the next token is the first of the four
// numbers. Consumes everything up to and including the dialog's END.
Dialog ParseDialog(Parser& p, const std::string& id) {
    Dialog dialog;
    dialog.id = id;
    dialog.x = p.Number();
    p.Comma();
    dialog.y = p.Number();
    p.Comma();
    dialog.cx = p.Number();
    p.Comma();
    dialog.cy = p.Number();
    // The statements may come in any order or be left out, in which case the defaults of Dialog
    // stay. A script that ends here runs into the Fail below, so the loop cannot hang.
    while (!p.PeekWord("BEGIN")) {
        if (p.PeekWord("STYLE")) {
            p.Take();
            dialog.style = p.Style();
        } else if (p.PeekWord("CAPTION")) {
            p.Take();
            dialog.caption = p.String();
        } else if (p.PeekWord("FONT")) {
            p.Take();
            dialog.fontSize = p.Number();
            p.Comma();
            dialog.fontFace = p.String();
        } else {
            p.Fail("a dialog statement the window does not know");
        }
    }
    p.ExpectWord("BEGIN");
    while (!p.PeekWord("END")) {
        // Noted before the control is read: by the time KindOf can refuse it, the Parser already
        // stands at the next statement.
        const int line = p.Peek().line;
        p.ExpectWord("CONTROL");
        Control control;
        // The text, the name of a text, or the number of the image that a
        // static control shows.
        std::string named;
        // Whether a name or number is allowed here depends on the kind of control, which is known
        // only once class and style are read. It is held in named until then.
        if (p.Peek().kind == Token::String)
            control.text = p.String();
        else
            named = p.Id();
        p.Comma();
        control.id = p.Id();
        p.Comma();
        const std::uint32_t windowClass = p.Number();
        p.Comma();
        control.style = p.Style();
        p.Comma();
        control.x = p.Number();
        p.Comma();
        control.y = p.Number();
        p.Comma();
        control.cx = p.Number();
        p.Comma();
        control.cy = p.Number();
        control.kind = KindOf(windowClass, control.style, line);
        // For an icon the named image is dropped and the text stays empty, since the window shows
        // IDR_MAIN.
        if (control.kind != "StaticIcon" && !named.empty()) {
            // The name goes into the tables unquoted, so a number such as 5 would land where a
            // const char* is expected. It is refused here, with the script's line.
            if (!std::isalpha(static_cast<unsigned char>(named[0])) && named[0] != '_')
                throw ScriptError(line, "a control's text is a string or the name of one, not " + named);
            control.textName = named;
        }
        dialog.controls.push_back(control);
    }
    p.ExpectWord("END");
    return dialog;
}

// Reads one level of POPUP blocks with plain items. A nested popup is refused by ExpectWord, and
// an item without a quoted text by String.
Menu ParseMenu(Parser& p, const std::string& id) {
    Menu menu;
    menu.id = id;
    p.ExpectWord("BEGIN");
    while (!p.PeekWord("END")) {
        p.ExpectWord("POPUP");
        const std::string title = p.String();
        p.ExpectWord("BEGIN");
        while (!p.PeekWord("END")) {
            p.ExpectWord("MENUITEM");
            MenuItem item;
            item.menu = title;
            item.item = p.String();
            p.Comma();
            item.command = p.Id();
            menu.items.push_back(item);
        }
        p.ExpectWord("END");
    }
    p.ExpectWord("END");
    return menu;
}

// Each entry is a key, a command and then flags in any order, every one led by a comma. The first
// token that is not a comma ends the entry.
Shortcuts ParseShortcuts(Parser& p, const std::string& id) {
    Shortcuts table;
    table.id = id;
    p.ExpectWord("BEGIN");
    while (!p.PeekWord("END")) {
        Shortcut entry;
        if (p.Peek().kind == Token::String) {
            const std::string key = p.String();
            // The virtual-key codes of letters and digits equal the ASCII codes of the capitals
            // and digits, so 'N' can stand as its own code. A small letter would give the code of
            // a different key.
            if (key.size() != 1 || (!std::isupper(static_cast<unsigned char>(key[0])) &&
                                    !std::isdigit(static_cast<unsigned char>(key[0]))))
                p.Fail("a key must be one capital letter or digit, or a virtual-key code");
            entry.key = "'" + key + "'";
        } else {
            const Token number = p.Take();
            if (number.kind != Token::Number) p.Fail("expected a key");
            entry.key = number.text;
        }
        p.Comma();
        entry.command = p.Id();
        bool virtualKey = false;
        std::vector<std::string> modifiers;
        while (p.Peek().kind == Token::Comma) {
            p.Take();
            const Token flag = p.Take();
            if (flag.kind == Token::Word && flag.text == "VIRTKEY")
                virtualKey = true;
            else if (flag.kind == Token::Word && flag.text == "CONTROL")
                modifiers.push_back("kControl");
            else if (flag.kind == Token::Word && flag.text == "SHIFT")
                modifiers.push_back("kShift");
            else if (flag.kind == Token::Word && flag.text == "ALT")
                modifiers.push_back("kAlt");
            else
                throw ScriptError(flag.line, "a key flag the window does not know: " + flag.text);
        }
        // Without VIRTKEY the resource compiler takes the key as a character code, which the
        // tables have no way to express.
        if (!virtualKey) p.Fail("every key is a virtual-key code (VIRTKEY)");
        // Joins the names in the order written: CONTROL, SHIFT becomes kControl | kShift, an
        // expression the compiler works out.
        for (const std::string& modifier : modifiers)
            entry.modifiers += (entry.modifiers.empty() ? "" : " | ") + modifier;
        if (entry.modifiers.empty()) entry.modifiers = "kNoModifier";
        table.entries.push_back(entry);
    }
    p.ExpectWord("END");
    return table;
}

// Reads the resources one after another until the End token. Each begins with its id and then its
// type, except STRINGTABLE, which has no id and must be tested first, or Id would take the word
// for one.
Script ParseScript(const std::string& text) {
    Parser p(Tokenize(text));
    Script script;
    while (!p.AtEnd()) {
        if (p.PeekWord("STRINGTABLE")) {
            p.Take();
            p.ExpectWord("BEGIN");
            while (!p.PeekWord("END")) {
                StringEntry entry;
                entry.id = p.Id();
                // The comma between number and text may be left out here, unlike in the other
                // statements, where Comma insists on it.
                if (p.Peek().kind == Token::Comma) p.Take();
                entry.text = p.String();
                script.strings.push_back(entry);
            }
            p.ExpectWord("END");
            continue;
        }
        const std::string id = p.Id();
        if (p.PeekWord("DIALOG")) {
            p.Take();
            script.dialogs.push_back(ParseDialog(p, id));
        } else if (p.PeekWord("MENU")) {
            p.Take();
            script.menus.push_back(ParseMenu(p, id));
        } else if (p.PeekWord("ACCELERATORS")) {
            p.Take();
            script.shortcuts.push_back(ParseShortcuts(p, id));
        } else if (p.PeekWord("ICON")) {
            p.Take();
            // The file name is still required to be a string, but not kept.
            p.String();
        } else if (p.PeekWord("VERSIONINFO")) {
            p.Take();
            // The fixed fields ahead of BEGIN are passed over unread, whatever they hold; the
            // blocks inside are then skipped as a whole.
            while (!p.PeekWord("BEGIN")) {
                if (p.AtEnd()) p.Fail("VERSIONINFO without BEGIN");
                p.Take();
            }
            p.SkipBlock();
        } else if (p.Peek().kind == Token::Number && p.Peek().value == 24) {
            // The manifest.
            p.Take();
            p.String();
        } else {
            // Without this a new kind of resource would be left out of the Qt window with no word
            // said.
            p.Fail("a resource the window does not know");
        }
    }
    return script;
}

// A C++ string literal of the same characters.
std::string Literal(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        switch (c) {
            case '\n': literal += "\\n"; break;
            case '\t': literal += "\\t"; break;
            case '\\': literal += "\\\\"; break;
            case '"': literal += "\\\""; break;
            default:
                // The char is made unsigned first: where char is signed, bytes from 0x80 up would
                // be negative. The exception carries no line, as the tokens are gone by now.
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                    throw std::runtime_error("only printable ASCII belongs in the resource texts");
                literal += c;
        }
    }
    return literal + "\"";
}

// Always eight digits, so 0x3 is written as 0x00000003. With the prefix and the closing null that
// is 11 characters, within the 16 of the buffer.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Builds the whole text in memory from types declared in resource_tables.h, which includes the
// result after declaring them. Fields are written by position, so a change to the order of members
// there must be made here too.
std::string Tables(const Script& script) {
    std::ostringstream out;
    out << "// Made from quildor.rc by rc_tables when the Qt window is built; edit\n"
           "// quildor.rc instead.\n"
           "namespace quildor::res {\n\n";
    // The control arrays come before kDialogs, which refers to them. They are numbered by position
    // and not by id, since an id may be a plain number: the first dialog's array is
    // kDialog0Controls.
    for (std::size_t d = 0; d < script.dialogs.size(); ++d) {
        const Dialog& dialog = script.dialogs[d];
        out << "inline constexpr ControlTemplate kDialog" << d << "Controls[] = {\n";
        for (const Control& c : dialog.controls) {
            out << "    {" << c.id << ", ControlKind::" << c.kind << ", "
                << (c.textName.empty() ? Literal(c.text) : c.textName) << ", " << c.x << ", " << c.y << ", " << c.cx
                << ", " << c.cy << ", " << Hex(c.style) << "},\n";
        }
        out << "};\n\n";
    }
    out << "inline constexpr DialogTemplate kDialogs[] = {\n";
    for (std::size_t d = 0; d < script.dialogs.size(); ++d) {
        const Dialog& dialog = script.dialogs[d];
        // DialogTemplate holds a bare pointer to its controls, so their count is written out
        // beside it.
        out << "    {" << dialog.id << ", " << Hex(dialog.style) << ", " << Literal(dialog.caption) << ", "
            << Literal(dialog.fontFace) << ", " << dialog.fontSize << ", " << dialog.x << ", " << dialog.y << ", "
            << dialog.cx << ", " << dialog.cy << ", kDialog" << d << "Controls, " << dialog.controls.size() << "},\n";
    }
    out << "};\n\n";
    for (std::size_t m = 0; m < script.menus.size(); ++m) {
        out << "inline constexpr MenuItemEntry kMenu" << m << "Items[] = {\n";
        for (const MenuItem& item : script.menus[m].items)
            out << "    {" << Literal(item.menu) << ", " << Literal(item.item) << ", " << item.command << "},\n";
        out << "};\n\n";
    }
    // No count is needed here or in kShortcutTables: the span in each entry takes its length from
    // the array it is given.
    out << "inline constexpr MenuResource kMenus[] = {\n";
    for (std::size_t m = 0; m < script.menus.size(); ++m)
        out << "    {" << script.menus[m].id << ", kMenu" << m << "Items},\n";
    out << "};\n\n";
    for (std::size_t s = 0; s < script.shortcuts.size(); ++s) {
        out << "inline constexpr ShortcutEntry kShortcuts" << s << "Entries[] = {\n";
        for (const Shortcut& entry : script.shortcuts[s].entries)
            out << "    {" << entry.modifiers << ", " << entry.key << ", " << entry.command << "},\n";
        out << "};\n\n";
    }
    out << "inline constexpr ShortcutResource kShortcutTables[] = {\n";
    for (std::size_t s = 0; s < script.shortcuts.size(); ++s)
        out << "    {" << script.shortcuts[s].id << ", kShortcuts" << s << "Entries},\n";
    out << "};\n\n";
    out << "inline constexpr StringEntry kStringTable[] = {\n";
    for (const StringEntry& entry : script.strings) out << "    {" << entry.id << ", " << Literal(entry.text) << "},\n";
    out << "};\n\n}  // namespace quildor::res\n";
    return out.str();
}

}  // namespace

// Returns 2 for a wrong call and 1 when the script cannot be read or turned into tables, so that
// the build stops.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: rc_tables SCRIPT OUTPUT\n";
        return 2;
    }
    // Binary, so the bytes arrive unchanged on every platform. The carriage returns of a script
    // with Windows line ends count as blanks for the Scanner.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "rc_tables: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string tables;
    try {
        // Besides ScriptError, the handler catches the exceptions of std::stoul, for a number too
        // large, and of Literal, for a character outside printable ASCII.
        tables = Tables(ParseScript(text.str()));
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    // Opened only once the tables are complete, because opening empties the file: a script that
    // fails leaves an earlier output as it was.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << tables;
    if (!out) {
        std::cerr << "rc_tables: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

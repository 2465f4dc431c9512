#pragma once
// Window-side helpers: twips, colours, topmost windows, the mouse wheel and text measuring.
#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractSlider;
class QFont;
class QRect;
class QWidget;

namespace qb {

// 15 twips to the pixel at 96 DPI.
constexpr int kTwipsPerPixel = 15;
inline int twips_to_px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline int px_to_twips(int px) { return px * kTwipsPerPixel; }

// OLE colour (blue, green, red from the high byte down); system colours resolve through the palette.
QColor color_from_ole(uint32_t ole);

// Keeps a window above the others. The flag is set before the window is first shown
// (setting it on a shown window hides it), and raise() brings it forward afterwards.
void set_window_topmost(QWidget* window);

// The window manager's frame around a top-level window: title bar and borders. A window not
// shown yet has none of its own; the frame of a shown window of the program stands in, one
// that is not maximised where there is one (a maximised window loses its borders).
QMargins frame_margins(const QWidget* window);

// The available area (the screen less its panels) of the screen that holds most of a window's
// frame at `outer`; the window's own screen when none does.
QRect available_area(const QWidget* window, const QRect& outer);

// Moves a top-level window so that its frame lies wholly inside the available area of its
// screen, having first shrunk it to that area where it is larger and its minimum size lets
// it. A window that lies inside stays where it is.
void keep_on_screen(QWidget* window);

// Every window and dialog of an application that links this layer, Qt's own dialogs too, is
// kept on the screen as it is shown: once the window system has placed it and given it its
// frame, keep_on_screen moves it in if it is not. The place the program, Qt's dialogs or the
// window manager gave it comes first; only a place that does not fit is changed. A maximised
// or full-screen window is left to the window manager. Runs as each application object is made.
void install_windows_on_screen();

// Moves a top-level window so that its frame stands centred over the frame of another
// window, inside the available area of that one's screen.
void centre_over(QWidget* window, const QWidget* over);

// A window's own messages stand over it: while one of these lives, message boxes and
// dialogs come up over its window (the innermost one when they nest). Without one they
// come up over the window the user is in (the active modal dialog or the active window),
// else over the main window; over the screen's middle only when none of them is up.
// The wait window (a tool window) is never an owner: it goes when the work ends.
class MessageBoxOwner {
public:
    explicit MessageBoxOwner(QWidget* window);
    ~MessageBoxOwner();
    MessageBoxOwner(const MessageBoxOwner&) = delete;
    MessageBoxOwner& operator=(const MessageBoxOwner&) = delete;
    // The window a box comes up over now, or nullptr.
    static QWidget* current();
    // The program's main window, the owner when no other window is active.
    static void set_main_window(QWidget* window);

private:
    QPointer<QWidget> window_;
    MessageBoxOwner* outer_;
};

// Turns wheel events on a widget (and its children, once installed on each) into steps:
// +1 for every notch forward, -1 backward. The event is consumed.
class WheelFilter : public QObject {
public:
    using Handler = std::function<void(int step)>;
    WheelFilter(QObject* parent, Handler handler);
    // Installs the filter on the widget and all its current children.
    void install_on(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    int remainder_ = 0;
};

// Labels show plain text. Qt's default (Qt::AutoText) renders any text that looks like
// markup, and a picture named in it is read from disk; names, replies and file contents
// reach labels, tool tips and message boxes. Every application that links this layer sets
// Qt::PlainText on each label (Qt's own tool tip and box labels too) when the label is
// polished: before it is first shown, rendered or asked for its size hint. A label that
// really needs rich text sets Qt::RichText where it is made, with only the program's own
// text in it, and is left as it is.
void install_plain_text_labels();

// A key's release goes to the widget that has the keyboard focus when the key comes up,
// which need not be the one that had its press: a box closed by Enter's press hands the
// release to the window under it, and a key that ran a menu item or closed a popup leaves
// its release to the widget behind. The windows act on releases, so a release reaches a
// widget (its event filters included) only when that widget had the key's press. Every
// application that links this layer keeps this from its start.
void install_paired_key_releases();

// The faces the windows were designed in ("MS Sans Serif", "Arial") are not on Linux;
// the fallback is far wider and clips the texts. Liberation Sans has their widths.
void install_font_substitutes();

// count_text_lines measured with the given face at 9.75 points.
int count_text_lines(const QString& text, int width_twips, const QString& face, bool bold);


// What the list and editor windows do with one wheel step (+1 forward, -1 backward):
// move their scroll bar by one within 0..upper (upper is the bar's maximum unless a
// window caps it lower).
void wheel_move_slider(QAbstractSlider* bar, int step, int upper);
// The same by the bar's small change, clamped to its minimum and maximum.
void wheel_move_slider_small_change(QAbstractSlider* bar, int step);

} // namespace qb

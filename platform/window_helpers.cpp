#include "platform/window_helpers.h"

#include "core/text_helpers.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

namespace qb {

QColor color_from_ole(uint32_t ole) {
    if (ole & 0x80000000u) {
        // The system's button text is the only system colour the program stores.
        return QApplication::palette().color(QPalette::ButtonText);
    }
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

namespace {

// Installs one filter of that kind on the application, once per application object.
template <class Filter>
void install_application_filter() {
    static QPointer<Filter> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new Filter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

class PlainTextLabels : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

void install_plain_text_labels() { install_application_filter<PlainTextLabels>(); }

// Runs as each application object is made, so no program or test can start without it.
Q_COREAPP_STARTUP_FUNCTION(install_plain_text_labels)

namespace {

class PairedKeyReleases : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A box's list closes as Enter is announced, before its press comes: the box whose
        // list had the keyboard is taken then, for every receiver of the press that follows.
        if (type == QEvent::ShortcutOverride) {
            if (pressed_) announced_ = nullptr;
            pressed_ = false;
            if (QComboBox* box = box_of_open_list()) announced_ = box;
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        held_.removeIf([](const Held& h) { return h.receiver.isNull(); });
        auto same_key = [&](const Held& h) {
            // The key code names the key whatever modifier came up first; keys a test sends have none.
            if (h.scan_code != 0 && key->nativeScanCode() != 0) return h.scan_code == key->nativeScanCode();
            return h.key == key->key();
        };
        auto it = std::find_if(held_.begin(), held_.end(),
                               [&](const Held& h) { return h.receiver == watched && same_key(h); });
        if (type == QEvent::KeyPress) {
            if (it != held_.end()) return false;
            // A press whose release went elsewhere stays behind; a keyboard holds only so many keys.
            if (held_.size() >= kMostHeld) held_.removeFirst();
            // While a box's list is open, the keys go to it.
            pressed_ = true;
            QComboBox* box = box_of_open_list();
            if (!box) box = announced_;
            held_.append({watched, box, key->nativeScanCode(), key->key()});
            return false;
        }
        announced_ = nullptr;
        // A key pressed in a box's drop-down list is the box's: the list closes on the press
        // and the box has the keyboard again for the release, which the window system hands
        // to the box's window first.
        if (it == held_.end()) {
            const QWidget* at = widget_of(watched);
            if (at)
                it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) {
                    return same_key(h) && h.box && (h.box == at || at->isAncestorOf(h.box));
                });
            if (it == held_.end()) return true;
            held_.erase(it);
            return false;
        }
        const QPointer<QComboBox> box = it->box;
        held_.erase(it);
        // A key that came up before the program had the press still goes to the list, which
        // has closed since: it is the box's too.
        if (!box) return false;
        if (const QWidget* at = widget_of(watched); at && !at->window()->isVisible() && box->hasFocus()) {
            const std::unique_ptr<QEvent> release(event->clone());
            QCoreApplication::sendEvent(box, release.get());
            return true;
        }
        return false;
    }

private:
    // The widget itself, or the window's widget for its native window.
    static QWidget* widget_of(QObject* receiver) {
        if (!receiver) return nullptr;
        if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver);
        if (!receiver->isWindowType()) return nullptr;
        const auto* window = static_cast<QWindow*>(receiver);
        return window->handle() ? QWidget::find(window->winId()) : nullptr;
    }

    // The box whose drop-down list is open. The key's receiver itself is not looked at: the
    // engine's panes hand keys to objects of their own that are best left untouched.
    static QComboBox* box_of_open_list() {
        const QWidget* popup = QApplication::activePopupWidget();
        return popup ? qobject_cast<QComboBox*>(popup->parentWidget()) : nullptr;
    }

    struct Held {
        QPointer<QObject> receiver;
        QPointer<QComboBox> box;  // the box whose drop-down list had the press
        quint32 scan_code;
        int key;
    };
    static constexpr qsizetype kMostHeld = 32;
    QList<Held> held_;
    QPointer<QComboBox> announced_;  // the box whose list had the key last announced
    bool pressed_ = false;           // the announced key's press has come
};

} // namespace

void install_paired_key_releases() { install_application_filter<PairedKeyReleases>(); }

Q_COREAPP_STARTUP_FUNCTION(install_paired_key_releases)

void set_window_topmost(QWidget* window) {
    if (!window) return;
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool was_visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (was_visible) window->show();
    }
    if (window->isVisible()) window->raise();
}

namespace {

// The windows the window manager frames and the user places: not menus, tool tips or
// other pop-ups, which Qt keeps on the screen itself.
bool framed_window(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

bool has_own_frame(const QWidget* w) {
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// As the window system has it now: a widget's frameGeometry() keeps the frame it read last,
// and one read before the window manager framed the window (under twm, as Qt places it) is
// none at all until the widget moves.
QMargins own_frame(const QWidget* w) { return w->windowHandle()->frameMargins(); }

// The last frame seen on a window that was not maximised: the frame a new window will get.
QMargins g_last_frame;
bool g_frame_seen = false;

} // namespace

QMargins frame_margins(const QWidget* window) {
    if (!window) return QMargins();
    if (has_own_frame(window)) return own_frame(window);
    const QWidget* stand_in = nullptr;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !framed_window(w) || !has_own_frame(w) || w->isMinimized()) continue;
        if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return own_frame(w);
        if (!stand_in) stand_in = w;
    }
    if (g_frame_seen) return g_last_frame;
    return stand_in ? own_frame(stand_in) : QMargins();
}

QRect available_area(const QWidget* window, const QRect& outer) {
    const QScreen* best = nullptr;
    qint64 most = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(outer);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) most = area, best = s;
    }
    if (!best && window) best = window->screen();
    if (!best) best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

namespace {

// Where a window's frame at `outer` (its size as given) lies whole in `area`: moved by as
// little as it takes, its top left corner kept in when it is larger.
QPoint fitted_place(const QRect& outer, const QRect& area) {
    const int x = std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height()));
    return QPoint(x, y);
}

} // namespace

void keep_on_screen(QWidget* window) {
    if (!framed_window(window)) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QMargins frame = frame_margins(window);
    QRect outer = window->geometry().marginsAdded(frame);
    const QRect area = available_area(window, outer);
    if (area.isEmpty() || area.contains(outer)) return;
    const QSize room = area.size().shrunkBy(frame);
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size()) {
        window->resize(size);
        outer.setSize(window->size().grownBy(frame));
    }
    const QPoint place = fitted_place(outer, area);
    // Placed by its inside, with the frame the window system has: move() takes the frame the
    // widget read last.
    if (place != outer.topLeft()) window->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window->size()));
}

void centre_over(QWidget* window, const QWidget* over) {
    if (!window || !over) return;
    const QSize frame = window->size().grownBy(frame_margins(window));
    const QRect target = over->frameGeometry();
    const QRect outer(target.left() + (target.width() - frame.width()) / 2,
                      target.top() + (target.height() - frame.height()) / 2, frame.width(), frame.height());
    window->move(fitted_place(outer, available_area(over, target)));
}

namespace {

// Watches the program's windows as they are shown, and keeps each on the screen once the
// window system has placed it. Before that a window has neither its place (when the window
// manager chooses it) nor its frame, and a dialog is placed by its own show event, after
// the filters have seen it.
class WindowsOnScreen : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* w = qobject_cast<QWidget*>(watched); framed_window(w) && !shown_.contains(w)) shown_.append(w);
            break;
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) shown_.removeAll(w);
            break;
        case QEvent::Expose:
            if (auto* native = qobject_cast<QWindow*>(watched); native && native->isExposed()) placed(native);
            break;
        default: break;
        }
        return false;
    }

private:
    // The window system shows a native window: a window the program has just shown is on
    // the screen now, where the window manager put it, in its frame.
    void placed(const QWindow* native) {
        shown_.removeAll(nullptr);
        for (const QPointer<QWidget>& w : std::as_const(shown_)) {
            if (w->windowHandle() != native) continue;
            QWidget* window = w;
            shown_.removeAll(w);
            if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && !own_frame(window).isNull()) {
                g_last_frame = own_frame(window);
                g_frame_seen = true;
            }
            keep_on_screen(window);
            return;
        }
    }
    QList<QPointer<QWidget>> shown_;
};

} // namespace

void install_windows_on_screen() { install_application_filter<WindowsOnScreen>(); }

Q_COREAPP_STARTUP_FUNCTION(install_windows_on_screen)

namespace {
MessageBoxOwner* g_innermost_owner = nullptr;
QPointer<QWidget> g_main_window;

// A shown window of the program that a box may stand over: a plain window or a dialog,
// not a tool window, popup or tooltip.
QWidget* usable_owner(QWidget* w) {
    if (!w) return nullptr;
    w = w->window();
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return nullptr;
    if (!w->isVisible() || w->isMinimized()) return nullptr;
    return w;
}
} // namespace

MessageBoxOwner::MessageBoxOwner(QWidget* window) : window_(window), outer_(g_innermost_owner) {
    g_innermost_owner = this;
}

MessageBoxOwner::~MessageBoxOwner() { g_innermost_owner = outer_; }

QWidget* MessageBoxOwner::current() {
    for (MessageBoxOwner* o = g_innermost_owner; o; o = o->outer_)
        if (o->window_) return o->window_->window();
    // The core asks without naming a window: the one the user acted in owns the box.
    if (QWidget* w = usable_owner(QApplication::activeModalWidget())) return w;
    if (QWidget* w = usable_owner(QApplication::activeWindow())) return w;
    return usable_owner(g_main_window);
}

void MessageBoxOwner::set_main_window(QWidget* window) { g_main_window = window; }

WheelFilter::WheelFilter(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}

void WheelFilter::install_on(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool WheelFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    remainder_ += wheel->angleDelta().y();
    while (remainder_ >= 120) {
        remainder_ -= 120;
        handler_(+1);
    }
    while (remainder_ <= -120) {
        remainder_ += 120;
        handler_(-1);
    }
    return true;
}

void install_font_substitutes() {
    for (const char* face : {"MS Sans Serif", "Arial"})
        QFont::insertSubstitution(QString::fromLatin1(face), QStringLiteral("Liberation Sans"));
}

int count_text_lines(const QString& text, int width_twips, const QString& face, bool bold) {
    QFont font(face);
    font.setPointSizeF(9.75);
    font.setBold(bold);
    const QFontMetricsF metrics(font);
    QHash<QChar, int> cache;
    auto width = [&](QChar c) {
        auto it = cache.constFind(c);
        if (it != cache.constEnd()) return *it;
        const int w = int(std::lround(metrics.horizontalAdvance(c) * kTwipsPerPixel));
        cache.insert(c, w);
        return w;
    };
    return qb::count_text_lines(text, width_twips, width);
}

} // namespace qb


namespace qb {

void wheel_move_slider(QAbstractSlider* bar, int step, int upper) {
    if (step > 0 && bar->value() > 0)
        bar->setValue(bar->value() - 1);
    else if (step < 0 && bar->value() < upper)
        bar->setValue(bar->value() + 1);
}

void wheel_move_slider_small_change(QAbstractSlider* bar, int step) {
    if (step > 0) {
        const int v = bar->value() - bar->singleStep();
        bar->setValue(v > 0 ? v : bar->minimum());
    } else if (step < 0) {
        const int v = bar->value() + bar->singleStep();
        bar->setValue(v < bar->maximum() ? v : bar->maximum());
    }
}

} // namespace qb

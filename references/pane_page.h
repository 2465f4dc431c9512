#pragma once
// The page a browser pane shows. A page from the web keeps its scripts and reads no local
// file. A page from disk (a kept page, the stock idea's copy) was written by some web
// site: it runs no script of any kind and reads no local file but the pictures in its own
// folder. Each kind is a page object of its own, set up before it loads anything: a
// setting changed on a page that is showing reaches its renderer only later, when the
// next document may already have run. No page hands the desktop anything. The user's own
// click or Enter on a link to an address the pane does not show goes to the program's rule
// for web addresses, which refuses it and says so; what a page does by itself is told
// nothing. A link or a form for a new window shows its web page in the pane itself.
// Nothing in a pane saves a file, nor reads one to save it.
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <functional>

class QInputEvent;
class QWebEngineView;

namespace qb {

class LocalFileGuard;

class PanePage : public QWebEnginePage {
public:
    PanePage(bool from_disk, QObject* parent);
    bool from_disk() const { return from_disk_; }

    // Makes view a pane: a page from the web to start with, the view's own menu without
    // the actions that read or save a file or open a window, and no link saved by a click
    // or Enter with Alt held.
    static void set_up(QWebEngineView* view);

    // The view's page for addresses of that kind: the one it shows, or a fresh one in its
    // place (the one it replaces goes once its events are done).
    static PanePage* of_kind(QWebEngineView* view, bool from_disk);
    static bool is_from_disk(const QUrl& url) { return url.isLocalFile(); }
    // Shows url in the view, on a page of its kind; the first page of a window is asked for
    // once the event being handled is done.
    static void show(QWebEngineView* view, const QUrl& url);
    // Shows the program's own words in the view, each paragraph plain text, on a page of
    // its own that loads and runs nothing else. Nothing of the page shown before stays. It
    // stays so, reloaded, until the next show().
    static void show_words(QWebEngineView* view, const QStringList& paragraphs);

    // The user's press or release of a mouse button, or of Enter, in the view, before the
    // engine has it.
    void user_input(const QInputEvent* event);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    // Pages may not open boxes of their own: script alerts, confirmations and prompts are
    // answered silently, as the pane runs without a person watching its scripts. Of the
    // console's lines only the pane's own watcher's are heeded.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override;

private:
    // The watcher told of the user's click or Enter on a link: report as it wrote it.
    void activated(const QString& report);
    // Whether the pane shows url itself, as a link to it in this page leads.
    bool shows(const QUrl& url) const;
    // A fresh page of that kind in the view's place.
    static PanePage* replace(QWebEngineView* view, bool from_disk);
    // Has go() ask for this page's document in view, when the view can take it.
    void load(QWebEngineView* view, const std::function<void()>& go);
    // Decides for a window the user asked for, by the first navigation it is asked for.
    bool first_navigation(const QUrl& url, NavigationType type, bool is_main_frame);

    bool from_disk_;
    LocalFileGuard* guard_;
    // Begins the watcher's lines: no page knows it.
    QString key_;
    // The link the engine's own hit test finds under the pointer, or else the focused one.
    QString hovered_;
    // What the user's last press was on: a link by that hit test, or the focused one (Enter).
    QString pressed_;
    bool pressed_by_key_ = false;
    // A window the user asked for in the page opener_, not shown until its first navigation.
    QPointer<PanePage> opener_;
    bool waiting_ = false;
};

} // namespace qb

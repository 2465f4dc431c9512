#pragma once
// The page a browser pane shows. A page from the web keeps its scripts and reads no local
// file. A page from disk (a kept page, the stock idea's copy) was written by some web
// site: it runs no script of any kind and reads no local file but the pictures in its own
// folder. Each kind is a page object of its own, set up before it loads anything: a
// setting changed on a page that is showing reaches its renderer only later, when the
// next document may already have run. No page hands the desktop anything: an address of
// a scheme the pane does not show goes to the program's rule for web addresses, which
// refuses it and says so.
// Nothing in a pane saves a file, nor reads one to save it.
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QUrl>
#include <QWebEnginePage>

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
    // Shows an address that may not be loaded as a page that is not there: a local file as
    // the engine shows one it was kept from, nothing of it read; any other address as an
    // empty page, nothing of it loaded or run; the engine's page for a failed load says so.
    // Nothing of the page shown before stays. It stays so, reloaded or gone back to, until
    // the next show().
    static void show_unread(QWebEngineView* view, const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    // Pages may not open boxes of their own: script alerts, confirmations and prompts are
    // answered silently, as the pane runs without a person watching its scripts. Of the
    // console's lines only the engine's own refusal of a local file is heeded.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override;
    // Counts the user's clicks and keys in the pane's view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The user's click led to an address the pane does not show: the program's rule is
    // told once the engine has its answer, if that answer is the click's own.
    void not_shown(const QUrl& url);
    // A fresh page of that kind in the view's place.
    static PanePage* replace(QWebEngineView* view, bool from_disk);
    // A page from the web may not lead to a local file, and the engine refuses it one
    // without asking: a click on such a link is found out by what lies under the click.
    void look_under_click(QPointF at);
    void tell_refused_file();
    // Loads url in view, read or shown unread.
    void load(QWebEngineView* view, const QUrl& url, bool read);

    bool from_disk_;
    // Made by show_unread: a page of no other address.
    bool unread_only_ = false;
    LocalFileGuard* guard_;
    // The user's clicks and keys in the view, the time since the last one, and how many of
    // them had a box.
    int inputs_ = 0;
    int answered_ = 0;
    QElapsedTimer since_input_;
    // For a click in a page from the web: the local file named by the link under it, and the
    // first local files the engine refused the page since it.
    QUrl clicked_file_;
    int clicked_file_input_ = -1;
    QList<QUrl> refused_files_;
    int refused_files_input_ = -1;
};

} // namespace qb

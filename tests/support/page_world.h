#pragma once
// Looks into a browser pane's page from a script world of the test's own: a page shown
// from disk runs no script in its own world, so a look from there would get no answer.
// Clicks in it as the user does, on links to addresses of schemes the pane does not show,
// and on its menu's actions.
#include "support/desktop_opener.h"
#include "support/fakes.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>
#include <optional>

namespace qb::test {

// The value of script, or "(no answer)" when the page gave none within 30 s.
inline QVariant evaluate(QWebEngineView* view, const QString& script) {
    bool done = false;
    QVariant value;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        value = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000)) return QStringLiteral("(no answer)");
    return value;
}

// Where the user clicks the element of the page that selector names: over its middle on the
// pane's own widget, once it is scrolled into sight. Nothing when the page shows no such
// element.
inline std::optional<QPoint> element_middle(QWebEngineView* view, const QString& selector) {
    const QVariantList middle =
        evaluate(view, "(function (e) { if (!e) return []; e.scrollIntoView({block: 'center'});"
                       " var r = e.getBoundingClientRect(); return [r.left + Math.min(r.width, 40) / 2, r.top + r.height / 2]; })"
                       "(document.querySelector('" + selector + "'))")
            .toList();
    if (middle.size() != 2 || !view->focusProxy()) return std::nullopt;
    const qreal zoom = view->zoomFactor();
    return QPoint(qRound(middle[0].toDouble() * zoom), qRound(middle[1].toDouble() * zoom));
}

// Clicks the element of the page that selector names as the user does: the button pressed
// and released over its middle on the pane's own widget. False when the page shows no such
// element.
inline bool click_element(QWebEngineView* view, const QString& selector, Qt::MouseButton button = Qt::LeftButton) {
    const std::optional<QPoint> middle = element_middle(view, selector);
    if (!middle) return false;
    QTest::mouseClick(view->focusProxy(), button, {}, *middle);
    return true;
}

// A page with a link to a file (#file-link), a picture (#picture) and a line of text (#text).
inline QByteArray file_link_page(const QUrl& file, const QString& picture) {
    return ("<html><head><title>Menu</title></head><body><p><a id=\"file-link\" href=\"" + file.toString() +
            "\">a file</a></p><p><img id=\"picture\" width=\"40\" height=\"20\" src=\"" + picture + "\"></p><p id=\"text\">Some text</p></body></html>")
        .toUtf8();
}

// Opens the pane's menu over each element of file_link_page() as the user does and
// triggers every action it offers, then clicks the link and presses Enter on it with Alt
// held: nothing starts a download (which reads what it names, a file as well) or shows
// another page, and the menu offers none of the actions that save, show a page's source,
// inspect it or open a window.
inline void check_no_action_reads_a_file(QWebEngineView* view) {
    using A = QWebEnginePage;
    const QList<A::WebAction> refused = {A::DownloadLinkToDisk,  A::DownloadImageToDisk, A::DownloadMediaToDisk,
                                         A::SavePage,            A::ViewSource,          A::InspectElement,
                                         A::OpenLinkInThisWindow, A::OpenLinkInNewWindow, A::OpenLinkInNewTab,
                                         A::OpenLinkInNewBackgroundTab};
    QStringList downloads, refused_offered;
    QMetaObject::Connection watch = QObject::connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested,
                                                     [&](QWebEngineDownloadRequest* d) { downloads << d->url().toString(); });
    const QUrl page = view->url();
    for (const QString element : {"#file-link", "#picture", "#text"}) {
        QVERIFY2(click_element(view, element, Qt::RightButton), qPrintable(element));
        QMenu* menu = nullptr;
        QTRY_VERIFY2((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), qPrintable(element));
        QList<QPointer<QAction>> offered;
        QStringList names;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            offered << a;
            names << a->text();
            for (A::WebAction r : refused)
                if (view->page()->action(r) == a) refused_offered << element + ": " + a->text();
        }
        qInfo("the menu at %s offers: %s", qPrintable(element), qPrintable(names.join(", ")));
        menu->close();
        for (const QPointer<QAction>& a : offered)
            if (a) a->trigger();
        QTest::qWait(500);
    }
    // A click or Enter on the link with Alt held saves it elsewhere.
    const QVariantList middle = evaluate(view, "(function (r) { return [r.left + 5, r.top + r.height / 2]; })"
                                               "(document.getElementById('file-link').getBoundingClientRect())").toList();
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::AltModifier, QPoint(middle[0].toInt(), middle[1].toInt()));
    evaluate(view, "document.getElementById('file-link').focus()");
    QTest::keyClick(view->focusProxy(), Qt::Key_Return, Qt::AltModifier);
    QTest::qWait(1000);
    QObject::disconnect(watch);
    qInfo("downloads started: %s", qPrintable(downloads.join(u' ')));
    QCOMPARE(refused_offered, QStringList());
    QCOMPARE(downloads, QStringList());
    QCOMPARE(view->url(), page);
}

// A page with each address as a plain link (#link0...), as a link for a new window
// (#window0...) and, with scripts, where a click handler goes to it (#handler0...); and a
// part of its own to go to (#to-part).
inline QByteArray outside_links_page(bool handlers) {
    QString body = "<p><a id=\"to-part\" href=\"#part\">to the part</a></p>";
    for (int i = 0; i < kOutsideAddresses.size(); ++i) {
        const QString n = QString::number(i), to = kOutsideAddresses[i];
        body += "<p><a id=\"link" + n + "\" href=\"" + to + "\">" + to + "</a></p>";
        body += "<p><a id=\"window" + n + "\" target=\"_blank\" href=\"" + to + "\">" + to + " (new window)</a></p>";
        if (handlers) body += "<p id=\"handler" + n + "\" onclick=\"location.href = '" + to + "'\">" + to + " (handler)</p>";
    }
    body += "<h2 id=\"part\" style=\"margin-bottom: 2000px\">Part</h2>";
    return ("<html><head><title>Links</title></head><body>" + body + "</body></html>").toUtf8();
}

// Clicks each address of outside_links_page() in each way the page offers, and checks that
// the desktop was handed none and the user was told of each link clicked; a page's own
// handler going there is the page's doing, and told nothing.
inline void click_each_outside_address(QWebEngineView* view, const FakePresenter& messages, const DesktopOpenerSpy& desktop,
                                bool handlers) {
    QStringList ways = {"link", "window"};
    if (handlers) ways << "handler";
    QStringList told;
    for (int i = 0; i < kOutsideAddresses.size(); ++i) {
        for (const QString& way : ways) {
            const QString element = way + QString::number(i);
            QVERIFY2(click_element(view, "#" + element), qPrintable(element));
            if (way == "handler") {
                QTest::qWait(1000);
            } else {
                const qsizetype before = told.size();
                QTRY_VERIFY2_WITH_TIMEOUT(messages.boxes.size() > before || !desktop.opened.isEmpty(), qPrintable(element), 10000);
                told << "Warning: Not a web address. Not opened: " + kOutsideAddresses[i];
            }
            QCOMPARE(desktop.opened.join(u' '), QString());
            QCOMPARE(messages.box_texts(), told);
        }
    }
}

} // namespace qb::test

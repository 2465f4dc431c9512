#pragma once
// Looks into a browser pane's page from a script world of the test's own: a page shown
// from disk runs no script in its own world, so a look from there would get no answer.
// Clicks in it as the user does, on links to addresses of schemes the pane does not show.
#include "support/desktop_opener.h"
#include "support/fakes.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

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

// Clicks the element of the page that selector names as the user does: the left button
// pressed and released over its middle on the pane's own widget, once it is scrolled into
// sight. False when the page shows no such element.
inline bool click_element(QWebEngineView* view, const QString& selector) {
    const QVariantList middle =
        evaluate(view, "(function (e) { if (!e) return []; e.scrollIntoView({block: 'center'});"
                       " var r = e.getBoundingClientRect(); return [r.left + Math.min(r.width, 40) / 2, r.top + r.height / 2]; })"
                       "(document.querySelector('" + selector + "'))")
            .toList();
    QWidget* surface = view->focusProxy();
    if (middle.size() != 2 || !surface) return false;
    const qreal zoom = view->zoomFactor();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(qRound(middle[0].toDouble() * zoom), qRound(middle[1].toDouble() * zoom)));
    return true;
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
// the desktop was handed none and the user was told of each.
inline void click_each_outside_address(QWebEngineView* view, const FakePresenter& messages, const DesktopOpenerSpy& desktop,
                                bool handlers) {
    QStringList ways = {"link", "window"};
    if (handlers) ways << "handler";
    QStringList told;
    for (int i = 0; i < kOutsideAddresses.size(); ++i) {
        for (const QString& way : ways) {
            const QString element = way + QString::number(i);
            QVERIFY2(click_element(view, "#" + element), qPrintable(element));
            const qsizetype before = told.size();
            QTRY_VERIFY2_WITH_TIMEOUT(messages.boxes.size() > before || !desktop.opened.isEmpty(), qPrintable(element), 10000);
            QCOMPARE(desktop.opened.join(u' '), QString());
            told << "Warning: Not a web address. Not opened: " + kOutsideAddresses[i];
            QCOMPARE(messages.box_texts(), told);
        }
    }
}

} // namespace qb::test

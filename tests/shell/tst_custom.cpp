// The preferences window: the validation of the user's transaction types and the colour.
#include "shell_fixture.h"

#include "shell/custom.h"
#include "support/growth.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using namespace qb;
using namespace qb::test;

class TestCustom : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }
    void validation_data();
    void validation();
    void load_shows_types_and_colour();
    void colour_is_applied_to_loaded_screens_only();
    void unknown_stored_colour_activates_as_blue();
    void unchecking_keeps_the_colour();
    void failed_save_keeps_the_old_types();
    void long_lists_take_the_time_of_their_length_data();
    void long_lists_take_the_time_of_their_length();
    void keys_in_a_full_list_cost_what_keys_in_a_short_one();

private:
    Custom* open() {
        f->trigger("mnuCustom");
        return dynamic_cast<Custom*>(f->s().loaded_window("Custom"));
    }
    void activate(Custom* w) { QTest::mouseClick(w->activate_button, Qt::LeftButton); }
    // Types as many as the program's own save writes within what a start reads (about
    // 150,000 short names), saved in pref.dat.
    QStringList full_type_list() {
        QStringList large{"T0"};
        f->c().trans_type = large;
        if (!f->c().save_preferences()) return {};
        for (qint64 size = QFileInfo(f->path("pref.dat")).size();;) {
            const QString type = QStringLiteral("T%1").arg(large.size());
            size += type.size() + 1;
            if (size > (1 << 20) + (64 << 10)) break;
            large.append(type);
        }
        f->c().trans_type = large;
        return f->c().save_preferences() ? large : QStringList{};
    }
    std::unique_ptr<ShellFixture> f;
};

void TestCustom::init() {
    f = std::make_unique<ShellFixture>();
    f->write_prefs();
    QVERIFY(f->start());
    f->c().trans_type = QStringList{"Old"};
}

void TestCustom::validation_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("box_after");
    const QString reserved = "Error: The transactions, buy, sell, hold, thinking, short, cover short, web page, file, "
                             "call notes, already exist. You can not add them again. Transactions NOT updated.";
    const QString length = "Error: The Maximum length of one transaction type is 25 characters. Please correct and "
                           "press Activate again.";
    const QString tags = "Error: A transaction type can not hold the characters < or >. Please correct and press "
                         "Activate again.";
    const QString t25(25, 'x'), t26(26, 'x');
    QTest::newRow("two new") << "Spin, Merge" << true << QStringList{"Spin", "Merge"} << QStringList{} << "Spin, Merge";
    QTest::newRow("empty removes all") << "" << true << QStringList{} << QStringList{} << "";
    QTest::newRow("duplicates kept") << "Spin,Spin" << true << QStringList{"Spin", "Spin"} << QStringList{} << "Spin,Spin";
    QTest::newRow("lines become commas") << "Spin\nMerge" << true << QStringList{"Spin", "Merge"} << QStringList{}
                                         << "Spin,Merge";
    QTest::newRow("25 characters") << t25 << true << QStringList{t25} << QStringList{} << t25;
    QTest::newRow("reserved with a new one") << "Spin, buy" << false << QStringList{"Old"} << QStringList{reserved}
                                             << "Spin, buy";
    QTest::newRow("reserved in any case, blanks") << "  Cover SHORT  " << false << QStringList{"Old"}
                                                  << QStringList{reserved} << "Cover SHORT";
    QTest::newRow("reference kind") << "Web Page" << false << QStringList{"Old"} << QStringList{reserved} << "Web Page";
    QTest::newRow("26 characters") << t26 << false << QStringList{"Old"} << QStringList{length} << t26;
    QTest::newRow("both faults, reserved first") << "sell\n" + t26 << false << QStringList{"Old"}
                                                 << QStringList{reserved, length} << "sell," + t26;
    QTest::newRow("tag characters") << "a<b>" << false << QStringList{"Old"} << QStringList{tags} << "a<b>";
}

void TestCustom::validation() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    Custom* w = open();
    QVERIFY(w);
    w->trans_text->setPlainText(typed);
    activate(w);
    QTEST(f->c().trans_type, "types");
    QTEST(f->messages.box_texts(), "messages");
    QCOMPARE(f->s().is_form_loaded("Custom"), !ok);
    if (!ok) QTEST(w->trans_text->toPlainText(), "box_after");
    if (ok) {
        // What is stored comes back after a restart.
        const QStringList types = f->c().trans_type;
        f->program.reset();
        QVERIFY(f->start());
        QCOMPARE(f->c().trans_type, types);
    }
}

void TestCustom::load_shows_types_and_colour() {
    f->c().trans_type = QStringList{"Spin", "Merge"};
    f->c().textcolor = "purple";
    Custom* w = open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Customize Transactions and Color"));
    QCOMPARE(w->trans_text->toPlainText(), QStringLiteral("Spin,Merge,"));
    // A list of a few types wraps at its blanks, as the box always did.
    QCOMPARE(w->trans_text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(w->selected_color, int16_t(4));
    for (int i = 0; i < 6; ++i) QCOMPARE(w->Check1[size_t(i)]->isChecked(), i == 4);
    QTest::mouseClick(w->Check1[2], Qt::LeftButton);
    QCOMPARE(w->selected_color, int16_t(2));
    for (int i = 0; i < 6; ++i) QCOMPARE(w->Check1[size_t(i)]->isChecked(), i == 2);
    // Cancel keeps nothing.
    QTest::mouseClick(w->Close, Qt::LeftButton);
    QVERIFY(!f->s().is_form_loaded("Custom"));
    QCOMPARE(f->c().textcolor, QStringLiteral("purple"));
}

void TestCustom::colour_is_applied_to_loaded_screens_only() {
    Custom* w = open();
    QTest::mouseClick(w->Check1[3], Qt::LeftButton);
    activate(w);
    QCOMPARE(f->c().textcolor, QStringLiteral("Green"));
    QCOMPARE(f->c().textcolor_value, uint32_t(0xC000));
    QVERIFY(read_file(f->path("pref.dat")).contains("<textcolor>Green<"));
    QVERIFY(!f->s().is_form_loaded("AddEntry"));
    QVERIFY(!f->s().is_form_loaded("Custom"));
}

void TestCustom::unknown_stored_colour_activates_as_blue() {
    f->c().textcolor = "Mauve";
    Custom* w = open();
    for (QCheckBox* b : w->Check1) QVERIFY(!b->isChecked());
    activate(w);
    QCOMPARE(f->c().textcolor, QStringLiteral("Blue"));
}

void TestCustom::unchecking_keeps_the_colour() {
    f->c().textcolor = "Red";
    Custom* w = open();
    QTest::mouseClick(w->Check1[2], Qt::LeftButton);  // unchecks the only checked box
    QVERIFY(!w->Check1[2]->isChecked());
    activate(w);
    QCOMPARE(f->c().textcolor, QStringLiteral("Red"));
    QCOMPARE(f->c().textcolor_value, uint32_t(0xFF));
}

void TestCustom::failed_save_keeps_the_old_types() {
    Custom* w = open();
    // pref.dat cannot be replaced when it is a folder.
    QFile::remove(f->path("pref.dat"));
    QVERIFY(QDir(f->dir.path()).mkdir("pref.dat"));
    w->trans_text->setPlainText("Spin");
    activate(w);
    QCOMPARE(f->c().trans_type, QStringList{"Old"});
    QVERIFY(f->s().is_form_loaded("Custom"));
    QVERIFY(!f->messages.boxes.isEmpty());
}

void TestCustom::long_lists_take_the_time_of_their_length_data() {
    QTest::addColumn<QString>("done");  // after the window opened
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("activated") << "activate";
    QTest::newRow("pasted over and activated") << "paste";
}

// pref.dat holds as many types as a start reads (about 150,000 short names); the window
// shows them, takes them back and writes pref.dat again byte for byte in about sixteen
// times what a sixteenth of them takes. Qt found no place to break a line in the list and
// read it to its end again for each line it filled: the window held the program for a
// minute, Activate Changes laid the list out once more, and a paste of it as long.
void TestCustom::long_lists_take_the_time_of_their_length() {
    QFETCH(QString, done);
    const QStringList large = full_type_list();
    QVERIFY(!large.isEmpty());
    const QByteArray saved = read_file(f->path("pref.dat"));
    f->program.reset();
    QVERIFY(f->start());
    QCOMPARE(f->c().trans_type, large);
    const QStringList small = large.mid(0, large.size() / 16);
    const auto text_of = [](const QStringList& types) { return types.join(u',') + u','; };
    const QString small_text = text_of(small), large_text = text_of(large);
    const Growth g = measure_growth(
        [&](bool is_large) {
            f->c().trans_type = done == u"paste" ? QStringList{"Old"} : is_large ? large : small;
            Custom* w = open();
            w->grab();
            if (done != u"paste") {
                // Every type in order, the list in paragraphs ended after a comma.
                QString shown = w->trans_text->toPlainText();
                QVERIFY(!shown.contains(QStringLiteral("\n\n")) && !shown.startsWith(u'\n'));
                QCOMPARE(shown.count(u'\n'), shown.count(QStringLiteral(",\n")));
                QCOMPARE(shown.remove(u'\n'), is_large ? large_text : small_text);
            }
            if (done == u"paste") {
                QGuiApplication::clipboard()->setText(is_large ? large_text : small_text);
                w->trans_text->selectAll();
                QTest::keyClick(w->trans_text, Qt::Key_V, Qt::ControlModifier);
                w->grab();
            }
            QTest::mouseClick(done == u"cancel" ? w->Close : w->activate_button, Qt::LeftButton);
            QVERIFY(!f->s().is_form_loaded("Custom"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        3);
    if (done != u"cancel") {
        QCOMPARE(f->c().trans_type, large);
        QCOMPARE(read_file(f->path("pref.dat")), saved);
    }
    QVERIFY(f->messages.boxes.isEmpty());
    QVERIFY2(g.ratio() < 32, qPrintable(g.text()));
}

// A key typed in the list of a full pref.dat costs what it costs in a list of a sixteenth of
// it. Qt lays out the whole paragraph a key is typed in, and the list was one paragraph:
// each key took a quarter of a second at the cap.
void TestCustom::keys_in_a_full_list_cost_what_keys_in_a_short_one() {
    const QStringList large = full_type_list();
    QVERIFY(!large.isEmpty());
    const QStringList small = large.mid(0, large.size() / 16);
    Custom* w = nullptr;
    const Growth g = measure_growth(
        [&](bool) {
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(w->trans_text, Qt::Key_X);
                w->trans_text->viewport()->repaint();
            }
        },
        3,
        [&](bool is_large) {
            if (w) QTest::mouseClick(w->Close, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            f->c().trans_type = is_large ? large : small;
            w = open();
            QVERIFY(w);
            w->grab();
            // In the middle of the list, after a type.
            QTextCursor at = w->trans_text->textCursor();
            at.setPosition(w->trans_text->document()->characterCount() / 2);
            at.movePosition(QTextCursor::NextWord);
            w->trans_text->setTextCursor(at);
            w->trans_text->setFocus();
        });
    // The keys landed, and nothing else changed.
    QCOMPARE(w->trans_text->toPlainText().count(u'x'), 4);
    QVERIFY2(g.ratio() < 4, qPrintable(g.text()));
}

QTEST_MAIN(TestCustom)
#include "tst_custom.moc"

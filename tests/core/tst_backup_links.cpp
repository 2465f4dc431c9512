// A backup and a restore copy only the files and folders that are really inside the folder
// they copy from: links and special files there are left out, named in logs.txt, and never
// read through, also when one takes a file's place while the copy runs.
#include "support/backup_folders.h"
#include "support/fakes.h"
#include "support/file_faults.h"
#include "support/special_files.h"

#include <QRegularExpression>
#include <QtTest>
#include <sys/stat.h>

using namespace qb;
using namespace qb::test;

namespace {

// Files outside the program and backup folders, which no copy may bring in.
struct Elsewhere {
    Elsewhere() {
        make_file(path("secret.txt"), "outside secret");
        make_file(path("ssh/id"), "outside key");
        make_file(path("ssh/known_hosts"), "outside hosts");
        make_file(path("pref.dat"), "outside preferences");
        make_file(path("WebData/page.htm"), "outside page");
        make_file(path("WebData/second.htm"), "outside second page");
    }
    QString path(const QString& rel) const { return dir.path() + u'/' + rel; }
    // The files below folder (links not followed) that hold the bytes of an outside file.
    QStringList copies_in(const QString& folder) const {
        const QList<QByteArray> outside = files_below(dir.path()).values();
        const QMap<QString, QByteArray> files = files_below(folder);
        QStringList found;
        for (auto it = files.begin(); it != files.end(); ++it)
            if (outside.contains(it.value())) found << it.key();
        return found;
    }
    QTemporaryDir dir;
};

// Puts x in place of rel below folder: a link to what stands at target.
void put_link(const QString& folder, const QString& rel, const QString& target) {
    const QString at = folder + u'/' + rel;
    if (QFileInfo(at).isDir() && !QFileInfo(at).isSymLink()) QVERIFY(QDir().rename(at, at + ".moved"));
    else QFile::remove(at);
    QDir().mkpath(QFileInfo(at).absolutePath());
    QVERIFY(make_link(target, at));
}

// Puts a link in a file's or folder's place at the first write below a folder, as another
// program could once the copy has listed what it copies.
class LinkOnFirstWrite : public FileFault {
public:
    LinkOnFirstWrite(const QString& below, const QString& folder, const QString& rel, const QString& target)
        : below_(below), folder_(folder), rel_(rel), target_(target) {}
    qint64 allow_write(const QString& path, qint64, qint64 len) override {
        if (!done && path.startsWith(below_)) {
            done = true;
            put_link(folder_, rel_, target_);
        }
        return len;
    }
    bool allow_change(const QString&) override { return true; }
    int error_number() const override { return EIO; }
    bool done = false;

private:
    QString below_, folder_, rel_, target_;
};

} // namespace

class TestBackupLinks : public QObject {
    Q_OBJECT

private slots:
    void links_and_special_files_are_left_out_data();
    void links_and_special_files_are_left_out();
    void link_put_in_place_during_the_copy_is_not_read_data();
    void link_put_in_place_during_the_copy_is_not_read();
};

void TestBackupLinks::links_and_special_files_are_left_out_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup") << false;
    QTest::newRow("restore") << true;
}

// A page that is a link to a file outside, a page folder that is a link to a folder outside,
// a link to a folder in a page folder, a FIFO and pref.dat as a link: the copy takes every
// own file and none of these, and logs.txt names each.
void TestBackupLinks::links_and_special_files_are_left_out() {
    QFETCH(bool, restore);
    BackupFolders f;
    Elsewhere out;
    const QString from = restore ? f.backup() : f.program();
    const QString to = restore ? f.program() : f.backup();
    make_file(from + "/Hx/own.htm", "own Hx page, newer");
    put_link(from, "Hx/page.htm", out.path("secret.txt"));
    put_link(from, "Ln", out.path("ssh"));
    put_link(from, "WebData/sub", out.path("ssh"));
    put_link(from, "pref.dat", out.path("pref.dat"));
    QCOMPARE(::mkfifo(QFile::encodeName(from + "/WebData/pipe").constData(), 0600), 0);
    FifoWatchdog watchdog(from + "/WebData/pipe");
    const QByteArray program_pref = read_file(f.fx.path("pref.dat"));

    QVERIFY(f.run(restore));
    watchdog.release();
    QVERIFY(!watchdog.rescued);
    QCOMPARE(out.copies_in(to), QStringList());
    QCOMPARE(read_file(to + "/Hx/own.htm"), QByteArray("own Hx page, newer"));
    QCOMPARE(read_file(to + "/WebData/page.htm"), QByteArray("own page"));
    QCOMPARE(read_file(to + "/entries.dat"), read_file(from + "/entries.dat"));
    for (const char* rel : {"Hx/page.htm", "Ln", "WebData/sub", "WebData/pipe"})
        QVERIFY2(!stands(to + u'/' + rel), rel);
    // A backup keeps no older pref.dat; a restore keeps the program's own.
    if (restore) QCOMPARE(read_file(to + "/pref.dat"), program_pref);
    else QVERIFY(!stands(to + "/pref.dat"));
    QCOMPARE(f.logged_left_out(restore), (QStringList{"Hx/page.htm", "Ln", "WebData/pipe", "WebData/sub", "pref.dat"}));
    QCOMPARE(f.fx.core->left_out_note(),
             QString("\r\n5 links or special files were left out and not copied; logs.txt names them."));
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
}

void TestBackupLinks::link_put_in_place_during_the_copy_is_not_read_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("rel");    // what becomes a link to the same name outside
    QTest::addColumn<QString>("below");  // once the copy writes below this folder ("" the target's)
    QTest::addColumn<QString>("told");   // the box; "" for none
    QTest::addColumn<QStringList>("left_out");
    // A page is left out and told, as one that was a link when it was listed.
    QTest::newRow("backup, a page") << false << "WebData/page.htm" << "" << "" << QStringList{"WebData/page.htm"};
    QTest::newRow("backup, a page folder")
        << false << "WebData" << "" << "" << QStringList{"WebData/page.htm", "WebData/second.htm"};
    QTest::newRow("restore, pref.dat") << true << "pref.dat" << "" << "Error: Unable to Restore Data. Progress: 4 Error: "
                                       << QStringList();
    // The folder is read through what was opened: the link taking its path changes nothing.
    QTest::newRow("restore, a page folder") << true << "WebData" << "WebData" << "" << QStringList();
}

// What was a file or a folder when the copy looked becomes a link before it is opened: it is
// refused at the open, and nothing outside is read.
void TestBackupLinks::link_put_in_place_during_the_copy_is_not_read() {
    QFETCH(bool, restore);
    QFETCH(QString, rel);
    QFETCH(QString, below);
    QFETCH(QString, told);
    QFETCH(QStringList, left_out);
    BackupFolders f;
    Elsewhere out;
    const QString from = restore ? f.backup() : f.program();
    const QString to = restore ? f.program() : f.backup();
    // A page changed since the backup, so that the copy has something to bring.
    make_file(from + "/WebData/page.htm", "own page, newer");
    LinkOnFirstWrite swap(to + u'/' + below, from, rel, out.path(rel));
    bool done = false;
    {
        FaultScope scope(&swap);
        done = f.run(restore);
    }
    QVERIFY(swap.done);
    QCOMPARE(out.copies_in(to), QStringList());
    if (told.isEmpty()) {
        QVERIFY(done);
        QCOMPARE(f.fx.messages.box_texts(), QStringList());
        QCOMPARE(f.logged_left_out(restore), left_out);
    } else {
        QCOMPARE(f.fx.messages.box_texts().size(), 1);
        QVERIFY2(f.fx.messages.box_texts()[0].startsWith(told), qPrintable(f.fx.messages.box_texts()[0]));
    }
    if (restore && rel == "WebData") QCOMPARE(read_file(to + "/WebData/page.htm"), QByteArray("own page, newer"));
}

QTEST_MAIN(TestBackupLinks)
#include "tst_backup_links.moc"

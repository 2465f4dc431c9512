// A backup and a restore copy every file by the bytes of its name, tell the files they could
// not read, read only the folder the user picked and write only into it, whatever another
// program does to its path while they run.
#include "core/file_switch.h"
#include "core/folder_entries.h"
#include "support/backup_folders.h"
#include "support/fakes.h"
#include "support/file_faults.h"
#include "support/journal_bytes.h"
#include "support/special_files.h"

#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using namespace qb::test;

namespace {

QByteArray bytes_of(const QString& path) { return QFile::encodeName(path); }

void write_raw(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

// Every regular file below folder by the bytes of its relative name; links are not followed.
QMap<QByteArray, QByteArray> raw_files_below(const QByteArray& folder, const QByteArray& prefix = {}) {
    QMap<QByteArray, QByteArray> files;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return files;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) files.insert(raw_files_below(path, prefix + name + '/'));
        if (!S_ISREG(st.st_mode)) continue;
        QFile f;
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) files[prefix + name] = f.readAll();
    }
    ::closedir(dir);
    return files;
}

// The page folders' files and the data files: what a restore must bring and a backup keep.
QMap<QByteArray, QByteArray> kept_files(const QString& folder) {
    QMap<QByteArray, QByteArray> files = raw_files_below(bytes_of(folder));
    for (auto it = files.begin(); it != files.end();) {
        const bool own = it.key().startsWith('.') || it.key().startsWith("QB_BackupData/") || it.key() == "logs.txt" ||
                         it.key() == "Quorbelix.lock";
        it = own ? files.erase(it) : std::next(it);
    }
    return files;
}

// Names as an unpacker or another system may write them: Windows-1252, a stray byte, the
// UTF-8 of U+FFFD beside the byte it would decode to, and a page folder of such a name.
const QList<QByteArray> kOddNames{"caf\xe9.htm", "\xff.htm", "caf\xef\xbf\xbd.htm", "real.htm",
                                  "D\xe9j\xe0/p.htm", "D\xe9j\xe0/\x80\x81.htm"};

// Swaps the folder at path for a link to decoy at the first write below `below`, as another
// program with write access to the folder around it could.
class SwapOnFirstWrite : public FileFault {
public:
    SwapOnFirstWrite(const QString& below, const QString& path, const QString& decoy)
        : below_(below), path_(path), decoy_(decoy) {}
    qint64 allow_write(const QString& path, qint64, qint64 len) override {
        if (!done && path.startsWith(below_)) {
            done = QFile::rename(path_, path_ + ".real") && make_link(decoy_, path_);
        }
        return len;
    }
    bool allow_change(const QString&) override { return true; }
    int error_number() const override { return EIO; }
    bool done = false;

private:
    QString below_, path_, decoy_;
};

// Puts something else in a file's place between the look at it and its open.
class SwapBeforeOpen : public FileFault {
public:
    SwapBeforeOpen(const QString& at, std::function<void()> swap) : at_(at), swap_(std::move(swap)) {}
    qint64 allow_write(const QString&, qint64, qint64 len) override { return len; }
    bool allow_change(const QString&) override { return true; }
    int error_number() const override { return EIO; }
    void before_open(const QString& path) override {
        if (!done && path == at_) {
            done = true;
            swap_();
        }
    }
    bool done = false;

private:
    QString at_;
    std::function<void()> swap_;
};

} // namespace

class TestBackupFolders : public QObject {
    Q_OBJECT
private slots:
    void every_name_is_copied_by_its_bytes_data();
    void every_name_is_copied_by_its_bytes();
    void a_switch_cut_short_finishes_names_of_any_bytes();
    void files_that_cannot_be_read_are_told_data();
    void files_that_cannot_be_read_are_told();
    void a_folder_swapped_during_the_copy_changes_nothing_data();
    void a_folder_swapped_during_the_copy_changes_nothing();
    void a_backup_folder_that_is_a_link_is_refused();
    void a_name_swapped_between_the_look_and_the_open_is_not_read_data();
    void a_name_swapped_between_the_look_and_the_open_is_not_read();
};

void TestBackupFolders::every_name_is_copied_by_its_bytes_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup") << false;
    QTest::newRow("restore") << true;
}

void TestBackupFolders::every_name_is_copied_by_its_bytes() {
    QFETCH(bool, restore);
    BackupFolders f;
    const QString from = restore ? f.backup() : f.program();
    const QString to = restore ? f.program() : f.backup();
    QVERIFY(QDir().mkpath(from + "/WebData"));
    QVERIFY(::mkdir(bytes_of(from) + "/D\xe9j\xe0", 0755) == 0);
    for (const QByteArray& name : kOddNames) {
        const QByteArray rel = name.contains('/') ? name : "WebData/" + name;
        write_raw(bytes_of(from) + '/' + rel, "bytes of " + rel);
    }
    QVERIFY(f.run(restore));
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
    QCOMPARE(f.fx.core->left_out_note(), QString());
    QCOMPARE(kept_files(to), kept_files(from));
    for (const QByteArray& name : kOddNames) {
        const QByteArray rel = name.contains('/') ? name : "WebData/" + name;
        QVERIFY2(raw_files_below(bytes_of(to)).value(rel) == "bytes of " + rel, rel.toHex().constData());
    }
}

// The record names the files by their bytes: a start after a kill finishes the switch with them.
void TestBackupFolders::a_switch_cut_short_finishes_names_of_any_bytes() {
    QTemporaryDir root;
    const QByteArray folder = bytes_of(root.path());
    QVERIFY(::mkdir(folder + "/WebData", 0755) == 0);
    write_raw(folder + "/WebData/caf\xe9.htm", "stored");
    const QByteArray staging = bytes_of(FileSwitch::staging_folder(root.path()));
    QVERIFY(::mkdir(staging, 0755) == 0 && ::mkdir(staging + "/WebData", 0755) == 0);
    write_raw(staging + "/WebData/caf\xe9.htm", "staged");
    write_raw(staging + "/\xff.dat", "staged ff");
    write_raw(staging + "/switch.journal", switch_record({"WebData/caf\xe9.htm", "\xff.dat"}));
    FileSwitch::Settlement done;
    QString why;
    QVERIFY2(FileSwitch::settle(root.path(), done, why), qPrintable(why));
    QCOMPARE(int(done.what), int(FileSwitch::Settled::finished));
    QCOMPARE(done.kept, QStringList());
    QCOMPARE(raw_files_below(folder),
             (QMap<QByteArray, QByteArray>{{"WebData/caf\xe9.htm", "staged"}, {"\xff.dat", "staged ff"}}));
}

void TestBackupFolders::files_that_cannot_be_read_are_told_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("told");  // the box; "" for the completion note
    QTest::newRow("backup, a page") << false << "WebData/locked.htm" << "";
    QTest::newRow("restore, a page") << true << "WebData/locked.htm" << "";
    QTest::newRow("backup, entries.dat")
        << false << "entries.dat" << "Error: Unable to Backup Data. Progress: 2 Error: Permission denied (entries.dat)";
    QTest::newRow("restore, chklist.dat")
        << true << "chklist.dat" << "Error: Unable to Restore Data. Progress: 3 Error: Permission denied (chklist.dat)";
}

// A page that cannot be read is left out and told, and the rest is copied; a data file that
// cannot be read stops the copy with a message that names it, and nothing changes.
void TestBackupFolders::files_that_cannot_be_read_are_told() {
    QFETCH(bool, restore);
    QFETCH(QString, locked);
    QFETCH(QString, told);
    BackupFolders f;
    const QString from = restore ? f.backup() : f.program();
    const QString to = restore ? f.program() : f.backup();
    make_file(from + "/WebData/real.htm", "newer real page");
    make_file(from + "/WebData/locked.htm", "locked page");
    QVERIFY(QFile::setPermissions(from + u'/' + locked, {}));
    const QMap<QByteArray, QByteArray> before = kept_files(to);
    bool done = false;
    {
        PermissionBitsHold hold;
        QFile probe(from + u'/' + locked);
        if (probe.open(QIODevice::ReadOnly)) QSKIP("this system reads a file of mode 000");
        done = f.run(restore);
    }
    QVERIFY(QFile::setPermissions(from + u'/' + locked, QFile::ReadOwner | QFile::WriteOwner));
    if (!told.isEmpty()) {
        QVERIFY(!done);
        QCOMPARE(f.fx.messages.box_texts(), QStringList{told});
        QCOMPARE(kept_files(to), before);
        return;
    }
    QVERIFY(done);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
    QCOMPARE(read_file(to + "/WebData/real.htm"), QByteArray("newer real page"));
    QCOMPARE(read_file(to + "/Hx/own.htm"), QByteArray("own Hx page"));
    QVERIFY(!stands(to + "/WebData/locked.htm"));
    QCOMPARE(f.fx.core->left_out_note(), QString("\r\n1 file could not be copied; logs.txt names it."));
    const QString operation = restore ? "restore" : "backup";
    QVERIFY2(f.log().contains("Left out of the " + operation +
                              ", a file that could not be copied: WebData/locked.htm (Permission denied)"),
             qPrintable(f.log()));
}

void TestBackupFolders::a_folder_swapped_during_the_copy_changes_nothing_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("below");  // the swap comes at the first write below it, in the folder copied to
    QTest::newRow("restore, as the data files are staged") << true << ".QB_Staging";
    QTest::newRow("restore, as the pages are copied") << true << "WebData";
    QTest::newRow("backup, as the data files are staged") << false << ".QB_Staging";
}

// The picked folder is opened once: a link to another folder put in its path while the copy
// runs brings nothing of that folder in, and takes nothing of the copy out to it.
void TestBackupFolders::a_folder_swapped_during_the_copy_changes_nothing() {
    QFETCH(bool, restore);
    QFETCH(QString, below);
    BackupFolders f;
    // Another backup of other data and other pages, which the swap puts in the backup's path.
    QTemporaryDir elsewhere;
    Core& c = *f.fx.core;
    SummaryEntry* e = start_new_entry(c);
    QVERIFY(e);
    e->security = "Decoy";
    QVERIFY(c.save_entry());
    QVERIFY(c.backup_data(elsewhere.path()));
    const QString decoy = elsewhere.path() + "/QB_BackupData";
    make_file(decoy + "/WebData/page.htm", "decoy page");
    make_file(decoy + "/Hx/own.htm", "decoy Hx page");
    // The program's own data now differs from the picked backup, which the restore must bring whole.
    make_file(f.program() + "/WebData/page.htm", "program page");
    const QMap<QByteArray, QByteArray> decoy_files = raw_files_below(bytes_of(decoy));
    const QMap<QByteArray, QByteArray> expected = kept_files(restore ? f.backup() : f.program());
    f.fx.messages.boxes.clear();

    const QString to = restore ? f.program() : f.backup();
    SwapOnFirstWrite swap(to + u'/' + below, f.backup(), decoy);
    bool done = false;
    {
        FaultScope scope(&swap);
        done = f.run(restore);
    }
    QVERIFY(swap.done);
    QVERIFY(done);
    QCOMPARE(f.fx.messages.box_texts(), QStringList());
    QCOMPARE(raw_files_below(bytes_of(decoy)), decoy_files);
    // What the copy wrote or read is the folder that was picked, now moved aside.
    QCOMPARE(kept_files(restore ? f.program() : f.backup() + ".real"), expected);
}

// A QB_BackupData that is a link in the picked folder would take the backup wherever it points.
void TestBackupFolders::a_backup_folder_that_is_a_link_is_refused() {
    BackupFolders f;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::rename(f.backup(), f.pick.path() + "/older"));
    QVERIFY(make_link(elsewhere.path(), f.backup()));
    QVERIFY(!f.run(false));
    QCOMPARE(f.fx.messages.box_texts(),
             QStringList{"Error: Unable to Backup Data. " + f.backup() +
                         " is not a folder but a symbolic link. Please select a folder where it is a folder of its own, "
                         "or none."});
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestBackupFolders::a_name_swapped_between_the_look_and_the_open_is_not_read_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file outside") << "link";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link in a folder's place") << "folder link";
}

// What was a regular file at the look is refused at the open when something else took its
// place in between: a link is not followed, a FIFO neither holds the open nor counts as a file.
void TestBackupFolders::a_name_swapped_between_the_look_and_the_open_is_not_read() {
    QFETCH(QString, kind);
    QTemporaryDir root;
    make_file(root.path() + "/data/WebData/page.htm", "own page");
    make_file(root.path() + "/outside/page.htm", "outside page");
    const QString page = root.path() + "/data/WebData/page.htm";
    std::unique_ptr<FifoWatchdog> watchdog;
    SwapBeforeOpen swap(page, [&] {
        if (kind == "folder link") {
            QVERIFY(QFile::rename(root.path() + "/data/WebData", root.path() + "/data/WebData.moved"));
            QVERIFY(make_link(root.path() + "/outside", root.path() + "/data/WebData"));
            return;
        }
        QVERIFY(QFile::remove(page));
        if (kind == "link") QVERIFY(make_link(root.path() + "/outside/page.htm", page));
        if (kind == "fifo") {
            QVERIFY(::mkfifo(bytes_of(page).constData(), 0644) == 0);
            watchdog = std::make_unique<FifoWatchdog>(page);
        }
    });
    Folder data;
    QString why;
    QVERIFY(data.open(root.path() + "/data", false, why));
    QFile file;
    bool not_regular = false, opened = false;
    {
        FaultScope scope(&swap);
        opened = open_file_below(file, data, "WebData/page.htm", why, &not_regular);
    }
    if (watchdog) watchdog->release();
    QVERIFY(swap.done);
    QVERIFY(!watchdog || !watchdog->rescued);
    if (kind == "folder link") {
        // The folder was opened before: what is read is its own page.
        QVERIFY2(opened, qPrintable(why));
        QCOMPARE(file.readAll(), QByteArray("own page"));
        return;
    }
    QVERIFY2(!opened, qPrintable(opened ? QString::fromUtf8(file.readAll()) : why));
    QVERIFY(not_regular);
}

QTEST_MAIN(TestBackupFolders)
#include "tst_backup_folders.moc"

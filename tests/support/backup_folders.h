#pragma once
// A program folder with an entry, a checklist, pref.dat and two page folders, backed up
// once into a folder the user picked: what the tests of a backup's and a restore's copying
// start from.
#include "support/fakes.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace qb::test {

struct BackupFolders {
    BackupFolders() {
        fx.start();
        Core& c = *fx.core;
        SummaryEntry* e = start_new_entry(c);
        QVERIFY(e);
        e->security = "Alpha";
        QVERIFY(c.save_entry());
        c.save_checklist();
        c.textcolor = "Red";
        QVERIFY(c.save_preferences());
        make_file(fx.path("WebData/page.htm"), "own page");
        make_file(fx.path("WebData/second.htm"), "own second page");
        make_file(fx.path("Hx/own.htm"), "own Hx page");
        QVERIFY(c.backup_data(pick.path()));
        fx.messages.boxes.clear();
    }
    QString backup(const QString& rel = QString()) const {
        return pick.path() + "/QB_BackupData" + (rel.isEmpty() ? QString() : u'/' + rel);
    }
    QString program() const { return fx.dir.path(); }
    bool run(bool restore) { return restore ? fx.core->restore_data(backup()) : fx.core->backup_data(pick.path()); }
    // The names logs.txt gives as left out of a backup or a restore, sorted.
    QStringList logged_left_out(bool restore) const {
        const QRegularExpression line(QStringLiteral("Left out of the %1, a link or special file: ([^\r\n]*)")
                                          .arg(restore ? "restore" : "backup"));
        QStringList names;
        for (auto it = line.globalMatch(QString::fromUtf8(read_file(fx.path("logs.txt")))); it.hasNext();)
            names << it.next().captured(1);
        names.sort();
        return names;
    }

    QString log() const { return QString::fromUtf8(read_file(fx.path("logs.txt"))); }

    CoreFixture fx;
    QTemporaryDir pick;
};

} // namespace qb::test

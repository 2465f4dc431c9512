#pragma once
// What shows that a file was left as it is: the same inode, size, blocks and modification
// time. A sparse file rewritten or replaced shows in one of them even when its bytes read
// the same.
#include <QFile>
#include <QString>
#include <QTest>
#include <sys/stat.h>

namespace qb::test {

struct FileStamp {
    qint64 inode = -1;
    qint64 size = -1;
    qint64 blocks = -1;
    qint64 modified_ns = -1;
    bool operator==(const FileStamp&) const = default;
};

// All -1 when the file cannot be looked at.
inline FileStamp stamp_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_ino), qint64(st.st_size), qint64(st.st_blocks),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// How QCOMPARE shows a stamp.
inline char* toString(const FileStamp& s) {
    return QTest::toString(QStringLiteral("inode %1, %2 bytes, %3 blocks, modified at %4 ns")
                               .arg(s.inode)
                               .arg(s.size)
                               .arg(s.blocks)
                               .arg(s.modified_ns));
}

} // namespace qb::test

#pragma once
// The desktop's opener replaced for the schemes a page may name that a browser pane does
// not show.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace qb::test {

// Addresses of schemes that the desktop would hand to a program: a share that mounts, a
// login, a mail program, a handler that some program installed, and a share whose file name
// holds a right-to-left override (read plainly, it would end in "exe.txt").
inline const QStringList kOutsideAddresses = {"smb://files.example.com/share", "ssh://user@files.example.com/home",
                                              "sftp://files.example.com/upload", "mailto:someone@example.com",
                                              "qbxcustom:hello", "smb://127.0.0.1/%E2%80%AEtxt.exe"};

// While it lives, what anything hands QDesktopServices at an address of those schemes
// comes here instead of to the desktop.
class DesktopOpenerSpy : public QObject {
    Q_OBJECT
public:
    DesktopOpenerSpy() {
        for (const QString& address : kOutsideAddresses) QDesktopServices::setUrlHandler(QUrl(address).scheme(), this, "open");
    }
    ~DesktopOpenerSpy() override {
        for (const QString& address : kOutsideAddresses) QDesktopServices::unsetUrlHandler(QUrl(address).scheme());
    }
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

} // namespace qb::test

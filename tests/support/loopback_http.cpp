/*
 * Takes each loopback connection's bytes until the headers and the body (by Content-Length) are
 * in, records the request, and answers it once, at once or after the path's delay. serve() buffers
 * and parses, and answer() picks an endless route by the path without its query, else a fixed
 * route, else a 404. send_endless() refills an endless reply as the socket drains, until the byte
 * count shared by all endless replies reaches the give-up mark. Sockets are children of the server
 * object and are deleted once their peer disconnects.
 */
#include "support/loopback_http.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace qb::test {

LoopbackHttp::LoopbackHttp() {
    // Port 0 lets the system pick a free port; port() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackHttp::route_endless(const QString& path, const QByteArray& pattern, const QByteArray& type) {
    QByteArray body;
    while (body.size() < 64 * 1024) body += pattern;
    // The pattern is repeated to at least 64 KiB and framed once as one chunk: its size in hex,
    // CRLF, the bytes, CRLF. For example, a 3-byte pattern gives 65538 bytes, sized "10002".
    endless_.insert(path, Endless{type, QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n"});
}

QString LoopbackHttp::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

// The port had no listener just after the probe closed; nothing stops another process from taking
// it later.
quint16 LoopbackHttp::closed_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttp::serve(QTcpSocket* socket) {
    // A request may come in pieces, so the bytes so far are kept on the socket between readyRead
    // calls.
    QByteArray buffer = socket->property("qb_buffer").toByteArray() + socket->readAll();
    socket->setProperty("qb_buffer", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The flag keeps bytes that arrive after the first request from drawing a second answer.
    if (end < 0 || socket->property("qb_answered").toBool()) return;
    qsizetype length = 0;
    for (const QByteArray& header : buffer.left(end).split('\n'))
        if (header.toLower().startsWith("content-length:")) length = header.mid(15).trimmed().toLongLong();
    // For example, headers ending at offset 100 with Content-Length 10 need 114 bytes.
    if (buffer.size() < end + 4 + length) return;
    socket->setProperty("qb_answered", true);
    const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
    requests << path;
    received << Received{line.value(0), path, buffer.mid(end + 4, length)};
    const int wait = delays_.value(path, 0);
    if (wait <= 0) {
        answer(socket, path);
        return;
    }
    // The socket may be deleted on disconnect before the timer fires.
    QPointer<QTcpSocket> later(socket);
    QTimer::singleShot(wait, this, [this, later, path] {
        if (later && later->state() == QAbstractSocket::ConnectedState) answer(later, path);
    });
}

void LoopbackHttp::answer(QTcpSocket* socket, const QString& path) {
    if (const auto endless = endless_.constFind(path.section(u'?', 0, 0)); endless != endless_.constEnd()) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + endless->type + "\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray chunk = endless->chunk;
        // Each bytesWritten refills the socket, so the reply keeps pace with the client's reading.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, chunk] { send_endless(socket, chunk); });
        send_endless(socket, chunk);
        return;
    }
    const auto it = routes_.constFind(path);
    const Reply reply = it != routes_.constEnd() ? *it : Reply{404, "text/plain", "not here", false};
    // A hanging route neither writes nor closes, so the client waits.
    if (reply.hang) return;
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 300 ? " OK" : " Error") +
                  "\r\nContent-Type: " + reply.type + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                  "\r\nConnection: close\r\n\r\n" + reply.body);
    socket->disconnectFromHost();
}

void LoopbackHttp::send_endless(QTcpSocket* socket, const QByteArray& chunk) {
    // Only a little ahead of the client: the server itself must not fill the memory.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size()) {
        if (endless_bytes_sent >= endless_give_up_bytes) {
            socket->abort();
            return;
        }
        socket->write(chunk);
        endless_bytes_sent += chunk.size();
    }
}

} // namespace qb::test

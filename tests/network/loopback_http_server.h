#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A minimal HTTP server on the loopback for the network tests: each path
// answers with its status and body (or, marked silent, never answers);
// every request's path, head and body is recorded. It can also hold its
// answer back, send the body in pieces at intervals, or stall after the
// first piece. No outside network is involved.
class LoopbackHttpServer : public QObject
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool silent = false;
        // Sent without a length, the body repeated this many times.
        int streamRepeats = 0;
        // The whole answer only after this long.
        int delayMs = 0;
        // The body in this many pieces, one every trickleMs.
        int pieces = 1;
        int trickleMs = 0;
        // After the head and the first piece nothing more is sent.
        bool stall = false;
    };

    // One part of a multipart form.
    struct Part
    {
        QByteArray headers;
        QString name;
        QByteArray value;
    };

    LoopbackHttpServer()
    {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* const socket = mServer.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
    }

    QString Base() const { return QString("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    void Set(QString const& path, Response const& response) { mResponses[path] = response; }
    QStringList const& Requests() const { return mRequests; }
    QList<QByteArray> const& RequestHeads() const { return mHeads; }
    QList<QByteArray> const& RequestBodies() const { return mBodies; }

    // The parts of a multipart form body, in order; empty when the head
    // names no boundary.
    static QList<Part> Parts(QByteArray const& head, QByteArray const& body)
    {
        QList<Part> parts;
        QRegularExpressionMatch const boundary =
            QRegularExpression("boundary=\"?([^\"\\r\\n;]+)").match(QString::fromLatin1(head));
        if (!boundary.hasMatch())
            return parts;
        QByteArray const delimiter = "--" + boundary.captured(1).toLatin1();
        int from = body.indexOf(delimiter);
        while (from >= 0) {
            int const start = from + delimiter.size();
            if (body.mid(start, 2) == "--")
                break;
            int const next = body.indexOf(delimiter, start);
            if (next < 0)
                break;
            QByteArray const chunk = body.mid(start + 2, next - start - 4); // CRLF after, before
            int const split = chunk.indexOf("\r\n\r\n");
            Part part;
            part.headers = chunk.left(split);
            part.value = split < 0 ? QByteArray() : chunk.mid(split + 4);
            part.name = QRegularExpression("name=\"([^\"]*)\"").match(QString::fromUtf8(part.headers)).captured(1);
            parts.append(part);
            from = next;
        }
        return parts;
    }

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = mBuffers[socket];
        buffer += socket->readAll();
        int const end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QByteArray const head = buffer.left(end);
        QRegularExpressionMatch const length =
            QRegularExpression("(?i)content-length:\\s*(\\d+)").match(QString::fromLatin1(head));
        int const bodyLength = length.hasMatch() ? length.captured(1).toInt() : 0;
        if (buffer.size() < end + 4 + bodyLength)
            return;
        QByteArray const body = buffer.mid(end + 4, bodyLength);
        buffer.clear();
        mHeads.append(head);
        mBodies.append(body);
        QList<QByteArray> const requestLine = head.split('\n').front().trimmed().split(' ');
        QString const path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        mRequests.append(path);
        Response const response = mResponses.value(path, Response{404, "missing"});
        if (response.silent)
            return;
        QPointer<QTcpSocket> const guarded(socket);
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
                if (guarded)
                    Answer(guarded, response);
            });
        else
            Answer(socket, response);
    }

    void Answer(QTcpSocket* socket, Response const& response)
    {
        QByteArray const status = QByteArray("HTTP/1.1 ") + QByteArray::number(response.status) + " X\r\n";
        if (response.streamRepeats > 0) {
            socket->write(status + "Connection: close\r\n\r\n");
            for (int i = 0; i < response.streamRepeats; ++i)
                socket->write(response.body);
            socket->disconnectFromHost();
            return;
        }
        socket->write(status + "Content-Length: " + QByteArray::number(response.body.size())
                      + "\r\nConnection: close\r\n\r\n");
        int const pieces = std::max(1, response.pieces);
        int const pieceSize = (response.body.size() + pieces - 1) / pieces;
        QPointer<QTcpSocket> const guarded(socket);
        for (int i = 0; i < pieces; ++i) {
            QByteArray const piece = response.body.mid(i * pieceSize, pieceSize);
            bool const last = i == pieces - 1;
            if (response.stall && i > 0)
                return;
            auto const send = [guarded, piece, last] {
                if (!guarded)
                    return;
                guarded->write(piece);
                if (last)
                    guarded->disconnectFromHost();
            };
            if (i == 0 || response.trickleMs <= 0)
                send();
            else
                QTimer::singleShot(i * response.trickleMs, this, send);
        }
    }

    QTcpServer mServer;
    QMap<QString, Response> mResponses;
    QMap<QTcpSocket*, QByteArray> mBuffers;
    QStringList mRequests;
    QList<QByteArray> mHeads;
    QList<QByteArray> mBodies;
};

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A minimal HTTP server on the loopback for the network tests: each path
// answers with its status and body (or, marked silent, never answers);
// every request path is recorded. No outside network is involved.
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

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = mBuffers[socket];
        buffer += socket->readAll();
        int const end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QByteArray const head = buffer.left(end);
        buffer.clear();
        mHeads.append(head);
        QList<QByteArray> const requestLine = head.split('\n').front().trimmed().split(' ');
        QString const path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        mRequests.append(path);
        Response const response = mResponses.value(path, Response{404, "missing"});
        if (response.silent)
            return;
        if (response.streamRepeats > 0) {
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(response.status)
                          + " X\r\nConnection: close\r\n\r\n");
            for (int i = 0; i < response.streamRepeats; ++i)
                socket->write(response.body);
        } else {
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(response.status) + " X\r\nContent-Length: "
                          + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n"
                          + response.body);
        }
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QMap<QString, Response> mResponses;
    QMap<QTcpSocket*, QByteArray> mBuffers;
    QStringList mRequests;
    QList<QByteArray> mHeads;
};

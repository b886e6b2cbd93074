// sharesrv: the share service stand-in (upload endpoint and shared-file
// storage) on a loopback address.
#include "share_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using velanto::sharesrv::ShareServer;

namespace {

QString usage()
{
    return QStringLiteral("Usage: sharesrv [--listen ADDRESS:PORT] [--storage DIR] [--fault \"CONTROL COMMAND\"] …\n"
                          "\n"
                          "Serves the share service on a loopback address:\n"
                          "  POST /orvanaprofile/upload   {\"content\": Base64, \"filename\": \"QZ-XXXXXXXX\"}\n"
                          "                               stores the file, answers 200 with \"body\" holding \"fileUrl\"\n"
                          "  GET  /orvanaprofile/files/QZ-XXXXXXXX   the stored file, or 404\n"
                          "\n"
                          "  --listen ADDRESS:PORT   default 127.0.0.1:8088; only 127.0.0.0/8 and ::1\n"
                          "  --storage DIR           where files are kept (default ./sharesrv-files); created\n"
                          "                          when missing, and it must take files\n"
                          "  --fault COMMAND         run a control command once listening (repeatable)\n"
                          "  --help                  this text\n"
                          "\n"
                          "When ready it prints: sharesrv listening on URL\n"
                          "A client that has not sent its request head within 10 s is answered 408 and\n"
                          "closed.\n"
                          "It serves until SIGINT/SIGTERM or \"quit\" on standard input.\n"
                          "\n")
        + ShareServer::controlHelp() + u'\n';
}

// Returns the exit code 2, so main() can report and leave in one statement. The text goes to
// standard error, which keeps standard output for the ready line and the request log.
int fail(const QString &message)
{
    QTextStream(stderr) << "sharesrv: " << message << "\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString listen = QStringLiteral("127.0.0.1:8088");
    QString storage = QStringLiteral("sharesrv-files");
    QStringList faults;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"--help" || arg == u"-h") {
            QTextStream(stdout) << usage();
            return 0;
        }
        // Apart from help, each option takes a value, so a last argument with nothing after it is
        // refused before its name is looked at. That is why the message names both possible
        // causes.
        if (i + 1 >= args.size())
            return fail(QStringLiteral("%1 needs a value, or is unknown\n%2").arg(arg, usage()));
        const QString value = args.at(++i);
        if (arg == u"--listen")
            listen = value;
        else if (arg == u"--storage")
            storage = value;
        else if (arg == u"--fault")
            faults << value;
        else
            return fail(QStringLiteral("unknown option %1\n%2").arg(arg, usage()));
    }

    // The last colon separates the port, because an IPv6 address has colons of its own: [::1]:8088
    // gives the port 8088 and the host [::1], whose brackets are then removed. With no colon, or
    // one at the very start, portOk stays false and the value is refused below.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const uint port = colon > 0 ? listen.mid(colon + 1).toUInt(&portOk) : 0;
    QString host = colon > 0 ? listen.left(colon) : QString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    // The upper limit matters because the port is narrowed to 16 bits later, where 65536 would
    // turn into 0. Port 0 itself is accepted and lets the system choose; the ready line then shows
    // the real port.
    if (!portOk || port > 65535 || address.isNull())
        return fail(QStringLiteral("--listen wants ADDRESS:PORT, got %1").arg(listen));
    if (!address.isLoopback())
        return fail(QStringLiteral("%1 is not a loopback address; sharesrv serves this machine only").arg(host));

    // Done before the server is built, because the constructor creates the folder without
    // reporting a failure.
    if (const QString problem = ShareServer::prepareStorage(storage); !problem.isEmpty())
        return fail(QStringLiteral("--storage: %1").arg(problem));
    ShareServer server(storage);
    if (server.listenOn(address, quint16(port)) == 0)
        return fail(QStringLiteral("cannot listen on %1").arg(listen));
    QTextStream out(stdout);
    // Runs after listening but before the event loop starts, so the faults are in place for the
    // first request. A command that is not understood is only printed, and the server still
    // starts.
    for (const QString &fault : faults)
        out << server.control(fault) << Qt::endl;
    // A status of 0 means that no answer was sent, and it is logged as closed.
    QObject::connect(&server, &ShareServer::requestHandled, &server,
                     [&out](const velanto::sharesrv::SeenRequest &r) {
                         out << r.method << ' ' << r.path << ' ' << (r.status ? QString::number(r.status) : QStringLiteral("closed"))
                             << Qt::endl;
                     });
    out << "sharesrv listening on " << server.baseUrl().toString() << Qt::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[1024];
        // One read can bring part of a line or several lines. Bytes after the last line feed stay
        // in pending until the rest arrives.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // At its end the input stays readable, so an enabled notifier would fire again and again.
        if (n <= 0) {
            // The end of the input only stops reading.
            input.setEnabled(false);
            return;
        }
        pending.append(chunk, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            // Only whole lines are decoded, so a UTF-8 character split between two reads is joined
            // first. Trimming also drops a carriage return.
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (line == u"quit") {
                app.quit();
                // Lines that follow quit in the same chunk are not run.
                return;
            }
            const QString answer = server.control(line);
            if (!answer.isEmpty())
                out << answer << Qt::endl;
        }
    });
    return app.exec();
}
